#include "shell/ClockModel.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/NumberText.h"
#include "core/SettingsTable.h"
#include "core/TimeEncoding.h"
#include "core/TimeText.h"

namespace shell {

namespace {

platform::FormLayout ClockSpec(const ProgramTable& table) {
  platform::FormLayout description = LampWindowSpec(table.Name, table.ClockWindow);
  description.SkipTaskbar = false;  // the one taskbar entry of the program
  return description;
}

// Sets the flag for the scope and puts back what it was when the scope ends, also by an
// exception (a nested loop may run the same handler inside it).
struct FlagScope {
  bool& flag;
  bool before;
  explicit FlagScope(bool& f) : flag(f), before(f) { flag = true; }
  ~FlagScope() { flag = before; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
};

}  // namespace

ClockModel::ClockModel(const ProgramTable& table, platform::WindowSystem& system, core::Store& store)
    : table_(table),
      system_(system),
      store_(store),
      clockForm_(std::make_unique<platform::Form>(system, ClockSpec(table))) {
  // Closing the main window ends the loop, also while a box of the start-up is open; the
  // windows are destroyed after it.
  clockForm_->OnClose = [this] { system_.Quit(); };
  // A monitor unplugged or moved: the windows come back onto the monitors at once.
  system_.OnMonitorsChanged = [this] {
    if (face_) face_->KeepOnScreen();
  };
}

ClockModel::~ClockModel() { system_.OnMonitorsChanged = nullptr; }

void ClockModel::AttachFace(platform::Image& image) {
  faceImage_ = &image;
  face_ = std::make_unique<face::Face>(table_.Face, settings_, system_,
                                       std::vector<face::FaceWindow>{{clockForm_.get(), faceImage_}});
  face_->SetPictureArrived([this](const std::function<bool()>& put) { PictureArrived(put); });
  clockForm_->OnActivate = [this] { Activated(); };
  separator_ = core::RegionalTimeSeparator();
}

void ClockModel::AddFaceWindow(const face::FaceWindow& window) { face_->AddWindow(window); }

void ClockModel::WireMouse(platform::Control& control, WindowDrag& drag) {
  control.OnMouseDown = [this, &drag](const platform::MouseEvent& event) {
    drag.MousePressed(event);
    if (event.Button == platform::MouseButton::Right && showOptions_) showOptions_();
  };
  control.OnMouseMove = [&drag](const platform::MouseEvent& event) { drag.MouseMoved(event); };
  control.OnMouseUp = [this, &drag](const platform::MouseEvent& event) {
    bool left = drag.MouseReleased(event);
    if (event.Button == platform::MouseButton::Right && showOptions_) showOptions_();
    if (left) LeftReleased();
  };
}

void ClockModel::ReadStoredSettings() {
  std::string problems;
  for (const std::string& problem : core::ReadSettings(store_, table_.Key, table_.Reads, settings_))
    problems += (problems.empty() ? "" : "\n") + problem;
  if (!problems.empty()) system_.ShowError(problems);
}

int ClockModel::NumberOrDefault(const std::string& text, core::SettingId id) {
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

void ClockModel::PlaceClockWindow() {
  clockForm_->SetTop(NumberOrDefault(settings_.TopText, core::SettingId::Top));
  clockForm_->SetLeft(NumberOrDefault(settings_.LeftText, core::SettingId::Left));
  placed_ = true;
}

void ClockModel::StartTicking() {
  // The timers are made here, at the end of the set-up, once every window of the clock exists:
  // before it there is no timer that could fire into a window not made yet. Both fire at the
  // wall-clock second, the only time the lamps or the dots can change, and share that wake-up.
  if (!tickTimer_) {
    tickTimer_ = std::make_unique<platform::Timer>(system_, [this] { Tick(); });
    if (table_.Face.HasColonDots) colonTimer_ = std::make_unique<platform::Timer>(system_, [this] { ColonTimerFired(); });
  }
  repaintDue_ = true;
  tickTimer_->SetEnabled(true);
  TickAtOnce();
}

void ClockModel::TickAtOnce() {
  // A tick lights its own lamps after its repaint; before the set-up there is no tick yet.
  if (!ticking_ && tickTimer_) tickTimer_->FireSoon();
}

void ClockModel::Tick() {
  FlagScope scope(ticking_);
  // The pending whole-face repaint comes first, so that this same tick lights the lamps on the
  // fresh face: the face is complete from the first tick. A tick inside a repaint's message box
  // must not start the repaint again.
  if (repaintDue_ && !repainting_) {
    RepaintForm();
    repaintDue_ = false;
  }

  core::LocalTime now = system_.Clock().Now();
  std::string time12 = core::FormatTime12(now, separator_);
  std::string suffix = time12.substr(time12.size() - 2);
  const bool shows24 = settings_.Military == core::HourMode::TwentyFour;
  std::string time24 = shows24 ? core::FormatTime24(now, separator_) : std::string();

  // The lamps first: their copies go to the server ahead of the strip's, which takes longer to
  // find, and whose first showing of a character waits for the server's answer.
  std::string pattern = core::MakeLampPattern(table_.Cuts, time12, time24, settings_.Military);
  const std::vector<core::Lamp> changed =
      core::ChangedLamps(prevPattern_, pattern, table_.Face.Columns, HighestRow(), settings_.LeastTop);
  // The lamps come column by column; several of one column are painted as the column at once.
  for (std::size_t first = 0; first < changed.size();) {
    std::size_t end = first + 1;
    while (end < changed.size() && changed[end].Column == changed[first].Column) ++end;
    if (end - first >= 2)
      SetColumnLamps(std::span<const core::Lamp>(changed).subspan(first, end - first));
    else
      SetLamp(changed[first].Column, changed[first].Row, changed[first].Lit);
    first = end;
  }
  prevPattern_ = pattern;

  const bool afternoon = suffix == "PM";
  if (table_.Face.HasPmLamp && pmLit_ != afternoon) SetPm(afternoon);
  // The lamps leave now; the strip's text, and the colon dots of the timer woken with this one,
  // follow in a write of their own.
  system_.SendDrawing();
  ShowTimeText(shows24 ? time24 : time12);
}

void ClockModel::RepaintForm() {
  {
    FlagScope scope(repainting_);
    PaintWholeFace();
  }
  // The repaint left every lamp dark: the next tick lights them at once, not at the next second.
  TickAtOnce();
}

void ClockModel::PictureArrived(const std::function<bool()>& put) {
  // Its messages wait like a repaint's: a tick meanwhile does not start the repaint again. It
  // may arrive inside a message box of a running repaint, whose flag it leaves as it was.
  {
    FlagScope scope(repainting_);
    if (!put()) return;
    FinishWholeFace();
  }
  TickAtOnce();
}

void ClockModel::RecordLamp(int column, int row, bool lit) {
  const face::FaceLayout& layout = table_.Face;
  if (column < 0 || column >= layout.MatrixColumns || row < 0 || row >= layout.MatrixRows)
    throw std::out_of_range("Range check error: lamp (" + std::to_string(column) + ", " + std::to_string(row) + ")");
  lampStates_[static_cast<std::size_t>(column * layout.MatrixRows + row)] = lit ? 1 : 0;
}

void ClockModel::SetLamp(int column, int row, bool lit) {
  RecordLamp(column, row, lit);
  face_->PaintLamp(column, row, lit);
  face_->KeepOnScreen();
}

void ClockModel::SetColumnLamps(std::span<const core::Lamp> lamps) {
  for (const core::Lamp& lamp : lamps) RecordLamp(lamp.Column, lamp.Row, lamp.Lit);
  const int column = lamps.front().Column;
  const int rows = std::min(HighestRow() + 1, table_.Face.MatrixRows);
  std::vector<bool> lit(static_cast<std::size_t>(std::max(rows, 0)));
  std::vector<bool> changed(lit.size());
  for (int row = 0; row < rows; ++row)
    lit[static_cast<std::size_t>(row)] = lampStates_[static_cast<std::size_t>(column * table_.Face.MatrixRows + row)] != 0;
  for (const core::Lamp& lamp : lamps)
    if (lamp.Row < rows) changed[static_cast<std::size_t>(lamp.Row)] = true;
  face_->PaintColumn(column, lit, changed);
  face_->KeepOnScreen();
}

void ClockModel::SetPm(bool lit) {
  if (!table_.Face.HasPmLamp || !settings_.PMLite) return;
  pmLit_ = lit;
  face_->PaintPm(lit);
}

void ClockModel::ColonTimerFired() {
  // The phase turns even while the dots are not shown.
  colonPhase_ = !colonPhase_;
  if (!table_.Face.HasColonDots || !settings_.Colons) return;
  face_->PaintColons(colonPhase_ ? core::clBlack : core::clBlue);
}

void ClockModel::BlankLamps(bool ascendingOnly) {
  prevPattern_ = AllDark();
  int highest = HighestRow();
  bool descending = settings_.LeastTop && !ascendingOnly;
  for (int column = 0; column < table_.Face.Columns; ++column) {
    for (int i = 0; i <= highest; ++i) {
      int row = descending ? highest - i : i;
      SetLamp(column, row, false);
    }
  }
}

void ClockModel::ApplyStackingMode() {
  std::vector<face::FaceWindow> windows = face_->Windows();
  auto each = [&](platform::StackPlace place) {
    for (const face::FaceWindow& window : windows) window.Form->Restack(place, platform::IfHidden::Show);
  };
  switch (settings_.OnTop) {
    case core::StackingMode::Top: each(platform::StackPlace::KeepAbove); break;
    case core::StackingMode::Normal: each(platform::StackPlace::StopKeepingAbove); break;
    case core::StackingMode::Bottom:
      each(platform::StackPlace::StopKeepingAbove);
      each(platform::StackPlace::Bottom);
      break;
    default: break;
  }
}

void ClockModel::Redraw(bool repaint) {
  if (!tickTimer_) return;  // nothing is shown before the set-up
  tickTimer_->SetEnabled(false);
  {
    struct EnableAgain {
      platform::Timer& timer;
      ~EnableAgain() { timer.SetEnabled(true); }
    } enableAgain{*tickTimer_};
    BlankLamps(true);
  }
  TickAtOnce();
  if (repaint) RepaintAfterRedraw();
}

void ClockModel::SetFlag(bool core::Settings::*flag, bool on) { settings_.*flag = on; }

void ClockModel::SetColour(core::Color core::Settings::*colour, core::Color value) { settings_.*colour = value; }

void ClockModel::SetLampSize(int size) { settings_.LEDSize = size; }

void ClockModel::SetStacking(core::StackingMode mode) {
  settings_.OnTop = mode;
  ApplyStackingMode();
}

void ClockModel::SetBackgroundMode(core::BackgroundMode mode) { settings_.Back = mode; }

void ClockModel::SetPicture(const std::string& path) { settings_.Picture = path; }

// Only the two kinds: rows past the lamp matrix would come from any other value.
void ClockModel::SetHourMode(core::HourMode mode) {
  settings_.Military = core::KnownHourMode(mode);
}

void ClockModel::SetTaskbarHidden(bool hidden) {
  settings_.Hide = hidden;
  clockForm_->SetSkipTaskbar(hidden);
}

void ClockModel::RestoreLook() {
  settings_.Backgrnd = core::clBlack;
  settings_.LedOnIn = core::clRed;
  settings_.LedOnOut = core::clMaroon;
  settings_.LedOffIn = 0x00000055;
  settings_.LedOffOut = 0x11111122;
  settings_.HighLightOn = core::clWhite;
  settings_.HighLightOff = core::clSilver;
  settings_.LEDSize = 16;
}

void ClockModel::SetPictureDrive(const std::string& drive) { settings_.DriveStr = drive; }

void ClockModel::SetPictureDirectory(const std::string& directory) { settings_.DirectoryStr = directory; }

bool ClockModel::Shutdown() {
  // A call made while an earlier one waits in its box (the display went away, a signal came)
  // gets the outcome that was recorded before the box was shown.
  if (saved_) return *saved_;
  if (!shutDown_) {
    shutDown_ = true;
    if (tickTimer_) tickTimer_->SetEnabled(false);
    if (colonTimer_) colonTimer_->SetEnabled(false);
    RecordPlaces();
  }
  SaveSettings();
  return saved_.value_or(false);
}

void ClockModel::SaveSettings() {
  try {
    face_->ApplyFaceSize(*clockForm_);
    // Stored as at 96 dpi: the face's size is a whole multiple of the factor.
    const int scale = Scale();
    settings_.IWide = faceImage_->Width() / scale;
    settings_.IHigh = faceImage_->Height() / scale;
    settings_.CWide = clockForm_->ClientWidth() / scale;
    settings_.CHigh = clockForm_->ClientHeight() / scale;
    if (placed_) {
      settings_.TopText = core::NumberToText(clockForm_->Top());
      settings_.LeftText = core::NumberToText(clockForm_->Left());
    }
    core::WriteSettings(store_, table_.Key, table_.Writes, settings_);
    saved_ = true;
  } catch (const core::StoreWrittenWithNote& note) {
    saved_ = true;
    system_.ShowError(note.what());
  } catch (const std::exception& error) {
    saved_ = false;  // before the box: whatever ends the program while it is open knows
    system_.ShowError(error.what());
  }
}

}  // namespace shell
