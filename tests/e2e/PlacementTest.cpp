// Where the windows are, as the window manager shows them: the first frame on the screen has the
// final size and place, a drag moves a window by exactly the pointer's movement (also when the
// release comes in one burst with the last motion), the place saved is the place shown, and a
// dialog's frame sits at its layout's place.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Harness.h"

#include <X11/Xatom.h>

namespace e2e {
namespace {

std::string Text(const Box& box) {
  std::ostringstream out;
  out << box.Left << "," << box.Top << " " << box.Width << "x" << box.Height;
  return out.str();
}

// _NET_FRAME_EXTENTS: left, right, top, bottom; zeros when the window manager sets none.
std::vector<long> FrameExtents(const Desktop& desktop, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> extents(4, 0);
  if (XGetWindowProperty(desktop.X(), window, XInternAtom(desktop.X(), "_NET_FRAME_EXTENTS", False), 0, 4, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 4) {
    const auto* values = reinterpret_cast<const long*>(data);
    extents.assign(values, values + 4);
  }
  if (data) XFree(data);
  return extents;
}

struct FirstFrameCase {
  const char* program;
  std::vector<std::pair<std::string, Box>> windows;  // WM_CLASS instance, place and size
};

// The defaults: the clock at 280,135, the strips at 20, 100 and 180 and 135; at S = 16 the
// default BCD face is 136 x 89 with its strip, the binary one Round(4.2 S) x Round(6.2 S), a
// strip Round(1.2 S) x Round(6.2 S).
const FirstFrameCase FirstFrames[] = {
    {"Lumatick", {{"form1", {280, 135, 136, 89}}}},
    {"Lumatick2", {{"form1", {280, 135, 67, 99}}}},
    {"Lumatick3", {{"form1", {20, 135, 19, 99}}, {"form2", {100, 135, 19, 99}}, {"form3", {180, 135, 19, 99}}}},
};

TEST(Placement, TheFirstFrameOnTheScreenHasTheFinalSizeAndPlace) {
  for (const FirstFrameCase& c : FirstFrames) {
    SCOPED_TRACE(c.program);
    Desktop desktop;
    ConfigHome config;
    auto process = Process::Launch(c.program, config);
    // Every look from the moment each window is viewable until well past the first tick, which
    // used to resize them.
    std::vector<std::string> wrong;
    std::vector<std::optional<Window>> found(c.windows.size());
    std::vector<std::chrono::steady_clock::time_point> shown(c.windows.size());
    // fvwm's own glitch (see known::) is let pass: the right size, a place mended within 50 ms.
    const bool fvwm = RunsUnder({"fvwm"});
    std::vector<std::string> mendedByFvwm;
    auto until = std::chrono::steady_clock::now() + 10s;
    std::optional<std::chrono::steady_clock::time_point> allSeen;
    while (std::chrono::steady_clock::now() < until) {
      if (allSeen && std::chrono::steady_clock::now() > *allSeen + 1500ms) break;
      std::vector<Window> clients = desktop.ClientWindows(process->Pid());
      bool all = true;
      for (std::size_t i = 0; i < c.windows.size(); ++i) {
        if (!found[i])
          for (Window window : clients)
            if (desktop.WmInstance(window) == c.windows[i].first && desktop.Viewable(window)) {
              found[i] = window;
              shown[i] = std::chrono::steady_clock::now();
            }
        if (!found[i]) {
          all = false;
          continue;
        }
        Box box = desktop.Geometry(*found[i]);
        const Box& wanted = c.windows[i].second;
        if (box == wanted) continue;
        const std::string seen = c.windows[i].first + " " + Text(box);
        if (fvwm && box.Width == wanted.Width && box.Height == wanted.Height &&
            std::chrono::steady_clock::now() < shown[i] + 50ms)
          mendedByFvwm.push_back(seen);
        else if (wrong.size() < 5)
          wrong.push_back(seen + " after " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown[i]).count()) + " ms");
      }
      if (all && !allSeen) allSeen = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(allSeen) << "not every window appeared";
    EXPECT_TRUE(wrong.empty()) << "seen: " << ::testing::PrintToString(wrong);
    if (!mendedByFvwm.empty())
      std::cerr << known::FvwmShowsANewFrameLowForAFewMilliseconds << ": " << mendedByFvwm.front() << "\n";
  }
}

struct DragCase {
  const char* program;
  const char* instance;  // the window dragged
  Box start;
  const char* leftName;  // the settings that save its place
  const char* topName;
};

// Named by its program in the test names.
void PrintTo(const DragCase& c, std::ostream* out) { *out << c.program; }

const DragCase Drags[] = {
    {"Lumatick", "form1", {280, 135, 136, 89}, "Left", "Top"},
    {"Lumatick2", "form1", {280, 135, 67, 99}, "Left", "Top"},
    {"Lumatick3", "form2", {100, 135, 19, 99}, "Left2", "Top2"},
};

// Each program with the window of its case: started, and then ended from its clock window with
// the place its store holds for that window.
class PlacementTest : public ::testing::TestWithParam<DragCase> {
 protected:
  // The program started, the window at its first place.
  void Start() {
    process_ = Process::Launch(GetParam().program, config_);
    auto window = desktop_.WaitForWindow(process_->Pid(), GetParam().instance);
    auto main = desktop_.WaitForWindow(process_->Pid(), "form1");
    ASSERT_TRUE(window && main);
    window_ = *window;
    main_ = *main;
    ASSERT_TRUE(Desktop::WaitUntil([&] { return desktop_.Geometry(window_) == GetParam().start; }))
        << Text(desktop_.Geometry(window_));
  }
  // Closes the clock window; the store saves the window at place.
  void ExpectSaved(const Box& place) {
    desktop_.Close(main_);
    ASSERT_EQ(process_->WaitExit(), 0);
    std::optional<std::string> store = config_.ReadStore(GetParam().program);
    ASSERT_TRUE(store);
    EXPECT_EQ(StoredValue(*store, GetParam().leftName), std::to_string(place.Left)) << *store;
    EXPECT_EQ(StoredValue(*store, GetParam().topName), std::to_string(place.Top)) << *store;
  }

  Desktop desktop_;
  ConfigHome config_;
  std::unique_ptr<Process> process_;
  Window window_ = 0, main_ = 0;
};

TEST_P(PlacementTest, ADragMovesByThePointersMovementAndTheSavedPlaceIsTheOneShown) {
  constexpr int dx = 130, dy = 70;
  const Box& start = GetParam().start;
  ASSERT_NO_FATAL_FAILURE(Start());
  int x = start.Left + start.Width / 2, y = start.Top + start.Height / 2;
  desktop_.Drag(x, y, x + dx, y + dy);
  Box moved{start.Left + dx, start.Top + dy, start.Width, start.Height};
  EXPECT_TRUE(Desktop::WaitUntil([&] { return desktop_.Geometry(window_) == moved; })) << Text(desktop_.Geometry(window_));
  // Past the first ticks' repaints: nothing moves it again.
  std::this_thread::sleep_for(1200ms);
  Box shown = desktop_.Geometry(window_);
  EXPECT_EQ(Text(shown), Text(moved));
  ExpectSaved(shown);
}

// Moved by another client: Lumatick3's minutes strip is a strip window, placed and saved by the
// strip clock, not the clock window.
TEST_P(PlacementTest, AWindowMovedByAnotherClientIsDraggedAndSavedFromWhereItIs) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Past the first second after the map, in which the program takes a place other than its own
  // for the window manager's placement and asks for its own once more (fvwm shows it 12 px low at
  // first, see known::): a move made then would be undone.
  std::this_thread::sleep_for(1100ms);
  // Moved as a pager or the window manager's own move would, not by the program.
  const Box moved{400, 300, GetParam().start.Width, GetParam().start.Height};
  XMoveWindow(desktop_.X(), window_, moved.Left, moved.Top);
  XSync(desktop_.X(), False);
  ASSERT_TRUE(Desktop::WaitUntil([&] { return desktop_.Geometry(window_) == moved; })) << Text(desktop_.Geometry(window_));
  // The move's ConfigureNotify reaches the program before the press.
  constexpr int dx = 50, dy = 20;
  const int x = moved.Left + moved.Width / 2, y = moved.Top + moved.Height / 2;
  desktop_.Drag(x, y, x + dx, y + dy);
  const Box dragged{moved.Left + dx, moved.Top + dy, moved.Width, moved.Height};
  EXPECT_TRUE(Desktop::WaitUntil([&] { return desktop_.Geometry(window_) == dragged; })) << Text(desktop_.Geometry(window_));
  ExpectSaved(dragged);
}

INSTANTIATE_TEST_SUITE_P(Programs, PlacementTest, ::testing::ValuesIn(Drags),
                         [](const ::testing::TestParamInfo<DragCase>& test) { return std::string(test.param.program); });

TEST(Placement, AReleaseInTheSameBurstAsTheLastMotionEndsTheDragAtThePointer) {
  Desktop desktop;
  ConfigHome config;
  auto process = Process::Launch("Lumatick3", config);
  auto strip = desktop.WaitForWindow(process->Pid(), "form2");
  ASSERT_TRUE(strip);
  Box place{100, 135, 19, 99};
  ASSERT_TRUE(Desktop::WaitUntil([&] { return desktop.Geometry(*strip) == place; })) << Text(desktop.Geometry(*strip));
  int ended = 0;
  for (int i = 0; i < 20; ++i) {
    int sign = i % 2 == 0 ? 1 : -1;
    int x = place.Left + 9, y = place.Top + 20;
    // Motion and release leave in one burst, as from a quick hand.
    std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                          " sleep 0.03 mousedown 1 mousemove_relative -- " + std::to_string(15 * sign) +
                          " " + std::to_string(100 * sign) + " mouseup 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    place.Left += 15 * sign;
    place.Top += 100 * sign;
    if (Desktop::WaitUntil([&] { return desktop.Geometry(*strip) == place; }, 2000ms))
      ++ended;
    else
      place = desktop.Geometry(*strip);  // the next drag starts where this one left it
  }
  EXPECT_EQ(ended, 20);
}

struct DialogCase {
  const char* program;
  const char* caption;
  int left, top;  // the layout's first place of the options window's frame
};

const DialogCase Dialogs[] = {
    {"Lumatick", "Pipwatch Options V1.7", 215, 122},
    {"Lumatick2", "Lumatick Options V1.7", 175, 138},
};

TEST(Placement, TheOptionsWindowsFrameIsAtTheLayoutsPlace) {
  if (RunsUnder({"fluxbox"})) GTEST_SKIP() << known::FluxboxMovesDialogFrameByItsBorder;
  for (const DialogCase& c : Dialogs) {
    SCOPED_TRACE(c.program);
    Desktop desktop;
    ConfigHome config;
    auto process = Process::Launch(c.program, config);
    auto clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    Box box = desktop.Geometry(*clock);
    desktop.Click(box.Left + box.Width / 2, box.Top + box.Height / 2, 3);
    std::optional<Window> options;
    ASSERT_TRUE(Desktop::WaitUntil([&] {
      for (Window window : desktop.ClientWindows(process->Pid()))
        if (desktop.WindowName(window) == c.caption && desktop.Viewable(window)) options = window;
      return options.has_value();
    }));
    auto frameAt = [&] {
      Box client = desktop.Geometry(*options);
      std::vector<long> extents = FrameExtents(desktop, *options);
      return std::pair<long, long>{client.Left - extents[0], client.Top - extents[2]};
    };
    EXPECT_TRUE(Desktop::WaitUntil([&] { return frameAt() == std::pair<long, long>{c.left, c.top}; }))
        << frameAt().first << "," << frameAt().second;
    desktop.Close(*clock);
    EXPECT_EQ(process->WaitExit(), 0);
  }
}

}  // namespace
}  // namespace e2e
