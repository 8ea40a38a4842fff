/*
 * Checks text drawing with whatever fonts the machine has, so the tests compare renderings and
 * widths with each other and not with stored images. LabelFont builds a font, Written draws a text
 * at 10,10 on a fresh bitmap, and WidthOf measures one. DefaultFamily asks fontconfig directly,
 * which gives a second opinion on the face that replaces an unknown name. The machine needs a
 * default font, and its sans-serif and serif families must look different.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/Canvas.h"

namespace platform {
namespace {

constexpr std::uint32_t Paper = 0x123456;

Font LabelFont(const std::string& name, int size = 5) {
  Font font;
  font.Name = name;
  font.Size = size;
  // Red is in the low byte, so fully covered pixels come out as 0x80FF00, the value the label test
  // counts.
  font.Color = 0x0000FF80;  // red 128, green 255, blue 0
  return font;
}

Bitmap Written(const Font& font, const std::string& text, BrushStyle style = BrushStyle::Clear) {
  Bitmap bitmap(60, 40, Paper);
  Canvas canvas(bitmap);
  canvas.Font = font;
  canvas.Brush = style;
  canvas.BrushColor = core::clBlack;
  canvas.DrawText(10, 10, text);
  return bitmap;
}

// The family fontconfig picks when asked for nothing in particular.
std::string DefaultFamily() {
  FcInit();
  FcPattern* pattern = FcPatternCreate();
  // The configuration's rules and then the defaults have to be filled into the pattern before
  // FcFontMatch can choose properly; nullptr selects the current configuration.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* family = nullptr;
  std::string name;
  // The string belongs to match, so it is copied into name before the pattern is destroyed.
  // Without a match the name stays empty, which the caller asserts against.
  if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
    name = reinterpret_cast<const char*>(family);
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return name;
}

TEST(CanvasText, LabelWritesOnlyInsideItsBox) {
  Bitmap probe(1, 1);
  Canvas canvas(probe);
  canvas.Font = LabelFont("Unknown");
  // Measuring does not depend on the size of the bitmap, so a 1 x 1 probe is enough to learn the
  // box that the drawn text must keep to.
  const int width = canvas.TextWidth("PM");
  const int height = canvas.TextHeight("PM");
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  const Bitmap bitmap = Written(LabelFont("Unknown"), "PM");
  int inked = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const bool inBox = x >= 10 && x < 10 + width && y >= 10 && y < 10 + height;
      if (!inBox) { ASSERT_EQ(bitmap.Pixel(x, y), Paper) << x << "," << y; }
      // Only pixels the glyphs cover fully have this exact value; those at smoothed edges are
      // blends with the paper and are not counted.
      inked += bitmap.Pixel(x, y) == 0x80FF00;
    }
  }
  EXPECT_GT(inked, 0) << "some pixels carry the full font colour";
}

TEST(CanvasText, SolidBrushFillsTheTextBoxFirst) {
  Bitmap probe(1, 1);
  Canvas measure(probe);
  measure.Font = LabelFont("Unknown");
  const int width = measure.TextWidth("PM");
  const int height = measure.TextHeight("PM");
  const Bitmap bitmap = Written(LabelFont("Unknown"), "PM", BrushStyle::Solid);
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const bool inBox = x >= 10 && x < 10 + width && y >= 10 && y < 10 + height;
      if (inBox) {
        // Black or the font colour blended over black: no red above 0x80, no blue at all.
        const std::uint32_t pixel = bitmap.Pixel(x, y);
        ASSERT_LE(pixel >> 16, 0x80u);
        ASSERT_EQ(pixel & 0xFF, 0u);
      } else {
        ASSERT_EQ(bitmap.Pixel(x, y), Paper);
      }
    }
  }
}

TEST(CanvasText, UnknownFaceNamesGetTheDefaultFace) {
  const std::string family = DefaultFamily();
  ASSERT_FALSE(family.empty());
  const Bitmap unknown = Written(LabelFont("Unknown"), "PM");
  // Rules out a blank result first, since two bitmaps without any text would also compare equal
  // below.
  EXPECT_NE(unknown, Bitmap(60, 40, Paper));
  EXPECT_EQ(Written(LabelFont("No Such Face Qx7 Zebra"), "PM"), unknown);
  EXPECT_EQ(Written(LabelFont(family), "PM"), unknown);
}

TEST(CanvasText, TheFrameworksFamiliesAreTheSystemsSansSerifAndSerif) {
  EXPECT_EQ(Written(LabelFont(platform::SansFont, 8), "Ag"), Written(LabelFont("sans-serif", 8), "Ag"));
  EXPECT_EQ(Written(LabelFont(platform::SerifFont, 8), "Ag"), Written(LabelFont("serif", 8), "Ag"));
  // Without this the two checks above would also pass if all four names led to the same face.
  EXPECT_NE(Written(LabelFont(platform::SansFont, 8), "Ag"), Written(LabelFont(platform::SerifFont, 8), "Ag"));
}

int WidthOf(const Font& font, const std::string& text) {
  Bitmap probe(1, 1);
  Canvas canvas(probe);
  canvas.Font = font;
  return canvas.TextWidth(text);
}

TEST(CanvasText, WidthGrowsWithSize) {
  int previous = 0;
  for (const int size : {5, 8, 12, 24, 48}) {
    const int width = WidthOf(LabelFont("Unknown", size), "PM");
    // Starting from 0 makes the first width prove itself positive as well.
    EXPECT_GT(width, previous) << size << " points";
    previous = width;
  }
}

TEST(CanvasText, PointsArePixelsAt96Dpi) {
  struct Case {
    int Points;
    int Pixels;
  };
  // 12 pt = 16 px, 9 pt = 12 px, 5 pt = 6.67 px -> 7, 8 pt = 10.67 px -> 11.
  for (const Case c : {Case{12, 16}, Case{9, 12}, Case{5, 7}, Case{8, 11}}) {
    Font byPixels = LabelFont("Unknown");
    // Size is still 5 here, so a match also shows that PixelHeight wins over Size when it is set.
    // The expected pixels are points * 96 / 72, rounded: 8 * 96 / 72 = 10.67, drawn as 11.
    byPixels.PixelHeight = c.Pixels;
    EXPECT_EQ(Written(LabelFont("Unknown", c.Points), "PM"), Written(byPixels, "PM")) << c.Points << " points";
  }
}

TEST(CanvasText, OddSizesNeverFail) {
  Font tiny = LabelFont("Unknown", 0);
  EXPECT_GE(WidthOf(tiny, "PM"), 0);
  tiny.Size = -40;
  EXPECT_GE(WidthOf(tiny, "PM"), 0);
  Font huge = LabelFont("Unknown", 2000000000);
  Font largest = LabelFont("Unknown");
  largest.PixelHeight = 1024;
  // Two billion points must measure the same as 1024 pixels, the height at which sizes are capped.
  EXPECT_EQ(WidthOf(huge, "PM"), WidthOf(largest, "PM"));
  Font negative = LabelFont("Unknown");
  // The sign of PixelHeight makes no difference to the width: -16 measures as 16.
  negative.PixelHeight = -16;
  largest.PixelHeight = 16;
  EXPECT_EQ(WidthOf(negative, "PM"), WidthOf(largest, "PM"));
  Bitmap bitmap(8, 8, Paper);
  Canvas canvas(bitmap);
  canvas.Font = huge;
  // Nothing is compared after these calls; they only have to return. The first starts far above
  // and left of an 8 x 8 bitmap, the second near the top of the int range.
  canvas.DrawText(-500, -300, "PM");
  canvas.DrawText(2000000000, 2000000000, "PM");
}

TEST(CanvasText, BoldIsAnotherFace) {
  Font bold = LabelFont("Unknown", 12);
  bold.Bold = true;
  EXPECT_NE(Written(bold, "PM"), Written(LabelFont("Unknown", 12), "PM"));
}

TEST(CanvasText, TextIsUtf8AndMalformedBytesAreHarmless) {
  // Two bytes that form one character.
  EXPECT_GT(WidthOf(LabelFont("Unknown", 12), "\xC3\xA9"), 0);  // e with acute accent
  EXPECT_EQ(WidthOf(LabelFont("Unknown", 12), ""), 0);
  // 0xFF occurs nowhere in UTF-8, 0xC3 lacks the byte that should follow it, and 0xE2 0x82 is a
  // three-byte character cut short by the end of the text.
  Written(LabelFont("Unknown", 12), std::string("\xFF\xC3\xE2\x82", 4));
}

}  // namespace
}  // namespace platform
