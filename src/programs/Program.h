#pragma once
#include <memory>

#include "core/Store.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PictureDialog.h"
#include "platform/WindowSystem.h"
#include "shell/ClockModel.h"
#include "shell/ProgramTable.h"

namespace programs {

// One program of the family: its windows created in order on a window system, and its end.
class Program {
 public:
  Program(const shell::ProgramTable& table, platform::WindowSystem& system, core::Store& store);
  ~Program();

  shell::ClockModel& Clock() { return *clock_; }
  dialogs::OptionsDialog& Options() { return *options_; }
  dialogs::PictureDialog* Picture() { return picture_.get(); }

  // What the message loop does as it starts: shows the main window, then the boxes of the
  // start-up (the store's, the display's), which wait until then.
  void Start();
  // Destroys the windows in the reverse order of their creation; the clock window saves the
  // settings. Runs once; the exit status is 0 when the settings were saved, else 1, also for a
  // call made while the first one waits in a box.
  int Finish();

 private:
  platform::WindowSystem& system_;
  std::unique_ptr<shell::ClockModel> clock_;
  std::unique_ptr<dialogs::OptionsDialog> options_;
  std::unique_ptr<dialogs::PictureDialog> picture_;
  bool finished_ = false;
};

}  // namespace programs
