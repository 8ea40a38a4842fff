#include "platform/Region.h"

#include <algorithm>
#include <cstdint>

#include "picture/Bitmap.h"
#include "platform/EllipseSpans.h"

namespace platform {

namespace {

// Corner ellipses larger than this only add rows of list, never a visible difference.
constexpr std::int64_t MaxCorner = 4 * Bitmap::MaxSide;

}  // namespace

Region Region::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  Region region;
  const std::int64_t width = static_cast<std::int64_t>(right) - left;
  const std::int64_t height = static_cast<std::int64_t>(bottom) - top;
  if (width <= 0 || height <= 0) return region;
  const std::int64_t cw = std::clamp<std::int64_t>(cornerWidth, 0, std::min(width, MaxCorner));
  const std::int64_t ch = std::clamp<std::int64_t>(cornerHeight, 0, std::min(height, MaxCorner));

  // Row j of the top band (and its mirror in the bottom band) is cut by the corner ellipse's
  // row j; the rows between the bands are whole.
  auto insetOf = [&](std::int64_t row) -> std::int64_t {
    if (cw == 0 || ch == 0) return 0;
    const std::int64_t fromEdge = std::min(row, height - 1 - row);
    if (fromEdge >= ch / 2) return 0;
    return EllipseRowInset(cw, ch, fromEdge);
  };

  auto add = [&](std::int64_t row, std::int64_t inset) {
    if (2 * inset >= width) return;
    const Rect span{static_cast<int>(left + inset), static_cast<int>(top + row), static_cast<int>(right - inset),
                    static_cast<int>(top + row + 1)};
    if (!region.spans_.empty()) {
      Rect& last = region.spans_.back();
      if (last.Bottom == span.Top && last.Left == span.Left && last.Right == span.Right) {
        last.Bottom = span.Bottom;
        return;
      }
    }
    region.spans_.push_back(span);
  };

  // Only the bands differ from row to row; the middle is added once.
  const std::int64_t band = std::min<std::int64_t>(ch / 2, height);
  for (std::int64_t row = 0; row < band; ++row) add(row, insetOf(row));
  if (height - band > band) {
    add(band, 0);
    region.spans_.back().Bottom = static_cast<int>(top + height - band);
  }
  for (std::int64_t row = std::max(band, height - band); row < height; ++row) add(row, insetOf(row));

  for (const Rect& span : region.spans_) region.bounds_ = Union(region.bounds_, span);
  return region;
}

bool Region::Contains(int x, int y) const {
  // Spans are sorted by row and never overlap.
  auto it = std::upper_bound(spans_.begin(), spans_.end(), y, [](int row, const Rect& span) { return row < span.Top; });
  if (it == spans_.begin()) return false;
  --it;
  return y < it->Bottom && x >= it->Left && x < it->Right;
}

}  // namespace platform
