#include "face/Face.h"

#include "face/FaceGeometry.h"
#include "face/LampPainter.h"

#include <algorithm>
#include <vector>

namespace face {

Face::Face(const FaceLayout& layout, const core::Settings& settings, platform::WindowSystem& system,
           std::vector<FaceWindow> windows)
    : layout_(layout),
      settings_(settings),
      system_(system),
      scale_(system.Scale()),
      windows_(std::move(windows)),
      pictures_(system) {}

int Face::LampSize() const { return EffectiveLedSize(settings_.LEDSize) * scale_; }

int Face::HighestRow() const {
  if (!layout_.RowsFromMilitary) return layout_.MatrixRows - 1;
  return settings_.Military == core::HourMode::Twelve ? 3 : 4;
}

void Face::PaintLamp(int column, int row, bool lit) {
  bool shown = layout_.HiddenColumnsFrom < 0 || column < layout_.HiddenColumnsFrom || settings_.Seconds;
  if (!shown) return;
  const FaceWindow& target = windows_[layout_.Kind == LayoutKind::Strips ? static_cast<std::size_t>(column) : 0];
  int s = LampSize();
  target.Image->PutStamp(CellCorner(layout_, column, row, s, settings_.Vertical),
                         LampStamp(s, lit ? LitColors(settings_) : DarkColors(settings_)));
}

void Face::KeepOnScreen() {
  // Read anew on every call: the backend keeps them current from its events.
  const std::vector<platform::Monitor> monitors = system_.Monitors();
  for (const FaceWindow& window : windows_) {
    platform::Form& form = *window.Form;
    platform::Rect bounds{form.Left(), form.Top(), form.Left() + form.ClientWidth(), form.Top() + form.ClientHeight()};
    platform::Point kept = platform::KeptOnMonitors(bounds, monitors);
    if (kept.Y != form.Top()) form.SetTop(kept.Y);
    if (kept.X != form.Left()) form.SetLeft(kept.X);
  }
}

void Face::PaintPm(bool lit) {
  int s = LampSize();
  const FaceWindow& clock = ClockWindow();
  clock.Image->PutStamp(PmCorner(layout_, s, settings_.Seconds),
                        LampStamp(s, lit ? LitColors(settings_) : DarkColors(settings_)));
}

void Face::PaintColons(core::Color color) {
  int s = LampSize();
  // The dots change together: one stamp, one copy.
  std::vector<Box> boxes;
  for (int pair = 0; pair < 2; ++pair) {
    if (pair == 1 && !settings_.Seconds) continue;
    for (int row = 1; row <= 2; ++row) boxes.push_back(ColonBox(pair, row, s));
  }
  const PlacedStamp dots = EllipsesStamp(color, boxes);
  ClockWindow().Image->PutStamp(dots.Corner, dots.Drawing);
}

}  // namespace face
