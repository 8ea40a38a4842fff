// The options window of the strip lamp clock. Controls of the "Colors " group are placed at the
// group's left and top (8, 8) plus their place in the group.
#include "programs/Layouts.h"
#include "programs/OptionsFonts.h"

namespace programs {

namespace {

using dialogs::ControlSpec;
using dialogs::Role;
using platform::WidgetKind;
using namespace options;

// Left and Top count from the window's client corner for all rows, so LedOnInButton at (72, 24) is
// at (64, 16) inside the "Colors " group, and moving that group means moving its rows as well. The
// rows must stay inside the 216 x 252 client area: the right edges reach at most 144 + 65 = 209
// and the lowest edge is 222 + 21 = 243. Check boxes are 17 high but 16 apart, so neighbours share
// one pixel row (88 + 17 = 105, the next starts at 104). The labels and the "Colors " box have no
// Role; every control the user can operate has one. Fields not named keep ControlSpec's defaults.
constexpr ControlSpec Controls[] = {
    {.Kind = WidgetKind::GroupBox, .Name = "ColoursGroup", .Caption = "Colors ", .Left = 8, .Top = 8, .Width = 129, .Height = 73, .Font = Yellow},
    {.Kind = WidgetKind::Label, .Name = "LedInnerLabel", .Caption = "LED Inner", .Left = 17, .Top = 26, .Width = 46, .Height = 13, .Font = Aqua, .Background = DarkGreen},
    {.Kind = WidgetKind::Button, .Name = "LedOnInButton", .Caption = "on", .Left = 72, .Top = 24, .Width = 25, .Height = 15, .Role = Role::LedOnIn},
    {.Kind = WidgetKind::Button, .Name = "LedOffInButton", .Caption = "off", .Left = 104, .Top = 24, .Width = 28, .Height = 15, .Role = Role::LedOffIn},
    {.Kind = WidgetKind::Label, .Name = "LedOuterLabel", .Caption = "LED Outter", .Left = 16, .Top = 42, .Width = 52, .Height = 13, .Font = Aqua, .Background = DarkGreen},
    {.Kind = WidgetKind::Button, .Name = "LedOnOutButton", .Caption = "on", .Left = 72, .Top = 40, .Width = 25, .Height = 15, .Role = Role::LedOnOut},
    {.Kind = WidgetKind::Button, .Name = "LedOffOutButton", .Caption = "off", .Left = 104, .Top = 40, .Width = 28, .Height = 15, .Role = Role::LedOffOut},
    {.Kind = WidgetKind::Label, .Name = "HighlightsLabel", .Caption = "Highlights", .Left = 16, .Top = 58, .Width = 47, .Height = 13, .Font = Aqua, .Background = DarkGreen},
    {.Kind = WidgetKind::Button, .Name = "HighlightOnButton", .Caption = "on", .Left = 72, .Top = 56, .Width = 25, .Height = 15, .Role = Role::HighLightOn},
    {.Kind = WidgetKind::Button, .Name = "HighlightOffButton", .Caption = "off", .Left = 104, .Top = 56, .Width = 28, .Height = 15, .Role = Role::HighLightOff},
    {.Kind = WidgetKind::RadioGroup, .Name = "StackingGroup", .Caption = "Z Order ", .Left = 144, .Top = 8, .Width = 65, .Height = 73, .Font = Yellow, .Initial = 1, .Items = {"Top", "None", "Bottom"}, .Role = Role::ZOrder},
    {.Kind = WidgetKind::CheckBox, .Name = "MoveableBox", .Caption = "Movable", .Left = 8, .Top = 88, .Width = 65, .Height = 17, .Font = Aqua, .Initial = 1, .Role = Role::Movable},
    {.Kind = WidgetKind::CheckBox, .Name = "VerticalBox", .Caption = "Vertical", .Left = 8, .Top = 104, .Width = 57, .Height = 17, .Font = Aqua, .Initial = 0, .Role = Role::Vertical},
    {.Kind = WidgetKind::CheckBox, .Name = "SecondsBox", .Caption = "Seconds", .Left = 8, .Top = 120, .Width = 65, .Height = 17, .Font = Aqua, .Initial = 1, .Role = Role::Seconds},
    {.Kind = WidgetKind::CheckBox, .Name = "MilitaryBox", .Caption = "Military", .Left = 80, .Top = 104, .Width = 57, .Height = 17, .Font = Aqua, .Initial = 0, .Role = Role::Military},
    {.Kind = WidgetKind::CheckBox, .Name = "HideBox", .Caption = "Hide", .Left = 8, .Top = 136, .Width = 49, .Height = 17, .Font = Aqua, .Initial = 0, .Role = Role::Hide},
    {.Kind = WidgetKind::CheckBox, .Name = "LeastTopBox", .Caption = "LeastTop", .Left = 80, .Top = 120, .Width = 65, .Height = 17, .Font = Aqua, .Initial = 0, .Role = Role::LeastTop},
    {.Kind = WidgetKind::CheckBox, .Name = "SmallFontsBox", .Caption = "Small Fonts", .Left = 80, .Top = 136, .Width = 73, .Height = 17, .Font = Aqua, .Initial = 0, .Role = Role::SmallFonts},
    {.Kind = WidgetKind::PanelButton, .Name = "RedrawButton", .Caption = "Redraw", .Left = 80, .Top = 88, .Width = 49, .Height = 17, .Font = Lime, .Background = DarkGreen, .Bevel = 3, .Role = Role::Redraw},
    {.Kind = WidgetKind::PanelButton, .Name = "RestoreButton", .Caption = "Restore", .Left = 152, .Top = 88, .Width = 49, .Height = 17, .Font = Lime, .Background = core::clGreen, .Bevel = 3, .Role = Role::Restore},
    {.Kind = WidgetKind::Label, .Name = "SizeLabel", .Caption = "Size", .Left = 166, .Top = 124, .Width = 20, .Height = 13, .Font = Lime},
    {.Kind = WidgetKind::SpinEdit, .Name = "LampSizeBox", .Left = 166, .Top = 139, .Width = 35, .Height = 22, .Font = Plain, .Initial = 32, .MinValue = 4, .MaxValue = 32, .Role = Role::Size},
    {.Kind = WidgetKind::RadioGroup, .Name = "BackgroundGroup", .Caption = "Background ", .Left = 8, .Top = 160, .Width = 89, .Height = 57, .Font = Yellow, .Initial = 0, .Items = {"Color", "Bitmap"}, .Role = Role::Background},
    {.Kind = WidgetKind::Button, .Name = "BackgroundColourButton", .Left = 72, .Top = 174, .Width = 12, .Height = 12, .Role = Role::Backgrnd},
    {.Kind = WidgetKind::PanelButton, .Name = "ExitButton", .Caption = "EXIT", .Left = 104, .Top = 162, .Width = 41, .Height = 17, .Font = Red, .Background = DarkPurple, .Bevel = 2, .Role = Role::Exit},
    {.Kind = WidgetKind::Label, .Name = "CustomBitmapLabel", .Caption = " Custom Bitmap", .Left = 104, .Top = 183, .Width = 81, .Height = 15, .Font = Fuchsia, .Background = core::clBlack, .Centered = true},
    {.Kind = WidgetKind::Button, .Name = "BrowseButton", .Caption = "Browse", .Left = 104, .Top = 200, .Width = 81, .Height = 17, .Role = Role::Browse},
    {.Kind = WidgetKind::Button, .Name = "HelpButton", .Caption = "?", .Left = 192, .Top = 202, .Width = 17, .Height = 17, .Font = Plain, .Focused = true, .Role = Role::Help},
    {.Kind = WidgetKind::Edit, .Name = "PicturePathBox", .Left = 8, .Top = 222, .Width = 201, .Height = 21, .Role = Role::Picture},
};

}  // namespace

// An ordinary framed window of outer size 224 x 279, centred: its client area is 216 x 252.
const dialogs::OptionsLayout Lumatick3Options{
    .Window = {"Form4", "Stripwick", -1, -1, 216, 252, false, DarkGreen},
    .Controls = Controls,
    .Browser = {},  // "Browse" runs the file open dialog
};

}  // namespace programs
