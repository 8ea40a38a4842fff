// The stamps kept on a real X server: a column of lamps put at once shows what its lamps put one
// by one show, at every lamp size and over a background whose every pixel differs, and a pixmap
// the server refuses leaves the stamp to be drawn by the caller.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xutil.h>

#include "Harness.h"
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
      : display_(display),
        format_(display, DefaultVisual(display, 0), DefaultDepth(display, 0)),
        cache_(display, format_, DefaultRootWindow(display), DefaultDepth(display, 0)) {
    platform::x11::InstallErrorHandler(display, [](const platform::x11::XFailure&) {});
  }
  ~Server() { platform::x11::RemoveErrorHandler(); }
  platform::x11::PixelFormat& Format() { return format_; }
  platform::x11::PixmapCache& Cache() { return cache_; }

 private:
  Display* display_;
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

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Each program on the display: the lamps it put as copies of what the server holds (columns of
// several changed lamps among them, composed the second time a column's state shows and held
// the third) show what its own drawing of the same face shows, which an expose makes it send.
class StampedFaceTest : public ::testing::TestWithParam<std::string> {};

constexpr std::uint32_t Scribble = 0xFF00FF;

bool Scribbled(const Pixels& pixels) {
  return std::find(pixels.Data.begin(), pixels.Data.end(), Scribble) != pixels.Data.end();
}

TEST_P(StampedFaceTest, ShowsWhatDrawingTheFaceShows) {
  const std::string program = GetParam();
  Desktop desktop;
  ConfigHome config;
  const std::string timeFile = config.Path() + "/faketime";
  auto setTime = [&](const std::string& time) {
    std::ofstream(timeFile + ".new") << "@" << time << "\n";
    std::filesystem::rename(timeFile + ".new", timeFile);
  };
  // :37 to :38 and back switch several lamps of a seconds column in each program.
  setTime("2026-12-20 09:05:37");
  LaunchOptions options;
  options.FakeTimeFile = timeFile;
  auto process = Process::Launch(program, config, options);
  std::vector<Window> windows;
  for (const char* instance : program == "Lumatick3" ? std::vector<const char*>{"form1", "form2", "form3"}
                                                     : std::vector<const char*>{"form1"}) {
    auto window = desktop.WaitForWindow(process->Pid(), instance);
    ASSERT_TRUE(window) << instance;
    windows.push_back(*window);
  }
  auto shown = [&] {
    std::vector<Pixels> faces;
    for (Window window : windows) {
      const Box box = desktop.Geometry(window);
      faces.push_back(desktop.WindowArea(window, Box{0, 0, box.Width, box.Height}));
    }
    return faces;
  };
  auto same = [](const std::vector<Pixels>& a, const std::vector<Pixels>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].Data != b[i].Data) return false;
    return true;
  };
  std::this_thread::sleep_for(1500ms);  // past the first face
  int compared = 0;
  for (int round = 0; round < 4; ++round) {
    setTime(round % 2 == 0 ? "2026-12-20 10:05:37" : "2026-12-20 09:05:37");  // a new text: a new time
    for (int turn = 0; turn < 2; ++turn) {
      // Read just after a second turned, and the drawing within the same second: what was
      // copied then stays on the screen until the next second.
      const std::vector<Pixels> before = shown();
      ASSERT_TRUE(Desktop::WaitUntil([&] { return !same(shown(), before); }, 2500ms)) << "the face never changed";
      const auto turned = std::chrono::steady_clock::now();
      // The second's copies may reach the windows one after another (a strip clock's): read
      // them once two reads apart agree.
      std::vector<Pixels> copied = shown();
      for (int read = 0; read < 10; ++read) {
        std::this_thread::sleep_for(30ms);
        std::vector<Pixels> again = shown();
        const bool settled = same(again, copied);
        copied = std::move(again);
        if (settled) break;
      }
      for (Window window : windows) {
        GC gc = XCreateGC(desktop.X(), window, 0, nullptr);
        XSetForeground(desktop.X(), gc, 0xFFFF00FFul);
        XFillRectangle(desktop.X(), window, gc, 0, 0, 4096, 4096);
        XFreeGC(desktop.X(), gc);
        XClearArea(desktop.X(), window, 0, 0, 0, 0, True);
      }
      XSync(desktop.X(), False);
      std::vector<Pixels> drawn;
      ASSERT_TRUE(Desktop::WaitUntil(
          [&] {
            drawn = shown();
            return std::none_of(drawn.begin(), drawn.end(), Scribbled);
          },
          3000ms))
          << "the expose was not painted";
      // Too late on a busy machine: the next second may have come.
      if (std::chrono::steady_clock::now() - turned > 850ms) continue;
      EXPECT_TRUE(same(copied, drawn)) << "the copies differ from the drawing, round " << round << ", turn " << turn;
      ++compared;
    }
  }
  EXPECT_GE(compared, 3) << "too few seconds read in time";
}

INSTANTIATE_TEST_SUITE_P(Programs, StampedFaceTest, ::testing::Values("Lumatick", "Lumatick2", "Lumatick3"));

}  // namespace
}  // namespace e2e
