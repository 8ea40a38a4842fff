#pragma once
#include <memory>

#include "platform/Form.h"
#include "shell/ClockWindow.h"

namespace dialogs {

// The picture browser: created hidden after the options window.
class PictureDialog {
 public:
  PictureDialog(shell::ClockWindow& clock, platform::WindowSystem& system);
  platform::Form& Form() { return *form_; }

 private:
  std::unique_ptr<platform::Form> form_;
};

}  // namespace dialogs
