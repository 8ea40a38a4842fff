/*
 * Turns a window's place from the program table into the form description for a lamp window, shown
 * on every workspace.
 */
#include "shell/ProgramTable.h"

#include "platform/Form.h"

namespace shell {

platform::FormLayout LampWindowSpec(const char* className, const WindowPlace& place) {
  platform::FormLayout description;
  description.Name = place.Name;
  description.ClassName = className;
  description.Caption = place.Caption;
  description.Left = place.Left;
  description.Top = place.Top;
  // Width and Height of the place measure the client area.
  description.ClientWidth = place.Width;
  description.ClientHeight = place.Height;
  description.Visible = place.Visible;
  description.OnEveryWorkspace = true;
  return description;
}

}  // namespace shell
