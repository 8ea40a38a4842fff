// Choosing the background picture: the browser of the one-window clocks and the file open
// dialog of the strip clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dialogs/DialogFixture.h"
#include "dialogs/PictureDialog.h"
#include "programs/Layouts.h"

namespace {

using testing_support::OptionsWidget;
using testing_support::Repaints;
using testing_support::RunningProgram;
using testing_support::TempConfig;

// A folder tree standing in for the file systems: T/usb is a second drive.
class Tree {
 public:
  // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a string
  // constant. Each Tree gets a fresh directory of its own.
  Tree() {
    char pattern[] = "/tmp/lumatick-browse-XXXXXX";
    root_ = mkdtemp(pattern);
    for (const char* dir : {"own", "work", "usb", "usb/Pics", "usb/archive", "usb/.hidden", "usb/Pics/old"})
      std::filesystem::create_directories(root_ + "/" + dir);
    // Only a.bmp, b.BMP and C.Bmp are expected in the browser's file list. The rest are near
    // misses: another extension, the bare name "bmp" without a dot, and a name that starts with a
    // dot.
    for (const char* file : {"usb/Pics/b.BMP", "usb/Pics/a.bmp", "usb/Pics/C.Bmp", "usb/Pics/notes.txt",
                             "usb/Pics/bmp", "usb/Pics/.d.bmp", "own/clock.bmp"})
      std::ofstream(root_ + "/" + file) << "x";
    // A directory with a bitmap's name must turn up among the directories and not among the files.
    std::filesystem::create_directories(root_ + "/usb/Pics/folder.bmp");
  }
  ~Tree() { std::filesystem::remove_all(root_); }
  std::string operator/(const std::string& part) const { return root_ + "/" + part; }
  const std::string& Root() const { return root_; }
  // Gives the drives, the program's own directory and the working directory, in that order. The
  // drive list puts "/" at index 0 and T/usb at index 1, which the tests rely on when they pick a
  // drive by number. The lambda keeps its own copy of the usb path and so does not refer back to
  // the Tree.
  dialogs::BrowserPlaces Places(const std::string& own = "own") const {
    std::string usb = root_ + "/usb";
    return {[usb] { return std::vector<std::string>{"/", usb}; }, root_ + "/" + own, root_ + "/work"};
  }

 private:
  std::string root_;
};

// A program of its own with a browser looking at the tree.
struct Browsing {
  // The comma expression writes the store before RunningProgram is constructed, so the program
  // starts with the given settings. An empty store text stands for first use.
  explicit Browsing(const Tree& tree, const std::string& store = "", const std::string& own = "own")
      : run((config.WriteStore("Lumatick", store), programs::LumatickTable), config),
        browser(run.Clock(), run.system, programs::LumatickOptions.Browser, run.program->Options(), tree.Places(own)) {}
  // Shows the browser and activates it, as returning to it does.
  void Open() {
    browser.Show();
    browser.Form().Activated();
  }
  // Selects by path because the index depends on how deep the temporary directory lies. A path
  // that is not listed fails the test but leaves only this function; the caller's later lines
  // still run.
  void Choose(const std::string& directory) {
    const auto& paths = browser.DirectoryPaths();
    auto it = std::find(paths.begin(), paths.end(), directory);
    ASSERT_NE(it, paths.end()) << directory;
    browser.DirectoryList().SetItemIndex(static_cast<int>(it - paths.begin()));
  }
  const core::Settings& Settings() { return run.Clock().Settings(); }

  // The order of these members matters: they are constructed from top to bottom, run needs config,
  // and browser needs the clock, system and options of run.
  TempConfig config;
  RunningProgram run;
  dialogs::PictureDialog browser;
};

// The program's drive is the most specific one that contains its own directory: T/usb/Pics lies
// under both "/" and T/usb, and T/usb is expected. T/work is not on that drive, so the second case
// opens at T/usb itself.
TEST(PictureBrowser, FirstUseOpensOnTheProgramsDriveAtItsCurrentDirectory) {
  Tree tree;
  struct Case {
    const char* Own;
    std::string Drive;
    std::string Directory;
  } cases[] = {
      {"own", "/", tree / "work"},            // the working directory is on that drive
      {"usb/Pics", tree / "usb", tree / "usb"},  // it is not: the drive's top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Own);
    Browsing b(tree, "", c.Own);
    b.Open();
    EXPECT_EQ(b.Settings().DriveStr, c.Drive);
    // Opening fills in the drive setting at once, but the directory setting stays empty until the
    // browser is closed.
    EXPECT_EQ(b.Settings().DirectoryStr, "");
    EXPECT_EQ(b.browser.Drive(), c.Drive);
    EXPECT_EQ(b.browser.Directory(), c.Directory);
    b.browser.Closed();
    EXPECT_FALSE(b.browser.Form().Visible());
    EXPECT_EQ(b.Settings().DirectoryStr, c.Directory);
  }
}

TEST(PictureBrowser, APlaceThatCannotBeOpenedFallsBackToTheProgramsOwn) {
  Tree tree;
  struct Case {
    const char* Title;
    // Store text is one quoted name=value pair per line. The cases without a DriveStr line still
    // expect "/", the drive of T/own.
    std::string Store;
    std::string Drive;
    // What the setting holds after opening, which can differ from the directory shown: the last
    // case keeps "usb/Pics/../Pics/" as it was stored, while the browser shows the tidied
    // "usb/Pics".
    std::string DirectoryStr;
    std::string Shown;
  } cases[] = {
      {"directory gone", "\"DriveStr\"=\"/\"\n\"DirectoryStr\"=\"" + (tree / "gone") + "\"\n", "/", tree / "own",
       tree / "own"},
      {"old drive letter", "\"DriveStr\"=\"C\"\n\"DirectoryStr\"=\"C:\\\\Pics\"\n", "/", tree / "own", tree / "own"},
      {"a file, not a directory", "\"DirectoryStr\"=\"" + (tree / "own/clock.bmp") + "\"\n", "/", tree / "own",
       tree / "own"},
      {"relative directory", "\"DirectoryStr\"=\"usb\"\n", "/", tree / "own", tree / "own"},
      {"stored place", "\"DriveStr\"=\"" + (tree / "usb") + "\"\n\"DirectoryStr\"=\"" + (tree / "usb/Pics/../Pics/") + "\"\n",
       tree / "usb", tree / "usb/Pics/../Pics/", tree / "usb/Pics"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Browsing b(tree, c.Store);
    b.Open();
    EXPECT_EQ(b.Settings().DriveStr, c.Drive);
    EXPECT_EQ(b.Settings().DirectoryStr, c.DirectoryStr);
    EXPECT_EQ(b.browser.Directory(), c.Shown);
    // Falling back is silent: the user gets no error message for a stale place.
    EXPECT_TRUE(b.run.system.Errors().empty());
  }
}

TEST(PictureBrowser, ListsParentsSubdirectoriesAndBitmapFiles) {
  Tree tree;
  Browsing b(tree);
  b.Open();
  ASSERT_TRUE(b.browser.OpenDirectory(tree / "usb"));
  b.Choose(tree / "usb/Pics");
  std::vector<std::string> expected = {"/"};
  // Adds each ancestor of the tree in turn: for a root of /tmp/x the list grows from "/" to "/tmp"
  // and then "/tmp/x".
  for (std::filesystem::path part = "/"; const auto& piece : std::filesystem::path(tree.Root()).relative_path()) {
    part /= piece;
    expected.push_back(part.string());
  }
  // The open directory follows its parents, and its own subdirectories come last in name order.
  for (const char* dir : {"usb", "usb/Pics", "usb/Pics/folder.bmp", "usb/Pics/old"}) expected.push_back(tree / dir);
  EXPECT_EQ(b.browser.DirectoryPaths(), expected);
  // The selected entry is the open directory, with two subdirectories after it. With a root of
  // /tmp/x there are 7 entries and usb/Pics is at index 4, which is 7 - 3.
  EXPECT_EQ(b.browser.DirectoryList().ItemIndex(), static_cast<int>(expected.size()) - 3);
  // The order ignores case; a plain byte comparison would put "C.Bmp" first.
  EXPECT_EQ(b.browser.FileList().Items(), (std::vector<std::string>{"a.bmp", "b.BMP", "C.Bmp"}));
  EXPECT_EQ(b.browser.FileList().Caption(), "*.bmp");
  // The browser started on "/", so opening a directory on the other drive has switched the drive
  // as well.
  EXPECT_EQ(b.browser.Drive(), tree / "usb");

  // Choosing a drive opens its last directory; the top of the tree opens the root.
  b.Choose("/");
  EXPECT_EQ(b.browser.Drive(), "/");
  b.browser.DriveList().SetItemIndex(1);
  EXPECT_EQ(b.browser.Directory(), tree / "usb/Pics");
}

TEST(PictureBrowser, ReturningToTheBrowserRestoresTheLastClosedPlace) {
  Tree tree;
  Browsing b(tree);
  b.Open();
  ASSERT_TRUE(b.browser.OpenDirectory(tree / "usb/Pics"));
  b.browser.Closed();
  EXPECT_EQ(b.Settings().DriveStr, tree / "usb");
  EXPECT_EQ(b.Settings().DirectoryStr, tree / "usb/Pics");

  b.Open();
  // These two moves are not followed by Closed, so the stored place is still usb/Pics when the
  // form is activated again.
  b.Choose(tree / "usb/Pics/old");
  b.Choose(tree / "usb");
  b.browser.Form().Activated();  // back from the options window
  EXPECT_EQ(b.browser.Directory(), tree / "usb/Pics");
  EXPECT_EQ(b.browser.Drive(), tree / "usb");
}

TEST(PictureBrowser, DoubleClickPutsThePathInTheOptionsWindowOnly) {
  Tree tree;
  Browsing b(tree);
  b.Open();
  ASSERT_TRUE(b.browser.OpenDirectory(tree / "usb/Pics"));
  // Index 1 is b.BMP in the sorted list a.bmp, b.BMP, C.Bmp.
  b.browser.FileList().SetItemIndex(1);
  // Calls made so far are dropped, so the repaint count below covers the double click alone.
  b.run.system.ClearCalls();
  b.browser.FileList().DoubleClick();
  EXPECT_EQ(OptionsWidget<platform::EditBox>(*b.run.program, "PicturePathBox").Text(), tree / "usb/Pics/b.BMP");
  EXPECT_EQ(b.Settings().Picture, tree / "usb/Pics/b.BMP");
  // Picking a file stores its path but does not switch the background mode, which is why no
  // repaint is due either.
  EXPECT_EQ(core::NumberOf(b.Settings().Back), 0);
  EXPECT_EQ(Repaints(b.run.system), 0);
  EXPECT_FALSE(b.browser.Form().Visible());
  EXPECT_EQ(b.Settings().DirectoryStr, tree / "usb/Pics");
  EXPECT_EQ(b.Settings().DriveStr, tree / "usb");
}

TEST(PictureBrowser, DoubleClickWithoutAFileEmptiesThePath) {
  Tree tree;
  Browsing b(tree, "\"Picture\"=\"/old/face.bmp\"\n");
  b.Open();
  ASSERT_TRUE(b.browser.OpenDirectory(tree / "usb/Pics"));
  // Opening a directory selects no file, and this test depends on that.
  ASSERT_EQ(b.browser.FileList().ItemIndex(), -1);
  b.browser.FileList().DoubleClick();
  EXPECT_EQ(b.Settings().Picture, "");
  EXPECT_FALSE(b.browser.Form().Visible());
}

TEST(PictureBrowser, ADirectoryRemovedWhileShownIsNotOpened) {
  Tree tree;
  Browsing b(tree);
  b.Open();
  ASSERT_TRUE(b.browser.OpenDirectory(tree / "usb/Pics"));
  std::filesystem::remove_all(tree / "usb/Pics/old");
  // The removed directory can still be chosen because the list was filled before the removal.
  // Opening it fails and the browser stays where it was.
  b.Choose(tree / "usb/Pics/old");
  EXPECT_EQ(b.browser.Directory(), tree / "usb/Pics");
  // The directory shown disappears too: the double click still gives a path in it, never elsewhere.
  std::filesystem::remove_all(tree / "usb/Pics");
  // The file list also dates from before the removal, so index 0 is still a.bmp.
  b.browser.FileList().SetItemIndex(0);
  b.browser.FileList().DoubleClick();
  EXPECT_EQ(b.Settings().Picture, tree / "usb/Pics/a.bmp");
  EXPECT_TRUE(b.run.system.Errors().empty());
}

TEST(PictureBrowser, BrowseShowsTheProgramsBrowser) {
  for (const shell::ProgramTable* table : {&programs::LumatickTable, &programs::Lumatick2Table}) {
    SCOPED_TRACE(table->Name);
    TempConfig config;
    RunningProgram run(*table, config);
    ASSERT_NE(run.program->Picture(), nullptr);
    // The form exists, hidden, before the button is used. The click must show this same form, so
    // the reference is taken first.
    platform::Form& form = run.program->Picture()->Form();
    EXPECT_EQ(form.Description().Caption, "Browse for Pic");
    EXPECT_EQ(form.ClientWidth(), 162);
    EXPECT_EQ(form.ClientHeight(), 243);
    EXPECT_EQ(form.Left(), 200);
    EXPECT_EQ(form.Top(), 108);
    EXPECT_EQ(form.Description().Background, table == &programs::LumatickTable ? core::clNavy : core::clMaroon);
    EXPECT_FALSE(form.Visible());
    OptionsWidget<platform::Button>(*run.program, "BrowseButton").Click();
    EXPECT_TRUE(form.Visible());
  }
}

TEST(PictureFileDialog, StripClockTakesTheConfirmedNameWithItsExtension) {
  // The extension is added only when the last part of the path has none: the dot in "my.pics" does
  // not count, and ".BMP" is kept in its own case. An empty answer or one ending in a slash leaves
  // the stored picture alone.
  struct Case {
    const char* Answer;
    const char* Picture;
  } cases[] = {
      {"/home/me/pics/clock", "/home/me/pics/clock.bmp"},
      {"/home/me/pics/clock.BMP", "/home/me/pics/clock.BMP"},
      {"/home/me/my.pics/clock", "/home/me/my.pics/clock.bmp"},
      {"/no/such/dir/face.bmp", "/no/such/dir/face.bmp"},  // a file that does not exist is accepted
      {"", "/kept.bmp"},                                   // cancelled
      {"/home/me/pics/", "/kept.bmp"},                     // no file name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    TempConfig config;
    config.WriteStore("Lumatick3", "\"Picture\"=\"/kept.bmp\"\n");
    RunningProgram run(programs::Lumatick3Table, config);
    // This program has no browser form of its own; its button asks the system for a file instead.
    EXPECT_EQ(run.program->Picture(), nullptr);
    platform::FileDialogSpec asked;
    // Stands in for the user: it records what the program asked for and answers with the case's
    // path.
    run.system.OnChooseFile = [&](const platform::FileDialogSpec& description) {
      asked = description;
      return std::string(c.Answer);
    };
    run.program->Options().Show();
    run.system.ClearCalls();
    OptionsWidget<platform::Button>(*run.program, "BrowseButton").Click();
    EXPECT_EQ(asked.FilterName, "256 color bitmap");
    EXPECT_EQ(asked.Pattern, "*.bmp");
    EXPECT_EQ(asked.DefaultExtension, "bmp");
    EXPECT_EQ(run.Clock().Settings().Picture, c.Picture);
    EXPECT_EQ(OptionsWidget<platform::EditBox>(*run.program, "PicturePathBox").Text(), c.Picture);
    EXPECT_EQ(Repaints(run.system), 0);
  }
}

}  // namespace
