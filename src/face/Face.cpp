#include "face/Face.h"

#include <stdexcept>

#include "face/FaceGeometry.h"
#include "face/LampPainter.h"

namespace face {

Face::Face(const FaceLayout& layout, core::Settings& settings, platform::WindowSystem& system,
           std::vector<FaceWindow> windows)
    : layout_(layout), settings_(settings), system_(system), windows_(std::move(windows)) {}

int Face::LampSize() const { return EffectiveLedSize(settings_.LEDSize); }

int Face::HighestRow() const {
  if (!layout_.RowsFromMilitary) return layout_.MatrixRows - 1;
  return settings_.Military == 3 ? 3 : 4;
}

void Face::SwitchLights(int column, int row) {
  if (column < 0 || column >= layout_.MatrixColumns || row < 0 || row >= layout_.MatrixRows)
    throw std::out_of_range("Range check error: lamp (" + std::to_string(column) + ", " + std::to_string(row) + ")");
  std::uint8_t& state = LampStates[static_cast<std::size_t>(column * layout_.MatrixRows + row)];
  bool lit = state == 0;
  state = lit ? 1 : 0;

  bool shown = layout_.HiddenColumnsFrom < 0 || column < layout_.HiddenColumnsFrom || settings_.Seconds;
  if (shown) {
    const FaceWindow& target = windows_[layout_.Kind == LayoutKind::Strips ? static_cast<std::size_t>(column) : 0];
    int s = LampSize();
    DrawLamp(target.Image1->Canvas(), CellCorner(layout_, column, row, s, settings_.Vertical), s,
             lit ? LitColors(settings_) : DarkColors(settings_));
    target.Image1->Repaint();
  }
  KeepOnScreen();
}

void Face::KeepOnScreen() {
  platform::Rect area = system_.MaximizedArea();
  int maxHeight = area.Height(), maxWidth = area.Width();
  for (const FaceWindow& window : windows_) {
    platform::Form& form = *window.Form;
    if (maxHeight - form.ClientHeight() < form.Top()) form.SetTop(maxHeight - form.ClientHeight());
    if (maxWidth - form.ClientWidth() < form.Left()) form.SetLeft(maxWidth - form.ClientWidth());
  }
  for (const FaceWindow& window : windows_) {
    platform::Form& form = *window.Form;
    if (form.Top() < 1) form.SetTop(1);
    if (form.Left() < 1) form.SetLeft(1);
  }
}

void Face::SwitchPM() {
  if (!layout_.HasPmLamp || !settings_.PMLite) return;
  int s = LampSize();
  bool lit = PrevAmPm == "AM";
  PrevAmPm = lit ? "PM" : "AM";
  const FaceWindow& clock = windows_.front();
  DrawLamp(clock.Image1->Canvas(), PmCorner(layout_, s, settings_.Seconds), s,
           lit ? LitColors(settings_) : DarkColors(settings_));
  clock.Image1->Repaint();
}

void Face::Timer2Timer() {
  core::Color color;
  if (!ColonPhase) {
    ColonPhase = true;
    color = core::clBlack;
  } else {
    ColonPhase = false;
    color = core::clBlue;
  }
  if (!layout_.HasColonDots || !settings_.Colons) return;
  int s = LampSize();
  platform::Image& image = *windows_.front().Image1;
  // The dots reach the screen with the window's next paint, each pair as its own small area.
  for (int pair = 0; pair < 2; ++pair) {
    if (pair == 1 && !settings_.Seconds) continue;
    for (int row = 1; row <= 2; ++row) FilledEllipse(image.Canvas(), color, ColonBox(pair, row, s));
    image.Invalidate();
  }
}

void Face::BlankLamps(bool ascendingOnly) {
  PrevPattern = AllDark();
  int highest = HighestRow();
  bool descending = settings_.LeastTop && !ascendingOnly;
  for (int column = 0; column < layout_.Columns; ++column) {
    for (int i = 0; i <= highest; ++i) {
      int row = descending ? highest - i : i;
      LampStates[static_cast<std::size_t>(column * layout_.MatrixRows + row)] = 1;
      SwitchLights(column, row);
    }
  }
}

}  // namespace face
