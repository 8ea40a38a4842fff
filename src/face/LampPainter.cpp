/*
 * Draws a lamp as three filled ellipses, either straight onto a canvas or into a stamp that can be
 * placed later. Both routes take their boxes from LampBoxes and add outer, inner and highlight in
 * that order; on the canvas each ellipse covers part of what is already there, so the order
 * matters. The stamp route lays the boxes out from 0,0, which leaves the position to whoever
 * places it.
 */
#include "face/LampPainter.h"

#include <algorithm>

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

platform::Stamp LampStamp(int s, const LampColors& colors) {
  auto boxes = LampBoxes(platform::Point{0, 0}, s);
  platform::Stamp stamp;
  stamp.AddEllipse(boxes[0].X1, boxes[0].Y1, boxes[0].X2, boxes[0].Y2, colors.Outer);
  stamp.AddEllipse(boxes[1].X1, boxes[1].Y1, boxes[1].X2, boxes[1].Y2, colors.Inner);
  stamp.AddEllipse(boxes[2].X1, boxes[2].Y1, boxes[2].X2, boxes[2].Y2, colors.Highlight);
  return stamp;
}

// Drops the corner that EllipsesStamp works out, so the caller has to place the stamp at the box's
// top-left itself.
platform::Stamp EllipseStamp(core::Color color, const Box& box) {
  return EllipsesStamp(color, std::span<const Box>(&box, 1)).Drawing;
}

PlacedStamp EllipsesStamp(core::Color color, std::span<const Box> boxes) {
  PlacedStamp placed;
  if (boxes.empty()) return placed;
  // Starts from a real box because a default Point is 0,0 and would win over boxes at positive
  // coordinates. Lefts of 12 and 7 give a corner X of 7, and the ellipses then start at 5 and 0 in
  // the stamp.
  placed.Corner = platform::Point{std::min(boxes[0].X1, boxes[0].X2), std::min(boxes[0].Y1, boxes[0].Y2)};
  for (const Box& box : boxes)
    placed.Corner = platform::Point{std::min({placed.Corner.X, box.X1, box.X2}), std::min({placed.Corner.Y, box.Y1, box.Y2})};
  for (const Box& box : boxes)
    placed.Drawing.AddEllipse(box.X1 - placed.Corner.X, box.Y1 - placed.Corner.Y, box.X2 - placed.Corner.X,
                              box.Y2 - placed.Corner.Y, color);
  return placed;
}

LampColors LitColors(const core::Settings& settings) {
  return {settings.LedOnOut, settings.LedOnIn, settings.HighLightOn};
}

LampColors DarkColors(const core::Settings& settings) {
  return {settings.LedOffOut, settings.LedOffIn, settings.HighLightOff};
}

}  // namespace face
