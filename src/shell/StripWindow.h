#pragma once
#include <cstdint>
#include <memory>

#include "core/Settings.h"
#include "platform/Form.h"
#include "shell/ProgramTable.h"
#include "shell/WindowDrag.h"

namespace shell {

// A minutes or seconds strip: drags itself, shows the options window, and records its place
// in the settings when it is destroyed.
class StripWindow {
 public:
  StripWindow(platform::WindowSystem& system, const char* className, const WindowPlace& place,
              platform::Point& dragOrigin, const bool& moveable, std::function<void()> showOptions,
              std::int32_t& top, std::int32_t& left);

  platform::Form& Form() { return *form_; }
  platform::Image& Image1() { return *image1_; }
  bool Dragging = false;

  void Panel1MouseDown(const platform::MouseEvent& event) { drag_.MouseDown(event); }
  void Panel1MouseMove(const platform::MouseEvent& event) { drag_.MouseMove(event); }
  void Panel1MouseUp(const platform::MouseEvent& event) { drag_.MouseUp(event); }

  // Takes the place held in the settings (first activation of the hours strip).
  void PlaceFromSettings();
  // Records the window's place; a strip that was never placed keeps the stored one.
  void FormDestroy();

 private:
  std::unique_ptr<platform::Form> form_;
  platform::Image* image1_;
  WindowDrag drag_;
  std::int32_t& top_;
  std::int32_t& left_;
  bool placed_ = false;
};

}  // namespace shell
