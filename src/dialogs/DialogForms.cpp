/*
 * Converts the layouts' design measures into window descriptions, fonts and boxes for the screen,
 * multiplying by its scale factor.
 */
#include "dialogs/DialogForms.h"

#include "platform/ScreenScale.h"

namespace dialogs {

platform::FormLayout DialogSpec(const char* className, const DialogWindowSpec& window, platform::WindowSystem& system) {
  platform::FormLayout description;
  // A layout may leave name or caption null; the form then gets empty text.
  description.Name = window.Name ? window.Name : "";
  description.ClassName = className;
  description.Caption = window.Caption ? window.Caption : "";
  description.Borderless = false;
  description.ToolWindow = window.ToolWindow;
  description.Resizable = !window.ToolWindow;
  description.SkipTaskbar = true;
  const int scale = system.Scale();
  description.ClientWidth = window.ClientWidth * scale;
  description.ClientHeight = window.ClientHeight * scale;
  description.Left = window.Left * scale;
  description.Top = window.Top * scale;
  // One negative coordinate recentres both axes. The client size must be scaled by now: a 400 wide
  // window in an area from 0 to 1000 gets left 300.
  if (window.Left < 0 || window.Top < 0) {
    platform::Rect screen = system.MaximizedArea();
    description.Left = screen.Left + (screen.Width() - description.ClientWidth) / 2;
    description.Top = screen.Top + (screen.Height() - description.ClientHeight) / 2;
  }
  description.Visible = false;
  description.Background = window.Background;
  return description;
}

platform::Font ToFont(const FontSpec& font, int scale) {
  const platform::Font unscaled{font.Face ? font.Face : "", font.Size, font.PixelHeight, font.Color, font.Bold};
  return platform::ScaledFont(unscaled, scale);
}

platform::Rect LayoutBox(int left, int top, int width, int height, int scale) {
  // The rectangle holds edges, not sizes: left 10 and width 20 give right 30 before scaling.
  return platform::Scaled(platform::Rect{left, top, left + width, top + height}, scale);
}

}  // namespace dialogs
