#include "shell/StripClock.h"

#include <algorithm>

namespace shell {

StripClock::StripClock(const ProgramTable& table, platform::WindowSystem& system, core::Store& store)
    : ClockModel(table, system, store), drag_(ClockForm(), DragOrigin(), Settings().Moveable) {
  platform::Image& image = ClockForm().AddImage("FaceImage");
  image.SetAlign(platform::Align::Client);
  WireMouse(image, drag_);
  AttachFace(image);
  // The strips first: a box about the stored settings runs the event loop, in which the hours
  // strip may be activated and the clock start ticking on all three.
  for (const StripPlace& place : table.StripWindows) {
    auto strip = std::make_unique<StripWindow>(System(), table.Name, place, DragOrigin(), Settings().Moveable);
    WireMouse(strip->FaceImage(), strip->Drag());
    AddFaceWindow({&strip->Form(), &strip->FaceImage()});
    strips_.push_back(std::move(strip));
  }
  System().Guarded([this] { ReadStoredSettings(); });
}

// The hours strip is activated by its first map: the set-up runs just before it instead, so that
// the three strips appear at their places and final size.
void StripClock::PrepareFirstFrame() {
  System().Guarded([this] { Activated(); });
}

void StripClock::Activated() {
  if (activatedOnce_) return;
  activatedOnce_ = true;
  Setup();
}

void StripClock::Setup() {
  const core::Settings& settings = Settings();
  face::Face& face = Painter();
  std::vector<face::FaceWindow> windows = face.Windows();
  for (const face::FaceWindow& window : windows) {
    window.Form->SetClientHeight(settings.CHigh);
    window.Form->SetClientWidth(settings.CWide);
    // The size the first repaint gives the strip (the stored one differs at a first start), so
    // that it is mapped at its final size.
    face.ApplyFaceSize(*window.Form);
    window.Image->Picture().Resize(std::clamp(settings.IWide, 0, 2048), std::clamp(settings.IHigh, 0, 2048));
    if (window.Form == &ClockForm())
      PlaceClockWindow();
    else
      for (auto& strip : strips_)
        if (&strip->Form() == window.Form) strip->PlaceFrom(settings);
  }
  for (const face::FaceWindow& window : windows) face.DrawRoundRectRegion(*window.Form, window.Form->ClientRect());
  face.PaintBackground(windows);
  for (const face::FaceWindow& window : windows) face.DrawRoundRectRegion(*window.Form, window.Form->ClientRect());
  BlankLamps();
  StartTicking();
  ApplyStackingMode();
}

void StripClock::PaintWholeFace() {
  // One picture decode serves the three strips.
  Painter().PaintBackground(Painter().Windows());
  FinishWholeFace();
}

void StripClock::FinishWholeFace() {
  const core::Settings& settings = Settings();
  face::Face& face = Painter();
  const std::vector<face::FaceWindow>& windows = face.Windows();
  for (const face::FaceWindow& window : windows) face.ApplyFaceSize(*window.Form);
  if (settings.Back != core::BackgroundMode::Picture)
    for (const face::FaceWindow& window : windows) face.ResizeToWindow(window);
  ApplyStackingMode();
  for (const face::FaceWindow& window : windows) face.DrawRoundRectRegion(*window.Form, window.Form->ClientRect());
  BlankLamps();
  face.InvalidateAll();
}

void StripClock::RecordPlaces() {
  core::Settings& settings = MutableSettings();
  for (auto it = strips_.rbegin(); it != strips_.rend(); ++it) {
    StripWindow& strip = **it;
    if (!strip.Placed()) continue;
    settings.*strip.Place().Top = strip.Form().Top();
    settings.*strip.Place().Left = strip.Form().Left();
  }
}

}  // namespace shell
