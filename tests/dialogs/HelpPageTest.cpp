#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/HelpPage.h"
#include "platform/headless/HeadlessWindowSystem.h"

namespace dialogs {
namespace {

namespace fs = std::filesystem;

// A help page and a PATH whose only xdg-open ends with a given status, as the real one does
// when no viewer is installed ("no method available", status 3).
class HelpPageTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "help-page-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", dir_.c_str(), 1);
    page_ = (dir_ / "Lumatick2.html").string();
    std::ofstream(page_) << "<html></html>";
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    fs::remove_all(dir_);
  }
  void ViewerEndsWith(int status) {
    const fs::path viewer = dir_ / "xdg-open";
    std::ofstream(viewer) << "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit " << status << "\n";
    fs::permissions(viewer, fs::perms::owner_all);
  }
  fs::path dir_;
  std::string savedPath_;
  std::string page_;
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
