#pragma once
// End-to-end harness: starts the built programs under the X server of the test run and looks at
// what they put on the screen, as a user (or the window manager) would.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// The window manager the test runs under, by its scripts/with-xserver name: LUMATICK_E2E_WM, set
// by the test registration of each window manager; the shared display of the test run has openbox.
std::string WindowManager();
// True under one of these window managers: a test that one cannot honour by design says so.
bool RunsUnder(std::initializer_list<const char*> windowManagers);

// The whole content of a file; empty when it cannot be read.
std::string ReadText(const std::string& path);

// Faults of the programs that a window manager shows and that are being mended: a test skips on
// one under that window manager, naming it, until the mend is in (then the name goes).
namespace known {
inline constexpr const char* FluxboxMovesDialogFrameByItsBorder =
    "known: fluxbox places a dialog whose frame was moved after its extents arrived 1 px off, "
    "differently from run to run (issue 12)";
inline constexpr const char* MutterKeepsTheStripClocksTaskbarEntryOfAStoredHide =
    "known: under mutter-wayland a stored Hide leaves Lumatick3's hours strip in the taskbar "
    "(issue 20, seen when its test became a table over the three programs)";
inline constexpr const char* FvwmShowsANewFrameLowForAFewMilliseconds =
    "known: fvwm now and then shows a new window 12 px below its place for a few milliseconds, "
    "when the move the program sends after the map reaches it while it decorates the frame";
}  // namespace known

// The colour button "on" of "LED Inner" in every program's options window, at 96 dpi.
inline constexpr int LedInnerOnX = 72 + 12, LedInnerOnY = 24 + 7;

// The WM_CLASS instances of a program's face windows: Lumatick3's three strips, the clock
// window of the others.
std::vector<std::string> FaceInstances(const std::string& program);

// A settings file holding the program's key with these value lines.
std::string StoreText(const std::string& program, const std::string& lines);

// The value of "Name"="..." in a store's text, or nothing.
std::optional<std::string> StoredValue(const std::string& store, const std::string& name);

// A rectangle in root (screen) coordinates.
struct Box {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

// Pixels 0x00RRGGBB, row-major.
struct Pixels {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Data;
  std::uint32_t At(int x, int y) const { return Data[static_cast<std::size_t>(y) * Width + x]; }
};

// A fresh XDG_CONFIG_HOME, removed with everything in it at the end of the test.
class ConfigHome {
 public:
  ConfigHome();
  ~ConfigHome();
  ConfigHome(const ConfigHome&) = delete;
  ConfigHome& operator=(const ConfigHome&) = delete;

  const std::string& Path() const { return path_; }
  // Kestrune/<program>.reg inside it: the program's settings store.
  std::string StoreFile(const std::string& program) const;
  void WriteStore(const std::string& program, const std::string& text) const;
  // The store's text, or nothing when the file does not exist.
  std::optional<std::string> ReadStore(const std::string& program) const;

 private:
  std::string path_;
};

struct LaunchOptions {
  // A start time for libfaketime, "2026-12-20 09:05:37": the clock starts there and runs on.
  std::optional<std::string> FakeTime;
  // Instead, a file for libfaketime, read at every clock reading: writing "@2026-12-20 10:30:00"
  // into it sets the program's clock as setting the system time would.
  std::optional<std::string> FakeTimeFile;
  // More NAME=value entries for the environment.
  std::vector<std::string> Environment;
  // Command-line arguments after the program name.
  std::vector<std::string> Arguments;
  // A file that takes the program's standard error.
  std::optional<std::string> ErrorFile;
};

// A program started from the build directory; killed at the end of the test if still running.
class Process {
 public:
  static std::unique_ptr<Process> Launch(const std::string& program, const ConfigHome& config,
                                         const LaunchOptions& options = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }
  void Signal(int signal) const;
  // The exit status (128 + n after signal n), or nothing if it still runs after timeout.
  std::optional<int> WaitExit(Millis timeout = 5000ms);

 private:
  explicit Process(pid_t pid) : pid_(pid) {}
  pid_t pid_;
  std::optional<int> status_;
};

// The test's own connection to the display, with the queries and input of the tests.
class Desktop {
 public:
  Desktop();  // opens $DISPLAY; throws std::runtime_error without one
  explicit Desktop(const std::string& display);  // opens that display
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  Display* X() const { return display_; }
  Window Root() const;
  Box ScreenBox() const;

  // Managed top-level client windows (_NET_CLIENT_LIST) whose _NET_WM_PID is pid; with no
  // window manager, the root's children of pid.
  std::vector<Window> ClientWindows(pid_t pid) const;
  // Waits until pid has a viewable client window whose WM_CLASS instance is instance (e.g.
  // "form1"; empty: any), and returns it. A clock shows its window after its first text is
  // measured, which a sanitized start on a busy machine may take seconds for (the glyph child
  // loads the font configuration): the wait allows twice the glyph child's own limit.
  std::optional<Window> WaitForWindow(pid_t pid, const std::string& instance = "", Millis timeout = 10000ms) const;
  // Waits until pid has a viewable client window titled name (e.g. "Color"), and returns it.
  std::optional<Window> WaitForWindowNamed(pid_t pid, const std::string& name, Millis timeout = 3000ms) const;
  // Waits until pid has at least count viewable client windows.
  std::vector<Window> WaitForWindows(pid_t pid, std::size_t count, Millis timeout = 10000ms) const;

  std::string WmClass(Window window) const;     // the class part: the program's name
  std::string WmInstance(Window window) const;  // the instance part
  // The title: _NET_WM_NAME, else WM_NAME.
  std::string WindowName(Window window) const;
  bool Viewable(Window window) const;
  // Waits until the window manager has taken the window (set WM_STATE on it) and it is mapped.
  bool WaitManaged(Window window, Millis timeout = 5000ms) const;
  // Waits until the window manager holds no window of a program that has ended. The server
  // gives a new client the window ids of one that left, and a window manager still busy with
  // the old windows may take a new program's window for one of them (fluxbox then destroys it
  // with the old one's frame): Process::Launch waits for this first.
  void WaitUntilEndedProgramsAreLetGo(Millis timeout = 3000ms) const;
  // Waits until the window is gone from the screen and the window manager has let it go (taken it
  // out of _NET_CLIENT_LIST): a click on another window before that was now and then lost
  // (openbox, right after the open dialog closed).
  bool WaitClosed(Window window, Millis timeout = 5000ms) const;
  // Waits until the keyboard focus is in the window (it or one of its children): typed keys go
  // there from then on.
  bool WaitFocused(Window window, Millis timeout = 5000ms) const;
  // A right click on the clock window's face, as a user opens the options window; that
  // window of pid (its WM_CLASS instance) once it is viewable.
  std::optional<Window> OpenOptions(pid_t pid, Window clock, const std::string& instance) const;
  // The window's client area in root coordinates.
  Box Geometry(Window window) const;
  // The window's bounding shape as rectangles of window coordinates; one full rectangle when
  // the window has no shape.
  std::vector<Box> ShapeRectangles(Window window) const;
  std::vector<std::string> WmStates(Window window) const;  // _NET_WM_STATE atom names
  bool HasWmState(Window window, const std::string& state) const;
  // The managed client windows in the order the server stacks them (their frames, if any),
  // bottom-most first.
  std::vector<Window> StackingOrder() const;

  std::uint32_t ScreenPixel(int x, int y) const;
  Pixels ScreenArea(const Box& area) const;  // clipped to the screen; outside is black
  Pixels WindowArea(Window window, const Box& area) const;  // area in window coordinates

  // Pointer input through XTest, each call synced with the server.
  void MoveMouse(int x, int y) const;
  void Press(int button = 1) const;
  void Release(int button = 1) const;
  void Drag(int fromX, int fromY, int toX, int toY, int steps = 8, int button = 1) const;
  void Click(int x, int y, int button = 1) const;
  // Key presses for each character of printable ASCII text, into the window with the focus.
  void Type(const std::string& text) const;
  // One press and release of the key with this key symbol name ("BackSpace", "End").
  void Key(const std::string& keysymName) const;

  // Asks the window to close as the window manager's close box does (WM_DELETE_WINDOW).
  void Close(Window window) const;

  // Polls condition every few milliseconds until it holds or the timeout passes.
  static bool WaitUntil(const std::function<bool()>& condition, Millis timeout = 5000ms);

 private:
  Atom AtomOf(const char* name) const;
  // The child of the root that holds window: its window manager's frame, or itself.
  Window TopLevelOf(Window window) const;
  std::vector<unsigned long> ReadLongs(Window window, const char* property, Atom type) const;
  Display* display_;
};

// A plain managed window of the test's own, to stack the clocks against; constructed once the
// window manager has taken it.
class OtherWindow {
 public:
  OtherWindow(const Desktop& desktop, const Box& box);
  ~OtherWindow();
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;
  Window Id() const { return window_; }

 private:
  const Desktop& desktop_;
  Window window_;
};

// A private X server of its own (Xvfb, 640x480 unless given), so that killing it or its window
// manager leaves the test run's display alone.
class PrivateServer {
 public:
  explicit PrivateServer(const std::string& screen = "640x480x24");
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;
  const std::string& Name() const { return display_; }
  pid_t Pid() const { return pid_; }
  bool WaitReady() const;
  // Starts openbox on it; true once it manages the screen.
  bool StartWindowManager();
  void KillWindowManager();
  void Kill();

 private:
  std::string display_;
  pid_t pid_ = -1;
  pid_t windowManager_ = -1;
};

}  // namespace e2e
