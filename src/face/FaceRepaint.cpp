#include <algorithm>
#include <optional>

#include "face/Face.h"
#include "face/FaceGeometry.h"
#include "picture/Picture.h"
#include "platform/Region.h"
#include "platform/ScreenScale.h"
#include "platform/SystemColors.h"

namespace face {

namespace {

// Strip pictures grow with the strip; a hand-edited size never makes a huge bitmap.
constexpr int MaxFaceSide = 2048;

}  // namespace

void Face::DrawRoundRectRegion(platform::Form& window, const platform::Rect& rect) {
  int s = LampSize();
  window.SetRegion(platform::Region::RoundRect(rect.Left, rect.Top, rect.Right, rect.Bottom, s, s));
}

void Face::ApplyFaceSize(platform::Form& window) {
  Size size = FaceSize(layout_, settings_, scale_);
  window.SetClientWidth(size.Width);
  window.SetClientHeight(size.Height);
}

void Face::FillBackground(const FaceWindow& window) {
  // A picture cut to a smaller face than the settings now give is as large again as the file's
  // own, up to the face: the colour covers what the whole picture would.
  if (window.Image == cutPicture_.Image) {
    const Size face = FaceSize(layout_, settings_, scale_);
    platform::Bitmap& picture = window.Image->Picture();
    const int width = std::max(picture.Width(), std::min(face.Width, cutPicture_.Whole.Width));
    const int height = std::max(picture.Height(), std::min(face.Height, cutPicture_.Whole.Height));
    if (width != picture.Width() || height != picture.Height()) picture.Resize(width, height);
  }
  platform::Canvas& canvas = window.Image->Canvas();
  canvas.BrushColor = settings_.Backgrnd;
  canvas.Brush = platform::BrushStyle::Solid;
  canvas.FillRect(platform::Rect{0, 0, window.Image->Width(), window.Image->Height()});
}

void Face::PaintBackground(const std::vector<FaceWindow>& windows) {
  const bool picture = settings_.Back == core::BackgroundMode::Picture && !settings_.Picture.empty();
  if (!picture) pictures_.Stop();
  if (settings_.Back == core::BackgroundMode::Colour)
    for (const FaceWindow& window : windows) FillBackground(window);
  else if (picture)
    LoadPicture(windows);
}

void Face::LoadPicture(const std::vector<FaceWindow>& windows) {
  // Only the part the face shows at its size for the settings is kept; a face that grows asks
  // again. The picture is shown at its own size: the face's pixels at the screen's factor.
  const Size face = FaceSize(layout_, settings_, scale_);
  askingForPicture_ = true;
  struct AskingEnds {
    bool& asking;
    ~AskingEnds() { asking = false; }
  } askingEnds{askingForPicture_};
  pictures_.Load(settings_.Picture, {face.Width, face.Height}, [this, windows](const platform::PictureLoader::Result& result) {
    auto put = [&] {
      for (const FaceWindow& window : windows) {
        switch (result.Status) {
          case platform::PictureLoad::Ok:
            window.Image->SetPicture(*result.Picture);
            pictureLoaded_ = true;
            if (window.Image == ClockWindow().Image) cutPicture_ = {window.Image, result.Whole};
            break;
          case platform::PictureLoad::InvalidGraphic: system_.ShowMessage(platform::InvalidGraphicMessage); break;
          case platform::PictureLoad::CannotOpen: system_.ShowMessage(platform::CannotOpenMessage); break;
        }
      }
      return result.Status == platform::PictureLoad::Ok;
    };
    if (askingForPicture_ || !pictureArrived_)
      put();
    else
      pictureArrived_(put);
  });
}

void Face::CoverFace(const FaceWindow& window) {
  // A picture from a file keeps its own size; the start picture grows with the lamps.
  if (pictureLoaded_) return;
  const Size face = FaceSize(layout_, settings_, scale_);
  platform::Bitmap& picture = window.Image->Picture();
  // Bounded by the largest lamp size: about 2200 x 1450 at 255, times the screen's factor.
  const int width = std::max(picture.Width(), face.Width);
  const int height = std::max(picture.Height(), face.Height);
  if (width != picture.Width() || height != picture.Height()) picture.Resize(width, height, 0);
}

void Face::ResizeToWindow(const FaceWindow& window) {
  const platform::Form& form = *window.Form;
  const int largest = MaxFaceSide * scale_;
  window.Image->Picture().Resize(std::min(form.ClientWidth(), largest), std::min(form.ClientHeight(), largest),
                                  platform::ToRgb(settings_.Backgrnd));
}

void Face::CopyDesktopBehind(int stripHeight) {
  const FaceWindow& clock = ClockWindow();
  platform::Form& form = *clock.Form;
  platform::Image& image = *clock.Image;
  pictures_.Stop();  // the newer background supersedes a picture still decoding
  if (system_.DesktopShowsThrough()) {
    // The compositor shows the desktop through the face, live: nothing to copy.
    platform::Bitmap& picture = image.Picture();
    for (int y = 0; y < picture.Height(); ++y)
      std::fill(picture.Row(y), picture.Row(y) + picture.Width(), platform::SeeThroughPixel);
    return;  // the repaint's end invalidates the whole window
  }
  platform::Rect area{form.Left(), form.Top() + stripHeight, form.Left() + image.Width(),
                      form.Top() + stripHeight + image.Height()};
  // The window stays with its window manager: unmapping it would race the manager's unframing.
  form.SetOutOfSight(true);
  system_.Sync();
  std::optional<platform::Bitmap> copy = system_.CopyScreen(area);
  form.SetOutOfSight(false);
  if (!copy) {
    // The display keeps the desktop to itself: the colour background, Back itself unchanged.
    FillBackground(clock);
    if (!screenCopyRefusalShown_) {
      screenCopyRefusalShown_ = true;
      system_.ShowMessage(ScreenCopyRefusedMessage);
    }
    return;
  }
  image.Canvas().Draw(0, 0, *copy);
  image.Repaint();
}

void Face::PaintPmLabel() {
  int s = LampSize();
  platform::Canvas& canvas = ClockWindow().Image->Canvas();
  // The points of the unscaled lamp, rendered at the screen's factor.
  canvas.Font = platform::ScaledFont(
      platform::Font{"Unknown", std::max(1, EffectiveLedSize(settings_.LEDSize) / 3), 0, 0x0000FF80, false}, scale_);
  canvas.BrushColor = core::clBlack;
  canvas.Brush = platform::BrushStyle::Solid;
  int width = canvas.TextWidth("PM");
  int left = PmCorner(layout_, s, settings_.Seconds).X;
  canvas.DrawText(left + (s - width) / 2, 2 * s + scale_, "PM");
}

void Face::InvalidateAll() {
  for (const FaceWindow& window : windows_) {
    window.Image->Invalidate();
    window.Form->Invalidate(window.Form->ClientRect());
  }
}

}  // namespace face
