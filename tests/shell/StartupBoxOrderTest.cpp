// A box of the start-up runs a nested loop for as long as it is open: nothing of the clock may
// run before the clock is finished, and the box shows in front of the finished clock.
#include <gtest/gtest.h>

#include "shell/ProgramFixture.h"

namespace {

using testing_support::RunningProgram;
using testing_support::TempConfig;

struct Window {
  const char* name;
  int left, top, width, height;
};

struct ProgramCase {
  const shell::ProgramTable* table;
  const char* places;  // the stored places of its windows
  std::vector<Window> windows;  // where they are once the clock is finished
};

// At S = 16: the BCD face with its strip 136 x 89, the binary face Round(4.2 S) x Round(6.2 S),
// a strip Round(1.2 S) x Round(6.2 S).
const ProgramCase Programs[] = {
    {&programs::LumatickTable, "\"Top\"=\"200\"\n\"Left\"=\"300\"\n", {{"Form1", 300, 200, 136, 89}}},
    {&programs::Lumatick2Table, "\"Top\"=\"200\"\n\"Left\"=\"300\"\n", {{"Form1", 300, 200, 67, 99}}},
    {&programs::Lumatick3Table,
     "\"Top\"=\"200\"\n\"Left\"=\"30\"\n\"Top2\"=\"210\"\n\"Left2\"=\"110\"\n\"Top3\"=\"220\"\n\"Left3\"=\"190\"\n",
     {{"Form1", 30, 200, 19, 99}, {"Form2", 110, 210, 19, 99}, {"Form3", 190, 220, 19, 99}}},
};

// Lines that each give one box at start-up.
const char* const BoxLines[] = {"\"X\"=Asdf\n", "\"Backgrnd\"=\"red\"\n", "\"LEDSize\"=\"4.5\"\n"};

TEST(StartupBox, OpensOnlyInFrontOfTheFinishedClockAndTheTicksInsideItReachOnlyMadeWindows) {
  for (const ProgramCase& c : Programs) {
    for (const char* line : BoxLines) {
      SCOPED_TRACE(std::string(c.table->Name) + " " + line);
      TempConfig config;
      config.WriteStore(c.table->Name, std::string(c.places) + line);
      RunningProgram run(*c.table, config);
      EXPECT_TRUE(run.system.Errors().empty()) << "no box while the windows are being made";

      std::vector<platform::Form*> forms{&run.Clock().ClockForm()};
      if (!c.table->StripWindows.empty())
        for (const auto& strip : run.Strips()) forms.push_back(&strip->Form());
      int boxes = 0;
      run.system.DuringError = [&](const std::string&) {
        ++boxes;
        for (std::size_t i = 0; i < forms.size(); ++i) {
          SCOPED_TRACE(c.windows[i].name);
          EXPECT_TRUE(forms[i]->Visible());
          EXPECT_EQ(forms[i]->Left(), c.windows[i].left);
          EXPECT_EQ(forms[i]->Top(), c.windows[i].top);
          EXPECT_EQ(forms[i]->ClientWidth(), c.windows[i].width);
          EXPECT_EQ(forms[i]->ClientHeight(), c.windows[i].height);
        }
        // Open for more than two ticks of every program: each lights its lamps.
        run.system.Advance(2500);
        EXPECT_NE(run.Clock().PrevPattern(), shell::ClockModel::AllDark());
      };
      run.StartAndRun(1000);
      EXPECT_EQ(boxes, 1);
      run.system.DuringError = nullptr;
      EXPECT_EQ(run.program->Finish(), 0);
    }
  }
}

}  // namespace
