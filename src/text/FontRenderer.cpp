/*
 * Measures, lays out and draws UTF-8 text from glyphs that a child process rasterizes and
 * GlyphStore keeps. MeasureText, PlaceText and RenderText first ask the store for the font's face,
 * which sends for the characters it does not hold yet, and then walk the text adding up the
 * advances of loaded glyphs, so that the three agree on positions. Positions stay 64-bit until
 * they are clipped to the bitmap or clamped to int.
 */
#include "text/FontRenderer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/TextEncoding.h"
#include "text/GlyphProcess.h"

namespace platform {

namespace {

// The glyphs drawn so far, each font's asked of a glyph process once (and again only for a
// character not held yet), so that the clock keeps its few glyphs without fontconfig or FreeType.
struct HeldFace {
  std::string Name;
  bool Bold = false;
  int Pixels = 0;
  bool Usable = false;  // a face matched and its glyphs came
  int Ascent = 0;
  int Descent = 0;
  std::vector<Glyph> Glyphs;
  std::array<int, 128> AsciiAt = MakeAsciiAt();  // where an ASCII character's glyph is, or -1
  std::size_t Bytes = 0;

  static std::array<int, 128> MakeAsciiAt() {
    std::array<int, 128> none;
    none.fill(-1);
    return none;
  }
  void Add(Glyph glyph) {
    // An index stays right when Glyphs grows and moves its elements; a pointer would not.
    if (glyph.Code < AsciiAt.size()) AsciiAt[glyph.Code] = static_cast<int>(Glyphs.size());
    Bytes += sizeof glyph + glyph.Coverage.size();
    Glyphs.push_back(std::move(glyph));
  }
};

// Printable ASCII comes with a font's first request at the sizes of strips, labels and dialogs:
// a time's characters, its AM and PM, a caption, for one child. Larger sizes get only the text's.
constexpr int PrefetchPixels = 64;
constexpr std::size_t MaxFaces = 32;
constexpr std::size_t MaxBytes = std::size_t{8} << 20;

// Keeps faces_ in order of use, the latest first. A pointer from FaceFor holds only until the next
// FaceFor call, which may reorder, insert or drop faces.
class GlyphStore {
 public:
  static GlyphStore& Instance() {
    static GlyphStore store;
    return store;
  }

  // The face for font holding every character of text; null when no face matches or its glyphs
  // could not be had.
  HeldFace* FaceFor(const Font& font, const std::string& text) {
    // Faces are told apart by pixel size, not by how it was given: 12 points and a PixelHeight of
    // 16 or -16 share one face. Colour plays no part.
    const int pixels = FontPixelSize(font);
    auto found = std::find_if(faces_.begin(), faces_.end(), [&](const HeldFace& face) {
      return face.Pixels == pixels && face.Bold == font.Bold && face.Name == font.Name;
    });
    const bool known = found != faces_.end();
    if (known) {
      // Moves the found face to the front and the ones before it back by one: A, B, C with C found
      // becomes C, A, B.
      std::rotate(faces_.begin(), found, found + 1);
    } else {
      HeldFace added;
      added.Name = font.Name;
      added.Bold = font.Bold;
      added.Pixels = pixels;
      faces_.insert(faces_.begin(), std::move(added));
    }
    HeldFace& face = faces_.front();
    // A face that failed at its first request stays listed as unusable, so that its font does not
    // cost a child at each redraw.
    if (known && !face.Usable) return nullptr;
    std::u32string wanted;
    if (!known && pixels <= PrefetchPixels)
      for (char32_t code = 0x20; code < 0x7F; ++code) wanted += code;
    for (std::size_t at = 0; at < text.size();) {
      const auto code = static_cast<char32_t>(core::NextCodePoint(text, at));
      // The first test keeps a repeated character from being asked twice; a new face holds
      // nothing, so it needs no lookup.
      if (wanted.find(code) == std::u32string::npos && (!known || Find(face, code) == nullptr)) wanted += code;
    }
    // A new face is asked even when no character is wanted, as for an empty text above
    // PrefetchPixels, because its ascent and descent come with the answer.
    if (!known || !wanted.empty()) Ask(face, font, wanted);
    Trim();
    return face.Usable ? &faces_.front() : nullptr;
  }

  static const Glyph& GlyphOf(const HeldFace& face, char32_t code) {
    static const Glyph none;
    const Glyph* glyph = Find(face, code);
    return glyph != nullptr ? *glyph : none;
  }

 private:
  GlyphStore() = default;

  static const Glyph* Find(const HeldFace& face, char32_t code) {
    if (code < face.AsciiAt.size()) {
      const int at = face.AsciiAt[code];
      return at < 0 ? nullptr : &face.Glyphs[static_cast<std::size_t>(at)];
    }
    // Other characters are searched one by one, as a face is expected to hold few of them.
    for (const Glyph& glyph : face.Glyphs)
      if (glyph.Code == code) return &glyph;
    return nullptr;
  }

  static void Ask(HeldFace& face, const Font& font, const std::u32string& codes) {
    GlyphAnswer answer = RasterizeInChild(font, codes);
    // Taken before the switch, which changes what it is made from.
    const bool first = face.Glyphs.empty() && !face.Usable;
    switch (answer.Outcome) {
      case GlyphAnswer::Kind::Glyphs:
        // The line height is set by the first answer alone, so it does not change when later
        // characters arrive.
        if (first) {
          face.Ascent = answer.Face.Ascent;
          face.Descent = answer.Face.Descent;
          face.Usable = true;
        }
        for (Glyph& glyph : answer.Face.Glyphs) face.Add(std::move(glyph));
        return;
      case GlyphAnswer::Kind::NoFace:
        if (first) return;  // measured and drawn as nothing, as a font that no face has
        break;
      case GlyphAnswer::Kind::Stopped:
        break;  // told at the hang
      case GlyphAnswer::Kind::Failed:
        std::fprintf(stderr, "%s: the text in the font \"%s\" at %d pixels is left out: its glyph process %s%s\n",
                     program_invocation_short_name, face.Name.c_str(), face.Pixels, answer.Failure.c_str(),
                     answer.TimedOut ? "; no more text is drawn until the program starts again" : "");
        break;
    }
    // Not asked again: each of these characters draws and measures nothing from now on.
    for (char32_t code : codes) {
      Glyph none;
      none.Code = code;
      face.Add(std::move(none));
    }
  }

  // The least recently used faces go beyond a few dozen or a few megabytes; the one in use stays.
  void Trim() {
    std::size_t bytes = 0;
    for (const HeldFace& face : faces_) bytes += face.Bytes;
    // The front face is never dropped, even if it exceeds MaxBytes alone, since FaceFor is about
    // to return it.
    while (faces_.size() > 1 && (faces_.size() > MaxFaces || bytes > MaxBytes)) {
      bytes -= faces_.back().Bytes;
      faces_.pop_back();
    }
  }

  std::vector<HeldFace> faces_;
};

std::int64_t WidthOf(const HeldFace& face, const std::string& text) {
  std::int64_t width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Glyph& glyph = GlyphStore::GlyphOf(face, static_cast<char32_t>(core::NextCodePoint(text, at)));
    if (glyph.Loaded) width += glyph.Advance;
  }
  return width;
}

// Advances can be negative, so a sum below zero is possible; it becomes 0.
int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

// The part of [left, left + width) x [top, top + height) inside the bitmap.
Rect ClipBox(const Bitmap& bitmap, std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
  const std::int64_t x0 = std::max<std::int64_t>(left, 0);
  const std::int64_t y0 = std::max<std::int64_t>(top, 0);
  const std::int64_t x1 = std::min<std::int64_t>(left + width, bitmap.Width());
  const std::int64_t y1 = std::min<std::int64_t>(top + height, bitmap.Height());
  // Also taken for a box without width or height. A box at left -3, 10 wide, on a bitmap 8 wide
  // keeps columns 0 up to 7, the end excluded.
  if (x0 >= x1 || y0 >= y1) return Rect{};
  return Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, unsigned coverage) {
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned a = (under >> shift) & 0xFF;
    const unsigned b = (over >> shift) & 0xFF;
    // Adding 127 rounds to the nearest value: 255 over 0 at coverage 128 gives 32767 / 255 = 128.
    // Coverage 255 gives exactly the over colour. The top byte of the result stays 0.
    result |= static_cast<std::uint32_t>((b * coverage + a * (255 - coverage) + 127) / 255) << shift;
  }
  return result;
}

Rect DrawGlyph(Bitmap& bitmap, const Glyph& glyph, std::int64_t left, std::int64_t top, std::uint32_t rgb) {
  const Rect box = ClipBox(bitmap, left, top, glyph.Width, glyph.Rows);
  if (box.Empty()) return Rect{};
  for (int y = box.Top; y < box.Bottom; ++y) {
    std::uint32_t* row = bitmap.Row(y);
    // Counted from the unclipped top, so a glyph cut off above starts at its first visible row:
    // with top at -2, bitmap row 0 reads glyph row 2.
    const unsigned char* coverage = glyph.Coverage.data() + static_cast<std::ptrdiff_t>(y - top) * glyph.Width;
    for (int x = box.Left; x < box.Right; ++x) {
      const unsigned value = coverage[x - left];
      if (value != 0) row[x] = Blend(row[x], rgb, value);
    }
  }
  return box;
}

}  // namespace

int FontPixelSize(const Font& font) {
  std::int64_t pixels = font.PixelHeight;
  if (pixels < 0) pixels = -pixels;
  // Adding 36, half of 72, rounds to the nearest pixel: 8 points give (768 + 36) / 72 = 11. A zero
  // or negative Size ends at 1 through the clamp.
  if (pixels == 0) pixels = (static_cast<std::int64_t>(font.Size) * 96 + 36) / 72;
  return static_cast<int>(std::clamp<std::int64_t>(pixels, 1, MaxFontPixels));
}

TextExtent MeasureText(const Font& font, const std::string& text) {
  const HeldFace* face = GlyphStore::Instance().FaceFor(font, text);
  if (face == nullptr) return TextExtent{};
  // An empty text still has the full line height, with width 0.
  return TextExtent{ClampToInt(WidthOf(*face, text)), face->Ascent + face->Descent};
}

std::vector<CharacterPlace> PlaceText(const Font& font, const std::string& text) {
  std::vector<CharacterPlace> places;
  const HeldFace* face = GlyphStore::Instance().FaceFor(font, text);
  if (face == nullptr) return places;
  std::int64_t pen = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto code = static_cast<char32_t>(core::NextCodePoint(text, at));
    const Glyph& glyph = GlyphStore::GlyphOf(*face, code);
    CharacterPlace place;
    place.Code = code;
    place.Pen = ClampToInt(pen);
    if (glyph.Loaded) {
      place.Advance = ClampToInt(glyph.Advance);
      // At pen 20, a glyph with Left 1, Width 7 and Advance 10 covers columns 21 up to 28 and
      // moves the pen to 30. Ink left of the text's edge is cut at 0.
      place.InkLeft = ClampToInt(pen + glyph.Left);
      place.InkRight = ClampToInt(pen + glyph.Left + glyph.Width);
      pen += glyph.Advance;
    } else {
      // The character still gets its entry, so the result has one for each code point, but the pen
      // stays where it is.
      place.InkLeft = place.InkRight = place.Pen;
    }
    places.push_back(place);
  }
  return places;
}

Rect RenderText(Bitmap& bitmap, int x, int y, const Font& font, std::uint32_t rgb, const std::uint32_t* background,
                const std::string& text) {
  const HeldFace* face = GlyphStore::Instance().FaceFor(font, text);
  if (face == nullptr) return Rect{};
  Rect written;
  if (background != nullptr) {
    // The fill comes before any glyph, or it would wipe out ink already drawn. Ink may reach
    // beyond this box and is then added to the returned area.
    written = ClipBox(bitmap, x, y, WidthOf(*face, text), face->Ascent + face->Descent);
    for (int row = written.Top; row < written.Bottom; ++row) {
      std::fill(bitmap.Row(row) + written.Left, bitmap.Row(row) + written.Right, *background);
    }
  }
  // The pen starts at the unclipped x, so text partly off the bitmap keeps its spacing.
  std::int64_t pen = x;
  const std::int64_t baseline = static_cast<std::int64_t>(y) + face->Ascent;
  for (std::size_t at = 0; at < text.size();) {
    const Glyph& glyph = GlyphStore::GlyphOf(*face, static_cast<char32_t>(core::NextCodePoint(text, at)));
    // NextCodePoint has already moved at on, so skipping cannot stall the loop.
    if (!glyph.Loaded) continue;
    // Top counts upwards from the baseline: with y 10, ascent 12 and Top 9, the glyph's first row
    // is 22 - 9 = 13.
    written = Union(written, DrawGlyph(bitmap, glyph, pen + glyph.Left, baseline - glyph.Top, rgb));
    pen += glyph.Advance;
  }
  return written;
}

}  // namespace platform
