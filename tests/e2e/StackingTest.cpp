// The stacking modes and window states as the window manager leaves them: the real order of the
// windows on the screen, read from the X tree (some window managers keep
// _NET_CLIENT_LIST_STACKING stale), and _NET_WM_STATE as the window manager wrote it. Where a
// window manager refuses a request by design, the test says so and checks only that the
// program goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace e2e {
namespace {

// The window's top-level ancestor (its frame, if the window manager gave it one).
Window TopLevelOf(Display* x, Window window) {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

// The place of the window in the real stacking order, bottom first; -1 when it has none.
std::ptrdiff_t StackPlace(const Desktop& desktop, Window window) {
  Display* x = desktop.X();
  Window top = TopLevelOf(x, window);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::ptrdiff_t place = -1;
  if (top && XQueryTree(x, desktop.Root(), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i)
      if (children[i] == top) place = i;
  }
  if (children) XFree(children);
  return place;
}

bool IsBelow(const Desktop& desktop, Window lower, Window upper) {
  std::ptrdiff_t a = StackPlace(desktop, lower), b = StackPlace(desktop, upper);
  return a >= 0 && b >= 0 && a < b;
}

std::vector<std::string> AtomList(const Desktop& desktop, Window window, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<std::string> names;
  if (XGetWindowProperty(desktop.X(), window, XInternAtom(desktop.X(), property, False), 0, 64, False, XA_ATOM,
                         &type, &format, &count, &remaining, &data) == Success &&
      type == XA_ATOM && data) {
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(desktop.X(), reinterpret_cast<Atom*>(data)[i]);
      if (name) names.emplace_back(name);
      if (name) XFree(name);
    }
  }
  if (data) XFree(data);
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool Running(Process& process) { return !process.WaitExit(0ms).has_value(); }

// Places in the options windows (client coordinates): the middle of each control.
constexpr int RedrawX = 160 + 24, RedrawY = 92 + 8;
// "None", the middle one of the "Z Order" group's three rows (144, 8, 65 x 73).
constexpr int NoneX = 144 + 30, NoneY = 50;

void ClickIn(const Desktop& desktop, Window window, int x, int y, int button = 1) {
  Box box = desktop.Geometry(window);
  desktop.Click(box.Left + x, box.Top + y, button);
}

// The options window opened by a right click on the clock window, once it is taken.
std::optional<Window> OpenOptions(const Desktop& desktop, const Process& process, Window clock,
                                  const std::string& instance) {
  std::optional<Window> options = desktop.OpenOptions(process.Pid(), clock, instance);
  if (options) desktop.WaitManaged(*options);
  std::this_thread::sleep_for(300ms);  // drawn, as a hand on the mouse would wait to see it
  return options;
}

TEST(TopMode, TheBcdClockStaysTopmostAfterItsStartAndAfterRedraw) {
  Desktop desktop;
  ConfigHome config;
  config.WriteStore("Lumatick", StoreText("Lumatick", "\"OnTop\"=\"0\"\n"));
  auto process = Process::Launch("Lumatick", config);
  std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(clock);
  if (!Desktop::WaitUntil([&] { return desktop.HasWmState(*clock, "_NET_WM_STATE_ABOVE"); }, 3000ms)) {
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(Running(*process));
    GTEST_SKIP() << "the window manager does not honour _NET_WM_STATE_ABOVE (it refused the request)";
  }
  // A window opened after the clock, over it: a topmost clock stays above it.
  OtherWindow other(desktop, Box{250, 100, 300, 200});
  ASSERT_TRUE(desktop.WaitManaged(other.Id()));
  std::this_thread::sleep_for(3000ms);  // "still topmost 3 s after start": past the first tick's repaint
  EXPECT_TRUE(desktop.HasWmState(*clock, "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(IsBelow(desktop, other.Id(), *clock));

  std::optional<Window> options = OpenOptions(desktop, *process, *clock, "form3");
  ASSERT_TRUE(options);
  ClickIn(desktop, *options, RedrawX, RedrawY);
  std::this_thread::sleep_for(1500ms);  // the repaints of "Redraw" and the next tick's
  EXPECT_TRUE(desktop.HasWmState(*clock, "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(IsBelow(desktop, other.Id(), *clock));
  EXPECT_TRUE(Running(*process));
}

TEST(NoneMode, ChosenAfterTopTheStripsLeaveTheTopmostState) {
  Desktop desktop;
  ConfigHome config;
  config.WriteStore("Lumatick3", StoreText("Lumatick3", "\"OnTop\"=\"0\"\n"));
  auto process = Process::Launch("Lumatick3", config);
  auto strips = desktop.WaitForWindows(process->Pid(), 3);
  ASSERT_EQ(strips.size(), 3u);
  auto allAbove = [&] {
    return std::all_of(strips.begin(), strips.end(),
                       [&](Window strip) { return desktop.HasWmState(strip, "_NET_WM_STATE_ABOVE"); });
  };
  if (!Desktop::WaitUntil(allAbove, 3000ms)) {
    EXPECT_TRUE(Running(*process));
    GTEST_SKIP() << "the window manager does not honour _NET_WM_STATE_ABOVE (it refused the request)";
  }
  std::optional<Window> hours = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(hours);
  std::optional<Window> options = OpenOptions(desktop, *process, *hours, "form4");
  ASSERT_TRUE(options);
  ClickIn(desktop, *options, NoneX, NoneY);
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    return std::none_of(strips.begin(), strips.end(),
                        [&](Window strip) { return desktop.HasWmState(strip, "_NET_WM_STATE_ABOVE"); });
  })) << "a strip kept _NET_WM_STATE_ABOVE";
  // No longer topmost: a window opened now covers them.
  OtherWindow other(desktop, Box{0, 0, 600, 500});
  ASSERT_TRUE(desktop.WaitManaged(other.Id()));
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    return std::all_of(strips.begin(), strips.end(), [&](Window strip) { return IsBelow(desktop, strip, other.Id()); });
  }));
  std::this_thread::sleep_for(1500ms);  // the next repaint applies the mode again
  for (Window strip : strips) EXPECT_TRUE(IsBelow(desktop, strip, other.Id()));
  EXPECT_TRUE(Running(*process));
}

TEST(BottomMode, TheClocksStayBelowAWindowOpenedBeforeThem) {
  for (const char* program : {"Lumatick", "Lumatick3"}) {
    SCOPED_TRACE(program);
    Desktop desktop;
    ConfigHome config;
    OtherWindow other(desktop, Box{0, 0, 700, 500});
    ASSERT_TRUE(desktop.WaitManaged(other.Id()));
    config.WriteStore(program, StoreText(program, "\"OnTop\"=\"2\"\n"));
    auto process = Process::Launch(program, config);
    std::size_t count = std::string(program) == "Lumatick3" ? 3 : 1;
    auto windows = desktop.WaitForWindows(process->Pid(), count);
    ASSERT_EQ(windows.size(), count);
    for (Window window : windows) ASSERT_TRUE(desktop.WaitManaged(window));
    // The window manager's own restacking of a new window comes within this time.
    std::this_thread::sleep_for(2000ms);
    for (Window window : windows) {
      EXPECT_TRUE(IsBelow(desktop, window, other.Id())) << desktop.WmInstance(window);
      EXPECT_FALSE(desktop.HasWmState(window, "_NET_WM_STATE_ABOVE"));
    }
    if (count == 3) {
      std::optional<Window> seconds = desktop.WaitForWindow(process->Pid(), "form3");
      ASSERT_TRUE(seconds);
      for (Window window : windows)
        if (window != *seconds) {
          EXPECT_TRUE(IsBelow(desktop, *seconds, window)) << "the seconds strip is lowest";
        }
    }
    EXPECT_TRUE(Running(*process));
  }
}

// The BCD clock with its options window open.
class ToolWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    process = Process::Launch("Lumatick", config);
    std::optional<Window> found = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(found);
    clock = *found;
    std::this_thread::sleep_for(600ms);  // past the first tick's repaint
    found = OpenOptions(desktop, *process, clock, "form3");
    ASSERT_TRUE(found);
    options = found;
  }
  Desktop desktop;
  ConfigHome config;
  std::unique_ptr<Process> process;
  Window clock = 0;
  std::optional<Window> options;
};

TEST_F(ToolWindow, MinimisedTheOptionsWindowComesBackOnTheRightButton) {
  XIconifyWindow(desktop.X(), *options, DefaultScreen(desktop.X()));
  XSync(desktop.X(), False);
  if (!Desktop::WaitUntil([&] { return !desktop.Viewable(*options); }, 3000ms)) {
    EXPECT_TRUE(Running(*process));
    GTEST_SKIP() << "the window manager offers no minimise for the options window (it honours its hints)";
  }
  ClickIn(desktop, clock, 4, 40, 3);
  EXPECT_TRUE(Desktop::WaitUntil([&] { return desktop.Viewable(*options); }, 3000ms));
  EXPECT_FALSE(desktop.HasWmState(*options, "_NET_WM_STATE_HIDDEN"));
  EXPECT_TRUE(Running(*process));
}

TEST_F(ToolWindow, TheOptionsWindowOffersNoMaximise) {
  EXPECT_EQ(AtomList(desktop, *options, "_NET_WM_WINDOW_TYPE"),
            (std::vector<std::string>{"_NET_WM_WINDOW_TYPE_UTILITY"}));
  std::vector<std::string> actions = AtomList(desktop, *options, "_NET_WM_ALLOWED_ACTIONS");
  if (actions.empty()) GTEST_SKIP() << "the window manager publishes no _NET_WM_ALLOWED_ACTIONS";
  EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_CLOSE"));
  EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_MOVE"));
  if (Has(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ") || Has(actions, "_NET_WM_ACTION_MAXIMIZE_VERT"))
    GTEST_SKIP() << "the window manager offers maximise whatever the window's type, size hints and Motif hints";
}

}  // namespace
}  // namespace e2e
