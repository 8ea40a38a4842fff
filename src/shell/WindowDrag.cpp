#include "shell/WindowDrag.h"

namespace shell {

void WindowDrag::MouseDown(const platform::MouseEvent& event) {
  if (event.Button == platform::MouseButton::Left) Dragging = true;
  if (event.Button == platform::MouseButton::Right && ShowOptions) ShowOptions();
  // Any press during a drag takes a fresh origin (the middle button does only this).
  if (Dragging) DragOrigin = event.Screen;
}

void WindowDrag::MouseMove(const platform::MouseEvent& event) {
  if (!Dragging || !Moveable) return;
  platform::Point p = event.Screen;
  if (p.X != DragOrigin.X || p.Y != DragOrigin.Y) {
    Window.SetLeft(Window.Left() + (p.X - DragOrigin.X));
    Window.SetTop(Window.Top() + (p.Y - DragOrigin.Y));
  }
  DragOrigin = p;
}

bool WindowDrag::MouseUp(const platform::MouseEvent& event) {
  bool left = event.Button == platform::MouseButton::Left;
  if (left) Dragging = false;
  if (event.Button == platform::MouseButton::Right && ShowOptions) ShowOptions();
  return left;
}

}  // namespace shell
