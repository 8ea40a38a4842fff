#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TimeCutTables.h"
#include "core/TimeEncoding.h"
#include "core/TimeText.h"

namespace {

// Every second of a day, through the texts and the comparison with the previous second, against
// lamp bits worked out by arithmetic from hour, minute and second.
struct Layout {
  const char* name;
  core::CutTable cuts;
  bool bcd;
};

// The numbers the columns show, by plain arithmetic.
std::vector<int> ColumnValues(bool bcd, int military, int hour, int minute, int second) {
  const int shownHour = military == 4 ? hour : (hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour));
  if (bcd) return {shownHour, minute / 10, minute % 10, second / 10, second % 10};
  return {shownHour, minute, second};
}

int RowsPerColumn(bool bcd, int military) { return bcd ? military + 1 : 6; }

// Row 0 shows the most significant kept bit, or with leastTop the least significant one.
int OracleBit(int value, int rows, int row, bool leastTop) {
  const int bit = leastTop ? row : rows - 1 - row;
  return (value >> bit) & 1;
}

void RunDay(const Layout& layout, int military, bool leastTop) {
  SCOPED_TRACE(std::string(layout.name) + " military " + std::to_string(military) + " leastTop " +
               std::to_string(leastTop));
  const int rows = RowsPerColumn(layout.bcd, military);
  const int columns = layout.bcd ? 5 : 3;

  // As left by start-up: every lamp dark, the previous pattern 25 zeros. States are kept as a
  // text of '0'/'1' at column * rows + row so that a whole second compares in one assertion.
  const std::size_t lamps = static_cast<std::size_t>(columns * rows);
  std::string states(lamps, '0');
  std::string prev(25, '0');
  std::string expectedPattern(lamps, '0');
  std::string expectedStates(lamps, '0');
  std::vector<bool> switched(lamps);

  // One more than a day, so that the step from 23:59:59 to 00:00:00 is taken as well.
  for (int t = 0; t <= 86400; ++t) {
    const int hour = t / 3600 % 24, minute = t / 60 % 60, second = t % 60;
    const core::LocalTime time{hour, minute, second, 4};
    const std::string pattern = core::MakeLampPattern(layout.cuts, core::FormatTime12(time, ':'),
                                                      core::FormatTime24(time, ':'), core::KindOf<core::HourMode>(military));
    const std::vector<int> values = ColumnValues(layout.bcd, military, hour, minute, second);
    for (int c = 0; c < columns; ++c)
      for (int j = 0; j < rows; ++j) {
        const std::size_t at = static_cast<std::size_t>(c * rows + j);
        expectedPattern[at] = ((values[c] >> (rows - 1 - j)) & 1) ? '1' : '0';
        expectedStates[at] = OracleBit(values[c], rows, j, leastTop) ? '1' : '0';
      }
    // Built only when an assertion fails.
    const auto when = [&] {
      return std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second);
    };
    ASSERT_EQ(pattern, expectedPattern) << when();

    switched.assign(lamps, false);
    for (const core::Lamp& lamp : core::ChangedLamps(prev, pattern, columns, rows - 1, leastTop)) {
      ASSERT_TRUE(lamp.Column >= 0 && lamp.Column < columns && lamp.Row >= 0 && lamp.Row < rows) << when();
      const std::size_t at = static_cast<std::size_t>(lamp.Column * rows + lamp.Row);
      ASSERT_FALSE(switched[at]) << when() << " lamp switched twice";
      switched[at] = true;
      states[at] = lamp.Lit ? '1' : '0';
    }
    ASSERT_EQ(states, expectedStates) << when();
    prev = pattern;
  }
}

TEST(TimeEncodingDay, EverySecondLightsTheRightLamps) {
  const Layout layouts[] = {{"bcd", timetest::BcdCuts(), true}, {"binary", timetest::BinaryCuts(), false}};
  for (const Layout& layout : layouts)
    for (const int military : {3, 4})
      for (const bool leastTop : {false, true}) RunDay(layout, military, leastTop);
}

}  // namespace
