// Lamp, PM lamp and colon-dot boxes, and face sizes, against the worked examples.
#include <gtest/gtest.h>

#include "face/FaceGeometry.h"
#include "face/Rounding.h"
#include "programs/Tables.h"

namespace {

using face::Box;

// Checks the arithmetic that turns a lamp size S into pixels: cell corners, the three nested lamp
// boxes, the PM lamp, the colon dots and the size of the whole face. The three accessors here each
// hand out one program's layout, and the case tables hold them as function pointers, so that one
// loop runs the same geometry calls over several layouts. The expected numbers are literals, so
// they also fix where a fraction is dropped and where a half goes to even.
const face::FaceLayout& Bcd() { return programs::LumatickTable.Face; }
const face::FaceLayout& Binary() { return programs::Lumatick2Table.Face; }
const face::FaceLayout& Strips() { return programs::Lumatick3Table.Face; }

// The corner is the input to the boxes. At S = 16 the outer box runs from corner + 1 to corner +
// 16, the inner from + 3 to + 14 and the spot from + 5 to + 8, so corner 32 gives 33-48, 35-46 and
// 37-40.
struct LampCase {
  const char* name;
  const face::FaceLayout& (*layout)();
  int column, row;
  // For a strip this swaps the axes: row 3 lies at (0, 48) upright and at (48, 0) lying. The
  // strip's column, 1 or 2 here, adds no offset.
  bool vertical;
  platform::Point corner;
  Box outer, inner, spot;
};

TEST(LampGeometry, WorkedBoxesAtSixteen) {
  const LampCase cases[] = {
      {"bcd c1 r2", Bcd, 1, 2, true, {32, 32}, {33, 33, 48, 48}, {35, 35, 46, 46}, {37, 37, 40, 40}},
      {"bcd c0 r0", Bcd, 0, 0, true, {8, 0}, {9, 1, 24, 16}, {11, 3, 22, 14}, {13, 5, 16, 8}},
      {"bcd c4 r3", Bcd, 4, 3, true, {88, 48}, {89, 49, 104, 64}, {91, 51, 102, 62}, {93, 53, 96, 56}},
      {"binary c2 r5", Binary, 2, 5, true, {32, 80}, {33, 81, 48, 96}, {35, 83, 46, 94}, {37, 85, 40, 88}},
      {"strip r3 upright", Strips, 1, 3, true, {0, 48}, {1, 49, 16, 64}, {3, 51, 14, 62}, {5, 53, 8, 56}},
      {"strip r3 lying", Strips, 2, 3, false, {48, 0}, {49, 1, 64, 16}, {51, 3, 62, 14}, {53, 5, 56, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Point corner = face::CellCorner(c.layout(), c.column, c.row, 16, c.vertical);
    EXPECT_EQ(corner, c.corner);
    auto boxes = face::LampBoxes(corner, 16);
    EXPECT_EQ(boxes[0], c.outer);
    EXPECT_EQ(boxes[1], c.inner);
    EXPECT_EQ(boxes[2], c.spot);
  }
}

TEST(LampGeometry, ColumnCornersAndSmallSizes) {
  const int at16[] = {8, 32, 48, 72, 88};
  // Half a lamp is cut down here, not rounded to even: column 4 at S = 17 is 4 x 17 + 25 = 93, the
  // 25 coming from 25.5. Rounding 93.5 to even would give 94.
  const int at17[] = {8, 34, 51, 76, 93};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(face::CellCorner(Bcd(), column, 0, 16, true).X, at16[column]);
    EXPECT_EQ(face::CellCorner(Bcd(), column, 0, 17, true).X, at17[column]);
  }
  // From 4 to 7 the inner disc has the outer disc's box; at 4 the spot's box is empty.
  for (int s = 4; s <= 7; ++s) {
    auto boxes = face::LampBoxes({0, 0}, s);
    EXPECT_EQ(boxes[0], boxes[1]) << s;
  }
  auto four = face::LampBoxes({0, 0}, 4);
  EXPECT_EQ(four[2].X1, four[2].X2);
  EXPECT_EQ(four[2].Y1, four[2].Y2);
}

// Without seconds the BCD corner is Round(3.5 S) + S: at S = 5, 17.5 goes to 18 and 18 + 5 = 23;
// at S = 7, 24.5 goes to 24 and 24 + 7 = 31. Rounding 4.5 S in one step would give 22 and 32, so S
// must be added after the rounding.
TEST(PmGeometry, CornersAndHalfwayRounding) {
  struct Case {
    const face::FaceLayout& (*layout)();
    int s;
    bool seconds;
    platform::Point corner;
  } cases[] = {
      {Bcd, 16, true, {112, 16}}, {Bcd, 16, false, {72, 16}}, {Binary, 16, true, {48, 16}},
      {Binary, 16, false, {32, 16}}, {Bcd, 5, false, {23, 5}},  {Bcd, 7, false, {31, 7}},
  };
  for (const auto& c : cases) EXPECT_EQ(face::PmCorner(c.layout(), c.s, c.seconds), c.corner) << c.s;
}

// A dot is S / 4 wide and sits in the middle of the gap between two columns: at S = 16 column 0
// ends at 24 and column 1 starts at 32, so the middle is 28 and the box 26-30. From 4 to 7 the
// quarter comes to 1.
TEST(ColonGeometry, DotBoxesAtSixteenAndOnePixelDotsWhenSmall) {
  EXPECT_EQ(face::ColonBox(0, 1, 16), (Box{26, 25, 30, 29}));
  EXPECT_EQ(face::ColonBox(0, 2, 16), (Box{26, 41, 30, 45}));
  EXPECT_EQ(face::ColonBox(1, 1, 16), (Box{66, 25, 70, 29}));
  EXPECT_EQ(face::ColonBox(1, 2, 16), (Box{66, 41, 70, 45}));
  for (int s = 4; s <= 7; ++s) {
    Box box = face::ColonBox(1, 2, s);
    EXPECT_EQ(box.X2 - box.X1, 1);
    EXPECT_EQ(box.Y2 - box.Y1, 1);
  }
}

// Military 3 gives the 12-hour face and 4 the 24-hour face, whose BCD form is one lamp row taller
// (88 against 72 at S = 16). The lamp size is stored as given, so values out of range reach
// FaceSize.
core::Settings With(int s, bool seconds, bool pm, int military = 3, bool strip = false, bool vertical = true) {
  core::Settings settings;
  settings.LEDSize = s;
  settings.Seconds = seconds;
  settings.PMLite = pm;
  settings.Military = core::KindOf<core::HourMode>(military);
  settings.UpperDisplay = strip;
  settings.Vertical = vertical;
  return settings;
}

// The small sizes pin the halves: 8.5 x 5 = 42.5 goes to 42 but 5.5 x 5 = 27.5 to 28, and the
// binary 3.3 S gives 49.5 to 50 at 15 and 16.5 to 16 at 5. The upper strip adds 17 unscaled
// pixels.
TEST(FaceSize, Tables) {
  struct Case {
    const char* name;
    const face::FaceLayout& (*layout)();
    core::Settings settings;
    face::Size size;
  } cases[] = {
      {"bcd both", Bcd, With(16, true, true), {136, 72}},
      {"bcd seconds", Bcd, With(16, true, false), {112, 72}},
      {"bcd pm", Bcd, With(16, false, true), {104, 72}},
      {"bcd none", Bcd, With(16, false, false), {72, 72}},
      {"bcd 24h", Bcd, With(16, true, true, 4), {136, 88}},
      {"bcd strip", Bcd, With(16, true, true, 3, true), {136, 89}},
      {"bcd 24h strip", Bcd, With(16, true, true, 4, true), {136, 105}},
      {"bcd s5 12h", Bcd, With(5, true, true), {42, 22}},
      {"bcd s5 24h seconds", Bcd, With(5, true, false, 4), {35, 28}},
      {"binary both", Binary, With(16, true, true), {67, 99}},
      {"binary seconds", Binary, With(16, true, false), {53, 99}},
      {"binary pm", Binary, With(16, false, true), {53, 99}},
      {"binary none", Binary, With(16, false, false), {35, 99}},
      {"binary s15 seconds", Binary, With(15, true, false), {50, 93}},
      {"binary s5 seconds", Binary, With(5, true, false), {16, 31}},
      {"strip upright", Strips, With(16, true, true, 3, false, true), {19, 99}},
      {"strip lying", Strips, With(16, true, true, 3, false, false), {99, 19}},
  };
  for (const auto& c : cases) EXPECT_EQ(face::FaceSize(c.layout(), c.settings), c.size) << c.name;
}

TEST(FaceSize, HandEditedSizesStayBounded) {
  // The last value is the least int, written as a subtraction because 2147483648 does not fit an
  // int.
  for (int s : {0, -5, 100000, 2147483647, -2147483647 - 1}) {
    face::Size size = face::FaceSize(Bcd(), With(s, true, true, 4, true));
    EXPECT_GE(size.Width, 1) << s;
    EXPECT_LE(size.Width, 4096) << s;
    EXPECT_LE(size.Height, 4096) << s;
  }
}

// At the largest lamp size 255: Round(8.5 x 255) = 2168 (2167.5 to even), Round(5.5 x 255) = 1402
// plus the 17-pixel strip; Round(4.2 x 255) = 1071; Round(6.2 x 255) = 1581 by Round(1.2 x 255) = 306.
TEST(FaceSize, LargestFaceOfEachLayout) {
  for (bool vertical : {false, true}) {
    EXPECT_EQ(face::LargestFaceSize(Bcd(), vertical), (face::Size{2168, 1419}));
    EXPECT_EQ(face::LargestFaceSize(Binary(), vertical), (face::Size{1071, 1581}));
  }
  EXPECT_EQ(face::LargestFaceSize(Strips(), true), (face::Size{306, 1581}));
  EXPECT_EQ(face::LargestFaceSize(Strips(), false), (face::Size{1581, 306}));
}

// RoundTenths(45, 5) is 45 x 5 / 10 = 22.5. The negative cases matter because C++ division cuts
// toward zero: -7 / 2 is -3 with remainder -1, yet -3.5 has to become -4.
TEST(Rounding, HalvesGoToEven) {
  EXPECT_EQ(face::RoundTenths(45, 5), 22);
  EXPECT_EQ(face::RoundTenths(55, 5), 28);
  EXPECT_EQ(face::RoundTenths(35, 7), 24);
  EXPECT_EQ(face::RoundTenths(35, 5), 18);
  EXPECT_EQ(face::RoundTenths(33, 15), 50);
  EXPECT_EQ(face::RoundHalfEven(-5, 2), -2);
  EXPECT_EQ(face::RoundHalfEven(-7, 2), -4);
}

}  // namespace
