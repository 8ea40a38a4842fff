#include "platform/Panel.h"

#include <algorithm>

#include "picture/Bitmap.h"
#include "text/FontRenderer.h"
#include "platform/Form.h"
#include "platform/SystemColors.h"

namespace platform {

Panel::Panel(Form& owner, std::string name) : Control(owner, std::move(name)) {}

void Panel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (!faceValid_ || face_.Width() != Width() || face_.Height() != Height()) {
    faceValid_ = false;
    InvalidateAll();
    return;
  }
  std::swap(before_, face_);
  Draw(face_);
  InvalidateChanges(before_);
}

void Panel::SetColor(core::Color color) {
  if (color == color_) return;
  color_ = color;
  faceValid_ = false;
  InvalidateAll();
}

void Panel::SetFont(const platform::Font& font) {
  if (font == font_) return;
  font_ = font;
  faceValid_ = false;
  InvalidateAll();
}

const Bitmap& Panel::Face() const {
  if (faceValid_ && face_.Width() == Width() && face_.Height() == Height()) return face_;
  Draw(face_);
  faceValid_ = true;
  return face_;
}

void Panel::Draw(Bitmap& into) const {
  // The panel's colour with the caption centred on it.
  into.Resize(Width(), Height());
  const std::uint32_t color = ToRgb(color_);
  for (int y = 0; y < into.Height(); ++y) std::fill(into.Row(y), into.Row(y) + into.Width(), color);
  if (caption_.empty()) return;
  TextExtent extent = MeasureText(font_, caption_);
  RenderText(into, (Width() - extent.Width) / 2, (Height() - extent.Height) / 2, font_, ToRgb(font_.Color), nullptr,
             caption_);
}

void Panel::InvalidateChanges(const Bitmap& before) {
  if (!Visible()) return;
  // Each run of changed columns (a character or two) is its own small area.
  const int width = face_.Width(), height = face_.Height();
  int runLeft = -1, runTop = height, runBottom = -1;
  for (int x = 0; x <= width; ++x) {
    int top = height, bottom = -1;
    for (int y = 0; x < width && y < height; ++y) {
      if (face_.Pixel(x, y) == before.Pixel(x, y)) continue;
      top = std::min(top, y);
      bottom = y;
    }
    if (bottom >= 0) {
      if (runLeft < 0) runLeft = x;
      runTop = std::min(runTop, top);
      runBottom = std::max(runBottom, bottom);
      continue;
    }
    if (runLeft < 0) continue;
    owner_.Invalidate(Rect{Left() + runLeft, Top() + runTop, Left() + x, Top() + runBottom + 1});
    runLeft = -1, runTop = height, runBottom = -1;
  }
}

void Panel::Compose(const Rect& area, Bitmap& out) const {
  Rect shown = Intersect(area, Bounds());
  if (shown.Empty()) return;
  const Bitmap& face = Face();
  for (int y = shown.Top; y < shown.Bottom; ++y) {
    const std::uint32_t* source = face.Row(y - Top()) + (shown.Left - Left());
    std::copy(source, source + shown.Width(), out.Row(y - area.Top) + (shown.Left - area.Left));
  }
}

}  // namespace platform
