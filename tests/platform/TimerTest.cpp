#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"

namespace {

using platform::Timer;

// Wall clock of a day from the epoch, without a time zone.
class SteppedClock final : public core::Clock {
 public:
  std::int64_t wallMs = 0;
  core::LocalTime Now() const override {
    const std::int64_t ms = ((wallMs % 86400000) + 86400000) % 86400000;
    return core::LocalTime{static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                           static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
  }
  std::int64_t WallMilliseconds() const override { return wallMs; }
};

class FakeSystem;

class RecordingTimerPeer final : public platform::TimerPeer {
 public:
  explicit RecordingTimerPeer(std::vector<std::string>& log) : log_(log) {}
  void Start() override { log_.push_back("Start"); }
  void Stop() override { log_.push_back("Stop"); }

 private:
  std::vector<std::string>& log_;
};

class FakeSystem final : public platform::WindowSystem {
 public:
  std::unique_ptr<platform::FormPeer> CreateFormPeer(platform::Form&) override { return nullptr; }
  std::unique_ptr<platform::TimerPeer> CreateTimerPeer(Timer&) override {
    return std::make_unique<RecordingTimerPeer>(log);
  }
  platform::Rect MaximizedArea() override { return {0, 0, 1024, 768}; }
  std::optional<platform::Bitmap> CopyScreen(const platform::Rect&) override { return platform::Bitmap{}; }
  void Sync() override {}
  void ShowMessage(const std::string& text) override { log.push_back("Message(" + text + ")"); }
  void ShowError(const std::string& text) override { log.push_back("Error(" + text + ")"); }
  void Run() override {}
  void Quit() override {}
  const core::Clock& Clock() const override { return clock; }

  // What a backend does between fires: wait the timer's delay (plus however late the fire
  // comes), then fire. Returns the delay it was given.
  std::int64_t DeliverNext(Timer& timer, std::int64_t lateMs) {
    const std::int64_t delay = timer.DelayFrom(clock.wallMs);
    clock.wallMs += delay + lateMs;
    timer.Fire();
    return delay;
  }

  SteppedClock clock;
  std::vector<std::string> log;
};

std::int64_t Mod(std::int64_t a, std::int64_t b) { return ((a % b) + b) % b; }

TEST(NextAnchorDelay, Examples) {
  struct Case {
    std::int64_t wallMs;
    int interval;
    std::int64_t delay;
  };
  const Case cases[] = {
      {1004, 1000, 1000},  // on time: a whole second later
      {1034, 1000, 970},   // late: back to the anchor
      {1500, 1000, 504},
      {1999, 1000, 5},
      {1001, 1000, 1003},  // woken 3 ms before its anchor: that counts as the anchor's fire
      {2000, 1000, 1004},
      {-1, 1000, 5},       // before the epoch
      {-996, 1000, 1000},
      {1004, 250, 250},
      {1100, 250, 154},
      {1249, 250, 5},
      {1253, 250, 251},
      {1754, 250, 250},
      {1999, 250, 5},
      {1004, 300, 300},    // not a divisor of 1000: restarts each second
      {1904, 300, 100},
      {1004, 2000, 2000},
      {1600, 2000, 1404},
      {1004, 0, 5},        // no interval: never a division by zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::NextAnchorDelay(c.wallMs, c.interval, Timer::AnchorOffsetMs), c.delay)
        << c.wallMs << " every " << c.interval;
}

TEST(NextAnchorDelay, AlwaysBoundedAndOnAnAnchor) {
  const int offset = Timer::AnchorOffsetMs;
  for (const int interval : {1, 100, 250, 500, 1000}) {
    for (const std::int64_t base : {std::int64_t{0}, std::int64_t{-7'200'000}, std::int64_t{1'700'000'000'000}}) {
      for (std::int64_t wall = base; wall < base + 3000; ++wall) {
        const std::int64_t delay = platform::NextAnchorDelay(wall, interval, offset);
        ASSERT_GT(delay, 0) << wall << " every " << interval;
        ASSERT_LE(delay, 1000 + offset) << wall << " every " << interval;
        ASSERT_EQ(Mod(wall + delay - offset, 1000) % interval, 0) << wall << " every " << interval;
      }
    }
  }
}

TEST(Timer, StartsAndStopsItsPeerOnlyOnChange) {
  FakeSystem system;
  {
    Timer timer(system, 250, [] {});
    EXPECT_EQ(system.log, (std::vector<std::string>{"Start"}));
    timer.SetEnabled(true);
    timer.SetEnabled(false);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    timer.SetEnabled(true);
    EXPECT_EQ(system.log, (std::vector<std::string>{"Start", "Stop", "Start"}));
  }
  EXPECT_EQ(system.log, (std::vector<std::string>{"Start", "Stop", "Start", "Stop"}));
}

TEST(Timer, FireRunsTheHandlerInTheErrorBoundary) {
  FakeSystem system;
  int runs = 0;
  Timer timer(system, 1000, [&] {
    ++runs;
    throw std::runtime_error("tick failed");
  });
  timer.Fire();
  timer.Fire();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(system.log, (std::vector<std::string>{"Start", "Error(tick failed)", "Error(tick failed)"}));

  timer.SetEnabled(false);
  timer.Fire();  // already on its way when stopped
  EXPECT_EQ(runs, 2);
}

TEST(Timer, FiresLandAfterTheSecond) {
  for (const int interval : {1000, 250}) {
    FakeSystem system;
    system.clock.wallMs = 1'700'000'000'123;
    std::vector<std::int64_t> fires;
    Timer timer(system, interval, [&] { fires.push_back(system.clock.wallMs); });
    for (int i = 0; i < 12; ++i) system.DeliverNext(timer, 0);
    ASSERT_EQ(fires.size(), 12u);
    for (std::size_t i = 0; i < fires.size(); ++i) {
      EXPECT_EQ(Mod(fires[i] - Timer::AnchorOffsetMs, interval), 0) << interval << " fire " << i;
      if (i > 0) {
        EXPECT_EQ(fires[i] - fires[i - 1], interval);
      }
    }
  }
}

TEST(Timer, ALateFireIsFollowedByTheNextAnchorOnly) {
  FakeSystem system;
  system.clock.wallMs = 50'000;
  std::vector<std::int64_t> fires;
  Timer timer(system, 1000, [&] { fires.push_back(system.clock.wallMs); });
  system.DeliverNext(timer, 0);     // 51.004
  system.DeliverNext(timer, 3700);  // due 52.004, comes at 55.704
  const std::int64_t delay = system.DeliverNext(timer, 0);
  EXPECT_EQ(fires, (std::vector<std::int64_t>{51'004, 55'704, 56'004}));
  EXPECT_EQ(delay, 300);
}

TEST(Timer, ADayOfJitteredTicksShowsEverySecondOnce) {
  FakeSystem system;
  system.clock.wallMs = 1'700'000'000'000 + 517;
  struct Shown {
    std::int64_t wallMs;
    int second;
  };
  std::vector<Shown> shown;
  Timer timer(system, 1000, [&] { shown.push_back({system.clock.wallMs, system.clock.Now().Second}); });

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> jitter(0, 30);
  std::uniform_int_distribution<int> chance(0, 999);
  std::vector<std::int64_t> lateness;
  for (int i = 0; i < 86400; ++i) {
    std::int64_t late = jitter(random);
    if (chance(random) < 3) late += 200;
    if (i % 20000 == 19999) late += 2500;  // a stall longer than a second
    lateness.push_back(late);
    const std::int64_t delay = system.DeliverNext(timer, late);
    ASSERT_GT(delay, 0);
    ASSERT_LE(delay, 1000 + Timer::AnchorOffsetMs);
  }
  ASSERT_EQ(shown.size(), lateness.size());

  int longStalls = 0;
  for (std::size_t i = 1; i < shown.size(); ++i) {
    const std::int64_t secondsApart = shown[i].wallMs / 1000 - shown[i - 1].wallMs / 1000;
    if (lateness[i] > 1000) {
      ++longStalls;
      // Seconds were missed, but the fire shows the time it is now.
      EXPECT_EQ(secondsApart, 1 + lateness[i] / 1000) << "fire " << i;
    } else {
      ASSERT_EQ(secondsApart, 1) << "fire " << i;
      ASSERT_EQ(shown[i].second, (shown[i - 1].second + 1) % 60) << "fire " << i;
      // Within a few milliseconds of the second, and the jitter or stall of this fire only.
      ASSERT_EQ(Mod(shown[i].wallMs, 1000), Timer::AnchorOffsetMs + lateness[i]) << "fire " << i;
    }
    EXPECT_EQ(shown[i].second, static_cast<int>(Mod(shown[i].wallMs / 1000, 60)));
  }
  EXPECT_EQ(longStalls, 4);
}

TEST(Timer, AClockSetBackOrForwardKeepsTheDelayBounded) {
  for (const std::int64_t jump : {std::int64_t{-3'600'000}, std::int64_t{3'600'000}, std::int64_t{-997}}) {
    FakeSystem system;
    system.clock.wallMs = 10'000'000;
    std::vector<std::int64_t> fires;
    Timer timer(system, 1000, [&] { fires.push_back(system.clock.wallMs); });
    system.DeliverNext(timer, 0);
    system.clock.wallMs += jump + 321;
    const std::int64_t delay = system.DeliverNext(timer, 0);
    EXPECT_GT(delay, 0) << jump;
    EXPECT_LE(delay, 1000 + Timer::AnchorOffsetMs) << jump;
    EXPECT_EQ(Mod(fires.back(), 1000), Timer::AnchorOffsetMs) << jump;
  }
}

}  // namespace
