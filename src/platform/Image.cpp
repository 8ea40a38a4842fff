#include "platform/Image.h"

#include <algorithm>

#include "platform/Form.h"

namespace platform {

Image::Image(Form& owner, std::string name) : Control(owner, std::move(name)), canvas_(picture_) {}

void Image::SetPicture(Bitmap picture) {
  stamps_.clear();  // they were put on the picture replaced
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

void Image::PutStamp(Point corner, const Stamp& stamp) {
  if (stamp.Empty()) return;
  const Rect onPicture{corner.X, corner.Y, corner.X + stamp.Width(), corner.Y + stamp.Height()};
  const Rect inForm{onPicture.Left + Left(), onPicture.Top + Top(), onPicture.Right + Left(), onPicture.Bottom + Top()};
  if (Intersect(onPicture, picture_.Bounds()) != onPicture || Intersect(inForm, Bounds()) != inForm) {
    // Cut by the picture's or the control's edge: drawn here and painted as any drawing.
    stamp.DrawAt(Canvas(), corner);
    Repaint();
    return;
  }
  KeepStamp(corner, stamp);
  if (Visible()) owner_.PaintStamp(*this, inForm, stamp);
}

void Image::PutStamps(Point corner, std::span<const PlacedStamp> stamps) {
  Rect onPicture{corner.X, corner.Y, corner.X, corner.Y};
  for (const PlacedStamp& put : stamps) {
    if (put.Drawing.Empty()) continue;
    const Rect box{corner.X + put.Corner.X, corner.Y + put.Corner.Y, corner.X + put.Corner.X + put.Drawing.Width(),
                   corner.Y + put.Corner.Y + put.Drawing.Height()};
    onPicture = Union(onPicture, box);
  }
  if (onPicture.Empty()) return;
  const Rect inForm{onPicture.Left + Left(), onPicture.Top + Top(), onPicture.Right + Left(), onPicture.Bottom + Top()};
  if (Intersect(onPicture, picture_.Bounds()) != onPicture || Intersect(inForm, Bounds()) != inForm) {
    for (const PlacedStamp& put : stamps) PutStamp(Point{corner.X + put.Corner.X, corner.Y + put.Corner.Y}, put.Drawing);
    return;
  }
  // One that kept its state is on the picture, or waits to be drawn there, already.
  for (const PlacedStamp& put : stamps)
    if (put.Changed && !put.Drawing.Empty()) KeepStamp(Point{corner.X + put.Corner.X, corner.Y + put.Corner.Y}, put.Drawing);
  if (!Visible()) return;
  const bool fromCorner = onPicture.Left == corner.X && onPicture.Top == corner.Y &&
                          std::none_of(stamps.begin(), stamps.end(), [](const PlacedStamp& put) { return put.Drawing.Empty(); });
  if (fromCorner) {
    owner_.PaintStamps(*this, inForm, stamps);
    return;
  }
  // The stamps' corners from the area's, which may lie right of or below corner.
  std::vector<PlacedStamp> inArea;
  inArea.reserve(stamps.size());
  for (const PlacedStamp& put : stamps)
    if (!put.Drawing.Empty())
      inArea.push_back(PlacedStamp{Point{corner.X + put.Corner.X - onPicture.Left, corner.Y + put.Corner.Y - onPicture.Top},
                                   put.Drawing, put.Changed});
  owner_.PaintStamps(*this, inForm, inArea);
}

void Image::KeepStamp(Point corner, const Stamp& stamp) {
  // A stamp of the same shape at the same place draws over every pixel of the one before, so
  // that one is dropped: what waits to be drawn stays bounded by the face.
  std::erase_if(stamps_, [&](const PutStampAt& put) { return put.Corner == corner && put.Stamp.SameShape(stamp); });
  stamps_.push_back(PutStampAt{corner, stamp});
}

void Image::DrawStamps() const {
  if (stamps_.empty()) return;
  // A canvas of its own: the damage of the image's canvas is what was drawn and not yet shown,
  // and these were shown already.
  platform::Canvas canvas(picture_);
  for (const PutStampAt& put : stamps_) put.Stamp.DrawAt(canvas, put.Corner);
  stamps_.clear();
}

void Image::Compose(const Rect& area, Bitmap& out) const {
  DrawStamps();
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
