// The three programs on two monitors (the headless backend's): a window stored where no monitor
// is comes up wholly on one and is saved there, a monitor unplugged while the clock runs takes
// its windows onto the other at once, and a window seen whole across both stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/ProgramFixture.h"

namespace {

using testing_support::RunningProgram;
using testing_support::TempConfig;

const platform::Monitor A{{0, 0, 1920, 1200}, {0, 0, 1920, 1200}};
const platform::Monitor B{{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}};

struct ProgramCase {
  const shell::ProgramTable* table;
  // The stored place of each window ("Left"/"Top", then the strips' "Left2"/"Top2" ...).
  std::vector<const char*> suffixes;
};

const ProgramCase Programs[] = {
    {&programs::LumatickTable, {""}},
    {&programs::Lumatick2Table, {""}},
    {&programs::Lumatick3Table, {"", "2", "3"}},
};

std::string StoredPlaces(const ProgramCase& program, int left, int top, int step) {
  std::string lines;
  for (std::size_t i = 0; i < program.suffixes.size(); ++i) {
    lines += "\"Left" + std::string(program.suffixes[i]) + "\"=\"" + std::to_string(left + static_cast<int>(i) * step) + "\"\n";
    lines += "\"Top" + std::string(program.suffixes[i]) + "\"=\"" + std::to_string(top) + "\"\n";
  }
  return lines;
}

bool Inside(const platform::Form& form, const platform::Rect& area) {
  return form.Left() >= area.Left && form.Top() >= area.Top && form.Left() + form.ClientWidth() <= area.Right &&
         form.Top() + form.ClientHeight() <= area.Bottom;
}

std::string Place(const platform::Form& form) {
  return std::to_string(form.Left()) + "," + std::to_string(form.Top());
}

TEST(MonitorKeeping, AWindowStoredWhereNoMonitorIsComesUpWhollyOnOneAndIsSavedThere) {
  struct Case {
    const char* name;
    int left, top;
    const platform::Monitor* expected;
  } cases[] = {
      {"the band below B", 2500, 1100, &B},
      {"Left 5000", 5000, 1100, &B},
      {"left of A, below the screen", -300, 1500, &A},
  };
  for (const ProgramCase& program : Programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program.table->Name) + ", " + c.name);
      TempConfig config;
      config.WriteStore(program.table->Name, StoredPlaces(program, c.left, c.top, 80));
      RunningProgram run(*program.table, config, {A, B});
      run.StartAndRun(1500);
      for (const face::FaceWindow& window : run.Face().Windows())
        EXPECT_TRUE(Inside(*window.Form, c.expected->WorkArea)) << window.Form->Description().Name << " at " << Place(*window.Form);
      std::vector<std::string> shown;
      for (const face::FaceWindow& window : run.Face().Windows()) shown.push_back(Place(*window.Form));
      ASSERT_EQ(run.program->Finish(), 0);
      std::string stored = config.ReadStore(program.table->Name);
      for (std::size_t i = 0; i < program.suffixes.size(); ++i) {
        std::string suffix = program.suffixes[i];
        std::string left = shown[i].substr(0, shown[i].find(','));
        std::string top = shown[i].substr(shown[i].find(',') + 1);
        EXPECT_NE(stored.find("\"Left" + suffix + "\"=\"" + left + "\""), std::string::npos) << stored;
        EXPECT_NE(stored.find("\"Top" + suffix + "\"=\"" + top + "\""), std::string::npos) << stored;
      }
    }
  }
}

TEST(MonitorKeeping, AMonitorUnpluggedWhileRunningTakesItsWindowsOntoTheOtherAtOnce) {
  for (const ProgramCase& program : Programs) {
    SCOPED_TRACE(program.table->Name);
    TempConfig config;
    config.WriteStore(program.table->Name, StoredPlaces(program, 2500, 500, 80));
    RunningProgram run(*program.table, config, {A, B});
    run.StartAndRun(1500);
    for (const face::FaceWindow& window : run.Face().Windows()) ASSERT_TRUE(Inside(*window.Form, B.WorkArea));
    // No tick in between: the change itself moves them.
    run.system.SetMonitors({A});
    for (const face::FaceWindow& window : run.Face().Windows())
      EXPECT_TRUE(Inside(*window.Form, A.WorkArea)) << window.Form->Description().Name << " at " << Place(*window.Form);
  }
}

TEST(MonitorKeeping, EachStripIsKeptOnTheMonitorThatHoldsMostOfIt) {
  TempConfig config;
  // Hours on A, minutes across both, seconds in the band below B.
  config.WriteStore("Lumatick3", "\"Left\"=\"1000\"\n\"Top\"=\"500\"\n\"Left2\"=\"1910\"\n\"Top2\"=\"500\"\n"
                                 "\"Left3\"=\"2600\"\n\"Top3\"=\"1100\"\n");
  RunningProgram run(programs::Lumatick3Table, config, {A, B});
  run.StartAndRun(1500);
  const auto& windows = run.Face().Windows();
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(Place(*windows[0].Form), "1000,500");
  EXPECT_EQ(Place(*windows[1].Form), "1910,500");  // seen whole across A and B: left alone
  EXPECT_EQ(windows[2].Form->Left(), 2600);
  EXPECT_EQ(windows[2].Form->Top(), 1024 - windows[2].Form->ClientHeight());
}

}  // namespace
