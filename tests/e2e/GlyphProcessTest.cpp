// The clocks' texts (Lumatick's digital strip, Lumatick2's "PM" label) are rendered by a
// short-lived glyph process: the clock itself never maps a font file or fontconfig's caches, and
// a glyph process that hangs (here on a font configuration that is a FIFO nobody writes) costs
// the text and a message, never the clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Harness.h"

namespace e2e {
namespace {

struct ClockCase {
  const char* Program;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of the process's maps naming a font file or a fontconfig cache.
std::string FontMappings(pid_t pid) {
  std::istringstream maps(ReadFile("/proc/" + std::to_string(pid) + "/maps"));
  std::string found;
  for (std::string line; std::getline(maps, line);) {
    for (const char* mark : {".ttf", ".otf", ".ttc", ".pfb", ".pcf", ".cache-"})
      if (line.find(mark) != std::string::npos) found += line + "\n";
  }
  return found;
}

class GlyphProcessTest : public testing::TestWithParam<ClockCase> {};

TEST_P(GlyphProcessTest, TheClockMapsNoFontFileNorFontconfigCacheOnceItsFaceIsShown) {
  Desktop desktop;
  ConfigHome config;
  auto process = Process::Launch(GetParam().Program, config);
  ASSERT_TRUE(desktop.WaitForWindow(process->Pid()));
  // Past the first whole-face paint and the first tick, which draw the strip and the label.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(FontMappings(process->Pid()), "");
  EXPECT_FALSE(process->WaitExit(0ms)) << "the clock ended";
}

INSTANTIATE_TEST_SUITE_P(Clocks, GlyphProcessTest,
                         testing::Values(ClockCase{"Lumatick"}, ClockCase{"Lumatick2"}, ClockCase{"Lumatick3"}),
                         [](const testing::TestParamInfo<ClockCase>& param) { return std::string(param.param.Program); });

class HangingGlyphProcessTest : public testing::TestWithParam<ClockCase> {};

TEST_P(HangingGlyphProcessTest, LeavesTheTextOutWithAMessageAndTheClockGoesOn) {
  Desktop desktop;
  ConfigHome config;
  const std::string fifo = config.Path() + "/fonts.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  LaunchOptions options;
  options.Environment = {"FONTCONFIG_FILE=" + fifo};
  options.ErrorFile = config.Path() + "/stderr";
  auto process = Process::Launch(GetParam().Program, config, options);
  auto clock = desktop.WaitForWindow(process->Pid(), "form1", 15000ms);
  ASSERT_TRUE(clock) << "no clock window";
  const std::string told = std::string(GetParam().Program) + ": the text in the font";
  const std::string why = "is left out: its glyph process did not answer within 5 s; no more text is drawn until the "
                          "program starts again\n";
  std::string errors;
  EXPECT_TRUE(Desktop::WaitUntil(
      [&] {
        errors = ReadFile(*options.ErrorFile);
        return errors.find(why) != std::string::npos;
      },
      15000ms))
      << errors;
  EXPECT_EQ(errors.find(told), 0u) << errors;
  EXPECT_EQ(errors.find("left out", errors.find("left out") + 1), std::string::npos) << "told twice: " << errors;

  // The face ticks on: its lamps change from one second to the next.
  const Box face{0, 0, desktop.Geometry(*clock).Width, desktop.Geometry(*clock).Height};
  const Pixels before = desktop.WindowArea(*clock, face);
  EXPECT_TRUE(Desktop::WaitUntil([&] { return desktop.WindowArea(*clock, face).Data != before.Data; }, 3000ms))
      << "the face did not change within 3 s";
  EXPECT_FALSE(process->WaitExit(0ms)) << "the clock ended";
}

INSTANTIATE_TEST_SUITE_P(ClocksWithText, HangingGlyphProcessTest,
                         testing::Values(ClockCase{"Lumatick"}, ClockCase{"Lumatick2"}),
                         [](const testing::TestParamInfo<ClockCase>& param) { return std::string(param.param.Program); });

}  // namespace
}  // namespace e2e
