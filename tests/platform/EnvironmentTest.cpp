/*
 * Checks how the program finds its own folder and how it opens a help page in the desktop's
 * viewer. The help tests install a shell script as the viewer, start it through OpenHelp, and
 * compare the arguments it wrote to a file with the expected URL. The viewer runs as a separate
 * process, so RecordedArguments has to wait for that file.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Environment.h"
#include "support/PathFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(OwnDirectory, IsTheFolderOfTheRunningProgram) {
  const std::string dir = OwnDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), '/');
  EXPECT_NE(dir.back(), '/');
  // Compares the files themselves and not their path texts, so a symbolic link on the way does no
  // harm.
  EXPECT_TRUE(fs::equivalent(fs::path(dir) / program_invocation_short_name, "/proc/self/exe"));
}

// Runs StartHelpViewer with PATH pointing at a folder whose xdg-open records its arguments.
class OpenHelpTest : public testing::Test {
 protected:
  // Reaps the started viewers while path_, and with it their folder, still exists.
  void TearDown() override {
    for (int pid : started_) waitpid(pid, nullptr, 0);
  }
  void InstallViewer() {
    // The arguments go to a temporary file that is then renamed, so the waiting test cannot read a
    // half-written list. mv needs its full path because PATH points at the test folder.
    path_.Install("xdg-open", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                              "/bin/mv \"$0.args.tmp\" \"$0.args\"\n");
  }
  std::string RecordedArguments() {
    const fs::path args = dir_ / "xdg-open.args";
    // Polls for at most 500 * 10 ms, about 5 seconds; after that the text is empty and the
    // caller's comparison fails.
    for (int i = 0; i < 500 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::stringstream text;
    text << std::ifstream(args).rdbuf();
    return text.str();
  }
  // Starts the viewer and keeps its pid to wait for at the end; whether it started.
  bool OpenHelp(const std::string& page, const std::string& anchor) {
    const HelpViewerStart viewer = StartHelpViewer(page, anchor);
    if (viewer.Pid) started_.push_back(*viewer.Pid);
    fault_ = viewer.Fault;
    return viewer.Pid.has_value();
  }
  HelpViewerFault fault_ = HelpViewerFault::NotStarted;
  testing_support::PathFolder path_;
  // Initialised from path_, so it must be declared after it.
  const fs::path& dir_ = path_.Dir();
  std::vector<int> started_;
};

TEST_F(OpenHelpTest, StartsTheViewerWithAnEncodedFileUrl) {
  InstallViewer();
  const fs::path page = dir_ / "Lumatick Help #1.html";
  std::ofstream(page) << "<html></html>";
  ASSERT_TRUE(OpenHelp(page.string(), "Contents"));
  // The space and the # of the file name are encoded as %20 and %23, while the # before the anchor
  // stays as the separator.
  EXPECT_EQ(RecordedArguments(), "file://" + dir_.string() + "/Lumatick%20Help%20%231.html#Contents\n");
}

TEST_F(OpenHelpTest, RelativePathsBecomeAbsolute) {
  InstallViewer();
  std::ofstream(dir_ / "Lumatick.html") << "<html></html>";
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  const bool started = OpenHelp("Lumatick.html", "Contents");
  // The current folder belongs to the whole process, so it is restored before an assertion can
  // leave the test.
  fs::current_path(before);
  ASSERT_TRUE(started);
  EXPECT_EQ(RecordedArguments(), "file://" + dir_.string() + "/Lumatick.html#Contents\n");
}

TEST_F(OpenHelpTest, FailsForAMissingPageOrViewer) {
  InstallViewer();
  EXPECT_FALSE(OpenHelp((dir_ / "absent.html").string(), "Contents"));
  EXPECT_EQ(fault_, HelpViewerFault::PageMissing);
  // A folder exists but is no page, so it counts as missing.
  EXPECT_FALSE(OpenHelp(dir_.string(), "Contents"));
  EXPECT_EQ(fault_, HelpViewerFault::PageMissing);
  fs::remove(dir_ / "xdg-open");
  std::ofstream(dir_ / "Lumatick.html") << "<html></html>";
  EXPECT_FALSE(OpenHelp((dir_ / "Lumatick.html").string(), "Contents"));
  EXPECT_EQ(fault_, HelpViewerFault::NoViewerProgram);
}

}  // namespace
}  // namespace platform
