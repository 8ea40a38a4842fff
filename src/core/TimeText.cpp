/*
 * Turns a clock time into text and finds the character that parts its fields. Both formatters take
 * the separator from their caller. RegionalTimeSeparator supplies the locale's own by passing its
 * time format to SeparatorFromTimeFormat, which falls back to ':'.
 */
#include "core/TimeText.h"

#include <langinfo.h>

#include <cstring>

namespace core {

namespace {

void AppendTwoDigits(std::string& text, int value) {
  // Outside 0 to 99 the two-digit arithmetic would yield characters that are not digits, so 7
  // gives "07" but 123 gives "123".
  if (value >= 0 && value < 100) {
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
  } else {
    text += std::to_string(value);
  }
}

bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string FormatTime12(const LocalTime& time, char separator) {
  // Hours 0 and 12 both leave remainder 0 and show as 12; hour 13 shows as 1.
  const int hour12 = time.Hour % 12 == 0 ? 12 : time.Hour % 12;
  std::string text = std::to_string(hour12);
  text += separator;
  AppendTwoDigits(text, time.Minute);
  text += separator;
  AppendTwoDigits(text, time.Second);
  text += time.Hour < 12 ? " AM" : " PM";
  return text;
}

std::string FormatTime24(const LocalTime& time, char separator) {
  std::string text;
  AppendTwoDigits(text, time.Hour);
  text += separator;
  AppendTwoDigits(text, time.Minute);
  text += separator;
  AppendTwoDigits(text, time.Second);
  return text;
}

// For "%H.%M" the loop passes over "%H" and returns '.'.
char SeparatorFromTimeFormat(const char* timeFormat) {
  if (timeFormat == nullptr) return ':';
  for (const char* p = timeFormat; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '%') {
      // Skip the whole conversion: the '-' of "%-H" or the '_' of "%_M" is no separator.
      ++p;
      while (*p != '\0' && std::strchr("_-0^#", *p) != nullptr) ++p;
      while (IsAsciiDigit(static_cast<unsigned char>(*p))) ++p;
      if (*p == 'E' || *p == 'O') ++p;
      // A format ending inside a conversion stops here, because the loop's own ++p would step past
      // the terminator.
      if (*p == '\0') break;
      continue;
    }
    if (IsAsciiDigit(c) || IsAsciiLetter(c) || IsSpace(c)) continue;
    // One byte of a multibyte character, or a control character: the texts need one printable byte.
    if (c >= 0x80 || c < 0x20 || c == 0x7f) return ':';
    return static_cast<char>(c);
  }
  return ':';
}

char RegionalTimeSeparator() { return SeparatorFromTimeFormat(nl_langinfo(T_FMT)); }

}  // namespace core
