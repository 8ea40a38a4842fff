#pragma once
#include <memory>

#include "platform/Form.h"
#include "platform/WindowSystem.h"
#include "shell/ProgramTable.h"
#include "shell/WindowDrag.h"

namespace shell {

// A minutes or seconds strip of the strip clock: its window, face image and drag, and the
// settings that hold its place.
class StripWindow {
 public:
  StripWindow(platform::WindowSystem& system, const char* className, const StripPlace& place,
              platform::Point& dragOrigin, const bool& moveable);

  platform::Form& Form() { return *form_; }
  platform::Image& FaceImage() { return *image_; }
  WindowDrag& Drag() { return drag_; }
  const StripPlace& Place() const { return place_; }

  // Takes the place held in the settings (first activation of the hours strip).
  void PlaceFrom(const core::Settings& settings);
  // Whether the strip took its place from the settings; one never placed keeps the stored one.
  bool Placed() const { return placed_; }

 private:
  std::unique_ptr<platform::Form> form_;
  platform::Image* image_;
  WindowDrag drag_;
  const StripPlace& place_;
  bool placed_ = false;
};

}  // namespace shell
