// Lamps and colon dots put as stamps: the picture and the window show what drawing the lamp
// there shows (the canvas's own ellipses are the oracle), on a colour or a patterned background.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "face/FaceGeometry.h"
#include "face/LampPainter.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/headless/HeadlessWindowSystem.h"

namespace {

using platform::Bitmap;
using platform::Point;

struct StampCase {
  int Size;
  bool Patterned;  // a background whose every pixel differs, as a picture's
};

Bitmap Background(int side, bool patterned) {
  Bitmap bitmap(side, side, 0x336699);
  if (patterned)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) bitmap.SetPixel(x, y, static_cast<std::uint32_t>((x * 7) << 16 | (y * 5) << 8 | (x + y)) & 0xFFFFFFu);
  return bitmap;
}

// A shown window of side × side whose one image holds the background.
struct FaceWindow {
  FaceWindow(int side, bool patterned) : Form(System, Layout(side)), Picture(Form.AddImage("Face")) {
    Picture.SetBounds(0, 0, side, side);
    Picture.SetPicture(Background(side, patterned));
    Form.Show();
    System.Flush();
  }
  static platform::FormLayout Layout(int side) {
    platform::FormLayout layout;
    layout.Name = "Face";
    layout.ClientWidth = layout.ClientHeight = side;
    return layout;
  }
  platform::headless::HeadlessWindowSystem System;
  platform::Form Form;
  platform::Image& Picture;
};

const face::LampColors Lit{core::clRed, 0x000080FF, core::clWhite};
const face::LampColors Dark{0x00000055, core::clMaroon, 0x00808080};

class LampStampTest : public testing::TestWithParam<StampCase> {};

TEST_P(LampStampTest, ShowsWhatDrawingTheLampsThereShows) {
  const StampCase c = GetParam();
  const int side = 3 * c.Size + 8;
  FaceWindow window(side, c.Patterned);
  auto& [system, form, image] = window;

  Bitmap expected = Background(side, c.Patterned);
  platform::Canvas oracle(expected);
  // Lit, dark and lit again at one place, the next lamp overlapping it, and a colon dot.
  const Point first{1, 2}, second{1 + c.Size / 2, 3};
  for (const face::LampColors* colors : {&Lit, &Dark, &Lit}) {
    image.PutStamp(first, face::LampStamp(c.Size, *colors));
    face::DrawLamp(oracle, first, c.Size, *colors);
  }
  image.PutStamp(second, face::LampStamp(c.Size, Dark));
  face::DrawLamp(oracle, second, c.Size, Dark);
  const face::Box dot = face::ColonBox(0, 1, c.Size);
  image.PutStamp(Point{dot.X1, dot.Y1}, face::EllipseStamp(core::clBlue, dot));
  face::FilledEllipse(oracle, core::clBlue, dot);
  system.Flush();

  EXPECT_EQ(system.WindowContent(form), expected);
  EXPECT_EQ(image.Picture(), expected);
}

TEST_P(LampStampTest, AColumnPutAtOnceShowsWhatItsLampsPutOneByOneShow) {
  const StampCase c = GetParam();
  const int side = 3 * c.Size + 8;
  FaceWindow window(side, c.Patterned);
  auto& [system, form, image] = window;

  Bitmap expected = Background(side, c.Patterned);
  platform::Canvas oracle(expected);
  // A lamp put alone, then a column of three over it and below it, then the column again with
  // other states: each lamp shows its last state.
  const Point corner{2, 1};
  image.PutStamp(Point{corner.X, corner.Y + c.Size}, face::LampStamp(c.Size, Lit));
  for (const std::array<bool, 3>& lit : {std::array<bool, 3>{true, false, true}, std::array<bool, 3>{false, false, true}}) {
    std::vector<platform::PlacedStamp> column;
    for (int row = 0; row < 3; ++row) {
      const face::LampColors& colors = lit[static_cast<std::size_t>(row)] ? Lit : Dark;
      column.push_back(platform::PlacedStamp{Point{0, row * c.Size}, face::LampStamp(c.Size, colors)});
      face::DrawLamp(oracle, Point{corner.X, corner.Y + row * c.Size}, c.Size, colors);
    }
    image.PutStamps(corner, column);
  }
  system.Flush();

  EXPECT_EQ(system.WindowContent(form), expected);
  EXPECT_EQ(image.Picture(), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LampStampTest,
                         testing::Values(StampCase{1, false}, StampCase{4, true}, StampCase{16, false},
                                         StampCase{16, true}, StampCase{33, true}, StampCase{255, true}));

TEST(LampStamp, CutByTheImageEdgeIsDrawnAsAnyDrawing) {
  FaceWindow window(20, true);
  auto& [system, form, image] = window;
  Bitmap expected = Background(20, true);
  platform::Canvas oracle(expected);
  image.PutStamp(Point{10, 10}, face::LampStamp(16, Lit));
  face::DrawLamp(oracle, Point{10, 10}, 16, Lit);
  system.Flush();
  EXPECT_EQ(system.WindowContent(form), expected);
}

}  // namespace
