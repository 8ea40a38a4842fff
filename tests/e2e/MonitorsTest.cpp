// The clocks on a desktop of two monitors, as a laptop beside an external one: a 3200 x 1200
// screen split into monitor A (1920 x 1200 at 0,0) and monitor B (1280 x 1024 at 1920,0), the
// band below B on no monitor. Run on a server of that size (scripts/with-xserver --screen
// 3200x1200), with and without a window manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Harness.h"

namespace e2e {
namespace {

const Box MonitorA{0, 0, 1920, 1200};
const Box MonitorB{1920, 0, 1280, 1024};

bool RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool Inside(const Box& window, const Box& area) {
  return window.Left >= area.Left && window.Top >= area.Top && window.Left + window.Width <= area.Left + area.Width &&
         window.Top + window.Height <= area.Top + area.Height;
}

std::string Text(const Box& box) {
  return std::to_string(box.Left) + "," + std::to_string(box.Top) + " " + std::to_string(box.Width) + "x" +
         std::to_string(box.Height);
}

struct ProgramWindows {
  const char* program;
  std::vector<std::pair<const char*, const char*>> windows;  // WM_CLASS instance, store suffix
};

const ProgramWindows Programs[] = {
    {"Lumatick", {{"form1", ""}}},
    {"Lumatick2", {{"form1", ""}}},
    {"Lumatick3", {{"form1", ""}, {"form2", "2"}, {"form3", "3"}}},
};

// One program started with its windows stored at left (the strips 80 apart), top.
struct Started {
  const ProgramWindows* program;
  std::unique_ptr<ConfigHome> config;
  std::unique_ptr<Process> process;
  std::vector<Window> windows;
};

Started Start(const Desktop& desktop, const ProgramWindows& program, int left, int top) {
  Started started{&program, std::make_unique<ConfigHome>(), nullptr, {}};
  std::string store;
  int step = 0;
  for (const auto& [instance, suffix] : program.windows) {
    store += "\"Left" + std::string(suffix) + "\"=\"" + std::to_string(left + step) + "\"\n";
    store += "\"Top" + std::string(suffix) + "\"=\"" + std::to_string(top) + "\"\n";
    step += 80;
  }
  started.config->WriteStore(program.program,
                             "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\" + std::string(program.program) + "]\n" + store);
  started.process = Process::Launch(program.program, *started.config);
  for (const auto& [instance, suffix] : program.windows) {
    std::optional<Window> window = desktop.WaitForWindow(started.process->Pid(), instance);
    if (window) started.windows.push_back(*window);
  }
  return started;
}

class Monitors : public ::testing::Test {
 protected:
  void SetUp() override {
    Box screen = desktop_.ScreenBox();
    if (screen.Width != 3200 || screen.Height != 1200)
      GTEST_SKIP() << "needs a 3200x1200 screen (scripts/with-xserver --screen 3200x1200)";
    ASSERT_TRUE(Split());
  }
  // Monitors set by a client stay until the server resets; with-xserver's never does.
  static bool Split() {
    auto has = [](const char* name) { return RunCommand(std::string("xrandr --listmonitors | grep -q ' ") + name + " '"); };
    return RunCommand("xrandr --output screen --mode 3200x1200 --fb 3200x1200") &&
           (has("A") || RunCommand("xrandr --setmonitor A 1920/508x1200/317+0+0 screen")) &&
           (has("B") || RunCommand("xrandr --setmonitor B 1280/338x1024/271+1920+0 none"));
  }
  Desktop desktop_;
};

TEST_F(Monitors, EachWindowComesUpWhollyOnAMonitorAndIsSavedWhereItShows) {
  struct Case {
    const char* name;
    int left, top;
    bool stays;  // wholly seen where stored: left there
  } cases[] = {
      {"in the band below B", 2500, 1100, false},
      {"at Left 5000, a place from a larger desktop", 5000, 1100, false},
      {"across A and B", 1850, 100, true},
      {"on B", 2500, 500, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Started> started;
    for (const ProgramWindows& program : Programs) started.push_back(Start(desktop_, program, c.left, c.top));
    for (Started& s : started) {
      SCOPED_TRACE(s.program->program);
      ASSERT_EQ(s.windows.size(), s.program->windows.size());
      for (std::size_t i = 0; i < s.windows.size(); ++i) {
        Window window = s.windows[i];
        // Seen whole: on one monitor, or across both above the band.
        auto seen = [&] {
          Box shown = desktop_.Geometry(window);
          return Inside(shown, MonitorA) || Inside(shown, MonitorB) ||
                 (Inside(shown, Box{0, 0, 3200, 1024}) && shown.Top >= 0);
        };
        EXPECT_TRUE(Desktop::WaitUntil(seen, 3000ms))
            << s.program->windows[i].first << " at " << Text(desktop_.Geometry(window));
        // icewm puts a new window that straddles two monitors onto one of them itself.
        if (c.stays && !RunsUnder({"icewm"})) {
          Box shown = desktop_.Geometry(window);
          EXPECT_EQ(shown.Left, c.left + static_cast<int>(i) * 80) << Text(shown);
          EXPECT_EQ(shown.Top, c.top) << Text(shown);
        }
      }
    }
    for (Started& s : started) {
      SCOPED_TRACE(s.program->program);
      std::vector<Box> shown;
      for (Window window : s.windows) shown.push_back(desktop_.Geometry(window));
      s.process->Signal(SIGTERM);
      ASSERT_EQ(s.process->WaitExit(), 0);
      std::string store = s.config->ReadStore(s.program->program).value_or("");
      for (std::size_t i = 0; i < shown.size(); ++i) {
        std::string suffix = s.program->windows[i].second;
        EXPECT_EQ(StoredValue(store, "Left" + suffix), std::to_string(shown[i].Left));
        EXPECT_EQ(StoredValue(store, "Top" + suffix), std::to_string(shown[i].Top));
      }
    }
  }
}

// The box of the start-up (a line the store skipped) opens where the user is: wholly on the work
// area of the monitor under the pointer, never across the two, where its button could lie in the
// band below B that no monitor shows.
TEST_F(Monitors, AMessageBoxShowsWhollyOnTheMonitorUnderThePointer) {
  struct Case {
    const char* name;
    int pointerX, pointerY;
    Box monitor;
  } cases[] = {{"pointer on A", 900, 600, MonitorA}, {"pointer on B", 2500, 500, MonitorB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const ProgramWindows& program : Programs) {
      SCOPED_TRACE(program.program);
      desktop_.MoveMouse(c.pointerX, c.pointerY);
      ConfigHome config;
      config.WriteStore(program.program, StoreText(program.program, "\"Left\"=\"2500\"\n\"Top\"=\"300\"\n\"X\"=Asdf\n"));
      auto process = Process::Launch(program.program, config);
      std::optional<Window> box = desktop_.WaitForWindow(process->Pid(), program.program);
      ASSERT_TRUE(box);
      EXPECT_TRUE(Desktop::WaitUntil([&] { return Inside(desktop_.Geometry(*box), c.monitor); }, 2000ms))
          << "the box at " << Text(desktop_.Geometry(*box));
      process->Signal(SIGTERM);
      EXPECT_EQ(process->WaitExit(), 0);
    }
  }
}

TEST_F(Monitors, AMonitorUnpluggedWhileRunningTakesItsWindowsOntoTheOther) {
  std::vector<Started> started;
  for (const ProgramWindows& program : Programs) started.push_back(Start(desktop_, program, 2500, 500));
  for (Started& s : started) {
    ASSERT_EQ(s.windows.size(), s.program->windows.size()) << s.program->program;
    for (Window window : s.windows)
      ASSERT_TRUE(Desktop::WaitUntil([&] { return Inside(desktop_.Geometry(window), MonitorB); }, 3000ms));
  }
  // B goes, and the screen shrinks to A, as when the cable is pulled.
  ASSERT_TRUE(RunCommand("xrandr --delmonitor B"));
  RunCommand("xrandr --newmode 1920x1200 100 1920 1930 1940 1950 1200 1201 1202 1203");  // once per server
  RunCommand("xrandr --addmode screen 1920x1200");
  ASSERT_TRUE(RunCommand("xrandr --output screen --mode 1920x1200 --fb 1920x1200"));
  for (Started& s : started) {
    SCOPED_TRACE(s.program->program);
    for (Window window : s.windows) {
      EXPECT_TRUE(Desktop::WaitUntil([&] { return Inside(desktop_.Geometry(window), MonitorA); }, 3000ms))
          << Text(desktop_.Geometry(window));
    }
    s.process->Signal(SIGTERM);
    EXPECT_EQ(s.process->WaitExit(), 0);
  }
  EXPECT_TRUE(Split());
}

}  // namespace
}  // namespace e2e
