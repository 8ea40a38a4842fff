#pragma once
#include "core/Color.h"
#include "face/FaceGeometry.h"
#include "platform/Canvas.h"

namespace face {

struct LampColors {
  core::Color Outer, Inner, Highlight;
};

// An ellipse whose pen and brush are both colour, solid.
void FilledEllipse(platform::Canvas& canvas, core::Color color, const Box& box);
// The three ellipses of a lamp whose cell starts at corner.
void DrawLamp(platform::Canvas& canvas, platform::Point corner, int s, const LampColors& colors);

LampColors LitColors(const core::Settings& settings);
LampColors DarkColors(const core::Settings& settings);

}  // namespace face
