// A hand-edited settings file through a whole start-up and shutdown: one box for its skipped
// lines, every other value read, and the user's lines written back.
#include <gtest/gtest.h>

#include "shell/ProgramFixture.h"

namespace {

using testing_support::RunningProgram;
using testing_support::TempConfig;

TEST(StartupWithAHandEditedStore, SkippedLinesAreShownInOneBoxAndKeptAtShutdown) {
  TempConfig config;
  config.WriteStore("Lumatick", "\"LEDOnIn\"=\"clLime\" ;my lamp colour\n"
                                "# mine\n"
                                "\"LEDSize\"=Asdf\n"
                                "\"Top\"=\"300\"\n");
  {
    RunningProgram run(programs::LumatickTable, config);
    run.StartAndRun(1000);
    ASSERT_EQ(run.system.Errors().size(), 1u);
    EXPECT_NE(run.system.Errors()[0].find(config.StoreFile("Lumatick")), std::string::npos) << run.system.Errors()[0];
    EXPECT_NE(run.system.Errors()[0].find("\nline 6: unknown value data"), std::string::npos) << run.system.Errors()[0];
  }
  // Lime and 300 were read (and written back so), the size that was skipped has its default.
  const std::string text = config.ReadStore("Lumatick");
  for (const char* line : {"\n\"LEDOnIn\"=\"clLime\" ;my lamp colour\n", "\n# mine\n", "\n\"LEDSize\"=Asdf\n",
                           "\n\"Top\"=\"300\"\n", "\n\"LEDSize\"=\"16\"\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

}  // namespace
