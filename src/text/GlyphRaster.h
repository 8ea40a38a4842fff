#pragma once
// For the font code of this layer only: glyphs rendered with fontconfig and FreeType in the
// calling process. The clock asks a short-lived glyph process for them (text/GlyphProcess), so
// that fontconfig's configuration and caches and FreeType never load into the clock itself.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/Font.h"

namespace platform {

// One character drawn at one size: its advance and its coverage, as the renderer gave them.
struct Glyph {
  char32_t Code = 0;
  bool Loaded = false;  // false: the face has no usable glyph, which draws and measures nothing
  std::int64_t Advance = 0;
  int Left = 0;  // from the pen to the first column
  int Top = 0;   // from the baseline up to the first row
  int Width = 0;
  int Rows = 0;
  std::vector<unsigned char> Coverage;  // Width x Rows, 0..255
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

// A face at one size: its line metrics and the glyphs asked for, in the order asked.
struct FaceGlyphs {
  int Ascent = 0;
  int Descent = 0;
  std::vector<Glyph> Glyphs;
  friend bool operator==(const FaceGlyphs&, const FaceGlyphs&) = default;
};

// The glyphs of codes in the face fontconfig matches for font, at FontPixelSize(font); nothing
// when no face matches or fontconfig or FreeType cannot be set up.
std::optional<FaceGlyphs> RasterizeHere(const Font& font, const std::u32string& codes);

}  // namespace platform
