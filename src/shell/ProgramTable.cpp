#include "shell/ProgramTable.h"

#include "platform/Form.h"

namespace shell {

platform::FormSpec LampWindowSpec(const char* className, const WindowPlace& place) {
  platform::FormSpec spec;
  spec.Name = place.Name;
  spec.ClassName = className;
  spec.Caption = place.Caption;
  spec.Left = place.Left;
  spec.Top = place.Top;
  spec.ClientWidth = place.Width;
  spec.ClientHeight = place.Height;
  spec.Visible = place.Visible;
  return spec;
}

}  // namespace shell
