#pragma once
#include <functional>

#include "platform/Control.h"
#include "platform/Form.h"

namespace shell {

// The mouse handling that every clock and strip window shares: a left drag moves the window
// by exactly the pointer's movement on the screen, the right button shows the options window.
struct WindowDrag {
  platform::Form& Window;
  bool& Dragging;
  platform::Point& DragOrigin;
  const bool& Moveable;
  std::function<void()> ShowOptions;

  void MouseDown(const platform::MouseEvent& event);
  void MouseMove(const platform::MouseEvent& event);
  // True when the left button was released.
  bool MouseUp(const platform::MouseEvent& event);
};

}  // namespace shell
