// Setting single lamps: state, drawing, what reaches the screen, and the keep-on-screen rule.
#include <gtest/gtest.h>

#include <stdexcept>

#include "face/FaceGeometry.h"
#include "shell/ProgramFixture.h"

namespace {

using testing_support::RunningProgram;
using testing_support::TempConfig;

// Drives SetLamp on a clock over the headless window system and looks at its effects: the state in
// LampStates, the drawing in the face picture and the place of the windows. Refused calls must
// have none of these effects, while a hidden lamp still changes its state and pulls the window
// back. Each case makes its own store and program, with settings written before the program is
// made. Recorded calls, painted areas and canvas damage are cleared ahead of the step under test,
// so that what is found afterwards comes from that step. The colon dots are checked in the same
// way.
TEST(SetLamp, SetsTheStateAndTheDrawingAndTheSameCallTwiceChangesNothingMore) {
  TempConfig config;
  RunningProgram run(programs::Lumatick2Table, config, 10, 0, 0);
  run.StartAndRun(500);
  shell::ClockModel& clock = run.Clock();
  const platform::Bitmap before = clock.FaceImage().Picture();
  // States lie column after column, so a lamp is at column x rows + row: column 1, row 2 with six
  // rows is 8. The state is read first because it depends on the time shown.
  const bool lit = clock.LampStates()[1 * 6 + 2] != 0;
  clock.SetLamp(1, 2, !lit);
  EXPECT_EQ(clock.LampStates()[1 * 6 + 2] != 0, !lit);
  const platform::Bitmap changed = clock.FaceImage().Picture();
  EXPECT_NE(changed, before);
  clock.SetLamp(1, 2, !lit);
  EXPECT_EQ(clock.LampStates()[1 * 6 + 2] != 0, !lit);
  EXPECT_EQ(clock.FaceImage().Picture(), changed);
  clock.SetLamp(1, 2, lit);
  EXPECT_EQ(clock.LampStates()[1 * 6 + 2] != 0, lit);
  EXPECT_EQ(clock.FaceImage().Picture(), before);

  // Whatever the lamp shows at first, this order holds a repeat of both states and the change from
  // lit to dark.
  for (bool state : {true, true, false, false}) {
    clock.SetLamp(0, 0, state);
    EXPECT_EQ(clock.LampStates()[0], state ? 1 : 0);
  }
}

TEST(SetLamp, TheHighlightSpotTakesTheLitOrTheDarkHighlightColour) {
  // A pixel inside the spot of the worked examples at S = 16.
  struct Case {
    const shell::ProgramTable* table;
    int column, row;
    // The middle of the spot: the box 37-40 covers pixels 37 to 39, and an ellipse may leave out
    // the corners of its box.
    int x, y;
  } cases[] = {{&programs::LumatickTable, 1, 2, 38, 38},   // spot (37, 37)-(40, 40)
               {&programs::Lumatick2Table, 2, 5, 38, 86},  // spot (37, 85)-(40, 88)
               {&programs::Lumatick3Table, 0, 3, 6, 54}};  // the hours strip upright: (5, 53)-(8, 56)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table->Name);
    TempConfig config;
    // Lime 00FF00 and fuchsia FF00FF read the same with red and blue swapped, so the pixel checks
    // do not depend on the byte order of colour values.
    config.WriteStore(c.table->Name, "\"HighLightOn\"=\"clLime\"\n\"HighLightOff\"=\"clFuchsia\"\n");
    RunningProgram run(*c.table, config);
    run.StartAndRun(500);
    const platform::Image& image = *run.Face().Windows()[0].Image;
    run.Clock().SetLamp(c.column, c.row, true);
    EXPECT_EQ(image.Picture().Pixel(c.x, c.y), 0x00FF00u);
    run.Clock().SetLamp(c.column, c.row, false);
    EXPECT_EQ(image.Picture().Pixel(c.x, c.y), 0xFF00FFu);
  }
}

TEST(SetLamp, OutOfBoundsIsRefusedBeforeAnyEffect) {
  struct Case {
    const shell::ProgramTable* table;
    // Row and column need a check of their own: on the binary clock (0, 6) would give index 0 x 6
    // + 6 = 6, which is a valid place but belongs to column 1, row 0.
    int column, row;
  } cases[] = {{&programs::LumatickTable, 6, 0},  {&programs::LumatickTable, 0, 5},
               {&programs::LumatickTable, -1, 0}, {&programs::Lumatick2Table, 3, 0},
               {&programs::Lumatick2Table, 0, 6}, {&programs::Lumatick3Table, 2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table->Name) + " " + std::to_string(c.column) + "," + std::to_string(c.row));
    TempConfig config;
    RunningProgram run(*c.table, config);
    run.StartAndRun(10);
    auto states = run.Clock().LampStates();
    run.system.ClearCalls();
    EXPECT_THROW(run.Clock().SetLamp(c.column, c.row, true), std::out_of_range);
    EXPECT_EQ(run.Clock().LampStates(), states);
    EXPECT_TRUE(run.system.Calls().empty());
  }
  // Column 5 lies inside the BCD clock's matrix although no lamp shows it.
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config);
  // The last cell of the 6 x 5 matrix: 5 x 5 + 4 = 29 of 30.
  EXPECT_NO_THROW(run.Clock().SetLamp(5, 4, true));
}

TEST(SetLamp, AHiddenSecondsLampIsSetWithoutDrawingButStillKeepsTheWindowOnScreen) {
  for (const shell::ProgramTable* table : {&programs::LumatickTable, &programs::Lumatick2Table}) {
    SCOPED_TRACE(table->Name);
    TempConfig config;
    config.WriteStore(table->Name, "\"Seconds\"=\"false\"\n");
    RunningProgram run(*table, config);
    run.StartAndRun(500);
    int column = table->Face.HiddenColumnsFrom;
    const platform::Bitmap before = run.Clock().FaceImage().Picture();
    // Moved before the painted areas are cleared, so that painting caused by this move does not
    // count. No time passes afterwards, so it is SetLamp that brings the window back, and it must
    // do so without painting.
    run.Clock().ClockForm().SetTop(5000);
    run.system.ClearPaintedAreas();
    std::uint8_t state = run.Clock().LampStates()[static_cast<std::size_t>(column * table->Face.MatrixRows)];
    run.Clock().SetLamp(column, 0, state == 0);
    EXPECT_NE(run.Clock().LampStates()[static_cast<std::size_t>(column * table->Face.MatrixRows)], state);
    EXPECT_EQ(run.Clock().FaceImage().Picture(), before);
    EXPECT_TRUE(run.system.PaintedAreas(run.Clock().ClockForm()).empty());
    EXPECT_LT(run.Clock().ClockForm().Top(), 1024);
  }
}

// The strip clock has no hidden columns: its seconds have a window of their own, and one SetLamp
// call there paints exactly one area.
TEST(SetLamp, StripSecondsAreDrawnWhateverSecondsSays) {
  TempConfig config;
  config.WriteStore("Lumatick3", "\"Seconds\"=\"false\"\n");
  RunningProgram run(programs::Lumatick3Table, config);
  run.StartAndRun(10);
  platform::Form& seconds = *run.Face().Windows()[2].Form;
  run.system.ClearPaintedAreas();
  run.Clock().SetLamp(2, 3, true);
  EXPECT_EQ(run.system.PaintedAreas(seconds).size(), 1u);
}

// The far edge is applied first and the near edge last, so the near edge wins: a height of 1200 in
// an area of 1000 gives top -200, which becomes 1. The least place is 1, not 0. On the right, 1270
// + 67 passes 1200, so the left becomes 1200 - 67 = 1133.
TEST(SetLamp, KeepsEveryWindowInsideTheMaximizedArea) {
  struct Case {
    const char* name;
    int left, top, height;
    int expectLeft, expectTop;
  } cases[] = {
      {"bottom below H", 300, 990, 99, 300, 1000 - 99},
      {"left of the edge", -50, 200, 99, 1, 200},
      {"right of the edge", 1270, 200, 99, 1200 - 67, 200},
      {"taller than H", 300, 200, 1200, 300, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfig config;
    RunningProgram run(programs::Lumatick2Table, config);
    run.StartAndRun(500);
    run.system.SetMaximizedArea({0, 0, 1200, 1000});
    platform::Form& form = run.Clock().ClockForm();
    form.SetClientHeight(c.height);
    form.SetLeft(c.left);
    form.SetTop(c.top);
    run.Clock().SetLamp(0, 0, true);
    EXPECT_EQ(form.Left(), c.expectLeft);
    EXPECT_EQ(form.Top(), c.expectTop);
  }
}

TEST(SetLamp, StripClockPullsAllThreeStripsBack) {
  TempConfig config;
  RunningProgram run(programs::Lumatick3Table, config);
  run.StartAndRun(10);
  run.system.SetMaximizedArea({0, 0, 800, 600});
  auto windows = run.Face().Windows();
  windows[1].Form->SetLeft(-30);
  windows[2].Form->SetTop(700);
  // The lamp belongs to the hours strip, yet the two other strips must come back too: the rule
  // runs over all windows, not just the one drawn on.
  run.Clock().SetLamp(0, 0, true);
  EXPECT_EQ(windows[1].Form->Left(), 1);
  EXPECT_EQ(windows[2].Form->Top(), 600 - windows[2].Form->ClientHeight());
}

TEST(ColonDots, PhaseFlipsEveryTickAndOnlyTheShownPairsAreDrawn) {
  TempConfig config;
  config.WriteStore("Lumatick", "\"Colons\"=\"false\"\n");
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(500);
  shell::ClockModel& clock = run.Clock();
  bool phase = clock.ColonPhase();
  // The result is dropped on purpose: taking the damage empties it, so the check after the tick
  // sees that tick's drawing alone.
  clock.FaceImage().Canvas().TakeDamage();
  clock.ColonTimerFired();
  EXPECT_NE(clock.ColonPhase(), phase);
  EXPECT_TRUE(clock.FaceImage().Canvas().TakeDamage().Empty());

  // The phase left by the start depends on how many ticks have run, so it is brought to true here.
  // Colons are still off, so this extra tick draws nothing.
  if (!clock.ColonPhase()) clock.ColonTimerFired();  // the next tick draws blue
  clock.SetFlag(&core::Settings::Colons, true);
  clock.SetFlag(&core::Settings::Seconds, false);
  clock.ColonTimerFired();
  // The points are the middles of the dot boxes at S = 16: (26, 25)-(30, 29) has its middle at
  // (28, 27), the row below is 16 further down and pair 1 is 40 further right.
  const platform::Bitmap& picture = run.Clock().FaceImage().Picture();
  EXPECT_EQ(picture.Pixel(28, 27), 0x0000FF);  // pair 0, row 1
  EXPECT_EQ(picture.Pixel(28, 43), 0x0000FF);  // pair 0, row 2
  EXPECT_NE(picture.Pixel(68, 27), 0x0000FF);  // pair 1 is not drawn without seconds
}

}  // namespace
