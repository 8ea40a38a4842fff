// The start-up and the end of each of the three programs under what a user's settings folder may
// hold: a box of the start-up open for seconds (the clock ticking behind it), a FIFO in the place
// of one of the store's files, a large export in another encoding, a storm of signals. Every
// scenario is a table over Lumatick, Lumatick2 and Lumatick3: the strip clock makes its windows
// differently and proves nothing for the others, nor they for it.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Section(const std::string& program) { return "[HKEY_CURRENT_USER\\Software\\Kestrune\\" + program + "]"; }

std::string StoreWith(const std::string& program, const std::string& lines) {
  return "REGEDIT4\r\n\r\n" + Section(program) + "\r\n" + lines;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A window of the program and the place and size it has once the clock is finished.
struct Placed {
  const char* Instance;
  Box Where;
};

struct ProgramCase {
  const char* Name;
  // Stored places for every lamp window, and where they put the finished windows.
  const char* Places;
  std::vector<Placed> Windows;
  // The finished windows of a first start.
  std::vector<Placed> Defaults;
};

// The default BCD face is 136 x 89 with its strip, the binary one Round(4.2 S) x Round(6.2 S),
// a strip Round(1.2 S) x Round(6.2 S), at S = 16.
const ProgramCase Programs[] = {
    {"Lumatick", "\"Top\"=\"200\"\r\n\"Left\"=\"300\"\r\n", {{"form1", {300, 200, 136, 89}}},
     {{"form1", {280, 135, 136, 89}}}},
    {"Lumatick2", "\"Top\"=\"200\"\r\n\"Left\"=\"300\"\r\n", {{"form1", {300, 200, 67, 99}}},
     {{"form1", {280, 135, 67, 99}}}},
    {"Lumatick3",
     "\"Top\"=\"200\"\r\n\"Left\"=\"30\"\r\n\"Top2\"=\"210\"\r\n\"Left2\"=\"110\"\r\n\"Top3\"=\"220\"\r\n\"Left3\"="
     "\"190\"\r\n",
     {{"form1", {30, 200, 19, 99}}, {"form2", {110, 210, 19, 99}}, {"form3", {190, 220, 19, 99}}},
     {{"form1", {20, 135, 19, 99}}, {"form2", {100, 135, 19, 99}}, {"form3", {180, 135, 19, 99}}}},
};

// How the box of the start-up ends.
enum class Answer { CloseTheBox, Term, Int, Hup, CloseTheClock };

struct BoxCase {
  const char* Label;
  // The settings file; empty: the program's places with Line after them.
  std::string WholeFile;
  std::string Line;
  Answer How;
  // What the box says (it is on standard error when the box was closed by a signal).
  const char* Says;
  // The line the save leaves for it: a skipped line as it was, a value that did not convert as
  // the default that was used.
  const char* Written;
};

const BoxCase BoxCases[] = {
    {"SkippedLine", "", "\"X\"=Asdf\r\n", Answer::CloseTheBox, "could not be read", "\"X\"=Asdf\r\n"},
    {"ColourThatIsNoColour", "", "\"Backgrnd\"=\"red\"\r\n", Answer::Term, "Backgrnd", "\"Backgrnd\"=\"clBlack\"\r\n"},
    {"LampSizeThatIsNoNumber", "", "\"LEDSize\"=\"4.5\"\r\n", Answer::CloseTheClock, "LEDSize", "\"LEDSize\"=\"16\"\r\n"},
    {"FileThatIsNoSettingsFile", "this is no settings file\r\n", "", Answer::Int, "not a settings file", "\"Left\"="},
    {"SkippedLineThenHangUp", "", "\"X\"=Asdf\r\n", Answer::Hup, "could not be read", "\"X\"=Asdf\r\n"},
};

struct BoxScenario {
  ProgramCase Program;
  BoxCase Box;
};

std::vector<BoxScenario> BoxScenarios() {
  std::vector<BoxScenario> all;
  for (const ProgramCase& program : Programs)
    for (const BoxCase& box : BoxCases) all.push_back({program, box});
  return all;
}

class StartupBox : public ::testing::TestWithParam<BoxScenario> {
 protected:
  Desktop desktop;
  ConfigHome config;
  ConfigHome errors;  // a folder of its own for the standard error file
};

TEST_P(StartupBox, StaysOpenInFrontOfTheFinishedClockWhileItTicksAndItsAnswerSaves) {
  const ProgramCase& program = GetParam().Program;
  const BoxCase& c = GetParam().Box;
  const bool settingsFile = c.WholeFile.empty();
  config.WriteStore(program.Name, settingsFile ? StoreWith(program.Name, program.Places + c.Line) : c.WholeFile);
  LaunchOptions options;
  options.ErrorFile = errors.Path() + "/stderr";
  auto process = Process::Launch(program.Name, config, options);
  std::optional<Window> box = desktop.WaitForWindow(process->Pid(), program.Name);
  ASSERT_TRUE(box);

  // Behind the box: the finished clock, at its stored place and final size, cut to its shape.
  // Nothing was read from a file that is no settings file: the default places.
  for (const Placed& placed : settingsFile ? program.Windows : program.Defaults) {
    SCOPED_TRACE(placed.Instance);
    std::optional<Window> window = desktop.WaitForWindow(process->Pid(), placed.Instance);
    ASSERT_TRUE(window);
    const Box expected = placed.Where;
    EXPECT_TRUE(Desktop::WaitUntil([&] { return desktop.Geometry(*window) == expected; }, 2000ms))
        << desktop.Geometry(*window).Left << "," << desktop.Geometry(*window).Top << " "
        << desktop.Geometry(*window).Width << "x" << desktop.Geometry(*window).Height;
    EXPECT_GT(desktop.ShapeRectangles(*window).size(), 1u) << "rounded corners";
  }

  // Past several ticks (1 s in Lumatick3, 250 ms in the others), the box is still there.
  std::this_thread::sleep_for(3000ms);
  EXPECT_FALSE(process->WaitExit(0ms)) << "the program is alive";
  EXPECT_TRUE(desktop.Viewable(*box));

  switch (c.How) {
    case Answer::CloseTheBox: {
      desktop.Close(*box);
      ASSERT_TRUE(Desktop::WaitUntil([&] { return !desktop.Viewable(*box); }));
      std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
      ASSERT_TRUE(clock);
      EXPECT_FALSE(process->WaitExit(500ms)) << "an answered box leaves the clock running";
      desktop.Close(*clock);
      break;
    }
    case Answer::CloseTheClock: {
      std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
      ASSERT_TRUE(clock);
      desktop.Close(*clock);
      break;
    }
    case Answer::Term: process->Signal(SIGTERM); break;
    case Answer::Int: process->Signal(SIGINT); break;
    case Answer::Hup: process->Signal(SIGHUP); break;
  }
  EXPECT_EQ(process->WaitExit(), 0);
  std::optional<std::string> store = config.ReadStore(program.Name);
  ASSERT_TRUE(store);
  EXPECT_NE(store->find("\"Military\"=\"3\""), std::string::npos) << "every value is written\n" << *store;
  EXPECT_NE(store->find(c.Written), std::string::npos) << *store;
  if (settingsFile) {
    EXPECT_NE(store->find(program.Places), std::string::npos) << *store;
  } else {
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(config.Path() + "/Kestrune"))
      if (entry.path().filename().string().starts_with(std::string(program.Name) + ".reg.broken-"))
        keptAside = ReadText(entry.path().string()) == c.WholeFile;
    EXPECT_TRUE(keptAside) << "the file that is no settings file is kept aside";
  }
  if (c.How != Answer::CloseTheBox) {
    const std::string told = ReadText(errors.Path() + "/stderr");
    EXPECT_NE(told.find(c.Says), std::string::npos) << "the box closed unread goes to standard error\n" << told;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, StartupBox, ::testing::ValuesIn(BoxScenarios()),
                         [](const ::testing::TestParamInfo<BoxScenario>& param) {
                           return std::string(param.param.Program.Name) + "_" + param.param.Box.Label;
                         });

class EachProgram : public ::testing::TestWithParam<ProgramCase> {
 protected:
  LaunchOptions WithErrorFile() {
    LaunchOptions options;
    options.ErrorFile = errors.Path() + "/stderr";
    return options;
  }
  std::string Errors() const { return ReadText(errors.Path() + "/stderr"); }

  Desktop desktop;
  ConfigHome config;
  ConfigHome errors;
};

// The three names a save uses.
TEST_P(EachProgram, AFifoAtAnyOfTheStoresNamesEndsTheProgramAtOnceWithStatus1AndNamesIt) {
  const char* program = GetParam().Name;
  for (const char* suffix : {".reg", ".reg.lock", ".reg.tmp"}) {
    SCOPED_TRACE(suffix);
    ConfigHome home;
    const std::string settings = home.StoreFile(program);
    const std::string fifo = home.Path() + "/Kestrune/" + program + suffix;
    const std::string before = StoreWith(program, "\"LEDSize\"=\"20\"\r\n");
    if (std::string(suffix) == ".reg")
      fs::create_directories(home.Path() + "/Kestrune");
    else
      home.WriteStore(program, before);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto process = Process::Launch(program, home, WithErrorFile());
    ASSERT_TRUE(desktop.WaitForWindow(process->Pid(), "form1"));
    std::this_thread::sleep_for(500ms);
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(3000ms), 1) << "the save failed, and nothing waits for the FIFO";
    EXPECT_NE(Errors().find(fifo), std::string::npos) << Errors();
    struct stat info {};
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it is";
    if (std::string(suffix) != ".reg") {
      EXPECT_EQ(ReadText(settings), before);
    }
  }
}

TEST_P(EachProgram, AFiveMegabyteWindows1252ExportKeepsEveryValueAcrossTwoStarts) {
  const char* program = GetParam().Name;
  // Other keys whose texts hold letters of one byte in Windows-1252 and two in UTF-8, then the
  // program's own values.
  std::string file = "REGEDIT4\r\n\r\n";
  for (int i = 0; i < 5000; ++i)
    file += "[HKEY_CURRENT_USER\\Software\\Other\\K" + std::to_string(i) + "]\r\n\"V\"=\"" + std::string(1000, '\xE4') +
            "\"\r\n\r\n";
  file += Section(program) + "\r\n\"LEDSize\"=\"20\"\r\n\"Picture\"=\"/home/j\xFCrgen/\xC4pfel.bmp\"\r\n";
  ASSERT_GT(file.size(), 5u * 1000 * 1000);
  std::string lastOther;  // its text as written back, in UTF-8
  for (int i = 0; i < 1000; ++i) lastOther += "\xC3\xA4";
  config.WriteStore(program, file);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    auto process = Process::Launch(program, config, WithErrorFile());
    ASSERT_TRUE(desktop.WaitForWindow(process->Pid(), "form1", 30000ms));
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(30000ms), 0) << Errors();
    std::optional<std::string> store = config.ReadStore(program);
    ASSERT_TRUE(store);
    EXPECT_NE(store->find("\"LEDSize\"=\"20\""), std::string::npos);
    EXPECT_NE(store->find("\"Picture\"=\"/home/j\xC3\xBCrgen/\xC3\x84pfel.bmp\""), std::string::npos);
    EXPECT_NE(store->find("[HKEY_CURRENT_USER\\Software\\Other\\K4999]\r\n\"V\"=\"" + lastOther + "\""), std::string::npos);
    EXPECT_EQ(Errors().find(".broken-"), std::string::npos) << "never set aside\n" << Errors();
  }
}

TEST_P(EachProgram, AStormOfSignalsEndsWithStatus0AndTheFileWhole) {
  const char* program = GetParam().Name;
  config.WriteStore(program, StoreWith(program, "\"LEDSize\"=\"20\"\r\n"));
  auto process = Process::Launch(program, config, WithErrorFile());
  ASSERT_TRUE(desktop.WaitForWindow(process->Pid(), "form1"));
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  for (int i = 0; i < 100; ++i) {
    process->Signal(signals[i % 3]);
    std::this_thread::sleep_for(500us);
  }
  EXPECT_EQ(process->WaitExit(), 0) << "once saved, no signal turns the status into a kill\n" << Errors();
  std::optional<std::string> store = config.ReadStore(program);
  ASSERT_TRUE(store);
  EXPECT_NE(store->find("\"LEDSize\"=\"20\""), std::string::npos) << *store;
  EXPECT_NE(store->find("\"Military\"=\"3\""), std::string::npos) << *store;
}

TEST_P(EachProgram, ALostDisplayDuringTheStartUpBoxSavesAndEndsWithStatus3) {
  const char* program = GetParam().Name;
  config.WriteStore(program, StoreWith(program, "\"LEDSize\"=\"20\"\r\n\"X\"=Asdf\r\n"));
  PrivateServer server;
  ASSERT_TRUE(server.WaitReady());
  ASSERT_TRUE(server.StartWindowManager());
  LaunchOptions options = WithErrorFile();
  options.Environment.push_back("DISPLAY=" + server.Name());
  auto process = Process::Launch(program, config, options);
  {
    Desktop other(server.Name());  // gone before the server is
    ASSERT_TRUE(other.WaitForWindow(process->Pid(), program));
  }
  std::this_thread::sleep_for(1500ms);  // ticks behind the box
  server.Kill();
  EXPECT_EQ(process->WaitExit(), 3) << "the settings it read were saved, then it ended\n" << Errors();
  std::optional<std::string> store = config.ReadStore(program);
  ASSERT_TRUE(store);
  EXPECT_NE(store->find("\"LEDSize\"=\"20\""), std::string::npos) << *store;
  EXPECT_NE(store->find("\"Military\"=\"3\""), std::string::npos) << *store;
  EXPECT_NE(Errors().find("could not be read"), std::string::npos) << "the box's text, which no one read\n" << Errors();
}

INSTANTIATE_TEST_SUITE_P(Programs, EachProgram, ::testing::ValuesIn(Programs),
                         [](const ::testing::TestParamInfo<ProgramCase>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace e2e
