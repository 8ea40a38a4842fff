#include "dialogs/PictureDialog.h"

#include "dialogs/DialogForms.h"

namespace dialogs {

PictureDialog::PictureDialog(shell::ClockWindow& clock, platform::WindowSystem& system)
    : form_(std::make_unique<platform::Form>(system,
                                             DialogSpec(clock.Table().Name, clock.Table().PictureBrowser, true, system))) {
  form_->OnClose = [this] { form_->Hide(); };
}

}  // namespace dialogs
