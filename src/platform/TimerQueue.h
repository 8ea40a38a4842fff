#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Clock.h"
#include "platform/Timer.h"

namespace platform {

// The armed timers of a backend that keeps one alarm on the wall clock for all of them: the
// alarm is set for the earliest due time, so timers due at the same second share one wake-up. A
// due time on a whole second sets an alarm that goes off every second after it (where the
// backend's alarm can repeat), so a clock that ticks each second leaves it alone. The timers due
// at a wake-up are woken one after another, and the alarm is set for what they booked, once:
// never for one of them still to be woken, whose due time has passed. An absolute alarm on the
// wall clock stays on it when the system time is set (set forward, it goes off at once; set back
// by less than a second, at the wall second booked), so a step wakes nothing; a clock set back
// further is caught by CheckClock after the event loop's sleep, which lasts at most
// LongestSleepSeconds while a timer is armed.
class TimerQueue {
 public:
  struct Alarm {
    bool Set = false;
    std::int64_t DueUs = 0;    // wall time, microseconds
    bool EverySecond = false;  // and again each whole second after it
    bool operator==(const Alarm&) const = default;
  };
  // setAlarm sets the backend's alarm (Set false: no alarm); repeats: it can go off every second.
  TimerQueue(const core::Clock& clock, bool repeats, std::function<void(const Alarm&)> setAlarm);
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  // (Re)books the timer at its due time.
  void Arm(Timer& timer);
  void Disarm(Timer& timer);
  bool AnyArmed() const { return !armed_.empty(); }

  // How long the event loop may sleep while a timer is armed.
  static constexpr double LongestSleepSeconds = 2.0;
  // The alarm went off `expirations` times since it was set or last went off: the timers are woken.
  void AlarmWentOff(std::uint64_t expirations);
  // After the event loop woke: a due time more than a second ahead means the clock was set back
  // past it, and the timers are woken to book their second again.
  void CheckClock();

 private:
  // Each timer reads the time itself: a handler before it may have run a while, or a nested
  // loop (a message box) may have woken it already. Handlers may stop or destroy timers.
  void WakeAll();
  // The alarm set for the earliest due time, unless it already is.
  void SetAlarm();

  const core::Clock& clock_;
  const bool repeats_;
  std::function<void(const Alarm&)> setAlarm_;
  std::vector<Timer*> armed_;
  // While timers are woken: those due that are still to be woken (the innermost wake-up's).
  std::vector<Timer*>* toWake_ = nullptr;
  Alarm alarm_;
};

}  // namespace platform
