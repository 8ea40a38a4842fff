#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/WindowSystem.h"

namespace platform {

// A window timer. Its fires keep the interval, with the phase anchored a few milliseconds after
// the wall-clock second so that a once-per-second display never skips or doubles a second.
// At most one fire is pending; a late fire is followed by the next anchor, never a burst.
class Timer {
 public:
  Timer(WindowSystem& system, int intervalMs, std::function<void()> onTimer);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  int Interval() const { return interval_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Called by the backend when the timer is due: runs the handler in the error boundary.
  void Fire();
  // Milliseconds from wallMs to this timer's next anchor point.
  std::int64_t DelayFrom(std::int64_t wallMs) const;

  static constexpr int AnchorOffsetMs = 4;

 private:
  WindowSystem& system_;
  int interval_;
  bool enabled_ = true;
  std::function<void()> onTimer_;
  std::unique_ptr<TimerPeer> peer_;
};

// Pure schedule: delay from wallMs to the next point k*interval + offset after a whole
// second (interval divides or exceeds 1000 ms; larger intervals anchor to whole seconds).
std::int64_t NextAnchorDelay(std::int64_t wallMs, int intervalMs, int offsetMs);

}  // namespace platform
