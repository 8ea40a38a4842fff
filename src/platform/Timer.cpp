#include "platform/Timer.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

Timer::Timer(WindowSystem& system, int intervalMs, std::function<void()> onTimer)
    : system_(system), interval_(intervalMs), onTimer_(std::move(onTimer)) {
  peer_ = system_.CreateTimerPeer(*this);
  if (enabled_ && peer_) peer_->Start();
}

Timer::~Timer() {
  if (enabled_ && peer_) peer_->Stop();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!peer_) return;
  if (enabled_)
    peer_->Start();
  else
    peer_->Stop();
}

void Timer::Fire() {
  // A fire already on its way when the timer was stopped is dropped, as a stopped timer sends none.
  if (!enabled_) return;
  system_.Guarded(onTimer_);
}

std::int64_t Timer::DelayFrom(std::int64_t wallMs) const {
  return NextAnchorDelay(wallMs, interval_, AnchorOffsetMs);
}

// Anchor points are whole seconds + offset + k * interval, restarting each second. The search
// starts offset ms after wallMs: a wake-up up to offset ms early (or in the first offset ms of the
// second) is taken as the fire of the anchor it belongs to, so the next fire goes to the
// following anchor and a second is never shown twice. Only the next point counts, so a late
// fire is followed by one fire at the next anchor, never a burst of the missed ones, and the
// delay stays within (offset, max(interval, 1000) + offset] whatever the clock did.
// Intervals above 1000 ms fire at whole seconds + offset, the first one more than
// interval - 1000 ms ahead, which keeps whole-second intervals exact.
std::int64_t NextAnchorDelay(std::int64_t wallMs, int intervalMs, int offsetMs) {
  const std::int64_t interval = std::max(intervalMs, 1);
  const std::int64_t offset = std::clamp(offsetMs, 0, 999);
  const std::int64_t lead = interval > 1000 ? interval - 1000 : 0;
  const std::int64_t from = wallMs + lead;  // anchors (less their offset) must lie after this

  const std::int64_t second = FloorDiv(from, 1000) * 1000;
  std::int64_t next = second + 1000;
  if (interval < 1000) {
    const std::int64_t step = (from - second) / interval + 1;
    if (step * interval < 1000) next = second + step * interval;
  }
  return next + offset - wallMs;
}

}  // namespace platform
