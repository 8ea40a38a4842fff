/*
 * Feeds argument lists to ParseCommandLine and checks the request it returns, which decides the
 * other fields worth looking at. The help text is built from a program table and a settings path
 * and matched by fragments, so the wording around them may change, while the version line must
 * match as a whole.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "programs/CommandLine.h"
#include "programs/Tables.h"

namespace programs {
namespace {

using Request = CommandLine::Request;

// Display and scale each take a value after "=" or as the next argument, and an empty value is
// wrong either way. The later of two values wins: "-display :1 --display=:2" leaves ":2".
TEST(CommandLine, TakesTheConventionalOptions) {
  struct Case {
    std::vector<std::string> arguments;
    Request what;
    const char* display;  // null: none
    // Rows that leave this out expect no scale at all, not a scale of 1.
    std::optional<int> scale = std::nullopt;
  } cases[] = {
      {{}, Request::Run, nullptr},
      {{"--help"}, Request::Help, nullptr},
      {{"-h"}, Request::Help, nullptr},
      {{"--version"}, Request::Version, nullptr},
      {{"-display", ":7"}, Request::Run, ":7"},
      {{"--display", "host:1.0"}, Request::Run, "host:1.0"},
      {{"--display=:3"}, Request::Run, ":3"},
      {{"-display", ":1", "--display=:2"}, Request::Run, ":2"},
      {{"-display", ":1", "--help"}, Request::Help, nullptr},
      {{"-display"}, Request::Wrong, nullptr},
      {{"--display="}, Request::Wrong, nullptr},
      {{"--display", ""}, Request::Wrong, nullptr},
      {{"--bogus"}, Request::Wrong, nullptr},
      {{"-v"}, Request::Wrong, nullptr},
      {{"picture.bmp"}, Request::Wrong, nullptr},
      {{"--help=x"}, Request::Wrong, nullptr},
      // The factor the program is drawn at: a whole number from 1 to 8.
      {{"--scale", "2"}, Request::Run, nullptr, 2},
      {{"--scale=3"}, Request::Run, nullptr, 3},
      {{"--scale", "1"}, Request::Run, nullptr, 1},
      {{"--scale", "8"}, Request::Run, nullptr, 8},
      {{"--scale", "2", "-display", ":4"}, Request::Run, ":4", 2},
      {{"--scale=2", "--scale=1"}, Request::Run, nullptr, 1},
      {{"--scale"}, Request::Wrong, nullptr, std::nullopt},
      {{"--scale", "0"}, Request::Wrong, nullptr, std::nullopt},
      {{"--scale", "9"}, Request::Wrong, nullptr, std::nullopt},
      {{"--scale", "-1"}, Request::Wrong, nullptr, std::nullopt},
      {{"--scale", "1.5"}, Request::Wrong, nullptr, std::nullopt},
      {{"--scale", "two"}, Request::Wrong, nullptr, std::nullopt},
      {{"--scale="}, Request::Wrong, nullptr, std::nullopt},
      {{"--scale", ""}, Request::Wrong, nullptr, std::nullopt},
      {{"-scale", "2"}, Request::Wrong, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    // Brackets keep empty arguments visible in a failure: "--display" with an empty value reads
    // [--display][].
    std::string line;
    for (const auto& a : c.arguments) line += "[" + a + "]";
    SCOPED_TRACE(line);
    const CommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_EQ(parsed.What, c.what);
    // Display and scale count only for a run: the row "-display :1 --help" expects Help and says
    // nothing about the display it parsed on the way.
    if (c.what == Request::Run) {
      EXPECT_EQ(parsed.Scale, c.scale);
      // Must be an ASSERT, because the dereference below needs a value; a mismatch ends the test
      // and skips the remaining rows.
      ASSERT_EQ(parsed.Display.has_value(), c.display != nullptr);
      if (c.display) {
        EXPECT_EQ(*parsed.Display, c.display);
      }
    }
    if (c.what == Request::Wrong) {
      // Only the presence of a message is required, so its wording can change freely.
      EXPECT_FALSE(parsed.Fault.empty());
    }
  }
}

TEST(CommandLine, UsageNamesTheSettingsFileAndTheSignalsThatSave) {
  const std::string text = UsageText(Lumatick2Table, "/home/u/.config/Kestrune/Lumatick2.reg");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("Usage: Lumatick2 [OPTION]...\n", 0), 0u) << text;
  for (const char* part : {"/home/u/.config/Kestrune/Lumatick2.reg", "SIGTERM", "SIGINT", "SIGHUP", "--display",
                           "-display", "--version", "--help", "--scale N"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_EQ(VersionText(Lumatick3Table), "Lumatick3 1.7\n");
}

TEST(CommandLine, UsageListsEveryExitStatus) {
  const std::string text = UsageText(LumatickTable, "/home/u/.config/Kestrune/Lumatick.reg");
  // The line break closing three of these fragments pins the end of the line; status 1 has none,
  // so its line may go on.
  for (const char* line : {"  0  the settings were saved\n", "  1  the settings could not be saved",
                           "  2  a wrong option\n", "  3  the display connection was lost; the settings were saved\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
}  // namespace programs
