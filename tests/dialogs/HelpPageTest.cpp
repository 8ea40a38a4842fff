#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "dialogs/HelpPage.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "support/PathFolder.h"

namespace dialogs {
namespace {

namespace fs = std::filesystem;

// A help page and a PATH that is only a folder of the test's own: an xdg-open there ends with a
// given status, as the real one does (3: "no method available for opening", when no program
// that shows web pages is installed), or there is none at all.
class HelpPageTest : public testing::Test {
 protected:
  void SetUp() override { std::ofstream(page_) << "<html></html>"; }
  void ViewerEndsWith(int status) {
    path_.Install("xdg-open", "echo 'xdg-open: no method available for opening' >&2\nexit " + std::to_string(status) + "\n");
  }
  testing_support::PathFolder path_;
  const fs::path& dir_ = path_.Dir();
  std::string page_ = (dir_ / "Lumatick2.html").string();
  platform::headless::HeadlessWindowSystem system_;
};

TEST_F(HelpPageTest, TheMessageNamesWhatIsMissing) {
  struct Case {
    std::optional<int> ViewerStatus;  // nothing: no xdg-open installed
    bool PageThere;
    const char* Message;  // after the page's path; nullptr: none
  } cases[] = {
      {0, true, nullptr},
      {std::nullopt, true, " cannot be shown: no program to show web pages (xdg-open) is installed."},
      {3, true, " cannot be shown: no program to show web pages (a web browser) is installed."},
      {2, true, " is missing."},
      {4, true, " could not be opened."},
      {1, true, " could not be opened."},
      {0, false, " is missing."},
      {std::nullopt, false, " is missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "xdg-open " << (c.ViewerStatus ? std::to_string(*c.ViewerStatus) : "none")
                                    << ", page " << (c.PageThere ? "there" : "missing"));
    platform::headless::HeadlessWindowSystem system;
    fs::remove(dir_ / "xdg-open");
    if (c.ViewerStatus) ViewerEndsWith(*c.ViewerStatus);
    const std::string page = c.PageThere ? page_ : (dir_ / "absent.html").string();
    const bool started = OpenHelpPage(system, page, "Contents");
    EXPECT_EQ(started, c.ViewerStatus && c.PageThere);
    if (started) {
      EXPECT_TRUE(system.Messages().empty()) << "reported before the viewer ended";
    }
    system.ReapChildren();
    if (c.Message == nullptr) {
      EXPECT_TRUE(system.Messages().empty());
    } else {
      ASSERT_EQ(system.Messages().size(), 1u);
      EXPECT_EQ(system.Messages()[0], "The help page " + page + c.Message);
    }
  }
}

TEST(HelpViewerOutcome, AKilledViewerFailed) {
  int status = 0;
  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(child, 0);
  kill(child, SIGKILL);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(ViewerOutcome(status), HelpFault::ViewerFailed);
}

}  // namespace
}  // namespace dialogs
