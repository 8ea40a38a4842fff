/*
 * Draws shapes, text and other bitmaps into the target bitmap and records where it has painted.
 * Drawing methods work out the box they cover, write the pixels and hand that box to Touch, which
 * merges it into damage_; TakeDamage returns the merged box and starts again from an empty one.
 * Colours, font and brush style are read at the moment of each call, so they must be set before
 * drawing.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <cstdint>

#include "platform/EllipseSpans.h"
#include "text/FontRenderer.h"
#include "platform/SystemColors.h"

namespace platform {

namespace {

struct Span {
  std::int64_t First = 0;  // inclusive
  std::int64_t Last = -1;  // inclusive
};

// An empty operand gives an empty result, since First can only grow and Last only shrink.
Span Intersect(const Span& a, const Span& b) { return Span{std::max(a.First, b.First), std::min(a.Last, b.Last)}; }

// Fills [first, last] of row y with rgb, clipped to the bitmap; returns the box written.
Rect FillSpan(Bitmap& bitmap, std::int64_t y, std::int64_t first, std::int64_t last, std::uint32_t rgb) {
  // Clipping comes before the row pointer is used, so both ends of the fill stay inside the row. A
  // bitmap of width 0 makes last -1 and returns the empty box.
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, bitmap.Width() - 1);
  if (y < 0 || y >= bitmap.Height() || first > last) return Rect{};
  std::uint32_t* row = bitmap.Row(static_cast<int>(y));
  std::fill(row + first, row + last + 1, rgb);
  return Rect{static_cast<int>(first), static_cast<int>(y), static_cast<int>(last) + 1, static_cast<int>(y) + 1};
}

}  // namespace

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
  // The sides need 64 bits: the distance between two int corners can exceed int, as from
  // -2000000000 to 2000000000.
  const std::int64_t left = std::min(x1, x2);
  const std::int64_t top = std::min(y1, y2);
  const std::int64_t width = std::max<std::int64_t>(x1, x2) - left;
  const std::int64_t height = std::max<std::int64_t>(y1, y2) - top;
  if (width == 0 || height == 0) return;

  auto rowSpan = [&](std::int64_t row) {
    // Rows outside the box get the default empty span, so the top and bottom rows have no inside
    // and are drawn wholly with the pen.
    if (row < 0 || row >= height) return Span{};
    const std::int64_t inset = EllipseRowInset(width, height, row);
    return Span{inset, width - 1 - inset};
  };

  const std::uint32_t pen = ToRgb(PenColor);
  const std::uint32_t brush = ToRgb(BrushColor);
  const bool filled = Brush == BrushStyle::Solid;
  // Only the rows that meet the bitmap are visited, so a huge box costs no more than the bitmap.
  const std::int64_t firstRow = std::max<std::int64_t>(0, -top);
  // With top -5, height 20 and a bitmap 10 high, rows 5 to 14 are visited.
  const std::int64_t endRow = std::min<std::int64_t>(height, target_.Height() - top);
  // The row above counts even when it lies off the bitmap; otherwise a clipped ellipse would show
  // an outline along the bitmap's edge.
  Span above = rowSpan(firstRow - 1);
  Span current = rowSpan(firstRow);
  for (std::int64_t row = firstRow; row < endRow; ++row) {
    const Span below = rowSpan(row + 1);
    // In a 4 x 4 box row 0 spans columns 1 to 2 and row 1 spans 0 to 3. Row 0 has nothing above it
    // and is all pen; row 1 has columns 1 to 2 inside and the pen at 0 and 3.
    if (current.First <= current.Last) {
      // Inside pixels have all four neighbours in the shape; the rest is the one-pixel outline.
      const Span inside =
          Intersect(Intersect(above, below), Span{current.First + 1, current.Last - 1});
      const std::int64_t y = top + row;
      Rect touched;
      if (inside.First <= inside.Last) {
        touched = Union(touched, FillSpan(target_, y, left + current.First, left + inside.First - 1, pen));
        if (filled) touched = Union(touched, FillSpan(target_, y, left + inside.First, left + inside.Last, brush));
        touched = Union(touched, FillSpan(target_, y, left + inside.Last + 1, left + current.Last, pen));
      } else {
        touched = FillSpan(target_, y, left + current.First, left + current.Last, pen);
      }
      Touch(touched);
    }
    above = current;
    current = below;
  }
}

// Paints with BrushColor whatever the brush style is, so Clear does not suppress it.
void Canvas::FillRect(const Rect& rect) {
  const Rect box = platform::Intersect(rect, target_.Bounds());
  if (box.Empty()) return;
  const std::uint32_t rgb = ToRgb(BrushColor);
  for (int y = box.Top; y < box.Bottom; ++y) {
    std::uint32_t* row = target_.Row(y);
    std::fill(row + box.Left, row + box.Right, rgb);
  }
  Touch(box);
}

void Canvas::DrawText(int x, int y, const std::string& text) {
  // A null background stands for the clear brush. The colour is declared outside the if because
  // background points at it until RenderText returns.
  const std::uint32_t* background = nullptr;
  std::uint32_t brush = 0;
  if (Brush == BrushStyle::Solid) {
    brush = ToRgb(BrushColor);
    background = &brush;
  }
  Touch(RenderText(target_, x, y, Font, ToRgb(Font.Color), background, text));
}

int Canvas::TextWidth(const std::string& text) { return MeasureText(Font, text).Width; }

int Canvas::TextHeight(const std::string& text) { return MeasureText(Font, text).Height; }

void Canvas::Draw(int x, int y, const Bitmap& source) {
  const std::int64_t left = x;
  const std::int64_t top = y;
  const std::int64_t fromX = std::max<std::int64_t>(0, -left);
  const std::int64_t fromY = std::max<std::int64_t>(0, -top);
  // The from and to values are source coordinates. With x -3, a source 10 wide and a target 5
  // wide, source columns 3 to 7 land on target columns 0 to 4.
  const std::int64_t toX = std::min<std::int64_t>(source.Width(), target_.Width() - left);
  const std::int64_t toY = std::min<std::int64_t>(source.Height(), target_.Height() - top);
  if (fromX >= toX || fromY >= toY) return;
  for (std::int64_t row = fromY; row < toY; ++row) {
    const std::uint32_t* from = source.Row(static_cast<int>(row));
    std::copy(from + fromX, from + toX, target_.Row(static_cast<int>(top + row)) + (left + fromX));
  }
  Touch(Rect{static_cast<int>(left + fromX), static_cast<int>(top + fromY), static_cast<int>(left + toX),
             static_cast<int>(top + toY)});
}

Rect Canvas::TakeDamage() {
  const Rect damage = damage_;
  damage_ = Rect{};
  return damage;
}

void Canvas::Touch(const Rect& rect) { damage_ = Union(damage_, platform::Intersect(rect, target_.Bounds())); }

}  // namespace platform
