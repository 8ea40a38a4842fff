#pragma once
#include <cstdint>
#include <vector>

#include "core/Clock.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"

namespace platform::x11 {

// Every timer of the program on one timerfd of the real-time clock, armed at microsecond
// resolution for the earliest timer's due time: timers due at the same second share one
// wake-up. A due time on a whole second arms it with a one-second interval, so a clock that
// ticks each second leaves it alone. The kernel keeps an absolute real-time timer on the wall
// clock when the system time is set: set forward, it expires at once; set back by less than a
// second, it expires at the wall second booked. A clock set back further is caught by the
// event loop's sleep, which never lasts longer than LongestSleepSeconds while a timer is armed
// (CheckClock). Without a timerfd it falls back to one toolkit timeout.
class X11TimerQueue {
 public:
  explicit X11TimerQueue(const core::Clock& clock);
  ~X11TimerQueue();
  X11TimerQueue(const X11TimerQueue&) = delete;
  X11TimerQueue& operator=(const X11TimerQueue&) = delete;

  // (Re)books the timer at its due time.
  void Arm(Timer& timer);
  void Disarm(Timer& timer);

  // How long the event loop may sleep while a timer is armed.
  static constexpr double LongestSleepSeconds = 2.0;
  bool AnyArmed() const { return !armed_.empty(); }
  // After the event loop woke: a due time more than a second ahead means the clock was set
  // back past it, and the timers are woken to book their second again.
  void CheckClock();

 private:
  static void OnReadable(int fd, void* data);
  static void OnTimeout(void* data);
  void Dispatch();
  // The timerfd (or the timeout) set for the earliest due time, unless it already is.
  void Rearm();

  const core::Clock& clock_;
  int fd_ = -1;
  std::vector<Timer*> armed_;
  bool set_ = false;  // the timerfd is set to expire next at setUs_
  bool periodic_ = false;  // and again every second after it
  std::int64_t setUs_ = 0;
};

// One timer in the queue.
class X11TimerPeer final : public TimerPeer {
 public:
  X11TimerPeer(X11TimerQueue& queue, Timer& timer) : queue_(queue), timer_(timer) {}
  ~X11TimerPeer() override { queue_.Disarm(timer_); }
  void Start() override { queue_.Arm(timer_); }
  void Stop() override { queue_.Disarm(timer_); }

 private:
  X11TimerQueue& queue_;
  Timer& timer_;
};

}  // namespace platform::x11
