// Under XWayland the desktop cannot be read: the desktop copy background gives way to the colour
// background, and the program starts, shows its lamps and saves as anywhere else.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "Harness.h"

namespace e2e {
namespace {

bool Installed(const char* tool) {
  std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// mutter's headless Wayland session in a D-Bus session of its own, with XWayland for X clients.
class WaylandSession {
 public:
  WaylandSession() {
    char pattern[] = "/tmp/lumatick-wayland-XXXXXX";
    runtime_ = mkdtemp(pattern);
    std::string log = runtime_ + "/mutter.log";
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);  // the whole session ends with one signal to its group
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      execlp("dbus-run-session", "dbus-run-session", "--", "mutter", "--wayland", "--headless", "--virtual-monitor",
             "1280x1024", nullptr);
      _exit(127);
    }
  }
  ~WaylandSession() {
    if (pid_ > 0) {
      kill(-pid_, SIGTERM);
      bool ended = Desktop::WaitUntil([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 3000ms);
      if (!ended) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    std::filesystem::remove_all(runtime_);
  }
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  // Waits until XWayland takes clients: its public display and the authority file for it.
  bool WaitReady() {
    return Desktop::WaitUntil(
        [&] {
          std::ifstream in(runtime_ + "/mutter.log");
          std::stringstream text;
          text << in.rdbuf();
          std::smatch found;
          std::string log = text.str();
          if (!std::regex_search(log, found, std::regex("public X11 display (:[0-9]+)"))) return false;
          display_ = found[1];
          for (const auto& entry : std::filesystem::directory_iterator(runtime_))
            if (entry.path().filename().string().rfind(".mutter-Xwaylandauth", 0) == 0) authority_ = entry.path();
          return !authority_.empty();
        },
        10000ms);
  }
  std::vector<std::string> Environment() const {
    return {"DISPLAY=" + display_, "XAUTHORITY=" + authority_, "XDG_RUNTIME_DIR=" + runtime_};
  }

 private:
  std::string runtime_;
  std::string display_;
  std::string authority_;
  pid_t pid_ = -1;
};

// The test's own connection goes to the session's display while it lives.
class DisplayOf {
 public:
  explicit DisplayOf(const std::vector<std::string>& environment) {
    for (const std::string& entry : environment) {
      std::string name = entry.substr(0, entry.find('='));
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      setenv(name.c_str(), entry.substr(name.size() + 1).c_str(), 1);
    }
  }
  ~DisplayOf() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(XWayland, TheDesktopCopyBackgroundFallsBackToTheColourAndTheProgramSaves) {
  if (!Installed("mutter") || !Installed("Xwayland") || !Installed("dbus-run-session"))
    GTEST_SKIP() << "mutter, xwayland and dbus are needed";
  WaylandSession session;
  ASSERT_TRUE(session.WaitReady()) << "mutter's XWayland did not start";
  DisplayOf display(session.Environment());
  Desktop desktop;
  for (const char* program : {"Lumatick", "Lumatick2"}) {
    SCOPED_TRACE(program);
    ConfigHome config;
    config.WriteStore(program, std::string("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestrune\\") + program +
                                   "]\r\n\"Back\"=\"2\"\r\n\"Backgrnd\"=\"clBlue\"\r\n");
    LaunchOptions options;
    options.Environment = session.Environment();
    auto process = Process::Launch(program, config, options);
    std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    // The one message of the run: a second window of the program.
    EXPECT_EQ(desktop.WaitForWindows(process->Pid(), 2).size(), 2u);
    // The face: the blue background with dark lamps on it.
    std::set<std::uint32_t> colours;
    EXPECT_TRUE(Desktop::WaitUntil([&] {
      Box box = desktop.Geometry(*clock);
      Pixels face = desktop.WindowArea(*clock, Box{0, 0, box.Width, box.Height});
      colours = std::set<std::uint32_t>(face.Data.begin(), face.Data.end());
      return colours.count(0x0000FF) && colours.size() > 2;
    })) << colours.size() << " colours";
    EXPECT_FALSE(process->WaitExit(0ms)) << "the program ended";
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(), 0);
    std::optional<std::string> store = config.ReadStore(program);
    ASSERT_TRUE(store);
    EXPECT_NE(store->find("\"Back\"=\"2\""), std::string::npos) << *store;
    EXPECT_NE(store->find("\"Left\"=\"280\""), std::string::npos) << *store;
  }
}

}  // namespace
}  // namespace e2e
