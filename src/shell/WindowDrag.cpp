#include "shell/WindowDrag.h"

namespace shell {

void WindowDrag::MousePressed(const platform::MouseEvent& event) {
  if (event.Button == platform::MouseButton::Left) dragging_ = true;
  // Any press during a drag takes a fresh origin (the middle button does only this).
  if (dragging_) origin_ = event.Screen;
}

void WindowDrag::MouseMoved(const platform::MouseEvent& event) {
  if (!dragging_ || !moveable_) return;
  platform::Point p = event.Screen;
  if (p.X != origin_.X || p.Y != origin_.Y) {
    window_.SetLeft(window_.Left() + (p.X - origin_.X));
    window_.SetTop(window_.Top() + (p.Y - origin_.Y));
  }
  origin_ = p;
}

bool WindowDrag::MouseReleased(const platform::MouseEvent& event) {
  bool left = event.Button == platform::MouseButton::Left;
  // The release's place is the drag's last move: a motion that came with it in one burst may
  // never have been reported on its own.
  if (left) MouseMoved(event);
  if (left) dragging_ = false;
  return left;
}

}  // namespace shell
