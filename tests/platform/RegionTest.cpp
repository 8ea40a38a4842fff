/*
 * Checks the shape that Region::RoundRect builds from edges and corner ellipse sizes, through
 * Contains, Bounds and the list of Rectangles. Right and bottom edges are exclusive, so a width of
 * 136 covers columns 0 to 135. The tests go from single pixels to whole-shape properties such as
 * symmetry, area and row merging, and end with clamped, empty and extreme input.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

#include "platform/Region.h"

namespace platform {
namespace {

// Counts pixels correctly only while the rectangles do not overlap, which a test below verifies
// against Contains. One factor is widened before multiplying so that the product is not formed in
// int.
long long Area(const Region& region) {
  long long area = 0;
  for (const Rect& rect : region.Rectangles()) area += static_cast<long long>(rect.Width()) * rect.Height();
  return area;
}

// The default face's window: 136 x 89 with 16 x 16 corner ellipses.
TEST(RegionRoundRect, DefaultFaceLosesOnlyItsRoundedCorners) {
  const Region region = Region::RoundRect(0, 0, 136, 89, 16, 16);
  EXPECT_EQ(region.Bounds(), (Rect{0, 0, 136, 89}));
  // The corner radius is 8. The centre of pixel (1, 1) lies 6.5 from the ellipse centre on both
  // axes, a distance of about 9.2, so it is cut off as well.
  for (const Point corner : {Point{0, 0}, Point{135, 0}, Point{0, 88}, Point{135, 88}, Point{1, 1}, Point{2, 0}})
    EXPECT_FALSE(region.Contains(corner.X, corner.Y)) << corner.X << "," << corner.Y;
  for (const Point kept : {Point{8, 0}, Point{127, 0}, Point{0, 8}, Point{0, 80}, Point{68, 44}, Point{68, 88}})
    EXPECT_TRUE(region.Contains(kept.X, kept.Y)) << kept.X << "," << kept.Y;
  // The corner bands take rows 0 to 7 and 81 to 88; every row between them must span the full
  // width.
  for (int y = 8; y <= 80; ++y)
    for (int x = 0; x < 136; ++x) ASSERT_TRUE(region.Contains(x, y)) << x << "," << y;
  for (const Point outside : {Point{-1, 40}, Point{136, 40}, Point{40, -1}, Point{40, 89}})
    EXPECT_FALSE(region.Contains(outside.X, outside.Y));
}

TEST(RegionRoundRect, IsSymmetricInBothAxes) {
  const Region region = Region::RoundRect(0, 0, 136, 89, 16, 16);
  for (int y = 0; y < 89; ++y) {
    for (int x = 0; x < 136; ++x) {
      // Column x mirrors to width - 1 - x, so 0 pairs with 135; rows pair the same way through 88.
      ASSERT_EQ(region.Contains(x, y), region.Contains(135 - x, y)) << x << "," << y;
      ASSERT_EQ(region.Contains(x, y), region.Contains(x, 88 - y)) << x << "," << y;
    }
  }
}

TEST(RegionRoundRect, AreaIsTheRectangleLessFourCornerRemnants) {
  struct Case {
    int Width, Height, Corner;
  };
  for (const Case c : {Case{136, 89, 16}, Case{112, 72, 16}, Case{19, 99, 16}, Case{42, 22, 5}, Case{272, 193, 32}}) {
    const Region region = Region::RoundRect(0, 0, c.Width, c.Height, c.Corner, c.Corner);
    const double radius = c.Corner / 2.0;
    // Each corner square loses what its quarter circle leaves out, in total (2r)^2 - pi * r^2. For
    // 136 x 89 with corner 16 that is 12104 - 54.9, about 12049.
    const double expected = double(c.Width) * c.Height - (4 - std::numbers::pi) * radius * radius;
    // Whole pixels only approximate the curve, so the tolerance grows with the corner: 10 for 16,
    // 18 for 32.
    EXPECT_NEAR(static_cast<double>(Area(region)), expected, 2 + c.Corner / 2.0) << c.Width << "x" << c.Height;
  }
}

TEST(RegionRoundRect, RectanglesAreTheRowSpansMerged) {
  const Region region = Region::RoundRect(0, 0, 136, 89, 16, 16);
  const auto& rects = region.Rectangles();
  // 8 rows in each corner band plus the one rectangle between them.
  EXPECT_LE(rects.size(), 17u);
  long long covered = 0;
  // Counting pixel by pixel is independent of the rectangle list; an overlap would make Area
  // larger than this count.
  for (int y = 0; y < 89; ++y)
    for (int x = 0; x < 136; ++x) covered += region.Contains(x, y);
  EXPECT_EQ(Area(region), covered);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    EXPECT_FALSE(rects[i].Empty());
    if (i > 0) {
      EXPECT_EQ(rects[i].Top, rects[i - 1].Bottom) << "rows follow each other without overlap";
      // Touching rectangles with equal sides must have been joined into one, otherwise the list is
      // longer than needed.
      EXPECT_FALSE(rects[i].Left == rects[i - 1].Left && rects[i].Right == rects[i - 1].Right) << "unmerged rows";
    }
  }
}

TEST(RegionRoundRect, PlacementShiftsTheShape) {
  const Region atOrigin = Region::RoundRect(0, 0, 136, 89, 16, 16);
  // The size is still 136 x 89, and the negative top shows that the rounding of the curve does not
  // depend on the sign of the coordinates.
  const Region moved = Region::RoundRect(100, -50, 236, 39, 16, 16);
  for (int y = 0; y < 89; ++y)
    for (int x = 0; x < 136; ++x) ASSERT_EQ(atOrigin.Contains(x, y), moved.Contains(x + 100, y - 50));
}

TEST(RegionRoundRect, CornersLargerThanTheRectangleAreClamped) {
  // With the corners as large as the rectangle the shape is the inscribed ellipse.
  const Region region = Region::RoundRect(0, 0, 40, 20, 1000, 1000);
  // Each axis is clamped on its own: 1000 becomes 40 across and 20 down.
  EXPECT_EQ(region, Region::RoundRect(0, 0, 40, 20, 40, 20));
  EXPECT_NEAR(static_cast<double>(Area(region)), std::numbers::pi * 20 * 10, 20);
  EXPECT_TRUE(region.Contains(0, 10));
  EXPECT_FALSE(region.Contains(0, 0));
}

TEST(RegionRoundRect, NoCornerGivesTheWholeRectangle) {
  // A zero on one axis is enough to make the corners square, whatever the other says; negative
  // sizes count as zero.
  const Region region = Region::RoundRect(2, 3, 12, 9, 0, 16);
  ASSERT_EQ(region.Rectangles().size(), 1u);
  EXPECT_EQ(region.Rectangles()[0], (Rect{2, 3, 12, 9}));
  EXPECT_EQ(Region::RoundRect(2, 3, 12, 9, -5, -5), region);
}

TEST(RegionRoundRect, DegenerateSizesGiveAnEmptyRegion) {
  struct Case {
    int Left, Top, Right, Bottom;
  };
  // Covers zero width, zero height and reversed edges. In the last case right minus left does not
  // fit in int, so emptiness cannot be decided by a plain int subtraction.
  for (const Case c : {Case{0, 0, 0, 10}, Case{0, 0, 10, 0}, Case{10, 0, 0, 10}, Case{0, 10, 10, 0},
                       Case{INT_MAX, INT_MAX, INT_MIN, INT_MIN}}) {
    const Region region = Region::RoundRect(c.Left, c.Top, c.Right, c.Bottom, 16, 16);
    EXPECT_TRUE(region.Rectangles().empty());
    EXPECT_TRUE(region.Bounds().Empty());
    EXPECT_FALSE(region.Contains(c.Left, c.Top));
  }
}

// Width and height are 2^32 - 1 here, beyond int, and each corner band is about a billion rows
// high. One rectangle per row would exhaust memory, so the count has to stay bounded however large
// the shape is.
TEST(RegionRoundRect, ExtremeCoordinatesStayBounded) {
  const Region region = Region::RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
  EXPECT_TRUE(region.Contains(0, 0));
  EXPECT_FALSE(region.Contains(INT_MIN, INT_MIN));
  EXPECT_LT(region.Rectangles().size(), 100000u);
}

}  // namespace
}  // namespace platform
