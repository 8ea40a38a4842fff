#include "face/LampPainter.h"

namespace face {

void FilledEllipse(platform::Canvas& canvas, core::Color color, const Box& box) {
  canvas.PenColor = color;
  canvas.BrushColor = color;
  canvas.Brush = platform::BrushStyle::Solid;
  canvas.Ellipse(box.X1, box.Y1, box.X2, box.Y2);
}

void DrawLamp(platform::Canvas& canvas, platform::Point corner, int s, const LampColors& colors) {
  auto boxes = LampBoxes(corner, s);
  FilledEllipse(canvas, colors.Outer, boxes[0]);
  FilledEllipse(canvas, colors.Inner, boxes[1]);
  FilledEllipse(canvas, colors.Highlight, boxes[2]);
}

LampColors LitColors(const core::Settings& settings) {
  return {settings.LedOnOut, settings.LedOnIn, settings.HighLightOn};
}

LampColors DarkColors(const core::Settings& settings) {
  return {settings.LedOffOut, settings.LedOffIn, settings.HighLightOff};
}

}  // namespace face
