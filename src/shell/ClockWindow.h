#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "core/Settings.h"
#include "core/Store.h"
#include "face/Face.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"
#include "shell/ProgramTable.h"
#include "shell/StripWindow.h"
#include "shell/WindowDrag.h"

namespace shell {

// The clock window (in the strip clock, the hours strip) with the settings, the tick and the
// face of every lamp window of the program.
class ClockWindow {
 public:
  // Creates the clock window, its timers and (strip clock) the further strip windows, and runs
  // the creation handler.
  ClockWindow(const ProgramTable& table, platform::WindowSystem& system, core::Store& store);
  ~ClockWindow();
  ClockWindow(const ClockWindow&) = delete;
  ClockWindow& operator=(const ClockWindow&) = delete;

  core::Settings Settings;
  bool RepaintDue = false;
  bool Dragging = false;
  platform::Point DragOrigin;
  bool ActivatedOnce = false;

  const ProgramTable& Table() const { return table_; }
  platform::Form& Form1() { return *form1_; }
  platform::Image& Image1() { return *image1_; }
  platform::Panel* Panel1() { return panel1_; }
  face::Face& Face() { return *face_; }
  platform::Timer& Timer1() { return *timer1_; }
  std::vector<std::unique_ptr<StripWindow>>& Strips() { return strips_; }

  // Shows the options window if it is hidden (set by the program once that window exists).
  std::function<void()> ShowOptions;

  void FormCreate();
  void FormActivate();
  void Timer1Timer();
  void ApplyStackingMode();
  void Image1DblClick();
  // The taskbar entry of the program (the clock window's) hidden or shown.
  void SetTaskbarHidden(bool hidden);
  void Panel1MouseDown(const platform::MouseEvent& event);
  void Panel1MouseMove(const platform::MouseEvent& event);
  void Panel1MouseUp(const platform::MouseEvent& event);

  // The end of the program: the strips record their places, then FormDestroy writes every
  // setting. False when the settings could not be saved (the error has been shown).
  bool Shutdown();
  bool FormDestroy();

 private:
  void Setup();
  void SetupStrips();
  void PlaceFromTexts(platform::Form& window);
  int NumberOrDefault(const std::string& text, core::SettingId id);
  void NormaliseMilitary();

  const ProgramTable& table_;
  platform::WindowSystem& system_;
  core::Store& store_;
  std::unique_ptr<platform::Form> form1_;
  platform::Image* image1_ = nullptr;
  platform::Panel* panel1_ = nullptr;
  std::unique_ptr<face::Face> face_;
  std::unique_ptr<platform::Timer> timer1_;
  std::unique_ptr<platform::Timer> timer2_;
  std::vector<std::unique_ptr<StripWindow>> strips_;
  WindowDrag drag_;
  char separator_ = ':';
  bool placed_ = false;
  bool shutDown_ = false;
  bool saved_ = false;
};

}  // namespace shell
