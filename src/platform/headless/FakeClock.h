#pragma once
#include <cstdint>

#include "core/Clock.h"

namespace platform::headless {

// A clock that stands still until it is set or advanced; local time is the wall time of a day
// starting at midnight of the epoch (no time zone).
class FakeClock final : public core::Clock {
 public:
  explicit FakeClock(std::int64_t wallMs = 0) : wallUs_(wallMs * 1000) {}
  void SetWall(std::int64_t wallMs) { wallUs_ = wallMs * 1000; }
  void SetWallMicroseconds(std::int64_t wallUs) { wallUs_ = wallUs; }
  void SetTime(int hour, int minute, int second, int millisecond = 0);
  void Advance(std::int64_t ms) { wallUs_ += ms * 1000; }
  void AdvanceMicroseconds(std::int64_t us) { wallUs_ += us; }

  core::LocalTime Now() const override;
  std::int64_t WallMicroseconds() const override { return wallUs_; }

 private:
  std::int64_t wallUs_;
};

}  // namespace platform::headless
