/*
 * Runs the lamp clock: it reads the settings, sizes and places the windows, paints the lamps on a
 * timer and writes the settings back at the end. The constructor builds the form, face and timers,
 * then runs FormCreate, which reads Settings and goes on to Setup unless the table asks for set-up
 * on activation; in that case the first FormActivate runs SetupStrips. Both set-ups leave
 * RepaintDue set, so the first Timer1Timer repaints the whole face and later ticks switch just the
 * lamps that changed. Shutdown stops the timers before sizes and places are recorded and saved.
 */
#include "shell/ClockWindow.h"

#include <algorithm>

#include "core/NumberText.h"
#include "core/SettingsTable.h"
#include "core/TimeEncoding.h"
#include "core/TimeText.h"
#include "face/FaceGeometry.h"

namespace shell {

namespace {

platform::FormSpec ClockSpec(const ProgramTable& table) {
  platform::FormSpec description = LampWindowSpec(table.Name, table.ClockWindow);
  description.SkipTaskbar = false;  // the one taskbar entry of the program
  return description;
}

// The strip panel's look before the set-up changes its font.
platform::Font StripDesignFont() { return platform::Font{"MS Sans Serif", 8, 11, core::clYellow, false}; }

}  // namespace

// FormCreate can run Setup, which uses the face, the image and timer1_, so these are made before
// it. The strips come last because their places are settings that FormCreate reads. ShowOptions is
// tested at the moment of use, since it can be set only after construction.
ClockWindow::ClockWindow(const ProgramTable& table, platform::WindowSystem& system, core::Store& store)
    : table_(table),
      system_(system),
      store_(store),
      form1_(std::make_unique<platform::Form>(system, ClockSpec(table))),
      drag_{*form1_, Dragging, DragOrigin, Settings.Moveable, [this] {
              if (ShowOptions) ShowOptions();
            }} {
  if (table_.StripPanel) {
    panel1_ = &form1_->AddPanel("Panel1");
    panel1_->SetBounds(0, 0, form1_->ClientWidth(), face::StripPanelHeight);
    panel1_->SetAlign(platform::Align::Top);
    panel1_->SetColor(0x00400040);
    panel1_->SetFont(StripDesignFont());
    panel1_->SetCaption("88:88:88");
  }
  image1_ = &form1_->AddImage("Image1");
  image1_->SetAlign(platform::Align::Client);
  if (table_.Face.FixedPicture)
    image1_->SetPicture(platform::Bitmap(face::FacePictureSide, face::FacePictureSide, 0));

  // Image and panel share the handlers, so a drag can start on either; panel1_ is null when the
  // table has no strip panel.
  for (platform::Control* control : {static_cast<platform::Control*>(image1_), static_cast<platform::Control*>(panel1_)}) {
    if (!control) continue;
    control->OnMouseDown = [this](const platform::MouseEvent& e) { Panel1MouseDown(e); };
    control->OnMouseMove = [this](const platform::MouseEvent& e) { Panel1MouseMove(e); };
    control->OnMouseUp = [this](const platform::MouseEvent& e) { Panel1MouseUp(e); };
  }
  face_ = std::make_unique<face::Face>(table_.Face, Settings, system_,
                                       std::vector<face::FaceWindow>{{form1_.get(), image1_}});
  face_->ApplyStackingMode = [this] { ApplyStackingMode(); };

  // The timers run from the window's creation, before its creation handler.
  timer1_ = std::make_unique<platform::Timer>(system_, table_.TickInterval, [this] { Timer1Timer(); });
  if (table_.ColonTimer) timer2_ = std::make_unique<platform::Timer>(system_, 1000, [this] { face_->Timer2Timer(); });
  form1_->OnActivate = [this] { FormActivate(); };

  separator_ = core::RegionalTimeSeparator();
  system_.Guarded([this] { FormCreate(); });

  for (const StripPlace& place : table_.StripWindows) {
    auto strip = std::make_unique<StripWindow>(system_, table_.Name, place.Window, DragOrigin, Settings.Moveable,
                                               [this] { if (ShowOptions) ShowOptions(); },
                                               Settings.*place.Top, Settings.*place.Left);
    face_->AddWindow({&strip->Form(), &strip->Image1()});
    strips_.push_back(std::move(strip));
  }
}

ClockWindow::~ClockWindow() = default;

void ClockWindow::FormCreate() {
  ActivatedOnce = false;
  // Every value that did not convert, in one box rather than one box each.
  std::string problems;
  for (const std::string& problem : core::ReadSettings(store_, table_.Key, table_.Reads, Settings))
    problems += (problems.empty() ? "" : "\n") + problem;
  if (!problems.empty()) system_.ShowError(problems);
  if (!table_.SetupOnActivate) Setup();
}

// ActivatedOnce is set before the work, so neither a later activation nor one that arrives during
// SetupStrips runs it again.
void ClockWindow::FormActivate() {
  if (!table_.SetupOnActivate || ActivatedOnce) return;
  ActivatedOnce = true;
  SetupStrips();
}

// On a ConvertError the Default of the read entry with this id is shown and used instead. An id
// without an entry in Reads passes the original error on to the caller.
int ClockWindow::NumberOrDefault(const std::string& text, core::SettingId id) {
  try {
    return core::TextToNumber(text);
  } catch (const core::ConvertError& error) {
    for (const core::ReadSpec& description : table_.Reads) {
      if (description.Id != id) continue;
      system_.ShowError(std::string(description.Name) + ": " + error.what() + "; the default " + description.Default + " is used");
      return core::TextToNumber(description.Default);
    }
    throw;
  }
}

// placed_ becomes true only after both numbers are in. If a conversion throws, it stays false and
// FormDestroy leaves the Top and Left texts as they were.
void ClockWindow::PlaceFromTexts(platform::Form& window) {
  window.SetTop(NumberOrDefault(Settings.TopText, core::SettingId::Top));
  window.SetLeft(NumberOrDefault(Settings.LeftText, core::SettingId::Left));
  placed_ = true;
}

// 3 stays 3, while 0, 12 or 24 becomes 4, the value for which Timer1Timer also makes the 24-hour
// text.
void ClockWindow::NormaliseMilitary() {
  // Rows past the lamp matrix would come from any other value.
  if (Settings.Military != 3) Settings.Military = 4;
}

// Runs while the clock window is the face's only window. Size comes first because the region is
// cut from the client rectangle.
void ClockWindow::Setup() {
  form1_->SetClientHeight(Settings.CHigh);
  form1_->SetClientWidth(Settings.CWide);
  PlaceFromTexts(*form1_);

  if (table_.DigitalStrip) {
    // The match is exact: "true" turns the strip on, "True" does not.
    Settings.UpperDisplay = Settings.UpperDisplayText == "true";
  } else if (panel1_) {
    panel1_->SetVisible(false);
    face_->StripHeight = 0;
  }
  face_->DrawRoundRectRegion(*form1_, form1_->ClientRect());
  face::FaceWindow clock{form1_.get(), image1_};
  if (Settings.Back == 0)
    face_->FillBackground(clock);
  else if (Settings.Back == 2)
    face_->MapBackGround();
  else if (Settings.Back == 1 && !Settings.Picture.empty())
    face_->LoadPicture(clock);
  face_->DrawRoundRectRegion(*form1_, form1_->ClientRect());

  if (table_.ColonTimer) face_->ColonPhase = false;
  NormaliseMilitary();
  face_->BlankLamps();
  face_->PrevAmPm = "AM";
  face_->SwitchPM();
  RepaintDue = true;
  timer1_->SetEnabled(true);
  ApplyStackingMode();
  // Image1DblClick adjusts the height set from CHigh by the strip's height, so the face is
  // repainted here at once; RepaintDue still stands for the first tick.
  if (table_.DigitalStrip) {
    Image1DblClick();
    face_->RepaintForm();
  }
}

// Each pass covers every face window before the next begins, so all are sized before any region is
// cut. The clock window takes its place from the texts, the strips from their own settings.
void ClockWindow::SetupStrips() {
  std::vector<face::FaceWindow> windows = face_->Windows();
  for (const face::FaceWindow& window : windows) {
    window.Form->SetClientHeight(Settings.CHigh);
    window.Form->SetClientWidth(Settings.CWide);
    // Holds a stored picture size to 0..2048 a side: 5000 becomes 2048 and -1 becomes 0.
    window.Image1->Picture().Resize(std::clamp(Settings.IWide, 0, 2048), std::clamp(Settings.IHigh, 0, 2048));
    if (window.Form == form1_.get())
      PlaceFromTexts(*form1_);
    else
      for (auto& strip : strips_)
        if (&strip->Form() == window.Form) strip->PlaceFromSettings();
  }
  for (const face::FaceWindow& window : windows) face_->DrawRoundRectRegion(*window.Form, window.Form->ClientRect());
  if (Settings.Back == 0)
    for (const face::FaceWindow& window : windows) face_->FillBackground(window);
  if (Settings.Back == 1 && !Settings.Picture.empty())
    for (const face::FaceWindow& window : windows) face_->LoadPicture(window);
  for (const face::FaceWindow& window : windows) face_->DrawRoundRectRegion(*window.Form, window.Form->ClientRect());
  face_->BlankLamps();
  RepaintDue = true;
  timer1_->SetEnabled(true);
  ApplyStackingMode();
}

void ClockWindow::Timer1Timer() {
  // The pending whole-face repaint comes first, so that this same tick lights the lamps on the
  // fresh face: the face is complete from the first tick. A tick inside a repaint's message box
  // must not start the repaint again.
  if (RepaintDue && !face_->Repainting()) {
    face_->RepaintForm();
    // Cleared only after RepaintForm returns, so a repaint that throws stays due for the next
    // tick.
    RepaintDue = false;
  }

  core::LocalTime now = system_.Clock().Now();
  // The 12-hour text is made in either mode, because its last two characters are the suffix
  // compared with PrevAmPm below.
  std::string time12 = core::FormatTime12(now, separator_);
  std::string suffix = time12.substr(time12.size() - 2);
  std::string time24 = Settings.Military == 4 ? core::FormatTime24(now, separator_) : std::string();
  if (table_.DigitalStrip && panel1_) panel1_->SetCaption(Settings.Military == 4 ? time24 : time12);

  std::string pattern = core::MakeLampPattern(table_.Cuts, time12, time24, Settings.Military);
  // The comparison needs the pattern of the last tick, so PrevPattern is replaced only after the
  // loop.
  for (const core::Lamp& lamp :
       core::ChangedLamps(face_->PrevPattern, pattern, table_.Face.Columns, face_->HighestRow(), Settings.LeastTop))
    face_->SwitchLights(lamp.Column, lamp.Row);
  face_->PrevPattern = pattern;

  if (table_.Face.HasPmLamp && face_->PrevAmPm != suffix) face_->SwitchPM();
}

void ClockWindow::ApplyStackingMode() {
  // The windows keep their size and place, but the call also shows them.
  constexpr unsigned flags = platform::SWP_NOSIZE | platform::SWP_NOMOVE | platform::SWP_SHOWWINDOW;
  std::vector<face::FaceWindow> windows = face_->Windows();
  auto each = [&](platform::InsertAfter insertAfter) {
    for (const face::FaceWindow& window : windows) window.Form->SetWindowPos(insertAfter, flags);
  };
  switch (Settings.OnTop) {
    case 0: each(platform::InsertAfter::TopMost); break;
    case 1: each(platform::InsertAfter::NoTopMost); break;
    // Mode 2 takes the windows out of the topmost group first, then sends them behind the others.
    case 2:
      each(platform::InsertAfter::NoTopMost);
      each(platform::InsertAfter::Bottom);
      break;
    default: break;
  }
}

// Applies UpperDisplay rather than toggling it. The height changes relative to the current one, so
// each call adds or removes a full strip height; call it once per change.
void ClockWindow::Image1DblClick() {
  if (!panel1_) return;
  if (Settings.UpperDisplay) {
    platform::Font font = panel1_->Font();
    // LEDSize 7 or more gives 8, 6 gives 3, 5 gives 2, and 4 or less gives 1, so the size never
    // falls below 1.
    font.Size = Settings.LEDSize >= 7 ? 8 : std::max(Settings.LEDSize, 4) - 3;
    font.PixelHeight = 0;
    font.Name = "Unknown";
    panel1_->SetFont(font);
    panel1_->SetVisible(true);
    face_->StripHeight = face::StripPanelHeight;
    form1_->SetClientHeight(form1_->ClientHeight() + face::StripPanelHeight);
  } else {
    panel1_->SetVisible(false);
    face_->StripHeight = 0;
    form1_->SetClientHeight(form1_->ClientHeight() - face::StripPanelHeight);
  }
  face_->DrawRoundRectRegion(*form1_, form1_->ClientRect());
}

void ClockWindow::SetTaskbarHidden(bool hidden) {
  Settings.Hide = hidden;
  form1_->SetSkipTaskbar(hidden);
}

void ClockWindow::Panel1MouseDown(const platform::MouseEvent& event) { drag_.MouseDown(event); }
void ClockWindow::Panel1MouseMove(const platform::MouseEvent& event) { drag_.MouseMove(event); }

// The drag must end first: MouseUp reports whether this was the left release, and only then is a
// face with Back 2 repainted at its new place.
void ClockWindow::Panel1MouseUp(const platform::MouseEvent& event) {
  bool left = drag_.MouseUp(event);
  if (left && table_.RepaintOnClearRelease && Settings.Back == 2) face_->RepaintForm();
}

// shutDown_ is set first, so a call made from the error box of a failing save returns false
// instead of saving again.
bool ClockWindow::Shutdown() {
  if (shutDown_) return saved_;
  shutDown_ = true;
  timer1_->SetEnabled(false);
  if (timer2_) timer2_->SetEnabled(false);
  for (auto it = strips_.rbegin(); it != strips_.rend(); ++it) (*it)->FormDestroy();
  saved_ = FormDestroy();
  return saved_;
}

// ApplyFaceSize comes before the sizes are read, so the stored ones belong to the current face. A
// standard exception on the way ends in a box and false, not in the caller.
bool ClockWindow::FormDestroy() {
  try {
    face_->ApplyFaceSize(*form1_);
    Settings.IWide = image1_->Width();
    Settings.IHigh = image1_->Height();
    Settings.CWide = form1_->ClientWidth();
    Settings.CHigh = form1_->ClientHeight();
    if (placed_) {
      Settings.TopText = core::NumberToText(form1_->Top());
      Settings.LeftText = core::NumberToText(form1_->Left());
    }
    core::WriteSettings(store_, table_.Key, table_.Writes, Settings);
    return true;
  } catch (const std::exception& error) {
    system_.ShowError(error.what());
    return false;
  }
}

}  // namespace shell
