/*
 * Compares the system clock wrapper with the standard library's clock and checks that the fields
 * of its local time are in range.
 */
#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

#include "core/Clock.h"

namespace {

TEST(TimeSystemClock, ReadsTheRealTimeClock) {
  const core::SystemClock clock;
  const auto reference = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
  // The two clocks are read one after the other, so a gap of up to two seconds is allowed.
  EXPECT_NEAR(static_cast<double>(clock.WallMicroseconds()), static_cast<double>(reference), 2000000.0);

  const core::LocalTime now = clock.Now();
  EXPECT_GE(now.Hour, 0);
  EXPECT_LE(now.Hour, 23);
  EXPECT_GE(now.Minute, 0);
  EXPECT_LE(now.Minute, 59);
  EXPECT_GE(now.Second, 0);
  EXPECT_LE(now.Second, 59);
  EXPECT_GE(now.Millisecond, 0);
  EXPECT_LE(now.Millisecond, 999);
}

}  // namespace
