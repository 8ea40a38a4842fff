#include "platform/Image.h"

#include <algorithm>

#include "platform/Form.h"

namespace platform {

Image::Image(Form& owner, std::string name) : Control(owner, std::move(name)), canvas_(picture_) {}

void Image::SetPicture(Bitmap picture) {
  picture_ = std::move(picture);
  canvas_.TakeDamage();
  InvalidateAll();
}

Rect Image::TakeDamageInForm() {
  Rect damage = canvas_.TakeDamage();
  if (damage.Empty()) return Rect{};
  Rect inForm{damage.Left + Left(), damage.Top + Top(), damage.Right + Left(), damage.Bottom + Top()};
  return Intersect(inForm, Bounds());
}

void Image::Repaint() {
  Rect area = TakeDamageInForm();
  if (!area.Empty() && Visible()) owner_.RepaintNow(area);
}

void Image::Invalidate() {
  Rect area = TakeDamageInForm();
  if (!area.Empty() && Visible()) owner_.Invalidate(area);
}

void Image::Compose(const Rect& area, Bitmap& out) const {
  // The picture shows from the control's top-left, clipped to the control; the form's
  // background already fills the rest.
  Rect shown = Intersect(Intersect(area, Bounds()),
                         Rect{Left(), Top(), Left() + picture_.Width(), Top() + picture_.Height()});
  if (shown.Empty()) return;
  for (int y = shown.Top; y < shown.Bottom; ++y) {
    const std::uint32_t* source = picture_.Row(y - Top()) + (shown.Left - Left());
    std::uint32_t* target = out.Row(y - area.Top) + (shown.Left - area.Left);
    std::copy(source, source + shown.Width(), target);
  }
}

}  // namespace platform
