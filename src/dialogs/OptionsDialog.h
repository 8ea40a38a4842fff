#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dialogs/OptionsLayout.h"
#include "platform/Form.h"
#include "shell/ClockModel.h"

namespace dialogs {

// The options window: created hidden after the clock window, shown by the right button, hidden
// by its close box. Its controls come from the program's layout; each acts on the settings in
// memory at once.
class OptionsDialog {
 public:
  OptionsDialog(shell::ClockModel& clock, platform::WindowSystem& system, const OptionsLayout& layout);
  OptionsDialog(const OptionsDialog&) = delete;
  OptionsDialog& operator=(const OptionsDialog&) = delete;

  platform::Form& Form() { return *form_; }
  const OptionsLayout& Layout() const { return layout_; }
  void Show() { form_->Show(); }

  // Set by the program: "EXIT" ends the program; "Browse" shows the picture browser (without
  // one, "Browse" runs the file open dialog).
  void SetExitAction(std::function<void()> exit) { exit_ = std::move(exit); }
  void SetBrowser(std::function<void()> showBrowser) { showBrowser_ = std::move(showBrowser); }
  // Opens a help page at an anchor; false when it could not be opened.
  using HelpOpener = std::function<bool(const std::string& page, const std::string& anchor)>;
  void SetHelpOpener(HelpOpener open) { openHelp_ = std::move(open); }

  // The widget of a role; null when the program's window has none.
  platform::Widget* WidgetOf(Role role) const;
  template <typename T>
  T* Find(Role role) const { return dynamic_cast<T*>(WidgetOf(role)); }
  platform::EditBox& PicturePathBox() const;

  // Fills the controls from the settings, setting each control so that its handler runs.
  void LoadSettings();
  void Activated();

  void BoxClicked(Role role);
  void LampSizeChanged();
  void StackingChosen();
  void BackgroundChosen();
  void PicturePathChanged();
  void ColourClicked(Role role);
  void HelpClicked();
  void RestoreClicked();
  void ExitClicked();
  void RedrawClicked();
  void BrowseClicked();
  void ApplyDialogFont();

 private:
  void CreateControls();
  void Bind(platform::Widget& widget, Role role);
  void Check(Role role, bool on);
  void CheckFromText(Role role, const std::string& text, bool onlyIfTrue, bool core::Settings::*setting);
  bool Acting() const;
  void RepaintFace();

  shell::ClockModel& clock_;
  platform::WindowSystem& system_;
  const OptionsLayout& layout_;
  std::unique_ptr<platform::Form> form_;
  std::map<Role, platform::Widget*> roles_;
  std::function<void()> exit_;
  std::function<void()> showBrowser_;
  HelpOpener openHelp_;
};

}  // namespace dialogs
