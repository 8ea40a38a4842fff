#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/Bitmap.h"
#include "platform/Timer.h"
#include "platform/TimerQueue.h"
#include "platform/WindowSystem.h"

namespace {

using platform::Timer;
using platform::TimerQueue;

constexpr std::int64_t Second = 1'000'000;  // microseconds
constexpr std::int64_t Ms = 1000;

class TestClock final : public core::Clock {
 public:
  std::int64_t wallUs = 0;
  core::LocalTime Now() const override {
    const std::int64_t ms = wallUs / 1000 % 86400000;
    return core::LocalTime{static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                           static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
  }
  std::int64_t WallMicroseconds() const override { return wallUs; }
};

// A backend whose timers share one alarm through the queue, as the X backend's timerfd does,
// with the kernel's absolute alarm on the wall clock played by Run.
class AlarmSystem final : public platform::WindowSystem {
 public:
  class Peer final : public platform::TimerPeer {
   public:
    Peer(TimerQueue& queue, Timer& timer) : queue_(queue), timer_(timer) {}
    ~Peer() override { queue_.Disarm(timer_); }
    void Start() override { queue_.Arm(timer_); }
    void Stop() override { queue_.Disarm(timer_); }

   private:
    TimerQueue& queue_;
    Timer& timer_;
  };
  std::unique_ptr<platform::FormPeer> CreateFormPeer(platform::Form&) override { return nullptr; }
  std::unique_ptr<platform::TimerPeer> CreateTimerPeer(Timer& timer) override {
    return std::make_unique<Peer>(queue, timer);
  }
  platform::Rect MaximizedArea() override { return {0, 0, 1024, 768}; }
  std::optional<platform::Bitmap> CopyScreen(const platform::Rect&) override { return platform::Bitmap{}; }
  void Sync() override {}
  void ShowBox(BoxKind, const std::string&) override {}
  void Run() override {}
  void Quit() override {}
  const core::Clock& Clock() const override { return clock; }

  // The wall clock at true time t (microseconds), given its offset then.
  using Offset = std::int64_t (*)(std::int64_t trueUs);
  // From true time `from` to `to`: the alarm goes off once the wall clock has reached its due
  // time, and the program reads the clock `latencyUs` after that.
  void Run(std::int64_t from, std::int64_t to, Offset offset, std::int64_t latencyUs) {
    for (std::int64_t t = from; t < to; t += 10) {
      const std::int64_t wall = t + offset(t);
      if (!alarm.Set || wall < alarm.DueUs) continue;
      std::uint64_t expirations = 1;
      if (alarm.EverySecond) {
        expirations += static_cast<std::uint64_t>((wall - alarm.DueUs) / Second);
        alarm.DueUs += static_cast<std::int64_t>(expirations) * Second;
      } else {
        alarm = TimerQueue::Alarm{};
      }
      t += latencyUs;
      clock.wallUs = t + offset(t);
      ++wakeUps;
      queue.AlarmWentOff(expirations);
    }
  }

  TestClock clock;
  std::vector<TimerQueue::Alarm> alarmsSet;
  TimerQueue::Alarm alarm;  // the kernel's
  int wakeUps = 0;
  TimerQueue queue{clock, true, [this](const TimerQueue::Alarm& a) {
                     alarmsSet.push_back(a);
                     alarm = a;
                   }};
};

std::int64_t Unstepped(std::int64_t) { return 0; }
// A VM agent's steps: half a millisecond forward and back again, ten times a second.
std::int64_t StepsForward(std::int64_t t) { return (t / (100 * Ms)) % 2 ? 500 : 0; }
std::int64_t StepsBack(std::int64_t t) { return (t / (100 * Ms)) % 2 ? -500 : 0; }

TEST(TimerQueue, TimersOfOneSecondShareOneWakeUpAndTheAlarmIsSetOnceWhateverTheClockSteps) {
  struct Case {
    const char* what;
    AlarmSystem::Offset offset;
    std::int64_t latencyUs;
  } cases[] = {
      {"on time", Unstepped, 0},
      {"woken 80 us late", Unstepped, 80},
      {"the clock stepped 0.5 ms forward and back ten times a second", StepsForward, 80},
      {"the clock stepped 0.5 ms back and forward ten times a second", StepsBack, 80},
      {"stepped, woken 0.45 ms late", StepsBack, 450},
  };
  for (const Case& c : cases) {
    AlarmSystem system;
    const std::int64_t start = 1'700'000'000 * Second + 300 * Ms;
    system.clock.wallUs = start;
    std::vector<std::int64_t> ticks, dots;
    Timer tick(system, [&] { ticks.push_back(system.clock.wallUs); });
    Timer colon(system, [&] { dots.push_back(system.clock.wallUs); });
    system.Run(start, start + 20 * Second, c.offset, c.latencyUs);

    EXPECT_EQ(system.wakeUps, 20) << c.what;
    ASSERT_EQ(ticks.size(), 20u) << c.what;
    EXPECT_EQ(dots.size(), 20u) << c.what;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      // Each fire in the second it shows, never before it began.
      EXPECT_EQ(ticks[i] / Second, start / Second + 1 + static_cast<std::int64_t>(i)) << c.what << ", tick " << i;
      EXPECT_GE(ticks[i] % Second, 0) << c.what;
    }
    // Set once, at the first whole second, to go off every second: never set again.
    ASSERT_EQ(system.alarmsSet.size(), 1u) << c.what;
    EXPECT_EQ(system.alarmsSet[0], (TimerQueue::Alarm{true, start / Second * Second + Second, true})) << c.what;
  }
}

TEST(TimerQueue, AWakeUpBeforeTheSecondShowsNothingAndSetsTheAlarmOnceForIt) {
  // The alarm went off at the second, but the clock the program reads was set back 0.3 ms since
  // (or runs behind the alarm's): the second has not begun for it.
  AlarmSystem system;
  system.clock.wallUs = 41 * Second + 600 * Ms;
  int ticks = 0, dots = 0;
  Timer tick(system, [&] { ++ticks; });
  Timer colon(system, [&] { ++dots; });
  ASSERT_EQ(system.alarmsSet.size(), 1u);
  system.clock.wallUs = 42 * Second - 300;
  system.queue.AlarmWentOff(1);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(dots, 0);
  ASSERT_EQ(system.alarmsSet.size(), 2u);
  EXPECT_EQ(system.alarmsSet[1], (TimerQueue::Alarm{true, 42 * Second, true}));

  system.clock.wallUs = 42 * Second + 70;
  system.queue.AlarmWentOff(1);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(dots, 1);
  EXPECT_EQ(system.alarmsSet.size(), 2u);  // it goes on every second as set
  system.clock.wallUs = 43 * Second + 70;
  system.queue.AlarmWentOff(1);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(system.alarmsSet.size(), 2u);
}

TEST(TimerQueue, AWakeUpWhoseExpiryAStepBackUndidShowsEachSecondOnceAndKeepsTheAlarmRight) {
  // The alarm went off at 42 s, and the clock was stepped back 0.5 ms before the program read
  // the alarm: the kernel finds it due again at 42 s and reads no expiration. By the time the
  // program reads the clock, the next step has or has not set it forward again.
  struct Case {
    const char* what;
    std::int64_t readUs;                 // the clock the timers read at that wake-up
    std::size_t shownAtOnce;             // ticks of that wake-up
    TimerQueue::Alarm alarmAfter;        // what the kernel's alarm is set to then
    std::size_t alarmsSet;               // since the start, the first included
    std::vector<std::int64_t> shown;     // the seconds shown, the alarm gone off twice more
  } cases[] = {
      {"the second not begun yet: nothing shown, the kernel's alarm for 42 s left as it is", 42 * Second - 350, 0,
       TimerQueue::Alarm{true, 42 * Second, true}, 1, {42, 43}},
      {"stepped forward again: 42 shown, and the alarm set for 43 s", 42 * Second + 105, 1,
       TimerQueue::Alarm{true, 43 * Second, true}, 2, {42, 43, 44}},
  };
  for (const Case& c : cases) {
    AlarmSystem system;
    system.clock.wallUs = 41 * Second + 600 * Ms;
    std::vector<std::int64_t> ticks, dots;
    Timer tick(system, [&] { ticks.push_back(system.clock.wallUs / Second); });
    Timer colon(system, [&] { dots.push_back(system.clock.wallUs / Second); });
    system.clock.wallUs = c.readUs;
    system.queue.AlarmWentOff(0);
    EXPECT_EQ(ticks.size(), c.shownAtOnce) << c.what;
    EXPECT_EQ(dots.size(), c.shownAtOnce) << c.what;
    EXPECT_EQ(system.alarm, c.alarmAfter) << c.what;
    // The kernel's alarm goes off at the second it holds, and each second after: each second
    // shows once, none before it began, and the alarm is not set again.
    for (std::int64_t second = c.alarmAfter.DueUs; second < c.alarmAfter.DueUs + 2 * Second; second += Second) {
      system.clock.wallUs = second + 80;
      system.queue.AlarmWentOff(1);
    }
    EXPECT_EQ(ticks, c.shown) << c.what;
    EXPECT_EQ(dots, c.shown) << c.what;
    EXPECT_EQ(system.alarmsSet.size(), c.alarmsSet) << c.what;
  }
}

TEST(TimerQueue, AStoppedTimerAndOneDueSoonerSetTheAlarmForWhatIsLeft) {
  AlarmSystem system;
  system.clock.wallUs = 7 * Second + 250 * Ms;
  Timer tick(system, [] {});
  Timer other(system, [] {});
  other.FireSoon();  // due now, not on a whole second: goes off once
  EXPECT_EQ(system.alarmsSet.back(), (TimerQueue::Alarm{true, 7 * Second + 250 * Ms, false}));
  system.clock.wallUs += 30;
  system.queue.AlarmWentOff(1);
  EXPECT_EQ(system.alarmsSet.back(), (TimerQueue::Alarm{true, 8 * Second, true}));
  const std::size_t set = system.alarmsSet.size();
  tick.SetEnabled(false);  // the other still books the same second
  EXPECT_EQ(system.alarmsSet.size(), set);
  other.SetEnabled(false);
  EXPECT_EQ(system.alarmsSet.back(), TimerQueue::Alarm{});
  EXPECT_FALSE(system.queue.AnyArmed());
}

TEST(TimerQueue, AClockSetBackMoreThanASecondWakesTheTimersAfterTheLoopsSleep) {
  AlarmSystem system;
  system.clock.wallUs = 100 * Second + 500 * Ms;
  std::vector<std::int64_t> shown;
  Timer tick(system, [&] { shown.push_back(system.clock.wallUs / Second); });
  system.clock.wallUs = 90 * Second + 200 * Ms;  // the alarm for 101 s is far ahead now
  system.queue.CheckClock();
  EXPECT_EQ(shown, (std::vector<std::int64_t>{90}));
  EXPECT_EQ(system.alarmsSet.back(), (TimerQueue::Alarm{true, 91 * Second, true}));
  system.queue.CheckClock();  // a second not yet turned: nothing
  EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
