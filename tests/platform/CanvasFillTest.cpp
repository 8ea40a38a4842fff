/*
 * Checks rectangle fills, colour conversion, copying one bitmap onto another and resizing, against
 * pixels given outright or worked out by a plain loop. Fills and copies are clipped to the target,
 * and the damage reported afterwards must be the area they covered. Paper marks the pixels that
 * drawing has to leave alone.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/Canvas.h"

namespace platform {
namespace {

constexpr std::uint32_t Paper = 0x123456;

struct FillCase {
  Rect Area;
  Rect Painted;  // what the bitmap of 10 x 8 shows painted
};

class CanvasFillRectTest : public testing::TestWithParam<FillCase> {};

TEST_P(CanvasFillRectTest, PaintsTheClippedRectangleRightAndBottomExclusive) {
  const FillCase c = GetParam();
  Bitmap bitmap(10, 8, Paper);
  Canvas canvas(bitmap);
  canvas.BrushColor = core::clLime;
  canvas.FillRect(c.Area);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool painted = x >= c.Painted.Left && x < c.Painted.Right && y >= c.Painted.Top && y < c.Painted.Bottom;
      ASSERT_EQ(bitmap.Pixel(x, y), painted ? 0x00FF00u : Paper) << x << "," << y;
    }
  }
  // Painted serves as the expected damage too, so the cases that paint nothing expect an empty
  // rectangle.
  EXPECT_EQ(canvas.TakeDamage(), c.Painted);
}

// The last three cases paint nothing: no width, reversed corners, and an area off the bitmap. A
// reversed rectangle is empty here, whereas Ellipse swaps the corners.
INSTANTIATE_TEST_SUITE_P(
    Rects, CanvasFillRectTest,
    testing::Values(FillCase{{2, 1, 5, 3}, {2, 1, 5, 3}}, FillCase{{0, 0, 10, 8}, {0, 0, 10, 8}},
                    FillCase{{-5, -5, 3, 2}, {0, 0, 3, 2}}, FillCase{{8, 6, 100, 100}, {8, 6, 10, 8}},
                    FillCase{{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 10, 8}}, FillCase{{4, 4, 4, 6}, {}},
                    FillCase{{5, 5, 2, 2}, {}}, FillCase{{20, 20, 30, 30}, {}}));

TEST(CanvasColors, SystemColoursDrawFromTheClassicTable) {
  Bitmap bitmap(4, 1, Paper);
  Canvas canvas(bitmap);
  canvas.BrushColor = core::clBtnFace;
  canvas.FillRect({0, 0, 1, 1});
  // Neither this index nor clNone gives a visible colour; both must draw as black and still
  // overwrite the paper.
  canvas.BrushColor = core::SystemColorBase + 200;
  canvas.FillRect({1, 0, 2, 1});
  canvas.BrushColor = core::clNone;
  canvas.FillRect({2, 0, 3, 1});
  // A Color holds red in its low byte and a pixel holds it in the high one, so 0x336699 is drawn
  // as 0x996633.
  canvas.BrushColor = 0x00336699;
  canvas.FillRect({3, 0, 4, 1});
  EXPECT_EQ(bitmap.Pixel(0, 0), 0xC0C0C0u);
  EXPECT_EQ(bitmap.Pixel(1, 0), 0u);
  EXPECT_EQ(bitmap.Pixel(2, 0), 0u);
  EXPECT_EQ(bitmap.Pixel(3, 0), 0x996633u);
}

TEST(CanvasDraw, CopiesTheSourceClipped) {
  Bitmap source(4, 3);
  // Gives each source pixel its own value, 0x203 for column 2 of row 1, so a copy that is off by
  // one shows up.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) source.SetPixel(x, y, static_cast<std::uint32_t>(0x100 * (y + 1) + x + 1));
  for (const Point at : {Point{1, 1}, Point{-2, -1}, Point{4, 3}, Point{-10, 0}, Point{INT_MAX, INT_MIN}}) {
    Bitmap target(6, 4, Paper);
    Canvas canvas(target);
    canvas.Draw(at.X, at.Y, source);
    Rect expectedDamage;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) {
        // Widened first, because y - INT_MIN does not fit an int.
        const long long sx = static_cast<long long>(x) - at.X, sy = static_cast<long long>(y) - at.Y;
        const bool covered = sx >= 0 && sy >= 0 && sx < 4 && sy < 3;
        ASSERT_EQ(target.Pixel(x, y), covered ? source.Pixel(static_cast<int>(sx), static_cast<int>(sy)) : Paper);
        if (covered) expectedDamage = Union(expectedDamage, Rect{x, y, x + 1, y + 1});
      }
    }
    EXPECT_EQ(canvas.TakeDamage(), expectedDamage);
  }
}

TEST(BitmapResize, KeepsTheTopLeftAndFillsTheNewArea) {
  Bitmap bitmap(3, 2, 7);
  bitmap.SetPixel(2, 1, 9);
  bitmap.Resize(4, 3, 5);
  ASSERT_EQ(bitmap.Width(), 4);
  ASSERT_EQ(bitmap.Height(), 3);
  EXPECT_EQ(bitmap.Pixel(0, 0), 7u);
  EXPECT_EQ(bitmap.Pixel(2, 1), 9u);
  EXPECT_EQ(bitmap.Pixel(3, 0), 5u);
  EXPECT_EQ(bitmap.Pixel(0, 2), 5u);
  bitmap.Resize(1, 2);
  // The 9 at 2,1 was cut off by the shrink, leaving the two 7s of the first column.
  EXPECT_EQ(bitmap, Bitmap(1, 2, 7));
}

TEST(BitmapResize, SidesAreClampedToTheLimit) {
  EXPECT_EQ(Bitmap(-5, 3).Width(), 0);
  EXPECT_EQ(Bitmap(Bitmap::MaxSide + 1, 1).Width(), Bitmap::MaxSide);
  Bitmap bitmap(2, 2);
  // Each side is clamped by itself: a height of 0 does not reset the width.
  bitmap.Resize(INT_MAX, -1);
  EXPECT_EQ(bitmap.Width(), Bitmap::MaxSide);
  EXPECT_EQ(bitmap.Height(), 0);
}

}  // namespace
}  // namespace platform
