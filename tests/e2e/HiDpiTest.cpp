// The three programs on a 3840x2160 screen at 192 dpi: the desktop's Xft.dpi, or --scale 2,
// draws every window twice its size with text twice as tall, and the settings stay as at 96 dpi.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"

namespace e2e {
namespace {

struct ProgramCase {
  const char* program;
  const char* options;  // the options window's instance
  std::size_t windows;  // face windows
  int width, height;    // each face window at 96 dpi
  int lampLeft, lampTop;  // the first lamp's cell at 96 dpi, S = 16
};

const ProgramCase Programs[] = {
    {"Lumatick", "form3", 1, 136, 89, 8, 17},
    {"Lumatick2", "form3", 1, 67, 99, 0, 0},
    {"Lumatick3", "form4", 3, 19, 99, 0, 0},
};

// What one run showed and saved.
struct Seen {
  std::vector<Box> faces;
  int lampPixels = 0;    // of the first lamp's cell that are not the face's background
  Box options;
  int captionHeight = 0;  // ink height of the first aqua caption
  std::string store;
};

bool Aqua(std::uint32_t rgb) {
  const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r < 0x70 && g > 0x90 && b > 0x90;
}

bool Dark(std::uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60; }

// The rows of the first run of rows holding text ink of one colour (aqua: the captions).
int FirstInkHeight(const Pixels& pixels, bool (*isInk)(std::uint32_t) = Aqua) {
  int first = -1, last = -1;
  for (int y = 0; y < pixels.Height; ++y) {
    bool ink = false;
    for (int x = 0; x < pixels.Width && !ink; ++x) ink = isInk(pixels.At(x, y));
    if (ink && first < 0) first = y;
    if (ink) last = y;
    if (!ink && first >= 0) break;
  }
  return first < 0 ? 0 : last - first + 1;
}

// The program on the server, with no scale of its own from the environment.
std::unique_ptr<Process> LaunchOn(const PrivateServer& server, const ConfigHome& config, const ProgramCase& c,
                                  const std::vector<std::string>& arguments) {
  LaunchOptions options;
  options.Environment = {"DISPLAY=" + server.Name(), "GDK_SCALE="};
  options.Arguments = arguments;
  return Process::Launch(c.program, config, options);
}

// A program started at a factor, its options window opened as a user does.
struct Started {
  std::unique_ptr<Process> process;
  std::optional<Window> clock, options;
};

Started StartAndOpenOptions(const Desktop& desktop, const PrivateServer& server, const ConfigHome& config,
                            const ProgramCase& c, const std::vector<std::string>& arguments) {
  Started started;
  started.process = LaunchOn(server, config, c, arguments);
  started.clock = desktop.WaitForWindow(started.process->Pid(), "form1");
  if (!started.clock) return started;
  std::this_thread::sleep_for(1200ms);  // past the first tick's repaint
  // Again if the click came before the program took clicks: a sanitized start on a busy machine.
  for (int attempt = 0; attempt < 3 && !started.options; ++attempt)
    started.options = desktop.OpenOptions(started.process->Pid(), *started.clock, c.options);
  if (started.options) std::this_thread::sleep_for(500ms);  // drawn
  return started;
}

Seen RunAndLook(const PrivateServer& server, const ProgramCase& c, int factor, const std::vector<std::string>& arguments) {
  Seen seen;
  Desktop desktop(server.Name());
  ConfigHome config;
  auto process = LaunchOn(server, config, c, arguments);
  std::vector<Window> faces = desktop.WaitForWindows(process->Pid(), c.windows);
  EXPECT_EQ(faces.size(), c.windows);
  if (faces.size() != c.windows) return seen;
  std::this_thread::sleep_for(1200ms);  // past the first tick's repaint
  for (Window face : faces) seen.faces.push_back(desktop.Geometry(face));
  std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
  EXPECT_TRUE(clock);
  if (!clock) return seen;
  const int s = 16 * factor;
  const Pixels lamp = desktop.WindowArea(*clock, Box{c.lampLeft * factor, c.lampTop * factor, s, s});
  const std::uint32_t background = lamp.At(0, 0);  // the cell's corner is outside the lamp
  for (int y = 0; y < lamp.Height; ++y)
    for (int x = 0; x < lamp.Width; ++x)
      if (lamp.At(x, y) != background) ++seen.lampPixels;
  std::optional<Window> optionsWindow = desktop.OpenOptions(process->Pid(), *clock, c.options);
  EXPECT_TRUE(optionsWindow);
  if (!optionsWindow) return seen;
  std::this_thread::sleep_for(500ms);  // drawn
  seen.options = desktop.Geometry(*optionsWindow);
  seen.captionHeight =
      FirstInkHeight(desktop.WindowArea(*optionsWindow, Box{0, 0, seen.options.Width, seen.options.Height}));
  process->Signal(SIGTERM);
  EXPECT_EQ(process->WaitExit(), 0);
  seen.store = config.ReadStore(c.program).value_or("");
  return seen;
}

// A 3840x2160 screen whose desktop says 192 dpi (Xft.dpi), with a window manager.
class HiDpi : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.WaitReady());
    ASSERT_TRUE(server.StartWindowManager());
    const std::string resources = "echo 'Xft.dpi: 192' | xrdb -display " + server.Name() + " -merge";
    ASSERT_EQ(std::system(resources.c_str()), 0);
  }
  PrivateServer server{"3840x2160x24"};
};

TEST_F(HiDpi, At192DpiAndWithScaleTwoEveryWindowIsTwiceItsSize) {
  for (const ProgramCase& c : Programs) {
    SCOPED_TRACE(c.program);
    // --scale 1 overrides the desktop: the program as at 96 dpi.
    const Seen at96 = RunAndLook(server, c, 1, {"--scale", "1"});
    const Seen at192 = RunAndLook(server, c, 2, {});
    const Seen scaled = RunAndLook(server, c, 2, {"--scale=2"});
    for (const Seen* seen : {&at96, &at192, &scaled}) ASSERT_EQ(seen->faces.size(), c.windows);
    for (std::size_t i = 0; i < c.windows; ++i) {
      EXPECT_EQ(at96.faces[i].Width, c.width);
      EXPECT_EQ(at96.faces[i].Height, c.height);
      for (const Seen* seen : {&at192, &scaled}) {
        EXPECT_EQ(seen->faces[i].Width, 2 * c.width);
        EXPECT_EQ(seen->faces[i].Height, 2 * c.height);
      }
    }
    // A lamp drawn with a cell of 2 S: about four times the pixels.
    EXPECT_GT(at96.lampPixels, 100);
    for (const Seen* seen : {&at192, &scaled}) {
      EXPECT_GE(seen->lampPixels, 4 * at96.lampPixels * 9 / 10);
      EXPECT_LE(seen->lampPixels, 4 * at96.lampPixels * 11 / 10);
      EXPECT_EQ(seen->options.Width, 2 * at96.options.Width);
      EXPECT_EQ(seen->options.Height, 2 * at96.options.Height);
      // Rendered at twice the size, not doubled: twice as tall within the hinting's pixel.
      EXPECT_GE(seen->captionHeight, 2 * at96.captionHeight - 2);
      EXPECT_LE(seen->captionHeight, 2 * at96.captionHeight + 2);
    }
    EXPECT_GT(at96.captionHeight, 5);
    EXPECT_NE(at96.store.find("\"CWide\"=\"" + std::to_string(c.width) + "\""), std::string::npos) << at96.store;
    EXPECT_EQ(at192.store, at96.store);
    EXPECT_EQ(scaled.store, at96.store);
  }
}

// The colour dialog of "LED Inner" as one run showed it.
struct DialogSeen {
  Box dialog;
  int labelHeight = 0;  // ink height of "Red:"
};

DialogSeen LookAtColorDialog(const PrivateServer& server, const ProgramCase& c, int factor,
                             const std::vector<std::string>& arguments) {
  DialogSeen seen;
  Desktop desktop(server.Name());
  ConfigHome config;
  Started started = StartAndOpenOptions(desktop, server, config, c, arguments);
  EXPECT_TRUE(started.options);
  if (!started.options) return seen;
  const Box options = desktop.Geometry(*started.options);
  desktop.Click(options.Left + LedInnerOnX * factor, options.Top + LedInnerOnY * factor);
  std::optional<Window> dialog = desktop.WaitForWindowNamed(started.process->Pid(), "Color");
  EXPECT_TRUE(dialog) << "no colour dialog";
  if (!dialog) return seen;
  std::this_thread::sleep_for(300ms);  // drawn
  seen.dialog = desktop.Geometry(*dialog);
  // "Red:" stands at the dialog's top left, 8 px in, in a row 24 px tall, left of the slider.
  seen.labelHeight = FirstInkHeight(desktop.WindowArea(*dialog, Box{8 * factor, 8 * factor, 44 * factor, 24 * factor}), Dark);
  desktop.Key("Escape");
  EXPECT_TRUE(Desktop::WaitUntil([&] { return !desktop.Viewable(*dialog); }, 2000ms)) << "the dialog stayed open";
  started.process->Signal(SIGTERM);
  EXPECT_EQ(started.process->WaitExit(), 0);
  return seen;
}

// The colour dialog is drawn at the factor like the options window and the message boxes.
TEST_F(HiDpi, At192DpiTheColourDialogIsTwiceItsSizeWithTextTwiceAsTall) {
  for (const ProgramCase& c : Programs) {
    SCOPED_TRACE(c.program);
    const DialogSeen at96 = LookAtColorDialog(server, c, 1, {"--scale", "1"});
    // The factor comes from where the other windows take it (see the test above): the desktop's.
    const DialogSeen at192 = LookAtColorDialog(server, c, 2, {});
    EXPECT_GT(at96.dialog.Width, 100);
    EXPECT_GT(at96.labelHeight, 5);
    EXPECT_EQ(at192.dialog.Width, 2 * at96.dialog.Width);
    EXPECT_EQ(at192.dialog.Height, 2 * at96.dialog.Height);
    // Rendered at twice the size, not doubled: twice as tall within the hinting's pixel.
    EXPECT_GE(at192.labelHeight, 2 * at96.labelHeight - 2);
    EXPECT_LE(at192.labelHeight, 2 * at96.labelHeight + 2);
  }
}

}  // namespace
}  // namespace e2e
