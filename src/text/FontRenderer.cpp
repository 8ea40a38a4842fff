#include "text/FontRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <strings.h>
#include <vector>

#include "core/TextEncoding.h"

namespace platform {

namespace {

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
};

struct LoadedFace {
  std::string File;
  int Index = 0;
  int Pixels = 0;
  FT_Face Face = nullptr;  // shared by every size of one file and index
  FT_Size Size = nullptr;  // this size, activated on the face before use
  int Ascent = 0;
  int Descent = 0;
  // The characters drawn so far: a clock's texts use a dozen, so each is rendered once.
  std::vector<Glyph> Glyphs;
};

// One opened font file: each FT_Face maps its file again, so the sizes share one.
struct OpenFile {
  std::string File;
  int Index = 0;
  FT_Face Face = nullptr;
};

struct FaceMatch {
  std::string Family;
  bool Bold = false;
  std::string File;
  int Index = 0;
};

// FreeType and fontconfig are set up on the first text operation only, and keep a few faces
// and matches: a face is a handful of sizes of one or two families.
class FontLibrary {
 public:
  static FontLibrary& Instance() {
    static FontLibrary library;
    return library;
  }

  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  LoadedFace* FaceFor(const Font& font) {
    if (!Ready()) return nullptr;
    const FaceMatch* match = Locate(font.Name, font.Bold);
    if (match == nullptr) return nullptr;
    const int pixels = FontPixelSize(font);
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      if (faces_[i].Pixels == pixels && faces_[i].Index == match->Index && faces_[i].File == match->File) {
        std::rotate(faces_.begin(), faces_.begin() + static_cast<std::ptrdiff_t>(i),
                    faces_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        FT_Activate_Size(faces_.front().Size);
        return &faces_.front();
      }
    }
    LoadedFace loaded;
    if (!Open(match->File, match->Index, pixels, loaded)) return nullptr;
    if (faces_.size() == MaxFaces) {
      FT_Done_Size(faces_.back().Size);
      faces_.pop_back();
    }
    faces_.insert(faces_.begin(), std::move(loaded));
    return &faces_.front();
  }

 private:
  static constexpr std::size_t MaxFaces = 4;
  static constexpr std::size_t MaxMatches = 8;

  FontLibrary() = default;
  ~FontLibrary() {
    for (OpenFile& file : files_) FT_Done_Face(file.Face);  // also ends its sizes
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  FT_Face FileFace(const std::string& file, int index) {
    for (const OpenFile& open : files_)
      if (open.Index == index && open.File == file) return open.Face;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0) return nullptr;
    files_.push_back(OpenFile{file, index, face});
    return face;
  }

  bool Ready() {
    if (!tried_) {
      tried_ = true;
      if (FcInit() == FcFalse || FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    return library_ != nullptr;
  }

  const FaceMatch* Locate(const std::string& family, bool bold) {
    for (const FaceMatch& match : matches_) {
      if (match.Bold == bold && match.Family == family) return &match;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    const bool usable = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    if (FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    FaceMatch match{family, bold, usable ? reinterpret_cast<const char*>(file) : "", index};
    FcPatternDestroy(found);
    if (!usable) return nullptr;
    if (matches_.size() == MaxMatches) matches_.erase(matches_.begin());
    matches_.push_back(std::move(match));
    return &matches_.back();
  }

  bool Open(const std::string& file, int index, int pixels, LoadedFace& out) {
    FT_Face face = FileFace(file, index);
    if (face == nullptr) return false;
    FT_Size size = nullptr;
    if (FT_New_Size(face, &size) != 0) return false;
    FT_Activate_Size(size);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
      // A bitmap-only face: take the strike nearest in height.
      if (!FT_HAS_FIXED_SIZES(face) || face->num_fixed_sizes <= 0) {
        FT_Done_Size(size);
        return false;
      }
      int best = 0;
      for (int i = 1; i < face->num_fixed_sizes; ++i) {
        if (std::abs(face->available_sizes[i].height - pixels) < std::abs(face->available_sizes[best].height - pixels))
          best = i;
      }
      if (FT_Select_Size(face, best) != 0) {
        FT_Done_Size(size);
        return false;
      }
    }
    out.File = file;
    out.Index = index;
    out.Pixels = pixels;
    out.Face = face;
    out.Size = size;
    out.Ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    out.Descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    out.Ascent = std::max(out.Ascent, 0);
    out.Descent = std::max(out.Descent, 0);
    return true;
  }

  bool tried_ = false;
  FT_Library library_ = nullptr;
  std::vector<FaceMatch> matches_;
  std::vector<LoadedFace> faces_;
  std::vector<OpenFile> files_;
};

std::int64_t Advance(FT_Face face) { return (face->glyph->advance.x + 32) >> 6; }

unsigned CoverageAt(const FT_Bitmap& glyph, unsigned row, unsigned column) {
  const unsigned char* line = glyph.buffer + static_cast<std::ptrdiff_t>(row) * glyph.pitch;
  switch (glyph.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
      return glyph.num_grays == 256 ? line[column] : line[column] * 255u / std::max(glyph.num_grays - 1, 1);
    case FT_PIXEL_MODE_MONO:
      return (line[column / 8] & (0x80u >> (column % 8))) != 0 ? 255u : 0u;
    case FT_PIXEL_MODE_BGRA:
      return line[column * 4 + 3];
    default:
      return 0;
  }
}

constexpr std::size_t MaxGlyphsPerFace = 128;

// The glyph of code in face, whose size is the active one, rendered on first use.
const Glyph& GlyphOf(LoadedFace& face, char32_t code) {
  for (const Glyph& glyph : face.Glyphs)
    if (glyph.Code == code) return glyph;
  if (face.Glyphs.size() == MaxGlyphsPerFace) face.Glyphs.clear();
  Glyph glyph;
  glyph.Code = code;
  if (FT_Load_Char(face.Face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
    const FT_GlyphSlot slot = face.Face->glyph;
    glyph.Loaded = true;
    glyph.Advance = Advance(face.Face);
    glyph.Left = slot->bitmap_left;
    glyph.Top = slot->bitmap_top;
    if (slot->bitmap.buffer != nullptr) {
      glyph.Width = static_cast<int>(slot->bitmap.width);
      glyph.Rows = static_cast<int>(slot->bitmap.rows);
      glyph.Coverage.resize(static_cast<std::size_t>(glyph.Width) * static_cast<std::size_t>(glyph.Rows));
      for (unsigned row = 0; row < slot->bitmap.rows; ++row)
        for (unsigned column = 0; column < slot->bitmap.width; ++column)
          glyph.Coverage[row * slot->bitmap.width + column] =
              static_cast<unsigned char>(CoverageAt(slot->bitmap, row, column));
    }
  }
  face.Glyphs.push_back(std::move(glyph));
  return face.Glyphs.back();
}

std::int64_t WidthOf(LoadedFace& face, const std::string& text) {
  std::int64_t width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Glyph& glyph = GlyphOf(face, static_cast<char32_t>(core::NextCodePoint(text, at)));
    if (glyph.Loaded) width += glyph.Advance;
  }
  return width;
}

int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

// The part of [left, left + width) x [top, top + height) inside the bitmap.
Rect ClipBox(const Bitmap& bitmap, std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
  const std::int64_t x0 = std::max<std::int64_t>(left, 0);
  const std::int64_t y0 = std::max<std::int64_t>(top, 0);
  const std::int64_t x1 = std::min<std::int64_t>(left + width, bitmap.Width());
  const std::int64_t y1 = std::min<std::int64_t>(top + height, bitmap.Height());
  if (x0 >= x1 || y0 >= y1) return Rect{};
  return Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, unsigned coverage) {
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned a = (under >> shift) & 0xFF;
    const unsigned b = (over >> shift) & 0xFF;
    result |= static_cast<std::uint32_t>((b * coverage + a * (255 - coverage) + 127) / 255) << shift;
  }
  return result;
}

Rect DrawGlyph(Bitmap& bitmap, const Glyph& glyph, std::int64_t left, std::int64_t top, std::uint32_t rgb) {
  const Rect box = ClipBox(bitmap, left, top, glyph.Width, glyph.Rows);
  if (box.Empty()) return Rect{};
  for (int y = box.Top; y < box.Bottom; ++y) {
    std::uint32_t* row = bitmap.Row(y);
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
  if (pixels == 0) pixels = (static_cast<std::int64_t>(font.Size) * 96 + 36) / 72;
  return static_cast<int>(std::clamp<std::int64_t>(pixels, 1, MaxFontPixels));
}

TextExtent MeasureText(const Font& font, const std::string& text) {
  LoadedFace* face = FontLibrary::Instance().FaceFor(font);
  if (face == nullptr) return TextExtent{};
  return TextExtent{ClampToInt(WidthOf(*face, text)), face->Ascent + face->Descent};
}

std::vector<CharacterPlace> PlaceText(const Font& font, const std::string& text) {
  std::vector<CharacterPlace> places;
  LoadedFace* face = FontLibrary::Instance().FaceFor(font);
  if (face == nullptr) return places;
  std::int64_t pen = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto code = static_cast<char32_t>(core::NextCodePoint(text, at));
    const Glyph& glyph = GlyphOf(*face, code);
    CharacterPlace place;
    place.Code = code;
    place.Pen = ClampToInt(pen);
    if (glyph.Loaded) {
      place.Advance = ClampToInt(glyph.Advance);
      place.InkLeft = ClampToInt(pen + glyph.Left);
      place.InkRight = ClampToInt(pen + glyph.Left + glyph.Width);
      pen += glyph.Advance;
    } else {
      place.InkLeft = place.InkRight = place.Pen;
    }
    places.push_back(place);
  }
  return places;
}

Rect RenderText(Bitmap& bitmap, int x, int y, const Font& font, std::uint32_t rgb, const std::uint32_t* background,
                const std::string& text) {
  LoadedFace* face = FontLibrary::Instance().FaceFor(font);
  if (face == nullptr) return Rect{};
  Rect written;
  if (background != nullptr) {
    written = ClipBox(bitmap, x, y, WidthOf(*face, text), face->Ascent + face->Descent);
    for (int row = written.Top; row < written.Bottom; ++row) {
      std::fill(bitmap.Row(row) + written.Left, bitmap.Row(row) + written.Right, *background);
    }
  }
  std::int64_t pen = x;
  const std::int64_t baseline = static_cast<std::int64_t>(y) + face->Ascent;
  for (std::size_t at = 0; at < text.size();) {
    const Glyph& glyph = GlyphOf(*face, static_cast<char32_t>(core::NextCodePoint(text, at)));
    if (!glyph.Loaded) continue;
    written = Union(written, DrawGlyph(bitmap, glyph, pen + glyph.Left, baseline - glyph.Top, rgb));
    pen += glyph.Advance;
  }
  return written;
}

}  // namespace platform
