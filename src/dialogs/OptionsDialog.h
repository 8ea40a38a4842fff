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

 private:
  shell::ClockWindow& clock_;
  std::unique_ptr<platform::Form> form_;
};

}  // namespace dialogs
