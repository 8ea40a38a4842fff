#include "dialogs/OptionsDialog.h"

#include "dialogs/DialogForms.h"

namespace dialogs {

OptionsDialog::OptionsDialog(shell::ClockWindow& clock, platform::WindowSystem& system)
    : clock_(clock),
      form_(std::make_unique<platform::Form>(
          system, DialogSpec(clock.Table().Name, clock.Table().OptionsWindow, clock.Table().OptionsToolWindow, system))) {
  form_->OnClose = [this] { form_->Hide(); };
  system.Guarded([this] { FormCreate(); });
}

void OptionsDialog::FormCreate() {
  core::Settings& settings = clock_.Settings;
  const shell::ProgramTable& table = clock_.Table();
  // The size box shows 4 to 32; its change takes a smaller size up to 4, and the strip clock
  // takes no change while the window is hidden.
  if (!table.SetupOnActivate && settings.LEDSize < 4) settings.LEDSize = 4;
  if (settings.Hide) clock_.SetTaskbarHidden(true);

  // The stacking group starts with no choice (the strip clock: "None") and brings the index
  // into its range; a new choice applies its mode.
  int initialChoice = table.SetupOnActivate ? 1 : -1;
  int choice = settings.OnTop > 2 ? 2 : settings.OnTop;
  if (choice >= 0 && choice != initialChoice) {
    settings.OnTop = choice;
    clock_.ApplyStackingMode();
  }

  if (!table.SetupOnActivate) {
    settings.Moveable = settings.MoveableText != "false";
    if (table.DigitalStrip) {
      settings.UpperDisplay = settings.UpperDisplayText == "true";
      settings.Colons = settings.ColonsText != "false";
    }
    settings.Seconds = settings.SecondsText != "false";
    settings.PMLite = settings.PMLiteText != "false";
  }
  if (settings.Military != 3) settings.Military = 4;
}

}  // namespace dialogs
