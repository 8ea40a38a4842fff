#pragma once
#include <vector>

#include "picture/Geometry.h"

namespace platform {

// A window shape: the set of pixels it keeps, as horizontal spans per row.
class Region {
 public:
  // The rounded rectangle (left, top, right, bottom) whose corners are ellipses of
  // cornerWidth x cornerHeight, as CreateRoundRectRgn makes it.
  static Region RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);

  bool Contains(int x, int y) const;
  // One rectangle per row span, top to bottom, consecutive rows with the same span merged
  // into one rectangle, for the window system's shape calls.
  const std::vector<Rect>& Rectangles() const { return spans_; }
  Rect Bounds() const { return bounds_; }
  friend bool operator==(const Region&, const Region&) = default;

 private:
  std::vector<Rect> spans_;
  Rect bounds_{};
};

}  // namespace platform
