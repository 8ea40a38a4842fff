/*
 * Builds small drawings, compares them and puts them on a canvas. A stamp starts as an ellipse
 * list unless TextCell makes it a cell, and its kind decides which of the two fixed arrays count_
 * refers to. The adding methods therefore refuse the other kind. Hash and SameShape serve quick
 * comparisons, while DrawAt produces the pixels, both directly and for Rasterised.
 */
#include "platform/Stamp.h"

#include <algorithm>

#include "core/TextEncoding.h"
#include "platform/SystemColors.h"

namespace platform {

Stamp Stamp::TextCell(int width, int height, core::Color background, const Font& font, int top) {
  Stamp cell;
  cell.kind_ = Kind::TextCell;
  cell.width_ = width;
  cell.height_ = height;
  cell.background_ = background;
  cell.font_ = font;
  cell.textTop_ = top;
  return cell;
}

bool Stamp::AddCharacter(char32_t code, int pen) {
  // A refused character leaves the cell as it was, so the caller can tell from the result that the
  // cell does not hold the entire text.
  if (kind_ != Kind::TextCell || count_ == MaxCharacters) return false;
  characters_[static_cast<std::size_t>(count_++)] = Character{code, pen};
  return true;
}

void Stamp::AddEllipse(int x1, int y1, int x2, int y2, core::Color color) {
  if (kind_ != Kind::Ellipses || count_ == MaxEllipses) return;
  ellipses_[static_cast<std::size_t>(count_++)] = Ellipse{x1, y1, x2, y2, color};
  // The box is measured from the stamp's corner, not from the leftmost ellipse, and the corners
  // may come in either order: a single ellipse (10, 2)-(4, 12) gives a box of 10 x 12.
  width_ = std::max({width_, x1, x2});
  height_ = std::max({height_, y1, y2});
}

bool Stamp::SameShape(const Stamp& other) const {
  if (kind_ != other.kind_) return false;
  // Size alone decides for cells, because a cell covers its full box whatever characters it holds.
  if (kind_ == Kind::TextCell) return width_ == other.width_ && height_ == other.height_;
  if (count_ != other.count_) return false;
  for (int i = 0; i < count_; ++i) {
    const Ellipse& a = ellipses_[static_cast<std::size_t>(i)];
    const Ellipse& b = other.ellipses_[static_cast<std::size_t>(i)];
    if (a.X1 != b.X1 || a.Y1 != b.Y1 || a.X2 != b.X2 || a.Y2 != b.Y2) return false;
  }
  return true;
}

// The font and the text top are not mixed in, so cells that differ only there share a hash. Equal
// hashes must be followed by a real comparison.
std::uint64_t Stamp::Hash() const {
  // FNV-1a over what tells stamps apart most often: boxes, colours, characters and size.
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
  mix(static_cast<std::uint64_t>(kind_));
  mix(static_cast<std::uint64_t>(width_) << 32 | static_cast<std::uint32_t>(height_));
  for (int i = 0; i < count_; ++i) {
    if (kind_ == Kind::TextCell) {
      const Character& c = characters_[static_cast<std::size_t>(i)];
      // The pen is narrowed to 32 bits before it is joined: a pen of -1 widened directly would set
      // the upper half too and wipe out the character code.
      mix(static_cast<std::uint64_t>(c.Code) << 32 | static_cast<std::uint32_t>(c.Pen));
      continue;
    }
    const Ellipse& e = ellipses_[static_cast<std::size_t>(i)];
    mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(e.X1)) << 32 | static_cast<std::uint32_t>(e.Y1));
    mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(e.X2)) << 32 | static_cast<std::uint32_t>(e.Y2));
    mix(static_cast<std::uint64_t>(e.Color));
  }
  if (kind_ == Kind::TextCell) mix(static_cast<std::uint64_t>(background_));
  return hash;
}

void Stamp::DrawAt(Canvas& canvas, Point corner) const {
  if (kind_ == Kind::TextCell) {
    // Character by character, each at its pen, as the whole text draws them: glyphs are drawn
    // one after another, each blended over what lies below. Clipped to the cell, as the text is
    // where the cell is cut out of it.
    Bitmap cell(width_, height_, ToRgb(background_));
    Canvas text(cell);
    // With a clear brush a character does not paint a background box over the part of its
    // neighbour that reaches into it.
    text.Brush = BrushStyle::Clear;
    text.Font = font_;
    std::string character;
    for (int i = 0; i < count_; ++i) {
      const Character& c = characters_[static_cast<std::size_t>(i)];
      character.clear();
      core::AppendUtf8(character, c.Code);
      text.DrawText(c.Pen, textTop_, character);
    }
    canvas.Draw(corner.X, corner.Y, cell);
    return;
  }
  // The brush and both colours are set on the caller's canvas and not restored, so later drawing
  // there must set its own.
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
