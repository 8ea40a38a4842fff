// Progressive and hostile JPEG files through the loader: the kept part decoded exactly as a
// decoder of the whole file gives it, files whose scans repeat or outnumber an encoder's refused.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "support/BmpWriter.h"
#include "support/JpegWriter.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::JpegLayout;

// Encodes a computed picture as JPEG files, writes them to a temporary folder of the test's own
// and loads them with LoadPicture. For good files the kept part is compared pixel by pixel with
// gdk-pixbuf's decode of the whole file. Files with repeated or too many scans, files cut short
// and a decode under a set stop flag must give InvalidGraphic. Where the output bitmap is checked
// after a refusal, it must still hold what it held before. The fixture removes its folder at the
// end of each test.
class JpegFiles : public testing::Test {
 protected:
  JpegFiles() {
    // mkdtemp needs the six X at the end and writes the chosen name over them, so the pattern must
    // be a string that can be changed, not a literal.
    std::string pattern = (fs::temp_directory_path() / "jpeg-test-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  ~JpegFiles() override {
    // With an error code remove_all reports a failure instead of throwing, and an exception
    // leaving a destructor would end the whole test run.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = (folder_ / name).string();
    testing_support::WriteFile(path, bytes);
    return path;
  }

 private:
  fs::path folder_;
};

// A pure function of the position, packed as 0xRRGGBB. The mask makes the edges: in row 0 red
// climbs by 7 a column to 252 at x = 36 and wraps to 3 at x = 37.
std::uint32_t Photo(int x, int y) {
  // Smooth gradients with edges: every coefficient band carries something.
  const auto r = static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF);
  // Steps of 40 every five columns, so the edges fall inside the 8-pixel JPEG blocks as well as on
  // their borders.
  const auto g = static_cast<std::uint32_t>(((x / 5) * 40 + y) & 0xFF);
  const auto b = static_cast<std::uint32_t>(((x ^ y) * 5) & 0xFF);
  return r << 16 | g << 8 | b;
}

// The whole picture as gdk-pixbuf (libjpeg with every coefficient kept) decodes it.
Bitmap Reference(const std::string& path) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  // On failure the error is ours to free. The empty bitmap returned then does not have the
  // layout's width, so the caller's width check ends the test.
  if (pixbuf == nullptr) {
    g_clear_error(&error);
    return {};
  }
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  // Rows may be padded, so the stride and not width x channels leads to the next row. There may be
  // a fourth channel, alpha, which the copy leaves out.
  const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
  // The pixels belong to the pixbuf, so it is released after the copy and not before.
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  Bitmap out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const guchar* p = pixels + static_cast<std::ptrdiff_t>(y) * stride + x * channels;
      out.SetPixel(x, y, static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2]);
    }
  g_object_unref(pixbuf);
  return out;
}

struct KeptCase {
  const char* Name;
  JpegLayout Layout;
  // A default area keeps the whole picture. A larger one is cut to the picture, as the test's size
  // checks take the smaller of the two.
  PictureArea Keep;
};

class ProgressiveJpeg : public JpegFiles, public testing::WithParamInterface<KeptCase> {};

// The rows below the kept part are read but not kept: the kept part is still exact.
TEST_P(ProgressiveJpeg, KeepsTheTopLeftPartExactly) {
  const KeptCase& c = GetParam();
  const std::string path = Put("photo.jpg", testing_support::EncodeJpeg(c.Layout, Photo));
  const Bitmap whole = Reference(path);
  ASSERT_EQ(whole.Width(), c.Layout.Width);
  Bitmap part;
  ASSERT_EQ(LoadPicture(path, part, c.Keep), PictureLoad::Ok);
  ASSERT_EQ(part.Width(), std::min(c.Keep.Width, c.Layout.Width));
  ASSERT_EQ(part.Height(), std::min(c.Keep.Height, c.Layout.Height));
  // Counts each differing pixel but prints the first three, so that a wholly different picture
  // does not flood the log.
  int wrong = 0;
  for (int y = 0; y < part.Height(); ++y)
    for (int x = 0; x < part.Width(); ++x)
      if (part.Pixel(x, y) != whole.Pixel(x, y) && ++wrong <= 3)
        ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << part.Pixel(x, y) << " not " << whole.Pixel(x, y);
  EXPECT_EQ(wrong, 0);
}

// The areas end inside the 16 x 16 units of a 4:2:0 file: 136 = 8 x 16 + 8 and 89 = 5 x 16 + 9, so
// units are kept in part. The baseline file goes through the same check. The names become test
// names, so they may hold letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ProgressiveJpeg,
    testing::Values(KeptCase{"colour_420_face", {.Width = 300, .Height = 260, .Progressive = true}, {136, 89}},
                    KeptCase{"colour_444_face", {.Width = 300, .Height = 260, .Progressive = true, .ChromaStep = 1}, {136, 89}},
                    KeptCase{"grey_face", {.Width = 300, .Height = 260, .Progressive = true, .Grey = true}, {37, 21}},
                    KeptCase{"colour_420_one_row", {.Width = 300, .Height = 260, .Progressive = true}, {300, 1}},
                    KeptCase{"colour_420_whole", {.Width = 300, .Height = 260, .Progressive = true}, {}},
                    KeptCase{"coarse_low_bits", {.Width = 200, .Height = 200, .Progressive = true, .Quality = 20}, {57, 45}},
                    KeptCase{"baseline_face", {.Width = 300, .Height = 260}, {136, 89}}),
    [](const testing::TestParamInfo<KeptCase>& param) { return std::string(param.param.Name); });

struct HostileCase {
  const char* Name;
  std::vector<std::uint8_t> Bytes;
  PictureLoad Expected;
};

std::vector<std::uint8_t> Progressive(int width, int height) {
  return testing_support::EncodeJpeg({.Width = width, .Height = height, .Progressive = true}, Photo);
}

// A refinement scan adds one more bit to coefficients already sent, so a second copy has no bit
// left to add. A copy takes few bytes in the file but costs another pass of decoding.
std::vector<std::uint8_t> Repeated(const std::vector<std::uint8_t>& file, int times) {
  return testing_support::RepeatJpegScan(file, testing_support::LastRefinementScan(file), times);
}

TEST_F(JpegFiles, RefusesScansThatRepeatOrOutnumberAnEncoders) {
  const std::vector<std::uint8_t> good = Progressive(64, 48);
  ASSERT_EQ(testing_support::JpegScans(good).size(), 10u);  // libjpeg's simple progression
  // The grey files repeat nothing, so their count alone decides: 63 coefficients at 5 a scan make
  // 13 scans, plus one for DC is 14; at 1 a scan they make 64.
  const std::vector<HostileCase> cases = {
      {"good.jpg", good, PictureLoad::Ok},
      {"refinement-twice.jpg", Repeated(good, 2), PictureLoad::InvalidGraphic},
      {"refinement-3000-times.jpg", Repeated(good, 3000), PictureLoad::InvalidGraphic},
      {"first-scan-twice.jpg", testing_support::RepeatJpegScan(good, 1, 2), PictureLoad::InvalidGraphic},
      {"dc-twice.jpg", testing_support::RepeatJpegScan(good, 0, 2), PictureLoad::InvalidGraphic},
      // Twelve grey scans (1 + 63 / 6 rounded up) are within the bound, fourteen are not.
      {"grey-12-scans.jpg",
       testing_support::EncodeJpeg({.Width = 40, .Height = 24, .Progressive = true, .Grey = true, .CoefficientsPerScan = 6}, Photo),
       PictureLoad::Ok},
      {"grey-14-scans.jpg",
       testing_support::EncodeJpeg({.Width = 40, .Height = 24, .Progressive = true, .Grey = true, .CoefficientsPerScan = 5}, Photo),
       PictureLoad::InvalidGraphic},
      {"grey-64-scans.jpg",
       testing_support::EncodeJpeg({.Width = 40, .Height = 24, .Progressive = true, .Grey = true, .CoefficientsPerScan = 1}, Photo),
       PictureLoad::InvalidGraphic},
  };
  for (const HostileCase& c : cases) {
    // A helper that gave back no bytes would leave an empty file, whose refusal would say nothing
    // about scans.
    ASSERT_FALSE(c.Bytes.empty()) << c.Name;
    const std::string path = Put(c.Name, c.Bytes);
    // The verdict must not depend on how much is kept: a small area may not let a bad file
    // through.
    for (PictureArea keep : {PictureArea{}, PictureArea{20, 10}}) {
      // A size and colour that none of the files has, so that any write to the output before the
      // refusal shows.
      const Bitmap untouched(3, 2, 0x123456);
      Bitmap out = untouched;
      EXPECT_EQ(LoadPicture(path, out, keep), c.Expected) << c.Name;
      if (c.Expected != PictureLoad::Ok) {
        EXPECT_EQ(out, untouched) << c.Name;
      }
    }
  }
}

// A stop set before the first scan is read ends the decode of a progressive file too.
TEST_F(JpegFiles, AStopEndsAProgressiveDecode) {
  const std::string path = Put("photo.jpg", Progressive(120, 90));
  StopFlag stop{false};
  Bitmap out;
  // With the flag clear the same file loads, so the later refusal comes from the flag and not from
  // the file.
  ASSERT_EQ(LoadPicture(path, out, {}, &stop), PictureLoad::Ok);
  stop = true;
  const Bitmap before = out;
  EXPECT_EQ(LoadPicture(path, out, {}, &stop), PictureLoad::InvalidGraphic);
  EXPECT_EQ(out, before);
}

// Cut inside a scan of the kept rows, or before the scans end: refused.
TEST_F(JpegFiles, RefusesAProgressiveFileCutShort) {
  const std::vector<std::uint8_t> good = Progressive(120, 90);
  const auto scans = testing_support::JpegScans(good);
  // Three scans or more make the second and the last different ones, so the cuts fall at different
  // stages.
  ASSERT_GE(scans.size(), 3u);
  // The second scan broken off, the last one missing, and the final two bytes gone, where a JPEG
  // file has its end marker. Scans refine the picture step by step, so even the 20 x 10 corner is
  // not final until the last one has been read.
  for (std::size_t end : {scans[1].Begin + 40, scans.back().Begin, good.size() - 2}) {
    const std::string path = Put("cut.jpg", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(end)));
    Bitmap out;
    EXPECT_EQ(LoadPicture(path, out, {20, 10}), PictureLoad::InvalidGraphic) << end;
  }
}

}  // namespace
}  // namespace platform
