/*
 * Draws ellipses with a red pen and a blue brush on small bitmaps of a known paper colour and
 * checks the result pixel by pixel. DrawOne paints one box on a fresh bitmap and returns it, and
 * Drawn tells painted pixels from paper; the parameterised tests put the listed boxes through
 * checks of extent, symmetry, outline and area. The tests after them cover empty, reversed,
 * hollow, cut-off and huge boxes. Damage adds up on the canvas until TakeDamage hands it over and
 * leaves it empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "platform/Canvas.h"

namespace platform {
namespace {

// Differs from both the pen and the brush colour, so a pixel of another value has been painted.
constexpr std::uint32_t Paper = 0x123456;
constexpr core::Color PenValue = core::clRed;      // draws 0xFF0000
constexpr core::Color BrushValue = core::clBlue;   // draws 0x0000FF
constexpr std::uint32_t PenRgb = 0xFF0000;
constexpr std::uint32_t BrushRgb = 0x0000FF;

struct Box {
  int X1, Y1, X2, Y2;
};

Bitmap DrawOne(const Box& box, int side = 80, BrushStyle style = BrushStyle::Solid) {
  Bitmap bitmap(side, side, Paper);
  Canvas canvas(bitmap);
  canvas.PenColor = PenValue;
  canvas.BrushColor = BrushValue;
  canvas.Brush = style;
  canvas.Ellipse(box.X1, box.Y1, box.X2, box.Y2);
  return bitmap;
}

// Positions off the bitmap count as not drawn, so a caller may ask about the neighbours of a
// border pixel, as happens for the box that starts at 0,0.
bool Drawn(const Bitmap& bitmap, int x, int y) {
  return x >= 0 && y >= 0 && x < bitmap.Width() && y < bitmap.Height() && bitmap.Pixel(x, y) != Paper;
}

// Lamp discs and spots at the default lamp size, the colon dot and the small-lamp boxes,
// plus boxes of unequal and odd sides.
class EllipseBoxTest : public testing::TestWithParam<Box> {};

TEST_P(EllipseBoxTest, FillsItsBoxLessTheRightColumnAndBottomRow) {
  const Box box = GetParam();
  const Bitmap bitmap = DrawOne(box);
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Half open on both axes: the box 33,33,48,48 owns columns and rows 33 to 47.
      const bool inside = x >= box.X1 && x < box.X2 && y >= box.Y1 && y < box.Y2;
      if (!inside) { ASSERT_EQ(bitmap.Pixel(x, y), Paper) << x << "," << y; }
    }
  }
  // Inscribed: the shape reaches every side of its box.
  bool top = false, bottom = false, left = false, right = false;
  // The comma joins two updates into one loop body, one for the first row and one for the last,
  // which is Y2 - 1 because Y2 itself is outside.
  for (int x = box.X1; x < box.X2; ++x) top |= Drawn(bitmap, x, box.Y1), bottom |= Drawn(bitmap, x, box.Y2 - 1);
  for (int y = box.Y1; y < box.Y2; ++y) left |= Drawn(bitmap, box.X1, y), right |= Drawn(bitmap, box.X2 - 1, y);
  EXPECT_TRUE(top && bottom && left && right);
}

TEST_P(EllipseBoxTest, IsSymmetricAboutTheBoxCentre) {
  const Box box = GetParam();
  const Bitmap bitmap = DrawOne(box);
  for (int y = box.Y1; y < box.Y2; ++y) {
    for (int x = box.X1; x < box.X2; ++x) {
      // The last column is X2 - 1, hence the - 1: between 33 and 48, column 33 mirrors to 47 and
      // the middle column 40 to itself.
      const int mirrorX = box.X1 + box.X2 - 1 - x;
      const int mirrorY = box.Y1 + box.Y2 - 1 - y;
      ASSERT_EQ(bitmap.Pixel(x, y), bitmap.Pixel(mirrorX, y)) << x << "," << y;
      ASSERT_EQ(bitmap.Pixel(x, y), bitmap.Pixel(x, mirrorY)) << x << "," << y;
    }
  }
}

TEST_P(EllipseBoxTest, OutlineIsOnePixelOfPenAroundTheBrush) {
  const Box box = GetParam();
  const Bitmap bitmap = DrawOne(box);
  for (int y = box.Y1; y < box.Y2; ++y) {
    int firstDrawn = -1, lastDrawn = -1, count = 0;
    for (int x = box.X1; x < box.X2; ++x) {
      if (!Drawn(bitmap, x, y)) continue;
      if (firstDrawn < 0) firstDrawn = x;
      lastDrawn = x;
      ++count;
      // A drawn pixel belongs to the outline when one of its four direct neighbours is paper or it
      // lies on the border of the box. Diagonal neighbours do not count, so the outline may step
      // from one row to the next corner to corner.
      const bool edge = !Drawn(bitmap, x - 1, y) || !Drawn(bitmap, x + 1, y) || !Drawn(bitmap, x, y - 1) ||
                        !Drawn(bitmap, x, y + 1) || x == box.X1 || x == box.X2 - 1 || y == box.Y1 ||
                        y == box.Y2 - 1;
      ASSERT_EQ(bitmap.Pixel(x, y), edge ? PenRgb : BrushRgb) << x << "," << y;
    }
    // A row without gaps has as many drawn pixels as its span: 5 pixels between columns 10 and 15
    // would fall one short of the span of 6.
    if (count > 0) { EXPECT_EQ(count, lastDrawn - firstDrawn + 1) << "row " << y << " has a gap"; }
  }
  const int width = box.X2 - box.X1;
  const int height = box.Y2 - box.Y1;
  // The probes need brush pixels between the two outline columns, so small boxes skip them; in the
  // box 2 pixels wide every drawn pixel is outline.
  if (width >= 5 && height >= 5) {
    const int middle = box.Y1 + height / 2;
    EXPECT_EQ(bitmap.Pixel(box.X1 + width / 2, middle), BrushRgb);
    EXPECT_EQ(bitmap.Pixel(box.X1, middle), PenRgb);
    EXPECT_EQ(bitmap.Pixel(box.X1 + 1, middle), BrushRgb);
  }
}

TEST_P(EllipseBoxTest, CoversAboutTheEllipseArea) {
  const Box box = GetParam();
  const Bitmap bitmap = DrawOne(box);
  int covered = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) covered += Drawn(bitmap, x, y);
  // Pixels reached by the ellipse lie within it grown by half a pixel diagonal, and the ellipse
  // shrunk by as much lies within them.
  const double a = (box.X2 - box.X1) / 2.0;
  const double b = (box.Y2 - box.Y1) / 2.0;
  // Half the diagonal of a pixel, about 0.707. For a 15 x 15 box both half axes are 7.5, so the
  // count must lie between pi * 6.793 squared and pi * 8.207 squared, that is from 145 to 211
  // pixels.
  const double margin = std::numbers::sqrt2 / 2;
  EXPECT_LE(covered, std::numbers::pi * (a + margin) * (b + margin));
  // For the 1 x 1 box a - margin and b - margin are both negative, and without the clamp their
  // product would be a positive bound.
  EXPECT_GE(covered, std::numbers::pi * std::max(a - margin, 0.0) * std::max(b - margin, 0.0));
}

INSTANTIATE_TEST_SUITE_P(LampAndDotBoxes, EllipseBoxTest,
                         testing::Values(Box{33, 33, 48, 48}, Box{35, 35, 46, 46}, Box{37, 37, 40, 40},
                                         Box{9, 1, 24, 16}, Box{1, 49, 16, 64}, Box{26, 25, 30, 29},
                                         Box{1, 1, 4, 4}, Box{5, 5, 6, 6}, Box{0, 0, 16, 15}, Box{3, 7, 33, 18},
                                         Box{10, 10, 12, 40}));

TEST(CanvasEllipse, EmptyBoxDrawsNothing) {
  // One zero side is enough to make a box empty, so the loop tries both sides zero, then the width
  // alone, then the height alone.
  for (const Box box : {Box{5, 5, 5, 5}, Box{5, 5, 5, 9}, Box{5, 5, 9, 5}}) {
    Bitmap bitmap(20, 20, Paper);
    Canvas canvas(bitmap);
    canvas.Ellipse(box.X1, box.Y1, box.X2, box.Y2);
    EXPECT_EQ(bitmap, Bitmap(20, 20, Paper));
    EXPECT_TRUE(canvas.TakeDamage().Empty());
  }
}

TEST(CanvasEllipse, ReversedBoxIsNormalised) {
  EXPECT_EQ(DrawOne({48, 48, 33, 33}), DrawOne({33, 33, 48, 48}));
  EXPECT_EQ(DrawOne({48, 33, 33, 48}), DrawOne({33, 33, 48, 48}));
}

TEST(CanvasEllipse, ClearBrushLeavesTheInsideAlone) {
  const Bitmap solid = DrawOne({33, 33, 48, 48});
  const Bitmap hollow = DrawOne({33, 33, 48, 48}, 80, BrushStyle::Clear);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) {
      // Only the pixels the brush painted may differ; the outline must be the same with either
      // style.
      ASSERT_EQ(hollow.Pixel(x, y), solid.Pixel(x, y) == BrushRgb ? Paper : solid.Pixel(x, y));
    }
  }
}

TEST(CanvasEllipse, ClipsToTheBitmapEdges) {
  // The same ellipse drawn on a large bitmap and, shifted, on a small one that cuts it.
  const Bitmap whole = DrawOne({20, 20, 60, 50}, 80);
  // Only X1 and Y1 are used, as the offset. With -30,-25 the ellipse moves to -10,-5,30,25, so
  // pixel 0,0 of the small bitmap shows pixel 30,25 of the large one.
  for (const Box shift : {Box{-30, -25, 0, 0}, Box{-5, 10, 0, 0}, Box{15, -40, 0, 0}}) {
    Bitmap part(16, 16, Paper);
    Canvas canvas(part);
    canvas.PenColor = PenValue;
    canvas.BrushColor = BrushValue;
    canvas.Ellipse(20 + shift.X1, 20 + shift.Y1, 60 + shift.X1, 50 + shift.Y1);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const int wx = x - shift.X1, wy = y - shift.Y1;
        // Positions beyond the large bitmap must be paper, which holds because the unshifted
        // ellipse lies wholly inside the 80 x 80 pixels.
        const bool onWhole = wx >= 0 && wy >= 0 && wx < 80 && wy < 80;
        ASSERT_EQ(part.Pixel(x, y), onWhole ? whole.Pixel(wx, wy) : Paper) << x << "," << y;
      }
    }
  }
}

TEST(CanvasEllipse, HugeBoxesAreClippedWithoutOverflow) {
  Bitmap bitmap(20, 20, Paper);
  Canvas canvas(bitmap);
  canvas.PenColor = PenValue;
  canvas.BrushColor = BrushValue;
  canvas.Ellipse(-1000000000, -1000000000, 1000000000, 1000000000);
  // The 20 x 20 bitmap lies deep inside this ellipse, so it shows brush and no trace of the
  // outline.
  EXPECT_EQ(bitmap, Bitmap(20, 20, BrushRgb));
  // The width from INT_MIN to INT_MAX is 4294967295, more than a 32-bit int holds. The two boxes
  // after it lie off the bitmap at either end of the int range, the first of them with its corners
  // reversed.
  canvas.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  canvas.Ellipse(INT_MAX, INT_MAX, INT_MAX - 5, INT_MAX - 5);
  canvas.Ellipse(INT_MIN, 0, INT_MIN + 3, 3);
  EXPECT_EQ(canvas.TakeDamage(), (Rect{0, 0, 20, 20}));
}

TEST(CanvasEllipse, DamageIsTheClippedBox) {
  Bitmap bitmap(40, 40, Paper);
  Canvas canvas(bitmap);
  canvas.Ellipse(9, 1, 24, 16);
  EXPECT_EQ(canvas.TakeDamage(), (Rect{9, 1, 24, 16}));
  EXPECT_TRUE(canvas.TakeDamage().Empty());
  // Clipped, the two boxes are 30,0,40,10 and 0,35,3,40. Damage is a single rectangle, so together
  // they report the whole bitmap although they touch only two corners of it.
  canvas.Ellipse(30, -5, 50, 10);
  canvas.Ellipse(-2, 35, 3, 45);
  EXPECT_EQ(canvas.TakeDamage(), (Rect{0, 0, 40, 40}));
}

}  // namespace
}  // namespace platform
