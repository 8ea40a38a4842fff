#pragma once
#include <array>

#include "core/Settings.h"
#include "face/FaceLayout.h"
#include "picture/Geometry.h"

namespace face {

// The lamp size used for drawing and sizing. A hand-edited LEDSize of 0, a negative number or a
// huge one is held and written back as it is, but faces are built from a size within 1 to 255.
inline constexpr int MaxLampSize = 255;
int EffectiveLedSize(int ledSize);

// An ellipse box (X1, Y1)-(X2, Y2).
struct Box {
  int X1, Y1, X2, Y2;
  friend bool operator==(const Box&, const Box&) = default;
};

// Top-left corner of a lamp's cell.
platform::Point CellCorner(const FaceLayout& layout, int column, int row, int s, bool vertical);
// Outer disc, inner disc and highlight spot of a lamp whose cell starts at corner.
std::array<Box, 3> LampBoxes(platform::Point corner, int s);
// Cell corner of the PM lamp.
platform::Point PmCorner(const FaceLayout& layout, int s, bool seconds);
// Box of a colon dot: pair 0 or 1, row 1 or 2.
Box ColonBox(int pair, int row, int s);

struct Size {
  int Width, Height;
  friend bool operator==(const Size&, const Size&) = default;
};
// Client size of the face window (of each strip window) for the settings.
Size FaceSize(const FaceLayout& layout, const core::Settings& settings);
// The largest client size that any lamp size and display flags give a window of the layout,
// upright or lying as vertical says: no more of a picture can be shown. (A strip turns only
// through a repaint, which loads its picture again.)
Size LargestFaceSize(const FaceLayout& layout, bool vertical);

}  // namespace face
