#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"

#include <X11/Xutil.h>

namespace e2e {
namespace {

struct Startup {
  std::string Program;
  std::vector<std::string> Instances;  // the windows shown at start, as WM_CLASS instances
  std::vector<int> Lefts;
  int Top;
};

const Startup Startups[] = {
    {"Lumatick", {"form1"}, {280}, 135},
    {"Lumatick2", {"form1"}, {280}, 135},
    {"Lumatick3", {"form1", "form2", "form3"}, {20, 100, 180}, 135},
};

void PrintTo(const Startup& startup, std::ostream* out) { *out << startup.Program; }

class StartupTest : public ::testing::TestWithParam<Startup> {
 protected:
  Desktop desktop;
  ConfigHome config;
};

TEST_P(StartupTest, FirstStartShowsEveryWindowAtItsDefaultPlaceWithTheProgramsClass) {
  const Startup& expected = GetParam();
  auto process = Process::Launch(expected.Program, config);
  std::vector<Window> windows;
  for (std::size_t i = 0; i < expected.Instances.size(); ++i) {
    std::optional<Window> window = desktop.WaitForWindow(process->Pid(), expected.Instances[i]);
    ASSERT_TRUE(window) << expected.Instances[i];
    windows.push_back(*window);
    EXPECT_EQ(desktop.WmClass(*window), expected.Program);
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // Lumatick3 places its strips when its hours window is first activated, just after the map.
    Box box;
    EXPECT_TRUE(Desktop::WaitUntil([&] {
      box = desktop.Geometry(windows[i]);
      return box.Left == expected.Lefts[i] && box.Top == expected.Top;
    })) << expected.Instances[i] << " at " << box.Left << "," << box.Top;
  }
  // And they stay there once the window manager has settled them and the first tick has resized
  // them: a window manager that moves a window after its map would show it elsewhere.
  std::this_thread::sleep_for(1200ms);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    Box box = desktop.Geometry(windows[i]);
    EXPECT_EQ(std::pair(box.Left, box.Top), std::pair(expected.Lefts[i], expected.Top)) << expected.Instances[i];
  }
}

TEST_P(StartupTest, ExactlyOneWindowHasATaskbarEntry) {
  const Startup& expected = GetParam();
  auto process = Process::Launch(expected.Program, config);
  std::vector<Window> windows = desktop.WaitForWindows(process->Pid(), expected.Instances.size());
  ASSERT_EQ(windows.size(), expected.Instances.size());
  std::vector<std::string> withEntry;
  // fluxbox takes the states a moment after the map: read them once it has.
  Desktop::WaitUntil([&] {
    withEntry.clear();
    for (Window window : windows)
      if (!desktop.HasWmState(window, "_NET_WM_STATE_SKIP_TASKBAR")) withEntry.push_back(desktop.WmInstance(window));
    return withEntry == std::vector<std::string>{"form1"};
  });
  EXPECT_EQ(withEntry, std::vector<std::string>{"form1"});
}

TEST_P(StartupTest, ClosingTheMainWindowWritesTheStore) {
  const Startup& expected = GetParam();
  auto process = Process::Launch(expected.Program, config);
  std::optional<Window> main = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(main);
  EXPECT_FALSE(config.ReadStore(expected.Program)) << "nothing is written while the program runs";
  desktop.Close(*main);
  EXPECT_EQ(process->WaitExit(), 0);
  std::optional<std::string> store = config.ReadStore(expected.Program);
  ASSERT_TRUE(store);
  EXPECT_NE(store->find("\"Left\"=\"" + std::to_string(expected.Lefts[0]) + "\""), std::string::npos) << *store;
  EXPECT_NE(store->find("\"Top\"=\"135\""), std::string::npos) << *store;
}

TEST_P(StartupTest, SessionEndSignalsSaveAndEndTheProgram) {
  const Startup& expected = GetParam();
  for (int signal : {SIGTERM, SIGHUP}) {
    ConfigHome home;
    auto process = Process::Launch(expected.Program, home);
    ASSERT_TRUE(desktop.WaitForWindow(process->Pid(), "form1"));
    process->Signal(signal);
    EXPECT_EQ(process->WaitExit(), 0) << "signal " << signal;
    std::optional<std::string> store = home.ReadStore(expected.Program);
    ASSERT_TRUE(store) << "signal " << signal;
    EXPECT_NE(store->find("\"Left\"=\"" + std::to_string(expected.Lefts[0]) + "\""), std::string::npos);
  }
}

TEST_P(StartupTest, WindowsAreCutToRoundedCorners) {
  const Startup& expected = GetParam();
  auto process = Process::Launch(expected.Program, config);
  std::optional<Window> main = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(main);
  auto covers = [&](int x, int y) {
    for (const Box& r : desktop.ShapeRectangles(*main))
      if (x >= r.Left && x < r.Left + r.Width && y >= r.Top && y < r.Top + r.Height) return true;
    return false;
  };
  // The set-up may still resize and reshape the window: judge the shape of its final size.
  auto rounded = [&] {
    Box box = desktop.Geometry(*main);
    int w = box.Width, h = box.Height;
    return !covers(0, 0) && !covers(w - 1, 0) && !covers(0, h - 1) && !covers(w - 1, h - 1) && covers(w / 2, 0) &&
           covers(0, h / 2) && covers(w / 2, h / 2) && covers(w - 1, h / 2) && covers(w / 2, h - 1);
  };
  EXPECT_TRUE(Desktop::WaitUntil(rounded));
}

INSTANTIATE_TEST_SUITE_P(Programs, StartupTest, ::testing::ValuesIn(Startups),
                         [](const ::testing::TestParamInfo<Startup>& param) { return param.param.Program; });


std::ptrdiff_t StackIndex(const std::vector<Window>& order, Window window) {
  auto it = std::find(order.begin(), order.end(), window);
  return it == order.end() ? -1 : it - order.begin();
}

TEST(ClockWindowTest, TheFaceRepaintPutsTheClockBelowOtherWindows) {
  Desktop desktop;
  ConfigHome config;
  // Managed once constructed (xfwm4 lists a lone window in _NET_CLIENT_LIST_STACKING only when
  // a second one comes, so that list cannot say so).
  OtherWindow other(desktop, Box{250, 100, 300, 200});
  // The clock maps later, so on top of the other window.
  auto process = Process::Launch("Lumatick", config);
  std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(clock);
  // Every whole-face repaint (the first one on the first tick) sends the clock to the bottom.
  auto below = [&] {
    auto order = desktop.StackingOrder();
    return StackIndex(order, *clock) >= 0 && StackIndex(order, *clock) < StackIndex(order, other.Id());
  };
  EXPECT_TRUE(Desktop::WaitUntil(below));
  // And it stays there once the window manager has settled it.
  std::this_thread::sleep_for(1200ms);
  EXPECT_TRUE(below());
}

TEST(ClockWindowTest, ALeftDragMovesTheWindowByTheMouseDistance) {
  Desktop desktop;
  ConfigHome config;
  auto process = Process::Launch("Lumatick2", config);
  std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(clock);
  Box before = desktop.Geometry(*clock);
  desktop.Drag(before.Left + 20, before.Top + 30, before.Left + 20 + 150, before.Top + 30 + 70);
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    Box now = desktop.Geometry(*clock);
    return now.Left == before.Left + 150 && now.Top == before.Top + 70;
  })) << desktop.Geometry(*clock).Left << "," << desktop.Geometry(*clock).Top;
  desktop.Close(*clock);
  ASSERT_EQ(process->WaitExit(), 0);
  std::optional<std::string> store = config.ReadStore("Lumatick2");
  ASSERT_TRUE(store);
  EXPECT_NE(store->find("\"Left\"=\"430\""), std::string::npos) << *store;
  EXPECT_NE(store->find("\"Top\"=\"205\""), std::string::npos) << *store;
}

// Paints the desktop itself (the root background): grey left of x = 640, blue right of it.
class TwoToneDesktop {
 public:
  static constexpr std::uint32_t Left = 0x808080, Right = 0x000080;
  explicit TwoToneDesktop(const Desktop& desktop) : desktop_(desktop) {
    Display* x = desktop.X();
    Box screen = desktop.ScreenBox();
    Pixmap pixmap = XCreatePixmap(x, desktop.Root(), static_cast<unsigned>(screen.Width),
                                  static_cast<unsigned>(screen.Height),
                                  static_cast<unsigned>(DefaultDepth(x, DefaultScreen(x))));
    GC gc = XCreateGC(x, pixmap, 0, nullptr);
    XSetForeground(x, gc, Left);
    XFillRectangle(x, pixmap, gc, 0, 0, 640, static_cast<unsigned>(screen.Height));
    XSetForeground(x, gc, Right);
    XFillRectangle(x, pixmap, gc, 640, 0, static_cast<unsigned>(screen.Width - 640),
                   static_cast<unsigned>(screen.Height));
    XFreeGC(x, gc);
    XSetWindowBackgroundPixmap(x, desktop.Root(), pixmap);
    XClearWindow(x, desktop.Root());
    XFreePixmap(x, pixmap);
    XSync(x, False);
  }
  ~TwoToneDesktop() {
    XSetWindowBackground(desktop_.X(), desktop_.Root(), 0);
    XClearWindow(desktop_.X(), desktop_.Root());
    XSync(desktop_.X(), False);
  }

 private:
  const Desktop& desktop_;
};

TEST(ClockWindowTest, TheDesktopCopyBackgroundShowsWhatLiesBehindTheWindowNotTheWindowItself) {
  Desktop desktop;
  TwoToneDesktop backdrop(desktop);
  ConfigHome config;
  config.WriteStore("Lumatick",
                    "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick]\r\n\"Back\"=\"2\"\r\n");
  auto process = Process::Launch("Lumatick", config);
  std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(clock);
  // The left margin of the face, below the 17-pixel strip, holds no lamp: it shows the copy.
  Box box = desktop.Geometry(*clock);
  auto margin = [&](const Box& at) {
    return std::pair{desktop.ScreenPixel(at.Left + 3, at.Top + 50), desktop.ScreenPixel(at.Left + 3, at.Top + 60)};
  };
  EXPECT_TRUE(Desktop::WaitUntil([&] { return margin(box) == std::pair{TwoToneDesktop::Left, TwoToneDesktop::Left}; }))
      << std::hex << margin(box).first;
  // Dragged onto the blue half, the release takes a fresh copy: blue, not the window's own grey
  // pixels, which a window-manager frame still on the screen would give.
  std::this_thread::sleep_for(600ms);  // past the first tick's repaint, which hides the window a moment
  box = desktop.Geometry(*clock);
  desktop.Drag(box.Left + 3, box.Top + 50, box.Left + 403, box.Top + 50);
  Box moved = box;
  moved.Left += 400;
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    return desktop.Geometry(*clock) == moved && margin(moved) == std::pair{TwoToneDesktop::Right, TwoToneDesktop::Right};
  })) << std::hex << margin(moved).first << std::dec << " at " << desktop.Geometry(*clock).Left << "," << desktop.Geometry(*clock).Top << " " << desktop.Geometry(*clock).Width << "x" << desktop.Geometry(*clock).Height << " second " << std::hex << margin(moved).second;
}

}  // namespace
}  // namespace e2e
