// The "Clear" background (Back=2) as a user meets it: a burst of "Redraw" clicks never takes the
// clock away from the window manager, and where a compositing manager runs the desktop shows
// through the face live while the lamps stay opaque. The programs differ: Lumatick3 paints no
// background in this mode, and its options window sits elsewhere.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

extern char** environ;

namespace e2e {
namespace {

struct Point {
  int X, Y;
};

struct ProgramCase {
  const char* Program;
  const char* OptionsInstance;
  Point Redraw;  // the middle of "Redraw" in the options window
  std::size_t ClockWindows;
  // Client coordinates on the (first) clock window: a gap between the lamps, and a dark lamp's
  // inner disc that the fixed time keeps dark.
  Point Gap;
  Point Lamp;
  bool ClearShowsTheDesktop;  // Lumatick3 paints no background in "Clear"
};

// Lumatick: the digital strip (17 px) above the face; the gap between lamp columns 1 and 2.
const ProgramCase Programs[] = {
    {"Lumatick", "form3", {160 + 24, 92 + 8}, 1, {68, 17 + 60}, {8 + 8, 17 + 16 + 8}, true},
    {"Lumatick2", "form3", {80 + 24, 92 + 8}, 1, {16, 40}, {8, 16 + 8}, true},
    {"Lumatick3", "form4", {80 + 24, 88 + 8}, 3, {17, 40}, {8, 16 + 8}, false},
};

// From 09:05 on, the lamps of the second row stay dark for the whole test, whichever way the rows
// run: the hour 9's 4 or 2 in Lumatick, its 16 or 2 in the others (first column).
constexpr const char* FixedTime = "2026-12-20 09:05:37";

LaunchOptions Fixed() {
  LaunchOptions options;
  options.FakeTime = FixedTime;
  return options;
}

std::string NameOf(const testing::TestParamInfo<ProgramCase>& param) { return param.param.Program; }

// The window's own pixel as stored, alpha included (a 32-bit window keeps it).
std::uint32_t RawPixel(const Desktop& desktop, Window window, Point at) {
  XImage* image = XGetImage(desktop.X(), window, at.X, at.Y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0));
  XDestroyImage(image);
  return pixel;
}

int DepthOf(const Desktop& desktop, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(desktop.X(), window, &attributes)) return 0;
  return attributes.depth;
}

bool CompositorRuns(const Desktop& desktop) {
  std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(desktop.X()));
  return XGetSelectionOwner(desktop.X(), XInternAtom(desktop.X(), selection.c_str(), False)) != 0;
}

// A compositing manager for the test's time: the window manager's own if it composites, else
// picom, started here and ended at the end.
class Compositor {
 public:
  explicit Compositor(const Desktop& desktop) : desktop_(desktop) {
    if (CompositorRuns(desktop)) return;
    Start();
  }
  ~Compositor() { Stop(); }
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  bool Running() const { return CompositorRuns(desktop_); }
  // Ends the picom started here (not a window manager's own compositor).
  bool Stop() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return Desktop::WaitUntil([&] { return !CompositorRuns(desktop_); }, 3000ms);
  }
  bool Start() {
    if (CompositorRuns(desktop_)) return true;
    // No configuration: no shadows, no fading, so the composite shows the windows as they are.
    const char* arguments[] = {"picom", "--config", "/dev/null", "--backend", "xrender", nullptr};
    if (posix_spawnp(&pid_, "picom", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0) pid_ = -1;
    return pid_ > 0 && Desktop::WaitUntil([&] { return CompositorRuns(desktop_); }, 5000ms);
  }

 private:
  const Desktop& desktop_;
  pid_t pid_ = -1;
};

// ShapeNotify events of one window on the test's connection: every repaint sets the clock's
// shape, so one after a click says that the program has taken the click.
class ShapeEvents {
 public:
  ShapeEvents(const Desktop& desktop, Window window) : desktop_(desktop), window_(window) {
    int error = 0;
    XShapeQueryExtension(desktop.X(), &eventBase_, &error);
    XShapeSelectInput(desktop.X(), window, ShapeNotifyMask);
    XSync(desktop.X(), False);
  }
  void Drain() {
    XEvent event;
    XSync(desktop_.X(), False);
    while (XCheckTypedWindowEvent(desktop_.X(), window_, eventBase_ + ShapeNotify, &event)) {
    }
  }
  bool Wait(Millis timeout) {
    return Desktop::WaitUntil(
        [&] {
          XEvent event;
          XSync(desktop_.X(), False);
          return XCheckTypedWindowEvent(desktop_.X(), window_, eventBase_ + ShapeNotify, &event) != 0;
        },
        timeout);
  }

 private:
  const Desktop& desktop_;
  Window window_;
  int eventBase_ = 0;
};

// A right click on the clock opens the options window; a click that comes while a repaint has
// the clock out of sight for its copy goes to what lies behind, so it is tried again.
std::optional<Window> OpenOptions(const Desktop& desktop, pid_t pid, Window clock, const std::string& instance) {
  // As a user would, once the clock has settled after its start.
  std::this_thread::sleep_for(1000ms);
  std::optional<Window> options;
  for (int attempt = 0; attempt < 5 && !options; ++attempt) options = desktop.OpenOptions(pid, clock, instance);
  if (options) desktop.WaitManaged(*options);
  return options;
}

bool Listed(const Desktop& desktop, pid_t pid, Window window) {
  std::vector<Window> listed = desktop.ClientWindows(pid);
  return std::find(listed.begin(), listed.end(), window) != listed.end();
}

class ClearBurst : public testing::TestWithParam<ProgramCase> {};

TEST_P(ClearBurst, TwoHundredRedrawsNeverLeaveAClockUnmappedOrUnmanaged) {
  const ProgramCase& c = GetParam();
  Desktop desktop;
  for (const char* onTop : {"1", "2"}) {
    SCOPED_TRACE(std::string("OnTop ") + onTop);
    ConfigHome config;
    config.WriteStore(c.Program, StoreText(c.Program, std::string("\"Back\"=\"2\"\n\"OnTop\"=\"") + onTop + "\"\n"));
    auto process = Process::Launch(c.Program, config, Fixed());
    std::vector<Window> clocks = desktop.WaitForWindows(process->Pid(), c.ClockWindows);
    ASSERT_EQ(clocks.size(), c.ClockWindows);
    for (Window clock : clocks) ASSERT_TRUE(desktop.WaitManaged(clock));
    std::optional<Window> hours = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(hours);
    std::optional<Window> options = OpenOptions(desktop, process->Pid(), *hours, c.OptionsInstance);
    ASSERT_TRUE(options);
    ASSERT_TRUE(desktop.WaitManaged(*options));
    std::this_thread::sleep_for(300ms);  // the first tick's repaint is over
    std::vector<Box> places;
    for (Window clock : clocks) places.push_back(desktop.Geometry(clock));
    const bool inTaskbar = !desktop.HasWmState(*hours, "_NET_WM_STATE_SKIP_TASKBAR");
    Box redraw = desktop.Geometry(*options);

    ShapeEvents shapes(desktop, *hours);
    int lost = 0;
    for (int click = 0; click < 100 && lost == 0; ++click) {
      shapes.Drain();
      desktop.Click(redraw.Left + c.Redraw.X, redraw.Top + c.Redraw.Y);
      EXPECT_TRUE(shapes.Wait(2000ms)) << "click " << click << " was not taken";
      for (Window clock : clocks) {
        if (desktop.Viewable(clock) && Listed(desktop, process->Pid(), clock)) continue;
        ++lost;
        ADD_FAILURE() << "after click " << click << " window " << clock << " is "
                      << (desktop.Viewable(clock) ? "not in _NET_CLIENT_LIST" : "unmapped");
      }
    }
    std::this_thread::sleep_for(300ms);  // the repaints of the last clicks
    for (std::size_t i = 0; i < clocks.size(); ++i) {
      EXPECT_TRUE(desktop.Viewable(clocks[i]));
      EXPECT_TRUE(Listed(desktop, process->Pid(), clocks[i]));
      EXPECT_EQ(desktop.Geometry(clocks[i]), places[i]) << "window " << i << " moved";
      EXPECT_FALSE(desktop.HasWmState(clocks[i], "_NET_WM_STATE_ABOVE"));
    }
    EXPECT_EQ(!desktop.HasWmState(*hours, "_NET_WM_STATE_SKIP_TASKBAR"), inTaskbar);
    EXPECT_FALSE(process->WaitExit(0ms)) << "the program ended";
  }
}

INSTANTIATE_TEST_SUITE_P(Clear, ClearBurst, testing::ValuesIn(Programs), NameOf);

class ClearSeeThrough : public testing::TestWithParam<ProgramCase> {};

// Under Xvfb the root's image is what the compositor shows.
TEST_P(ClearSeeThrough, ACompositorShowsAChangeBehindTheFaceWithinASecondAndTheLampsStayOpaque) {
  if (RunsUnder({"mutter-wayland"})) GTEST_SKIP() << "the screen cannot be read there (see ClearOnXWayland)";
  const ProgramCase& c = GetParam();
  Desktop desktop;
  Compositor compositor(desktop);
  if (!compositor.Running()) GTEST_SKIP() << "no compositing manager could be started (picom missing?)";
  ConfigHome config;
  // "Top": every repaint sends any other mode to the bottom, below the coloured window.
  config.WriteStore(c.Program, StoreText(c.Program, "\"Back\"=\"2\"\n\"OnTop\"=\"0\"\n"));
  Display* x = desktop.X();
  Window behind = XCreateSimpleWindow(x, desktop.Root(), 0, 0, 700, 500, 0, 0, 0x00FF00);
  XSizeHints hints{};
  hints.flags = USPosition;
  XSetWMNormalHints(x, behind, &hints);
  XMapWindow(x, behind);
  XSync(x, False);
  ASSERT_TRUE(desktop.WaitManaged(behind));
  auto process = Process::Launch(c.Program, config, Fixed());
  std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(clock);
  ASSERT_TRUE(desktop.WaitManaged(*clock));
  EXPECT_EQ(DepthOf(desktop, *clock), 32);
  // Where the clock is at each look: a window manager may still place it after it has taken it,
  // and a look at the old place of a strip 19 px wide sees the window behind.
  auto onScreen = [&](Point at) {
    Box box = desktop.Geometry(*clock);
    return desktop.ScreenPixel(box.Left + at.X, box.Top + at.Y);
  };
  std::uint32_t lamp = 0;
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    lamp = onScreen(c.Lamp);
    return lamp == 0x550000;  // a dark lamp's inner disc ($00000055)
  }, 6000ms)) << std::hex << lamp;
  if (!c.ClearShowsTheDesktop) {
    // Lumatick3's strips keep the background they had: their own pixels stay opaque.
    EXPECT_EQ(RawPixel(desktop, *clock, c.Gap) >> 24, 0xFFu);
    EXPECT_EQ(RawPixel(desktop, *clock, c.Lamp) >> 24, 0xFFu);
  } else {
    std::uint32_t gap = 0;
    EXPECT_TRUE(Desktop::WaitUntil([&] { return (gap = onScreen(c.Gap)) == 0x00FF00u; }, 6000ms)) << std::hex << gap;
    // The window behind turns blue; the clock is not repainted.
    XSetWindowBackground(x, behind, 0x0000FF);
    XClearWindow(x, behind);
    XSync(x, False);
    EXPECT_TRUE(Desktop::WaitUntil([&] { return (gap = onScreen(c.Gap)) == 0x0000FFu; }, 1000ms)) << std::hex << gap;
    EXPECT_EQ(onScreen(c.Lamp), lamp);
  }
  EXPECT_FALSE(process->WaitExit(0ms)) << "the program ended";
  process->Signal(SIGTERM);
  EXPECT_EQ(process->WaitExit(), 0);
  XDestroyWindow(x, behind);
  XSync(x, False);
}

// The owner of the compositor selection changes while the clock runs: the next repaint uses the
// other way (a copy of the screen without one, see-through pixels with one).
TEST_P(ClearSeeThrough, TheNextRepaintFollowsACompositorThatStartsOrStops) {
  const ProgramCase& c = GetParam();
  if (!c.ClearShowsTheDesktop) GTEST_SKIP() << c.Program << " paints no background in \"Clear\"";
  Desktop desktop;
  if (CompositorRuns(desktop)) GTEST_SKIP() << "the window manager composites: it cannot be stopped here";
  ConfigHome config;
  config.WriteStore(c.Program, StoreText(c.Program, "\"Back\"=\"2\"\n\"OnTop\"=\"1\"\n"));
  auto process = Process::Launch(c.Program, config, Fixed());
  std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(clock);
  ASSERT_TRUE(desktop.WaitManaged(*clock));
  Box face = desktop.Geometry(*clock);
  auto alphaOfGap = [&] { return RawPixel(desktop, *clock, c.Gap) >> 24; };
  EXPECT_TRUE(Desktop::WaitUntil([&] { return alphaOfGap() == 0xFF; }, 2000ms)) << "a copy is opaque";

  // A left click on the face repaints it in "Clear" (as after a drag), until the face shows what
  // is wanted: a click that comes while the clock is out of sight for a copy goes behind it.
  auto redrawUntil = [&](std::uint32_t alpha) {
    return Desktop::WaitUntil([&] {
      desktop.Click(face.Left + c.Lamp.X, face.Top + c.Lamp.Y);
      return Desktop::WaitUntil([&] { return alphaOfGap() == alpha; }, 500ms);
    }, 8000ms);
  };
  Compositor compositor(desktop);
  if (!compositor.Running()) GTEST_SKIP() << "no compositing manager could be started (picom missing?)";
  EXPECT_TRUE(redrawUntil(0)) << "see-through under the compositor";
  EXPECT_EQ(RawPixel(desktop, *clock, c.Lamp) >> 24, 0xFFu);

  ASSERT_TRUE(compositor.Stop());
  EXPECT_TRUE(redrawUntil(0xFF)) << "a copy again without it";
  EXPECT_FALSE(process->WaitExit(0ms)) << "the program ended";
}

INSTANTIATE_TEST_SUITE_P(Clear, ClearSeeThrough, testing::ValuesIn(Programs), NameOf);

// Under mutter's Wayland session (its own registration: scripts/with-xserver --wm mutter-wayland)
// the screen cannot be read, but mutter composites every window: "Clear" shows the desktop
// through the face's own transparent pixels, with no message; the corners outside the rounded
// shape are transparent too, and the setting is saved as it was.
class ClearOnXWayland : public testing::TestWithParam<ProgramCase> {};

TEST_P(ClearOnXWayland, TheFaceIsSeeThroughOnA32BitVisualWithNoMessage) {
  if (!RunsUnder({"mutter-wayland"})) GTEST_SKIP() << "runs under scripts/with-xserver --wm mutter-wayland";
  const ProgramCase& c = GetParam();
  Desktop desktop;
  ConfigHome config;
  config.WriteStore(c.Program, StoreText(c.Program, "\"Back\"=\"2\"\n\"Backgrnd\"=\"clBlue\"\n"));
  auto process = Process::Launch(c.Program, config, Fixed());
  std::vector<Window> clocks = desktop.WaitForWindows(process->Pid(), c.ClockWindows);
  ASSERT_EQ(clocks.size(), c.ClockWindows);
  std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(clock);
  EXPECT_EQ(DepthOf(desktop, *clock), 32);
  // The face's background: transparent where the program paints one in "Clear".
  const std::uint32_t gapAlpha = c.ClearShowsTheDesktop ? 0u : 0xFFu;
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    return RawPixel(desktop, *clock, c.Lamp) == 0xFF550000u && RawPixel(desktop, *clock, c.Gap) >> 24 == gapAlpha;
  }, 3000ms)) << std::hex << RawPixel(desktop, *clock, c.Lamp) << " " << RawPixel(desktop, *clock, c.Gap);
  EXPECT_EQ(RawPixel(desktop, *clock, Point{0, 0}), 0u) << "a corner outside the shape";
  // No message: no window of the program but its clock windows, after the first repaints.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(desktop.ClientWindows(process->Pid()).size(), c.ClockWindows);
  process->Signal(SIGTERM);
  EXPECT_EQ(process->WaitExit(), 0);
  std::optional<std::string> store = config.ReadStore(c.Program);
  ASSERT_TRUE(store);
  EXPECT_NE(store->find("\"Back\"=\"2\""), std::string::npos) << *store;
}

// In every background mode: the corners outside the shape are transparent, the face opaque.
TEST_P(ClearOnXWayland, TheCornersAreTransparentWithAColourBackgroundToo) {
  if (!RunsUnder({"mutter-wayland"})) GTEST_SKIP() << "runs under scripts/with-xserver --wm mutter-wayland";
  const ProgramCase& c = GetParam();
  Desktop desktop;
  ConfigHome config;
  config.WriteStore(c.Program, StoreText(c.Program, "\"Back\"=\"0\"\n\"Backgrnd\"=\"clBlue\"\n"));
  auto process = Process::Launch(c.Program, config, Fixed());
  std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(clock);
  Box box = desktop.Geometry(*clock);
  EXPECT_TRUE(Desktop::WaitUntil([&] { return RawPixel(desktop, *clock, c.Gap) == 0xFF0000FFu; }, 3000ms))
      << std::hex << RawPixel(desktop, *clock, c.Gap);
  for (Point corner : {Point{0, 0}, Point{box.Width - 1, 0}, Point{0, box.Height - 1}, Point{box.Width - 1, box.Height - 1}})
    EXPECT_EQ(RawPixel(desktop, *clock, corner), 0u) << corner.X << "," << corner.Y;
  process->Signal(SIGTERM);
  EXPECT_EQ(process->WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(XWayland, ClearOnXWayland, testing::ValuesIn(Programs), NameOf);

}  // namespace
}  // namespace e2e
