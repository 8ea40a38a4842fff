#include "dialogs/DialogForms.h"

namespace dialogs {

platform::FormSpec DialogSpec(const char* className, const DialogWindowSpec& window, platform::WindowSystem& system) {
  platform::FormSpec description;
  description.Name = window.Name ? window.Name : "";
  description.ClassName = className;
  description.Caption = window.Caption ? window.Caption : "";
  description.Borderless = false;
  description.ToolWindow = window.ToolWindow;
  description.Resizable = !window.ToolWindow;
  description.SkipTaskbar = true;
  description.ClientWidth = window.ClientWidth;
  description.ClientHeight = window.ClientHeight;
  description.Left = window.Left;
  description.Top = window.Top;
  if (window.Left < 0 || window.Top < 0) {
    platform::Rect screen = system.MaximizedArea();
    description.Left = screen.Left + (screen.Width() - window.ClientWidth) / 2;
    description.Top = screen.Top + (screen.Height() - window.ClientHeight) / 2;
  }
  description.Visible = false;
  description.Background = window.Background;
  return description;
}

platform::Font ToFont(const FontSpec& font) {
  return platform::Font{font.Face ? font.Face : "", font.Size, font.PixelHeight, font.Color, font.Bold};
}

}  // namespace dialogs
