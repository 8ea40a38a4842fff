#include "platform/headless/FakeClock.h"

namespace platform::headless {

namespace {
constexpr std::int64_t DayMs = 24LL * 3600 * 1000;
}

void FakeClock::SetTime(int hour, int minute, int second, int millisecond) {
  std::int64_t day = wallMs_ >= 0 ? wallMs_ / DayMs : (wallMs_ - DayMs + 1) / DayMs;
  wallMs_ = day * DayMs + ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
}

core::LocalTime FakeClock::Now() const {
  std::int64_t ms = wallMs_ % DayMs;
  if (ms < 0) ms += DayMs;
  core::LocalTime time;
  time.Millisecond = static_cast<int>(ms % 1000);
  std::int64_t seconds = ms / 1000;
  time.Second = static_cast<int>(seconds % 60);
  time.Minute = static_cast<int>((seconds / 60) % 60);
  time.Hour = static_cast<int>(seconds / 3600);
  return time;
}

}  // namespace platform::headless
