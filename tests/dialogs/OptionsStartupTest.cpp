// The options window's initialisation: from the stored texts to the controls' states and the
// lasting effects on the running clock.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dialogs/DialogFixture.h"

namespace {

using testing_support::CountOf;
using testing_support::OptionsWidget;
using testing_support::RunningProgram;
using testing_support::TempConfig;

// One start of a program: the stored texts, the control states they must give, and the settings
// and window calls that remain. Controls and settings are listed apart because they may differ.
// The rows are filled in by position, so a field added or moved here means changing every row.
struct StartCase {
  const char* Title;
  const shell::ProgramTable* Table;
  std::string Store;  // "Name"="Text" lines
  // Controls.
  std::vector<std::pair<const char*, bool>> Boxes;
  // The box keeps to its range of 4 to 32 even where LEDSize does not: a stored 100 shows as "32"
  // while the setting stays 100.
  const char* SpinText;
  // The selected item, or -1 for no selection. A stored 5 selects 2, the last item, and a stored
  // -1 selects nothing.
  int ZOrder;
  // A stored mode that the group does not offer selects item 0 but stays in the setting: Back 7
  // gives choice 0 and Back 7.
  int BackChoice;
  // Settings and window calls afterwards.
  std::vector<std::pair<bool core::Settings::*, bool>> Flags;
  int LEDSize;
  int OnTop;
  // Ends as 3 or 4, the two values the checkbox stands for; a stored 7 becomes 4 with the box
  // checked.
  int Military;
  int Back;
  bool TaskbarHidden;
  // These two counts show whether start-up applied the stacking mode. Lumatick with OnTop 0
  // expects two KeepAbove calls and with OnTop -1 none of either kind, while Lumatick3 with OnTop
  // 1 makes no call at all.
  int TopMostCalls;    // of the clock window, during start-up
  int NoTopMostCalls;
};

// Builds one line of the store, such as "LEDSize"="2" with its line end, so calls can be joined
// with +. Nothing is escaped, so a text must not contain a quotation mark.
std::string Line(const char* name, const char* text) { return std::string("\"") + name + "\"=\"" + text + "\"\n"; }

// The flags do not read odd texts alike. PMLite "yes" and Seconds "junk" count as on, while
// UpperDisplay "yes" and Hide "yes" count as off. Sizes differ by program: a stored 2 becomes 4 in
// Lumatick, but in Lumatick3 only the box shows 4 and the setting keeps 2. A row with empty lists
// leaves the boxes or flags unchecked and tests only the single values.
const StartCase Cases[] = {
    {"Lumatick defaults", &programs::LumatickTable, "",
     {{"MoveableBox", true}, {"ColonsBox", true}, {"UpperTimeBox", true}, {"PmLightBox", true}, {"SecondsBox", true},
      {"MilitaryBox", false}, {"HideBox", false}, {"LeastTopBox", false}},
     "16", 1, 0,
     {{&core::Settings::Moveable, true}, {&core::Settings::Colons, true}, {&core::Settings::UpperDisplay, true},
      {&core::Settings::Seconds, true}, {&core::Settings::PMLite, true}},
     16, 1, 3, 0, false, 0, 2},
    {"Lumatick small size is brought to 4, flags from their texts", &programs::LumatickTable,
     Line("LEDSize", "2") + Line("Seconds", "false") + Line("PMLite", "yes") + Line("Moveable", "false") +
         Line("Colons", "false") + Line("UpperDisplay", "yes"),
     {{"MoveableBox", false}, {"ColonsBox", false}, {"UpperTimeBox", false}, {"PmLightBox", true}, {"SecondsBox", false}},
     "4", 1, 0,
     {{&core::Settings::Moveable, false}, {&core::Settings::Colons, false}, {&core::Settings::UpperDisplay, false},
      {&core::Settings::Seconds, false}, {&core::Settings::PMLite, true}},
     4, 1, 3, 0, false, 0, 2},
    {"Lumatick large size stays as stored", &programs::LumatickTable, Line("LEDSize", "100"), {}, "32", 1, 0, {}, 100, 1,
     3, 0, false, 0, 2},
    {"Lumatick OnTop above the choices selects Bottom", &programs::LumatickTable, Line("OnTop", "5"), {}, "16", 2, 0,
     {}, 16, 2, 3, 0, false, 0, 1},
    {"Lumatick OnTop below 0 selects nothing", &programs::LumatickTable, Line("OnTop", "-1"), {}, "16", -1, 0, {}, 16,
     -1, 3, 0, false, 0, 0},
    {"Lumatick OnTop 0 is applied again", &programs::LumatickTable, Line("OnTop", "0"), {}, "16", 0, 0, {}, 16, 0, 3,
     0, false, 2, 0},
    {"Lumatick Military 7 ends as 4, Hide hides the taskbar entry, bitmap background", &programs::LumatickTable,
     Line("Military", "7") + Line("Hide", "true") + Line("LeastTop", "true") + Line("Back", "1"),
     {{"MilitaryBox", true}, {"HideBox", true}, {"LeastTopBox", true}}, "16", 1, 1,
     {{&core::Settings::Hide, true}, {&core::Settings::LeastTop, true}}, 16, 1, 4, 1, true, 0, 2},
    {"Lumatick Hide other than true stays off, unknown background mode", &programs::LumatickTable,
     Line("Hide", "yes") + Line("Back", "7"), {{"HideBox", false}}, "16", 1, 0, {{&core::Settings::Hide, false}}, 16,
     1, 3, 7, false, 0, 2},
    {"Lumatick2 flags from their texts", &programs::Lumatick2Table,
     Line("Seconds", "junk") + Line("PMLite", "false") + Line("Military", "4"),
     {{"MoveableBox", true}, {"PmLightBox", false}, {"SecondsBox", true}, {"MilitaryBox", true}}, "16", 1, 0,
     {{&core::Settings::Seconds, true}, {&core::Settings::PMLite, false}, {&core::Settings::Moveable, true}}, 16, 1, 4,
     0, false, 0, 2},
    {"Lumatick3 Seconds on and Vertical off keep their values", &programs::Lumatick3Table,
     Line("Seconds", "true") + Line("Vertical", "false"),
     {{"MoveableBox", true}, {"SecondsBox", true}, {"VerticalBox", false}, {"SmallFontsBox", false}, {"MilitaryBox", false}}, "16",
     1, 0, {{&core::Settings::Seconds, true}, {&core::Settings::Vertical, false}, {&core::Settings::Moveable, true}},
     16, 1, 3, 0, false, 0, 0},
    {"Lumatick3 size box acts only while shown", &programs::Lumatick3Table, Line("LEDSize", "2"), {}, "4", 1, 0, {}, 2,
     1, 3, 0, false, 0, 0},
    {"Lumatick3 OnTop 1 applies nothing", &programs::Lumatick3Table, Line("OnTop", "1"), {}, "16", 1, 0, {}, 16, 1, 3,
     0, false, 0, 0},
    {"Lumatick3 OnTop 2 is applied", &programs::Lumatick3Table, Line("OnTop", "2") + Line("Military", "7"),
     {{"MilitaryBox", true}}, "16", 2, 0, {}, 16, 2, 4, 0, false, 0, 1},
    {"Lumatick3 background mode it does not offer", &programs::Lumatick3Table,
     Line("Back", "2") + Line("Moveable", "false") + Line("Vertical", "true"),
     {{"MoveableBox", false}, {"VerticalBox", true}}, "16", 1, 0,
     {{&core::Settings::Moveable, false}, {&core::Settings::Vertical, true}}, 16, 1, 3, 2, false, 0, 0},
};

// The clock is never run here: everything checked is already in place once the program has been
// constructed.
TEST(OptionsStartup, StoredTextsGiveTheControlsAndTheLastingEffects) {
  for (const StartCase& c : Cases) {
    SCOPED_TRACE(c.Title);
    TempConfig config;
    // Has to come before the program is constructed, as that is when the stored texts are read.
    // The table's name selects the store.
    config.WriteStore(c.Table->Name, c.Store);
    RunningProgram run(*c.Table, config);
    programs::Program& program = *run.program;
    // Read after start-up, so these are the values that the controls' initialisation left behind,
    // which need not be the stored ones.
    const core::Settings& settings = run.Clock().Settings();

    for (const auto& [name, on] : c.Boxes) EXPECT_EQ(OptionsWidget<platform::CheckBox>(program, name).Checked(), on) << name;
    EXPECT_EQ(OptionsWidget<platform::SpinEdit>(program, "LampSizeBox").Text(), c.SpinText);
    EXPECT_EQ(OptionsWidget<platform::RadioGroup>(program, "StackingGroup").ItemIndex(), c.ZOrder);
    EXPECT_EQ(OptionsWidget<platform::RadioGroup>(program, "BackgroundGroup").ItemIndex(), c.BackChoice);

    for (const auto& [flag, on] : c.Flags) EXPECT_EQ(settings.*flag, on);
    EXPECT_EQ(settings.LEDSize, c.LEDSize);
    EXPECT_EQ(core::NumberOf(settings.OnTop), c.OnTop);
    EXPECT_EQ(core::NumberOf(settings.Military), c.Military);
    EXPECT_EQ(core::NumberOf(settings.Back), c.Back);
    EXPECT_EQ(run.Clock().ClockForm().SkipTaskbar(), c.TaskbarHidden);
    // The calls are not cleared beforehand, so the counts cover all of start-up.
    auto calls = run.system.CallsOf("Form1");
    EXPECT_EQ(CountOf(calls, "Restack(KeepAbove)"), c.TopMostCalls);
    EXPECT_EQ(CountOf(calls, "Restack(StopKeepingAbove)"), c.NoTopMostCalls);
    // Unusable texts such as "junk" or an OnTop of 5 must be taken without an error.
    EXPECT_TRUE(run.system.Errors().empty());
  }
}

// The path contains a space and must reach both the edit box and the setting whole.
TEST(OptionsStartup, PicturePathIsShownInTheEditBox) {
  TempConfig config;
  config.WriteStore("Lumatick", "\"Picture\"=\"/home/me/pics/clock face.bmp\"\n");
  RunningProgram run(programs::LumatickTable, config);
  EXPECT_EQ(OptionsWidget<platform::EditBox>(*run.program, "PicturePathBox").Text(), "/home/me/pics/clock face.bmp");
  EXPECT_EQ(run.Clock().Settings().Picture, "/home/me/pics/clock face.bmp");
}

// The font is switched during start-up, without the window being shown or activated. LeastTopBox
// is looked at, not the Small Fonts box itself, to show that other controls change too; its colour
// stays clAqua.
TEST(OptionsStartup, StripClockWithSmallFontsSwitchesTheDialogFont) {
  TempConfig config;
  config.WriteStore("Lumatick3", "\"SmallFont\"=\"true\"\n");
  RunningProgram run(programs::Lumatick3Table, config);
  EXPECT_TRUE(OptionsWidget<platform::CheckBox>(*run.program, "SmallFontsBox").Checked());
  const platform::Font& font = OptionsWidget<platform::CheckBox>(*run.program, "LeastTopBox").Look().Font;
  EXPECT_EQ(font.Name, platform::SerifFont);
  EXPECT_EQ(font.Size, 6);
  EXPECT_EQ(font.Color, core::clAqua);
}

// Checked after a second of running, so that neither the start nor the first moments of the clock
// bring the options window up.
TEST(OptionsStartup, TheWindowStartsHiddenWithoutATaskbarEntry) {
  for (const shell::ProgramTable* table : {&programs::LumatickTable, &programs::Lumatick2Table, &programs::Lumatick3Table}) {
    SCOPED_TRACE(table->Name);
    TempConfig config;
    RunningProgram run(*table, config);
    run.StartAndRun(1000);
    EXPECT_FALSE(run.program->Options().Form().Visible());
    EXPECT_TRUE(run.program->Options().Form().SkipTaskbar());
  }
}

}  // namespace
