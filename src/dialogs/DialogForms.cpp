#include "dialogs/DialogForms.h"

namespace dialogs {

platform::FormSpec DialogSpec(const char* className, const shell::WindowPlace& place, bool toolWindow,
                              platform::WindowSystem& system) {
  platform::FormSpec spec;
  spec.Name = place.Name;
  spec.ClassName = className;
  spec.Caption = place.Caption;
  spec.Borderless = false;
  spec.ToolWindow = toolWindow;
  spec.Resizable = !toolWindow;
  spec.SkipTaskbar = true;
  spec.ClientWidth = place.Width;
  spec.ClientHeight = place.Height;
  spec.Left = place.Left;
  spec.Top = place.Top;
  if (place.Left < 0 || place.Top < 0) {
    platform::Rect screen = system.MaximizedArea();
    spec.Left = screen.Left + (screen.Width() - place.Width) / 2;
    spec.Top = screen.Top + (screen.Height() - place.Height) / 2;
  }
  spec.Visible = false;
  return spec;
}

}  // namespace dialogs
