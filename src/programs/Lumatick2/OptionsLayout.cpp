// The options window of the binary lamp clock.
#include <string_view>
#include <vector>

#include "programs/Layouts.h"

namespace programs {

namespace {

// The BCD clock's window without "Colons" and "Upper time", and five controls moved.
std::span<const dialogs::ControlSpec> Controls() {
  // Built on the first call, which comes while globals are still being initialised, and kept for
  // the rest of the program. The span handed out owns nothing, so this vector must stay alive and
  // unchanged.
  static const std::vector<dialogs::ControlSpec> controls = [] {
    struct Move {
      std::string_view Name;
      int Left, Top;
    };
    // Controls are matched by name, and an entry that matches none has no effect, so a control
    // renamed in the BCD list must be renamed here too. Only the position is replaced: SpinEdit7
    // goes to 166, 139, just 15 below Label1, and keeps everything else.
    constexpr Move moves[] = {
        {"CheckBox5", 8, 104}, {"Panel7", 80, 92}, {"Panel6", 152, 92}, {"Label1", 166, 124}, {"SpinEdit7", 166, 139}};
    std::vector<dialogs::ControlSpec> result;
    // Each control is taken by value, so moving it leaves the BCD clock's own list as it was.
    for (dialogs::ControlSpec control : LumatickControls()) {
      std::string_view name = control.Name;
      // Left out before the moves are looked up; the remaining controls keep the order of the BCD
      // list.
      if (name == "CheckBox4" || name == "CheckBox1") continue;
      for (const Move& move : moves)
        if (name == move.Name) {
          control.Left = move.Left;
          control.Top = move.Top;
        }
      result.push_back(control);
    }
    return result;
  }();
  return controls;
}

}  // namespace

// Controls is a view of the static vector above and not a copy. The layout is reached through
// OptionsLayoutFor, by the name in Lumatick2Table.
const dialogs::OptionsLayout Lumatick2Options{
    .Window = {"Form3", "Lumatick Options V1.7", 175, 138, 215, 251, true, core::clMaroon},
    .Controls = Controls(),
    .FlagsFromTexts = true,
    .ActsOnlyWhileShown = false,
    .RedrawRepaints = 2,
    .BrowseWithFileDialog = false,
    .Browser = {"Form4", "Browse for Pic", 200, 108, 162, 243, true, core::clMaroon},
};

}  // namespace programs
