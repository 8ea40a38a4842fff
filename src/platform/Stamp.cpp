#include "platform/Stamp.h"

#include <algorithm>

namespace platform {

void Stamp::AddEllipse(int x1, int y1, int x2, int y2, core::Color color) {
  if (count_ == MaxEllipses) return;
  ellipses_[static_cast<std::size_t>(count_++)] = Ellipse{x1, y1, x2, y2, color};
  width_ = std::max({width_, x1, x2});
  height_ = std::max({height_, y1, y2});
}

bool Stamp::SameShape(const Stamp& other) const {
  if (count_ != other.count_) return false;
  for (int i = 0; i < count_; ++i) {
    const Ellipse& a = ellipses_[static_cast<std::size_t>(i)];
    const Ellipse& b = other.ellipses_[static_cast<std::size_t>(i)];
    if (a.X1 != b.X1 || a.Y1 != b.Y1 || a.X2 != b.X2 || a.Y2 != b.Y2) return false;
  }
  return true;
}

void Stamp::DrawAt(Canvas& canvas, Point corner) const {
  canvas.Brush = BrushStyle::Solid;
  for (int i = 0; i < count_; ++i) {
    const Ellipse& e = ellipses_[static_cast<std::size_t>(i)];
    canvas.PenColor = e.Color;
    canvas.BrushColor = e.Color;
    canvas.Ellipse(corner.X + e.X1, corner.Y + e.Y1, corner.X + e.X2, corner.Y + e.Y2);
  }
}

Bitmap Stamp::Rasterised() const {
  Bitmap pixels(width_, height_, Uncovered);
  Canvas canvas(pixels);
  DrawAt(canvas, Point{0, 0});
  return pixels;
}

}  // namespace platform
