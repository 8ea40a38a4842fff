// Stacking modes, the taskbar entry, the options window on the right button, the strip windows
// and a picture background, on a real window manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"
#include "support/BmpWriter.h"

#include <X11/Xutil.h>

namespace e2e {
namespace {


// Starts the clock programs with a chosen store, then reads stacking, window states, positions and
// screen pixels back from the desktop, in some tests after driving the mouse. The strip tests
// share a fixture and two helpers: Strips gives the windows as hours, minutes, seconds, and Index
// turns a stacking order, lowest window first, into positions to compare. The window manager acts
// in its own time, so the tests poll with WaitUntil or sleep past the first tick before they look.
// An absent window has Index -1, which sorts below each real position.
std::ptrdiff_t Index(const std::vector<Window>& order, Window window) {
  auto it = std::find(order.begin(), order.end(), window);
  return it == order.end() ? -1 : it - order.begin();
}

// Looks the strips up in a fixed order, so callers can take 0, 1 and 2 as hours, minutes and
// seconds. A strip that does not show is left out and the later ones move up, so the size must be
// checked to be 3 before an index is used.
std::vector<Window> Strips(const Desktop& desktop, const Process& process) {
  std::vector<Window> strips;
  for (const char* instance : {"form1", "form2", "form3"}) {
    auto window = desktop.WaitForWindow(process.Pid(), instance);
    if (window) strips.push_back(*window);
  }
  return strips;
}

class StripClock : public ::testing::Test {
 protected:
  Desktop desktop;
  // One store for the whole test: a program launched again with it finds what the first run saved.
  ConfigHome config;
};

TEST_F(StripClock, TopModeKeepsAllThreeStripsAbove) {
  config.WriteStore("Lumatick3", StoreText("Lumatick3", "\"OnTop\"=\"0\"\n"));
  auto process = Process::Launch("Lumatick3", config);
  auto strips = Strips(desktop, *process);
  ASSERT_EQ(strips.size(), 3u);
  std::this_thread::sleep_for(1500ms);  // past the first tick's repaint, which applies the mode again
  // The state itself cannot be checked here, so this branch checks that the strips still show and
  // that the program still runs; WaitExit(0ms) asks without waiting. The skip comes last so that
  // these checks still count.
  if (RunsUnder({"fvwm"})) {
    for (Window strip : strips) EXPECT_TRUE(desktop.Viewable(strip));
    EXPECT_FALSE(process->WaitExit(0ms)) << "the program ended";
    GTEST_SKIP() << "fvwm's default configuration drops _NET_WM_STATE_ABOVE and ignores requests to add it";
  }
  for (Window strip : strips) EXPECT_TRUE(desktop.HasWmState(strip, "_NET_WM_STATE_ABOVE"));
}

TEST_F(StripClock, BottomModePutsTheStripsBelowOtherWindowsWithTheSecondsLowest) {
  // Opened before the clock and covering x 0 to 400, y 100 to 300, where the strips come up by
  // default (left 20, 100 and 180, top 135).
  OtherWindow other(desktop, Box{0, 100, 400, 200});
  config.WriteStore("Lumatick3", StoreText("Lumatick3", "\"OnTop\"=\"2\"\n"));
  auto process = Process::Launch("Lumatick3", config);
  auto strips = Strips(desktop, *process);
  ASSERT_EQ(strips.size(), 3u);
  auto belowWithTheSecondsLowest = [&] {
    auto order = desktop.StackingOrder();
    std::ptrdiff_t hours = Index(order, strips[0]), minutes = Index(order, strips[1]),
                   seconds = Index(order, strips[2]), otherAt = Index(order, other.Id());
    // Checking seconds >= 0 also rules out the other windows being absent, since their positions
    // must be greater. Hours and minutes are not compared with each other: seconds 0, minutes 1,
    // hours 2, other 3 passes, and so does seconds 0, hours 1, minutes 2, other 3.
    return seconds >= 0 && seconds < minutes && seconds < hours && hours < otherAt && minutes < otherAt;
  };
  EXPECT_TRUE(Desktop::WaitUntil(belowWithTheSecondsLowest));
  // And they stay there once the window manager has settled them.
  std::this_thread::sleep_for(1200ms);
  EXPECT_TRUE(belowWithTheSecondsLowest());
  for (Window strip : strips) EXPECT_FALSE(desktop.HasWmState(strip, "_NET_WM_STATE_ABOVE"));
}

TEST_F(StripClock, NoneModeLeavesTheStripsWhereTheyStack) {
  OtherWindow other(desktop, Box{0, 100, 400, 200});
  // No store is written, so the program runs on its defaults; the strips open after the other
  // window and must still be above it after the first tick.
  auto process = Process::Launch("Lumatick3", config);
  auto strips = Strips(desktop, *process);
  ASSERT_EQ(strips.size(), 3u);
  std::this_thread::sleep_for(1500ms);
  auto order = desktop.StackingOrder();
  for (Window strip : strips) {
    EXPECT_GT(Index(order, strip), Index(order, other.Id()));
    EXPECT_FALSE(desktop.HasWmState(strip, "_NET_WM_STATE_ABOVE"));
  }
}

TEST_F(StripClock, EachStripIsDraggedAndRememberedOnItsOwn) {
  auto process = Process::Launch("Lumatick3", config);
  auto strips = Strips(desktop, *process);
  ASSERT_EQ(strips.size(), 3u);
  ASSERT_TRUE(Desktop::WaitUntil([&] { return desktop.Geometry(strips[2]).Left == 180; }));
  Box seconds = desktop.Geometry(strips[2]);
  // Grabs the strip 9,40 inside its corner and moves by 300,200, so Left goes from 180 to 480 and
  // Top from 135 to 335.
  desktop.Drag(seconds.Left + 9, seconds.Top + 40, seconds.Left + 9 + 300, seconds.Top + 40 + 200);
  EXPECT_TRUE(Desktop::WaitUntil([&] { return desktop.Geometry(strips[2]).Left == 480; }));
  EXPECT_EQ(desktop.Geometry(strips[2]).Top, 335);
  EXPECT_EQ(desktop.Geometry(strips[0]).Left, 20);
  EXPECT_EQ(desktop.Geometry(strips[1]).Left, 100);
  // Closing one strip ends the whole program. Its exit is awaited before the second launch, which
  // must find the saved positions.
  desktop.Close(strips[0]);
  ASSERT_EQ(process->WaitExit(), 0);

  auto again = Process::Launch("Lumatick3", config);
  auto next = Strips(desktop, *again);
  ASSERT_EQ(next.size(), 3u);
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    return desktop.Geometry(next[2]).Left == 480 && desktop.Geometry(next[2]).Top == 335 &&
           desktop.Geometry(next[1]).Left == 100 && desktop.Geometry(next[0]).Left == 20;
  })) << desktop.Geometry(next[2]).Left << "," << desktop.Geometry(next[2]).Top;
}

TEST(Drag, FollowsThePointerWhenItLeavesTheWindowAndNotAtAllWhenNotMoveable) {
  struct Case {
    const char* program;
    const char* store;
    int dx, dy;
  } cases[] = {{"Lumatick", "", 300, 200},  {"Lumatick", "\"Moveable\"=\"false\"\n", 0, 0},
               {"Lumatick2", "", 300, 200}, {"Lumatick2", "\"Moveable\"=\"false\"\n", 0, 0},
               {"Lumatick3", "", 300, 200}, {"Lumatick3", "\"Moveable\"=\"false\"\n", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.store);
    Desktop desktop;
    ConfigHome config;
    config.WriteStore(c.program, StoreText(c.program, c.store));
    auto process = Process::Launch(c.program, config);
    auto clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    std::this_thread::sleep_for(600ms);  // past the first tick's repaint
    Box before = desktop.Geometry(*clock);
    // One jump far outside the window while the button is held, then a small step and release.
    // The pauses give the window manager's click-to-focus grab time to pass the press on, as a
    // hand on a mouse always does.
    desktop.MoveMouse(before.Left + 10, before.Top + 40);
    std::this_thread::sleep_for(20ms);
    desktop.Press(1);
    std::this_thread::sleep_for(20ms);
    desktop.MoveMouse(before.Left + 10 + 290, before.Top + 40 + 190);
    std::this_thread::sleep_for(20ms);
    // 290 + 10 and 190 + 10 make the 300,200 of the table, so the window must follow this last
    // step as well as the jump.
    desktop.MoveMouse(before.Left + 10 + 300, before.Top + 40 + 200);
    std::this_thread::sleep_for(20ms);
    desktop.Release(1);
    EXPECT_TRUE(Desktop::WaitUntil([&] {
      Box now = desktop.Geometry(*clock);
      return now.Left == before.Left + c.dx && now.Top == before.Top + c.dy;
    })) << desktop.Geometry(*clock).Left << "," << desktop.Geometry(*clock).Top;
    // With dx and dy 0 the wait above succeeds at once, before a late move could show, so the
    // position is read again after a pause.
    if (c.dx == 0) {
      std::this_thread::sleep_for(300ms);
      EXPECT_EQ(desktop.Geometry(*clock).Left, before.Left);
    }
  }
}

TEST(Taskbar, AStoredHideHidesTheOnlyEntry) {
  for (const char* program : {"Lumatick", "Lumatick2", "Lumatick3"}) {
    SCOPED_TRACE(program);
    // The skip leaves the whole test, not just this turn of the loop. Lumatick3 is last in the
    // list, so the other two have been checked by then.
    if (std::string(program) == "Lumatick3" && RunsUnder({"mutter-wayland"}))
      GTEST_SKIP() << known::MutterKeepsTheStripClocksTaskbarEntryOfAStoredHide;
    Desktop desktop;
    ConfigHome config;
    config.WriteStore(program, StoreText(program, "\"Hide\"=\"true\"\n"));
    auto process = Process::Launch(program, config);
    auto clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    EXPECT_TRUE(Desktop::WaitUntil([&] { return desktop.HasWmState(*clock, "_NET_WM_STATE_SKIP_TASKBAR"); }));
  }
}

TEST(OptionsWindow, TheRightButtonShowsIt) {
  struct Case {
    const char* program;
    // In Lumatick3 form2 and form3 are strips, so its options window is form4.
    const char* instance;
  } cases[] = {{"Lumatick", "form3"}, {"Lumatick3", "form4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    Desktop desktop;
    ConfigHome config;
    auto process = Process::Launch(c.program, config);
    auto clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    std::this_thread::sleep_for(1200ms);
    Box box = desktop.Geometry(*clock);
    desktop.MoveMouse(box.Left + 5, box.Top + 40);
    desktop.Press(3);
    desktop.Release(3);
    EXPECT_TRUE(desktop.WaitForWindow(process->Pid(), c.instance, 3000ms));
    EXPECT_EQ(desktop.Geometry(*clock).Left, box.Left);  // the click moved nothing
  }
}

TEST(PictureBackground, ThePictureShowsInTheFace) {
  Desktop desktop;
  ConfigHome config;
  std::string picture = config.Path() + "/teal.bmp";
  testing_support::WriteFile(picture, testing_support::Bmp24(200, 200, [](int, int) { return 0x008080u; }));
  config.WriteStore("Lumatick2", StoreText("Lumatick2", "\"Back\"=\"1\"\n\"Picture\"=\"" + picture + "\"\n"));
  auto process = Process::Launch("Lumatick2", config);
  auto clock = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(clock);
  // Column x = 0 of a lamp cell holds no disc: the picture shows there.
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    Box box = desktop.Geometry(*clock);
    // At lamp size 16, Left + 16 is x = 0 of the second column, and Top + 40 = 2 * 16 + 8 is
    // halfway down the third row.
    return desktop.ScreenPixel(box.Left + 16, box.Top + 40) == 0x008080u;
  }));
}

}  // namespace
}  // namespace e2e
