// How the programs end under faults: a signal or a close request while a message box is open, a
// full disk, a lost display. Each case: the exit status, what is on disk, what standard error
// says.
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string StoreWith(const std::string& program, const std::string& lines) {
  return "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestrune\\" + program + "]\r\n" + lines;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) names.insert(entry.path().filename().string());
  return names;
}

// A message box of the program: a window whose class instance is the program's name (its lamp
// windows are "form1", ..., its dialogs "form3", "form4").
std::optional<Window> WaitForMessageBox(const Desktop& desktop, const Process& process, const std::string& program) {
  return desktop.WaitForWindow(process.Pid(), program);
}

// The config home on a small tmpfs, with the program's store in it (LEDSize 20), then filled
// up: writes there fail with "No space left on device" as on a full disk. Mounting needs root;
// without it the test is skipped.
class FullDisk {
 public:
  FullDisk(const ConfigHome& config, const std::string& program)
      : folder_(config.Path()), store_(StoreWith(program, "\"LEDSize\"=\"20\"\r\n")) {
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=256k,mode=0700") == 0;
    if (!mounted_) {
      why_ = std::strerror(errno);
      return;
    }
    config.WriteStore(program, store_);
    std::ofstream filler(folder_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  ~FullDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& WhyNot() const { return why_; }
  // The store as written before the program started.
  const std::string& StoreBefore() const { return store_; }

 private:
  std::string folder_;
  std::string store_;
  bool mounted_ = false;
  std::string why_;
};

class ShutdownTest : public ::testing::Test {
 protected:
  LaunchOptions WithErrorFile() {
    LaunchOptions options;
    options.ErrorFile = errors_.Path() + "/stderr";
    return options;
  }
  std::string Errors() const { return ReadText(errors_.Path() + "/stderr"); }

  Desktop desktop;
  ConfigHome config;

 private:
  ConfigHome errors_;  // a folder of its own for the standard error file
};

// A line the registry editor skips: reported in the start-up box, kept in the file.
const std::string SkippedLine = "\"X\"=Asdf\r\n";

const char* const AllPrograms[] = {"Lumatick", "Lumatick2", "Lumatick3"};

TEST_F(ShutdownTest, ASignalDuringTheStartUpStoreErrorBoxClosesItAndSaves) {
  for (const char* program : AllPrograms) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(program) + " " + std::to_string(signal));
      ConfigHome home;
      home.WriteStore(program, StoreWith(program, "\"LEDSize\"=\"20\"\r\n" + SkippedLine));
      LaunchOptions options = WithErrorFile();
      auto process = Process::Launch(program, home, options);
      ASSERT_TRUE(WaitForMessageBox(desktop, *process, program));
      process->Signal(signal);
      EXPECT_EQ(process->WaitExit(), 0);
      std::optional<std::string> store = home.ReadStore(program);
      ASSERT_TRUE(store);
      EXPECT_NE(store->find("\"LEDSize\"=\"20\""), std::string::npos) << *store;
      EXPECT_NE(store->find(SkippedLine), std::string::npos) << "the skipped line is kept\n" << *store;
      EXPECT_NE(store->find("\"Military\"=\"3\""), std::string::npos) << "every value is written\n" << *store;
      // The box was closed, not read: its text is on standard error.
      EXPECT_NE(Errors().find("could not be read"), std::string::npos) << Errors();
    }
  }
}

TEST_F(ShutdownTest, ACloseRequestDuringTheStartUpStoreErrorBoxEndsTheProgramAndSaves) {
  for (const char* program : AllPrograms) {
    SCOPED_TRACE(program);
    ConfigHome home;
    home.WriteStore(program, StoreWith(program, "\"LEDSize\"=\"20\"\r\n" + SkippedLine));
    auto process = Process::Launch(program, home, WithErrorFile());
    ASSERT_TRUE(WaitForMessageBox(desktop, *process, program));
    std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    desktop.Close(*clock);
    EXPECT_EQ(process->WaitExit(), 0);
    std::optional<std::string> store = home.ReadStore(program);
    ASSERT_TRUE(store);
    EXPECT_NE(store->find("\"LEDSize\"=\"20\""), std::string::npos) << *store;
    EXPECT_NE(store->find(SkippedLine), std::string::npos) << *store;
    EXPECT_NE(store->find(std::string(program) == "Lumatick3" ? "\"Left\"=\"20\"" : "\"Left\"=\"280\""),
              std::string::npos)
        << *store;
  }
}

TEST_F(ShutdownTest, ASignalDuringAPictureMessageClosesItShowsNoOtherAndSaves) {
  // The start-up decodes the picture once (a repaint asking for it again while it decodes joins
  // that decode) and reports the failure once per window: Lumatick and Lumatick2 once,
  // Lumatick3 once for each strip. The signal closes the first box and leaves none of the
  // others to show.
  struct Case {
    const char* program;
    std::size_t told;  // the messages of the start-up, on standard error
  } cases[] = {{"Lumatick2", 1}, {"Lumatick", 1}, {"Lumatick3", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ConfigHome home;
    const std::string picture = home.Path() + "/not-a-picture.bmp";
    std::ofstream(picture) << "this is no bitmap";
    home.WriteStore(c.program, StoreWith(c.program, "\"Back\"=\"1\"\r\n\"Picture\"=\"" + picture + "\"\r\n"));
    LaunchOptions options = WithErrorFile();
    auto process = Process::Launch(c.program, home, options);
    ASSERT_TRUE(WaitForMessageBox(desktop, *process, c.program));
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(), 0);
    std::optional<std::string> store = home.ReadStore(c.program);
    ASSERT_TRUE(store);
    EXPECT_NE(store->find("\"Picture\"=\"" + picture + "\""), std::string::npos) << *store;
    EXPECT_NE(store->find("\"Back\"=\"1\""), std::string::npos) << *store;
    EXPECT_EQ(Count(Errors(), "Invalid graphic name."), c.told) << Errors();
  }
}

TEST_F(ShutdownTest, ASignalDuringTheBoxOfAFailedSaveEndsTheProgramWithStatus1) {
  for (const char* program : AllPrograms) {
    SCOPED_TRACE(program);
    ConfigHome home;
    FullDisk disk(home, program);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.WhyNot();
    const std::string before = disk.StoreBefore();
    auto process = Process::Launch(program, home, WithErrorFile());
    std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    // Closing the clock is the user's end: the save fails and its box waits for an answer.
    desktop.Close(*clock);
    ASSERT_TRUE(WaitForMessageBox(desktop, *process, program));
    EXPECT_FALSE(process->WaitExit(300ms)) << "the box of the failed save waits for its answer";
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(), 1);
    EXPECT_EQ(home.ReadStore(program), before) << "the old file is whole";
    EXPECT_EQ(Names(home.Path() + "/Kestrune"),
              (std::set<std::string>{std::string(program) + ".reg", std::string(program) + ".reg.lock"}));
    EXPECT_NE(Errors().find("No space left on device"), std::string::npos) << Errors();
  }
}

TEST_F(ShutdownTest, ASignalAfterWhichTheSaveFailsEndsWithStatus1AndTheReasonOnStandardError) {
  for (const char* program : AllPrograms) {
    SCOPED_TRACE(program);
    ConfigHome home;
    FullDisk disk(home, program);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.WhyNot();
    const std::string before = disk.StoreBefore();
    auto process = Process::Launch(program, home, WithErrorFile());
    ASSERT_TRUE(desktop.WaitForWindow(process->Pid(), "form1"));
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(), 1) << "no box after a signal: no one may be there to answer it";
    EXPECT_EQ(home.ReadStore(program), before);
    EXPECT_NE(Errors().find("No space left on device"), std::string::npos) << Errors();
  }
}

TEST(ShutdownUnderFaults, AFullDiskThenALostDisplayEndsWithStatus1AndTheReason) {
  for (const char* program : AllPrograms) {
    SCOPED_TRACE(program);
    ConfigHome config;
    ConfigHome errors;
    FullDisk disk(config, program);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.WhyNot();
    const std::string before = disk.StoreBefore();
    PrivateServer server;
    ASSERT_TRUE(server.WaitReady());
    ASSERT_TRUE(server.StartWindowManager());
    LaunchOptions options;
    options.Environment.push_back("DISPLAY=" + server.Name());
    options.ErrorFile = errors.Path() + "/stderr";
    auto process = Process::Launch(program, config, options);
    {
      Desktop desktop(server.Name());  // gone before the server is
      std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
      ASSERT_TRUE(clock);
      desktop.Close(*clock);
      ASSERT_TRUE(WaitForMessageBox(desktop, *process, program));
    }
    server.Kill();
    EXPECT_EQ(process->WaitExit(), 1) << "a failed save is no success, whatever ends the program";
    EXPECT_EQ(config.ReadStore(program), before);
    const std::string text = ReadText(errors.Path() + "/stderr");
    EXPECT_NE(text.find(std::string(program) + ": lost the connection to the display"), std::string::npos) << text;
    EXPECT_NE(text.find("No space left on device"), std::string::npos) << "the box's text, which no one read\n" << text;
  }
}

TEST(ShutdownUnderFaults, ALostDisplayEndsWithStatus3AndOneLineAndSaves) {
  for (const char* program : AllPrograms) {
    SCOPED_TRACE(program);
    ConfigHome config;
    ConfigHome errors;
    PrivateServer server;
    ASSERT_TRUE(server.WaitReady());
    LaunchOptions options;
    options.Environment.push_back("DISPLAY=" + server.Name());
    options.ErrorFile = errors.Path() + "/stderr";
    auto process = Process::Launch(program, config, options);
    {
      // Without a window manager the windows are found by their class on the root.
      Desktop desktop(server.Name());
      ASSERT_TRUE(Desktop::WaitUntil([&] {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        bool found = false;
        if (XQueryTree(desktop.X(), desktop.Root(), &root, &parent, &children, &count)) {
          for (unsigned i = 0; i < count; ++i)
            if (desktop.WmInstance(children[i]) == "form1" && desktop.Viewable(children[i])) found = true;
          if (children) XFree(children);
        }
        return found;
      }));
    }
    server.Kill();
    EXPECT_EQ(process->WaitExit(), 3);
    EXPECT_EQ(ReadText(errors.Path() + "/stderr"),
              std::string(program) + ": lost the connection to the display \"" + server.Name() + "\"\n");
    std::optional<std::string> store = config.ReadStore(program);
    ASSERT_TRUE(store);
    EXPECT_NE(store->find("\"LEDSize\"=\"16\""), std::string::npos) << *store;
  }
}

TEST(ProgramFiles, NothingIsWrittenButTheSettingsFileAndItsLock) {
  Desktop desktop;
  ConfigHome config;
  ConfigHome home;  // $HOME of the program: it stays empty
  // Outside the folders watched: fontconfig keeps its cache there for a user who cannot write
  // the system's (any program that draws text does). It may hold that cache and nothing else.
  ConfigHome cache;
  config.WriteStore("Lumatick", StoreWith("Lumatick", SkippedLine));
  LaunchOptions options;
  options.Environment.push_back("HOME=" + home.Path());
  options.Environment.push_back("XDG_CACHE_HOME=" + cache.Path());
  auto process = Process::Launch("Lumatick", config, options);
  // A message box, answered with its close box.
  std::optional<Window> box = WaitForMessageBox(desktop, *process, "Lumatick");
  ASSERT_TRUE(box);
  desktop.Close(*box);
  ASSERT_TRUE(desktop.WaitClosed(*box));
  // The options window, with the focus on its controls.
  std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(clock);
  std::optional<Window> optionsWindow = desktop.OpenOptions(process->Pid(), *clock, "form3");
  ASSERT_TRUE(optionsWindow);
  Box optionsBox = desktop.Geometry(*optionsWindow);
  desktop.Click(optionsBox.Left + 100, optionsBox.Top + 232);  // into the picture path's edit box
  desktop.Close(*clock);
  EXPECT_EQ(process->WaitExit(), 0);
  EXPECT_EQ(Names(home.Path()), std::set<std::string>{});
  EXPECT_EQ(Names(config.Path()), std::set<std::string>{"Kestrune"});
  EXPECT_EQ(Names(config.Path() + "/Kestrune"), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));
  const std::set<std::string> cached = Names(cache.Path());
  for (const std::string& name : cached) EXPECT_EQ(name, "fontconfig");
  if (cached.count("fontconfig") != 0) {
    for (const std::string& name : Names(cache.Path() + "/fontconfig"))
      EXPECT_TRUE(name == "CACHEDIR.TAG" || name.find(".cache-") != std::string::npos) << name;
  }
}

TEST(ProgramFiles, TheToolkitsPreferenceFileCodeIsNotInThePrograms) {
  // Run as root it would rewrite /etc/fltk, which other programs share: the file code is left
  // out of the link, which no run of a program can show on a machine where others use it.
  for (const char* program : {"Lumatick", "Lumatick2", "Lumatick3"}) {
    const std::string command = std::string("nm -C ") + LUMATICK_BIN_DIR + "/" + program;
    FILE* symbols = popen(command.c_str(), "r");
    ASSERT_TRUE(symbols) << command;
    std::string all;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, symbols)) > 0;) all.append(buffer, got);
    pclose(symbols);
    if (all.find("Fl::option") == std::string::npos) GTEST_SKIP() << program << " has no symbol table";
    EXPECT_EQ(all.find("Fl_Preferences::RootNode"), std::string::npos) << program;
  }
}

// The program's box, frame aside, lies wholly on the screen, its button too, and is at most two
// thirds of the screen wide; then it is answered with its close box.
void ExpectTheBoxOnTheScreenAndAtMostTwoThirdsWide(const Desktop& desktop, const Process& process) {
  std::optional<Window> box = WaitForMessageBox(desktop, process, "Lumatick");
  ASSERT_TRUE(box);
  const Box screen = desktop.ScreenBox();
  Box shown;
  // The window manager places it a moment after it maps.
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    shown = desktop.Geometry(*box);
    return shown.Left >= 0 && shown.Top >= 0 && shown.Left + shown.Width <= screen.Width &&
           shown.Top + shown.Height <= screen.Height;
  })) << shown.Left << "," << shown.Top << " " << shown.Width << "x" << shown.Height;
  EXPECT_LE(shown.Width, screen.Width * 2 / 3);
  EXPECT_GT(shown.Height, 40);
  desktop.Close(*box);
}

TEST(MessageBoxes, ABoxIsAtMostTwoThirdsOfTheScreenWideAndWhollyOnTheScreen) {
  // A long path in one box, and a box of many lines: each skipped line is listed.
  Desktop desktop;
  std::string manyLines;
  for (int i = 0; i < 150; ++i) manyLines += "\"Value" + std::to_string(i) + "\"=Asdf\r\n";
  const std::string deep = "/a-folder-with-a-rather-long-name-that-goes-on-and-on/and-another-one-of-those-too";
  struct Case {
    std::string folder;  // below the config home
    std::string lines;
  } cases[] = {{deep + deep + deep + deep, SkippedLine}, {"", manyLines}};
  for (const Case& c : cases) {
    ConfigHome config;
    ConfigHome home;
    const std::string place = config.Path() + c.folder;
    fs::create_directories(place + "/Kestrune");
    std::ofstream(place + "/Kestrune/Lumatick.reg", std::ios::binary) << StoreWith("Lumatick", c.lines);
    LaunchOptions options;
    options.Environment.push_back("XDG_CONFIG_HOME=" + place);
    auto process = Process::Launch("Lumatick", config, options);
    ExpectTheBoxOnTheScreenAndAtMostTwoThirdsWide(desktop, *process);
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(), 0);
  }
}

TEST(MessageBoxes, OnASmallScreenATallBoxScrollsItsTextAndKeepsItsButtonOnTheScreen) {
  // 640 x 480, and a reading error for every number and colour.
  PrivateServer server;
  ASSERT_TRUE(server.WaitReady());
  ASSERT_TRUE(server.StartWindowManager());
  ConfigHome config;
  std::string lines;
  for (const char* name : {"OnTop", "Backgrnd", "LedOnIn", "LedOnOut", "LedOffIn", "LedOffOut", "HighLightOn",
                           "HighLightOff", "LEDSize", "IWide", "IHigh", "CWide", "CHigh", "Back", "Military"})
    lines += std::string("\"") + name + "\"=\"not a number or a colour at all\"\r\n";
  config.WriteStore("Lumatick", StoreWith("Lumatick", lines));
  LaunchOptions options;
  options.Environment.push_back("DISPLAY=" + server.Name());
  auto process = Process::Launch("Lumatick", config, options);
  {
    Desktop desktop(server.Name());
    ExpectTheBoxOnTheScreenAndAtMostTwoThirdsWide(desktop, *process);
  }
  process->Signal(SIGTERM);
  EXPECT_EQ(process->WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
