#include "dialogs/DialogForms.h"

namespace dialogs {

platform::FormSpec DialogSpec(const char* className, const DialogWindowSpec& window, platform::WindowSystem& system) {
  platform::FormSpec spec;
  spec.Name = window.Name ? window.Name : "";
  spec.ClassName = className;
  spec.Caption = window.Caption ? window.Caption : "";
  spec.Borderless = false;
  spec.ToolWindow = window.ToolWindow;
  spec.Resizable = !window.ToolWindow;
  spec.SkipTaskbar = true;
  spec.ClientWidth = window.ClientWidth;
  spec.ClientHeight = window.ClientHeight;
  spec.Left = window.Left;
  spec.Top = window.Top;
  if (window.Left < 0 || window.Top < 0) {
    platform::Rect screen = system.MaximizedArea();
    spec.Left = screen.Left + (screen.Width() - window.ClientWidth) / 2;
    spec.Top = screen.Top + (screen.Height() - window.ClientHeight) / 2;
  }
  spec.Visible = false;
  spec.Background = window.Background;
  return spec;
}

platform::Font ToFont(const FontSpec& font) {
  return platform::Font{font.Face ? font.Face : "", font.Size, font.PixelHeight, font.Color, font.Bold};
}

}  // namespace dialogs
