/*
 * Starts the clock programs with a prepared environment and drives them over X11 as a user would:
 * it finds their windows, sends mouse and keyboard input and reads pixels back. ConfigHome gives a
 * program a temporary settings folder, Process owns the child started there, and Desktop holds one
 * X connection for looking and clicking. Since programs and window manager answer in their own
 * time, the waiting methods poll through Desktop::WaitUntil and report a timeout in their result.
 * PrivateServer runs a separate Xvfb, with openbox on request, for tests that take the display or
 * window manager away.
 */
#include "Harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

extern char** environ;

namespace e2e {

// A file that cannot be opened gives an empty string, the same as an empty file.
// ConfigHome::ReadStore is the one that tells the two apart.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace fs = std::filesystem;

namespace {

// The dynamic loader merely warns when a preloaded library is missing, so without this file a
// program still starts, but on the real time.
constexpr const char* FakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// Turns a pixel value into 0xRRGGBB whatever the depth of the screen, so that tests can compare
// against fixed colours.
std::uint32_t RgbOf(const XImage* image, unsigned long pixel) {
  auto channel = [pixel](unsigned long mask) -> std::uint32_t {
    if (!mask) return 0;
    // The mask's lowest set bit gives the shift, and the shifted mask is the channel's maximum.
    // Adding max / 2 rounds to nearest: 16 of 31 in a five-bit channel gives (4080 + 15) / 31 =
    // 132, and an eight-bit channel comes through unchanged.
    int shift = 0;
    while (!((mask >> shift) & 1ul)) ++shift;
    unsigned long value = (pixel & mask) >> shift, max = mask >> shift;
    return static_cast<std::uint32_t>((value * 255 + max / 2) / max);
  };
  return (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
}

// Copies an area of a window or of the root, row by row, in the drawable's own coordinates. The
// server refuses an area it cannot supply in full; the error handler swallows that error, and the
// null image becomes an exception here.
Pixels ImageOf(Display* display, Drawable drawable, const Box& area) {
  Pixels pixels{area.Width, area.Height, std::vector<std::uint32_t>(static_cast<std::size_t>(area.Width) * area.Height)};
  // X has no images of zero width or height, so an empty area is answered without asking the
  // server.
  if (area.Width <= 0 || area.Height <= 0) return pixels;
  XImage* image = XGetImage(display, drawable, area.Left, area.Top, static_cast<unsigned>(area.Width),
                            static_cast<unsigned>(area.Height), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("XGetImage failed");
  for (int y = 0; y < area.Height; ++y)
    for (int x = 0; x < area.Width; ++x)
      pixels.Data[static_cast<std::size_t>(y) * area.Width + x] = RgbOf(image, XGetPixel(image, x, y));
  XDestroyImage(image);
  return pixels;
}

// Windows of other clients come and go while the tests look at them: a request on a window that
// just went away is no failure of the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// The name comes from the environment of the test run; unset and empty both mean openbox.
std::string WindowManager() {
  const char* name = std::getenv("LUMATICK_E2E_WM");
  return name && *name ? name : "openbox";
}

bool RunsUnder(std::initializer_list<const char*> windowManagers) {
  std::string running = WindowManager();
  for (const char* name : windowManagers)
    if (running == name) return true;
  return false;
}

// The window instances that make up a program's face: three windows for Lumatick3, one for any
// other name.
std::vector<std::string> FaceInstances(const std::string& program) {
  if (program == "Lumatick3") return {"form1", "form2", "form3"};
  return {"form1"};
}

// The lines must already be in the store's form, each a quoted name, an equals sign, a quoted
// value and a newline. They are appended as they stand.
std::string StoreText(const std::string& program, const std::string& lines) {
  return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\" + program + "]\n" + lines;
}

// Looks for the name with its quotes and the opening quote of the value, so "Size" does not match
// inside "LEDSize". For "LEDSize"="16" the result is 16. A name that is absent gives nullopt, an
// empty value an empty string.
std::optional<std::string> StoredValue(const std::string& store, const std::string& name) {
  std::string key = "\"" + name + "\"=\"";
  std::size_t at = store.find(key);
  if (at == std::string::npos) return std::nullopt;
  at += key.size();
  return store.substr(at, store.find('"', at) - at);
}

// ---- ConfigHome ----

ConfigHome::ConfigHome() {
  // mkdtemp replaces the six X's in the string itself, so the pattern holds the real path only
  // after the call. Each ConfigHome thus gets a folder of its own.
  std::string pattern = (fs::temp_directory_path() / "lumatick-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ConfigHome::~ConfigHome() {
  // The error_code form of remove_all reports a failure instead of throwing it, which a destructor
  // must not let out.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ConfigHome::StoreFile(const std::string& program) const {
  return path_ + "/Kestrune/" + program + ".reg";
}

void ConfigHome::WriteStore(const std::string& program, const std::string& text) const {
  fs::create_directories(path_ + "/Kestrune");
  // Sets the folder to mode 0700 whatever the umask of the test run or the mode of a folder that
  // was already there.
  fs::permissions(path_ + "/Kestrune", fs::perms::owner_all, fs::perm_options::replace);
  std::ofstream out(StoreFile(program), std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + StoreFile(program));
}

// nullopt means that there is no readable store, which is how a test sees that a program has not
// saved yet. An existing but empty file gives an empty string.
std::optional<std::string> ConfigHome::ReadStore(const std::string& program) const {
  std::ifstream in(StoreFile(program), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- Process ----

std::unique_ptr<Process> Process::Launch(const std::string& program, const ConfigHome& config,
                                         const LaunchOptions& options) {
  // The child's environment is assembled in full here: the inherited entries less those the
  // harness sets itself, then the config home, the fake time, and last the entries of the options.
  std::string path = std::string(LUMATICK_BIN_DIR) + "/" + program;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    for (const char* drop :
         {"XDG_CONFIG_HOME=", "LD_PRELOAD=", "FAKETIME=", "FAKETIME_TIMESTAMP_FILE=", "FAKETIME_NO_CACHE=", "NO_FAKE_STAT="})
      if (text.rfind(drop, 0) == 0) text.clear();
    // An entry of the options replaces the inherited one of the same name.
    for (const auto& extra : options.Environment)
      if (text.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0) text.clear();
    // A cleared text marks an entry to drop. The entries of the options must have the form
    // NAME=value, because the part up to and including '=' is what is compared: "DISPLAY=:5" drops
    // the inherited "DISPLAY=:0" but leaves "DISPLAYS=1".
    if (!text.empty()) environment.push_back(text);
  }
  // The config home's, unless the options name another.
  bool ownConfigHome = false;
  for (const auto& extra : options.Environment) ownConfigHome |= extra.rfind("XDG_CONFIG_HOME=", 0) == 0;
  if (!ownConfigHome) environment.push_back("XDG_CONFIG_HOME=" + config.Path());
  // The clock only; file times stay real. libfaketime's wrappers of stat() take a semaphore
  // that its own destructor closes, and a sanitized program's leak check, which runs after that
  // destructor, stats the loaded libraries to read their symbols: the freed semaphore then ends
  // the program at exit with glibc's "futex facility returned an unexpected error code".
  if (options.FakeTime || options.FakeTimeFile) environment.push_back("NO_FAKE_STAT=1");
  // A fixed start time wins over a time file when both are given. With the file, caching is off,
  // so a test can rewrite the file and move the running program's clock.
  if (options.FakeTime) {
    environment.push_back(std::string("LD_PRELOAD=") + FakeTimeLibrary);
    environment.push_back("FAKETIME=@" + *options.FakeTime);  // '@': start there, then run on
  } else if (options.FakeTimeFile) {
    environment.push_back(std::string("LD_PRELOAD=") + FakeTimeLibrary);
    environment.push_back("FAKETIME_TIMESTAMP_FILE=" + *options.FakeTimeFile);
    environment.push_back("FAKETIME_NO_CACHE=1");
  }
  for (const auto& extra : options.Environment) environment.push_back(extra);
  // execve takes arrays of plain pointers ended by a null. They point into the strings of
  // environment, path and words, which must not change or go out of scope before the exec.
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = options.Arguments;
  std::vector<char*> argv{path.data()};
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // Windows of a program that has just ended may still be in the window manager's list, and the
  // new program should not start among them. Without a DISPLAY there is nothing to ask, so the
  // wait is skipped.
  if (const char* display = std::getenv("DISPLAY"); display && *display) Desktop().WaitUntilEndedProgramsAreLetGo();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (options.ErrorFile) {
      // dup2 leaves descriptor 2 open across the exec, while O_CLOEXEC closes the first descriptor
      // there, so the program does not inherit a stray one.
      int error = open(options.ErrorFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (error < 0 || dup2(error, 2) < 0) _exit(126);
    }
    execve(path.c_str(), argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and buffered output the child
    // copied from the test process. A test sees 127 for a program that could not be started and
    // 126 for an error file that could not be set up.
    _exit(127);
  }
  return std::unique_ptr<Process>(new Process(pid));
}

Process::~Process() {
  // A status means that the child has been reaped and its pid may belong to another process by
  // now, so it must not be signalled. Otherwise the child is killed and reaped, which leaves
  // neither a running program nor a zombie behind.
  if (status_) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
}

void Process::Signal(int signal) const {
  if (!status_) kill(pid_, signal);
}

// Polls without blocking and keeps the status once it has one, so later calls give the same answer
// at once. A timeout of 0 ms looks exactly once, which is how tests ask whether the program still
// runs.
std::optional<int> Process::WaitExit(Millis timeout) {
  if (status_) return status_;
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Follows the shell's convention: an exit code as it is, a signal as 128 plus its number, so
      // SIGKILL (9) reads as 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

// ---- Desktop ----

Desktop::Desktop() : display_(XOpenDisplay(nullptr)) {
  if (!display_) throw std::runtime_error("no X display (run the tests through scripts/with-xserver)");
  // Xlib's default handler ends the process on the first error. The handler is set for the whole
  // test process, not for this connection alone.
  XSetErrorHandler(IgnoreXError);
}

Desktop::Desktop(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (!display_) throw std::runtime_error("cannot open the display " + display);
  XSetErrorHandler(IgnoreXError);
}

Desktop::~Desktop() { XCloseDisplay(display_); }

Window Desktop::Root() const { return DefaultRootWindow(display_); }

Box Desktop::ScreenBox() const {
  int screen = DefaultScreen(display_);
  return Box{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

// False creates an atom that does not exist yet, so a property nobody has set still has a valid
// name to ask for.
Atom Desktop::AtomOf(const char* name) const { return XInternAtom(display_, name, False); }

// Reads a property made of 32-bit items, at most 4096 of them. An empty result covers a missing
// property, one of another type and a window that is gone; callers treat them alike.
std::vector<unsigned long> Desktop::ReadLongs(Window window, const char* property, Atom type) const {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display_, window, AtomOf(property), 0, 4096, False, type, &actual, &format, &count,
                         &remaining, &data) == Success &&
      data && format == 32) {
    // Xlib hands out items of format 32 as longs, which take eight bytes each on 64-bit Linux, so
    // reading them as 32-bit integers would give wrong values.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  if (data) XFree(data);
  return values;
}

// Finds a program's windows by the pid they carry in _NET_WM_PID. A window without that property,
// or one that vanished since the list was read, is left out.
std::vector<Window> Desktop::ClientWindows(pid_t pid) const {
  std::vector<Window> windows;
  std::vector<unsigned long> clients = ReadLongs(Root(), "_NET_CLIENT_LIST", XA_WINDOW);
  if (clients.empty()) {
    // No window manager: the top-level windows are the root's children.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, Root(), &root, &parent, &children, &count))
      for (unsigned i = 0; i < count; ++i) clients.push_back(children[i]);
    if (children) XFree(children);
  }
  for (unsigned long window : clients) {
    std::vector<unsigned long> owner = ReadLongs(window, "_NET_WM_PID", XA_CARDINAL);
    if (!owner.empty() && static_cast<pid_t>(owner[0]) == pid) windows.push_back(window);
  }
  return windows;
}

// Viewable means mapped with all its ancestors mapped too. A window that no longer exists counts
// as not viewable.
bool Desktop::Viewable(Window window) const {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

// WM_STATE is the property a window manager puts on a window it has taken over; its type bears the
// same name. With no window manager running this waits out the timeout and returns false.
bool Desktop::WaitManaged(Window window, Millis timeout) const {
  return WaitUntil([&] { return !ReadLongs(window, "WM_STATE", AtomOf("WM_STATE")).empty() && Viewable(window); },
                   timeout);
}

// Waits until each window in the client list still exists and, where it names a pid, that process
// does too. The outcome is not returned: after the timeout the caller simply goes on.
void Desktop::WaitUntilEndedProgramsAreLetGo(Millis timeout) const {
  WaitUntil(
      [&] {
        for (unsigned long window : ReadLongs(Root(), "_NET_CLIENT_LIST", XA_WINDOW)) {
          XWindowAttributes attributes;
          if (!XGetWindowAttributes(display_, window, &attributes)) return false;  // destroyed, still listed
          std::vector<unsigned long> owner = ReadLongs(window, "_NET_WM_PID", XA_CARDINAL);
          // Signal 0 sends nothing and just checks for the process. ESRCH alone means that it is
          // gone; a process of another user gives EPERM and counts as running.
          if (!owner.empty() && kill(static_cast<pid_t>(owner[0]), 0) != 0 && errno == ESRCH) return false;
        }
        return true;
      },
      timeout);
}

// An unmapped window may stay in the window manager's list for a moment, so both have to be done
// with it before the window counts as closed.
bool Desktop::WaitClosed(Window window, Millis timeout) const {
  return WaitUntil(
      [&] {
        if (Viewable(window)) return false;
        std::vector<unsigned long> clients = ReadLongs(Root(), "_NET_CLIENT_LIST", XA_WINDOW);
        return std::find(clients.begin(), clients.end(), window) == clients.end();
      },
      timeout);
}

bool Desktop::WaitFocused(Window window, Millis timeout) const {
  return WaitUntil(
      [&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        // The input focus may sit on a child of the window asked about, so the search climbs from
        // the focused window through its parents up to the root. None and PointerRoot are special
        // values, not windows, and cannot be climbed from.
        while (focus != None && focus != PointerRoot && focus != Root()) {
          if (focus == window) return true;
          Window root = 0, parent = 0, *children = nullptr;
          unsigned count = 0;
          if (!XQueryTree(display_, focus, &root, &parent, &children, &count)) return false;
          if (children) XFree(children);
          focus = parent;
        }
        return false;
      },
      timeout);
}

// Right-clicks the clock's face near its left edge and waits for the options window to show. Click
// takes screen coordinates, hence the face's position is added.
std::optional<Window> Desktop::OpenOptions(pid_t pid, Window clock, const std::string& instance) const {
  Box face = Geometry(clock);
  Click(face.Left + 4, face.Top + 40, 3);
  return WaitForWindow(pid, instance, 3000ms);
}

// An empty instance accepts any viewable window of the process. With several matches, the first in
// the client list's order is taken.
std::optional<Window> Desktop::WaitForWindow(pid_t pid, const std::string& instance, Millis timeout) const {
  std::optional<Window> found;
  WaitUntil(
      [&] {
        for (Window window : ClientWindows(pid))
          if ((instance.empty() || WmInstance(window) == instance) && Viewable(window)) {
            found = window;
            return true;
          }
        return false;
      },
      timeout);
  return found;
}

std::optional<Window> Desktop::WaitForWindowNamed(pid_t pid, const std::string& name, Millis timeout) const {
  std::optional<Window> found;
  WaitUntil(
      [&] {
        for (Window window : ClientWindows(pid))
          if (Viewable(window) && WindowName(window) == name) {
            found = window;
            return true;
          }
        return false;
      },
      timeout);
  return found;
}

// Returns what the last look found, also after a timeout, so the result may hold fewer windows
// than asked for. The list is rebuilt on each look so that windows closed meanwhile do not count.
std::vector<Window> Desktop::WaitForWindows(pid_t pid, std::size_t count, Millis timeout) const {
  std::vector<Window> viewable;
  WaitUntil(
      [&] {
        viewable.clear();
        for (Window window : ClientWindows(pid))
          if (Viewable(window)) viewable.push_back(window);
        return viewable.size() >= count;
      },
      timeout);
  return viewable;
}

// Xlib allocates the two names of the hint separately, so both are freed although one is returned.
// A window without the hint gives an empty string.
std::string Desktop::WmClass(Window window) const {
  XClassHint hint{};
  if (!XGetClassHint(display_, window, &hint)) return "";
  std::string result = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return result;
}

std::string Desktop::WmInstance(Window window) const {
  XClassHint hint{};
  if (!XGetClassHint(display_, window, &hint)) return "";
  std::string result = hint.res_name ? hint.res_name : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return result;
}

// Prefers the UTF-8 title and falls back to the older Latin-1 one. A property of a type other than
// the one asked for is passed over.
std::string Desktop::WindowName(Window window) const {
  for (auto [property, type] : {std::pair{"_NET_WM_NAME", AtomOf("UTF8_STRING")}, std::pair{"WM_NAME", XA_STRING}}) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, AtomOf(property), 0, 1024, False, type, &actualType, &format, &count,
                           &after, &data) == Success &&
        data && format == 8 && actualType == type) {
      std::string name(reinterpret_cast<char*>(data), count);
      XFree(data);
      return name;
    }
    if (data) XFree(data);
  }
  return "";
}

Box Desktop::Geometry(Window window) const {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  // The position in the attributes is relative to the parent, which is the window manager's frame
  // once the window is managed. Translating the window's own corner to the root gives the place on
  // the screen that Click and ScreenPixel need.
  XTranslateCoordinates(display_, window, Root(), 0, 0, &x, &y, &child);
  return Box{x, y, attributes.width, attributes.height};
}

// The rectangles are in the window's own coordinates, not the screen's.
std::vector<Box> Desktop::ShapeRectangles(Window window) const {
  int count = 0, ordering = 0;
  XRectangle* rectangles = XShapeGetRectangles(display_, window, ShapeBounding, &count, &ordering);
  std::vector<Box> boxes;
  for (int i = 0; i < count; ++i)
    boxes.push_back(Box{rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height});
  if (rectangles) XFree(rectangles);
  return boxes;
}

std::vector<std::string> Desktop::WmStates(Window window) const {
  std::vector<std::string> names;
  for (unsigned long atom : ReadLongs(window, "_NET_WM_STATE", XA_ATOM)) {
    char* name = XGetAtomName(display_, atom);
    if (name) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

bool Desktop::HasWmState(Window window, const std::string& state) const {
  for (const auto& name : WmStates(window))
    if (name == state) return true;
  return false;
}

// Climbs to the ancestor directly below the root: the frame under a window manager that reparents,
// otherwise the window itself. Returns 0 when a window on the way has gone.
Window Desktop::TopLevelOf(Window window) const {
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

std::vector<Window> Desktop::StackingOrder() const {
  // The server's own order of the root's children, which is what the screen shows: fluxbox
  // leaves _NET_CLIENT_LIST_STACKING as it was when a client lowers itself.
  std::vector<std::pair<Window, Window>> framed;  // top-level window, client
  // Pairs each client with its top-level window, because the root's children are frames and their
  // ids are not those of the clients.
  for (unsigned long client : ReadLongs(Root(), "_NET_CLIENT_LIST", XA_WINDOW))
    if (Window top = TopLevelOf(client)) framed.emplace_back(top, client);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> order;
  if (!XQueryTree(display_, Root(), &root, &parent, &children, &count)) return order;
  for (unsigned i = 0; i < count; ++i)  // bottom-most first
    for (const auto& [top, client] : framed)
      if (top == children[i]) order.push_back(client);
  if (children) XFree(children);
  return order;
}

std::uint32_t Desktop::ScreenPixel(int x, int y) const { return ScreenArea(Box{x, y, 1, 1}).At(0, 0); }

// The result has the size asked for even where the area leaves the screen; pixels outside it stay
// 0, the same as black.
Pixels Desktop::ScreenArea(const Box& area) const {
  Pixels result{area.Width, area.Height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(std::max(0, area.Width)) * std::max(0, area.Height))};
  Box screen = ScreenBox();
  // The server rejects an area that reaches beyond the root, so only the visible part is fetched
  // and then put in its place. For an area 20 wide from x = -5, columns 0 to 14 of the screen land
  // in columns 5 to 19 of the result.
  int left = std::max(area.Left, 0), top = std::max(area.Top, 0);
  int right = std::min(area.Left + area.Width, screen.Width), bottom = std::min(area.Top + area.Height, screen.Height);
  if (right <= left || bottom <= top) return result;
  Pixels part = ImageOf(display_, Root(), Box{left, top, right - left, bottom - top});
  for (int y = 0; y < part.Height; ++y)
    for (int x = 0; x < part.Width; ++x)
      result.Data[static_cast<std::size_t>(y + top - area.Top) * area.Width + (x + left - area.Left)] = part.At(x, y);
  return result;
}

// The area is in the window's coordinates and is not clipped as in ScreenArea. The window must be
// viewable and the area must lie within it and on the screen, or ImageOf throws.
Pixels Desktop::WindowArea(Window window, const Box& area) const { return ImageOf(display_, window, area); }

void Desktop::MoveMouse(int x, int y) const {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  // XTest requests wait in Xlib's buffer. XSync sends them and returns once the server has
  // processed them, so the next step finds the pointer where it should be; the program under test
  // may still be catching up.
  XSync(display_, False);
}

void Desktop::Press(int button) const {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
  XSync(display_, False);
}

void Desktop::Release(int button) const {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
  XSync(display_, False);
}

void Desktop::Drag(int fromX, int fromY, int toX, int toY, int steps, int button) const {
  MoveMouse(fromX, fromY);
  Press(button);
  for (int i = 1; i <= steps; ++i) {
    std::this_thread::sleep_for(15ms);
    // Multiplying before dividing keeps the steps even and makes the last one land exactly on the
    // target: from 100 to 130 in 4 steps the pointer goes to 107, 115, 122 and 130.
    MoveMouse(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
  }
  std::this_thread::sleep_for(15ms);
  Release(button);
}

void Desktop::Click(int x, int y, int button) const {
  MoveMouse(x, y);
  std::this_thread::sleep_for(20ms);
  Press(button);
  std::this_thread::sleep_for(20ms);
  Release(button);
}

// Types through the keyboard layout of the server, one byte at a time, so the text must be Latin-1
// and each character must be on a key, plain or with Shift.
void Desktop::Type(const std::string& text) const {
  KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
  for (char c : text) {
    KeySym symbol = static_cast<unsigned char>(c);  // Latin-1 key symbols are the characters
    KeyCode code = XKeysymToKeycode(display_, symbol);
    if (!code) throw std::runtime_error(std::string("no key types '") + c + "'");
    // If the key alone gives another symbol, Shift is needed: for 'A' the key gives 'a', so Shift
    // is held around the press.
    bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != symbol;
    if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(5ms);
  }
}

// Takes X key symbol names such as "Return". No modifier is pressed, and an unknown name throws.
void Desktop::Key(const std::string& keysymName) const {
  KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysymName.c_str()));
  if (!code) throw std::runtime_error("no key " + keysymName);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XSync(display_, False);
  std::this_thread::sleep_for(5ms);
}

// Sends the request a window manager sends when the user closes a window. The program decides what
// to do with it, so follow with WaitClosed to know the window is gone.
void Desktop::Close(Window window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = AtomOf("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(AtomOf("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

bool Desktop::WaitUntil(const std::function<bool()>& condition, Millis timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tested before the clock, so it runs at least once even with a timeout of 0.
    // The time limit does not interrupt a condition that is itself slow.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(10ms);
  }
}

// ---- OtherWindow ----

OtherWindow::OtherWindow(const Desktop& desktop, const Box& box) : desktop_(desktop) {
  Display* x = desktop.X();
  window_ = XCreateSimpleWindow(x, desktop.Root(), box.Left, box.Top, static_cast<unsigned>(box.Width),
                                static_cast<unsigned>(box.Height), 0, 0, 0x808080);
  XSizeHints hints{};
  // USPosition marks the position as the user's choice, which window managers generally honour
  // instead of placing the window themselves.
  hints.flags = USPosition;
  hints.x = box.Left;
  hints.y = box.Top;
  XSetWMNormalHints(x, window_, &hints);
  XMapWindow(x, window_);
  XSync(x, False);
  // A clock started before the window manager took this window could map below it.
  desktop.WaitManaged(window_);
}

OtherWindow::~OtherWindow() {
  XDestroyWindow(desktop_.X(), window_);
  XSync(desktop_.X(), False);
}

// ---- PrivateServer ----

namespace {

void KillAndReap(pid_t& pid) {
  // kill with 0 or a negative pid would reach whole groups of processes. Setting the pid to -1
  // afterwards makes a second call do nothing, so a test may kill a server that the destructor
  // kills again.
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

PrivateServer::PrivateServer(const std::string& screen) {
  // The server picks a free display and writes its number to the pipe once it listens.
  int ready[2];
  // Should the pipe, the fork or the start of Xvfb fail, display_ stays empty, and WaitReady
  // reports it.
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    std::string fd = std::to_string(ready[1]);
    // -noreset: a server that resets when its last client leaves (the readiness probe) refuses
    // the connections that come during the reset.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           nullptr);
    _exit(127);
  }
  // The parent must give up its copy of the write end: if Xvfb ends without writing a number, the
  // read below sees the end of the pipe only when no writer is left, and would otherwise block for
  // good.
  close(ready[1]);
  std::string number;
  char c;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  if (!number.empty()) {
    display_ = ":";
    display_ += number;
  }
}

PrivateServer::~PrivateServer() { Kill(); }

bool PrivateServer::WaitReady() const {
  if (display_.empty()) return false;
  // The probe is a program of its own, so the test process itself holds no connection to a server
  // that is going to be killed.
  return Desktop::WaitUntil([&] {
    std::string probe = "xdpyinfo -display " + display_ + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
  });
}

bool PrivateServer::StartWindowManager() {
  // openbox announces itself before it takes windows; its --startup command runs once it does.
  char folder[] = "/tmp/lumatick-wm-XXXXXX";
  if (!mkdtemp(folder)) return false;
  const std::string ready = std::string(folder) + "/ready";
  const std::string startup = "touch " + ready;
  windowManager_ = fork();
  if (windowManager_ == 0) {
    // Set after the fork, so the display and the config home change for openbox alone and not for
    // the test process.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder, 1);  // no user's openbox settings
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execlp("openbox", "openbox", "--startup", startup.c_str(), nullptr);
    _exit(127);
  }
  // Waits for both signs: the file made by the startup command and the property on the root by
  // which a window manager announces itself.
  const bool started = Desktop::WaitUntil([&] {
    std::string probe = "xprop -display " + display_ + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
    return std::filesystem::exists(ready) && std::system(probe.c_str()) == 0;
  });
  std::filesystem::remove_all(folder);
  return started;
}

void PrivateServer::KillWindowManager() { KillAndReap(windowManager_); }

// The window manager is a client of the server and goes first, while its display still exists.
void PrivateServer::Kill() {
  KillWindowManager();
  KillAndReap(pid_);
}

}  // namespace e2e
