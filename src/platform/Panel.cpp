#include "platform/Panel.h"

#include <algorithm>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Form.h"
#include "platform/SystemColors.h"

namespace platform {

Panel::Panel(Form& owner, std::string name) : Control(owner, std::move(name)) {}

void Panel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  InvalidateAll();
}

void Panel::SetColor(core::Color color) {
  if (color == color_) return;
  color_ = color;
  InvalidateAll();
}

void Panel::SetFont(const platform::Font& font) {
  if (font == font_) return;
  font_ = font;
  InvalidateAll();
}

void Panel::Compose(const Rect& area, Bitmap& out) const {
  Rect shown = Intersect(area, Bounds());
  if (shown.Empty()) return;
  // The face of the panel: its colour with the caption centred on it.
  Bitmap face(Width(), Height(), ToRgb(color_));
  Canvas canvas(face);
  canvas.Font = font_;
  canvas.Brush = BrushStyle::Clear;
  if (!caption_.empty()) {
    int x = (Width() - canvas.TextWidth(caption_)) / 2;
    int y = (Height() - canvas.TextHeight(caption_)) / 2;
    canvas.TextOut(x, y, caption_);
  }
  for (int y = shown.Top; y < shown.Bottom; ++y) {
    const std::uint32_t* source = face.Row(y - Top()) + (shown.Left - Left());
    std::copy(source, source + shown.Width(), out.Row(y - area.Top) + (shown.Left - area.Left));
  }
}

}  // namespace platform
