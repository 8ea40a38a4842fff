// The running clock on the headless window system: the lamps of the time, the PM lamp and what
// reaches the screen.
#include <cstdio>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "face/FaceGeometry.h"
#include "platform/SystemColors.h"
#include "shell/ProgramFixture.h"

namespace {

using testing_support::RunningProgram;
using testing_support::TempConfig;

// Pixels read from the screen have red in the high byte, while the $00000055 notation has it in
// the low byte, so the same dark red is 0x550000 here.
constexpr std::uint32_t LitInner = 0xFF0000;   // clRed
constexpr std::uint32_t DarkInner = 0x550000;  // $00000055

// The lamps as the screen shows them: '1' for a lit centre, '0' for a dark one, column by column.
std::string ScreenPattern(RunningProgram& run) {
  const auto& table = run.Clock().Table();
  const auto& settings = run.Clock().Settings();
  int s = face::EffectiveLedSize(settings.LEDSize);
  std::string pattern;
  for (int column = 0; column < table.Face.Columns; ++column) {
    // With strips each column has a window of its own; the other layouts draw all columns in
    // window 0.
    const auto& window = run.Face().Windows()[table.Face.Kind == face::LayoutKind::Strips ? column : 0];
    const platform::Bitmap& content = run.system.WindowContent(*window.Form);
    int rows = run.Clock().HighestRow() + 1;
    for (int row = 0; row < rows; ++row) {
      platform::Point corner = face::CellCorner(table.Face, column, row, s, settings.Vertical);
      // Cell corners count from the image, pixels from the window, so the image's Top is added. A
      // centre of neither colour gives '?', which fails the comparison instead of passing for a
      // dark lamp.
      std::uint32_t pixel = testing_support::CentrePixel(content, corner, s, window.Image->Top());
      pattern += pixel == LitInner ? '1' : pixel == DarkInner ? '0' : '?';
    }
  }
  return pattern;
}

// The states the clock keeps, in the same order as ScreenPattern, so both can be compared with one
// string. The array has MatrixRows entries for each column, and entries past HighestRow are left
// out.
std::string States(RunningProgram& run) {
  const auto& layout = run.Clock().Table().Face;
  std::string states;
  for (int column = 0; column < layout.Columns; ++column)
    for (int row = 0; row <= run.Clock().HighestRow(); ++row)
      states += run.Clock().LampStates()[static_cast<std::size_t>(column * layout.MatrixRows + row)] ? '1' : '0';
  return states;
}

TEST(Tick, EachProgramShowsTheLampsOfTheTimeAndThenOfTheNextSecond) {
  // Each column is read from row 0, normally the highest bit. At 09:05:37 the first table gives
  // 1001 0000 0101 0011 0111, the digits 9, 0, 5, 3, 7; the others give 001001 000101 100101,
  // which is 9, 5, 37. Military 4 needs five rows for hour 21 (10101). LeastTop turns the columns
  // over, so 5 becomes 10100 and 8 becomes 00010.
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
    // The fake time is set and Tick called directly, so this checks what a tick shows and not when
    // the timer fires.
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
  // Still the same second as at the start, so the tick finds nothing to change. The records of
  // calls and painted areas are cleared first, or the start-up drawing would be counted.
  run.system.Time().SetTime(10, 0, 0, 900);
  run.system.ClearCalls();
  run.Clock().Tick();
  EXPECT_TRUE(run.system.Calls().empty());
  EXPECT_TRUE(run.system.PaintedAreas(run.Clock().ClockForm()).empty());

  run.system.Time().SetTime(10, 0, 1, 5);  // one seconds lamp lights
  run.Clock().Tick();
  const auto& painted = run.system.PaintedAreas(run.Clock().ClockForm());
  ASSERT_EQ(painted.size(), 1u);
  // 16 is the default lamp size, so the one painted area may cover no more than a single cell.
  EXPECT_LE(painted[0].Width(), 16);
  EXPECT_LE(painted[0].Height(), 16);
}

TEST(Tick, NoonSwitchesThePmLampOnceAndItsLabelIsDrawn) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config, 11, 59, 59);
  run.StartAndRun(500);
  platform::Point pm = face::PmCorner(run.Clock().Table().Face, 16, true);
  // The content is asked for at each use, so the checks after the tick do not rely on a reference
  // taken before it.
  const auto& content = [&]() -> const platform::Bitmap& { return run.system.WindowContent(run.Clock().ClockForm()); };
  EXPECT_EQ(testing_support::CentrePixel(content(), pm, 16, 17), DarkInner);
  EXPECT_FALSE(run.Clock().PmLit());
  run.system.Time().SetTime(12, 0, 0, 10);
  run.Clock().Tick();
  EXPECT_TRUE(run.Clock().PmLit());
  EXPECT_EQ(testing_support::CentrePixel(content(), pm, 16, 17), LitInner);
  // The label sits under the lamp: something other than the black face is drawn there.
  int labelPixels = 0;
  // The area searched is the cell below the lamp: image rows 33 to 48, shifted by the 17 pixels
  // that the image lies below the window's top. Any pixel that is not black counts, so the test
  // does not depend on the shape of the letters.
  for (int y = 2 * 16 + 1; y < 3 * 16 + 1; ++y)
    for (int x = pm.X; x < pm.X + 16; ++x) labelPixels += content().Pixel(x, y + 17) != 0;
  EXPECT_GT(labelPixels, 0);
}

TEST(Tick, TheDigitalStripShowsTheTextOfTheHourMode) {
  // Hour 9 tells the modes apart in the morning: mode 4 pads it to two digits, mode 3 does not and
  // adds AM or PM.
  struct Case {
    const char* military;
    int hour;
    const char* shown;
  } cases[] = {{"4", 21, "21:05:37"}, {"4", 9, "09:05:37"}, {"3", 21, "9:05:37 PM"}, {"3", 9, "9:05:37 AM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.military) + " at " + std::to_string(c.hour));
    TempConfig config;
    config.WriteStore("Lumatick", std::string("\"Military\"=\"") + c.military + "\"\n");
    RunningProgram run(programs::LumatickTable, config, c.hour, 5, 37);
    run.StartAndRun(500);
    EXPECT_EQ(run.StripPanel()->Caption(), c.shown);
  }
}

TEST(Tick, TheFaceIsCompleteFromTheFirstTick) {
  for (const shell::ProgramTable* table :
       {&programs::LumatickTable, &programs::Lumatick2Table, &programs::Lumatick3Table}) {
    SCOPED_TRACE(table->Name);
    TempConfig config;
    RunningProgram run(*table, config, 9, 5, 37);
    run.program->Start();
    // Activation is done by hand here, without StartAndRun, to see the state before the first
    // tick: a repaint is due, and that one tick must both clear it and light the lamps.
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
  // The remembered pattern has 25 entries although this mode shows only 20 lamps. The time has not
  // moved since the repaint, so the next tick relights the face only if the old lamps are
  // forgotten.
  EXPECT_EQ(run.Clock().PrevPattern(), std::string(25, '0'));
  run.Clock().Tick();
  EXPECT_EQ(ScreenPattern(run), "10010000010100110111");
}

TEST(Tick, PmLampSwitchedOnInTheAfternoonIsDrawnDarkThenLitByTheNextTick) {
  TempConfig config;
  config.WriteStore("Lumatick2", "\"PMLite\"=\"false\"\n");
  RunningProgram run(programs::Lumatick2Table, config, 15, 0, 0);
  run.StartAndRun(500);
  EXPECT_FALSE(run.Clock().PmLit());  // the PM light is off: the lamp keeps its state
  run.Clock().SetFlag(&core::Settings::PMLite, true);
  run.Clock().RepaintForm();
  platform::Point pm = face::PmCorner(run.Clock().Table().Face, 16, true);
  const platform::Bitmap& content = run.system.WindowContent(run.Clock().ClockForm());
  // No offset is passed for this program, unlike the 17 used for the one with the digital strip.
  EXPECT_EQ(testing_support::CentrePixel(content, pm, 16), DarkInner);
  run.Clock().Tick();
  EXPECT_EQ(testing_support::CentrePixel(run.system.WindowContent(run.Clock().ClockForm()), pm, 16), LitInner);
}

}  // namespace

// --- when the clock wakes

constexpr std::int64_t Second = 1'000'000;  // microseconds

// Highest bit first, padded with zeros to count digits: Bits(5, 4) is "0101". Bits above count are
// dropped.
std::string Bits(int value, int count) {
  std::string bits;
  for (int bit = count - 1; bit >= 0; --bit) bits += (value >> bit) & 1 ? '1' : '0';
  return bits;
}

// The lamps at the wall time of the fake clock, 12-hour mode, written out by hand.
std::string LampsOfTheTime(RunningProgram& run) {
  core::LocalTime now = run.system.Clock().Now();
  // Hours 0 and 12 both show as 12, and 21 as 9.
  int hour = now.Hour % 12 == 0 ? 12 : now.Hour % 12;
  // The face with the digital strip has one column for the whole hour and one for each decimal
  // digit of minutes and seconds; the others show each value as six bits. This holds only for the
  // default settings, with the highest bit in row 0.
  if (run.Clock().Table().Face.HasDigitalStrip)
    return Bits(hour, 4) + Bits(now.Minute / 10, 4) + Bits(now.Minute % 10, 4) + Bits(now.Second / 10, 4) +
           Bits(now.Second % 10, 4);
  return Bits(hour, 6) + Bits(now.Minute, 6) + Bits(now.Second, 6);
}

std::string TextOfTheTime(RunningProgram& run) {
  core::LocalTime now = run.system.Clock().Now();
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d:%02d %s", now.Hour % 12 == 0 ? 12 : now.Hour % 12, now.Minute, now.Second,
                now.Hour < 12 ? "AM" : "PM");
  return text;
}

TEST(TickSchedule, EachProgramShowsACompleteFaceAtOnceAndThenWakesOnceASecond) {
  for (const shell::ProgramTable* table :
       {&programs::LumatickTable, &programs::Lumatick2Table, &programs::Lumatick3Table}) {
    SCOPED_TRACE(table->Name);
    TempConfig config;
    RunningProgram run(*table, config, 9, 5, 37);  // at 09:05:37.100
    // No time passes here, so the full face must come from work that is due at once, not from the
    // next second's tick.
    run.StartAndRun(0);
    EXPECT_FALSE(run.Clock().RepaintDue());
    EXPECT_EQ(ScreenPattern(run), LampsOfTheTime(run));

    // The tick and the colon dots share the wake-up at each second; nothing in between.
    const int before = run.system.Wakeups();
    bool phase = run.Clock().ColonPhase();
    for (int second = 1; second <= 60; ++second) {
      // From .100 to .100 of the next second, each step crosses exactly one second boundary.
      // Separate wake-ups for tick and colon would raise the count by two.
      run.system.AdvanceMicroseconds(Second);
      ASSERT_EQ(run.system.Wakeups() - before, second);
      ASSERT_EQ(ScreenPattern(run), LampsOfTheTime(run)) << "second " << second;
      if (table->Face.HasColonDots) {
        ASSERT_NE(run.Clock().ColonPhase(), phase) << "second " << second;
        phase = run.Clock().ColonPhase();
      }
    }
  }
}

TEST(TickSchedule, AWholeFaceRepaintOrRedrawRelightsTheLampsAtOnce) {
  struct Case {
    const char* what;
    std::function<void(shell::ClockModel&)> blank;
  } cases[] = {
      {"repaint", [](shell::ClockModel& clock) { clock.RepaintForm(); }},
      {"redraw", [](shell::ClockModel& clock) { clock.Redraw(false); }},
      {"redraw and repaint", [](shell::ClockModel& clock) { clock.Redraw(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempConfig config;
    RunningProgram run(programs::LumatickTable, config, 9, 5, 37);
    run.StartAndRun(1400);  // 09:05:38.500
    c.blank(run.Clock());
    // Brings the blank face to the screen before any timer runs, so the dark lamps can be seen;
    // Advance(0) then runs only what is already due.
    run.system.Flush();
    EXPECT_EQ(ScreenPattern(run), std::string(20, '0'));
    const int before = run.system.Wakeups();
    run.system.Advance(0);
    EXPECT_EQ(run.system.Wakeups() - before, 1);
    EXPECT_EQ(ScreenPattern(run), LampsOfTheTime(run));
    // And the next wake-up is the next second again.
    run.system.AdvanceMicroseconds(Second / 2 - 1);
    EXPECT_EQ(run.system.Wakeups() - before, 1);
    run.system.AdvanceMicroseconds(1);
    EXPECT_EQ(run.system.Wakeups() - before, 2);
    EXPECT_EQ(ScreenPattern(run), LampsOfTheTime(run));
  }
}

// A simulated day of the one-window clock as a loaded machine runs it: wake-ups late by up to
// 3 ms and now and then by 300 ms, stalls and suspends of seconds, and the system time set back
// and forward. After every wake-up the strip and the lamps show the time it is, and between
// two undisturbed wake-ups the shown second goes up by one: none skipped or shown twice.
TEST(TickSchedule, ADayWithJitterStallsAndClockStepsShowsEverySecondOnce) {
  TempConfig config;
  RunningProgram run(programs::LumatickTable, config, 0, 0, 0);
  run.StartAndRun(0);
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 random(1221);
  std::uniform_int_distribution<std::int64_t> jitter(0, 3000);
  std::uniform_int_distribution<int> chance(0, 9999);
  std::int64_t late = 0;
  // The latency is read through the reference to late, which is non-zero only during an ordinary
  // wake-up; stalls and time steps run without it.
  run.system.WakeLatency = [&] { return late; };

  std::string shownBefore = run.StripPanel()->Caption();
  std::int64_t secondBefore = run.system.Clock().WallMicroseconds() / Second;
  int stalls = 0, steps = 0, checked = 0;
  const std::int64_t end = run.system.Clock().WallMicroseconds() + 86400 * Second;
  while (run.system.Clock().WallMicroseconds() < end) {
    const int roll = chance(random);
    bool disturbed = false;
    if (roll < 3) {  // the process stalled or the machine slept: the overdue wake-up comes now
      ++stalls;
      disturbed = true;
      // Moves the time by 1.5 to 4.5 seconds without running timers, so at least one second passes
      // unseen; Advance(0) then delivers the overdue wake-up.
      run.system.Time().AdvanceMicroseconds(1500'000 + jitter(random) * 1000);
      run.system.Advance(0);
    } else if (roll < 6) {  // the time set back or forward by up to 50 minutes
      ++steps;
      disturbed = true;
      // The added 1 keeps the step from being zero. Rolls 3 and 5 go forward, roll 4 goes back.
      std::int64_t step = (jitter(random) * 1000 + 1) * (roll % 2 ? 1 : -1);
      run.system.SetSystemTime(run.system.Clock().WallMicroseconds() + step);
    } else {
      late = jitter(random) + (roll < 40 ? 300'000 : 0);
      const std::int64_t due = run.Clock().TickTimer().DueMicroseconds();
      // Advances exactly to the late wake-up. With a delay of at most 303 ms, a tick due on a
      // second boundary still falls within its own second.
      run.system.AdvanceMicroseconds(due + late - run.system.Clock().WallMicroseconds());
      late = 0;
    }
    const std::string shown = run.StripPanel()->Caption();
    ASSERT_EQ(shown, TextOfTheTime(run));
    ASSERT_EQ(ScreenPattern(run), LampsOfTheTime(run)) << shown;
    const std::int64_t second = run.system.Clock().WallMicroseconds() / Second;
    // A disturbed round may jump over seconds, so it is not compared, but it still updates
    // secondBefore, and the next ordinary wake-up is measured from there.
    if (!disturbed && second != secondBefore) {
      ASSERT_EQ(second, secondBefore + 1) << shownBefore << " then " << shown;
      ASSERT_NE(shown, shownBefore);
      ++checked;
    }
    shownBefore = shown;
    secondBefore = second;
  }
  // These bounds show that the random rolls really produced both disturbances and that nearly all
  // of the day's 86,400 seconds were compared; otherwise the loop could pass having tested little.
  EXPECT_GT(stalls, 0);
  EXPECT_GT(steps, 0);
  EXPECT_GT(checked, 80000);
}
