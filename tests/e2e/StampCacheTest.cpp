// The stamps kept on a real X server: a column of lamps put at once shows what its lamps put one
// by one show, at every lamp size and over a background whose every pixel differs; a pixmap
// the server refuses leaves the stamp to be drawn by the caller, and a column it refuses to
// compose leaves its area to be painted again and goes lamp by lamp from then on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xutil.h>

#include "Harness.h"
#include "RefusingDisplay.h"
#include "face/LampPainter.h"
#include "platform/Canvas.h"
#include "platform/x11/PixmapCache.h"
#include "platform/x11/ScreenCopy.h"
#include "platform/x11/XErrors.h"

namespace e2e {
namespace {

using platform::Bitmap;
using platform::PlacedStamp;
using platform::Point;

const face::LampColors Lit{0x000000FF, 0x000080FF, 0x00FFFFFF};
const face::LampColors Dark{0x00000055, 0x00000080, 0x00808080};

Bitmap Patterned(int width, int height) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, static_cast<std::uint32_t>((x * 7) << 16 | (y * 5) << 8 | (x + y)) & 0xFFFFFFu);
  return bitmap;
}

// A pixmap of the screen's depth, its pixels read back.
class Drawing {
 public:
  Drawing(Display* display, int width, int height)
      : display_(display),
        width_(width),
        height_(height),
        pixmap_(XCreatePixmap(display, DefaultRootWindow(display), static_cast<unsigned>(width),
                              static_cast<unsigned>(height), static_cast<unsigned>(DefaultDepth(display, 0)))) {}
  ~Drawing() { XFreePixmap(display_, pixmap_); }
  Pixmap Id() const { return pixmap_; }
  Bitmap Read() const {
    XImage* image = XGetImage(display_, pixmap_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                              AllPlanes, ZPixmap);
    Bitmap pixels(width_, height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) pixels.SetPixel(x, y, static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
  }

 private:
  Display* display_;
  int width_, height_;
  Pixmap pixmap_;
};

class Server {
 public:
  explicit Server(Display* display)
      : format_(display, DefaultVisual(display, 0), DefaultDepth(display, 0)),
        cache_(display, format_, DefaultRootWindow(display), DefaultDepth(display, 0)) {
    platform::x11::InstallErrorHandler(display, [](const platform::x11::XFailure&) {});
  }
  ~Server() { platform::x11::RemoveErrorHandler(); }
  platform::x11::PixelFormat& Format() { return format_; }
  platform::x11::PixmapCache& Cache() { return cache_; }

 private:
  platform::x11::PixelFormat format_;
  platform::x11::PixmapCache cache_;
};

class StampColumnTest : public ::testing::TestWithParam<int> {};

TEST_P(StampColumnTest, AColumnPutAtOnceShowsWhatItsLampsPutOneByOneShow) {
  const int s = GetParam();
  constexpr int Rows = 5;
  const Point corner{3, 2};
  const int width = s + 6, height = Rows * s + 4;
  Desktop desktop;
  Server server(desktop.X());
  Drawing target(desktop.X(), width, height);
  GC gc = server.Cache().PlainGc();
  server.Format().Put(target.Id(), gc, Patterned(width, height), 0, 0);
  Bitmap expected = Patterned(width, height);
  platform::Canvas oracle(expected);

  // Every lamp dark one by one, then columns of several states at once, each state again later:
  // put stamp by stamp the first time, composed on the server the second, held the third.
  for (int row = 0; row < Rows; ++row) {
    ASSERT_TRUE(server.Cache().PutStamp(target.Id(), face::LampStamp(s, Dark), corner.X, corner.Y + row * s));
    face::DrawLamp(oracle, Point{corner.X, corner.Y + row * s}, s, Dark);
  }
  int shown = 0;
  for (int state : {0b10110, 0b01001, 0b11111, 0b10110, 0b01001, 0b10110, 0b01001}) {
    std::vector<PlacedStamp> column;
    for (int row = 0; row < Rows; ++row) {
      const bool lit = ((state >> row) & 1) != 0;
      const bool changed = lit != (((shown >> row) & 1) != 0);
      column.push_back(PlacedStamp{Point{0, row * s}, face::LampStamp(s, lit ? Lit : Dark), changed});
      face::DrawLamp(oracle, Point{corner.X, corner.Y + row * s}, s, lit ? Lit : Dark);
    }
    // Every stamp is held after the first column: composing one then waits for no answer.
    const unsigned long answered = LastKnownRequestProcessed(desktop.X());
    ASSERT_TRUE(server.Cache().PutStamps(target.Id(), column, corner.X, corner.Y));
    if (shown != 0) {
      EXPECT_EQ(LastKnownRequestProcessed(desktop.X()), answered) << "LEDSize " << s << ": a round trip, column " << state;
    }
    shown = state;
    EXPECT_EQ(target.Read(), expected) << "LEDSize " << s << ", column " << state;
  }
}

INSTANTIATE_TEST_SUITE_P(LampSizes, StampColumnTest, ::testing::Values(4, 16, 32, 128, 255));

// The server's memory, as its process may grow.
std::size_t VirtualSize(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  return 0;
}

TEST(StampCache, APixmapTheServerRefusesIsLeftToTheCallerAndTheCacheGoesOn) {
  PrivateServer limited;
  ASSERT_TRUE(limited.WaitReady());
  // Room on the server for small stamps, not for a 22 MiB one.
  const std::size_t size = VirtualSize(limited.Pid());
  ASSERT_GT(size, 0u);
  const rlimit limit{size + (8u << 20), size + (8u << 20)};
  ASSERT_EQ(prlimit(limited.Pid(), RLIMIT_AS, &limit, nullptr), 0);
  Desktop desktop(limited.Name());
  Server server(desktop.X());

  platform::Stamp huge;
  huge.AddEllipse(0, 0, 2400, 2400, 0x000000FF);
  Drawing target(desktop.X(), 40, 40);
  server.Format().Put(target.Id(), server.Cache().PlainGc(), Patterned(40, 40), 0, 0);
  EXPECT_FALSE(server.Cache().PutStamp(target.Id(), huge, 0, 0));
  EXPECT_FALSE(server.Cache().PutStamp(target.Id(), huge, 0, 0)) << "asked again";

  Bitmap expected = Patterned(40, 40);
  platform::Canvas oracle(expected);
  face::DrawLamp(oracle, Point{4, 4}, 16, Lit);
  face::DrawLamp(oracle, Point{4, 20}, 16, Dark);
  ASSERT_TRUE(server.Cache().PutStamps(
      target.Id(), std::vector<PlacedStamp>{{Point{0, 0}, face::LampStamp(16, Lit)}, {Point{0, 16}, face::LampStamp(16, Dark)}},
      4, 4));
  EXPECT_EQ(target.Read(), expected);
}

// A column composed on a server that has no memory for it: the refusal comes back later, as
// errors of the requests that composed it and of its first copy. The caller learns the area that
// copy left as it was and paints it again; the column, and any as large, goes lamp by lamp from
// then on.
TEST(StampCache, AColumnTheServerRefusesIsPaintedAgainByTheCallerAndNotComposedAgain) {
  PrivateServer limited;
  ASSERT_TRUE(limited.WaitReady());
  Desktop desktop(limited.Name());
  Server server(desktop.X());
  std::vector<platform::x11::PixmapCache::Unshown> unshown;
  int unclaimed = 0;
  platform::x11::InstallErrorHandler(desktop.X(), [&](const platform::x11::XFailure& failure) {
    platform::x11::PixmapCache::Unshown area;
    if (server.Cache().TakeFailure(failure, area))
      unshown.push_back(area);
    else
      ++unclaimed;
  });

  // Lamps of about 113 KiB each on the server, a column of four of about 466 KiB: within what the
  // cache composes, beyond the room left on the server.
  constexpr int S = 170, Rows = 4;
  const Point corner{4, 4};
  const int width = S + 8, height = Rows * S + 8;
  Drawing target(desktop.X(), width, height);
  server.Format().Put(target.Id(), server.Cache().PlainGc(), Patterned(width, height), 0, 0);
  Bitmap expected = Patterned(width, height);
  platform::Canvas oracle(expected);
  int shown = 0;
  auto put = [&](int state) {
    std::vector<PlacedStamp> column;
    for (int row = 0; row < Rows; ++row) {
      const bool lit = ((state >> row) & 1) != 0;
      column.push_back(PlacedStamp{Point{0, row * S}, face::LampStamp(S, lit ? Lit : Dark), lit != (((shown >> row) & 1) != 0)});
      face::DrawLamp(oracle, Point{corner.X, corner.Y + row * S}, S, lit ? Lit : Dark);
    }
    shown = state;
    const bool accepted = server.Cache().PutStamps(target.Id(), column, corner.X, corner.Y);
    XSync(desktop.X(), False);
    return accepted;
  };
  // The caller's own drawing of an area, as a window paints an invalidated area from its form.
  auto paintAgain = [&](const platform::x11::PixmapCache::Unshown& area) {
    Bitmap pixels(area.Width, area.Height);
    for (int y = 0; y < area.Height; ++y)
      for (int x = 0; x < area.Width; ++x) pixels.SetPixel(x, y, expected.Pixel(area.X + x, area.Y + y));
    server.Format().Put(target.Id(), server.Cache().PlainGc(), pixels, area.X, area.Y);
    XSync(desktop.X(), False);
  };

  for (int row = 0; row < Rows; ++row) {
    ASSERT_TRUE(server.Cache().PutStamp(target.Id(), face::LampStamp(S, Dark), corner.X, corner.Y + row * S));
    face::DrawLamp(oracle, Point{corner.X, corner.Y + row * S}, S, Dark);
  }
  // Each state once, lamp by lamp: every lamp stamp is held, each column is known.
  ASSERT_TRUE(put(0b0110));
  ASSERT_TRUE(put(0b1001));
  ASSERT_EQ(target.Read(), expected);
  ASSERT_TRUE(unshown.empty());

  // No room on the server while the column is composed, the second time it shows; room again
  // for the caller's own drawing, whose requests and replies the server could not take else (it
  // gives up when it cannot take a request).
  auto room = [&](bool some) {
    const std::size_t size = VirtualSize(limited.Pid());
    ASSERT_GT(size, 0u);
    const rlimit limit{some ? RLIM_INFINITY : size + (64u << 10), RLIM_INFINITY};
    ASSERT_EQ(prlimit(limited.Pid(), RLIMIT_AS, &limit, nullptr), 0);
  };
  room(false);
  bool accepted = put(0b0110);
  room(true);
  ASSERT_TRUE(accepted);
  ASSERT_FALSE(unshown.empty()) << "the server composed the column";
  for (const auto& area : unshown) {
    EXPECT_EQ(area.In, target.Id());
    EXPECT_EQ((std::vector<int>{area.X, area.Y, area.Width, area.Height}), (std::vector<int>{corner.X, corner.Y, S, Rows * S}));
  }
  EXPECT_EQ(unclaimed, 0) << "a failure of the column the cache did not take";
  paintAgain(unshown.front());
  EXPECT_EQ(target.Read(), expected);

  // Later columns, the refused one among them, go lamp by lamp: still without room, nothing is
  // refused again.
  const std::size_t refusals = unshown.size();
  for (int state : {0b1001, 0b0110, 0b1111, 0b1001}) {
    room(false);
    accepted = put(state);
    room(true);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(target.Read(), expected) << "column " << state;
  }
  EXPECT_EQ(unshown.size(), refusals) << "composed again";
  EXPECT_EQ(unclaimed, 0);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The program's clock, read from a file by libfaketime at every reading: set as setting the
// system time would.
class FakeClock {
 public:
  explicit FakeClock(const ConfigHome& config) : file_(config.Path() + "/faketime") {}
  const std::string& File() const { return file_; }
  void Set(const std::string& time) const {
    std::ofstream(file_ + ".new") << "@" << time << "\n";
    std::filesystem::rename(file_ + ".new", file_);
  }

 private:
  std::string file_;
};

// The windows of a program's face: Lumatick3's three strips, the clock window of the others.
std::vector<Window> FaceWindows(const Desktop& desktop, const std::string& program, pid_t pid) {
  std::vector<Window> windows;
  for (const std::string& instance : FaceInstances(program)) {
    auto window = desktop.WaitForWindow(pid, instance);
    if (!window) return {};
    windows.push_back(*window);
  }
  return windows;
}

constexpr std::uint32_t Scribble = 0xFF00FF;

bool Scribbled(const Pixels& pixels) {
  return std::find(pixels.Data.begin(), pixels.Data.end(), Scribble) != pixels.Data.end();
}

// Each second the face turns, what it shows from the copies of what the server holds against what
// the program's own drawing of it shows, which an expose makes it send.
class SecondsCompared {
 public:
  // drawn, when given, tells that the program has sent the whole of a second's drawing: a
  // refused column's area, painted again once the server's error came back, comes a round trip
  // after the copies, later than the reads below wait on a slow (sanitized) program.
  SecondsCompared(const Desktop& desktop, std::vector<Window> windows, std::function<bool()> drawn = {})
      : desktop_(desktop), windows_(std::move(windows)), programDrawn_(std::move(drawn)) {}

  // Waits for the next second on the face; false when the drawing differs from the copies shown
  // (what was compared is counted).
  bool NextSecond() {
    const std::vector<Pixels> before = Shown();
    waited_ = std::chrono::steady_clock::now();
    if (!Desktop::WaitUntil([&] { return !Same(Shown(), before); }, 2500ms)) {
      ADD_FAILURE() << "the face never changed";
      return false;
    }
    // Read just after a second turned, and the drawing within the same second: what was copied
    // then stays on the screen until the next second.
    const auto turned = std::chrono::steady_clock::now();
    comparedLast_ = false;
    if (programDrawn_) Desktop::WaitUntil(programDrawn_, 500ms);
    // The second's copies may reach the windows one after another (a strip clock's): read them
    // once two reads apart agree.
    std::vector<Pixels> copied = Shown();
    for (int read = 0; read < 10; ++read) {
      std::this_thread::sleep_for(30ms);
      std::vector<Pixels> again = Shown();
      const bool settled = Same(again, copied);
      copied = std::move(again);
      if (settled) break;
    }
    for (Window window : windows_) {
      GC gc = XCreateGC(desktop_.X(), window, 0, nullptr);
      XSetForeground(desktop_.X(), gc, 0xFFFF00FFul);
      XFillRectangle(desktop_.X(), window, gc, 0, 0, 4096, 4096);
      XFreeGC(desktop_.X(), gc);
      XClearArea(desktop_.X(), window, 0, 0, 0, 0, True);
    }
    XSync(desktop_.X(), False);
    std::vector<Pixels> drawn;
    if (!Desktop::WaitUntil(
            [&] {
              drawn = Shown();
              return std::none_of(drawn.begin(), drawn.end(), Scribbled);
            },
            3000ms)) {
      ADD_FAILURE() << "the expose was not painted";
      return false;
    }
    // Too late on a busy machine: the next second may have come.
    if (std::chrono::steady_clock::now() - turned > 850ms) return true;
    ++compared_;
    comparedLast_ = true;
    turned_ = turned;
    difference_ = Difference(copied, drawn);
    return difference_.empty();
  }
  // Where the last second compared differed: window, box of the pixels and how many.
  const std::string& LastDifference() const { return difference_; }
  int Compared() const { return compared_; }
  // Whether the last second was compared and the tick of this moment turned it (not one before,
  // that showed no change).
  bool LastComparedAfter(std::chrono::steady_clock::time_point moment) const {
    return comparedLast_ && moment >= waited_ && moment <= turned_ && turned_ - moment < 500ms;
  }

 private:
  std::vector<Pixels> Shown() const {
    std::vector<Pixels> faces;
    for (Window window : windows_) {
      const Box box = desktop_.Geometry(window);
      faces.push_back(desktop_.WindowArea(window, Box{0, 0, box.Width, box.Height}));
    }
    return faces;
  }
  static std::string Difference(const std::vector<Pixels>& copied, const std::vector<Pixels>& drawn) {
    std::ostringstream text;
    for (std::size_t i = 0; i < copied.size(); ++i) {
      const Pixels& a = copied[i];
      const Pixels& b = drawn[i];
      if (a.Width != b.Width || a.Height != b.Height) {
        text << "window " << i << ": " << a.Width << "x" << a.Height << " against " << b.Width << "x" << b.Height << "; ";
        continue;
      }
      int left = a.Width, top = a.Height, right = -1, bottom = -1, count = 0, firstX = 0, firstY = 0;
      for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
          if (a.At(x, y) != b.At(x, y)) {
            if (count++ == 0) firstX = x, firstY = y;
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
          }
      if (count > 0)
        text << "window " << i << ": " << count << " pixels in (" << left << "," << top << ")-(" << right << "," << bottom
             << "), at (" << firstX << "," << firstY << ") copied " << std::hex << a.At(firstX, firstY) << " drawn "
             << b.At(firstX, firstY) << std::dec << "; ";
    }
    return text.str();
  }
  static bool Same(const std::vector<Pixels>& a, const std::vector<Pixels>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].Data != b[i].Data) return false;
    return true;
  }

  const Desktop& desktop_;
  std::vector<Window> windows_;
  std::function<bool()> programDrawn_;
  std::string difference_;
  int compared_ = 0;
  bool comparedLast_ = false;
  std::chrono::steady_clock::time_point waited_, turned_;
};

// The program started on its fake clock with these options and past its first face; then four
// rounds of two seconds, the clock set to a new time at each round (:37 to :38 and back switch
// several lamps of a seconds column in each program), each second compared, and seen by
// afterSecond. The program, still running.
std::unique_ptr<Process> CompareSeconds(const std::string& program, const ConfigHome& config, LaunchOptions options,
                                        const std::function<void(const SecondsCompared&)>& afterSecond = {},
                                        std::function<bool()> programDrawn = {}) {
  Desktop desktop;
  FakeClock clock(config);
  clock.Set("2026-12-20 09:05:37");
  options.FakeTimeFile = clock.File();
  auto process = Process::Launch(program, config, options);
  std::vector<Window> windows = FaceWindows(desktop, program, process->Pid());
  if (windows.empty()) {
    ADD_FAILURE() << "no face";
    return process;
  }
  std::this_thread::sleep_for(1500ms);  // past the first face
  SecondsCompared seconds(desktop, windows, std::move(programDrawn));
  for (int round = 0; round < 4; ++round) {
    clock.Set(round % 2 == 0 ? "2026-12-20 10:05:37" : "2026-12-20 09:05:37");  // a new text: a new time
    for (int turn = 0; turn < 2; ++turn) {
      EXPECT_TRUE(seconds.NextSecond()) << "the copies differ from the drawing, round " << round << ", turn " << turn
                                        << ": " << seconds.LastDifference();
      if (afterSecond) afterSecond(seconds);
    }
  }
  EXPECT_GE(seconds.Compared(), 3) << "too few seconds read in time";
  return process;
}

// Each program on the display: the lamps it put as copies of what the server holds (columns of
// several changed lamps among them, composed the second time a column's state shows and held
// the third) show what its own drawing of the same face shows.
class StampedFaceTest : public ::testing::TestWithParam<std::string> {};

TEST_P(StampedFaceTest, ShowsWhatDrawingTheFaceShows) {
  ConfigHome config;
  CompareSeconds(GetParam(), config, {});
}

INSTANTIATE_TEST_SUITE_P(Programs, StampedFaceTest, ::testing::Values("Lumatick", "Lumatick2", "Lumatick3"));

// Each program on a server that refuses its first column to be composed, as one without the
// memory for it does: the error comes later, and the window shows what drawing the face shows
// (the column's area is painted again from the face) in that second and the later ones, the
// failures are the program's own business (nothing reported), and no column as large is asked
// for again.
class RefusedColumnTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedColumnTest, IsPaintedAgainFromTheFaceAndNotAskedForAgain) {
  RefusingDisplay display(16);  // LEDSize 16
  ASSERT_TRUE(display.Listening());
  ConfigHome config;
  LaunchOptions options;
  options.Environment.push_back("DISPLAY=" + display.Name());
  options.ErrorFile = config.Path() + "/errors";
  bool refusalCompared = false;
  auto process = CompareSeconds(
      GetParam(), config, options,
      [&](const SecondsCompared& seconds) {
        const std::vector<RefusingDisplay::Asked> asked = display.ColumnPixmaps();
        refusalCompared = refusalCompared || (!asked.empty() && seconds.LastComparedAfter(asked.front().When));
      },
      // Nothing sent for a while: the tick's drawing and any area painted again after it are out.
      [&] { return std::chrono::steady_clock::now() - display.LastRequest() > 100ms; });
  const std::vector<RefusingDisplay::Asked> asked = display.ColumnPixmaps();
  ASSERT_FALSE(asked.empty()) << "no column was composed";
  EXPECT_TRUE(refusalCompared) << "the second of the refusal was not read in time";
  // Other columns of the refusal's tick were composed before its error came back; from the next
  // second on, none as large.
  for (const RefusingDisplay::Asked& later : asked) {
    if (later.When > asked.front().When + 500ms) {
      EXPECT_LT(later.Width * later.Height, asked.front().Width * asked.front().Height) << "asked for again";
    }
  }
  process->Signal(SIGTERM);
  EXPECT_EQ(process->WaitExit(), 0);
  EXPECT_EQ(ReadText(*options.ErrorFile).find("refused a request"), std::string::npos) << ReadText(*options.ErrorFile);
}

INSTANTIATE_TEST_SUITE_P(Programs, RefusedColumnTest, ::testing::Values("Lumatick", "Lumatick2", "Lumatick3"));

}  // namespace
}  // namespace e2e
