#include "programs/Program.h"

#include "programs/Layouts.h"
#include "shell/MakeClock.h"

namespace programs {

Program::Program(const shell::ProgramTable& table, platform::WindowSystem& system, core::Store& store)
    : system_(system) {
  // No box of the start-up opens before the windows are finished (Start): its nested loop would
  // run their events and timers while they are being made.
  system_.HoldMessages();
  const dialogs::OptionsLayout& layout = OptionsLayoutFor(table);
  clock_ = shell::MakeClock(table, system, store);
  options_ = std::make_unique<dialogs::OptionsDialog>(*clock_, system, layout);
  if (layout.Browser.Name) {
    picture_ = std::make_unique<dialogs::PictureDialog>(*clock_, system, layout.Browser, *options_);
    options_->SetBrowser([this] { picture_->Show(); });
  }
  // "EXIT" is the normal end: the loop stops and the windows are destroyed after it.
  options_->SetExitAction([this] { system_.Quit(); });
  clock_->SetOptionsShower([this] { options_->Show(); });
}

Program::~Program() { Finish(); }

void Program::Start() {
  clock_->PrepareFirstFrame();
  clock_->ClockForm().Show();
  // The boxes of the start-up, in front of the finished face at its place, size and shape.
  system_.ShowHeldMessages();
}

int Program::Finish() {
  if (!finished_) {
    finished_ = true;
    if (options_) options_->SetBrowser(nullptr);
    picture_.reset();
    clock_->SetOptionsShower(nullptr);
    options_.reset();
  }
  // Also when called again while the first call is still under way: the save's own outcome.
  return clock_->Shutdown() ? 0 : 1;
}

}  // namespace programs
