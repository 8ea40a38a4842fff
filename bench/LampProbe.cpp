// Starts a clock under the X server of $DISPLAY and watches its window from outside, as a user
// would see it:
//   lamp-probe start PROGRAM [--hold S] [--settle S] [--phase F] [--window S] [--bytes 1]
//                    [--options 1] [--led-size N] [--watch-seconds 1] -- COMMAND...
//     (--led-size: the LEDSize the program was given, when not its default: the lamps are
//     looked for where a face of that size has them)
//     exec to window mapped, to first change, to first complete face (exec at fraction F of a
//     wall-clock second); then over a steady run of S seconds after settling: CPU time,
//     wake-ups, bytes sent to the X server (--bytes: through a counting relay), also per window
//     of S seconds; memory at idle (peak, resident, PSS, private); with --options, resident
//     memory after the options window was opened by a right click (xdotool) and closed; with
//     --watch-seconds, the seconds shown through the steady run, skipped, doubled or wrong, as
//     the lag run counts them.
//   lamp-probe lag PROGRAM --seconds S [--window S] [--spin 1] [--samples FILE] -- COMMAND...
//     lag from the wall-clock second to the seconds lamps (or text) changing on screen, told by
//     the server's DAMAGE notices on the window, also the median and 99th percentile per window
//     of S seconds; --spin: the probe has a core of its own and waits for the notices without
//     sleeping; --samples: each second's lag (ms) appended to FILE, a line each.
// PROGRAM is Lumatick, Lumatick2, Lumatick3 (lamps decoded with the programs' own layout and
// default settings), xclock (analog) or xclock-digital. Prints one line of key=value figures.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProcessFigures.h"
#include "XByteCounter.h"
#include "core/ColorText.h"
#include "core/NumberText.h"
#include "core/TimeEncoding.h"
#include "core/TimeText.h"
#include "face/FaceGeometry.h"
#include "platform/SystemColors.h"
#include "programs/Tables.h"

namespace {

// A window that changes size or goes away under a read is not fatal: the read is retried.
int xErrors = 0;
int CountError(Display*, XErrorEvent*) {
  ++xErrors;
  return 0;
}

bool Debug() { return std::getenv("LAMP_PROBE_DEBUG") != nullptr; }

double Monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Realtime() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void SleepSeconds(double seconds) {
  if (seconds <= 0) return;
  timespec t{static_cast<time_t>(seconds), static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
  nanosleep(&t, nullptr);
}

// ---------------------------------------------------------------- the watched program

struct Lamp {
  int Window;       // index into the program's windows
  int X, Y;         // a pixel of the inner disc, window coordinates
  std::size_t Bit;  // index into the lamp pattern
  bool Seconds;     // one of the seconds lamps
};

struct Target {
  std::string Name;
  const shell::ProgramTable* Table = nullptr;  // null: xclock
  std::string ClassName;
  std::vector<std::string> Instances;  // one per window; empty: any window of the class
  std::vector<Lamp> Lamps;
  std::uint32_t LitPixel = 0;
  core::HourMode Military = core::HourMode::Twelve;
  char Separator = ':';
};

std::string DefaultOf(const shell::ProgramTable& table, const char* name) {
  for (const core::ReadSpec& description : table.Reads)
    if (strcasecmp(description.Name, name) == 0) return description.Default;
  return "";
}

Target MakeTarget(const std::string& name, int ledSize) {
  Target target;
  target.Name = name;
  if (name == "xclock" || name == "xclock-digital") {
    target.ClassName = "XClock";
    return target;
  }
  for (const shell::ProgramTable* table :
       {&programs::LumatickTable, &programs::Lumatick2Table, &programs::Lumatick3Table})
    if (name == table->Name) target.Table = table;
  if (!target.Table) throw std::runtime_error("unknown program " + name);
  const shell::ProgramTable& table = *target.Table;
  target.ClassName = table.Name;

  // The face that an empty settings folder gives, at the size given.
  const int s = face::EffectiveLedSize(ledSize > 0 ? ledSize : core::TextToNumber(DefaultOf(table, "LEDSize")));
  target.Military = core::KnownHourMode(core::KindOf<core::HourMode>(core::TextToNumber(DefaultOf(table, "Military"))));
  const bool leastTop = DefaultOf(table, "LeastTop") == "true";
  const bool vertical = DefaultOf(table, "Vertical") != "false";
  const bool seconds = DefaultOf(table, "Seconds") != "false";
  const int top = table.Face.HasDigitalStrip && DefaultOf(table, "UpperDisplay") == "true" ? face::StripPanelHeight : 0;
  target.LitPixel = platform::ToRgb(core::TextToColor(DefaultOf(table, "LedOnIn")));
  const face::FaceLayout& layout = table.Face;
  const int highest = layout.RowsFromMilitary ? (target.Military == core::HourMode::Twelve ? 3 : 4) : layout.MatrixRows - 1;
  const bool strips = layout.Kind == face::LayoutKind::Strips;
  target.Instances.push_back("form1");
  if (strips) target.Instances = {"form1", "form2", "form3"};
  std::size_t bit = 0;
  for (int column = 0; column < layout.Columns; ++column) {
    for (int step = 0; step <= highest; ++step, ++bit) {
      const bool shown = layout.HiddenColumnsFrom < 0 || column < layout.HiddenColumnsFrom || seconds;
      if (!shown) continue;
      const int row = leastTop ? highest - step : step;
      const platform::Point corner = face::CellCorner(layout, column, row, s, vertical);
      const bool secondsLamp = column >= layout.Columns - (layout.Kind == face::LayoutKind::Bcd ? 2 : 1);
      // Off the cell's centre, inside the inner disc but below and right of the highlight, which
      // covers the centre at the largest sizes.
      const int inside = s * 5 / 8;
      target.Lamps.push_back(Lamp{strips ? column : 0, corner.X + inside, corner.Y + inside + top, bit, secondsLamp});
    }
  }
  target.Separator = core::RegionalTimeSeparator();
  return target;
}

// The lamp pattern the program should show at the wall-clock second `epochSecond`.
std::string ExpectedPattern(const Target& target, long epochSecond) {
  time_t t = static_cast<time_t>(epochSecond);
  tm local{};
  localtime_r(&t, &local);
  core::LocalTime now{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), 0};
  std::string time12 = core::FormatTime12(now, target.Separator);
  std::string time24 = target.Military == core::HourMode::TwentyFour ? core::FormatTime24(now, target.Separator) : std::string();
  return core::MakeLampPattern(target.Table->Cuts, time12, time24, target.Military);
}

// How many lamps switch between the wall-clock seconds first and last (the PM lamp aside).
long LampChanges(const Target& target, long first, long last) {
  long changes = 0;
  std::string before = ExpectedPattern(target, first);
  for (long second = first + 1; second <= last; ++second) {
    const std::string after = ExpectedPattern(target, second);
    for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i)
      if (i >= before.size() || i >= after.size() || before[i] != after[i]) ++changes;
    before = after;
  }
  return changes;
}

// ---------------------------------------------------------------- the X side

class Screen {
 public:
  Screen() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) throw std::runtime_error("cannot open the display");
    XSetErrorHandler(CountError);
    clientList_ = XInternAtom(display_, "_NET_CLIENT_LIST", False);
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
  }
  ~Screen() { XCloseDisplay(display_); }
  Display* X() const { return display_; }

  // Viewable client windows of the class, with their instance names.
  std::vector<std::pair<Window, std::string>> Windows(const std::string& className) const {
    std::vector<std::pair<Window, std::string>> found;
    for (Window window : ClientList()) {
      XClassHint hint{};
      if (!XGetClassHint(display_, window, &hint)) continue;
      const bool match = hint.res_class && className == hint.res_class;
      std::string instance = hint.res_name ? hint.res_name : "";
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      if (match && Viewable(window)) found.emplace_back(window, instance);
    }
    return found;
  }

  // Viewable client windows whose _NET_WM_PID is `pid`.
  std::vector<Window> WindowsOf(pid_t pid) const {
    std::vector<Window> found;
    for (Window window : ClientList()) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      const bool known = XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                                            &count, &after, &data) == Success && data && count == 1;
      const bool ours = known && static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data)) == pid;
      if (data) XFree(data);
      if (ours && Viewable(window)) found.push_back(window);
    }
    return found;
  }

  // Asks the window to close, as its frame's close button does.
  void Close(Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
  }

 private:
  std::vector<Window> ClientList() const {
    std::vector<Window> windows;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), clientList_, 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) != Success || !data)
      return windows;
    const Window* list = reinterpret_cast<const Window*>(data);
    windows.assign(list, list + count);
    XFree(data);
    return windows;
  }
  bool Viewable(Window window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
  }

  Display* display_;
  Atom clientList_, pidAtom_;
};

// Reads one area of a window through shared memory, fast enough to sample at kHz rates.
class Capture {
 public:
  Capture(Display* display, Window window, int x, int y, int width, int height)
      : display_(display), window_(window), x_(x), y_(y) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    width_ = attributes.width;
    height_ = attributes.height;
    width = std::min(width, attributes.width - x);
    height = std::min(height, attributes.height - y);
    image_ = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                             &shm_, static_cast<unsigned>(std::max(width, 1)), static_cast<unsigned>(std::max(height, 1)));
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height),
                        IPC_CREAT | 0600);
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display, &shm_);
    XSync(display, False);
    shmctl(shm_.shmid, IPC_RMID, nullptr);
  }
  ~Capture() {
    XShmDetach(display_, &shm_);
    XDestroyImage(image_);
    shmdt(shm_.shmaddr);
  }
  bool Read() {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window_, &attributes)) return false;
    if (attributes.width != width_ || attributes.height != height_) return false;  // resized: make a new one
    const int before = xErrors;
    const bool read = XShmGetImage(display_, window_, image_, x_, y_, AllPlanes) != 0;
    return read && before == xErrors;
  }
  // Pixel at window coordinates.
  std::uint32_t At(int x, int y) const {
    x -= x_;
    y -= y_;
    if (x < 0 || y < 0 || x >= image_->width || y >= image_->height) return 0xFF000000;
    return static_cast<std::uint32_t>(XGetPixel(image_, x, y)) & 0xFFFFFF;
  }
  std::string Bytes() const {
    return std::string(image_->data, static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height));
  }

 private:
  Display* display_;
  Window window_;
  int x_, y_;
  int width_ = 0, height_ = 0;  // the window's, when made
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
};

// ---------------------------------------------------------------- the process

// A probe stopped from outside stops its program and gives back its relay's display.
volatile sig_atomic_t launchedPid = 0;
char claimedLock[64] = "";
void StopOnSignal(int signal) {
  if (launchedPid > 0) kill(static_cast<pid_t>(launchedPid), SIGTERM);
  if (claimedLock[0]) unlink(claimedLock);
  _exit(128 + signal);
}

struct Child {
  pid_t Pid = -1;
  double Started = 0;
};

// `display`, when given, replaces $DISPLAY for the program.
Child Launch(char** command, const std::string& display = "") {
  Child child;
  child.Started = Monotonic();
  child.Pid = fork();
  if (child.Pid == 0) {
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    execvp(command[0], command);
    std::perror(command[0]);
    _exit(127);
  }
  launchedPid = child.Pid;
  return child;
}

void Stop(const Child& child) {
  kill(child.Pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(child.Pid, nullptr, WNOHANG) == child.Pid) return;
    SleepSeconds(0.01);
  }
  kill(child.Pid, SIGKILL);
  waitpid(child.Pid, nullptr, 0);
}

// Runs a command to its end; its status.
int RunToEnd(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv.data());
    std::perror(argv[0]);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Sleeps until the wall clock is `phase` (0..1) into a second.
void AwaitPhase(double phase) {
  const double now = Realtime();
  double wait = phase - (now - std::floor(now));
  if (wait < 0) wait += 1;
  SleepSeconds(wait);
}

std::string Joined(const std::vector<double>& values, const char* format) {
  std::string text;
  char number[32];
  for (double value : values) {
    std::snprintf(number, sizeof number, format, value);
    text += (text.empty() ? "" : ",") + std::string(number);
  }
  return text.empty() ? "nan" : text;
}

// The program's windows in the order of target.Instances, once all are viewable.
std::optional<std::vector<Window>> FindWindows(const Screen& screen, const Target& target) {
  auto windows = screen.Windows(target.ClassName);
  if (target.Instances.empty()) {
    if (windows.empty()) return std::nullopt;
    return std::vector<Window>{windows.front().first};
  }
  std::vector<Window> ordered;
  for (const std::string& instance : target.Instances) {
    auto it = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.second == instance; });
    if (it == windows.end()) return std::nullopt;
    ordered.push_back(it->first);
  }
  return ordered;
}

std::vector<std::unique_ptr<Capture>> WholeWindows(Display* display, const std::vector<Window>& windows) {
  std::vector<std::unique_ptr<Capture>> captures;
  for (Window window : windows) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    captures.push_back(std::make_unique<Capture>(display, window, 0, 0, attributes.width, attributes.height));
  }
  return captures;
}

// The lamps as the screen shows them, as a pattern ('?' where no lamp is drawn).
std::string Decode(const Target& target, const std::vector<std::unique_ptr<Capture>>& captures, bool secondsOnly) {
  std::size_t length = 0;
  for (const Lamp& lamp : target.Lamps) length = std::max(length, lamp.Bit + 1);
  std::string shown(length, '?');
  for (const Lamp& lamp : target.Lamps) {
    if (secondsOnly && !lamp.Seconds) continue;
    const Capture& capture = *captures[static_cast<std::size_t>(lamp.Window)];
    shown[lamp.Bit] = capture.At(lamp.X, lamp.Y) == target.LitPixel ? '1' : '0';
  }
  return shown;
}

bool Matches(const std::string& shown, const std::string& expected) {
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown[i] != '?' && (i >= expected.size() || shown[i] != expected[i])) return false;
  return true;
}

// Which of the seconds around `at` the lamps show, or nothing.
std::optional<long> ShownSecond(const Target& target, const std::string& shown, double at) {
  const long second = static_cast<long>(std::floor(at));
  for (long candidate : {second, second - 1, second + 1, second - 2})
    if (Matches(shown, ExpectedPattern(target, candidate))) return candidate;
  return std::nullopt;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const double rank = p * static_cast<double>(values.size() - 1);
  const std::size_t low = static_cast<std::size_t>(std::floor(rank));
  const std::size_t high = std::min(values.size() - 1, low + 1);
  return values[low] + (values[high] - values[low]) * (rank - static_cast<double>(low));
}

std::optional<std::vector<Window>> AwaitWindows(const Screen& screen, const Target& target, const Child& child,
                                                double timeout, double* mappedAt) {
  std::optional<std::vector<Window>> windows;
  bool anyMapped = false;
  while (Monotonic() - child.Started < timeout) {
    if (!anyMapped && !screen.Windows(target.ClassName).empty()) {
      anyMapped = true;
      if (mappedAt) *mappedAt = Monotonic();
    }
    if ((windows = FindWindows(screen, target))) {
      if (mappedAt && !anyMapped) *mappedAt = Monotonic();
      return windows;
    }
    if (waitpid(child.Pid, nullptr, WNOHANG) == child.Pid) return std::nullopt;
    SleepSeconds(0.0005);
  }
  return std::nullopt;
}

struct StartRun {
  double Hold = 5, Settle = 3;
  double Phase = -1;   // fraction of a second to exec at; negative: at once
  double Window = 0;   // seconds per window of the steady figures; 0: the whole run only
  bool Bytes = false;  // count the bytes to the X server through a relay
  bool Options = false;
  bool WatchSeconds = false;  // through the steady run: which seconds showed (SecondsWatch)
};

// Opens the options window with a right click on the first lamp and closes it again: the
// milliseconds until it showed, or NaN when it did not show.
double OpenAndCloseOptions(const Screen& screen, const Target& target, const Child& child,
                           const std::vector<Window>& windows) {
  const std::vector<Window> before = screen.WindowsOf(child.Pid);
  const Lamp& lamp = target.Lamps.front();
  const double clicked = Monotonic();
  if (RunToEnd({"xdotool", "mousemove", "--window", std::to_string(windows[static_cast<std::size_t>(lamp.Window)]),
                std::to_string(lamp.X), std::to_string(lamp.Y), "click", "3"}) != 0)
    return NAN;
  Window options = 0;
  while (!options && Monotonic() - clicked < 5) {
    for (Window window : screen.WindowsOf(child.Pid))
      if (std::find(before.begin(), before.end(), window) == before.end()) options = window;
    SleepSeconds(0.002);
  }
  if (!options) return NAN;
  const double shown = (Monotonic() - clicked) * 1000;
  SleepSeconds(0.5);  // drawn, focused
  screen.Close(options);
  const double closing = Monotonic();
  while (Monotonic() - closing < 3) {
    const std::vector<Window> now = screen.WindowsOf(child.Pid);
    if (std::find(now.begin(), now.end(), options) == now.end()) break;
    SleepSeconds(0.01);
  }
  return shown;
}

// Until the connection is readable or the wall clock reaches `until`: asleep in the kernel, or,
// on a core of the probe's own, asking again and again (a notice is seen within a microsecond,
// not after the wake-up of an idle core).
bool AwaitReadable(pollfd& connection, double until, bool spin) {
  if (spin) {
    while (Realtime() < until)
      if (poll(&connection, 1, 0) > 0) return true;
    return false;
  }
  const double wait = std::max(0.0, until - Realtime());
  timespec timeout{static_cast<time_t>(wait), static_cast<long>((wait - std::floor(wait)) * 1e9)};
  return ppoll(&connection, 1, &timeout, nullptr) > 0;
}

// Watches the area that changes once a second (the seconds lamps, or xclock's whole text). The
// server tells of every drawing on the window as it does it (DAMAGE): the probe waits for that,
// so it neither loads the server with reads nor adds a sampling interval to the lag. The time a
// notice arrives is the lag's end; one read of the area once the drawing has ended (50 ms
// without another notice) says whether the seconds changed and which second they show.
class SecondsWatch {
 public:
  struct Figures {
    std::vector<double> Lags, LagTimes;  // ms after the wall-clock second; when (CLOCK_REALTIME)
    long Skipped = 0, Doubled = 0, Wrong = 0, Reads = 0, Notices = 0, Unchanged = 0;
    std::vector<double> Missed;  // the wall-clock seconds skipped, doubled or wrong
  };

  SecondsWatch(const Screen& screen, const Target& target, const std::vector<Window>& windows, bool spin)
      : display_(screen.X()), target_(target), spin_(spin) {
    int damageError = 0;
    if (!XDamageQueryExtension(display_, &damageEvent_, &damageError))
      throw std::runtime_error("the X server has no DAMAGE extension");
    if (target.Table) {
      const int secondsWindow = target.Lamps.back().Window;
      int x0 = 1 << 20, y0 = 1 << 20, x1 = 0, y1 = 0;
      for (const Lamp& lamp : target.Lamps) {
        if (!lamp.Seconds) continue;
        x0 = std::min(x0, lamp.X), y0 = std::min(y0, lamp.Y), x1 = std::max(x1, lamp.X), y1 = std::max(y1, lamp.Y);
      }
      for (std::size_t i = 0; i < windows.size(); ++i) {
        if (static_cast<int>(i) == secondsWindow)
          captures_.push_back(std::make_unique<Capture>(display_, windows[i], x0, y0, x1 - x0 + 1, y1 - y0 + 1));
        else
          captures_.push_back(nullptr);
      }
      watched_ = static_cast<std::size_t>(secondsWindow);
      area_ = XRectangle{static_cast<short>(x0), static_cast<short>(y0), static_cast<unsigned short>(x1 - x0 + 1),
                         static_cast<unsigned short>(y1 - y0 + 1)};
    } else {
      captures_ = WholeWindows(display_, windows);
    }
    damage_ = XDamageCreate(display_, windows[watched_], XDamageReportRawRectangles);
    XSync(display_, False);
    captures_[watched_]->Read();
    previous_ = captures_[watched_]->Bytes();
  }
  ~SecondsWatch() { XDamageDestroy(display_, damage_); }
  SecondsWatch(const SecondsWatch&) = delete;
  SecondsWatch& operator=(const SecondsWatch&) = delete;

  // Watches until the wall clock reaches `end` and the drawing then under way has ended.
  void Until(double end) {
    Capture& capture = *captures_[watched_];
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    for (;;) {
      const double now = Realtime();
      if (!std::isnan(burstStart_) && now - lastChange_ >= Quiet) {
        ++seen_.Reads;
        if (!capture.Read()) return;  // resized or gone: the program is not a clock any more
        std::string frame = capture.Bytes();
        if (frame != previous_) {
          CloseBurst();
          previous_.swap(frame);
        } else {
          ++seen_.Unchanged;
        }
        burstStart_ = NAN;
        continue;
      }
      if (std::isnan(burstStart_) && now >= end) return;
      if (XEventsQueued(display_, QueuedAlready) == 0 &&
          !AwaitReadable(connection, std::isnan(burstStart_) ? end : lastChange_ + Quiet, spin_))
        continue;
      const double arrived = Realtime();
      XEventsQueued(display_, QueuedAfterReading);
      while (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != damageEvent_ + XDamageNotify) continue;
        ++seen_.Notices;
        if (!Touches(reinterpret_cast<const XDamageNotifyEvent&>(event).area)) continue;
        if (std::isnan(burstStart_)) burstStart_ = arrived;
        lastChange_ = arrived;
      }
    }
  }
  const Figures& Seen() const { return seen_; }

 private:
  static constexpr double Quiet = 0.05;
  bool Touches(const XRectangle& r) const {
    return r.x < area_.x + area_.width && area_.x < r.x + r.width && r.y < area_.y + area_.height &&
           area_.y < r.y + r.height;
  }
  void CloseBurst() {
    const long second = static_cast<long>(std::floor(burstStart_));
    if (Debug()) std::fprintf(stderr, "change at %.6f\n", burstStart_);
    seen_.Lags.push_back((burstStart_ - static_cast<double>(second)) * 1000);
    seen_.LagTimes.push_back(burstStart_);
    if (lastSecond_) {
      if (second == *lastSecond_) ++seen_.Doubled;
      else if (second > *lastSecond_ + 1) seen_.Skipped += second - *lastSecond_ - 1;
      if (second == *lastSecond_ || second > *lastSecond_ + 1) seen_.Missed.push_back(static_cast<double>(second));
    }
    lastSecond_ = second;
    if (target_.Table) {
      std::optional<long> shown = ShownSecond(target_, Decode(target_, captures_, true), burstStart_);
      if (!shown) {
        ++seen_.Wrong;
        seen_.Missed.push_back(static_cast<double>(second));
      } else {
        if (lastShown_ && *shown == *lastShown_) ++seen_.Doubled;
        lastShown_ = shown;
      }
    }
  }

  Display* display_;
  const Target& target_;
  bool spin_;
  int damageEvent_ = 0;
  Damage damage_ = 0;
  std::vector<std::unique_ptr<Capture>> captures_;
  std::size_t watched_ = 0;
  XRectangle area_{0, 0, 0xffff, 0xffff};
  std::string previous_;
  double burstStart_ = NAN, lastChange_ = 0;
  std::optional<long> lastSecond_, lastShown_;
  Figures seen_;
};

int RunStart(const Target& target, const StartRun& run, char** command) {
  Screen screen;
  std::unique_ptr<bench::XByteCounter> counter;
  if (run.Bytes) {
    counter = std::make_unique<bench::XByteCounter>();
    std::snprintf(claimedLock, sizeof claimedLock, "%s", counter->LockFile().c_str());
  }
  if (run.Phase >= 0) AwaitPhase(run.Phase);
  Child child = Launch(command, counter ? counter->DisplayName() : "");
  const double phase = Realtime();
  double mapped = 0;
  auto windows = AwaitWindows(screen, target, child, 10, &mapped);
  if (!windows) {
    std::fprintf(stderr, "lamp-probe: %s showed no window\n", target.Name.c_str());
    Stop(child);
    return 1;
  }
  auto captures = WholeWindows(screen.X(), *windows);
  double firstChange = NAN, complete = NAN;
  std::string first, last;
  double stableSince = 0;
  const double deadline = Monotonic() + 5;
  while (Monotonic() < deadline && std::isnan(complete)) {
    bool read = true;
    for (auto& capture : captures) read = capture->Read() && read;
    if (!read) {  // resized by the program: read the new size
      XSync(screen.X(), False);
      captures = WholeWindows(screen.X(), *windows);
      continue;
    }
    const double now = Monotonic();
    std::string frame;
    for (auto& capture : captures) frame += capture->Bytes();
    if (first.empty()) first = frame;
    if (std::isnan(firstChange) && frame != first) firstChange = now;
    if (target.Table) {
      const std::string shown = Decode(target, captures, false);
      if (Debug()) std::fprintf(stderr, "%.1f shown %s expected %s\n", (now - child.Started) * 1000, shown.c_str(),
                                ExpectedPattern(target, static_cast<long>(Realtime())).c_str());
      if (ShownSecond(target, shown, Realtime())) complete = now;
    } else {
      // xclock draws its face and hands in one expose: complete once drawn and settled.
      const bool drawn = std::any_of(frame.begin(), frame.end(), [&](char c) { return c != frame[0]; });
      if (frame != last) stableSince = now;
      if (drawn && frame == last && now - stableSince >= 0.03) complete = stableSince;
    }
    last = frame;
    SleepSeconds(0.0005);
  }
  captures.clear();
  SleepSeconds(child.Started + run.Settle - Monotonic());
  // The steady run, window by window.
  const auto bytes = [&] { return counter ? static_cast<double>(counter->BytesToServer()) : NAN; };
  const bench::SchedulerTotals begin = bench::SchedulerOf(child.Pid);
  const double firstBytes = bytes();
  const double steadyStart = Monotonic();
  std::unique_ptr<SecondsWatch> watch;
  if (run.WatchSeconds) watch = std::make_unique<SecondsWatch>(screen, target, *windows, false);
  const auto waitUntil = [&](double monotonic) {
    if (watch) watch->Until(Realtime() + monotonic - Monotonic());
    else SleepSeconds(monotonic - Monotonic());
  };
  const long firstSecond = static_cast<long>(std::floor(Realtime()));
  std::vector<double> windowCpu, windowWakeups, windowBytes;
  bench::SchedulerTotals previous = begin;
  double previousBytes = firstBytes;
  const double window = run.Window > 0 ? run.Window : run.Hold;
  for (int k = 1; steadyStart + k * window <= steadyStart + run.Hold + 1e-6; ++k) {
    waitUntil(steadyStart + k * window);
    const bench::SchedulerTotals now = bench::SchedulerOf(child.Pid);
    const double nowBytes = bytes();
    windowCpu.push_back((now.CpuSeconds - previous.CpuSeconds) * 1000);
    windowWakeups.push_back(static_cast<double>(now.RunCount - previous.RunCount) / window);
    windowBytes.push_back((nowBytes - previousBytes) * 60 / window);
    previous = now;
    previousBytes = nowBytes;
  }
  waitUntil(steadyStart + run.Hold);
  const SecondsWatch::Figures seen = watch ? watch->Seen() : SecondsWatch::Figures{};
  watch.reset();
  const bench::SchedulerTotals end = bench::SchedulerOf(child.Pid);
  const double lastBytes = bytes();
  const double steady = Monotonic() - steadyStart;
  const long lampChanges = target.Table ? LampChanges(target, firstSecond, static_cast<long>(std::floor(Realtime()))) : 0;
  const bench::MemoryFigures idle = bench::MemoryOf(child.Pid);
  double optionsMs = NAN;
  bench::MemoryFigures afterOptions;
  if (run.Options) {
    if (target.Table) optionsMs = OpenAndCloseOptions(screen, target, child, *windows);
    else SleepSeconds(0.6);  // xclock has none: measured after the same time
    SleepSeconds(1);
    afterOptions = bench::MemoryOf(child.Pid);
  }
  Stop(child);
  auto ms = [&](double at) { return std::isnan(at) ? NAN : (at - child.Started) * 1000; };
  std::printf("program=%s phase_ms=%.0f map_ms=%.1f first_change_ms=%.1f face_ms=%.1f steady_s=%.1f cpu_ms=%.2f "
              "wakeups_per_s=%.3f x_bytes_per_min=%.0f hwm_kb=%ld rss_kb=%ld pss_kb=%ld private_kb=%ld private_dirty_kb=%ld "
              "cpu_total_ms=%.2f sleeps_per_s=%.3f",
              target.Name.c_str(), (phase - std::floor(phase)) * 1000, ms(mapped), ms(firstChange), ms(complete), steady,
              (end.CpuSeconds - begin.CpuSeconds) * 1000, static_cast<double>(end.RunCount - begin.RunCount) / steady,
              (lastBytes - firstBytes) * 60 / steady, idle.PeakKb, idle.ResidentKb, idle.PssKb, idle.PrivateKb, idle.DirtyKb,
              end.CpuSeconds * 1000, static_cast<double>(end.Sleeps - begin.Sleeps) / steady);
  if (target.Table)
    std::printf(" lamp_changes=%ld x_bytes_per_lamp_change=%.1f", lampChanges,
                lampChanges > 0 ? (lastBytes - firstBytes) / static_cast<double>(lampChanges) : NAN);
  if (run.WatchSeconds)
    std::printf(" seconds_seen=%zu seconds_skipped=%ld seconds_doubled=%ld seconds_wrong=%ld seconds_lag_median_ms=%.3f"
                " seconds_missed_at=%s",
                seen.Lags.size(), seen.Skipped, seen.Doubled, seen.Wrong, Percentile(seen.Lags, 0.5),
                (seen.Missed.empty() ? std::string("none") : Joined(seen.Missed, "%.0f")).c_str());
  if (run.Window > 0)
    std::printf(" win_cpu_ms=%s win_wakeups_per_s=%s win_x_bytes_per_min=%s", Joined(windowCpu, "%.2f").c_str(),
                Joined(windowWakeups, "%.3f").c_str(), Joined(windowBytes, "%.0f").c_str());
  if (run.Options)
    std::printf(" options_shown_ms=%.0f options_rss_kb=%ld options_hwm_kb=%ld options_pss_kb=%ld", optionsMs,
                afterOptions.ResidentKb, afterOptions.PeakKb, afterOptions.PssKb);
  std::printf("\n");
  return 0;
}

int RunLag(const Target& target, double seconds, double window, bool spin, const char* samples, char** command) {
  Screen screen;
  Child child = Launch(command);
  auto windows = AwaitWindows(screen, target, child, 10, nullptr);
  if (!windows) {
    std::fprintf(stderr, "lamp-probe: %s showed no window\n", target.Name.c_str());
    Stop(child);
    return 1;
  }
  SleepSeconds(1.5);  // past the start-up repaints
  SecondsWatch watch(screen, target, *windows, spin);
  watch.Until(Realtime() + seconds);
  const SecondsWatch::Figures& seen = watch.Seen();
  const std::vector<double>& lags = seen.Lags;
  const std::vector<double>& lagTimes = seen.LagTimes;
  Stop(child);
  if (samples != nullptr) {
    // Appended, so that runs of one program in rounds are read as one.
    if (std::FILE* file = std::fopen(samples, "a")) {
      for (double lag : lags) std::fprintf(file, "%.4f\n", lag);
      std::fclose(file);
    } else {
      std::fprintf(stderr, "lamp-probe: cannot write %s\n", samples);
    }
  }
  // Median and 99th percentile of each whole window.
  std::vector<double> windowMedians, windowP99s;
  if (window > 0 && !lagTimes.empty()) {
    const double from = lagTimes.front();
    std::vector<double> part;
    int index = 0;
    for (std::size_t i = 0; i <= lags.size(); ++i) {
      const bool ends = i == lags.size() || lagTimes[i] >= from + (index + 1) * window;
      if (ends && i < lags.size()) {
        windowMedians.push_back(Percentile(part, 0.5));
        windowP99s.push_back(Percentile(part, 0.99));
        part.clear();
        ++index;
      }
      if (i < lags.size()) part.push_back(lags[i]);
    }
    if (part.size() * 2 >= static_cast<std::size_t>(window)) {  // a last window at least half full
      windowMedians.push_back(Percentile(part, 0.5));
      windowP99s.push_back(Percentile(part, 0.99));
    }
  }
  std::printf("program=%s changes=%zu lag_median_ms=%.3f lag_p99_ms=%.3f lag_max_ms=%.3f skipped=%ld doubled=%ld "
              "wrong=%ld notices=%ld reads=%ld unchanged=%ld missed_at=%s",
              target.Name.c_str(), lags.size(), Percentile(lags, 0.5), Percentile(lags, 0.99),
              lags.empty() ? NAN : *std::max_element(lags.begin(), lags.end()), seen.Skipped, seen.Doubled, seen.Wrong,
              seen.Notices, seen.Reads, seen.Unchanged, (seen.Missed.empty() ? std::string("none") : Joined(seen.Missed, "%.0f")).c_str());
  if (window > 0)
    std::printf(" win_lag_median_ms=%s win_lag_p99_ms=%s", Joined(windowMedians, "%.2f").c_str(),
                Joined(windowP99s, "%.2f").c_str());
  std::printf("\n");
  return 0;
}

// lamp-probe load PROGRAM --seconds S -- COMMAND...: from the first map on, every second the
// lamps show, with the memory; after S seconds a SIGTERM and the time until the program has
// ended (for a clock that loads a large picture meanwhile).
int RunLoad(const Target& target, double seconds, char** command) {
  Screen screen;
  Child child = Launch(command);
  auto windows = AwaitWindows(screen, target, child, 10, nullptr);
  if (!windows || !target.Table) {
    std::fprintf(stderr, "lamp-probe: %s showed no window\n", target.Name.c_str());
    Stop(child);
    return 1;
  }
  const double mapped = Monotonic();
  auto captures = WholeWindows(screen.X(), *windows);
  std::vector<double> lags;  // ms from the start of each second shown to its showing
  long skipped = 0, doubled = 0;
  std::optional<long> last;
  double firstSecondAt = NAN;
  while (Monotonic() - mapped < seconds) {
    bool read = true;
    for (auto& capture : captures) read = capture->Read() && read;
    if (!read) {  // resized by the program
      XSync(screen.X(), False);
      captures = WholeWindows(screen.X(), *windows);
      continue;
    }
    const double now = Realtime();
    // All the lamps: a face blanked by a repaint or not yet sized matches no time.
    const std::optional<long> shown = ShownSecond(target, Decode(target, captures, false), now);
    if (shown && shown != last) {
      if (std::isnan(firstSecondAt)) firstSecondAt = Monotonic();
      else lags.push_back((now - static_cast<double>(*shown)) * 1000);
      if (last && *shown <= *last) ++doubled;
      if (last && *shown > *last + 1) skipped += *shown - *last - 1;
      last = shown;
    }
    SleepSeconds(0.0005);
  }
  captures.clear();
  const bench::MemoryFigures memory = bench::MemoryOf(child.Pid);
  const long resident = memory.ResidentKb;
  const long peak = memory.PeakKb;
  const double termAt = Monotonic();
  kill(child.Pid, SIGTERM);
  int status = 0;
  double ended = NAN;
  while (Monotonic() - termAt < 10) {
    if (waitpid(child.Pid, &status, WNOHANG) == child.Pid) {
      ended = Monotonic();
      break;
    }
    SleepSeconds(0.0005);
  }
  if (std::isnan(ended)) Stop(child);
  std::printf("program=%s seconds_seen=%zu lag_median_ms=%.2f lag_max_ms=%.2f skipped=%ld doubled=%ld "
              "first_second_ms=%.1f hwm_kb=%ld rss_kb=%ld term_ms=%.1f exit=%d\n",
              target.Name.c_str(), lags.size(), Percentile(lags, 0.5),
              lags.empty() ? NAN : *std::max_element(lags.begin(), lags.end()), skipped, doubled,
              (firstSecondAt - mapped) * 1000, peak, resident, (ended - termAt) * 1000,
              std::isnan(ended) ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)));
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: lamp-probe start PROGRAM [--hold S] [--settle S] [--phase F] [--window S] [--bytes 1]\n"
               "                        [--options 1] [--led-size N] [--watch-seconds 1] -- COMMAND...\n"
               "       lamp-probe lag PROGRAM [--seconds S] [--window S] [--spin 1] [--samples FILE] -- COMMAND...\n"
               "       lamp-probe load PROGRAM [--seconds S] -- COMMAND...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  struct sigaction stop{};
  stop.sa_handler = StopOnSignal;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stop, nullptr);
  if (argc < 4) return Usage();
  const std::string mode = argv[1];
  StartRun start;
  double seconds = 20, window = 0;
  int ledSize = 0;
  bool spin = false;
  const char* samples = nullptr;
  int at = 3;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; at += 2) {
    if (at + 1 >= argc) return Usage();
    if (std::strcmp(argv[at], "--samples") == 0) {
      samples = argv[at + 1];
      continue;
    }
    const double value = std::atof(argv[at + 1]);
    if (std::strcmp(argv[at], "--hold") == 0) start.Hold = value;
    else if (std::strcmp(argv[at], "--settle") == 0) start.Settle = value;
    else if (std::strcmp(argv[at], "--phase") == 0) start.Phase = value - std::floor(value);
    else if (std::strcmp(argv[at], "--window") == 0) window = value;
    else if (std::strcmp(argv[at], "--bytes") == 0) start.Bytes = value != 0;
    else if (std::strcmp(argv[at], "--options") == 0) start.Options = value != 0;
    else if (std::strcmp(argv[at], "--watch-seconds") == 0) start.WatchSeconds = value != 0;
    else if (std::strcmp(argv[at], "--seconds") == 0) seconds = value;
    else if (std::strcmp(argv[at], "--led-size") == 0) ledSize = static_cast<int>(value);
    else if (std::strcmp(argv[at], "--spin") == 0) spin = value != 0;
    else return Usage();
  }
  if (at + 1 >= argc) return Usage();
  start.Window = window;
  try {
    const Target target = MakeTarget(argv[2], ledSize);
    if (mode == "load") return RunLoad(target, seconds, argv + at + 1);
    if (mode == "start") return RunStart(target, start, argv + at + 1);
    if (mode == "lag") return RunLag(target, seconds, window, spin, samples, argv + at + 1);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lamp-probe: %s\n", error.what());
    return 1;
  }
  return Usage();
}
