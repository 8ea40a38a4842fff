// A display that goes away ends the program through its normal shutdown: the settings are saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "Harness.h"

namespace e2e {
namespace {

// A private X server of its own, so that killing it leaves the test run's display alone.
class PrivateServer {
 public:
  PrivateServer() {
    // Appended, not ":" + string: that makes GCC 12 report a false -Wrestrict overlap at -O2.
    display_ = ":";
    display_ += std::to_string(200 + getpid() % 100);
    pid_ = fork();
    if (pid_ == 0) {
      execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
  }
  ~PrivateServer() { Kill(); }
  const std::string& Name() const { return display_; }
  bool WaitReady() const {
    return Desktop::WaitUntil([&] {
      std::string probe = "xdpyinfo -display " + display_ + " >/dev/null 2>&1";
      return std::system(probe.c_str()) == 0;
    });
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::string display_;
  pid_t pid_ = -1;
};

TEST(ConnectionLost, TheProgramSavesItsSettingsAndEnds) {
  for (const char* program : {"Lumatick", "Lumatick3"}) {
    SCOPED_TRACE(program);
    PrivateServer server;
    ASSERT_TRUE(server.WaitReady());
    ConfigHome config;
    LaunchOptions options;
    options.Environment.push_back("DISPLAY=" + server.Name());
    auto process = Process::Launch(program, config, options);
    std::this_thread::sleep_for(1500ms);  // running, with its first ticks done
    ASSERT_FALSE(config.ReadStore(program));
    server.Kill();
    std::optional<int> status = process->WaitExit(5000ms);
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 128 + SIGKILL);
    std::optional<std::string> store = config.ReadStore(program);
    ASSERT_TRUE(store);
    EXPECT_NE(store->find("\"LEDSize\"=\"16\""), std::string::npos) << *store;
  }
}

}  // namespace
}  // namespace e2e
