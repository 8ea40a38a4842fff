#include "dialogs/OptionsDialog.h"

#include "dialogs/DialogForms.h"

namespace dialogs {

OptionsDialog::OptionsDialog(shell::ClockWindow& clock, platform::WindowSystem& system)
    : clock_(clock),
      form_(std::make_unique<platform::Form>(
          system, DialogSpec(clock.Table().Name, clock.Table().OptionsWindow, clock.Table().OptionsToolWindow, system))) {
  form_->OnClose = [this] { form_->Hide(); };
}

}  // namespace dialogs
