/*
 * Tells the owning form what to repaint or realign when a control's box, visibility or alignment
 * really changes; calls that change nothing return early.
 */
#include "platform/Control.h"

#include "platform/Form.h"

namespace platform {

void Control::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width > Form::MaxSide) width = Form::MaxSide;
  if (height > Form::MaxSide) height = Form::MaxSide;
  Rect next{left, top, left + width, top + height};
  if (next == bounds_) return;
  // Invalidated before and after the move, so both the area left behind and the area newly covered
  // are repainted.
  InvalidateAll();
  bounds_ = next;
  InvalidateAll();
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // InvalidateAll would skip a control that has just been hidden, so the form is told directly.
  owner_.Invalidate(bounds_);
  if (align_ != platform::Align::None) owner_.Realign();
}

void Control::SetAlign(platform::Align align) {
  if (align == align_) return;
  align_ = align;
  owner_.Realign();
}

void Control::InvalidateAll() {
  if (visible_) owner_.Invalidate(bounds_);
}

}  // namespace platform
