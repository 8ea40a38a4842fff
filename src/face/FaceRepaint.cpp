#include <algorithm>

#include "face/Face.h"
#include "face/FaceGeometry.h"
#include "platform/Picture.h"
#include "platform/Region.h"
#include "platform/SystemColors.h"

namespace face {

namespace {

// Strip pictures grow with the strip; a hand-edited size never makes a huge bitmap.
constexpr int MaxFaceSide = 2048;

// Clears the flag when the repaint ends, also by an exception.
struct RepaintScope {
  bool& flag;
  explicit RepaintScope(bool& f) : flag(f) { flag = true; }
  ~RepaintScope() { flag = false; }
};

}  // namespace

void Face::DrawRoundRectRegion(platform::Form& window, const platform::Rect& rect) {
  int s = LampSize();
  window.SetRegion(platform::Region::RoundRect(rect.Left, rect.Top, rect.Right, rect.Bottom, s, s));
}

void Face::ApplyFaceSize(platform::Form& window) {
  Size size = FaceSize(layout_, settings_);
  window.SetClientWidth(size.Width);
  window.SetClientHeight(size.Height);
}

void Face::FillBackground(const FaceWindow& window) {
  platform::Canvas& canvas = window.Image1->Canvas();
  canvas.BrushColor = settings_.Backgrnd;
  canvas.Brush = platform::BrushStyle::Solid;
  canvas.FillRect(platform::Rect{0, 0, window.Image1->Width(), window.Image1->Height()});
}

void Face::LoadPicture(const FaceWindow& window) {
  platform::Bitmap picture;
  const Size largest = LargestFaceSize(layout_, settings_.Vertical);
  switch (platform::LoadPicture(settings_.Picture, picture, {largest.Width, largest.Height})) {
    case platform::PictureLoad::Ok: window.Image1->SetPicture(std::move(picture)); break;
    case platform::PictureLoad::InvalidGraphic: system_.ShowMessage(platform::InvalidGraphicMessage); break;
    case platform::PictureLoad::CannotOpen: system_.ShowMessage(platform::CannotOpenMessage); break;
  }
}

void Face::MapBackGround() {
  const FaceWindow& clock = windows_.front();
  platform::Form& form = *clock.Form;
  platform::Image& image = *clock.Image1;
  platform::Rect area{form.Left(), form.Top() + StripHeight, form.Left() + image.Width(),
                      form.Top() + StripHeight + image.Height()};
  form.Hide();
  system_.Sync();
  platform::Bitmap copy = system_.CopyScreen(area);
  form.Show();
  image.Canvas().Draw(0, 0, copy);
  image.Repaint();
}

void Face::RepaintForm() {
  RepaintScope scope(repainting_);
  if (layout_.Kind == LayoutKind::Strips)
    RepaintStrips();
  else
    RepaintClockWindow();
}

void Face::RepaintClockWindow() {
  const FaceWindow& clock = windows_.front();
  platform::Form& form = *clock.Form;
  platform::Image& image = *clock.Image1;

  // Background, on the face as it is before this repaint resizes it.
  if (settings_.Back == 2)
    MapBackGround();
  else if (settings_.Back == 0)
    FillBackground(clock);
  else if (settings_.Back == 1 && !settings_.Picture.empty())
    LoadPicture(clock);

  ApplyFaceSize(form);

  form.SetWindowPos(platform::InsertAfter::Bottom, platform::SWP_NOMOVE);
  DrawRoundRectRegion(form, form.ClientRect());
  BlankLamps();
  SwitchPM();
  SwitchPM();
  if (settings_.PMLite && layout_.HasPmLamp) DrawPmLabel();
  image.Invalidate();
  form.Invalidate(form.ClientRect());
}

void Face::DrawPmLabel() {
  int s = LampSize();
  platform::Canvas& canvas = windows_.front().Image1->Canvas();
  canvas.Font = platform::Font{"Unknown", std::max(1, s / 3), 0, 0x0000FF80, false};
  canvas.BrushColor = core::clBlack;
  canvas.Brush = platform::BrushStyle::Solid;
  int width = canvas.TextWidth("PM");
  int left = PmCorner(layout_, s, settings_.Seconds).X;
  canvas.TextOut(left + (s - width) / 2, 2 * s + 1, "PM");
}

void Face::RepaintStrips() {
  if (settings_.Back == 0)
    for (const FaceWindow& window : windows_) FillBackground(window);
  bool loading = settings_.Back == 1 && !settings_.Picture.empty();
  if (loading)
    for (const FaceWindow& window : windows_) LoadPicture(window);

  for (const FaceWindow& window : windows_) ApplyFaceSize(*window.Form);
  for (const FaceWindow& window : windows_) {
    platform::Form& form = *window.Form;
    if (settings_.Back != 1) {
      platform::Bitmap& picture = window.Image1->Picture();
      picture.Resize(std::min(form.ClientWidth(), MaxFaceSide), std::min(form.ClientHeight(), MaxFaceSide),
                     platform::ToRgb(settings_.Backgrnd));
    }
  }
  if (ApplyStackingMode) ApplyStackingMode();
  for (const FaceWindow& window : windows_) DrawRoundRectRegion(*window.Form, window.Form->ClientRect());
  BlankLamps();
  for (const FaceWindow& window : windows_) {
    window.Image1->Invalidate();
    window.Form->Invalidate(window.Form->ClientRect());
  }
}

}  // namespace face
