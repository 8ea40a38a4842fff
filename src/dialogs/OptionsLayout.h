#pragma once
#include <array>
#include <span>

#include "core/Color.h"
#include "platform/Widgets.h"

namespace dialogs {

// What a control of the options window does; the dialog binds its handler by this, so the
// same control name may mean different things in different programs.
enum class Role {
  None,
  // check boxes
  Movable, Colons, UpperTime, PmLight, Seconds, Military, Hide, LeastTop, Vertical, SmallFonts,
  // the lamp size, stacking mode, background mode and picture path
  Size, ZOrder, Background, Picture,
  // colour buttons, by the setting they change
  LedOnIn, LedOffIn, LedOnOut, LedOffOut, HighLightOn, HighLightOff, Backgrnd,
  // actions
  Restore, Redraw, Exit, Help, Browse,
};

// A font as the layout gives it: a non-zero pixel height (character height) wins over the size.
struct FontSpec {
  const char* Face = platform::SansFont;
  int PixelHeight = 11;
  int Size = 8;
  core::Color Color = core::clBlack;
  bool Bold = false;
};

// One control. Bounds are absolute client coordinates of the window.
struct ControlSpec {
  platform::WidgetKind Kind;
  const char* Name;
  const char* Caption = "";
  int Left = 0, Top = 0, Width = 0, Height = 0;
  FontSpec Font = {};
  core::Color Background = core::clNone;
  int Bevel = 0;
  bool Centered = false;
  // Check box: 0 off, 1 on; radio group: the selected index (-1 none); spin box: the value.
  int Initial = 0;
  std::array<const char*, 3> Items = {};  // radio group choices; unused ones null
  int MinValue = 0, MaxValue = 0;         // spin box
  bool Focused = false;                   // has the keyboard focus when the window opens
  dialogs::Role Role = Role::None;
};

// A dialog window: caption, frame, client size, background and first place (a negative
// left or top is centred on the screen).
struct DialogWindowSpec {
  const char* Name;
  const char* Caption;
  int Left, Top, ClientWidth, ClientHeight;
  bool ToolWindow;  // small caption with a close box, fixed size; otherwise a resizable window
  core::Color Background;
};

// The options window of one program, and the picture browser it opens.
struct OptionsLayout {
  DialogWindowSpec Window;
  std::span<const ControlSpec> Controls;
  // The picture browser that "Browse" opens; without one (no Name), "Browse" runs the file
  // open dialog.
  DialogWindowSpec Browser;
};

}  // namespace dialogs
