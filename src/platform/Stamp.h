#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/Color.h"
#include "picture/Bitmap.h"
#include "platform/Canvas.h"
#include "picture/Geometry.h"

namespace platform {

// A small drawing that comes back again and again at different places, with boxes relative to
// the stamp's top-left corner: up to four filled ellipses (pen and brush of one colour), drawn
// in order over whatever lies below; or a text cell, a box of one colour with a few characters
// of one font on it, which covers every pixel of its box. Equal stamps draw equal pixels
// wherever they are put, so a backend may keep one copy of it and put that instead of drawing
// it again.
class Stamp {
 public:
  // A cell of text: width x height filled with background, the characters drawn on it as a text
  // drawn with its top at top draws them, each at its pen (from the cell's left edge).
  static Stamp TextCell(int width, int height, core::Color background, const Font& font, int top);
  static constexpr int MaxCharacters = 4;
  // Adds a character drawn after the ones before it; false when the cell holds MaxCharacters.
  bool AddCharacter(char32_t code, int pen);
  // Covers every pixel of its box (a text cell): nothing of what lay below shows through.
  bool Opaque() const { return kind_ == Kind::TextCell; }

  static constexpr int MaxEllipses = 4;  // a lamp's three, or a face's colon dots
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
  bool Empty() const { return (kind_ == Kind::Ellipses && count_ == 0) || width_ <= 0 || height_ <= 0; }

  // The same pixels drawn, whatever their colours: the same ellipse boxes, or text cells of one size.
  bool SameShape(const Stamp& other) const;
  // Equal stamps hash alike; a quick first look before comparing them.
  std::uint64_t Hash() const;

  void DrawAt(Canvas& canvas, Point corner) const;
  // The stamp drawn on Uncovered: the pixels it leaves alone keep that value.
  static constexpr std::uint32_t Uncovered = 0xFF000000u;  // no 0x00RRGGBB pixel is this
  Bitmap Rasterised() const;

  friend bool operator==(const Stamp&, const Stamp&) = default;

 private:
  enum class Kind { Ellipses, TextCell };
  struct Character {
    char32_t Code = 0;
    int Pen = 0;
    friend bool operator==(const Character&, const Character&) = default;
  };
  Kind kind_ = Kind::Ellipses;
  std::array<Ellipse, MaxEllipses> ellipses_{};
  int count_ = 0;  // ellipses or characters
  // A text cell's look: its background and font, the characters' top and the characters.
  core::Color background_ = core::clBlack;
  platform::Font font_{};
  int textTop_ = 0;
  std::array<Character, MaxCharacters> characters_{};
  int width_ = 0;
  int height_ = 0;
};

// A stamp and where its corner goes.
struct PlacedStamp {
  Point Corner;
  Stamp Drawing;
  // Its place may show this stamp already (a lamp of a column that kept its state): put one by
  // one, only the changed ones need to go.
  bool Changed = true;
  // The same stamp at the same place, changed or not.
  bool SameAs(const PlacedStamp& other) const { return Corner == other.Corner && Drawing == other.Drawing; }
};

}  // namespace platform
