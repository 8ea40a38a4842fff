#include "platform/Panel.h"

#include <algorithm>

#include "platform/Bitmap.h"
#include "platform/FontRenderer.h"
#include "platform/Form.h"
#include "platform/SystemColors.h"

namespace platform {

Panel::Panel(Form& owner, std::string name) : Control(owner, std::move(name)) {}

void Panel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  faceValid_ = false;
  InvalidateAll();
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
  // The panel's colour with the caption centred on it, measured once.
  face_ = Bitmap(Width(), Height(), ToRgb(color_));
  if (!caption_.empty()) {
    TextExtent extent = MeasureText(font_, caption_);
    RenderText(face_, (Width() - extent.Width) / 2, (Height() - extent.Height) / 2, font_, ToRgb(font_.Color),
               nullptr, caption_);
  }
  faceValid_ = true;
  return face_;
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
