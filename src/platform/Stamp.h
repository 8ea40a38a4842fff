#pragma once
#include <array>

#include "core/Color.h"
#include "picture/Bitmap.h"
#include "platform/Canvas.h"
#include "picture/Geometry.h"

namespace platform {

// A small drawing that comes back again and again at different places: up to three filled
// ellipses (pen and brush of one colour), drawn in order over whatever lies below, with boxes
// relative to the stamp's top-left corner. Equal stamps draw equal pixels wherever they are put,
// so a backend may keep one copy of it and put that instead of drawing it again.
class Stamp {
 public:
  static constexpr int MaxEllipses = 3;
  struct Ellipse {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    core::Color Color = core::clBlack;
    friend bool operator==(const Ellipse&, const Ellipse&) = default;
  };

  // Adds a filled ellipse in the box (x1, y1)-(x2, y2), drawn after the ones before it; the
  // box's corners are not below zero.
  void AddEllipse(int x1, int y1, int x2, int y2, core::Color color);
  // The box that holds every pixel the stamp draws, from its corner.
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return count_ == 0 || width_ == 0 || height_ == 0; }

  // The same ellipse boxes, whatever their colours: the same pixels drawn.
  bool SameShape(const Stamp& other) const;

  void DrawAt(Canvas& canvas, Point corner) const;
  // The stamp drawn on Uncovered: the pixels it leaves alone keep that value.
  static constexpr std::uint32_t Uncovered = 0xFF000000u;  // no 0x00RRGGBB pixel is this
  Bitmap Rasterised() const;

  friend bool operator==(const Stamp&, const Stamp&) = default;

 private:
  std::array<Ellipse, MaxEllipses> ellipses_{};
  int count_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace platform
