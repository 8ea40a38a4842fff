#include "shell/OneWindowClock.h"

#include <algorithm>

namespace shell {

namespace {

// The strip panel's look before the set-up changes its font.
platform::Font StripDesignFont() { return platform::Font{platform::SansFont, 8, 11, core::clYellow, false}; }

}  // namespace

OneWindowClock::OneWindowClock(const ProgramTable& table, platform::WindowSystem& system, core::Store& store)
    : ClockModel(table, system, store), drag_(ClockForm(), DragOrigin(), Settings().Moveable) {
  platform::Form& form = ClockForm();
  stripPanel_ = &form.AddPanel("StripPanel");
  stripPanel_->SetBounds(0, 0, form.ClientWidth(), face::StripPanelHeight);
  stripPanel_->SetAlign(platform::Align::Top);
  stripPanel_->SetColor(0x00400040);
  stripPanel_->SetFont(StripDesignFont());
  stripPanel_->SetCaption("88:88:88");
  platform::Image& image = form.AddImage("FaceImage");
  image.SetAlign(platform::Align::Client);
  image.SetPicture(platform::Bitmap(face::FacePictureSide, face::FacePictureSide, 0));
  WireMouse(image, drag_);
  WireMouse(*stripPanel_, drag_);
  AttachFace(image);
  System().Guarded([this] {
    ReadStoredSettings();
    Setup();
  });
}

void OneWindowClock::Setup() {
  const core::Settings& settings = Settings();
  platform::Form& form = ClockForm();
  form.SetClientHeight(settings.CHigh);
  form.SetClientWidth(settings.CWide);
  PlaceClockWindow();

  bool digitalStrip = Table().Face.HasDigitalStrip;
  if (digitalStrip) {
    SetFlag(&core::Settings::UpperDisplay, settings.UpperDisplayText == "true");
  } else {
    stripPanel_->SetVisible(false);
    stripHeight_ = 0;
  }
  face::Face& face = Painter();
  face.DrawRoundRectRegion(form, form.ClientRect());
  PaintBackground();
  face.DrawRoundRectRegion(form, form.ClientRect());

  SetHourMode(settings.Military);
  BlankLamps();
  SetPm(false);
  StartTicking();
  ApplyStackingMode();
  if (digitalStrip) {
    StripToggled();
    RepaintForm();
  }
}

// The options window's start-up has set the flags the face's size depends on since the set-up:
// the first tick's repaint runs once more before the window is mapped.
void OneWindowClock::PrepareFirstFrame() {
  System().Guarded([this] {
    if (RepaintDue() && !Repainting()) RepaintForm();
  });
}

void OneWindowClock::PaintBackground() {
  Painter().CoverFace(Painter().ClockWindow());
  if (Settings().Back == core::BackgroundMode::DesktopCopy)
    Painter().CopyDesktopBehind(stripHeight_);
  else
    Painter().PaintBackground({Painter().ClockWindow()});
}

void OneWindowClock::StripToggled() {
  platform::Form& form = ClockForm();
  if (Settings().UpperDisplay) {
    platform::Font font = stripPanel_->Font();
    int size = Settings().LEDSize;
    font.Size = size >= 7 ? 8 : std::max(size, 4) - 3;
    font.PixelHeight = 0;
    font.Name = "Unknown";
    stripPanel_->SetFont(font);
    stripPanel_->SetVisible(true);
    stripHeight_ = face::StripPanelHeight;
    form.SetClientHeight(form.ClientHeight() + face::StripPanelHeight);
  } else {
    stripPanel_->SetVisible(false);
    stripHeight_ = 0;
    form.SetClientHeight(form.ClientHeight() - face::StripPanelHeight);
  }
  Painter().DrawRoundRectRegion(form, form.ClientRect());
}

void OneWindowClock::ShowStrip(bool shown) {
  SetFlag(&core::Settings::UpperDisplay, shown);
  stripPanel_->SetVisible(shown);
  stripHeight_ = shown ? face::StripPanelHeight : 0;
}

void OneWindowClock::PaintWholeFace() {
  // Background, on the face as it is before this repaint resizes it.
  PaintBackground();
  FinishWholeFace();
}

void OneWindowClock::FinishWholeFace() {
  const core::Settings& settings = Settings();
  face::Face& face = Painter();
  platform::Form& form = *face.ClockWindow().Form;
  face.ApplyFaceSize(form);

  // A "Top" clock stays topmost: the bottom here would undo the mode at the first tick.
  if (settings.OnTop != core::StackingMode::Top) form.Restack(platform::StackPlace::Bottom, platform::IfHidden::Stay);
  face.DrawRoundRectRegion(form, form.ClientRect());
  BlankLamps();
  SetPm(PmLit());
  if (settings.PMLite && Table().Face.HasPmLamp) face.PaintPmLabel();
  face.InvalidateAll();
}

// The second pass repaints on the face that the first one sized.
void OneWindowClock::RepaintAfterRedraw() {
  RepaintForm();
  RepaintForm();
}

void OneWindowClock::ShowTimeText(const std::string& text) {
  if (Table().Face.HasDigitalStrip) stripPanel_->SetCaption(text);
}

// The copied desktop behind a clock that was dragged is stale.
void OneWindowClock::LeftReleased() {
  if (Settings().Back == core::BackgroundMode::DesktopCopy) RepaintForm();
}

}  // namespace shell
