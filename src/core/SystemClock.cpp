#include <ctime>

#include "core/Clock.h"

namespace core {

namespace {

timespec ReadRealTime() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
    now.tv_sec = std::time(nullptr);
    now.tv_nsec = 0;
  }
  return now;
}

}  // namespace

LocalTime SystemClock::Now() const {
  const timespec now = ReadRealTime();
  LocalTime result;
  result.Millisecond = static_cast<int>(now.tv_nsec / 1000000);
  std::tm local{};
  if (localtime_r(&now.tv_sec, &local) == nullptr) {
    // No zone information: show UTC rather than nothing.
    const std::time_t daySeconds = ((now.tv_sec % 86400) + 86400) % 86400;
    result.Hour = static_cast<int>(daySeconds / 3600);
    result.Minute = static_cast<int>(daySeconds / 60 % 60);
    result.Second = static_cast<int>(daySeconds % 60);
    return result;
  }
  result.Hour = local.tm_hour;
  result.Minute = local.tm_min;
  // A leap second would otherwise light a sixth seconds digit that the face has no room for.
  result.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return result;
}

std::int64_t SystemClock::WallMicroseconds() const {
  const timespec now = ReadRealTime();
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace core
