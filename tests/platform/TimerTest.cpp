#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/Bitmap.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"

namespace {

using platform::Timer;

constexpr std::int64_t Second = 1'000'000;  // microseconds
constexpr std::int64_t Ms = 1000;

// Wall clock of a day from the epoch, without a time zone, in microseconds.
class SteppedClock final : public core::Clock {
 public:
  std::int64_t wallUs = 0;
  core::LocalTime Now() const override {
    const std::int64_t ms = ((wallUs / 1000 % 86400000) + 86400000) % 86400000;
    return core::LocalTime{static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                           static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
  }
  std::int64_t WallMicroseconds() const override { return wallUs; }
};

class RecordingTimerPeer final : public platform::TimerPeer {
 public:
  RecordingTimerPeer(std::vector<std::string>& log, Timer& timer) : log_(log), timer_(timer) {}
  void Start() override { log_.push_back("Start(" + std::to_string(timer_.DueMicroseconds()) + ")"); }
  void Stop() override { log_.push_back("Stop"); }

 private:
  std::vector<std::string>& log_;
  Timer& timer_;
};

class FakeSystem final : public platform::WindowSystem {
 public:
  std::unique_ptr<platform::FormPeer> CreateFormPeer(platform::Form&) override { return nullptr; }
  std::unique_ptr<platform::TimerPeer> CreateTimerPeer(Timer& timer) override {
    return std::make_unique<RecordingTimerPeer>(log, timer);
  }
  platform::Rect MaximizedArea() override { return {0, 0, 1024, 768}; }
  std::optional<platform::Bitmap> CopyScreen(const platform::Rect&) override { return platform::Bitmap{}; }
  void Sync() override {}
  void ShowMessage(const std::string& text) override { log.push_back("Message(" + text + ")"); }
  void ShowError(const std::string& text) override { log.push_back("Error(" + text + ")"); }
  void Run() override {}
  void Quit() override {}
  const core::Clock& Clock() const override { return clock; }

  // What a backend does: wake the timer at its due time plus however late (or, negative,
  // early) the wake-up comes. True when it fired.
  bool WakeAt(Timer& timer, std::int64_t lateUs) {
    clock.wallUs = timer.DueMicroseconds() + lateUs;
    return timer.Woken(clock.wallUs);
  }

  SteppedClock clock;
  std::vector<std::string> log;
};

std::int64_t Mod(std::int64_t a, std::int64_t b) { return ((a % b) + b) % b; }

TEST(NextSecondAfter, Examples) {
  struct Case {
    std::int64_t wallUs, next;
  } cases[] = {
      {0, Second},
      {1, Second},
      {999'999, Second},
      {Second, 2 * Second},  // on the second: the next one
      {1'700'000'000'123'456, 1'700'000'001'000'000},
      {-1, 0},  // before the epoch
      {-Second, 0},
      {-Second - 1, -Second},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::NextSecondAfter(c.wallUs), c.next) << c.wallUs;
}

TEST(Timer, BooksTheNextSecondAndStartsAndStopsItsPeerOnlyOnChange) {
  FakeSystem system;
  system.clock.wallUs = 41 * Second + 250 * Ms;
  {
    Timer timer(system, [] {});
    EXPECT_EQ(timer.DueMicroseconds(), 42 * Second);
    timer.SetEnabled(true);
    timer.SetEnabled(false);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    system.clock.wallUs = 45 * Second + 1;
    timer.SetEnabled(true);
    EXPECT_EQ(timer.DueMicroseconds(), 46 * Second);
    EXPECT_EQ(system.log, (std::vector<std::string>{"Start(42000000)", "Stop", "Start(46000000)"}));
  }
  EXPECT_EQ(system.log.back(), "Stop");
}

TEST(Timer, FireRunsTheHandlerInTheErrorBoundary) {
  FakeSystem system;
  int runs = 0;
  Timer timer(system, [&] {
    ++runs;
    throw std::runtime_error("tick failed");
  });
  timer.Fire();
  EXPECT_TRUE(system.WakeAt(timer, 0));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(system.log, (std::vector<std::string>{"Start(1000000)", "Error(tick failed)", "Start(2000000)",
                                                  "Error(tick failed)"}));

  timer.SetEnabled(false);
  timer.Fire();  // already on its way when stopped
  EXPECT_FALSE(timer.Woken(system.clock.wallUs + 5 * Second));
  EXPECT_EQ(runs, 2);
}

TEST(Timer, EachWakeUpFiresOnceAndBooksTheSecondAfterIt) {
  struct Case {
    const char* what;
    std::int64_t lateUs;      // after the second booked (10 s)
    bool fires;
    std::int64_t nextDueUs;
  } cases[] = {
      {"on the second", 0, true, 11 * Second},
      {"80 us late", 80, true, 11 * Second},
      {"late by most of a second", 999'999, true, 11 * Second},
      {"a stall of 3.7 s", 3'700'000, true, 14 * Second},
      {"a microsecond early: sleeps the rest", -1, false, 10 * Second},
      {"half a second early", -500'000, false, 10 * Second},
  };
  for (const Case& c : cases) {
    FakeSystem system;
    system.clock.wallUs = 9 * Second + 3;
    int runs = 0;
    Timer timer(system, [&] { ++runs; });
    ASSERT_EQ(timer.DueMicroseconds(), 10 * Second);
    EXPECT_EQ(system.WakeAt(timer, c.lateUs), c.fires) << c.what;
    EXPECT_EQ(runs, c.fires ? 1 : 0) << c.what;
    EXPECT_EQ(timer.DueMicroseconds(), c.nextDueUs) << c.what;
    EXPECT_EQ(system.log.back(), "Start(" + std::to_string(c.nextDueUs) + ")") << c.what << ": re-armed";
  }
}

TEST(Timer, TheNextFireIsBookedBeforeTheHandlerRuns) {
  // A message box in the handler runs a nested loop, in which the timer must keep firing.
  FakeSystem system;
  std::vector<std::int64_t> dueWhileRunning;
  Timer* self = nullptr;
  Timer timer(system, [&] { dueWhileRunning.push_back(self->DueMicroseconds()); });
  self = &timer;
  system.WakeAt(timer, 20);
  EXPECT_EQ(dueWhileRunning, (std::vector<std::int64_t>{2 * Second}));
}

TEST(Timer, FireSoonBringsTheNextFireForwardToNow) {
  FakeSystem system;
  system.clock.wallUs = 7 * Second + 300 * Ms;
  int runs = 0;
  Timer timer(system, [&] { ++runs; });
  timer.FireSoon();
  EXPECT_EQ(timer.DueMicroseconds(), 7 * Second + 300 * Ms);
  system.clock.wallUs += 40;
  EXPECT_TRUE(timer.Woken(system.clock.wallUs));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(timer.DueMicroseconds(), 8 * Second);  // and then at the second again

  timer.SetEnabled(false);
  timer.FireSoon();  // a stopped timer stays stopped
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(system.log.back(), "Stop");
}

TEST(Timer, AClockSetBackPastTheSecondBookedFiresAtOnceAndASmallerStepWaits) {
  struct Case {
    std::int64_t stepUs;  // applied at 10.400 s, the timer booked for 11 s
    bool fires;
    std::int64_t nextDueUs;
  } cases[] = {
      {-3600 * Second, true, 10 * Second - 3600 * Second + Second},
      {-700 * Ms, true, 10 * Second},  // now 9.700: the shown second 10 is ahead of the clock
      {-400 * Ms, false, 11 * Second},  // now 10.000: still second 10
      {-300 * Ms, false, 11 * Second},
      {+3600 * Second, true, 3611 * Second},
  };
  for (const Case& c : cases) {
    FakeSystem system;
    system.clock.wallUs = 10 * Second + 400 * Ms;
    std::vector<int> shown;
    Timer timer(system, [&] { shown.push_back(system.clock.Now().Second); });
    system.clock.wallUs += c.stepUs;
    // Woken as the real backend wakes its timers when the time is set.
    EXPECT_EQ(timer.Woken(system.clock.wallUs), c.fires) << c.stepUs;
    EXPECT_EQ(timer.DueMicroseconds(), c.nextDueUs) << c.stepUs;
    if (c.fires) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], static_cast<int>(Mod((system.clock.wallUs - Mod(system.clock.wallUs, Second)) / Second, 60)))
          << c.stepUs;
    }
  }
}

// A day of wake-ups as a loaded machine delivers them: late by a jitter of up to 3 ms, now and
// then 200 ms late, early (as an imprecise timer would), stalled for seconds, and the clock
// stepped back and forward. Every fire shows the second it is, and between two fires that
// nothing disturbed the shown second goes up by exactly one: none skipped, none shown twice.
TEST(Timer, ADayOfJitteredWakeUpsShowsEverySecondOnce) {
  FakeSystem system;
  system.clock.wallUs = 1'700'000'000'000'000 + 517'000;
  struct Shown {
    std::int64_t wallUs;
    bool disturbed;
  };
  std::vector<Shown> shown;
  bool disturbed = false;
  Timer timer(system, [&] {
    shown.push_back({system.clock.wallUs, disturbed});
    disturbed = false;
  });

  std::mt19937 random(20241221);
  std::uniform_int_distribution<int> jitter(0, 3000);
  std::uniform_int_distribution<int> chance(0, 9999);
  int earlyWakes = 0, stalls = 0, steps = 0;
  for (int i = 0; i < 86400; ++i) {
    const int roll = chance(random);
    if (roll < 20) {  // early: sleeps the rest, then comes on time
      ++earlyWakes;
      ASSERT_FALSE(system.WakeAt(timer, -jitter(random) - 1));
    } else if (roll < 23) {  // a stall or a suspend
      ++stalls;
      disturbed = true;
      system.clock.wallUs = timer.DueMicroseconds() + 2500 * Ms;
      ASSERT_TRUE(timer.Woken(system.clock.wallUs));
      continue;
    } else if (roll < 26) {  // the clock set back or forward by up to a minute, at some phase
      ++steps;
      disturbed = true;
      system.clock.wallUs += (roll % 2 ? 1 : -1) * (jitter(random) * 20'000 + 1);
      timer.Woken(system.clock.wallUs);
      continue;
    }
    std::int64_t late = jitter(random);
    if (roll < 60) late += 200 * Ms;
    const std::int64_t due = timer.DueMicroseconds();
    ASSERT_GT(due, system.clock.wallUs - 1) << "fire " << i;
    ASSERT_LE(due - system.clock.wallUs, Second) << "fire " << i;
    ASSERT_TRUE(system.WakeAt(timer, late)) << "fire " << i;
  }
  EXPECT_GT(earlyWakes, 0);
  EXPECT_GT(stalls, 0);
  EXPECT_GT(steps, 0);

  int checked = 0;
  for (std::size_t i = 1; i < shown.size(); ++i) {
    if (shown[i].disturbed) continue;
    ASSERT_EQ(shown[i].wallUs / Second - shown[i - 1].wallUs / Second, 1) << "fire " << i;
    ++checked;
  }
  EXPECT_GT(checked, 86000);
}

}  // namespace
