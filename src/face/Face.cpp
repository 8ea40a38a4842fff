/*
 * Draws lamps, the PM lamp and colon dots into the images of the face's windows. Each paint call
 * reads the settings anew for size and colours, gets its position from the geometry functions and
 * puts ready-made stamps into an image. The layout and settings are held by reference, so they
 * must outlive the Face, and windows_ must hold its windows before anything is painted.
 */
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
  // These are row indexes counted from 0, so 3 means four rows and 4 means five.
  return settings_.Military == core::HourMode::Twelve ? 3 : 4;
}

bool Face::ColumnShown(int column) const {
  // With HiddenColumnsFrom at 3, columns 3 and up need Seconds; a negative value hides none.
  return layout_.HiddenColumnsFrom < 0 || column < layout_.HiddenColumnsFrom || settings_.Seconds;
}

const FaceWindow& Face::ColumnWindow(int column) const {
  // Strips need one window per column, in column order; the other layouts share the first window.
  return windows_[layout_.Kind == LayoutKind::Strips ? static_cast<std::size_t>(column) : 0];
}

void Face::PaintLamp(int column, int row, bool lit) {
  if (!ColumnShown(column)) return;
  int s = LampSize();
  ColumnWindow(column).Image->PutStamp(CellCorner(layout_, column, row, s, settings_.Vertical),
                                       LampStamp(s, lit ? LitColors(settings_) : DarkColors(settings_)));
}

void Face::PaintColumn(int column, const std::vector<bool>& lit, const std::vector<bool>& changed) {
  // The loop indexes changed by the rows of lit, so the two must be equally long.
  if (!ColumnShown(column) || lit.empty() || changed.size() != lit.size()) return;
  const int s = LampSize();
  const platform::Stamp litLamp = LampStamp(s, LitColors(settings_));
  const platform::Stamp darkLamp = LampStamp(s, DarkColors(settings_));
  const platform::Point corner = CellCorner(layout_, column, 0, s, settings_.Vertical);
  std::vector<PlacedStamp> lamps;
  lamps.reserve(lit.size());
  for (std::size_t row = 0; row < lit.size(); ++row) {
    const platform::Point cell = CellCorner(layout_, column, static_cast<int>(row), s, settings_.Vertical);
    // Stamp positions are relative to the cell of row 0: in an upright column with s = 20, row 2
    // lies at (0, 40).
    lamps.push_back(
        PlacedStamp{platform::Point{cell.X - corner.X, cell.Y - corner.Y}, lit[row] ? litLamp : darkLamp, changed[row]});
  }
  ColumnWindow(column).Image->PutStamps(corner, lamps);
}

void Face::KeepOnScreen() {
  // Read anew on every call: the backend keeps them current from its events.
  const std::vector<platform::Monitor> monitors = system_.Monitors();
  for (const FaceWindow& window : windows_) {
    platform::Form& form = *window.Form;
    platform::Rect bounds{form.Left(), form.Top(), form.Left() + form.ClientWidth(), form.Top() + form.ClientHeight()};
    platform::Point kept = platform::KeptOnMonitors(bounds, monitors);
    // Only a coordinate that differs is set, so a window already in place is not moved.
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
    // Pair 1 stands before the seconds columns, so there are two dots without Seconds and four
    // with it.
    if (pair == 1 && !settings_.Seconds) continue;
    for (int row = 1; row <= 2; ++row) boxes.push_back(ColonBox(pair, row, s));
  }
  const PlacedStamp dots = EllipsesStamp(color, boxes);
  ClockWindow().Image->PutStamp(dots.Corner, dots.Drawing);
}

}  // namespace face
