// The window calls of the stacking modes, of a repaint, and of the taskbar entry.
#include <gtest/gtest.h>

#include "shell/ProgramFixture.h"

namespace {

using testing_support::RunningProgram;
using testing_support::TempConfig;

// Keeps the recorded Restack calls of all windows in the order they were made, each still with its
// form name in front, as in "Form2.Restack(Bottom)". Calls such as Shape or Show drop out, so they
// cannot disturb a comparison, while a wrong order across windows still does.
std::vector<std::string> StackCalls(RunningProgram& run) {
  std::vector<std::string> calls;
  for (const auto& call : run.system.Calls())
    if (call.find("Restack") != std::string::npos) calls.push_back(call);
  return calls;
}

TEST(ApplyStackingMode, CallSequencesForEveryModeAndProgram) {
  using V = std::vector<std::string>;
  // onTop is the mode as a number; 3 and -1 must leave the windows alone. In mode 2 the strip
  // clock first stops keeping all three windows above and only then sends them to the bottom, so
  // the expected list runs step by step, not window by window.
  struct Case {
    const shell::ProgramTable* table;
    int onTop;
    V calls;
  } cases[] = {
      {&programs::LumatickTable, 0, {"Form1.Restack(KeepAbove)"}},
      {&programs::LumatickTable, 1, {"Form1.Restack(StopKeepingAbove)"}},
      {&programs::Lumatick2Table, 2, {"Form1.Restack(StopKeepingAbove)", "Form1.Restack(Bottom)"}},
      {&programs::Lumatick2Table, 3, {}},
      {&programs::Lumatick3Table, 0, {"Form1.Restack(KeepAbove)", "Form2.Restack(KeepAbove)", "Form3.Restack(KeepAbove)"}},
      {&programs::Lumatick3Table, 2,
       {"Form1.Restack(StopKeepingAbove)", "Form2.Restack(StopKeepingAbove)", "Form3.Restack(StopKeepingAbove)", "Form1.Restack(Bottom)",
        "Form2.Restack(Bottom)", "Form3.Restack(Bottom)"}},
      {&programs::Lumatick3Table, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table->Name) + " " + std::to_string(c.onTop));
    TempConfig config;
    RunningProgram run(*c.table, config);
    run.StartAndRun(10);
    run.Clock().SetStacking(core::KindOf<core::StackingMode>(c.onTop));
    // Cleared after SetStacking, so the list holds only what ApplyStackingMode itself does.
    run.system.ClearCalls();
    run.Clock().ApplyStackingMode();
    EXPECT_EQ(StackCalls(run), c.calls);
  }
}

TEST(ApplyStackingMode, ShowsAHiddenWindowAfterStackingIt) {
  TempConfig config;
  RunningProgram run(programs::Lumatick2Table, config);
  run.StartAndRun(10);
  run.Clock().SetStacking(core::StackingMode::Top);
  run.Clock().ClockForm().Hide();
  run.system.ClearCalls();
  run.Clock().ApplyStackingMode();
  // CallsOf gives the calls of one window without the form name. The exact match also fixes the
  // order: the window is stacked while still hidden and shown last.
  EXPECT_EQ(run.system.CallsOf("Form1"), (std::vector<std::string>{"Restack(KeepAbove)", "Show"}));
}

TEST(RepaintForm, OneWindowClocksGoToTheBottomUnlessTheyAreTop) {
  // Mode 1 differs from ApplyStackingMode, which only stops keeping the window above: a repaint
  // sends it to the bottom.
  struct Case {
    const char* onTop;
    std::vector<std::string> calls;
  } cases[] = {{"0", {}}, {"1", {"Form1.Restack(Bottom)"}}, {"2", {"Form1.Restack(Bottom)"}}};
  for (const shell::ProgramTable* table : {&programs::LumatickTable, &programs::Lumatick2Table}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(table->Name) + " OnTop " + c.onTop);
      TempConfig config;
      config.WriteStore(table->Name, std::string("\"OnTop\"=\"") + c.onTop + "\"\n");
      RunningProgram run(*table, config);
      run.StartAndRun(500);
      run.system.ClearCalls();
      run.Clock().RepaintForm();
      EXPECT_EQ(StackCalls(run), c.calls);
    }
  }
}

TEST(RepaintForm, StripClockReappliesItsModeAndShapesEachStrip) {
  TempConfig config;
  config.WriteStore("Lumatick3", "\"OnTop\"=\"2\"\n");
  RunningProgram run(programs::Lumatick3Table, config);
  run.StartAndRun(10);
  run.system.ClearCalls();
  run.Clock().RepaintForm();
  // Two steps for each of three windows; the last one sends Form3 to the bottom.
  EXPECT_EQ(StackCalls(run).size(), 6u);
  EXPECT_EQ(StackCalls(run).back(), "Form3.Restack(Bottom)");
  for (const char* form : {"Form1", "Form2", "Form3"}) {
    auto calls = run.system.CallsOf(form);
    // The lamp size is 16 here, so a strip is Round(1.2 x 16) = 19 wide and Round(6.2 x 16) = 99
    // high.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Shape(0,0,19,99)"), calls.end()) << form;
  }
}

TEST(Startup, SetupCallsOfTheBcdClock) {
  TempConfig config;
  config.WriteStore("Lumatick", "\"OnTop\"=\"2\"\n");
  // The program is never started here, so the calls below were all made while it was being
  // constructed.
  RunningProgram run(programs::LumatickTable, config);
  // Set-up in the creation handler: shaped twice, stacked by its mode, strip shown, repainted.
  auto calls = run.system.CallsOf("Form1");
  auto count = [&](const std::string& call) { return std::count(calls.begin(), calls.end(), call); };
  // Created 72 high, without the digital strip; the strip adds 17, which gives the 89 of the shape
  // checked below.
  EXPECT_EQ(calls.front(), "Create(280,135,136,72,visible)");
  EXPECT_GE(count("Restack(StopKeepingAbove)"), 1);
  EXPECT_GE(count("Restack(Bottom)"), 2);  // mode 2, then the repaint
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Shape(0,0,136,89)"), calls.end());
}

TEST(Taskbar, HideSetsAndClearsTheSkipStateOfTheClockWindowOnly) {
  TempConfig config;
  config.WriteStore("Lumatick3", "\"Hide\"=\"true\"\n");
  RunningProgram run(programs::Lumatick3Table, config);
  run.StartAndRun(10);
  EXPECT_TRUE(run.Clock().ClockForm().SkipTaskbar());
  run.Clock().SetTaskbarHidden(false);
  EXPECT_FALSE(run.Clock().ClockForm().SkipTaskbar());
  EXPECT_FALSE(run.Clock().Settings().Hide);
  // The strips and the options window stay off the taskbar whatever Hide says; only the clock
  // window follows the setting.
  for (const auto& strip : run.Strips()) EXPECT_TRUE(strip->Form().SkipTaskbar());
  EXPECT_TRUE(run.program->Options().Form().SkipTaskbar());
}

}  // namespace
