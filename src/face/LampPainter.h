#pragma once
#include <span>

#include "core/Color.h"
#include "face/FaceGeometry.h"
#include "platform/Canvas.h"
#include "platform/Stamp.h"

namespace face {

struct LampColors {
  core::Color Outer, Inner, Highlight;
};

// An ellipse whose pen and brush are both colour, solid.
void FilledEllipse(platform::Canvas& canvas, core::Color color, const Box& box);
// The three ellipses of a lamp whose cell starts at corner.
void DrawLamp(platform::Canvas& canvas, platform::Point corner, int s, const LampColors& colors);

// The same lamp as a stamp whose corner is the cell's: every lamp of one state, size and colours
// is the same stamp.
platform::Stamp LampStamp(int s, const LampColors& colors);
// A filled ellipse in box as a stamp whose corner is the box's top-left.
platform::Stamp EllipseStamp(core::Color color, const Box& box);
// Filled ellipses in boxes (up to the stamp's most) as one stamp, and where its corner goes: the
// boxes' top-left.
using platform::PlacedStamp;
PlacedStamp EllipsesStamp(core::Color color, std::span<const Box> boxes);

LampColors LitColors(const core::Settings& settings);
LampColors DarkColors(const core::Settings& settings);

}  // namespace face
