#pragma once
#include <cstdint>

namespace core {

// One reading of the local wall clock.
struct LocalTime {
  int Hour = 0;    // 0..23
  int Minute = 0;  // 0..59
  int Second = 0;  // 0..59 (60 folds to 59)
  int Millisecond = 0;
};

// Injectable time source: the tick reads it once, the timers anchor to it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
  // Microseconds of the real-time clock since the epoch; timers fire at its whole seconds.
  virtual std::int64_t WallMicroseconds() const = 0;
};

// The system's real-time clock in the local time zone.
class SystemClock final : public Clock {
 public:
  LocalTime Now() const override;
  std::int64_t WallMicroseconds() const override;
};

}  // namespace core
