/*
 * Matches a font to a file with fontconfig, opens that file with FreeType at a pixel size and
 * copies each rendered character into a Glyph that owns its bytes. A single library object per
 * process keeps the matches, the open files and a few sized faces, the last borrowing their
 * FT_Face from the open files. Because several sizes can share one FT_Face, the wanted size has to
 * be the active one before a character is loaded; FaceFor sees to that before it returns. The
 * caches have no lock, so calls must not overlap between threads.
 */
#include "text/GlyphRaster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstdlib>

#include "text/FontPattern.h"
#include "text/FontRenderer.h"

namespace platform {

namespace {

// A cache entry, found again by File, Index and Pixels together. It does not own Face, which stays
// in the list of open files; Size is released when the entry is evicted, or with its face at the
// end.
struct LoadedFace {
  std::string File;
  int Index = 0;
  int Pixels = 0;
  FT_Face Face = nullptr;  // shared by every size of one file and index
  FT_Size Size = nullptr;  // this size, activated on the face before use
  int Ascent = 0;
  int Descent = 0;
};

// One opened font file: each FT_Face maps its file again, so the sizes share one.
struct OpenFile {
  std::string File;
  int Index = 0;
  FT_Face Face = nullptr;
};

// Family is the name asked for, not the one fontconfig chose, so a substituted font is found again
// under the name the caller uses.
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

  // The result points into the cache, which the next call may reorder or shrink, so it must be
  // used before then and not kept.
  LoadedFace* FaceFor(const Font& font) {
    if (!Ready()) return nullptr;
    const FaceMatch* match = Locate(font.Name, font.Bold);
    if (match == nullptr) return nullptr;
    const int pixels = FontPixelSize(font);
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      if (faces_[i].Pixels == pixels && faces_[i].Index == match->Index && faces_[i].File == match->File) {
        // Moves the hit to the front and keeps the order of the rest: with A, B, C and a hit on C
        // (i = 2) the list becomes C, A, B. The last entry is thus the one unused for longest.
        std::rotate(faces_.begin(), faces_.begin() + static_cast<std::ptrdiff_t>(i),
                    faces_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        // Another size of the same FT_Face may have been activated since this one was last used.
        FT_Activate_Size(faces_.front().Size);
        return &faces_.front();
      }
    }
    LoadedFace loaded;
    if (!Open(match->File, match->Index, pixels, loaded)) return nullptr;
    // Evicts only once the new face has opened, so a failed request costs no cached entry. Just
    // the size is released; its file stays open for other sizes.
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
    // The faces go before the library, which would otherwise destroy them itself and leave these
    // handles dangling.
    for (OpenFile& file : files_) FT_Done_Face(file.Face);  // also ends its sizes
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  // Entries are not removed before the destructor, so the FT_Face handles that the sized faces
  // borrow stay valid.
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
      // Set before the attempt, so a failed set-up is remembered and not repeated; library_ stays
      // null as its sign.
      tried_ = true;
      if (FcInit() == FcFalse || FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    return library_ != nullptr;
  }

  // Failures are not cached and are looked up again. The pointer returned is into matches_ and
  // holds only until the next miss adds or erases an entry.
  const FaceMatch* Locate(const std::string& family, bool bold) {
    for (const FaceMatch& match : matches_) {
      if (match.Bold == bold && match.Family == family) return &match;
    }
    FcPattern* pattern = FontPattern(family, bold);
    if (pattern == nullptr) return nullptr;
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    const bool usable = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    if (FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    // The file name belongs to the found pattern, so it is copied before that pattern is
    // destroyed.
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
    // FT_Set_Pixel_Sizes and FT_Select_Size change the face's active size; without this they would
    // alter a size another cache entry relies on.
    FT_Activate_Size(size);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
      // A bitmap-only face: take the strike nearest in height.
      if (!FT_HAS_FIXED_SIZES(face) || face->num_fixed_sizes <= 0) {
        FT_Done_Size(size);
        return false;
      }
      // A tie keeps the earlier strike: for 14 pixels and strikes of 12 and 16, both are 2 away
      // and 12 stays.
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
    // The metrics are in 64ths of a pixel and are rounded up so that no line cuts a glyph's edge:
    // 784 (12.25 pixels) gives (784 + 63) >> 6 = 13. The descender is negative below the baseline,
    // hence its changed sign.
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

// Rounds 64ths to the nearest pixel: 480 (7.5) gives 8, 479 gives 7.
std::int64_t Advance(FT_Face face) { return (face->glyph->advance.x + 32) >> 6; }

// Brings each pixel format to 0..255. Rows are stepped by pitch, as they may be padded. In a
// one-bit bitmap column 10 is byte 1 under mask 0x20; with 17 grey levels the value 8 becomes 8 *
// 255 / 16 = 127.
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

// The glyph of code in face, whose size is the active one.
Glyph Render(LoadedFace& face, char32_t code) {
  Glyph glyph;
  glyph.Code = code;
  if (FT_Load_Char(face.Face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
    const FT_GlyphSlot slot = face.Face->glyph;
    glyph.Loaded = true;
    glyph.Advance = Advance(face.Face);
    glyph.Left = slot->bitmap_left;
    glyph.Top = slot->bitmap_top;
    // A character without ink, such as a space, may have no buffer; it still counts as loaded and
    // keeps its advance.
    if (slot->bitmap.buffer != nullptr) {
      glyph.Width = static_cast<int>(slot->bitmap.width);
      glyph.Rows = static_cast<int>(slot->bitmap.rows);
      // Copied out because the next FT_Load_Char on this face overwrites the slot.
      glyph.Coverage.resize(static_cast<std::size_t>(glyph.Width) * static_cast<std::size_t>(glyph.Rows));
      for (unsigned row = 0; row < slot->bitmap.rows; ++row)
        for (unsigned column = 0; column < slot->bitmap.width; ++column)
          glyph.Coverage[row * slot->bitmap.width + column] =
              static_cast<unsigned char>(CoverageAt(slot->bitmap, row, column));
    }
  }
  return glyph;
}

}  // namespace

// A code that fails to load still gets its entry, and a repeated code is rendered again, so the
// glyph at position i always belongs to codes[i].
std::optional<FaceGlyphs> RasterizeHere(const Font& font, const std::u32string& codes) {
  LoadedFace* face = FontLibrary::Instance().FaceFor(font);
  if (face == nullptr) return std::nullopt;
  FaceGlyphs glyphs{face->Ascent, face->Descent, {}};
  glyphs.Glyphs.reserve(codes.size());
  for (char32_t code : codes) glyphs.Glyphs.push_back(Render(*face, code));
  return glyphs;
}

}  // namespace platform
