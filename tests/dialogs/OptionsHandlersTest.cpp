// The options window's controls: what each one changes and what it repaints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogs/DialogFixture.h"
#include "platform/Environment.h"

namespace {

using testing_support::CountOf;
using testing_support::OptionsWidget;
using testing_support::Repaints;
using testing_support::RunningProgram;
using testing_support::TempConfig;

// Goes through SetChecked with the opposite of the current state, so each call is a real change
// whatever state the box started in.
void Toggle(platform::CheckBox& box) { box.SetChecked(!box.Checked()); }

// Every row gets its own TempConfig and RunningProgram, so neither a setting nor a recorded call
// carries over to the next row. The same control name can appear for several programs, as
// SecondsBox does, because each program has its own table and is checked on its own.
TEST(OptionsCheckBoxes, EachSetsItsSettingAndRepaintsAsListed) {
  struct Case {
    const shell::ProgramTable* Table;
    const char* Box;
    // A pointer to member lets a row name the flag it expects to change; the test reads it from
    // the running clock with Settings().*c.Setting.
    bool core::Settings::*Setting;
    // Repaints for one toggle, not for the pair. MoveableBox and HideBox expect 0: they change
    // their setting without a redraw of the face.
    int RepaintsWhenShown;
  } cases[] = {
      {&programs::LumatickTable, "MoveableBox", &core::Settings::Moveable, 0},
      {&programs::LumatickTable, "SecondsBox", &core::Settings::Seconds, 1},
      {&programs::LumatickTable, "PmLightBox", &core::Settings::PMLite, 1},
      {&programs::LumatickTable, "ColonsBox", &core::Settings::Colons, 1},
      {&programs::LumatickTable, "LeastTopBox", &core::Settings::LeastTop, 1},
      {&programs::LumatickTable, "HideBox", &core::Settings::Hide, 0},
      {&programs::Lumatick2Table, "PmLightBox", &core::Settings::PMLite, 1},
      {&programs::Lumatick2Table, "SecondsBox", &core::Settings::Seconds, 1},
      {&programs::Lumatick3Table, "VerticalBox", &core::Settings::Vertical, 1},
      {&programs::Lumatick3Table, "SecondsBox", &core::Settings::Seconds, 1},
      {&programs::Lumatick3Table, "LeastTopBox", &core::Settings::LeastTop, 1},
      {&programs::Lumatick3Table, "MoveableBox", &core::Settings::Moveable, 0},
      {&programs::Lumatick3Table, "HideBox", &core::Settings::Hide, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Table->Name) + " " + c.Box);
    TempConfig config;
    RunningProgram run(*c.Table, config);
    run.StartAndRun(1000);
    // The options window has to be shown first: the strip clock's SecondsBox causes no repaint
    // while it is hidden, so the Lumatick3 rows that expect 1 would count 0.
    run.program->Options().Show();
    auto& box = OptionsWidget<platform::CheckBox>(*run.program, c.Box);
    // Two toggles cover both directions, on to off and off to on. The calls are cleared inside the
    // loop, so a repaint of the first toggle can't hide one missing from the second.
    for (int click = 0; click < 2; ++click) {
      run.system.ClearCalls();
      Toggle(box);
      EXPECT_EQ(run.Clock().Settings().*c.Setting, box.Checked());
      EXPECT_EQ(Repaints(run.system), c.RepaintsWhenShown);
    }
  }
}

// With the window hidden, the toggle still switches Seconds off but draws nothing; once it is
// shown, the same toggle repaints. The calls are cleared only once, so the final count of 1 also
// proves that Show() itself adds no repaint.
TEST(OptionsCheckBoxes, StripClockRepaintsOnlyWhileTheWindowIsShown) {
  TempConfig config;
  RunningProgram run(programs::Lumatick3Table, config);
  run.StartAndRun(1000);
  run.system.ClearCalls();
  auto& seconds = OptionsWidget<platform::CheckBox>(*run.program, "SecondsBox");
  Toggle(seconds);
  EXPECT_FALSE(run.Clock().Settings().Seconds);
  EXPECT_EQ(Repaints(run.system), 0);
  run.program->Options().Show();
  Toggle(seconds);
  EXPECT_EQ(Repaints(run.system), 1);
}

// Checking the box must remove only the taskbar entry: the clock window stays visible. The options
// window is never shown here, so the handler has to work while it is hidden.
TEST(OptionsCheckBoxes, HideTakesTheTaskbarEntryAwayAndBack) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(1000);
  auto& hide = OptionsWidget<platform::CheckBox>(*run.program, "HideBox");
  hide.SetChecked(true);
  EXPECT_TRUE(run.Clock().ClockForm().SkipTaskbar());
  EXPECT_TRUE(run.Clock().ClockForm().Visible());
  hide.SetChecked(false);
  EXPECT_FALSE(run.Clock().ClockForm().SkipTaskbar());
}

// The box maps unchecked to 3 and checked to 4, and the clock window takes its new height at once,
// without a tick in between.
TEST(OptionsCheckBoxes, MilitarySwitchesBetween3And4AndRepaints) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(1000);
  // Stops the test unless the clock starts at 3, because checking the box would otherwise not be
  // shown to change anything.
  ASSERT_EQ(core::NumberOf(run.Clock().Settings().Military), 3);
  auto& military = OptionsWidget<platform::CheckBox>(*run.program, "MilitaryBox");
  run.system.ClearCalls();
  military.SetChecked(true);
  EXPECT_EQ(core::NumberOf(run.Clock().Settings().Military), 4);
  EXPECT_EQ(run.Clock().ClockForm().ClientHeight(), 88 + 17);  // 24-hour face: Round(5.5 x 16) plus the strip
  military.SetChecked(false);
  EXPECT_EQ(core::NumberOf(run.Clock().Settings().Military), 3);
  // The height goes back to 72, which is 4.5 x 16 at the default lamp size, plus the 17 pixels of
  // the strip.
  EXPECT_EQ(run.Clock().ClockForm().ClientHeight(), 72 + 17);
  // The calls were cleared before the first switch and not since, so this is the sum for both
  // switches.
  EXPECT_EQ(Repaints(run.system), 2);
}

// Hiding the strip shrinks the clock window by the strip's 17 pixels, from 89 to 72, and showing
// it again brings both the height and the earlier font back.
TEST(OptionsUpperTime, HidesAndShowsTheStripAndKeepsItsFont) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(1000);
  // Needed for the checkbox to act on the strip: while the options window is hidden, the handler
  // only repaints and leaves the setting and the strip alone.
  run.program->Options().Show();
  platform::Panel& strip = *run.StripPanel();
  // Held by value, not by reference, so the comparison at the end is with the font from before the
  // strip was hidden and not with the strip's current one.
  const platform::Font startFont = strip.Font();
  EXPECT_EQ(startFont.Name, "Unknown");
  auto& upper = OptionsWidget<platform::CheckBox>(*run.program, "UpperTimeBox");

  run.system.ClearCalls();
  upper.SetChecked(false);
  EXPECT_FALSE(run.Clock().Settings().UpperDisplay);
  EXPECT_FALSE(strip.Visible());
  EXPECT_EQ(run.OneWindow().StripHeight(), 0);
  EXPECT_EQ(run.Clock().ClockForm().ClientHeight(), 72);
  EXPECT_EQ(Repaints(run.system), 1);

  upper.SetChecked(true);
  EXPECT_TRUE(run.Clock().Settings().UpperDisplay);
  EXPECT_TRUE(strip.Visible());
  EXPECT_EQ(run.OneWindow().StripHeight(), 17);
  EXPECT_EQ(run.Clock().ClockForm().ClientHeight(), 89);
  EXPECT_EQ(strip.Font(), startFont);
  // Cumulative since the single ClearCalls: one repaint for hiding and one for showing.
  EXPECT_EQ(Repaints(run.system), 2);
}

// The stored text hides the strip before the clock runs. When the box then brings it back, the
// font is SansFont at 11 pixels, not the "Unknown" font of a strip that was visible from the
// start, so the two start-up paths must stay apart.
TEST(OptionsUpperTime, StripHiddenAtStartUpComesBackInItsDesignFont) {
  TempConfig config;
  config.WriteStore("Lumatick", "\"UpperDisplay\"=\"false\"\n");
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(1000);
  run.program->Options().Show();
  OptionsWidget<platform::CheckBox>(*run.program, "UpperTimeBox").SetChecked(true);
  const platform::Font& font = run.StripPanel()->Font();
  EXPECT_TRUE(run.StripPanel()->Visible());
  EXPECT_EQ(font.Name, platform::SansFont);
  EXPECT_EQ(font.PixelHeight, 11);
}

// The box ends up unchecked while UpperDisplay stays true and the strip stays visible, so control
// and setting can differ after a change made with the window hidden. The one repaint still
// happens.
TEST(OptionsUpperTime, WhileTheWindowIsHiddenOnlyRepaints) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(1000);
  run.system.ClearCalls();
  OptionsWidget<platform::CheckBox>(*run.program, "UpperTimeBox").SetChecked(false);
  EXPECT_TRUE(run.Clock().Settings().UpperDisplay);
  EXPECT_TRUE(run.StripPanel()->Visible());
  EXPECT_EQ(Repaints(run.system), 1);
}

// Each change of the text reaches LEDSize at once, without limits from above: 40 is stored as 40.
// Only the loss of focus brings the text back into the box's range, and the corrected text then
// sets LEDSize again, to 32. The options window stays hidden throughout, which does not hold this
// clock's size box back.
TEST(OptionsSize, TypedNumbersHoldUntilTheBoxLosesTheFocus) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(1000);
  auto& size = OptionsWidget<platform::SpinEdit>(*run.program, "LampSizeBox");
  run.system.ClearCalls();
  size.SetText("40");
  EXPECT_EQ(run.Clock().Settings().LEDSize, 40);
  size.FocusLost();
  EXPECT_EQ(size.Text(), "32");
  EXPECT_EQ(run.Clock().Settings().LEDSize, 32);
  // A text that is no number counts as the smallest size, 4, and so does one too large for a
  // 32-bit integer, such as 99999999999. Neither may leave the clock with a size of 0.
  size.SetText("ab");
  EXPECT_EQ(run.Clock().Settings().LEDSize, 4);
  size.SetText("99999999999");
  EXPECT_EQ(run.Clock().Settings().LEDSize, 4);
  size.SetText("20");
  // A step starts from the typed number and passes through the same handler as typing, so 20
  // becomes 21 in the setting as well.
  size.Step(1);
  EXPECT_EQ(run.Clock().Settings().LEDSize, 21);
  // A new size shows at the next repaint, not before.
  EXPECT_EQ(Repaints(run.system), 0);
  // Running the clock on gives it the repaint that picks up size 21; until then the window keeps
  // its old width.
  run.system.Advance(2000);
  EXPECT_EQ(run.Clock().ClockForm().ClientWidth(), 136);
}

// Unlike the other clock's size box, this one ignores changes while the options window is hidden:
// 20 leaves LEDSize at 16. After Show() the text 24 is used and not 20 again, so that it differs
// from what the box already holds.
TEST(OptionsSize, StripClockTakesChangesOnlyWhileShown) {
  TempConfig config;
  RunningProgram run(programs::Lumatick3Table, config);
  run.StartAndRun(1000);
  auto& size = OptionsWidget<platform::SpinEdit>(*run.program, "LampSizeBox");
  size.SetText("20");
  EXPECT_EQ(run.Clock().Settings().LEDSize, 16);
  run.program->Options().Show();
  size.SetText("24");
  EXPECT_EQ(run.Clock().Settings().LEDSize, 24);
}

// Every value Restore touches, and four that it must not touch, are first moved away from their
// defaults; otherwise an untouched value could not be told from a restored one.
TEST(OptionsRestore, BringsBackTheDefaultColoursAndSizeOnly) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(1000);
  programs::Program& program = *run.program;
  // A reference to the live settings, so the checks after the click read the new values without
  // fetching them again.
  const core::Settings& settings = run.Clock().Settings();
  // 0x00123456 is none of the seven defaults expected below, so each colour that matches
  // afterwards was really set by the button.
  for (core::Color core::Settings::*colour :
       {&core::Settings::Backgrnd, &core::Settings::LedOnIn, &core::Settings::LedOnOut, &core::Settings::LedOffIn,
        &core::Settings::LedOffOut, &core::Settings::HighLightOn, &core::Settings::HighLightOff})
    run.Clock().SetColour(colour, 0x00123456);
  // The size is to be restored, from 27 to 16; the four changes after it, background mode, picture
  // path, seconds and stacking, are to survive the click.
  OptionsWidget<platform::SpinEdit>(program, "LampSizeBox").SetText("27");
  OptionsWidget<platform::RadioGroup>(program, "BackgroundGroup").SetItemIndex(1);
  OptionsWidget<platform::EditBox>(program, "PicturePathBox").SetText("/tmp/face.bmp");
  OptionsWidget<platform::CheckBox>(program, "SecondsBox").SetChecked(false);
  OptionsWidget<platform::RadioGroup>(program, "StackingGroup").SetItemIndex(0);
  // Drops whatever the preparation recorded, so the count of 1 below belongs to the Restore click
  // alone.
  run.system.ClearCalls();

  OptionsWidget<platform::Button>(program, "RestoreButton").Click();
  EXPECT_EQ(settings.Backgrnd, 0x00000000u);
  EXPECT_EQ(settings.LedOnIn, 0x000000FFu);
  EXPECT_EQ(settings.LedOnOut, 0x00000080u);
  EXPECT_EQ(settings.LedOffIn, 0x00000055u);
  EXPECT_EQ(settings.LedOffOut, 0x11111122u);
  EXPECT_EQ(settings.HighLightOn, 0x00FFFFFFu);
  EXPECT_EQ(settings.HighLightOff, 0x00C0C0C0u);
  EXPECT_EQ(settings.LEDSize, 16);
  // The size box has to follow the setting. If it kept 27, the window would show a size that the
  // clock no longer uses.
  EXPECT_EQ(OptionsWidget<platform::SpinEdit>(program, "LampSizeBox").Text(), "16");
  EXPECT_EQ(Repaints(run.system), 1);
  EXPECT_EQ(core::NumberOf(settings.Back), 1);
  EXPECT_EQ(settings.Picture, "/tmp/face.bmp");
  EXPECT_FALSE(settings.Seconds);
  EXPECT_EQ(core::NumberOf(settings.OnTop), 0);
}

// The click has to do three things together: put out all lamps, reset the remembered pattern to 25
// zeros and start the tick again. The zeros and the dark lamps agree with each other, and the next
// tick can then light the lamps of the time afresh.
TEST(OptionsRedraw, BlanksTheLampsWithTheTickStoppedAndRepaints) {
  struct Case {
    const shell::ProgramTable* Table;
    // Differs by program: the first two repaint twice for one click, the strip clock once.
    int Repaints;
  } cases[] = {{&programs::LumatickTable, 2}, {&programs::Lumatick2Table, 2}, {&programs::Lumatick3Table, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Table->Name);
    TempConfig config;
    RunningProgram run(*c.Table, config);
    run.StartAndRun(2500);  // past the first tick's whole-face repaint
    run.program->Options().Show();
    // Stays bound to the clock's own lamp states, so the same name shows lit lamps before the
    // click, none after it and some again after the next tick.
    const auto& states = run.Clock().LampStates();
    // Without a lit lamp here, the count of 0 after the click would prove nothing.
    ASSERT_NE(std::count(states.begin(), states.end(), 1), 0);
    // Stopped by hand for two reasons: no tick can relight a lamp between the click and the
    // checks, and Enabled() afterwards shows that the button started the timer.
    run.Clock().TickTimer().SetEnabled(false);
    run.system.ClearCalls();

    OptionsWidget<platform::Button>(*run.program, "RedrawButton").Click();
    EXPECT_EQ(std::count(states.begin(), states.end(), 1), 0);
    EXPECT_EQ(run.Clock().PrevPattern(), std::string(25, '0'));
    EXPECT_TRUE(run.Clock().TickTimer().Enabled());
    EXPECT_EQ(Repaints(run.system), c.Repaints);
    // The next tick lights the lamps of the time again.
    run.system.Advance(1100);
    EXPECT_NE(std::count(states.begin(), states.end(), 1), 0);
  }
}

// Item 0 asks for KeepAbove. Going on to item 2 first gives up that state and then moves the
// window to the bottom, in this order. The comparison is with the complete list of calls for
// Form1, so an additional call or a swapped pair fails.
TEST(OptionsZOrder, AppliesTheChosenModeWithoutARepaint) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(1000);
  auto& group = OptionsWidget<platform::RadioGroup>(*run.program, "StackingGroup");
  run.system.ClearCalls();
  group.SetItemIndex(0);
  EXPECT_EQ(core::NumberOf(run.Clock().Settings().OnTop), 0);
  EXPECT_EQ(run.system.CallsOf("Form1"), (std::vector<std::string>{"Restack(KeepAbove)"}));
  run.system.ClearCalls();
  group.SetItemIndex(2);
  EXPECT_EQ(core::NumberOf(run.Clock().Settings().OnTop), 2);
  EXPECT_EQ(run.system.CallsOf("Form1"), (std::vector<std::string>{"Restack(StopKeepingAbove)", "Restack(Bottom)"}));
}

// The picture does not exist, yet no message appears: the handlers only store the mode and the
// path, and nothing tries the file before a repaint.
TEST(OptionsBackground, ModeAndPathChangeNothingUntilTheNextRepaint) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(1000);
  run.system.ClearCalls();
  OptionsWidget<platform::RadioGroup>(*run.program, "BackgroundGroup").SetItemIndex(2);
  OptionsWidget<platform::EditBox>(*run.program, "PicturePathBox").SetText("/no/such/picture.bmp");
  EXPECT_EQ(core::NumberOf(run.Clock().Settings().Back), 2);
  EXPECT_EQ(run.Clock().Settings().Picture, "/no/such/picture.bmp");
  EXPECT_EQ(Repaints(run.system), 0);
  EXPECT_TRUE(run.system.Messages().empty());
}

// Each button is clicked twice, once with the colour dialog cancelled and once with a colour
// chosen. Both clicks repaint once, but only the second changes the setting.
TEST(OptionsColours, EachButtonOffersItsColourAndTakesTheChoice) {
  struct Case {
    const char* Button;
    core::Color core::Settings::*Setting;
    // Put into the setting before the click. Preset is the recorded dialog call this must lead to,
    // as eight hex digits: clMaroon is offered as $00000080.
    core::Color Stored;
    const char* Preset;
  } cases[] = {
      {"LedOnInButton", &core::Settings::LedOnIn, core::clRed, "ChooseColor($000000FF)"},
      {"LedOffInButton", &core::Settings::LedOffIn, 0x00000055, "ChooseColor($00000055)"},
      {"LedOnOutButton", &core::Settings::LedOnOut, core::clMaroon, "ChooseColor($00000080)"},
      {"LedOffOutButton", &core::Settings::LedOffOut, 0x00332211, "ChooseColor($00332211)"},
      {"HighlightOnButton", &core::Settings::HighLightOn, core::clWhite, "ChooseColor($00FFFFFF)"},
      {"HighlightOffButton", &core::Settings::HighLightOff, core::clSilver, "ChooseColor($00C0C0C0)"},
      // A system colour is offered as the colour it draws (button face: grey C0C0C0).
      {"BackgroundColourButton", &core::Settings::Backgrnd, core::clBtnFace, "ChooseColor($00C0C0C0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Button);
    TempConfig config;
    RunningProgram run(programs::LumatickTable, config);
    run.StartAndRun(1000);
    const core::Settings& settings = run.Clock().Settings();
    // Comes before the calls are cleared, so anything SetColour causes is not counted with the
    // click.
    run.Clock().SetColour(c.Setting, c.Stored);
    auto& button = OptionsWidget<platform::Button>(*run.program, c.Button);

    run.system.OnChooseColor = nullptr;  // cancelled
    run.system.ClearCalls();
    button.Click();
    // Cancelling must leave the stored value itself. For the background this is still clBtnFace,
    // not the grey C0C0C0 that the dialog was offered in its place.
    EXPECT_EQ(settings.*c.Setting, c.Stored);
    EXPECT_EQ(CountOf(run.system.Calls(), c.Preset), 1);
    EXPECT_EQ(Repaints(run.system), 1);

    // Plays the user's choice: the colour goes back through the reference, and true means that the
    // dialog was accepted.
    run.system.OnChooseColor = [](std::uint32_t& colour) {
      colour = 0x00102030;
      return true;
    };
    run.system.ClearCalls();
    button.Click();
    EXPECT_EQ(settings.*c.Setting, 0x00102030u);
    EXPECT_EQ(Repaints(run.system), 1);
  }
}

// The two runs make the same changes and differ only in the click on Exit, so any difference
// between their stores comes from the button.
TEST(OptionsExit, SavesTheSettingsExactlyAsANormalShutdown) {
  auto storeAfter = [](bool exitButton) {
    // Local to the lambda, so the second run does not start from what the first one saved. It is
    // declared before the program and therefore outlives it.
    TempConfig config;
    RunningProgram run(programs::LumatickTable, config);
    run.StartAndRun(1000);
    OptionsWidget<platform::SpinEdit>(*run.program, "LampSizeBox").SetText("20");
    OptionsWidget<platform::CheckBox>(*run.program, "MilitaryBox").SetChecked(true);
    if (exitButton) {
      OptionsWidget<platform::Button>(*run.program, "ExitButton").Click();
      EXPECT_TRUE(run.system.QuitRequested());
    }
    // Exit only requests the quit, so both runs still need Finish() before the store is read.
    EXPECT_EQ(run.program->Finish(), 0);
    return config.ReadStore("Lumatick");
  };
  std::string normal = storeAfter(false);
  std::string exited = storeAfter(true);
  // These two checks show that the changed values really reached the store; two stores that both
  // lack them would also be equal.
  EXPECT_NE(normal.find("\"LEDSize\"=\"20\""), std::string::npos);
  EXPECT_NE(normal.find("\"Military\"=\"4\""), std::string::npos);
  EXPECT_EQ(exited, normal);
}

// The opener is replaced by one that notes its arguments, so no viewer is started. The page is
// named after the program's table and lies in the program's own directory, for example
// Lumatick2.html. The opener's true means success, so no message may follow.
TEST(OptionsHelp, OpensTheProgramsPageAtItsContents) {
  for (const shell::ProgramTable* table : {&programs::LumatickTable, &programs::Lumatick2Table, &programs::Lumatick3Table}) {
    SCOPED_TRACE(table->Name);
    TempConfig config;
    RunningProgram run(*table, config);
    std::string page, anchor;
    run.program->Options().SetHelpOpener([&](const std::string& p, const std::string& a) {
      page = p;
      anchor = a;
      return true;
    });
    OptionsWidget<platform::Button>(*run.program, "HelpButton").Click();
    EXPECT_EQ(page, platform::OwnDirectory() + "/" + table->Name + ".html");
    EXPECT_EQ(anchor, "Contents");
    EXPECT_TRUE(run.system.Messages().empty());
  }
}

// An opener that returns false must lead to exactly one message, and it has to name the page. It
// goes to Messages(), while Errors() stays empty.
TEST(OptionsHelp, APageThatCannotBeOpenedIsReported) {
  TempConfig config;
  RunningProgram run(programs::Lumatick2Table, config);
  run.program->Options().SetHelpOpener([](const std::string&, const std::string&) { return false; });
  OptionsWidget<platform::Button>(*run.program, "HelpButton").Click();
  ASSERT_EQ(run.system.Messages().size(), 1u);
  EXPECT_NE(run.system.Messages()[0].find("Lumatick2.html"), std::string::npos);
  EXPECT_TRUE(run.system.Errors().empty());
}

TEST(OptionsHelp, EachPageHasItsContentsAnchor) {
  // Three steps up from this source file, past its name, dialogs and tests, lead to the folder
  // that holds help. Moving this file to another depth breaks the path.
  std::filesystem::path help = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "help";
  for (const char* name : {"Lumatick.html", "Lumatick2.html", "Lumatick3.html"}) {
    SCOPED_TRACE(name);
    std::ifstream in(help / name);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    // Ties the pages to the anchor "Contents" that the Help button passes. The search is for this
    // exact spelling, with double quotes.
    EXPECT_NE(text.str().find("id=\"Contents\""), std::string::npos);
  }
}

// Small fonts change the name and size of each control's font to SerifFont 6 but keep its colour;
// unchecking returns the label to SansFont 8.
TEST(OptionsDialogFont, SmallFontsSwitchesEveryControlAndActivationAppliesItAgain) {
  TempConfig config;
  RunningProgram run(programs::Lumatick3Table, config);
  run.StartAndRun(1000);
  dialogs::OptionsDialog& options = run.program->Options();
  options.Show();
  // Looks the control up afresh and returns a copy of its font, so each call sees the current
  // state. FindWidget gives nullptr for a name the form lacks, so only existing names may be
  // passed.
  auto fontOf = [&](const char* name) { return options.Form().FindWidget(name)->Look().Font; };
  OptionsWidget<platform::CheckBox>(*run.program, "SmallFontsBox").SetChecked(true);
  EXPECT_TRUE(run.Clock().Settings().SmallFont);
  for (const auto& widget : options.Form().Widgets()) {
    EXPECT_EQ(widget->Look().Font.Name, platform::SerifFont) << widget->Name();
    EXPECT_EQ(widget->Look().Font.Size, 6) << widget->Name();
  }
  EXPECT_EQ(fontOf("ExitButton").Color, core::clRed);
  EXPECT_EQ(fontOf("StackingGroup").Color, core::clYellow);

  OptionsWidget<platform::CheckBox>(*run.program, "SmallFontsBox").SetChecked(false);
  EXPECT_EQ(fontOf("LedInnerLabel").Name, platform::SansFont);
  EXPECT_EQ(fontOf("LedInnerLabel").Size, 8);
  EXPECT_EQ(fontOf("LedInnerLabel").Color, core::clAqua);

  // Changes the setting behind the checkbox's back. The font then has to come from the window's
  // activation, which reads the setting and not the box.
  run.Clock().SetFlag(&core::Settings::SmallFont, true);
  options.Form().Activated();
  EXPECT_EQ(fontOf("PicturePathBox").Name, platform::SerifFont);
}

TEST(OptionsLayouts, WindowsAndControlsOfEachProgram) {
  struct Case {
    const shell::ProgramTable* Table;
    const char* Caption;
    // A Left of -1 stands for a window centred on the 1280 x 1024 screen. For Stripwick, 216 x
    // 252, that gives (1280 - 216) / 2 = 532 and (1024 - 252) / 2 = 386.
    int Left, Top, Width, Height;
    core::Color Background;
    bool ToolWindow;
    // Compared exactly, including odd spellings and outer spaces such as "LED Outter", " Custom
    // Bitmap" and "Colors ". Tidying a caption in the program fails here.
    std::vector<std::pair<const char*, const char*>> Captions;
    std::vector<const char*> Absent;
  } cases[] = {
      {&programs::LumatickTable, "Pipwatch Options V1.7", 215, 122, 215, 251, core::clNavy, true,
       {{"ColoursGroup", "Colors"}, {"LedOuterLabel", "LED Outter"}, {"CustomBitmapLabel", " Custom Bitmap"}, {"UpperTimeBox", "Upper time"},
        {"ColonsBox", "Colons"}, {"PmLightBox", "PM light"}, {"ExitButton", "EXIT"}, {"HelpButton", "?"}},
       {}},
      {&programs::Lumatick2Table, "Lumatick Options V1.7", 175, 138, 215, 251, core::clMaroon, true,
       {{"PmLightBox", "PM light"}, {"RedrawButton", "Redraw"}, {"RestoreButton", "Restore"}},
       {"UpperTimeBox", "ColonsBox"}},
      {&programs::Lumatick3Table, "Stripwick", -1, -1, 216, 252, 0x00004000, false,
       {{"ColoursGroup", "Colors "}, {"StackingGroup", "Z Order "}, {"BackgroundGroup", "Background "}, {"VerticalBox", "Vertical"},
        {"SmallFontsBox", "Small Fonts"}},
       {"ColonsBox"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Table->Name);
    TempConfig config;
    RunningProgram run(*c.Table, config);
    platform::Form& form = run.program->Options().Form();
    EXPECT_EQ(form.Description().Caption, c.Caption);
    if (c.Left >= 0) {
      EXPECT_EQ(form.Left(), c.Left);
      EXPECT_EQ(form.Top(), c.Top);
    } else {
      EXPECT_EQ(form.Left(), (1280 - c.Width) / 2);
      EXPECT_EQ(form.Top(), (1024 - c.Height) / 2);
    }
    EXPECT_EQ(form.ClientWidth(), c.Width);
    EXPECT_EQ(form.ClientHeight(), c.Height);
    EXPECT_EQ(form.Description().Background, c.Background);
    EXPECT_EQ(form.Description().ToolWindow, c.ToolWindow);
    EXPECT_FALSE(form.Description().Borderless);
    for (const auto& [name, caption] : c.Captions) {
      // An assertion that ends the test, because the next line dereferences the control.
      ASSERT_NE(form.FindWidget(name), nullptr) << name;
      EXPECT_EQ(form.FindWidget(name)->Caption(), caption);
    }
    for (const char* name : c.Absent) EXPECT_EQ(form.FindWidget(name), nullptr) << name;
  }
}

// Bounds() counts from the window and not from the group, so moving a group shifts the expected
// numbers of the controls in it.
TEST(OptionsLayouts, ColourControlsSitInsideTheirGroup) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config);
  platform::Form& form = run.program->Options().Form();
  // "LED Outter" "off" is at 96, 32 in the group at 8, 8.
  EXPECT_EQ(form.FindWidget("LedOffOutButton")->Bounds(), (platform::Rect{104, 40, 132, 55}));
  EXPECT_EQ(form.FindWidget("PicturePathBox")->Bounds(), (platform::Rect{8, 222, 209, 246}));
  auto& zOrder = OptionsWidget<platform::RadioGroup>(*run.program, "StackingGroup");
  // The order gives the item indexes their meaning: 0 is Top, 1 is None and 2 is Bottom, the same
  // numbers that the OnTop setting holds.
  EXPECT_EQ(zOrder.Items(), (std::vector<std::string>{"Top", "None", "Bottom"}));
  EXPECT_EQ(zOrder.Look().Font.Name, platform::SerifFont);
  EXPECT_EQ(zOrder.Look().Font.PixelHeight, 9);
}

}  // namespace
