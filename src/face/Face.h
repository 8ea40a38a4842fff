#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "face/FaceLayout.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/WindowSystem.h"

namespace face {

// Shown once per run when the desktop copy background cannot be had.
inline constexpr const char* ScreenCopyRefusedMessage =
    "This display does not let programs read the desktop: the background colour is shown instead.";

// One window that shows lamps: the clock window, or one strip window.
struct FaceWindow {
  platform::Form* Form;
  platform::Image* Image1;
};

// The lamps and the whole face of a clock: lamp states and drawing, the PM lamp and colon dots,
// the whole-face repaint with its background, size and shape.
class Face {
 public:
  Face(const FaceLayout& layout, core::Settings& settings, platform::WindowSystem& system,
       std::vector<FaceWindow> windows);

  // Lamp state, column by column (index column * MatrixRows + row).
  std::array<std::uint8_t, 36> LampStates{};
  std::string PrevPattern = AllDark();
  std::string PrevAmPm = "AM";
  bool ColonPhase = false;
  int StripHeight = 0;
  // The stacking step of a strip repaint (the program's stacking mode).
  std::function<void()> ApplyStackingMode;

  static std::string AllDark() { return std::string(25, '0'); }

  void SwitchLights(int column, int row);
  void SwitchPM();
  void Timer2Timer();
  void RepaintForm();
  void MapBackGround();
  void DrawRoundRectRegion(platform::Form& window, const platform::Rect& rect);

  // Sets PrevPattern to all '0' and switches every lamp dark in the lamp pass's order.
  void BlankLamps(bool ascendingOnly = false);
  // Loads Picture into a window's image; a failure is reported in its message box.
  void LoadPicture(const FaceWindow& window);
  // Fills a window's face image with the background colour at its present size.
  void FillBackground(const FaceWindow& window);

  // Sets the client size for the settings (the size step of shutdown, the repaint's size).
  void ApplyFaceSize(platform::Form& window);
  void AddWindow(const FaceWindow& window) { windows_.push_back(window); }

  int HighestRow() const;
  bool Repainting() const { return repainting_; }
  const std::vector<FaceWindow>& Windows() const { return windows_; }
  int LampSize() const;

 private:
  void RepaintClockWindow();
  void RepaintStrips();
  void DrawPmLabel();
  void KeepOnScreen();

  const FaceLayout& layout_;
  core::Settings& settings_;
  platform::WindowSystem& system_;
  std::vector<FaceWindow> windows_;
  bool repainting_ = false;
  bool screenCopyRefusalShown_ = false;
};

}  // namespace face
