#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "picture/Bitmap.h"
#include "text/Font.h"
#include "picture/Geometry.h"

namespace platform {

struct TextExtent {
  int Width = 0;   // sum of the glyph advances
  int Height = 0;  // line height: ascent + descent
};

// The pixel em size a font is drawn at: PixelHeight (its magnitude) when non-zero, else Size
// points at 96 DPI, rounded; at least 1 and at most MaxFontPixels.
inline constexpr int MaxFontPixels = 1024;
int FontPixelSize(const Font& font);

// The font face name given to fontconfig: legacy bitmap face names become generic families.

// UTF-8 text measured with the face fontconfig matches for font.
TextExtent MeasureText(const Font& font, const std::string& text);

// Where one character of a text lies, from the text's left edge: its pen and advance, and the
// columns [InkLeft, InkRight) its pixels may cover (empty for a character without a glyph).
struct CharacterPlace {
  char32_t Code = 0;
  int Pen = 0;
  int Advance = 0;
  int InkLeft = 0;
  int InkRight = 0;
};
std::vector<CharacterPlace> PlaceText(const Font& font, const std::string& text);

// Writes text anti-aliased in rgb with its top-left at (x, y), the baseline at y + ascent.
// With background set, the text box (width x line height) is filled with it first.
// Returns the area written, clipped to the bitmap.
Rect RenderText(Bitmap& bitmap, int x, int y, const Font& font, std::uint32_t rgb, const std::uint32_t* background,
                const std::string& text);

}  // namespace platform
