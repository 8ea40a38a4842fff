#pragma once
#include <memory>

#include "platform/Form.h"
#include "shell/ClockWindow.h"

namespace dialogs {

// The options window: created hidden after the clock window, shown by the right button,
// hidden by its close box.
class OptionsDialog {
 public:
  OptionsDialog(shell::ClockWindow& clock, platform::WindowSystem& system);
  platform::Form& Form() { return *form_; }
  void Show() { form_->Show(); }

  // Fills the controls from the settings. Its lasting effects on the running clock: the flags
  // kept as texts get their values, a small lamp size is brought to 4, Military to 3 or 4, the
  // stacking mode is applied again and a stored Hide hides the taskbar entry.
  void FormCreate();

 private:
  shell::ClockWindow& clock_;
  std::unique_ptr<platform::Form> form_;
};

}  // namespace dialogs
