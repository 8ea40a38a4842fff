#include "platform/EllipseSpans.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

__extension__ typedef unsigned __int128 Wide;

std::uint64_t IntegerSqrt(std::uint64_t value) {
  auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(value)));
  while (root > 0 && static_cast<Wide>(root) * root > value) --root;
  while (static_cast<Wide>(root + 1) * (root + 1) <= value) ++root;
  return root;
}

// The inset of row j by the centre test alone, keeping at least the middle pixel (or two) so
// that the outline crosses every row of a thin box.
std::int64_t CentreInset(std::int64_t width, std::int64_t height, std::int64_t row) {
  // In doubled coordinates a pixel centre is dx = 2i + 1 - width, dy = 2j + 1 - height from the
  // centre, and it is inside when dx^2 h^2 + dy^2 w^2 <= w^2 h^2.
  const auto w = static_cast<std::uint64_t>(width);
  const auto h = static_cast<std::uint64_t>(height);
  const std::int64_t dySigned = 2 * row + 1 - height;
  const auto dy = static_cast<std::uint64_t>(dySigned < 0 ? -dySigned : dySigned);
  const Wide wh = static_cast<Wide>(w) * h;
  const Wide dyw = static_cast<Wide>(dy) * w;
  const Wide room = wh * wh - dyw * dyw;  // |dy| < h, so never negative
  const auto limit = static_cast<std::uint64_t>(room / (static_cast<Wide>(h) * h));  // <= w^2
  auto reach = static_cast<std::int64_t>(IntegerSqrt(limit));
  // dx has the parity of width - 1.
  const std::int64_t parity = (width - 1) & 1;
  if ((reach & 1) != parity) --reach;
  if (reach < parity) reach = parity;
  return (width - 1 - reach) / 2;
}

}  // namespace

std::int64_t EllipseRowInset(std::int64_t width, std::int64_t height, std::int64_t row) {
  const std::int64_t inset = CentreInset(width, height, row);
  // Columns are treated alike, so a flat box is reached at its left and right ends too: the
  // row also takes every column whose own span reaches it. Column spans widen towards the
  // middle, so the first such column is found by bisection.
  const std::int64_t fromEdge = std::min(row, height - 1 - row);
  std::int64_t low = 0;
  std::int64_t high = inset;
  while (low < high) {
    const std::int64_t column = low + (high - low) / 2;
    if (CentreInset(height, width, column) <= fromEdge) {
      high = column;
    } else {
      low = column + 1;
    }
  }
  return low;
}

}  // namespace platform
