#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "platform/Timer.h"
#include "platform/TimerQueue.h"
#include "platform/WindowSystem.h"

namespace platform::x11 {

// Every timer of the program on one timerfd of the real-time clock (platform::TimerQueue decides
// what it is set to), armed at microsecond resolution with an absolute due time, with a
// one-second interval for a whole second. Without a timerfd it falls back to one toolkit timeout.
class X11TimerQueue {
 public:
  explicit X11TimerQueue(const core::Clock& clock);
  ~X11TimerQueue();
  X11TimerQueue(const X11TimerQueue&) = delete;
  X11TimerQueue& operator=(const X11TimerQueue&) = delete;

  void Arm(Timer& timer) { queue_.Arm(timer); }
  void Disarm(Timer& timer) { queue_.Disarm(timer); }

  // How long the event loop may sleep while a timer is armed.
  static constexpr double LongestSleepSeconds = TimerQueue::LongestSleepSeconds;
  bool AnyArmed() const { return queue_.AnyArmed(); }
  // After the event loop woke (see TimerQueue::CheckClock).
  void CheckClock() { queue_.CheckClock(); }

 private:
  static void OnReadable(int fd, void* data);
  static void OnTimeout(void* data);
  void SetAlarm(const TimerQueue::Alarm& alarm);

  const core::Clock& clock_;
  int fd_ = -1;
  TimerQueue queue_;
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
