#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/HelpPage.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "support/PathFolder.h"

namespace dialogs {
namespace {

namespace fs = std::filesystem;

// A help page and a PATH whose only xdg-open ends with a given status, as the real one does
// when no viewer is installed ("no method available", status 3).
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

TEST_F(HelpPageTest, AViewerThatFailsIsReportedWithThePagesPath) {
  ViewerEndsWith(3);
  ASSERT_TRUE(OpenHelpPage(system_, page_, "Contents"));
  EXPECT_TRUE(system_.Messages().empty()) << "reported before the viewer ended";
  system_.ReapChildren();
  ASSERT_EQ(system_.Messages().size(), 1u);
  EXPECT_EQ(system_.Messages()[0], "The help page " + page_ + " could not be opened.");
}

TEST_F(HelpPageTest, AViewerThatSucceedsShowsNothing) {
  ViewerEndsWith(0);
  ASSERT_TRUE(OpenHelpPage(system_, page_, "Contents"));
  system_.ReapChildren();
  EXPECT_TRUE(system_.Messages().empty());
}

TEST_F(HelpPageTest, NoViewerAtAllIsAFailureToStart) {
  EXPECT_FALSE(OpenHelpPage(system_, page_, "Contents"));
  EXPECT_FALSE(OpenHelpPage(system_, (dir_ / "absent.html").string(), "Contents"));
  system_.ReapChildren();
  EXPECT_TRUE(system_.Messages().empty());
}

}  // namespace
}  // namespace dialogs
