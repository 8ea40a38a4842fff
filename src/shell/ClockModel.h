#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/Settings.h"
#include "core/Store.h"
#include "core/TimeEncoding.h"
#include "face/Face.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"
#include "shell/ProgramTable.h"
#include "shell/WindowDrag.h"

namespace shell {

// The running clock: it owns the settings in memory, the lamp states, the previous pattern,
// the PM and colon state and the pending repaint, and it is the only one that changes them.
// The tick, the lamp switches, the repaint, the stacking and the settings' changes are its
// operations; windows and the options window call them, and the face paints what it is told.
// The two kinds of clock (OneWindowClock, StripClock) make their windows and decide the
// set-up, the whole-face repaint and what the options window may do.
class ClockModel {
 public:
  using LampStateArray = std::array<std::uint8_t, 36>;

  virtual ~ClockModel();
  ClockModel(const ClockModel&) = delete;
  ClockModel& operator=(const ClockModel&) = delete;

  const ProgramTable& Table() const { return table_; }
  const core::Settings& Settings() const { return settings_; }
  platform::Form& ClockForm() { return *clockForm_; }
  platform::Image& FaceImage() { return *faceImage_; }
  const face::Face& Face() const { return *face_; }
  // The tick, made once every window of the clock exists (the set-up's end).
  platform::Timer& TickTimer() { return *tickTimer_; }

  // Lamp state, column by column (index column * MatrixRows + row): 0 dark, else lit.
  const LampStateArray& LampStates() const { return lampStates_; }
  const std::string& PrevPattern() const { return prevPattern_; }
  // The PM lamp's state: lit for the afternoon (kept while the PM light is off).
  bool PmLit() const { return pmLit_; }
  bool ColonPhase() const { return colonPhase_; }
  bool RepaintDue() const { return repaintDue_; }
  bool Repainting() const { return repainting_; }
  int HighestRow() const { return face_->HighestRow(); }
  static std::string AllDark() { return std::string(25, '0'); }

  // --- the running clock
  // One tick: the pending repaint, then the lamps that changed since the last pattern.
  void Tick();
  // The whole face again: background, size, shape and every lamp.
  void RepaintForm();
  // Records one lamp lit or dark and paints it so; the same call twice changes nothing more.
  void SetLamp(int column, int row, bool lit);
  // The PM lamp lit or dark and painted so, while the PM light is on; else nothing.
  void SetPm(bool lit);
  void ColonTimerFired();
  // Sets the previous pattern to all dark and sets every lamp dark in the lamp pass's order.
  void BlankLamps(bool ascendingOnly = false);
  void ApplyStackingMode();
  // "Redraw": the lamps blanked with the tick stopped, then, when repaint, the face repainted.
  void Redraw(bool repaint);
  // Before the windows first appear, when the event loop starts: what the kind still has to do
  // so that the first frame on the screen has the face's final size and shape. The first tick
  // still repaints the whole face.
  virtual void PrepareFirstFrame() = 0;
  // The digital strip above the lamps shown or hidden; a clock without one ignores it.
  virtual void ShowStrip(bool shown) = 0;

  // --- what the options window may do with this kind of clock
  // Its boxes take Movable, Upper time, Colons, Seconds and PM light from the stored texts
  // (otherwise from the read flags, before the stacking group).
  virtual bool OptionsFollowStoredTexts() const = 0;
  // Its size box and its face repaints act only while it is shown.
  virtual bool OptionsActOnlyWhileShown() const = 0;

  // --- the settings' changes
  void SetFlag(bool core::Settings::*flag, bool on);
  void SetColour(core::Color core::Settings::*colour, core::Color value);
  void SetLampSize(int size);
  // The stacking mode chosen and applied at once.
  void SetStacking(core::StackingMode mode);
  void SetBackgroundMode(core::BackgroundMode mode);
  void SetPicture(const std::string& path);
  void SetHourMode(core::HourMode mode);
  // The taskbar entry of the program (the clock window's) hidden or shown.
  void SetTaskbarHidden(bool hidden);
  // The colours and lamp size of a new installation.
  void RestoreLook();
  // The picture browser's last drive and directory.
  void SetPictureDrive(const std::string& drive);
  void SetPictureDirectory(const std::string& directory);

  // Shows the options window (set by the program once that window exists).
  void SetOptionsShower(std::function<void()> show) { showOptions_ = std::move(show); }

  // The end of the program: the strips record their places, then every setting is written.
  // Runs once; false when the settings could not be saved (the error is shown). The outcome is
  // known before its box appears, so a later call returns it at once.
  bool Shutdown();

 protected:
  ClockModel(const ProgramTable& table, platform::WindowSystem& system, core::Store& store);

  // The face's windows: the clock window and its image first; creates the face painter and
  // binds the activation.
  void AttachFace(platform::Image& image);
  void AddFaceWindow(const face::FaceWindow& window);
  // Presses, moves and releases on a control drive that drag and show the options window.
  void WireMouse(platform::Control& control, WindowDrag& drag);
  // Reads the store into the settings; every value that did not convert is shown in one box.
  void ReadStoredSettings();
  // The clock window at the place of the stored Top and Left texts.
  void PlaceClockWindow();
  // The end of the set-up, once every window of the clock exists: makes and starts the tick and
  // colon timers, and leaves the whole-face repaint for the first tick, which runs at once.
  void StartTicking();

  core::Settings& MutableSettings() { return settings_; }
  face::Face& Painter() { return *face_; }
  platform::WindowSystem& System() { return system_; }
  // The screen's factor: the stored sizes are unscaled, the windows' sizes are pixels.
  int Scale() const { return system_.Scale(); }
  platform::Point& DragOrigin() { return dragOrigin_; }

  virtual void PaintWholeFace() = 0;
  // The whole-face repaint's steps after the background, again on a picture that arrived late.
  virtual void FinishWholeFace() = 0;
  virtual void RepaintAfterRedraw() = 0;
  // The time as text, once a tick.
  virtual void ShowTimeText(const std::string& text) = 0;
  virtual void Activated() = 0;
  virtual void LeftReleased() = 0;
  // The strips' places into the settings, before they are written.
  virtual void RecordPlaces() = 0;

 private:
  // Records the lamps of one column (two or more) and paints the column's lamps at once.
  void SetColumnLamps(std::span<const core::Lamp> lamps);
  void RecordLamp(int column, int row, bool lit);
  int NumberOrDefault(const std::string& text, core::SettingId id);
  // A picture decoded after its repaint returned: put in place as a repaint would.
  void PictureArrived(const std::function<bool()>& put);
  // The lamps lag the time (blanked by a repaint or the set-up): the next tick runs at once.
  void TickAtOnce();
  void SaveSettings();

  const ProgramTable& table_;
  platform::WindowSystem& system_;
  core::Store& store_;
  core::Settings settings_;
  std::unique_ptr<platform::Form> clockForm_;
  platform::Image* faceImage_ = nullptr;
  std::unique_ptr<face::Face> face_;
  std::unique_ptr<platform::Timer> tickTimer_;
  std::unique_ptr<platform::Timer> colonTimer_;
  std::function<void()> showOptions_;

  LampStateArray lampStates_{};
  std::string prevPattern_ = AllDark();
  bool pmLit_ = false;
  bool colonPhase_ = false;
  bool repaintDue_ = false;
  bool repainting_ = false;
  bool ticking_ = false;
  platform::Point dragOrigin_;
  char separator_ = ':';
  bool placed_ = false;
  bool shutDown_ = false;
  std::optional<bool> saved_;  // known once the write has succeeded or failed
};

}  // namespace shell
