#pragma once
#include <string>

#include "core/Clock.h"

namespace core {

// "h:nn:ss AM" / "h:nn:ss PM": 12-hour hour without a leading zero (12 for hours 0 and 12).
std::string FormatTime12(const LocalTime& time, char separator);
// "hh:nn:ss".
std::string FormatTime24(const LocalTime& time, char separator);

// The separator a time format implies: its first character that is not a digit, letter, space
// or '%'. A separator that would be a digit, space, several characters or missing gives ':'.
char SeparatorFromTimeFormat(const char* timeFormat);
// The user's regional time separator (LC_TIME's nl_langinfo(T_FMT)).
char RegionalTimeSeparator();

}  // namespace core
