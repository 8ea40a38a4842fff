#include "face/Face.h"

#include "face/FaceGeometry.h"
#include "face/LampPainter.h"

namespace face {

Face::Face(const FaceLayout& layout, const core::Settings& settings, platform::WindowSystem& system,
           std::vector<FaceWindow> windows)
    : layout_(layout), settings_(settings), system_(system), windows_(std::move(windows)), pictures_(system) {}

int Face::LampSize() const { return EffectiveLedSize(settings_.LEDSize); }

int Face::HighestRow() const {
  if (!layout_.RowsFromMilitary) return layout_.MatrixRows - 1;
  return settings_.Military == core::HourMode::Twelve ? 3 : 4;
}

void Face::PaintLamp(int column, int row, bool lit) {
  bool shown = layout_.HiddenColumnsFrom < 0 || column < layout_.HiddenColumnsFrom || settings_.Seconds;
  if (!shown) return;
  const FaceWindow& target = windows_[layout_.Kind == LayoutKind::Strips ? static_cast<std::size_t>(column) : 0];
  int s = LampSize();
  DrawLamp(target.Image->Canvas(), CellCorner(layout_, column, row, s, settings_.Vertical), s,
           lit ? LitColors(settings_) : DarkColors(settings_));
  target.Image->Repaint();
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
  DrawLamp(clock.Image->Canvas(), PmCorner(layout_, s, settings_.Seconds), s,
           lit ? LitColors(settings_) : DarkColors(settings_));
  clock.Image->Repaint();
}

void Face::PaintColons(core::Color color) {
  int s = LampSize();
  platform::Image& image = *ClockWindow().Image;
  // The dots reach the screen with the window's next paint, each pair as its own small area.
  for (int pair = 0; pair < 2; ++pair) {
    if (pair == 1 && !settings_.Seconds) continue;
    for (int row = 1; row <= 2; ++row) FilledEllipse(image.Canvas(), color, ColonBox(pair, row, s));
    image.Invalidate();
  }
}

}  // namespace face
