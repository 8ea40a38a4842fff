#pragma once
#include "platform/Control.h"
#include "platform/Form.h"

namespace shell {

// A left drag of one lamp window: it moves by exactly the pointer's movement on the screen.
// The windows of a clock share one drag origin and the Moveable setting.
class WindowDrag {
 public:
  WindowDrag(platform::Form& window, platform::Point& origin, const bool& moveable)
      : window_(window), origin_(origin), moveable_(moveable) {}

  void MousePressed(const platform::MouseEvent& event);
  void MouseMoved(const platform::MouseEvent& event);
  // The left button's release moves the window to its place first. True when the left button
  // was released.
  bool MouseReleased(const platform::MouseEvent& event);
  bool Dragging() const { return dragging_; }

 private:
  platform::Form& window_;
  platform::Point& origin_;
  const bool& moveable_;
  bool dragging_ = false;
};

}  // namespace shell
