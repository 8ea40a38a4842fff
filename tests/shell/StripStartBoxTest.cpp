// A box about the stored settings of the strip clock runs the event loop while the clock is being
// made; the hours strip activated in it starts the clock on all three strips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shell/ProgramFixture.h"

namespace {

using testing_support::TempConfig;

TEST(StripStartBox, TheClockActivatedWhileTheStoredSettingsBoxIsOpenTicksOnAllThreeStrips) {
  TempConfig config;
  std::filesystem::create_directories(config.Path() + "/Kestrune");
  std::ofstream(config.StoreFile("Lumatick3")) << "this is no settings file\n";
  core::FileStore store(config.Path());
  platform::headless::HeadlessWindowSystem system;
  system.Time().SetWall(1000LL * 86400 * 20000);
  system.Time().SetTime(9, 5, 37, 100);
  int boxes = 0;
  // Inside the box, as the nested loop would: the hours strip's first map activates it, and a
  // second and a half of ticks go by.
  system.DuringError = [&](const std::string&) {
    ++boxes;
    if (platform::Form* hours = system.FindForm("Form1")) hours->Activated();
    system.Advance(1500);
  };
  auto program = std::make_unique<programs::Program>(programs::Lumatick3Table, system, store);
  EXPECT_EQ(boxes, 1);
  program->Start();
  system.Advance(1500);
  EXPECT_EQ(program->Clock().Face().Windows().size(), 3u);
  EXPECT_EQ(program->Finish(), 0);
}

}  // namespace
