// The clocks on a desktop of several workspaces: every clock window is on all of them and out of
// the pager, and the options window opens on the workspace the user is on. Run under a window
// manager with four workspaces (openbox, xfwm4).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"

#include <X11/Xatom.h>

namespace e2e {
namespace {

bool RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::optional<unsigned long> Cardinal(const Desktop& desktop, Window window, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> value;
  if (XGetWindowProperty(desktop.X(), window, XInternAtom(desktop.X(), property, False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 1)
    value = *reinterpret_cast<const unsigned long*>(data) & 0xFFFFFFFFUL;
  if (data) XFree(data);
  return value;
}

// The window manager lists the atom in _NET_SUPPORTED.
bool Supported(const Desktop& desktop, const char* atom) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  Atom wanted = XInternAtom(desktop.X(), atom, False);
  if (XGetWindowProperty(desktop.X(), desktop.Root(), XInternAtom(desktop.X(), "_NET_SUPPORTED", False), 0, 4096,
                         False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  if (data) XFree(data);
  return found;
}

struct ProgramCase {
  const char* program;
  std::size_t windows;
  const char* options;  // the options window's WM_CLASS instance
  int left;             // where its clock window is stored
};

TEST(Workspaces, EveryClockWindowIsOnEveryWorkspaceAndTheOptionsWindowOpensOnTheUsersOne) {
  Desktop desktop;
  std::optional<unsigned long> desktops = Cardinal(desktop, desktop.Root(), "_NET_NUMBER_OF_DESKTOPS");
  if (!desktops || *desktops < 2) GTEST_SKIP() << "the window manager has one workspace";
  const ProgramCase cases[] = {{"Lumatick", 1, "form3", 100}, {"Lumatick2", 1, "form3", 400}, {"Lumatick3", 3, "form4", 700}};
  struct Running {
    std::unique_ptr<ConfigHome> config;
    std::unique_ptr<Process> process;
    std::vector<Window> windows;
    Window clock;
  };
  std::vector<Running> running;
  for (const ProgramCase& c : cases) {
    Running r{std::make_unique<ConfigHome>(), nullptr, {}, 0};
    // Apart, so that each right click reaches its own clock.
    r.config->WriteStore(c.program, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\" + std::string(c.program) +
                                        "]\n\"Left\"=\"" + std::to_string(c.left) + "\"\n\"Top\"=\"500\"\n");
    r.process = Process::Launch(c.program, *r.config);
    r.windows = desktop.WaitForWindows(r.process->Pid(), c.windows);
    std::optional<Window> clock = desktop.WaitForWindow(r.process->Pid(), "form1");
    ASSERT_TRUE(clock) << c.program;
    r.clock = *clock;
    ASSERT_EQ(r.windows.size(), c.windows) << c.program;
    for (Window window : r.windows) ASSERT_TRUE(desktop.WaitManaged(window)) << c.program;
    running.push_back(std::move(r));
  }
  std::this_thread::sleep_for(1200ms);  // past the first tick's repaint
  ASSERT_TRUE(RunCommand("wmctrl -s 1"));
  ASSERT_TRUE(Desktop::WaitUntil([&] { return Cardinal(desktop, desktop.Root(), "_NET_CURRENT_DESKTOP") == 1UL; }));
  for (std::size_t i = 0; i < running.size(); ++i) {
    SCOPED_TRACE(cases[i].program);
    for (Window window : running[i].windows) {
      EXPECT_TRUE(Desktop::WaitUntil([&] { return desktop.Viewable(window); }, 2000ms)) << "gone at wmctrl -s 1";
      EXPECT_EQ(Cardinal(desktop, window, "_NET_WM_DESKTOP"), 0xFFFFFFFFUL);
      EXPECT_TRUE(desktop.HasWmState(window, "_NET_WM_STATE_SKIP_PAGER"));
      // openbox keeps such a window on every desktop without the state (it has none).
      if (Supported(desktop, "_NET_WM_STATE_STICKY")) {
        EXPECT_TRUE(desktop.HasWmState(window, "_NET_WM_STATE_STICKY"));
      }
    }
    // The right button on the clock, on the second workspace: the options window opens there.
    std::optional<Window> options = desktop.OpenOptions(running[i].process->Pid(), running[i].clock,
                                                        cases[i].options);
    ASSERT_TRUE(options);
    EXPECT_TRUE(Desktop::WaitUntil([&] { return Cardinal(desktop, *options, "_NET_WM_DESKTOP") == 1UL; }, 2000ms))
        << "on desktop " << Cardinal(desktop, *options, "_NET_WM_DESKTOP").value_or(99);
    EXPECT_TRUE(desktop.Viewable(*options));
  }
  for (Running& r : running) {
    r.process->Signal(SIGTERM);
    EXPECT_EQ(r.process->WaitExit(), 0);
  }
  RunCommand("wmctrl -s 0");
}

}  // namespace
}  // namespace e2e
