#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/WindowSystem.h"

namespace platform {

// A window timer that fires once a second, at the wall-clock second (as close after it as the
// backend wakes), or at once when asked. Nothing it shows can change between two seconds, so it
// never wakes in between. Each fire books the next second before the handler runs: a message
// box the handler opens runs a nested loop in which the timer keeps firing. A late wake-up
// fires once and books the second after it, never a burst of the missed ones.
class Timer {
 public:
  Timer(WindowSystem& system, std::function<void()> onTimer);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  bool Enabled() const { return enabled_; }
  // Enabling books the next whole second.
  void SetEnabled(bool enabled);
  // The next fire as soon as the event loop runs, instead of at the next second.
  void FireSoon();

  // For the backends: the wall time (microseconds) the timer is due at. The backend wakes the
  // timer then, and soon after the system time is set back before it.
  std::int64_t DueMicroseconds() const { return dueUs_; }
  // The backend woke at wall time nowUs. A wake-up before the second turned sleeps the rest
  // (re-armed), a due or late one fires, and so does one that finds the clock set back before
  // the second booked: each fire shows the time it is now. True when it fired; the handler may
  // have destroyed the timer.
  bool Woken(std::int64_t nowUs);
  // Runs the handler in the error boundary (a stopped timer's fire is dropped).
  void Fire();

 private:
  void Book(std::int64_t dueUs);

  WindowSystem& system_;
  bool enabled_ = true;
  std::int64_t dueUs_ = 0;
  std::function<void()> onTimer_;
  std::unique_ptr<TimerPeer> peer_;
};

// The first whole second of the wall clock after wallUs (microseconds).
std::int64_t NextSecondAfter(std::int64_t wallUs);

}  // namespace platform
