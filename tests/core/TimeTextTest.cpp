#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "core/TimeText.h"

namespace {

using core::LocalTime;

struct TextCase {
  int hour, minute, second;
  char separator;
  const char* time12;
  const char* time24;
};

const TextCase kTextCases[] = {
    {9, 5, 37, ':', "9:05:37 AM", "09:05:37"},
    {12, 59, 8, ':', "12:59:08 PM", "12:59:08"},
    {21, 5, 37, ':', "9:05:37 PM", "21:05:37"},
    {0, 0, 0, ':', "12:00:00 AM", "00:00:00"},    // midnight
    {11, 59, 59, ':', "11:59:59 AM", "11:59:59"},  // last morning second ...
    {12, 0, 0, ':', "12:00:00 PM", "12:00:00"},    // ... then noon turns the suffix to PM
    {13, 0, 0, ':', "1:00:00 PM", "13:00:00"},
    {9, 59, 59, ':', "9:59:59 AM", "09:59:59"},
    {10, 0, 0, ':', "10:00:00 AM", "10:00:00"},
    {23, 59, 59, ':', "11:59:59 PM", "23:59:59"},
    {9, 5, 37, '.', "9.05.37 AM", "09.05.37"},
};

TEST(TimeText, FormatsBothPatterns) {
  for (const TextCase& c : kTextCases) {
    const LocalTime time{c.hour, c.minute, c.second, 500};
    EXPECT_EQ(core::FormatTime12(time, c.separator), c.time12) << c.time24;
    EXPECT_EQ(core::FormatTime24(time, c.separator), c.time24) << c.time24;
  }
}

TEST(TimeText, SeparatorFromTimeFormat) {
  struct Case {
    const char* format;
    char separator;
  };
  const Case cases[] = {
      {"%H:%M:%S", ':'},
      {"%H.%M.%S", '.'},
      {"%H%M%S", ':'},               // no separator at all
      {"%H %M", ':'},                // a space is none
      {"%H1%M", ':'},                // nor a digit
      {"%Hh%M", ':'},                // letters are skipped
      {"%Hh%M.%S", '.'},
      {"%I:%M:%S %p", ':'},
      {"%T", ':'},
      {"%-H.%M", '.'},               // a conversion flag is part of the conversion
      {"%_H-%M", '-'},
      {"%%%H/%M", '/'},
      {"%H\t%M", ':'},
      {"%H\x01%M", ':'},             // control character
      {"%H\xE6\x97\xB6%M", ':'},     // a three-byte UTF-8 character
      {"%H\xE2\x88\xB6%M:%S", ':'},  // the first candidate decides, and it is multibyte
      {"", ':'},
      {"%", ':'},
      {"%E", ':'},
  };
  for (const Case& c : cases) EXPECT_EQ(core::SeparatorFromTimeFormat(c.format), c.separator) << c.format;
  EXPECT_EQ(core::SeparatorFromTimeFormat(nullptr), ':');
}

TEST(TimeText, RegionalSeparatorOfTheCLocale) {
  const char* current = std::setlocale(LC_TIME, nullptr);
  const std::string saved = current ? current : "C";
  ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
  EXPECT_EQ(core::RegionalTimeSeparator(), ':');
  std::setlocale(LC_TIME, saved.c_str());
}

}  // namespace
