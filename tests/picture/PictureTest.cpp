/*
 * Writes picture files into a temporary directory, loads them with LoadPicture and compares the
 * result pixel by pixel with the function that generated them. Bitmaps come from hand-described
 * layouts, PNGs and JPEGs from gdk-pixbuf or a PNG writer, and damaged files are made by cutting
 * or patching the bytes of good ones. Refused loads must also leave the target bitmap as it was,
 * which is checked against the constant Untouched. The table from LayoutCases serves two tests,
 * one for whole pictures and one for a kept top-left part.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "support/BmpWriter.h"
#include "support/PngWriter.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Gives a test its own directory, removed with all its contents when the object goes out of scope,
// so files of one test cannot be met by another.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "picture-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of the string and not
    // a constant.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The overload with an error code reports failure without throwing, and an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Joins the name to the directory and creates nothing, so it also serves for paths that are
  // meant to be missing.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

using testing_support::Bmp24;

// Colour as 0xRRGGBB that changes with both x and y, so swapped axes, flipped rows or shifted
// pixels show up: (0,0) gives 0x102030, (1,0) 0x204060 and (0,1) 0x152433. The arithmetic is
// unsigned, so it wraps harmlessly at x = 8191, and the mask keeps 24 bits.
std::uint32_t Sample(int x, int y) {
  return (0x102030u * static_cast<std::uint32_t>(x + 1) + 0x050403u * static_cast<std::uint32_t>(y)) & 0xFFFFFF;
}

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) { testing_support::WriteFile(path, bytes); }

// The target before a load. A failed load that resizes, clears or partly paints its target no
// longer compares equal to this.
const Bitmap Untouched(5, 4, 0xABCDEF);

TEST(LoadPicture, ReadsA24BitBitmap) {
  TempDir dir;
  for (const std::string name : {"face.bmp", "FACE.BMP", "Face.Bmp"}) {
    // Five pixels take 15 bytes, which a bitmap pads to 16, so a loader that forgets the padding
    // skews the rows after the first.
    Write(dir.File(name), Bmp24(5, 3, Sample));
    Bitmap out = Untouched;
    ASSERT_EQ(LoadPicture(dir.File(name), out), PictureLoad::Ok) << name;
    ASSERT_EQ(out.Width(), 5);
    ASSERT_EQ(out.Height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(out.Pixel(x, y), Sample(x, y)) << x << "," << y;
  }
}

TEST(LoadPicture, LargestSideIsAccepted) {
  TempDir dir;
  // 8192 is the last accepted side; the refusal cases below use 8193 in each direction.
  Write(dir.File("wide.bmp"), Bmp24(8192, 1, Sample));
  Bitmap out;
  ASSERT_EQ(LoadPicture(dir.File("wide.bmp"), out), PictureLoad::Ok);
  EXPECT_EQ(out.Width(), 8192);
  EXPECT_EQ(out.Pixel(8191, 0), Sample(8191, 0));
}

TEST(LoadPicture, ReadsAPngWithAlphaOverBlack) {
  TempDir dir;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
  ASSERT_NE(pixbuf, nullptr);
  const std::uint8_t rgba[2][3][4] = {{{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}},
                                      {{255, 255, 255, 255}, {10, 20, 30, 255}, {255, 255, 255, 128}}};
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  // Rows are addressed through the row stride, because a pixbuf may pad them beyond width times
  // channels.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) pixels[y * stride + x * 4 + c] = rgba[y][x][c];
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, dir.File("face.png").c_str(), "png", nullptr, nullptr));
  g_object_unref(pixbuf);

  Bitmap out = Untouched;
  ASSERT_EQ(LoadPicture(dir.File("face.png"), out), PictureLoad::Ok);
  ASSERT_EQ(out.Width(), 3);
  ASSERT_EQ(out.Height(), 2);
  EXPECT_EQ(out.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(out.Pixel(1, 0), 0x008000u);  // 255 at half cover
  EXPECT_EQ(out.Pixel(2, 0), 0x000000u);  // fully transparent
  EXPECT_EQ(out.Pixel(0, 1), 0xFFFFFFu);
  EXPECT_EQ(out.Pixel(1, 1), 0x0A141Eu);
  // Over black a channel becomes value * alpha / 255, so white at alpha 128 gives 128, or 0x80, in
  // each channel.
  EXPECT_EQ(out.Pixel(2, 1), 0x808080u);
}

TEST(LoadPicture, ReadsAJpeg) {
  TempDir dir;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16);
  ASSERT_NE(pixbuf, nullptr);
  // The fill colour is RGBA, so the expected channels are 0x30, 0x60 and 0xC0; the last byte is
  // alpha, which this pixbuf does not have.
  gdk_pixbuf_fill(pixbuf, 0x3060C0FF);
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, dir.File("face.JPG").c_str(), "jpeg", nullptr, "quality", "100", nullptr));
  g_object_unref(pixbuf);
  // The same bytes under a second name check that both spellings of the extension reach the JPEG
  // decoder.
  fs::copy_file(dir.File("face.JPG"), dir.File("face.jpeg"));
  for (const std::string name : {"face.JPG", "face.jpeg"}) {
    Bitmap out;
    ASSERT_EQ(LoadPicture(dir.File(name), out), PictureLoad::Ok) << name;
    ASSERT_EQ(out.Width(), 16);
    const std::uint32_t pixel = out.Pixel(8, 8);
    // JPEG is lossy even at quality 100, hence the tolerance of 4 levels in each channel.
    EXPECT_NEAR(static_cast<int>(pixel >> 16), 0x30, 4);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0x60, 4);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0xC0, 4);
  }
}

// One file to be written and the result its load must give. Name is the file name on disk as well,
// so its extension takes part in the case.
struct Refusal {
  const char* Name;
  std::vector<std::uint8_t> Bytes;
  PictureLoad Expected;
};

// Works on its own copy, so one good file can serve several cases. A keep above the size would pad
// with zeros instead of cutting.
std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// Each file gets its expected result and leaves the target as it was.
void ExpectEachLoad(const std::vector<Refusal>& cases) {
  TempDir dir;
  for (const Refusal& c : cases) {
    Write(dir.File(c.Name), c.Bytes);
    Bitmap out = Untouched;
    // EXPECT and not ASSERT, so one wrong case does not hide the ones after it.
    EXPECT_EQ(LoadPicture(dir.File(c.Name), out), c.Expected) << c.Name;
    EXPECT_EQ(out, Untouched) << c.Name;
  }
}

TEST(LoadPicture, RefusesBadFilesAndLeavesTheTargetAlone) {
  // Rows of 6 pixels take 18 bytes, padded to 20. Dropping 10 bytes below therefore cuts into the
  // last stored row, while keeping 30 bytes ends inside the 40-byte info header that starts at
  // byte 14.
  const auto good = Bmp24(6, 4, Sample);
  // Header of 100000 x 100000 followed by a little data.
  const auto huge = Truncated(Bmp24(4, 4, Sample, 100000, 100000), 54 + 48);
  const std::vector<Refusal> cases = {
      {"face.txt", good, PictureLoad::InvalidGraphic},
      {"face", good, PictureLoad::InvalidGraphic},
      {"face.gif", good, PictureLoad::InvalidGraphic},
      {"face.png", good, PictureLoad::InvalidGraphic},  // a bitmap under another name: no sniffing
      {"face.jpg", good, PictureLoad::InvalidGraphic},
      {"cut-pixels.bmp", Truncated(good, good.size() - 10), PictureLoad::InvalidGraphic},
      {"cut-header.bmp", Truncated(good, 30), PictureLoad::InvalidGraphic},
      {"empty.bmp", {}, PictureLoad::InvalidGraphic},
      {"huge.bmp", huge, PictureLoad::InvalidGraphic},
      {"wide.bmp", Truncated(Bmp24(4, 1, Sample, 8193, 1), 60), PictureLoad::InvalidGraphic},
      {"tall.bmp", Truncated(Bmp24(4, 1, Sample, 1, 8193), 60), PictureLoad::InvalidGraphic},
      {"text.bmp", {'h', 'e', 'l', 'l', 'o'}, PictureLoad::InvalidGraphic},
  };
  ExpectEachLoad(cases);
}

TEST(LoadPicture, TruncatedPngIsInvalid) {
  TempDir dir;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 64, 64);
  ASSERT_NE(pixbuf, nullptr);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Varied bytes compress badly, so the saved file consists mostly of pixel data and cutting it in
  // half loses rows, not just the end marker.
  for (int i = 0; i < gdk_pixbuf_get_rowstride(pixbuf) * 64; ++i) pixels[i] = static_cast<guchar>(i * 7919 >> 3);
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, dir.File("whole.png").c_str(), "png", nullptr, nullptr));
  g_object_unref(pixbuf);
  const auto size = fs::file_size(dir.File("whole.png"));
  fs::copy_file(dir.File("whole.png"), dir.File("cut.png"));
  fs::resize_file(dir.File("cut.png"), size / 2);
  Bitmap out = Untouched;
  EXPECT_EQ(LoadPicture(dir.File("cut.png"), out), PictureLoad::InvalidGraphic);
  EXPECT_EQ(out, Untouched);
}

TEST(LoadPicture, FilesThatCannotBeOpened) {
  TempDir dir;
  fs::create_directory(dir.File("folder.bmp"));
  // Opening a pipe for reading normally waits for a writer, and none comes here, so a loader that
  // opened it in the plain way would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(dir.File("pipe.bmp").c_str(), 0600), 0);
  // The names all carry a supported extension, so the result comes from opening the path and not
  // from the choice of format.
  for (const std::string name : {"missing.bmp", "folder.bmp", "pipe.bmp", "no/such/dir.png"}) {
    Bitmap out = Untouched;
    EXPECT_EQ(LoadPicture(dir.File(name), out), PictureLoad::CannotOpen) << name;
    EXPECT_EQ(out, Untouched);
  }
}

TEST(LoadPicture, UnreadableFileCannotBeOpened) {
  // Root can read a file whatever its mode, so the load would succeed and the expectation would
  // not hold.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  Write(dir.File("locked.bmp"), Bmp24(2, 2, Sample));
  // Deleting a file takes rights on its directory, not on the file, so TempDir can still clean up.
  fs::permissions(dir.File("locked.bmp"), fs::perms::none);
  Bitmap out = Untouched;
  EXPECT_EQ(LoadPicture(dir.File("locked.bmp"), out), PictureLoad::CannotOpen);
  EXPECT_EQ(out, Untouched);
}

// ---- Bitmaps as Windows programs write them, each compared with the picture it encodes.

using testing_support::BmpLayout;
using testing_support::MakeBmp;

using PictureOf = std::function<std::uint32_t(int x, int y)>;

// 5- and 6-bit channels at the nearest 8-bit level (31 is white, not 248), as the reference
// renderings of the public bitmap suite show them.
std::uint32_t Widen5(std::uint32_t v) { return static_cast<std::uint32_t>(std::lround(v * 255.0 / 31.0)); }
// Rounds to the nearest level: 63 gives 255, and 32 gives 129.5, rounded to 130, where a plain
// shift by two bits would give 128.
std::uint32_t Widen6(std::uint32_t v) { return static_cast<std::uint32_t>(std::lround(v * 255.0 / 63.0)); }
// The salt moves the channels apart, so that exchanged channels are noticed: at (1,1) salt 0 gives
// 10 and salt 9 gives 19.
std::uint32_t Channel5(int x, int y, int salt) { return static_cast<std::uint32_t>(x * 7 + y * 3 + salt) % 32; }
std::uint32_t Channel6(int x, int y) { return static_cast<std::uint32_t>(x * 5 + y * 11) % 64; }

// Puts alpha in the top byte; rgb must fit in the lower 24 bits or it would mix into the alpha.
std::uint32_t Bits32(std::uint32_t alpha, std::uint32_t rgb) { return alpha << 24 | rgb; }

// A picture of index 0 with marks, blank rows and blank runs: deltas, ends of line and an early
// end of picture in its RLE8 coding.
std::uint32_t RleIndex(int x, int y) {
  if (y <= 1 || y == 5 || y == 6) return 0;  // two blank rows on top, two in the middle
  if (x >= 4 && x < 11) return 0;            // a run skipped by a delta
  if (x >= 17) return 0;                     // trailing: end of line
  // The column tests above come first, so row 3 has index 2 just at x 0 to 3 and 11 to 16.
  if (y == 3) return 2;                      // one long run
  return static_cast<std::uint32_t>(x + y) % 4;
}

// Entry 0 is deliberately not black: skipped pixels that were left zero instead of taking colour 0
// would fail the comparison.
const std::vector<std::uint32_t> RleTable = {0x203040, 0xFF0000, 0x00FF00, 0x0000FF};
std::vector<std::uint32_t> GreyTable(int entries) {
  std::vector<std::uint32_t> table;
  // Spreads the greys from 0 to 255: 16 entries step by 17, giving 0x000000, 0x111111 and so on up
  // to 0xFFFFFF. The max keeps a table of one entry from dividing by zero.
  for (int i = 0; i < entries; ++i) table.push_back(0x010101u * static_cast<std::uint32_t>(i * 255 / std::max(1, entries - 1)));
  return table;
}

void SetMasks(BmpLayout& layout, std::initializer_list<std::uint32_t> masks) {
  // Copies without a bounds check, so the list must not be longer than Masks. The order is red,
  // green, blue, alpha, and a shorter list would leave the remaining masks as they were.
  std::copy(masks.begin(), masks.end(), layout.Masks);
}

// One bitmap layout with the picture it must load as. Expected takes y from the top of the
// picture, whichever way the file stores its rows.
struct LayoutCase {
  const char* Name;
  BmpLayout Layout;
  PictureOf Expected;
  std::uint32_t PixelOffset;  // where a Windows program puts the pixels of this layout
};

// Each push_back copies the layout, so a block can go on changing it for its next case without
// touching the cases already stored.
std::vector<LayoutCase> LayoutCases() {
  std::vector<LayoutCase> cases;
  {  // V5 header, colour masks, 32 bits, and the masks once more after the header
    BmpLayout layout = testing_support::Layout(7, 5, 32, 3, 124);
    SetMasks(layout, {0xFF0000, 0xFF00, 0xFF, 0xFF000000});
    layout.MasksAfterHeader = true;
    layout.Value = [](int x, int y) { return Bits32(0xFF, Sample(x, y)); };
    // The offset 150 is 14 bytes of file header, 124 of V5 header and 12 for the three colour
    // masks repeated after it.
    cases.push_back({"v5-masks-after-header", layout, Sample, 150});
    layout.Value = [](int x, int y) {
      return x == 0 ? Bits32(0, 0xFFFFFF) : x == 1 ? Bits32(0x80, 0xFFFFFF) : Bits32(0xFF, Sample(x, y));
    };
    // White at alpha 0x80 over black shows as 0x808080, and alpha 0 as black.
    cases.push_back({"v5-with-alpha",
                     layout,
                     [](int x, int y) { return x == 0 ? 0x000000u : x == 1 ? 0x808080u : Sample(x, y); },
                     150});
    // Here alpha is zero in the whole picture, so it is ignored; in the case before, the first
    // column alone had zero alpha and stayed transparent.
    layout.Value = [](int x, int y) { return Bits32(0, Sample(x, y)); };
    cases.push_back({"v5-alpha-zero-everywhere-is-opaque", layout, Sample, 150});
    layout.Masks[0] = 0xFF;
    layout.Masks[2] = 0xFF0000;
    // Masks 0 and 2 have just changed places, so red now sits in the low byte. The pixel value
    // swaps the same two bytes, which leaves Sample as the expected picture.
    layout.Value = [](int x, int y) {
      const std::uint32_t p = Sample(x, y);
      return Bits32(0xFF, (p & 0xFF) << 16 | (p & 0xFF00) | p >> 16);
    };
    cases.push_back({"v5-blue-green-red-masks", layout, Sample, 150});
  }
  {  // 16 bits 5-6-5 with colour masks and a 256-entry table that the pixels do not use
    // The masks follow the 40-byte header and the table follows the masks, so the pixels start at
    // 14 + 40 + 12 + 1024 = 1090.
    BmpLayout layout = testing_support::Layout(9, 4, 16, 3, 40);
    SetMasks(layout, {0xF800, 0x07E0, 0x001F, 0});
    layout.Table = GreyTable(256);
    layout.ColorsUsed = 256;
    layout.Value = [](int x, int y) { return Channel5(x, y, 0) << 11 | Channel6(x, y) << 5 | Channel5(x, y, 9); };
    cases.push_back({"rgb16-565-with-table", layout,
                     [](int x, int y) {
                       return Widen5(Channel5(x, y, 0)) << 16 | Widen6(Channel6(x, y)) << 8 | Widen5(Channel5(x, y, 9));
                     },
                     14 + 40 + 12 + 1024});
  }
  {  // 16 bits 5-5-5, V4 header, top row first
    // A V4 header holds the masks itself, so nothing lies between it and the pixels, which start
    // at 14 + 108 = 122.
    BmpLayout layout = testing_support::Layout(6, 3, 16, 3, 108);
    layout.TopDown = true;
    SetMasks(layout, {0x7C00, 0x03E0, 0x001F, 0});
    layout.Value = [](int x, int y) { return Channel5(x, y, 0) << 10 | Channel5(x, y, 4) << 5 | Channel5(x, y, 20); };
    cases.push_back({"v4-rgb16-555-top-down", layout,
                     [](int x, int y) {
                       return Widen5(Channel5(x, y, 0)) << 16 | Widen5(Channel5(x, y, 4)) << 8 | Widen5(Channel5(x, y, 20));
                     },
                     14 + 108});
  }
  {  // 24 bits with colour tables it does not use
    BmpLayout layout = testing_support::Layout(5, 3, 24);
    layout.Table = GreyTable(300);
    layout.ColorsUsed = 300;
    layout.Value = Sample;
    cases.push_back({"rgb24-with-300-entry-table", layout, Sample, 14 + 40 + 1200});
    layout.Table.clear();
    // Four bytes for each of that many colours no longer fit in 32 bits, and the file holds no
    // table at all. The pixels must still be found at byte 54.
    layout.ColorsUsed = 0xFFFFFFF0;
    cases.push_back({"rgb24-with-huge-colours-used", layout, Sample, 14 + 40});
    layout.TopDown = true;
    layout.ColorsUsed = 0;
    cases.push_back({"rgb24-top-down", layout, Sample, 14 + 40});
  }
  {  // 32 bits without masks in a V5 header: the fourth byte is not alpha
    BmpLayout layout = testing_support::Layout(4, 4, 32, 0, 124);
    SetMasks(layout, {0xFF0000, 0xFF00, 0xFF, 0xFF000000});
    // Read as alpha, 0x11 would darken each pixel to a fifteenth of its value, so a mistake here
    // cannot pass unnoticed.
    layout.Value = [](int x, int y) { return Bits32(0x11, Sample(x, y)); };
    cases.push_back({"v5-rgb32-uncompressed", layout, Sample, 14 + 124});
  }
  {  // RLE8 with deltas over blank runs and rows; skipped pixels show colour 0
    BmpLayout layout = testing_support::Layout(20, 9, 8, 1);
    layout.Table = RleTable;
    layout.ColorsUsed = 4;
    layout.Value = RleIndex;
    // Expected looks up the index picture in the table, so blank stretches that the coding skips
    // must come out as 0x203040.
    cases.push_back({"rle8-with-deltas", layout, [](int x, int y) { return RleTable[RleIndex(x, y)]; }, 14 + 40 + 16});
  }
  {  // paletted, top row first, and the small depths
    BmpLayout layout = testing_support::Layout(11, 5, 8);
    layout.TopDown = true;
    layout.Table = GreyTable(16);
    layout.Value = [](int x, int y) { return static_cast<std::uint32_t>(x + 2 * y) % 16; };
    cases.push_back({"pal8-top-down", layout,
                     [](int x, int y) { return GreyTable(16)[static_cast<std::size_t>(x + 2 * y) % 16]; },
                     14 + 40 + 64});
    // The indexes stay below 16, so the same table and pixel function also fit 4 bits a pixel.
    layout.Depth = 4;
    layout.TopDown = false;
    cases.push_back({"pal4", layout,
                     [](int x, int y) { return GreyTable(16)[static_cast<std::size_t>(x + 2 * y) % 16]; },
                     14 + 40 + 64});
    layout.Depth = 1;
    layout.Table = {0x0000FF, 0xFFFF00};
    layout.Value = [](int x, int y) { return static_cast<std::uint32_t>(x * y + x) % 2; };
    cases.push_back({"pal1", layout, [](int x, int y) { return (x * y + x) % 2 ? 0xFFFF00u : 0x0000FFu; }, 14 + 40 + 8});
  }
  {  // colour tables longer than the depth can index: the pixels take the first entries
    auto entries = [](int count) {
      std::vector<std::uint32_t> table;
      // The multiplier is odd, so these entries all differ in their low 24 bits, and reading from
      // a wrong place in the table gives a wrong colour.
      for (int i = 0; i < count; ++i) table.push_back((static_cast<std::uint32_t>(i) * 0x9E3779u) & 0xFFFFFFu);
      return table;
    };
    BmpLayout layout = testing_support::Layout(20, 16, 8);
    layout.Table = entries(600);
    layout.ColorsUsed = 600;
    // Over 20 x 16 pixels x * 16 + y runs from 0 to 319, so each of the 256 indexes occurs.
    layout.Value = [](int x, int y) { return static_cast<std::uint32_t>(x * 16 + y) % 256; };
    // The lambda needs its own copy of the table, because layout is replaced below and the case
    // outlives this function.
    const std::vector<std::uint32_t> table = layout.Table;
    cases.push_back({"8-bit-table-of-600-entries", layout,
                     [table](int x, int y) { return table[static_cast<std::size_t>(x * 16 + y) % 256]; },
                     14 + 40 + 600 * 4});
    layout = testing_support::Layout(9, 4, 1);
    layout.Table = entries(16);
    layout.ColorsUsed = 16;
    layout.Value = [](int x, int y) { return static_cast<std::uint32_t>(x + y) % 2; };
    const std::vector<std::uint32_t> small = layout.Table;
    cases.push_back({"1-bit-table-of-16-entries", layout,
                     [small](int x, int y) { return small[static_cast<std::size_t>(x + y) % 2]; }, 14 + 40 + 16 * 4});
  }
  return cases;
}

TEST(LoadPicture, BitmapsAsWindowsProgramsWriteThem) {
  TempDir dir;
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::uint8_t> bytes = MakeBmp(c.Layout);
    // Bytes 10 to 13 hold the pixel offset, low byte first. Two of them are enough here, as the
    // largest offset is 14 + 40 + 2400 = 2454. The check makes sure that the written file has the
    // layout the case describes.
    ASSERT_EQ(bytes[10] | bytes[11] << 8, static_cast<int>(c.PixelOffset));
    Write(dir.File("layout.bmp"), bytes);
    Bitmap out = Untouched;
    ASSERT_EQ(LoadPicture(dir.File("layout.bmp"), out), PictureLoad::Ok);
    ASSERT_EQ(out.Width(), c.Layout.Width);
    ASSERT_EQ(out.Height(), c.Layout.Height);
    for (int y = 0; y < out.Height(); ++y)
      for (int x = 0; x < out.Width(); ++x) ASSERT_EQ(out.Pixel(x, y), c.Expected(x, y)) << x << "," << y;
  }
}

// Takes the bytes by value, so calls can be nested and the original stays good for other cases.
// The position must lie inside the file.
std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

TEST(LoadPicture, RefusesBitmapsItCannotDrawRight) {
  BmpLayout rle = testing_support::Layout(20, 9, 8, 1);
  rle.Table = RleTable;
  rle.ColorsUsed = 4;
  rle.Value = RleIndex;
  const auto rleBytes = MakeBmp(rle);
  BmpLayout masked = testing_support::Layout(4, 2, 16, 3, 40);
  SetMasks(masked, {0xF800, 0x07E0, 0x001F, 0});
  masked.Value = [](int, int) { return 0u; };
  const auto maskedBytes = MakeBmp(masked);
  // Each file differs from a good one in a few header bytes. Bytes 22 to 25 hold the height, and
  // 0xFFFFFFF7 is -9, meaning top row first. Byte 28 is the depth and 30 the compression. Byte 58
  // turns the green mask 0x07E0 into 0x07E1, and byte 13 is the highest byte of the pixel offset.
  const std::vector<Refusal> cases = {
      // Cut inside the rows, before the last row and the end code.
      {"rle-cut.bmp", Truncated(rleBytes, rleBytes.size() - 30), PictureLoad::InvalidGraphic},
      // Run-length rows must run bottom-up.
      {"rle-top-down.bmp", WithByte(WithByte(WithByte(WithByte(rleBytes, 22, 0xF7), 23, 0xFF), 24, 0xFF), 25, 0xFF),
       PictureLoad::InvalidGraphic},
      // A green mask in two pieces.
      {"split-mask.bmp", WithByte(maskedBytes, 14 + 40 + 4, 0xE1), PictureLoad::InvalidGraphic},
      // Embedded JPEG and PNG codings, and 64 bits a pixel.
      {"jpeg-inside.bmp", WithByte(maskedBytes, 30, 4), PictureLoad::InvalidGraphic},
      {"png-inside.bmp", WithByte(maskedBytes, 30, 5), PictureLoad::InvalidGraphic},
      {"64-bit.bmp", WithByte(maskedBytes, 28, 64), PictureLoad::InvalidGraphic},
      // Pixels said to start past the end of the file.
      {"offset-past-end.bmp", WithByte(maskedBytes, 13, 0x10), PictureLoad::InvalidGraphic},
  };
  ExpectEachLoad(cases);
}

// ---- Only the top-left part up to the kept size is decoded.

void ExpectTopLeftOf(const Bitmap& out, int width, int height, const PictureOf& expected) {
  // The size is asserted before the pixels are read, which keeps the loops inside the bitmap. A
  // failed ASSERT leaves just this helper, and the calling test goes on.
  ASSERT_EQ(out.Width(), width);
  ASSERT_EQ(out.Height(), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ASSERT_EQ(out.Pixel(x, y), expected(x, y)) << x << "," << y;
}

TEST(LoadPicture, KeepsTheTopLeftPartOfBitmaps) {
  TempDir dir;
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.Name);
    Write(dir.File("layout.bmp"), MakeBmp(c.Layout));
    Bitmap out;
    // In a bottom-up file the two kept rows are stored last, so the rows below them must be passed
    // over correctly first, run-length codes included.
    ASSERT_EQ(LoadPicture(dir.File("layout.bmp"), out, {3, 2}), PictureLoad::Ok);
    ExpectTopLeftOf(out, 3, 2, c.Expected);
    // A kept size past the picture keeps it whole.
    ASSERT_EQ(LoadPicture(dir.File("layout.bmp"), out, {c.Layout.Width + 5, 1}), PictureLoad::Ok);
    ExpectTopLeftOf(out, c.Layout.Width, 1, c.Expected);
  }
}

TEST(LoadPicture, KeepsTheTopLeftPartOfPngs) {
  TempDir dir;
  auto pixel = [](int x, int y) { return 0xFF000000u | Sample(x, y); };
  // An interlaced PNG stores the picture in seven passes over all its rows, so the kept part is
  // not simply the start of the data.
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "plain");
    ASSERT_TRUE(testing_support::WritePng(dir.File("face.png"), {.Width = 37, .Height = 29, .Alpha = true, .Interlaced = interlaced},
                                          pixel));
    Bitmap out;
    ASSERT_EQ(LoadPicture(dir.File("face.png"), out), PictureLoad::Ok);
    ExpectTopLeftOf(out, 37, 29, Sample);
    ASSERT_EQ(LoadPicture(dir.File("face.png"), out, {13, 6}), PictureLoad::Ok);
    ExpectTopLeftOf(out, 13, 6, Sample);
  }
}

// The kept part of a JPEG is the top-left of the whole picture, also off the 8 x 8 block edges.
TEST(LoadPicture, KeepsTheTopLeftPartOfJpegs) {
  TempDir dir;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 100, 70);
  ASSERT_NE(pixbuf, nullptr);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 100; ++x)
      for (int c = 0; c < 3; ++c)
        pixels[y * gdk_pixbuf_get_rowstride(pixbuf) + x * 3 + c] = static_cast<guchar>(Sample(x, y) >> (16 - 8 * c));
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, dir.File("face.jpg").c_str(), "jpeg", nullptr, "quality", "90", nullptr));
  g_object_unref(pixbuf);
  Bitmap whole, part;
  ASSERT_EQ(LoadPicture(dir.File("face.jpg"), whole), PictureLoad::Ok);
  ASSERT_EQ(LoadPicture(dir.File("face.jpg"), part, {37, 21}), PictureLoad::Ok);
  // The compression changes the colours, so the part is compared with the decoded whole picture
  // and not with Sample.
  ExpectTopLeftOf(part, 37, 21, [&](int x, int y) { return whole.Pixel(x, y); });
  // Cut short: refused.
  fs::resize_file(dir.File("face.jpg"), fs::file_size(dir.File("face.jpg")) / 2);
  Bitmap out = Untouched;
  EXPECT_EQ(LoadPicture(dir.File("face.jpg"), out), PictureLoad::InvalidGraphic);
  EXPECT_EQ(out, Untouched);
}

// The CRC-32 that PNG chunks use, worked out bit by bit: it starts with all ones and is inverted
// at the end, so no bytes at all give 0.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

// The file with its header's height set to height (and the header's checksum made right).
std::vector<std::uint8_t> ClaimingHeight(std::vector<std::uint8_t> png, std::uint32_t height) {
  for (int i = 0; i < 4; ++i) png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  // The checksum covers 17 bytes from offset 12, the chunk type and its 13 data bytes, and is
  // stored at 29. It must be computed after the height is changed; with a stale one the file could
  // be refused for its checksum and not for its missing rows.
  const std::uint32_t crc = Crc32(png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return png;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Stream buffer iterators pass on every byte, whitespace included. A file that cannot be opened
  // gives an empty vector.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(LoadPicture, RefusesAPngWhoseHeaderClaimsPixelsItDoesNotHold) {
  TempDir dir;
  ASSERT_TRUE(testing_support::WritePng(dir.File("rows.png"), {.Width = 8192, .Height = 8},
                                        [](int x, int y) { return Sample(x, y); }));
  const std::vector<std::uint8_t> rows = ReadBytes(dir.File("rows.png"));
  Bitmap out;
  // The unpatched file must load first, so that the refusals below come from the claimed height. A
  // kept height of 99 is cut to the 8 rows there are.
  ASSERT_EQ(LoadPicture(dir.File("rows.png"), out, {19, 99}), PictureLoad::Ok);
  ExpectTopLeftOf(out, 19, 8, Sample);
  // The same header, claiming 8192 rows: with its 8 rows, with none, and cut in half.
  const std::vector<std::uint8_t> claim = ClaimingHeight(rows, 8192);
  // 33 bytes are the 8-byte signature and the 25-byte header chunk.
  std::vector<std::uint8_t> headerOnly(claim.begin(), claim.begin() + 33);
  headerOnly.insert(headerOnly.end(), rows.end() - 12, rows.end());  // IEND
  for (const auto& bytes : {claim, headerOnly, Truncated(claim, claim.size() / 2)}) {
    Write(dir.File("claim.png"), bytes);
    out = Untouched;
    EXPECT_EQ(LoadPicture(dir.File("claim.png"), out), PictureLoad::InvalidGraphic) << bytes.size();
    EXPECT_EQ(out, Untouched);
  }
}

// A JPEG whose frame header claims more rows than its data holds: the rest would be made up.
TEST(LoadPicture, RefusesAJpegWhoseHeaderClaimsRowsItsDataDoesNotHold) {
  TempDir dir;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16);
  ASSERT_NE(pixbuf, nullptr);
  gdk_pixbuf_fill(pixbuf, 0x008080FF);
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, dir.File("face.jpg").c_str(), "jpeg", nullptr, nullptr));
  g_object_unref(pixbuf);
  Bitmap out;
  ASSERT_EQ(LoadPicture(dir.File("face.jpg"), out), PictureLoad::Ok);
  std::vector<std::uint8_t> bytes = ReadBytes(dir.File("face.jpg"));
  bool patched = false;
  // Looks for the baseline frame header, FF C0, from behind the two-byte start marker. Length and
  // precision take the next three bytes, so the height lies at i + 5 and i + 6, high byte first.
  // The loop bound keeps both inside the file.
  for (std::size_t i = 2; i + 9 < bytes.size() && !patched; ++i) {
    if (bytes[i] != 0xFF || bytes[i + 1] != 0xC0) continue;
    bytes[i + 5] = 0x20;  // height 8192
    bytes[i + 6] = 0x00;
    patched = true;
  }
  // Without this an encoder that wrote another kind of frame header would leave the file
  // unpatched, and the refusals below would fail for a misleading reason.
  ASSERT_TRUE(patched);
  Write(dir.File("claim.jpg"), bytes);
  // The second area asks for 99 rows, fewer than the 8192 claimed but still more than the 16 in
  // the data.
  for (PictureArea keep : {PictureArea{}, PictureArea{16, 99}}) {
    out = Untouched;
    EXPECT_EQ(LoadPicture(dir.File("claim.jpg"), out, keep), PictureLoad::InvalidGraphic);
    EXPECT_EQ(out, Untouched);
  }
}

// A decode asked to stop fails and leaves the target alone, in every format.
TEST(LoadPicture, AStoppedDecodeFailsAndLeavesTheTargetAlone) {
  TempDir dir;
  Write(dir.File("face.bmp"), Bmp24(40, 30, Sample));
  ASSERT_TRUE(testing_support::WritePng(dir.File("face.png"), {.Width = 40, .Height = 30}, Sample));
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 30);
  ASSERT_NE(pixbuf, nullptr);
  gdk_pixbuf_fill(pixbuf, 0x008080FF);
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, dir.File("face.jpg").c_str(), "jpeg", nullptr, nullptr));
  g_object_unref(pixbuf);
  for (const char* name : {"face.bmp", "face.png", "face.jpg"}) {
    SCOPED_TRACE(name);
    StopFlag stop{false};
    Bitmap out;
    // A flag that is present but not set must not disturb the load; this also proves that the file
    // itself is good.
    ASSERT_EQ(LoadPicture(dir.File(name), out, {}, &stop), PictureLoad::Ok);
    EXPECT_EQ(out.Width(), 40);
    stop = true;
    out = Untouched;
    // A stop gives the same result as a bad file, so a caller that must tell them apart has to
    // look at its own flag.
    EXPECT_EQ(LoadPicture(dir.File(name), out, {}, &stop), PictureLoad::InvalidGraphic);
    EXPECT_EQ(out, Untouched);
  }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// An RLE8 bitmap of width x 2 with a four-colour palette and the given coded rows.
std::vector<std::uint8_t> Rle8(int width, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> bmp{'B', 'M'};
  auto put32 = [&](std::uint32_t value) {
    // Low byte first, as bitmap headers store numbers: 70 becomes 46 00 00 00 in hex. A colour
    // written this way comes out as blue, green, red and a zero byte.
    for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  // The pixel data starts at 54 + 16 = 70, behind both headers and the four palette entries.
  for (std::uint32_t value : {0u, 0u, 54u + 16u, 40u, static_cast<std::uint32_t>(width), 2u}) put32(value);
  // Two 16-bit fields, 1 plane and 8 bits a pixel, which put32 cannot write one at a time.
  for (int byte : {1, 0, 8, 0}) bmp.push_back(static_cast<std::uint8_t>(byte));
  for (std::uint32_t value : {1u, static_cast<std::uint32_t>(data.size()), 2835u, 2835u, 4u, 0u}) put32(value);
  for (std::uint32_t colour : {0x000000u, 0x112233u, 0x445566u, 0x778899u}) put32(colour);
  bmp.insert(bmp.end(), data.begin(), data.end());
  return bmp;
}

// Runs that reach past the end of their row draw only the row's pixels (the rest go nowhere).
TEST(LoadPicture, RunLengthRunsPastTheRowDrawOnlyTheRow) {
  TempDir dir;
  // Bottom row: 255 pixels of colour 1 on a row of 4, then the row's end. Top row: 2 of colour
  // 2, 200 of colour 3, the end of the picture.
  Write(dir.File("runs.bmp"), Rle8(4, {255, 1, 0, 0, 2, 2, 200, 3, 0, 1}));
  for (PictureArea keep : {PictureArea{}, PictureArea{3, 2}}) {
    Bitmap out;
    ASSERT_EQ(LoadPicture(dir.File("runs.bmp"), out, keep), PictureLoad::Ok);
    // Holds for the default area too, because its width does not narrow a picture of 4 pixels.
    ASSERT_EQ(out.Width(), std::min(4, keep.Width));
    // The upper row holds two pixels of colour 2 and then the first two of the 200 of colour 3;
    // the other 198 are dropped, as are 251 of the 255 in the row below.
    const std::uint32_t top[] = {0x445566, 0x445566, 0x778899, 0x778899};
    for (int x = 0; x < out.Width(); ++x) {
      EXPECT_EQ(out.Pixel(x, 0), top[x]) << x;
      EXPECT_EQ(out.Pixel(x, 1), 0x112233u) << x;
    }
  }
}

}  // namespace
}  // namespace platform
