/*
 * Keeps a top-level window's state and passes changes on to the peer that shows it; most setters
 * return early when the value is already held. The order of controls_ is the stacking order:
 * Compose paints it front to back of the list, so later controls cover earlier ones, and ControlAt
 * searches it backwards, so the mouse reaches the topmost one. Paint requests are clipped to the
 * client area before the peer sees them. Mouse events go to a single control, its handler run
 * through the window system's Guarded.
 */
#include "platform/Form.h"

#include <algorithm>

#include "platform/SystemColors.h"

namespace platform {

namespace {

// The window system takes sides of 1 to MaxSide pixels.
int ClampSide(int side) { return std::clamp(side, 1, Form::MaxSide); }

}  // namespace

Form::Form(WindowSystem& system, FormLayout description)
    : system_(system),
      spec_(std::move(description)),
      left_(spec_.Left),
      top_(spec_.Top),
      width_(ClampSide(spec_.ClientWidth)),
      height_(ClampSide(spec_.ClientHeight)),
      visible_(spec_.Visible),
      skipTaskbar_(spec_.SkipTaskbar) {
  // Created last because the peer is handed the form itself, whose state must be set by then.
  // Until this returns peer_ is null, which the paint methods check for.
  peer_ = system_.CreateFormPeer(*this);
}

// Widgets and controls go while the peer still exists. Left to the member order, peer_ would go
// first, being declared last.
Form::~Form() {
  widgets_.clear();
  controls_.clear();
  peer_.reset();
}

void Form::SetLeft(int left) {
  if (left == left_) return;
  left_ = left;
  peer_->Move(left_, top_);
}

void Form::SetTop(int top) {
  if (top == top_) return;
  top_ = top;
  peer_->Move(left_, top_);
}

void Form::SetClientWidth(int width) {
  // Clamped before the comparison, so asking for 9000 when the form is already 8192 wide does
  // nothing.
  width = ClampSide(width);
  if (width == width_) return;
  width_ = width;
  peer_->Resize(width_, height_);
  Realign();
}

void Form::SetClientHeight(int height) {
  height = ClampSide(height);
  if (height == height_) return;
  height_ = height;
  peer_->Resize(width_, height_);
  Realign();
}

// Two passes, as the Client controls get what the visible Top ones leave, wherever they stand in
// the list. With a height of 100 and Top controls of 20 and 30, a Client control gets top 50 and
// height 50; if the Top ones need more than 100, it gets height 0.
void Form::Realign() {
  int top = 0;
  for (const auto& control : controls_) {
    if (control->Align() != Align::Top || !control->Visible()) continue;
    control->SetBounds(0, top, width_, control->Height());
    top += control->Height();
  }
  for (const auto& control : controls_) {
    if (control->Align() == Align::Client) control->SetBounds(0, top, width_, std::max(0, height_ - top));
  }
}

void Form::Show() {
  if (visible_) {
    // "Show it if it is hidden": a window minimised by the user counts as hidden.
    peer_->Deiconify();
    return;
  }
  visible_ = true;
  peer_->SetVisible(true);
}

void Form::Hide() {
  if (!visible_) return;
  visible_ = false;
  // The release of a held button may not reach a hidden window. A count left above 0 would keep
  // sending the mouse to the old control after the next Show.
  captured_ = nullptr;
  buttonsHeld_ = 0;
  peer_->SetVisible(false);
}

void Form::SetCaption(const std::string& caption) {
  if (caption == spec_.Caption) return;
  spec_.Caption = caption;
  peer_->SetCaption(caption);
}

void Form::SetRegion(const Region& region) {
  shape_ = region;
  peer_->SetShape(region);
}

void Form::Restack(StackPlace place, IfHidden ifHidden) {
  // The stacking state goes first so that a window shown by this call maps already stacked.
  peer_->Restack(place);
  // Shows a hidden window only: a stacking call never brings back a minimised one.
  if (ifHidden == IfHidden::Show && !visible_) Show();
}

void Form::SetSkipTaskbar(bool skip) {
  if (skip == skipTaskbar_) return;
  skipTaskbar_ = skip;
  peer_->SetSkipTaskbar(skip);
}

// The form owns the control. The reference stays valid as controls_ grows, since the vector holds
// pointers. No layout is done here.
Image& Form::AddImage(const std::string& name) {
  auto image = std::make_unique<Image>(*this, name);
  Image& result = *image;
  controls_.push_back(std::move(image));
  return result;
}

Panel& Form::AddPanel(const std::string& name) {
  auto panel = std::make_unique<Panel>(*this, name);
  Panel& result = *panel;
  controls_.push_back(std::move(panel));
  return result;
}

void Form::Invalidate(const Rect& area) {
  Rect clipped = Intersect(area, ClientRect());
  if (clipped.Empty() || !peer_) return;
  peer_->Invalidate(clipped);
}

void Form::RepaintNow(const Rect& area) {
  Rect clipped = Intersect(area, ClientRect());
  if (clipped.Empty() || !peer_) return;
  peer_->PaintNow(clipped);
}

bool Form::ShowsStampAlone(const Control& control, const Rect& area) const {
  if (!peer_ || Intersect(area, ClientRect()) != area) return false;
  // A control composed over this one in the area: the window shows more than the stamp there.
  bool above = false;
  // Only controls after this one in the list lie above it; those before it are not tested.
  for (const auto& other : controls_) {
    if (other.get() == &control) {
      above = true;
      continue;
    }
    if (above && other->Visible() && !Intersect(other->Bounds(), area).Empty()) return false;
  }
  return true;
}

// The control must already hold the stamp in what it composes, because the fallback passes on just
// the area and not the stamp.
void Form::PaintStamp(const Control& control, const Rect& area, const Stamp& stamp) {
  if (ShowsStampAlone(control, area))
    peer_->PaintStamp(area, stamp);
  else
    RepaintNow(area);
}

void Form::PaintStamps(const Control& control, const Rect& area, std::span<const PlacedStamp> stamps) {
  if (ShowsStampAlone(control, area))
    peer_->PaintStamps(area, stamps);
  else
    RepaintNow(area);
}

void Form::Compose(const Rect& area, Bitmap& out) const {
  out.Resize(area.Width(), area.Height());
  std::uint32_t face = ToRgb(spec_.Background);
  // Every pixel gets the background first, since a control may fill only part of the area, as an
  // Image with a small picture does.
  for (int y = 0; y < out.Height(); ++y) std::fill(out.Row(y), out.Row(y) + out.Width(), face);
  for (const auto& control : controls_) {
    if (control->Visible()) control->Compose(area, out);
  }
}

Widget* Form::FindWidget(const std::string& name) const {
  for (const auto& widget : widgets_)
    if (widget->Name() == name) return widget.get();
  return nullptr;
}

Control* Form::ControlAt(Point client) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    const Control& control = **it;
    // Right and bottom edges are exclusive: bounds from 10 to 30 take x 10 to 29, and 30 falls to
    // a neighbour.
    Rect bounds = control.Bounds();
    if (control.Visible() && client.X >= bounds.Left && client.X < bounds.Right && client.Y >= bounds.Top &&
        client.Y < bounds.Bottom)
      return it->get();
  }
  return nullptr;
}

namespace {

// During capture the pointer may be outside the control, so the result can be negative: a control
// at 40 with the pointer at 30 gets -10.
MouseEvent EventFor(const Control& control, MouseButton button, Point client, Point screen) {
  return MouseEvent{button, client.X - control.Left(), client.Y - control.Top(), screen};
}

}  // namespace

void Form::MouseDown(MouseButton button, Point client, Point screen) {
  // While a button is held the control that took the first press keeps the mouse (capture).
  Control* target = buttonsHeld_ > 0 ? captured_ : ControlAt(client);
  // A first press on no control captures null, and then no control gets events until all buttons
  // are up. Capture and count are set before the handler runs, as a handler that hides the form
  // resets both.
  if (buttonsHeld_ == 0) captured_ = target;
  ++buttonsHeld_;
  if (target && target->OnMouseDown) {
    MouseEvent event = EventFor(*target, button, client, screen);
    system_.Guarded([&] { target->OnMouseDown(event); });
  }
}

void Form::MouseMove(Point client, Point screen) {
  Control* target = buttonsHeld_ > 0 ? captured_ : ControlAt(client);
  if (target && target->OnMouseMove) {
    // Left is passed for every move, held or not, so a handler cannot tell the button from it.
    MouseEvent event = EventFor(*target, MouseButton::Left, client, screen);
    system_.Guarded([&] { target->OnMouseMove(event); });
  }
}

void Form::MouseUp(MouseButton button, Point client, Point screen) {
  // The target is taken before the capture ends, so the last release still reaches the control
  // that was pressed. With two buttons down, the first release lowers the count to 1 and keeps the
  // capture.
  Control* target = buttonsHeld_ > 0 ? captured_ : ControlAt(client);
  if (buttonsHeld_ > 0 && --buttonsHeld_ == 0) captured_ = nullptr;
  if (target && target->OnMouseUp) {
    MouseEvent event = EventFor(*target, button, client, screen);
    system_.Guarded([&] { target->OnMouseUp(event); });
  }
}

void Form::Activated() { system_.Guarded(OnActivate); }

// Only records the place; calling the peer's Move here would send the window system its own move
// back.
void Form::MovedBySystem(int left, int top) {
  left_ = left;
  top_ = top;
}

}  // namespace platform
