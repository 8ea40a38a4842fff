/*
 * Turns a lamp size s and the display settings into pixel positions and sizes, in integer
 * arithmetic and without any state. Cells are squares of side s, and most other measures are
 * fractions or tenths of s, so the face grows with its lamps. The position functions use s as
 * given, while FaceSize takes LEDSize from the settings and clamps it itself.
 */
#include "face/FaceGeometry.h"

#include <algorithm>

#include "face/Rounding.h"

namespace face {

int EffectiveLedSize(int ledSize) { return std::clamp(ledSize, 1, MaxLampSize); }

namespace {

// Half-cell gaps after the hour column and after the minute pair.
int GroupOffset(int column, int s) {
  // With s = 20 the offsets are 10, 20, 20, 30, 30, which puts the five columns at x = 10, 40, 60,
  // 90 and 110.
  if (column == 0) return s / 2;
  if (column <= 2) return s;
  return s + s / 2;
}

}  // namespace

platform::Point CellCorner(const FaceLayout& layout, int column, int row, int s, bool vertical) {
  switch (layout.Kind) {
    case LayoutKind::Bcd: return {column * s + GroupOffset(column, s), row * s};
    case LayoutKind::Binary: return {column * s, row * s};
    case LayoutKind::Strips: return vertical ? platform::Point{0, row * s} : platform::Point{row * s, 0};
  }
  return {};
}

std::array<Box, 3> LampBoxes(platform::Point corner, int s) {
  int x0 = corner.X, y0 = corner.Y;
  int eighth = s / 8, third = s / 3, fifth = s / 5;
  // For s = 24 at (0, 0) the boxes run from 1 to 24, 4 to 21 and 8 to 12 on both axes.
  return {Box{x0 + 1, y0 + 1, x0 + s, y0 + s},
          Box{x0 + eighth + 1, y0 + eighth + 1, x0 + s - eighth, y0 + s - eighth},
          Box{x0 + third, y0 + third, x0 + third + fifth, y0 + third + fifth}};
}

platform::Point PmCorner(const FaceLayout& layout, int s, bool seconds) {
  int tenths = seconds ? layout.PmTenthsSecondsOn : layout.PmTenthsSecondsOff;
  return {RoundTenths(tenths, s) + s, s};
}

Box ColonBox(int pair, int row, int s) {
  // Centres the dot in the half-cell gap: with s = 24, pair 0 spans x 39 to 45 in the gap 36 to
  // 48, and pair 1 spans 99 to 105 in 96 to 108.
  int offset = (pair == 0 ? s / 2 : s) + s / 12;
  int x1 = 2 * pair * s + offset + s + 1;
  int y1 = row * s + s / 2 + 1;
  return Box{x1, y1, x1 + s / 4, y1 + s / 4};
}

Size FaceSize(const FaceLayout& layout, const core::Settings& settings) {
  int s = EffectiveLedSize(settings.LEDSize);
  if (layout.Kind == LayoutKind::Strips) {
    int length = RoundTenths(62, s), thickness = RoundTenths(12, s);
    return settings.Vertical ? Size{thickness, length} : Size{length, thickness};
  }
  int width = RoundTenths(layout.WidthTenths[settings.Seconds ? 1 : 0][settings.PMLite ? 1 : 0], s);
  int height = RoundTenths(settings.Military == core::HourMode::Twelve ? layout.HeightTenths12 : layout.HeightTenths24, s);
  // The panel adds a fixed pixel height that does not grow with s.
  if (layout.HasDigitalStrip && settings.UpperDisplay) height += StripPanelHeight;
  return {width, height};
}

Size LargestFaceSize(const FaceLayout& layout, bool vertical) {
  core::Settings settings;
  settings.LEDSize = MaxLampSize;
  settings.Vertical = vertical;
  Size largest{0, 0};
  // The four bits run through all 16 flag combinations; width and height are maximised separately,
  // so they may come from different ones.
  for (int flags = 0; flags < 16; ++flags) {
    settings.Seconds = (flags & 1) != 0;
    settings.PMLite = (flags & 2) != 0;
    const bool twelve = (flags & 4) != 0;
    settings.Military = twelve ? core::HourMode::Twelve : core::HourMode::TwentyFour;
    settings.UpperDisplay = (flags & 8) != 0;
    const Size size = FaceSize(layout, settings);
    largest = {std::max(largest.Width, size.Width), std::max(largest.Height, size.Height)};
  }
  return largest;
}

}  // namespace face
