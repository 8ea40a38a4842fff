#pragma once
#include <cstdint>

#include "core/Clock.h"

namespace platform::headless {

// A clock that stands still until it is set or advanced; local time is the wall time of a day
// starting at midnight of the epoch (no time zone).
class FakeClock final : public core::Clock {
 public:
  explicit FakeClock(std::int64_t wallMs = 0) : wallMs_(wallMs) {}
  void SetWall(std::int64_t wallMs) { wallMs_ = wallMs; }
  void SetTime(int hour, int minute, int second, int millisecond = 0);
  void Advance(std::int64_t ms) { wallMs_ += ms; }

  core::LocalTime Now() const override;
  std::int64_t WallMilliseconds() const override { return wallMs_; }

 private:
  std::int64_t wallMs_;
};

}  // namespace platform::headless
