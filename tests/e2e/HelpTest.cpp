// The options window's "?" on a desktop without a help viewer: xdg-open fails, the program says
// which page it could not show, keeps ticking, and leaves no zombie behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Children of pid that have ended and not been waited for.
int Zombies(pid_t pid) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    if (parent == pid && state == 'Z') ++count;
  }
  return count;
}

// With no xdg-open at all, or one that finds no program that shows web pages (its status 3), the
// box says what is missing.
TEST(Help, WithoutAViewerTheProgramSaysWhatIsMissingAndReapsTheViewer) {
  struct Case {
    const char* Viewer;  // the script of xdg-open; nullptr: none installed
    const char* Missing;
  } cases[] = {
      {"#!/bin/sh\necho 'xdg-open: no method available for opening' \"$1\" >&2\nexit 3\n",
       "no program to show web pages (a web browser) is installed"},
      {nullptr, "no program to show web pages (xdg-open) is installed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Missing);
    ConfigHome config;
    const fs::path bin = fs::path(config.Path()) / "bin";
    fs::create_directories(bin);
    if (c.Viewer != nullptr) {
      std::ofstream(bin / "xdg-open") << c.Viewer;
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    }
    config.WriteStore("Lumatick",
                      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick]\n\"Left\"=\"600\"\n\"Top\"=\"500\"\n");
    LaunchOptions options;
    // Only the test's own folder: /usr/bin has the real xdg-open.
    options.Environment.push_back("PATH=" + bin.string());
    options.ErrorFile = config.Path() + "/stderr";
    auto process = Process::Launch("Lumatick", config, options);
    Desktop desktop;
    auto clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    std::this_thread::sleep_for(1200ms);
    auto optionsWindow = desktop.OpenOptions(process->Pid(), *clock, "form3");
    ASSERT_TRUE(optionsWindow);
    std::this_thread::sleep_for(500ms);
    const std::size_t before = desktop.ClientWindows(process->Pid()).size();
    Box window = desktop.Geometry(*optionsWindow);
    desktop.Click(window.Left + 192 + 8, window.Top + 202 + 8);  // "?"

    // The message box: one more window of the program, titled with the program's title.
    Window message = 0;
    EXPECT_TRUE(Desktop::WaitUntil(
        [&] {
          for (Window w : desktop.ClientWindows(process->Pid()))
            if (w != *clock && w != *optionsWindow && desktop.Viewable(w)) message = w;
          return message != 0;
        },
        3000ms))
        << "no message appeared; windows before: " << before;
    EXPECT_EQ(Zombies(process->Pid()), 0) << "the failed viewer was left a zombie";
    if (message) {
      EXPECT_EQ(desktop.WmClass(message), "Lumatick");
    }
    // The end of the session closes the box unanswered: its text goes to standard error.
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(), 0);
    const std::string text = ReadText(config.Path() + "/stderr");
    EXPECT_NE(text.find("Lumatick.html cannot be shown: "), std::string::npos) << text;
    EXPECT_NE(text.find(c.Missing), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace e2e
