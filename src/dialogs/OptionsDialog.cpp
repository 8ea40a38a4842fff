/*
 * Builds the options window from a layout table and ties its controls to the clock model.
 * CreateControls makes the widgets and files those with a role in roles_, Bind gives them
 * handlers, and LoadSettings then fills them from the settings. Handlers look their widget up by
 * role and pass the new value to clock_ at once, so there is no separate apply step. Setting a
 * control from code can run the same handlers, and Acting holds some of their effects back while
 * the window is hidden.
 */
#include "dialogs/OptionsDialog.h"

#include <sys/stat.h>

#include <stdexcept>
#include <utility>

#include "dialogs/BitmapFile.h"
#include "dialogs/DialogForms.h"
#include "dialogs/HelpPage.h"
#include "dialogs/PathText.h"
#include "platform/Environment.h"
#include "platform/SystemColors.h"

namespace dialogs {

namespace {

using core::Settings;

// Boxes that only set their flag and maybe repaint.
struct FlagBox {
  Role Box;
  bool Settings::*Setting;
  bool Repaints;
};
// The order is free, as BoxClicked searches by role. A new box also has to be listed in
// IsCheckBox, or Bind gives it no handler; one that needs more than its flag belongs in
// BoxClicked's switch.
constexpr FlagBox FlagBoxes[] = {
    {Role::Movable, &Settings::Moveable, false}, {Role::Seconds, &Settings::Seconds, true},
    {Role::PmLight, &Settings::PMLite, true},    {Role::Colons, &Settings::Colons, true},
    {Role::Vertical, &Settings::Vertical, true}, {Role::LeastTop, &Settings::LeastTop, true},
};

// Null also means "not a colour role", which is how Bind recognises the colour buttons.
core::Color Settings::*ColourOf(Role role) {
  switch (role) {
    case Role::LedOnIn: return &Settings::LedOnIn;
    case Role::LedOffIn: return &Settings::LedOffIn;
    case Role::LedOnOut: return &Settings::LedOnOut;
    case Role::LedOffOut: return &Settings::LedOffOut;
    case Role::HighLightOn: return &Settings::HighLightOn;
    case Role::HighLightOff: return &Settings::HighLightOff;
    case Role::Backgrnd: return &Settings::Backgrnd;
    default: return nullptr;
  }
}

bool IsCheckBox(Role role) {
  switch (role) {
    case Role::Movable: case Role::Colons: case Role::UpperTime: case Role::PmLight: case Role::Seconds:
    case Role::Military: case Role::Hide: case Role::LeastTop: case Role::Vertical: case Role::SmallFonts:
      return true;
    default:
      return false;
  }
}

// The colour dialog takes $00BBGGRR; a system colour is shown as the colour it draws.
std::uint32_t DialogColour(core::Color colour) {
  std::uint32_t rgb = platform::ToRgb(colour);
  // Swaps the outer bytes and keeps the middle one: 0x112233 becomes 0x332211.
  return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

}  // namespace

// Clock, system and layout are kept by reference and must outlive the dialog. The controls have to
// exist before LoadSettings, which finds them through roles_.
OptionsDialog::OptionsDialog(shell::ClockModel& clock, platform::WindowSystem& system, const OptionsLayout& layout)
    : clock_(clock),
      system_(system),
      layout_(layout),
      form_(std::make_unique<platform::Form>(system, DialogSpec(clock.Table().Name, layout.Window, system))) {
  // Closing hides the form and keeps it, so the widget pointers in roles_ stay valid and the
  // window can be shown again.
  form_->OnClose = [this] { form_->Hide(); };
  form_->OnActivate = [this] { Activated(); };
  // The default opener, until SetHelpOpener replaces it.
  openHelp_ = [this](const std::string& page, const std::string& anchor) { return OpenHelpPage(system_, page, anchor); };
  CreateControls();
  system_.Guarded([this] { LoadSettings(); });
}

void OptionsDialog::CreateControls() {
  using platform::WidgetKind;
  for (const ControlSpec& c : layout_.Controls) {
    platform::WidgetLook look{ToFont(c.Font), c.Background, c.Bevel, c.Centered};
    platform::Rect bounds{c.Left, c.Top, c.Left + c.Width, c.Top + c.Height};
    platform::Widget* widget = nullptr;
    switch (c.Kind) {
      case WidgetKind::CheckBox: {
        auto& box = form_->AddWidget<platform::CheckBox>(c.Kind, c.Name, bounds, c.Caption, look);
        box.SetChecked(c.Initial != 0);  // the design state, before the handler is bound
        widget = &box;
        break;
      }
      case WidgetKind::RadioGroup: {
        std::vector<std::string> items;
        // Null entries in the layout's item array are passed over.
        for (const char* item : c.Items)
          if (item) items.emplace_back(item);
        widget = &form_->AddWidget<platform::RadioGroup>(c.Name, bounds, c.Caption, look, std::move(items), c.Initial);
        break;
      }
      case WidgetKind::SpinEdit:
        widget = &form_->AddWidget<platform::SpinEdit>(c.Name, bounds, look, c.MinValue, c.MaxValue, c.Initial);
        break;
      case WidgetKind::Edit:
        widget = &form_->AddWidget<platform::EditBox>(c.Kind, c.Name, bounds, c.Caption, look);
        break;
      case WidgetKind::Button:
      case WidgetKind::PanelButton:
        widget = &form_->AddWidget<platform::Button>(c.Kind, c.Name, bounds, c.Caption, look);
        break;
      // Other kinds become static text that still carries its own kind.
      default:
        widget = &form_->AddWidget<platform::StaticText>(c.Kind, c.Name, bounds, c.Caption, look);
        break;
    }
    if (c.Focused) widget->SetFocused(true);
    // A control without a role gets no handler and cannot be found later. If two controls shared a
    // role, both would be bound but roles_ would keep the later one.
    if (c.Role != Role::None) {
      roles_[c.Role] = widget;
      Bind(*widget, c.Role);
    }
  }
}

// Picks the handler by role and checks the widget's type with dynamic_cast, so a role given to an
// unsuitable kind of control is left unbound.
void OptionsDialog::Bind(platform::Widget& widget, Role role) {
  if (IsCheckBox(role)) {
    if (auto* box = dynamic_cast<platform::CheckBox*>(&widget)) box->OnClick = [this, role] { BoxClicked(role); };
    return;
  }
  if (ColourOf(role)) {
    if (auto* button = dynamic_cast<platform::Button*>(&widget))
      button->OnClick = [this, role] { ColourClicked(role); };
    return;
  }
  // The outer lambda is used only during this call and may capture by reference. The inner one
  // stays with the button, so it copies this and the handler pointer.
  auto click = [&](void (OptionsDialog::*handler)()) {
    if (auto* button = dynamic_cast<platform::Button*>(&widget)) button->OnClick = [this, handler] { (this->*handler)(); };
  };
  switch (role) {
    case Role::Size:
      if (auto* spin = dynamic_cast<platform::SpinEdit*>(&widget)) spin->OnChange = [this] { LampSizeChanged(); };
      break;
    case Role::ZOrder:
      if (auto* group = dynamic_cast<platform::RadioGroup*>(&widget)) group->OnClick = [this] { StackingChosen(); };
      break;
    case Role::Background:
      if (auto* group = dynamic_cast<platform::RadioGroup*>(&widget)) group->OnClick = [this] { BackgroundChosen(); };
      break;
    case Role::Picture:
      if (auto* edit = dynamic_cast<platform::EditBox*>(&widget)) edit->OnChange = [this] { PicturePathChanged(); };
      break;
    case Role::Restore: click(&OptionsDialog::RestoreClicked); break;
    case Role::Redraw: click(&OptionsDialog::RedrawClicked); break;
    case Role::Exit: click(&OptionsDialog::ExitClicked); break;
    case Role::Help: click(&OptionsDialog::HelpClicked); break;
    case Role::Browse: click(&OptionsDialog::BrowseClicked); break;
    default: break;
  }
}

platform::Widget* OptionsDialog::WidgetOf(Role role) const {
  auto it = roles_.find(role);
  return it == roles_.end() ? nullptr : it->second;
}

// Returns a reference and so cannot report a missing box with null as Find does; a layout without
// one ends in an exception.
platform::EditBox& OptionsDialog::PicturePathBox() const {
  auto* edit = Find<platform::EditBox>(Role::Picture);
  if (!edit) throw std::logic_error("the options window has no picture path box");
  return *edit;
}

// For a clock whose options act only while shown, loading settings into the hidden window neither
// repaints the face nor changes the lamp size.
bool OptionsDialog::Acting() const { return !clock_.OptionsActOnlyWhileShown() || form_->Visible(); }

void OptionsDialog::RepaintFace() {
  if (Acting()) clock_.RepaintForm();
}

void OptionsDialog::Check(Role role, bool on) {
  if (auto* box = Find<platform::CheckBox>(role)) box->SetChecked(on);
}

void OptionsDialog::CheckFromText(Role role, const std::string& text, bool onlyIfTrue, bool Settings::*setting) {
  auto* box = Find<platform::CheckBox>(role);
  if (!box) return;
  // The two modes differ for a text that is neither word: "yes" counts as off when onlyIfTrue is
  // set and as on otherwise.
  bool on = onlyIfTrue ? text == "true" : text != "false";
  box->SetChecked(on);
  clock_.SetFlag(setting, on);  // box and setting agree whatever the handler did
}

// Where the clock follows stored texts, Movable and Seconds are read from their texts instead of
// their flags. Controls the layout lacks are passed over.
void OptionsDialog::LoadSettings() {
  const Settings& settings = clock_.Settings();
  bool fromTexts = clock_.OptionsFollowStoredTexts();
  if (auto* spin = Find<platform::SpinEdit>(Role::Size)) spin->SetValue(settings.LEDSize);
  Check(Role::LeastTop, settings.LeastTop);
  Check(Role::Hide, settings.Hide);
  if (!fromTexts) {
    Check(Role::Movable, settings.Moveable);
    Check(Role::Seconds, settings.Seconds);
    Check(Role::Vertical, settings.Vertical);
    Check(Role::SmallFonts, settings.SmallFont);
  }
  if (auto* group = Find<platform::RadioGroup>(Role::ZOrder)) group->SetItemIndex(core::NumberOf(settings.OnTop));
  if (fromTexts) {
    CheckFromText(Role::Movable, settings.MoveableText, false, &Settings::Moveable);
    CheckFromText(Role::UpperTime, settings.UpperDisplayText, true, &Settings::UpperDisplay);
    CheckFromText(Role::Colons, settings.ColonsText, false, &Settings::Colons);
    CheckFromText(Role::Seconds, settings.SecondsText, false, &Settings::Seconds);
    CheckFromText(Role::PmLight, settings.PMLiteText, false, &Settings::PMLite);
  }
  Check(Role::Military, core::KnownHourMode(settings.Military) == core::HourMode::TwentyFour);
  clock_.SetHourMode(settings.Military);
  if (auto* group = Find<platform::RadioGroup>(Role::Background)) {
    // A mode the group does not offer leaves its first choice.
    const int choice = core::NumberOf(settings.Back);
    if (choice >= 0 && choice < static_cast<int>(group->Items().size())) group->SetItemIndex(choice);
  }
  if (auto* edit = Find<platform::EditBox>(Role::Picture)) edit->SetText(settings.Picture);
}

void OptionsDialog::Activated() {
  // Without a small fonts box the widgets keep the fonts of the layout.
  if (WidgetOf(Role::SmallFonts)) ApplyDialogFont();
}

void OptionsDialog::BoxClicked(Role role) {
  auto* box = Find<platform::CheckBox>(role);
  if (!box) return;
  bool on = box->Checked();
  // A role found in the table returns from the loop, so the switch below handles just the boxes
  // that need more than a flag.
  for (const FlagBox& flag : FlagBoxes) {
    if (flag.Box != role) continue;
    clock_.SetFlag(flag.Setting, on);
    if (flag.Repaints) RepaintFace();
    return;
  }
  switch (role) {
    case Role::Military:
      clock_.SetHourMode(on ? core::HourMode::TwentyFour : core::HourMode::Twelve);
      RepaintFace();
      break;
    case Role::Hide:
      clock_.SetTaskbarHidden(on);
      break;
    // The visibility test keeps filling the hidden window from toggling the strip; CheckFromText
    // stores the flag itself afterwards.
    case Role::UpperTime:
      // Follows the setting, not the box; the strip keeps the font it has.
      if (form_->Visible()) clock_.ShowStrip(!clock_.Settings().UpperDisplay);
      RepaintFace();
      break;
    case Role::SmallFonts:
      // The flag must be stored first, because ApplyDialogFont reads it back from the settings.
      clock_.SetFlag(&Settings::SmallFont, on);
      ApplyDialogFont();
      if (form_->Visible()) form_->Invalidate(form_->ClientRect());
      break;
    default:
      break;
  }
}

void OptionsDialog::LampSizeChanged() {
  if (!Acting()) return;
  if (auto* spin = Find<platform::SpinEdit>(Role::Size)) clock_.SetLampSize(spin->Value());
}

void OptionsDialog::StackingChosen() {
  // The item index is taken as the mode's number, the reverse of NumberOf in LoadSettings, so the
  // group's items must stand in the order of that numbering. The same holds for the background
  // group.
  if (auto* group = Find<platform::RadioGroup>(Role::ZOrder)) clock_.SetStacking(core::KindOf<core::StackingMode>(group->ItemIndex()));
}

void OptionsDialog::BackgroundChosen() {
  if (auto* group = Find<platform::RadioGroup>(Role::Background)) clock_.SetBackgroundMode(core::KindOf<core::BackgroundMode>(group->ItemIndex()));
}

// Runs for typed text and also when BrowseClicked or LoadSettings puts a new path in the box.
void OptionsDialog::PicturePathChanged() { clock_.SetPicture(PicturePathBox().Text()); }

void OptionsDialog::ColourClicked(Role role) {
  core::Color Settings::*setting = ColourOf(role);
  if (!setting) return;
  std::uint32_t colour = DialogColour(clock_.Settings().*setting);
  // The dialog starts from the present colour and changes the local copy, so cancelling leaves the
  // setting alone, a system colour included. The mask clears the top byte: 0xFF332211 would be
  // stored as 0x332211.
  if (system_.ChooseColor(colour)) clock_.SetColour(setting, colour & 0x00FFFFFF);
  RepaintFace();
}

void OptionsDialog::HelpClicked() {
  // Beside the program in a build, in the shared data of an installed one.
  std::string name = std::string(clock_.Table().Name) + ".html";
  std::string own = platform::OwnDirectory();
  std::string page = JoinPath(own, name);
  std::string installed = JoinPath(JoinPath(own, "../share/lumatick"), name);
  struct stat info {};
  // The installed page is taken only when the one beside the program is missing and the installed
  // one exists; with neither, page keeps the first path.
  if (stat(page.c_str(), &info) != 0 && stat(installed.c_str(), &info) == 0) page = installed;
  if (!openHelp_ || !openHelp_(page, "Contents")) system_.ShowMessage(HelpFailureText(page));
}

void OptionsDialog::RestoreClicked() {
  clock_.RestoreLook();
  // A changed value also reaches LampSizeChanged, which hands 16 to the clock if Acting allows it.
  // The repaint comes last so that it draws the final size.
  if (auto* spin = Find<platform::SpinEdit>(Role::Size)) spin->SetValue(16);
  RepaintFace();
}

void OptionsDialog::ExitClicked() {
  // Calling an empty std::function would throw, so EXIT does nothing until an action is set.
  if (exit_) exit_();
}

// The redraw request goes out even while the window is hidden; the clock is told which case it is.
void OptionsDialog::RedrawClicked() { clock_.Redraw(Acting()); }

void OptionsDialog::BrowseClicked() {
  if (showBrowser_) {
    showBrowser_();
    return;
  }
  // A cancelled dialog leaves the path as it was. A new path reaches the clock through the box's
  // change handler, so nothing is stored here.
  if (std::optional<std::string> path = ChooseBitmapFile(system_)) PicturePathBox().SetText(*path);
}

// Restyles the existing widgets to match the SmallFont setting, without repainting; BoxClicked
// invalidates the form itself afterwards.
void OptionsDialog::ApplyDialogFont() {
  using platform::WidgetKind;
  bool small = clock_.Settings().SmallFont;
  for (const auto& widget : form_->Widgets()) {
    switch (widget->Kind()) {
      case WidgetKind::Label: case WidgetKind::GroupBox: case WidgetKind::CheckBox: case WidgetKind::RadioGroup:
      case WidgetKind::SpinEdit: case WidgetKind::Edit: case WidgetKind::Button: case WidgetKind::PanelButton: {
        // Starts from a copy of the widget's present font so that its colour and weight survive;
        // name, size and pixel height are replaced.
        platform::Font font = widget->Look().Font;
        font.Name = small ? platform::SerifFont : platform::SansFont;
        font.Size = small ? 6 : 8;
        font.PixelHeight = 0;
        widget->SetFont(font);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace dialogs
