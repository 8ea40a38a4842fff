/*
 * Checks how a time turns into a text of lamp bits, and which lamps differ between two such texts,
 * against expected values written out by hand. Pattern formats a time both ways and hands the two
 * texts to MakeLampPattern with a cut table; ExpectPatterns runs whole tables of times through it.
 * The ChangedLamps tests then compare patterns column by column, while the last tests feed texts,
 * numbers and cuts that are out of the ordinary.
 */
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TimeCutTables.h"
#include "core/TimeEncoding.h"
#include "core/TimeText.h"

namespace {

using core::Lamp;
using core::LocalTime;

// Both texts are passed in either mode: with military 3 the expected hours follow the 12-hour
// text, with 4 the 24-hour text.
std::string Pattern(const core::CutTable& cuts, const LocalTime& time, char separator, int military) {
  return core::MakeLampPattern(cuts, core::FormatTime12(time, separator), core::FormatTime24(time, separator),
                               core::KindOf<core::HourMode>(military));
}

struct PatternCase {
  int hour, minute, second;
  char separator;
  int military;
  const char* pattern;
};

void ExpectPatterns(const core::CutTable& cuts, const std::vector<PatternCase>& cases) {
  for (const PatternCase& c : cases) {
    const LocalTime time{c.hour, c.minute, c.second, 0};
    EXPECT_EQ(Pattern(cuts, time, c.separator, c.military), c.pattern)
        << c.hour << ":" << c.minute << ":" << c.second << " sep " << c.separator << " military " << c.military;
  }
}

// Five columns, four bits each with military 3 and five bits with 4. So 21:05:37 in 24-hour mode
// is 10101 00000 00101 00011 00111: hour 21, then the digits 0, 5, 3 and 7. The 12-hour text has
// ten characters for a one-digit hour and eleven otherwise, which shifts the digits by one; the
// cases on both sides of 9:59:59 and 12:00:00 cover that shift.
TEST(TimeEncoding, BcdPatterns) {
  ExpectPatterns(timetest::BcdCuts(),
                 {
                     {9, 5, 37, ':', 3, "10010000010100110111"},
                     {12, 59, 8, ':', 3, "11000101100100001000"},
                     {21, 5, 37, ':', 4, "1010100000001010001100111"},
                     {0, 0, 0, ':', 3, "11000000000000000000"},    // midnight: hour 12
                     {12, 0, 0, ':', 3, "11000000000000000000"},   // noon
                     {13, 0, 0, ':', 3, "00010000000000000000"},   // short text again
                     {9, 59, 59, ':', 3, "10010101100101011001"},  // last short text of the morning
                     {10, 0, 0, ':', 3, "10100000000000000000"},   // first long one
                     {0, 0, 0, ':', 4, "0000000000000000000000000"},
                     {23, 59, 59, ':', 4, "1011100101010010010101001"},
                     {9, 5, 37, '.', 3, "10010000010100110111"},
                     {21, 5, 37, '.', 4, "1010100000001010001100111"},
                 });
}

// Three columns of six bits in both modes, as 59 needs six. 21:05:37 gives 001001 000101 100101 in
// 12-hour mode (9, 5, 37), and only the first column changes, to 010101, in 24-hour mode.
TEST(TimeEncoding, BinaryPatterns) {
  ExpectPatterns(timetest::BinaryCuts(),
                 {
                     {21, 5, 37, ':', 3, "001001000101100101"},
                     {21, 5, 37, ':', 4, "010101000101100101"},
                     {0, 0, 0, ':', 3, "001100000000000000"},
                     {12, 0, 0, ':', 3, "001100000000000000"},
                     {13, 0, 0, ':', 3, "000001000000000000"},
                     {9, 59, 59, ':', 3, "001001111011111011"},
                     {10, 0, 0, ':', 3, "001010000000000000"},
                     {0, 0, 0, ':', 4, "000000000000000000"},
                     {23, 59, 59, ':', 4, "010111111011111011"},
                     {21, 5, 37, '.', 3, "001001000101100101"},
                     {21, 5, 37, '.', 4, "010101000101100101"},
                 });
}

TEST(TimeEncoding, TwoReadingsInOneSecondSwitchNothing) {
  const struct {
    core::CutTable cuts;
    int columns;
    // Index of the last row, one less than the bits in a column: 3 for four bits, 5 for six.
    int highestRow;
    int military;
  } layouts[] = {{timetest::BcdCuts(), 5, 3, 3}, {timetest::BcdCuts(), 5, 4, 4},
                 {timetest::BinaryCuts(), 3, 5, 3}, {timetest::BinaryCuts(), 3, 5, 4}};
  for (const auto& layout : layouts) {
    // The two readings differ only in milliseconds, 10 against 760, which must not reach the
    // pattern.
    const std::string first = Pattern(layout.cuts, LocalTime{9, 5, 37, 10}, ':', layout.military);
    const std::string second = Pattern(layout.cuts, LocalTime{9, 5, 37, 760}, ':', layout.military);
    for (const bool leastTop : {false, true})
      EXPECT_TRUE(core::ChangedLamps(first, second, layout.columns, layout.highestRow, leastTop).empty());
  }
}

TEST(TimeEncoding, LeastTopReversesTheRowsOfEachColumn) {
  // Five characters longer than the 20 of the lit pattern. The surplus must not count, since five
  // columns of four rows end at position 19.
  const std::string dark(25, '0');
  const std::string lit = Pattern(timetest::BcdCuts(), LocalTime{9, 5, 37, 0}, ':', 3);
  // Columns 1001 0000 0101 0011 0111.
  EXPECT_EQ(core::ChangedLamps(dark, lit, 5, 3, false),
            (std::vector<Lamp>{{0, 0, true}, {0, 3, true}, {2, 1, true}, {2, 3, true}, {3, 2, true}, {3, 3, true}, {4, 1, true},
                               {4, 2, true}, {4, 3, true}}));
  // The lamps still come in the order of the text; only the row number is turned round, to 3 minus
  // the position in the column. Column 2, 0101, has its ones at positions 1 and 3, which become
  // rows 2 and 0.
  EXPECT_EQ(core::ChangedLamps(dark, lit, 5, 3, true),
            (std::vector<Lamp>{{0, 3, true}, {0, 0, true}, {2, 2, true}, {2, 0, true}, {3, 1, true}, {3, 0, true}, {4, 2, true},
                               {4, 1, true}, {4, 0, true}}));
}

// A position missing from prev alone counts as changed, so even a '0' in next is reported, as a
// dark lamp. A position missing from next alone turns dark, and one missing from both is no
// change. From "01" to "0110" only positions 2 and 3 are therefore reported.
TEST(TimeEncoding, ChangedLampsPastTheEndOfAText) {
  struct Case {
    const char* prev;
    const char* next;
    bool leastTop;
    std::vector<Lamp> changed;
  };
  const Case cases[] = {
      {"", "0110", false, {{0, 0, false}, {0, 1, true}, {0, 2, true}, {0, 3, false}}},
      {"", "0110", true, {{0, 3, false}, {0, 2, true}, {0, 1, true}, {0, 0, false}}},
      {"01", "0110", false, {{0, 2, true}, {0, 3, false}}},
      {"01", "0110", true, {{0, 1, true}, {0, 0, false}}},
      {"0110", "", false, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},  // past the end of next: dark
      {"0110", "01", false, {{0, 2}, {0, 3}}},
      {"", "", false, {}},  // nothing on either side: no change
      {"0000000000000000000000000", "0110", false, {{0, 1, true}, {0, 2, true}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(core::ChangedLamps(c.prev, c.next, 1, 3, c.leastTop), c.changed)
        << '"' << c.prev << "\" -> \"" << c.next << '"';
}

// Highest row 2 means three characters a column, so column 1 covers positions 3 to 5.
TEST(TimeEncoding, ChangedLampsOfTwoColumnsBeyondAShortPattern) {
  // Second column lies wholly past the end of next: every lamp that prev holds there differs.
  EXPECT_EQ(core::ChangedLamps("000111", "000", 2, 2, false), (std::vector<Lamp>{{1, 0}, {1, 1}, {1, 2}}));
}

// The text is always 32 characters with leading zeros: 59 is 32+16+8+2+1 and ends in 111011.
// Negative numbers give all zeros, not their two's complement bits.
TEST(TimeEncoding, BitText) {
  struct Case {
    std::int32_t n;
    std::string text;
  };
  const Case cases[] = {
      {0, std::string(32, '0')},
      {59, std::string(26, '0') + "111011"},
      {-1, std::string(32, '0')},
      {INT32_MIN, std::string(32, '0')},
      {INT32_MAX, "0" + std::string(31, '1')},
      {1, std::string(31, '0') + "1"},
      {1 << 30, "01" + std::string(30, '0')},
  };
  for (const Case& c : cases) EXPECT_EQ(core::BitText(c.n), c.text) << c.n;
}

// A piece that is not purely digits reads as 0 and leaves its neighbours alone: in "+9:05:37 AM"
// only the hour is lost. Too large a number keeps its low bits, so hour 99 (1100011) shows as
// 00011 in five bits.
TEST(TimeEncoding, GarbledTextsReadAsZero) {
  struct Case {
    const char* time12;
    const char* time24;
    int military;
    const char* pattern;
  };
  const Case cases[] = {
      {"", "", 3, "00000000000000000000"},
      {"", "", 4, "0000000000000000000000000"},
      {"ab:cd:ef XY", "", 3, "00000000000000000000"},
      {"a:bc:de XY", "", 3, "00000000000000000000"},    // length 10, short cuts
      {"+9:05:37 AM", "", 3, "00000000010100110111"},   // a sign is no digit
      {"", "2\xC3\xA9:0", 4, "0000000000000000000000000"},
      {"", "21:0", 4, "1010100000000000000000000"},     // cut short: what is there still reads
      {"", "99:99:99", 4, "0001101001010010100101001"}, // out of range values keep their low bits
  };
  for (const Case& c : cases)
    EXPECT_EQ(core::MakeLampPattern(timetest::BcdCuts(), c.time12, c.time24, core::KindOf<core::HourMode>(c.military)), c.pattern)
        << c.time12 << "|" << c.time24;
}

TEST(TimeEncoding, CutTablesOutOfRangeNeverReadPastTheText) {
  // Positions in a cut count from 1, so starts 0 and -5 lie before the text and read as 0, while
  // {7, 1000} takes what is left, "37" of "21:05:37". Start 9 is one past that text's eight
  // characters, and adding the two INT_MAX values would overflow an int.
  const core::CutTable odd{40, -3, {{0, 2}, {-5, 1}, {7, 1000}, {9, 1}, {INT_MAX, INT_MAX}}, {}, {}};
  // 40 bits keep the whole 32-character text; -3 keeps none.
  EXPECT_EQ(core::MakeLampPattern(odd, "", "21:05:37", core::HourMode::TwentyFour), "");
  core::CutTable wide = odd;
  // With the bit count raised, each of the five pieces yields all its 32 characters, so the result
  // shows what each cut read.
  wide.Bits24 = 40;
  EXPECT_EQ(core::MakeLampPattern(wide, "", "21:05:37", core::HourMode::TwentyFour),
            std::string(32 * 2, '0') + std::string(26, '0') + "100101" + std::string(32 * 2, '0'));
  // "3999999999999" does not fit 32 bits and reads as 0; the fourth piece is its second '9'.
  EXPECT_EQ(core::MakeLampPattern(wide, "", "21:05:3999999999999", core::HourMode::TwentyFour),
            std::string(32 * 3, '0') + std::string(28, '0') + "1001" + std::string(32, '0'));
}

}  // namespace
