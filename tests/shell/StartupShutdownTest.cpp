// Start-up with an empty or a hand-edited store, and what shutdown writes.
#include <gtest/gtest.h>

#include "shell/ProgramFixture.h"

namespace {

using testing_support::RunningProgram;
using testing_support::TempConfig;

// Lists the names of the stored values in file order, duplicates included. A value line starts
// with a quote, and the name runs to the next one: in "Top"="200" the second quote is at index 4,
// so 3 characters are taken from index 1. The REGEDIT4 header, the bracketed key and blank lines
// do not start with a quote and are skipped.
std::vector<std::string> ValueNames(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.size() > 1 && line[0] == '"') names.push_back(line.substr(1, line.find('"', 1) - 1));
  return names;
}

TEST(Startup, TheStripClockSetsUpAtItsFirstActivationOnlyTheOthersWhileCreated) {
  struct Case {
    const shell::ProgramTable* table;
    bool strips;
  } cases[] = {{&programs::LumatickTable, false}, {&programs::Lumatick2Table, false}, {&programs::Lumatick3Table, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table->Name);
    TempConfig config;
    RunningProgram run(*c.table, config);
    EXPECT_EQ(dynamic_cast<shell::StripClock*>(&run.Clock()) != nullptr, c.strips);
    EXPECT_EQ(dynamic_cast<shell::OneWindowClock*>(&run.Clock()) != nullptr, !c.strips);
    // The set-up leaves a whole-face repaint for the first tick.
    EXPECT_EQ(run.Clock().RepaintDue(), !c.strips);
    run.program->Start();
    run.Clock().ClockForm().Activated();
    EXPECT_TRUE(run.Clock().RepaintDue());
    // The clock starts at 37.100 seconds, so 1500 ms carries it to 38.600, past the tick that does
    // the repaint and clears the flag.
    run.system.Advance(1500);
    EXPECT_FALSE(run.Clock().RepaintDue());
    run.system.ClearCalls();
    // A later activation must not set the clock up again, so it makes no window call on Form1.
    run.Clock().ClockForm().Activated();
    EXPECT_TRUE(run.system.CallsOf("Form1").empty());
  }
}

TEST(Startup, TheWindowsHaveTheirFinalSizeAndPlaceWhenTheLoopStartsAndTheFirstTickChangesNeither) {
  // At S = 16: the BCD face with its strip 136 x 89, the binary face Round(4.2 S) x Round(6.2 S),
  // a strip Round(1.2 S) x Round(6.2 S); the default places.
  struct Window {
    const char* name;
    int left, top, width, height;
  };
  struct Case {
    const shell::ProgramTable* table;
    std::vector<Window> windows;
  } cases[] = {
      {&programs::LumatickTable, {{"Form1", 280, 135, 136, 89}}},
      {&programs::Lumatick2Table, {{"Form1", 280, 135, 67, 99}}},
      {&programs::Lumatick3Table, {{"Form1", 20, 135, 19, 99}, {"Form2", 100, 135, 19, 99}, {"Form3", 180, 135, 19, 99}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table->Name);
    TempConfig config;
    RunningProgram run(*c.table, config);
    // Start alone, without the activation: even the strip clock, which sets up later, must already
    // have its windows at their final size and place.
    run.program->Start();
    // The clock window comes first and the strips follow, the same order as the expected windows,
    // because the two lists are compared by index.
    std::vector<platform::Form*> forms{&run.Clock().ClockForm()};
    // Strips() casts to the strip clock by reference and throws std::bad_cast for the other
    // programs, so it is called only where the table has strip windows.
    if (!c.table->StripWindows.empty())
      for (const auto& strip : run.Strips()) forms.push_back(&strip->Form());
    ASSERT_EQ(forms.size(), c.windows.size());
    for (std::size_t i = 0; i < forms.size(); ++i) {
      SCOPED_TRACE(c.windows[i].name);
      EXPECT_EQ(forms[i]->Left(), c.windows[i].left);
      EXPECT_EQ(forms[i]->Top(), c.windows[i].top);
      EXPECT_EQ(forms[i]->ClientWidth(), c.windows[i].width);
      EXPECT_EQ(forms[i]->ClientHeight(), c.windows[i].height);
    }
    // Moves and resizes made up to here are allowed; from now on the activation and the first tick
    // may make neither. The check below tests how each call begins, whatever its arguments are.
    run.system.ClearCalls();
    run.Clock().ClockForm().Activated();
    run.system.Advance(1500);  // past the first tick and its whole-face repaint
    for (const Window& window : c.windows)
      for (const std::string& call : run.system.CallsOf(window.name))
        EXPECT_FALSE(call.rfind("Resize", 0) == 0 || call.rfind("Move", 0) == 0) << window.name << " " << call;
  }
}

TEST(Startup, EmptyStorePlacesEachProgramsWindowsAtTheirDefaults) {
  struct Case {
    const shell::ProgramTable* table;
    std::vector<platform::Point> places;
  } cases[] = {
      {&programs::LumatickTable, {{280, 135}}},
      {&programs::Lumatick2Table, {{280, 135}}},
      {&programs::Lumatick3Table, {{20, 135}, {100, 135}, {180, 135}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table->Name);
    TempConfig config;
    RunningProgram run(*c.table, config);
    run.StartAndRun(2000);
    const auto& windows = run.Face().Windows();
    ASSERT_EQ(windows.size(), c.places.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
      EXPECT_EQ(windows[i].Form->Left(), c.places[i].X);
      EXPECT_EQ(windows[i].Form->Top(), c.places[i].Y);
      // Every window, strips included, carries the program's name as its window class.
      EXPECT_EQ(windows[i].Form->Description().ClassName, c.table->Name);
    }
    // A store file that does not exist counts as empty settings and opens no box.
    EXPECT_TRUE(run.system.Errors().empty());
  }
}

// The inner block ends the program before the file is read. The config stands outside it because
// its destructor deletes the folder, so it has to outlive every program that saves there.
TEST(Shutdown, WritesTheSizeStepAndEveryValueInTableOrder) {
  TempConfig config;
  {
    RunningProgram run(programs::LumatickTable, config);
    run.StartAndRun(1000);
    EXPECT_EQ(run.program->Finish(), 0);
  }
  std::string text = config.ReadStore("Lumatick");
  EXPECT_NE(text.find("\"CWide\"=\"136\""), std::string::npos);
  // IHigh is the face of 72 plus the strip of 17. CHigh is another 17 above that, so it is not the
  // height of the window, which is 89.
  EXPECT_NE(text.find("\"CHigh\"=\"106\""), std::string::npos);
  EXPECT_NE(text.find("\"IHigh\"=\"89\""), std::string::npos);
  EXPECT_NE(text.find("\"Left\"=\"280\""), std::string::npos);
  EXPECT_NE(text.find("\"LEDOnIn\"=\"clRed\""), std::string::npos);
  // A colour may be written by name, as clRed above, or as hexadecimal text after a dollar sign.
  EXPECT_NE(text.find("\"LEDOffOut\"=\"$11111122\""), std::string::npos);
  // The whole list is compared, so a value that is missing, added or moved fails the test. A new
  // setting needs its name here at its place in the table.
  std::vector<std::string> expected = {"OnTop", "Backgrnd", "LEDOnIn", "LEDOnOut", "LEDOffIn", "LEDOffOut",
                                       "HighLightOn", "HighLightOff", "Top", "Left", "LEDSize", "IWide", "IHigh",
                                       "CWide", "CHigh", "Moveable", "UpperDisplay", "Colons", "Seconds", "PMLite",
                                       "LeastTop", "Hide", "Back", "Picture", "DriveStr", "DirectoryStr", "Military"};
  EXPECT_EQ(ValueNames(text), expected);
}

TEST(Shutdown, WritesTheImageWidthOfALampSizeChangedSinceTheLastRepaint) {
  // At S = 20: Round(8.5 x S), Round(4.2 x S) and, upright, Round(1.2 x S).
  struct Case {
    const shell::ProgramTable* table;
    const char* width;
  } cases[] = {{&programs::LumatickTable, "\"IWide\"=\"170\""},
               {&programs::Lumatick2Table, "\"IWide\"=\"84\""},
               {&programs::Lumatick3Table, "\"IWide\"=\"24\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table->Name);
    TempConfig config;
    {
      RunningProgram run(*c.table, config);
      run.StartAndRun(1000);
      // No time passes between this and Finish, so no tick can repaint at the new size. The width
      // must therefore be worked out from the lamp size when saving; a stale one would be that of
      // S = 16, for example 136 instead of 170.
      run.Clock().SetLampSize(20);
      EXPECT_EQ(run.program->Finish(), 0);
    }
    const std::string text = config.ReadStore(c.table->Name);
    EXPECT_NE(text.find(c.width), std::string::npos) << text;
  }
}

// The first run starts without a file and the second reads what the first wrote. Neither calls
// Finish: the file is read after the temporary program is destroyed. Equal texts show that reading
// and writing a value back does not change it.
TEST(Shutdown, SecondStartFindsEveryValueAndWritesTheSame) {
  for (const shell::ProgramTable* table :
       {&programs::LumatickTable, &programs::Lumatick2Table, &programs::Lumatick3Table}) {
    SCOPED_TRACE(table->Name);
    TempConfig config;
    { RunningProgram(*table, config).StartAndRun(1500); }
    std::string first = config.ReadStore(table->Name);
    EXPECT_EQ(ValueNames(first).size(), table->Writes.size());
    { RunningProgram(*table, config).StartAndRun(1500); }
    EXPECT_EQ(config.ReadStore(table->Name), first);
  }
}

TEST(Startup, BadTextInTheStoreIsReportedAndTheRestStillReads) {
  TempConfig config;
  // LEDSize is not a whole number and Left is not a number at all. Each gives one error and keeps
  // its default, 16 and 280, while the values around them are still taken. Picture holds escaped
  // quotes, which must come back escaped in the saved file.
  config.WriteStore("Lumatick", "\"OnTop\"=\"0\"\n\"LEDSize\"=\"4.5\"\n\"Military\"=\"4\"\n\"Left\"=\"oops\"\n"
                                "\"Top\"=\"300\"\n\"Picture\"=\"/tmp/a \\\"b\\\".bmp\"\n");
  {
    RunningProgram run(programs::LumatickTable, config);
    run.StartAndRun(1000);
    EXPECT_EQ(run.Clock().Settings().LEDSize, 16);
    EXPECT_EQ(core::NumberOf(run.Clock().Settings().Military), 4);
    EXPECT_EQ(core::NumberOf(run.Clock().Settings().OnTop), 0);
    EXPECT_EQ(run.Clock().ClockForm().Top(), 300);
    EXPECT_EQ(run.Clock().ClockForm().Left(), 280);
    ASSERT_EQ(run.system.Errors().size(), 2u);
    EXPECT_NE(run.system.Errors()[0].find("LEDSize"), std::string::npos);
    EXPECT_NE(run.system.Errors()[1].find("Left"), std::string::npos);
  }
  std::string text = config.ReadStore("Lumatick");
  EXPECT_NE(text.find("\"Military\"=\"4\""), std::string::npos);
  EXPECT_NE(text.find("\"Top\"=\"300\""), std::string::npos);
  EXPECT_NE(text.find("\"Picture\"=\"/tmp/a \\\"b\\\".bmp\""), std::string::npos);
}

TEST(Startup, HandEditedSizesAndPlacesNeverCrashAndAreWrittenBackAsHeld) {
  // Zero, negative and huge sizes, the two ends of a 32-bit int, places far off the screen and
  // numbers outside the modes. Each text is given to all three programs, including the ones
  // without a second or third window.
  const char* stores[] = {
      "\"LEDSize\"=\"0\"\n", "\"LEDSize\"=\"-5\"\n", "\"LEDSize\"=\"100000\"\n",
      "\"CWide\"=\"-40\"\n\"CHigh\"=\"2147483647\"\n\"IWide\"=\"-2147483648\"\n",
      "\"Top\"=\"-100000\"\n\"Left\"=\"99999999\"\n\"Top2\"=\"-7\"\n\"Left3\"=\"123456789\"\n",
      "\"Military\"=\"7\"\n\"OnTop\"=\"-3\"\n\"Back\"=\"9\"\n",
  };
  for (const shell::ProgramTable* table :
       {&programs::LumatickTable, &programs::Lumatick2Table, &programs::Lumatick3Table}) {
    for (const char* store : stores) {
      SCOPED_TRACE(std::string(table->Name) + " " + store);
      TempConfig config;
      config.WriteStore(table->Name, store);
      // Declared outside the block because the file is compared after the program is gone. The
      // file must hold the lamp size the clock actually used, which need not be the number that
      // was stored.
      int s = 0;
      {
        RunningProgram run(*table, config);
        run.StartAndRun(3000);
        s = run.Clock().Settings().LEDSize;
        for (const auto& window : run.Face().Windows()) {
          // A window's top never ends up above row 1, even with a stored Top of -100000.
          EXPECT_GE(window.Form->Top(), 1);
          EXPECT_LE(window.Form->ClientWidth(), platform::Form::MaxSide);
        }
        EXPECT_LE(core::NumberOf(run.Clock().Settings().Military), 4);
      }
      std::string text = config.ReadStore(table->Name);
      EXPECT_NE(text.find("\"LEDSize\"=\"" + std::to_string(s) + "\""), std::string::npos);
    }
  }
}

TEST(Shutdown, AnUnplacedWindowKeepsItsStoredPlace) {
  // The strip clock places its windows at the first activation; without one, nothing moves.
  TempConfig config;
  config.WriteStore("Lumatick3", "\"Top\"=\"400\"\n\"Left\"=\"oops\"\n\"Top2\"=\"410\"\n\"Left3\"=\"700\"\n");
  {
    RunningProgram run(programs::Lumatick3Table, config);
    // Time passes but the clock window is never activated, so the strip clock is not set up. Its
    // stored places must survive as they are, even the unreadable "oops", instead of being
    // replaced by where the windows happen to be.
    run.system.Advance(3000);
  }
  std::string text = config.ReadStore("Lumatick3");
  EXPECT_NE(text.find("\"Top\"=\"400\""), std::string::npos);
  EXPECT_NE(text.find("\"Left\"=\"oops\""), std::string::npos);
  EXPECT_NE(text.find("\"Top2\"=\"410\""), std::string::npos);
  EXPECT_NE(text.find("\"Left3\"=\"700\""), std::string::npos);
}

// A folder where the file should be: the new file cannot take its place, even for root.
void MakeTheStoreUnwritable(const TempConfig& config, const std::string& program) {
  // The file has to go first, since a directory cannot be created under a name that a file holds.
  // The inner folder keeps the new directory from being empty, so neither a rename nor a plain
  // remove can clear it away.
  std::filesystem::remove(config.StoreFile(program));
  std::filesystem::create_directories(config.StoreFile(program) + "/kept");
}

TEST(Shutdown, AStoreThatCannotBeWrittenIsReportedAndFails) {
  TempConfig config;
  config.WriteStore("Lumatick2", "\"LEDSize\"=\"20\"\n");
  RunningProgram run(programs::Lumatick2Table, config);
  run.StartAndRun(1000);
  MakeTheStoreUnwritable(config, "Lumatick2");
  EXPECT_NE(run.program->Finish(), 0);
  ASSERT_FALSE(run.system.Errors().empty());
  // The failed save must also leave what stood in its way untouched.
  EXPECT_TRUE(std::filesystem::is_directory(config.StoreFile("Lumatick2") + "/kept"));
}

TEST(Shutdown, AFailedSaveIsKnownWhileItsBoxIsOpen) {
  // Whatever ends the program while the box is up (the display going away) finishes it again:
  // it must not take the unfinished save for a success.
  TempConfig config;
  config.WriteStore("Lumatick2", "\"LEDSize\"=\"20\"\n");
  RunningProgram run(programs::Lumatick2Table, config);
  run.StartAndRun(1000);
  MakeTheStoreUnwritable(config, "Lumatick2");
  std::vector<int> during;
  // The handler runs while the error box is open and finishes the program a second time from
  // inside the first Finish. That inner call must already return 1, and it must not save again,
  // which would open another box and enter this handler once more.
  run.system.DuringError = [&](const std::string&) { during.push_back(run.program->Finish()); };
  EXPECT_EQ(run.program->Finish(), 1);
  EXPECT_EQ(during, std::vector<int>{1});
  EXPECT_EQ(run.system.Errors().size(), 1u) << "the save is not tried again";
  // The result stays the same after the box has closed.
  EXPECT_EQ(run.program->Finish(), 1);
}

TEST(Shutdown, AnUnreadableFileKeptAsideIsASavedShutdown) {
  // The box tells where the old file went; the settings themselves were written.
  TempConfig config;
  std::filesystem::create_directories(config.Path() + "/Kestrune");
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end: 2 control bytes and 19 letters and spaces make 21. The temporary stream closes at the end
  // of the statement, so the file is complete before the program opens it.
  std::ofstream(config.StoreFile("Lumatick")) << std::string("\0\x01not a settings file", 21);
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(1000);
  // An error was shown, yet the result is 0, because the result tells whether the settings were
  // saved and not whether a box appeared.
  EXPECT_EQ(run.program->Finish(), 0);
  ASSERT_FALSE(run.system.Errors().empty());
  EXPECT_NE(run.system.Errors().back().find("it was kept as"), std::string::npos) << run.system.Errors().back();
  EXPECT_NE(config.ReadStore("Lumatick").find("\"LEDSize\"=\"16\""), std::string::npos);
}

}  // namespace
