/*
 * Writes small picture files into a temporary folder, reads them back through LoadPicture, and
 * checks the returned status and the decoded pixels as 0xRRGGBB. Bitmaps come from the Bmp24
 * helper, while PNG and JPEG files are produced with GdkPixbuf. Where a load must fail, the target
 * starts as a copy of Untouched and has to compare equal to it afterwards, so a half-finished
 * decode that leaks into the target is caught.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Picture.h"
#include "support/BmpWriter.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Owns a fresh directory for one test and deletes it with everything inside when the test ends,
// also when an ASSERT returns early.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "picture-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, not a
    // constant.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The overload taking an error code does not report a failed removal by throwing; an exception
    // leaving a destructor would end the whole test run.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

using testing_support::Bmp24;

// Gives neighbouring pixels different values with unequal channels, so swapped channels, mirrored
// rows or shifted columns show up. Sample(1, 1) is 0x204060 + 0x050403 = 0x254463. The arithmetic
// is unsigned and masked to 24 bits, so wide pictures wrap round harmlessly.
std::uint32_t Sample(int x, int y) {
  return (0x102030u * static_cast<std::uint32_t>(x + 1) + 0x050403u * static_cast<std::uint32_t>(y)) & 0xFFFFFF;
}

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) { testing_support::WriteFile(path, bytes); }

// Four rows high, unlike the three-row bitmap read below, so a load that keeps the old size is
// noticed too.
const Bitmap Untouched(5, 4, 0xABCDEF);

TEST(LoadPicture, ReadsA24BitBitmap) {
  TempDir dir;
  // The names differ only in letter case: the extension has to be matched without regard to it.
  for (const std::string name : {"face.bmp", "FACE.BMP", "Face.Bmp"}) {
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
  // 8192 is the last width that passes; the refusal table below has 8193 in either direction.
  Write(dir.File("wide.bmp"), Bmp24(8192, 1, Sample));
  Bitmap out;
  ASSERT_EQ(LoadPicture(dir.File("wide.bmp"), out), PictureLoad::Ok);
  EXPECT_EQ(out.Width(), 8192);
  // The last column is checked because a row cut short would still have the right width. Its
  // expected value wraps to 0x060000, which is distinct from black.
  EXPECT_EQ(out.Pixel(8191, 0), Sample(8191, 0));
}

TEST(LoadPicture, ReadsAPngWithAlphaOverBlack) {
  TempDir dir;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
  ASSERT_NE(pixbuf, nullptr);
  // Colours are stored unmultiplied with alpha last. Over black each channel becomes value * alpha
  // / 255, so 255 at alpha 128 gives 128, or 0x80.
  const std::uint8_t rgba[2][3][4] = {{{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}},
                                      {{255, 255, 255, 255}, {10, 20, 30, 255}, {255, 255, 255, 128}}};
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Rows may be padded beyond their 3 * 4 bytes, so they are addressed by the stride.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) pixels[y * stride + x * 4 + c] = rgba[y][x][c];
  // The first null declines error details, the second ends the variable list of save options.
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
  EXPECT_EQ(out.Pixel(2, 1), 0x808080u);
}

TEST(LoadPicture, ReadsAJpeg) {
  TempDir dir;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16);
  ASSERT_NE(pixbuf, nullptr);
  // The fill colour is packed as RGBA: red 0x30, green 0x60, blue 0xC0. The last byte has no
  // effect in a pixbuf without alpha.
  gdk_pixbuf_fill(pixbuf, 0x3060C0FF);
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, dir.File("face.JPG").c_str(), "jpeg", nullptr, "quality", "100", nullptr));
  g_object_unref(pixbuf);
  fs::copy_file(dir.File("face.JPG"), dir.File("face.jpeg"));
  for (const std::string name : {"face.JPG", "face.jpeg"}) {
    Bitmap out;
    ASSERT_EQ(LoadPicture(dir.File(name), out), PictureLoad::Ok) << name;
    ASSERT_EQ(out.Width(), 16);
    const std::uint32_t pixel = out.Pixel(8, 8);
    // JPEG is lossy even at quality 100, so each channel may be off by up to 4.
    EXPECT_NEAR(static_cast<int>(pixel >> 16), 0x30, 4);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0x60, 4);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0xC0, 4);
  }
}

struct Refusal {
  const char* Name;
  std::vector<std::uint8_t> Bytes;
  PictureLoad Expected;
};

// Works on its own copy, so the caller's bytes stay whole for other cases. A keep above the
// current size would append zeros instead of cutting.
std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

TEST(LoadPicture, RefusesBadFilesAndLeavesTheTargetAlone) {
  const auto good = Bmp24(6, 4, Sample);
  // Header of 100000 x 100000 followed by a little data.
  const auto huge = Truncated(Bmp24(4, 4, Sample, 100000, 100000), 54 + 48);
  // The first five cases hold a valid bitmap under a name that does not say so. The rest end in
  // .bmp but have damaged contents or a declared size beyond the limit. A 6 x 4 bitmap has rows of
  // 18 bytes padded to 20, so dropping 10 bytes leaves the last row incomplete.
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
  TempDir dir;
  for (const Refusal& c : cases) {
    Write(dir.File(c.Name), c.Bytes);
    Bitmap out = Untouched;
    EXPECT_EQ(LoadPicture(dir.File(c.Name), out), c.Expected) << c.Name;
    EXPECT_EQ(out, Untouched) << c.Name;
  }
}

TEST(LoadPicture, TruncatedPngIsInvalid) {
  TempDir dir;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 64, 64);
  ASSERT_NE(pixbuf, nullptr);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // 64 RGB pixels fill 192 bytes, a multiple of four, so the loop covers pixels without padding.
  // The product peaks near 97 million, well inside int.
  for (int i = 0; i < gdk_pixbuf_get_rowstride(pixbuf) * 64; ++i) pixels[i] = static_cast<guchar>(i * 7919 >> 3);
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, dir.File("whole.png").c_str(), "png", nullptr, nullptr));
  g_object_unref(pixbuf);
  const auto size = fs::file_size(dir.File("whole.png"));
  fs::copy_file(dir.File("whole.png"), dir.File("cut.png"));
  // The front half keeps the PNG signature, so the loader recognises the format and must fail on
  // the missing remainder.
  fs::resize_file(dir.File("cut.png"), size / 2);
  Bitmap out = Untouched;
  EXPECT_EQ(LoadPicture(dir.File("cut.png"), out), PictureLoad::InvalidGraphic);
  EXPECT_EQ(out, Untouched);
}

TEST(LoadPicture, FilesThatCannotBeOpened) {
  TempDir dir;
  fs::create_directory(dir.File("folder.bmp"));
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here. A
  // loader that opened it that way would hang the test instead of returning CannotOpen.
  ASSERT_EQ(mkfifo(dir.File("pipe.bmp").c_str(), 0600), 0);
  for (const std::string name : {"missing.bmp", "folder.bmp", "pipe.bmp", "no/such/dir.png"}) {
    Bitmap out = Untouched;
    EXPECT_EQ(LoadPicture(dir.File(name), out), PictureLoad::CannotOpen) << name;
    EXPECT_EQ(out, Untouched);
  }
}

TEST(LoadPicture, UnreadableFileCannotBeOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  Write(dir.File("locked.bmp"), Bmp24(2, 2, Sample));
  // Removing the file later depends on the directory's permissions, not the file's, so the folder
  // can still be cleaned up.
  fs::permissions(dir.File("locked.bmp"), fs::perms::none);
  Bitmap out = Untouched;
  EXPECT_EQ(LoadPicture(dir.File("locked.bmp"), out), PictureLoad::CannotOpen);
  EXPECT_EQ(out, Untouched);
}

}  // namespace
}  // namespace platform
