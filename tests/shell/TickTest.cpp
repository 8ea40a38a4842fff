// The running clock on the headless window system: the lamps of the time, the PM lamp and what
// reaches the screen.
#include <gtest/gtest.h>

#include "face/FaceGeometry.h"
#include "platform/SystemColors.h"
#include "shell/ProgramFixture.h"

namespace {

using testing_support::RunningProgram;
using testing_support::TempConfig;

constexpr std::uint32_t LitInner = 0xFF0000;   // clRed
constexpr std::uint32_t DarkInner = 0x550000;  // $00000055

// The lamps as the screen shows them: '1' for a lit centre, '0' for a dark one, column by column.
std::string ScreenPattern(RunningProgram& run) {
  const auto& table = run.Clock().Table();
  const auto& settings = run.Clock().Settings();
  int s = face::EffectiveLedSize(settings.LEDSize);
  std::string pattern;
  for (int column = 0; column < table.Face.Columns; ++column) {
    const auto& window = run.Face().Windows()[table.Face.Kind == face::LayoutKind::Strips ? column : 0];
    const platform::Bitmap& content = run.system.WindowContent(*window.Form);
    int rows = run.Clock().HighestRow() + 1;
    for (int row = 0; row < rows; ++row) {
      platform::Point corner = face::CellCorner(table.Face, column, row, s, settings.Vertical);
      std::uint32_t pixel = testing_support::CentrePixel(content, corner, s, window.Image->Top());
      pattern += pixel == LitInner ? '1' : pixel == DarkInner ? '0' : '?';
    }
  }
  return pattern;
}

std::string States(RunningProgram& run) {
  const auto& layout = run.Clock().Table().Face;
  std::string states;
  for (int column = 0; column < layout.Columns; ++column)
    for (int row = 0; row <= run.Clock().HighestRow(); ++row)
      states += run.Clock().LampStates()[static_cast<std::size_t>(column * layout.MatrixRows + row)] ? '1' : '0';
  return states;
}

TEST(Tick, EachProgramShowsTheLampsOfTheTimeAndThenOfTheNextSecond) {
  struct Case {
    const shell::ProgramTable* table;
    const char* store;
    int hour;
    std::string now, next;  // lamps at hh:05:37 and hh:05:38
  } cases[] = {
      {&programs::LumatickTable, "", 9, "10010000010100110111", "10010000010100111000"},
      {&programs::LumatickTable, "\"Military\"=\"4\"\n", 21, "1010100000001010001100111", "1010100000001010001101000"},
      {&programs::LumatickTable, "\"Military\"=\"4\"\n\"LeastTop\"=\"true\"\n", 21, "1010100000101001100011100",
       "1010100000101001100000010"},
      {&programs::Lumatick2Table, "", 21, "001001000101100101", "001001000101100110"},
      {&programs::Lumatick2Table, "\"Military\"=\"4\"\n", 21, "010101000101100101", "010101000101100110"},
      {&programs::Lumatick3Table, "", 9, "001001000101100101", "001001000101100110"},
      {&programs::Lumatick3Table, "\"Vertical\"=\"false\"\n", 9, "001001000101100101", "001001000101100110"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table->Name) + " " + c.store);
    TempConfig config;
    config.WriteStore(c.table->Name, c.store);
    RunningProgram run(*c.table, config, c.hour, 5, 37);
    run.StartAndRun(500);
    EXPECT_EQ(States(run), c.now);
    EXPECT_EQ(ScreenPattern(run), c.now);
    run.system.Time().SetTime(c.hour, 5, 38, 100);
    run.Clock().Tick();
    EXPECT_EQ(States(run), c.next);
    EXPECT_EQ(ScreenPattern(run), c.next);
  }
}

TEST(Tick, ATickThatChangesNoLampSendsNothingAndAChangeSendsOnlyItsCells) {
  TempConfig config;
  RunningProgram run(programs::Lumatick2Table, config, 10, 0, 0);
  run.StartAndRun(500);
  run.system.ClearPaintedAreas();
  run.system.Time().SetTime(10, 0, 0, 900);
  run.system.ClearCalls();
  run.Clock().Tick();
  EXPECT_TRUE(run.system.Calls().empty());
  EXPECT_TRUE(run.system.PaintedAreas(run.Clock().ClockForm()).empty());

  run.system.Time().SetTime(10, 0, 1, 5);  // one seconds lamp lights
  run.Clock().Tick();
  const auto& painted = run.system.PaintedAreas(run.Clock().ClockForm());
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_LE(painted[0].Width(), 16);
  EXPECT_LE(painted[0].Height(), 16);
}

TEST(Tick, NoonSwitchesThePmLampOnceAndItsLabelIsDrawn) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config, 11, 59, 59);
  run.StartAndRun(500);
  platform::Point pm = face::PmCorner(run.Clock().Table().Face, 16, true);
  const auto& content = [&]() -> const platform::Bitmap& { return run.system.WindowContent(run.Clock().ClockForm()); };
  EXPECT_EQ(testing_support::CentrePixel(content(), pm, 16, 17), DarkInner);
  EXPECT_EQ(run.Clock().PrevAmPm(), "AM");
  run.system.Time().SetTime(12, 0, 0, 10);
  run.Clock().Tick();
  EXPECT_EQ(run.Clock().PrevAmPm(), "PM");
  EXPECT_EQ(testing_support::CentrePixel(content(), pm, 16, 17), LitInner);
  // The label sits under the lamp: something other than the black face is drawn there.
  int labelPixels = 0;
  for (int y = 2 * 16 + 1; y < 3 * 16 + 1; ++y)
    for (int x = pm.X; x < pm.X + 16; ++x) labelPixels += content().Pixel(x, y + 17) != 0;
  EXPECT_GT(labelPixels, 0);
}

TEST(Tick, TheFaceIsCompleteFromTheFirstTick) {
  for (const shell::ProgramTable* table :
       {&programs::LumatickTable, &programs::Lumatick2Table, &programs::Lumatick3Table}) {
    SCOPED_TRACE(table->Name);
    TempConfig config;
    RunningProgram run(*table, config, 9, 5, 37);
    run.program->Start();
    run.Clock().ClockForm().Activated();
    EXPECT_TRUE(run.Clock().RepaintDue());
    run.Clock().Tick();
    EXPECT_FALSE(run.Clock().RepaintDue());
    EXPECT_EQ(ScreenPattern(run), table == &programs::LumatickTable ? "10010000010100110111" : "001001000101100101");
  }
}

TEST(Tick, AfterARepaintEveryLampIsDarkUntilTheNextTick) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config, 9, 5, 37);
  run.StartAndRun(500);
  run.Clock().RepaintForm();
  EXPECT_EQ(States(run), std::string(20, '0'));
  EXPECT_EQ(ScreenPattern(run), std::string(20, '0'));
  EXPECT_EQ(run.Clock().PrevPattern(), std::string(25, '0'));
  run.Clock().Tick();
  EXPECT_EQ(ScreenPattern(run), "10010000010100110111");
}

TEST(Tick, PmLampSwitchedOnInTheAfternoonIsDrawnDarkThenLitByTheNextTick) {
  TempConfig config;
  config.WriteStore("Lumatick2", "\"PMLite\"=\"false\"\n");
  RunningProgram run(programs::Lumatick2Table, config, 15, 0, 0);
  run.StartAndRun(500);
  EXPECT_EQ(run.Clock().PrevAmPm(), "AM");  // the lamp is off: nothing flips
  run.Clock().SetFlag(&core::Settings::PMLite, true);
  run.Clock().RepaintForm();
  platform::Point pm = face::PmCorner(run.Clock().Table().Face, 16, true);
  const platform::Bitmap& content = run.system.WindowContent(run.Clock().ClockForm());
  EXPECT_EQ(testing_support::CentrePixel(content, pm, 16), DarkInner);
  run.Clock().Tick();
  EXPECT_EQ(testing_support::CentrePixel(run.system.WindowContent(run.Clock().ClockForm()), pm, 16), LitInner);
}

}  // namespace
