/*
 * Keeps one count of wall microseconds and splits it into a day and a time within it. Rounding
 * down keeps times before the epoch within 0 to 24 hours.
 */
#include "platform/headless/FakeClock.h"

namespace platform::headless {

namespace {
constexpr std::int64_t DayUs = 24LL * 3600 * 1000 * 1000;

// Needs b above zero. FloorDiv(-1, DayUs) gives -1, where plain division gives 0 and would leave
// Now a negative time.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : (a - b + 1) / b; }
}  // namespace

void FakeClock::SetTime(int hour, int minute, int second, int millisecond) {
  std::int64_t day = FloorDiv(wallUs_, DayUs);
  wallUs_ = day * DayUs + (((hour * 60LL + minute) * 60 + second) * 1000 + millisecond) * 1000;
}

core::LocalTime FakeClock::Now() const {
  std::int64_t us = wallUs_ - FloorDiv(wallUs_, DayUs) * DayUs;
  core::LocalTime time;
  std::int64_t ms = us / 1000;
  time.Millisecond = static_cast<int>(ms % 1000);
  std::int64_t seconds = ms / 1000;
  time.Second = static_cast<int>(seconds % 60);
  time.Minute = static_cast<int>((seconds / 60) % 60);
  time.Hour = static_cast<int>(seconds / 3600);
  return time;
}

}  // namespace platform::headless
