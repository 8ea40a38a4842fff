#include "platform/Timer.h"

#include <utility>

namespace platform {

namespace {

constexpr std::int64_t SecondUs = 1'000'000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::int64_t NextSecondAfter(std::int64_t wallUs) { return (FloorDiv(wallUs, SecondUs) + 1) * SecondUs; }

Timer::Timer(WindowSystem& system, std::function<void()> onTimer) : system_(system), onTimer_(std::move(onTimer)) {
  peer_ = system_.CreateTimerPeer(*this);
  Book(NextSecondAfter(system_.Clock().WallMicroseconds()));
}

Timer::~Timer() {
  if (enabled_ && peer_) peer_->Stop();
}

void Timer::Book(std::int64_t dueUs) {
  dueUs_ = dueUs;
  if (enabled_ && peer_) peer_->Start();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_)
    Book(NextSecondAfter(system_.Clock().WallMicroseconds()));
  else if (peer_)
    peer_->Stop();
}

void Timer::FireSoon() {
  if (!enabled_) return;
  std::int64_t now = system_.Clock().WallMicroseconds();
  if (now < dueUs_) Book(now);
}

bool Timer::Woken(std::int64_t nowUs) {
  if (!enabled_) return false;
  const std::int64_t next = NextSecondAfter(nowUs);
  if (nowUs < dueUs_ && dueUs_ <= next) {
    // The second has not turned yet: showing now would show the old one again.
    Book(dueUs_);
    return false;
  }
  // Due, late (a stall, a suspend, the clock set forward) or the clock set back past the
  // second booked: the next one is the second after now, whatever the clock did.
  Book(next);
  Fire();  // may destroy this timer: nothing after it
  return true;
}

void Timer::Fire() {
  // A fire already on its way when the timer was stopped is dropped, as a stopped timer sends none.
  if (!enabled_) return;
  system_.Guarded(onTimer_);
}

}  // namespace platform
