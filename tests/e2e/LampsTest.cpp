// The lamps that each program shows on a real display at a fixed time, and a second later.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Harness.h"

namespace e2e {
namespace {

constexpr std::uint32_t LitInner = 0xFF0000;
constexpr std::uint32_t DarkInner = 0x550000;

// The bits of a number, most significant first.
std::string Bits(int value, int count) {
  std::string bits;
  for (int bit = count - 1; bit >= 0; --bit) bits += (value >> bit) & 1 ? '1' : '0';
  return bits;
}

int Hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

// What a user reads off each program at h:m:s in 12-hour mode, column by column from the top.
std::string Expected(const std::string& program, int h, int m, int s) {
  if (program == "Lumatick")
    return Bits(Hour12(h), 4) + Bits(m / 10, 4) + Bits(m % 10, 4) + Bits(s / 10, 4) + Bits(s % 10, 4);
  return Bits(Hour12(h), 6) + Bits(m, 6) + Bits(s, 6);
}

struct Cell {
  std::size_t window;  // index into the program's lamp windows
  int x, y;            // centre, in window coordinates
};

// Cell centres at the default lamp size of 16, from the face layouts.
std::vector<Cell> Cells(const std::string& program) {
  std::vector<Cell> cells;
  if (program == "Lumatick") {
    const int columnLeft[] = {8, 32, 48, 72, 88};
    for (int c = 0; c < 5; ++c)
      for (int r = 0; r < 4; ++r) cells.push_back({0, columnLeft[c] + 8, 17 + r * 16 + 8});
  } else if (program == "Lumatick2") {
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 6; ++r) cells.push_back({0, c * 16 + 8, r * 16 + 8});
  } else {
    for (std::size_t c = 0; c < 3; ++c)
      for (int r = 0; r < 6; ++r) cells.push_back({c, 8, r * 16 + 8});
  }
  return cells;
}

std::optional<std::string> Read(const Desktop& desktop, const std::vector<Window>& windows,
                                const std::vector<Cell>& cells) {
  std::string pattern;
  for (const Cell& cell : cells) {
    Box box = desktop.Geometry(windows[cell.window]);
    std::uint32_t pixel = desktop.ScreenPixel(box.Left + cell.x, box.Top + cell.y);
    if (pixel == LitInner)
      pattern += '1';
    else if (pixel == DarkInner)
      pattern += '0';
    else
      return std::nullopt;
  }
  return pattern;
}

class LampsTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Starts the program and finds its lamp windows.
  void Launch(const LaunchOptions& options) {
    program = GetParam();
    process = Process::Launch(program, config, options);
    for (const std::string& instance : FaceInstances(program)) {
      auto window = desktop.WaitForWindow(process->Pid(), instance);
      ASSERT_TRUE(window) << instance;
      windows.push_back(*window);
    }
    cells = Cells(program);
  }
  std::optional<std::string> Lamps() const { return Read(desktop, windows, cells); }
  // Waits until the face shows one of the seconds from..to of h:m; that second, or -1.
  int WaitForSecond(int h, int m, int from, int to, Millis timeout) const {
    int second = -1;
    Desktop::WaitUntil(
        [&] {
          auto pattern = Lamps();
          if (!pattern) return false;
          for (int s = from; s <= to; ++s)
            if (*pattern == Expected(program, h, m, s)) {
              second = s;
              return true;
            }
          return false;
        },
        timeout);
    return second;
  }

  Desktop desktop;
  ConfigHome config;
  std::string program;
  std::unique_ptr<Process> process;
  std::vector<Window> windows;
  std::vector<Cell> cells;
};

TEST_P(LampsTest, ShowsTheLampsOfTheFakedTimeAndChangesThemOnTheSecond) {
  LaunchOptions options;
  options.FakeTime = "2026-12-20 09:05:37";
  ASSERT_NO_FATAL_FAILURE(Launch(options));
  // The faked clock runs on from 09:05:37; the face shows one of its first seconds.
  int second = WaitForSecond(9, 5, 37, 40, 4000ms);
  ASSERT_NE(second, -1) << "no lamps of 09:05:37..40 on the screen; last read: " << Lamps().value_or("?");
  std::string first = Expected(program, 9, 5, second);
  std::string next = Expected(program, 9, 5, second + 1);
  EXPECT_TRUE(Desktop::WaitUntil([&] { return Lamps() == next; }, 2000ms)) << "expected " << next << " after " << first;
}

// The system time set forward and back while the clock runs: the wake-up that follows (within
// the second it was booked for) shows the new time, which then runs on second by second.
TEST_P(LampsTest, AfterTheTimeIsSetTheNextWakeUpShowsTheNewTime) {
  const std::string timeFile = config.Path() + "/faketime";
  auto setTime = [&](const std::string& time) {
    std::ofstream(timeFile + ".new") << "@" << time << "\n";
    std::filesystem::rename(timeFile + ".new", timeFile);  // never read half written
  };
  setTime("2026-12-20 09:05:37");
  LaunchOptions options;
  options.FakeTimeFile = timeFile;
  ASSERT_NO_FATAL_FAILURE(Launch(options));
  ASSERT_NE(WaitForSecond(9, 5, 37, 41, 4000ms), -1) << "last read: " << Lamps().value_or("?");

  struct Step {
    const char* time;
    int h, m;
  } steps[] = {{"2026-12-20 10:30:00", 10, 30}, {"2026-12-20 08:15:00", 8, 15}};
  for (const Step& step : steps) {
    setTime(step.time);
    int second = WaitForSecond(step.h, step.m, 0, 3, 3000ms);
    ASSERT_NE(second, -1) << "set to " << step.time << "; last read: " << Lamps().value_or("?");
    std::string next = Expected(program, step.h, step.m, second + 1);
    EXPECT_TRUE(Desktop::WaitUntil([&] { return Lamps() == next; }, 2000ms)) << "set to " << step.time;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, LampsTest, ::testing::Values("Lumatick", "Lumatick2", "Lumatick3"));

}  // namespace
}  // namespace e2e
