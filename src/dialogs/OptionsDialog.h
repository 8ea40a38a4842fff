#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dialogs/OptionsLayout.h"
#include "platform/Form.h"
#include "shell/ClockWindow.h"

namespace dialogs {

// The options window: created hidden after the clock window, shown by the right button, hidden
// by its close box. Its controls come from the program's layout; each acts on the settings in
// memory at once.
class OptionsDialog {
 public:
  OptionsDialog(shell::ClockWindow& clock, platform::WindowSystem& system, const OptionsLayout& layout);
  OptionsDialog(const OptionsDialog&) = delete;
  OptionsDialog& operator=(const OptionsDialog&) = delete;

  platform::Form& Form() { return *form_; }
  const OptionsLayout& Layout() const { return layout_; }
  void Show() { form_->Show(); }

  // Set by the program: "EXIT" ends the program; "Browse" shows the picture browser.
  std::function<void()> OnExit;
  std::function<void()> ShowBrowser;
  // Opens a help page at an anchor; false when it could not be opened.
  std::function<bool(const std::string& page, const std::string& anchor)> OpenHelp;

  // The widget of a role; null when the program's window has none.
  platform::Widget* WidgetOf(Role role) const;
  template <typename T>
  T* Find(Role role) const { return dynamic_cast<T*>(WidgetOf(role)); }
  platform::EditBox& Edit1() const;

  // Fills the controls from the settings, setting each control so that its handler runs.
  void FormCreate();
  void FormActivate();

  void CheckBoxClick(Role role);
  void SpinEdit7Change();
  void RadioGroup1Click();
  void RadioGroup2Click();
  void Edit1Change();
  void ColourButtonClick(Role role);
  void BitBtn1Click();   // "?"
  void BitBtn2Click();   // "Restore"
  void Panel5Click();    // "EXIT"
  void Panel7Click();    // "Redraw"
  void Button1Click();   // "Browse"
  void ApplyDialogFont();

 private:
  void CreateControls();
  void Bind(platform::Widget& widget, Role role);
  void Check(Role role, bool on);
  void CheckFromText(Role role, const std::string& text, bool onlyIfTrue, bool& setting);
  bool Acting() const;
  void RepaintFace();

  shell::ClockWindow& clock_;
  platform::WindowSystem& system_;
  const OptionsLayout& layout_;
  std::unique_ptr<platform::Form> form_;
  std::map<Role, platform::Widget*> roles_;
};

}  // namespace dialogs
