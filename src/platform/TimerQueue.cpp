#include "platform/TimerQueue.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace platform {

namespace {

constexpr std::int64_t SecondUs = 1'000'000;

bool Contains(const std::vector<Timer*>& timers, const Timer* timer) {
  return std::find(timers.begin(), timers.end(), timer) != timers.end();
}

}  // namespace

TimerQueue::TimerQueue(const core::Clock& clock, bool repeats, std::function<void(const Alarm&)> setAlarm)
    : clock_(clock), repeats_(repeats), setAlarm_(std::move(setAlarm)) {}

void TimerQueue::Arm(Timer& timer) {
  if (!Contains(armed_, &timer)) armed_.push_back(&timer);
  SetAlarm();
}

void TimerQueue::Disarm(Timer& timer) {
  std::erase(armed_, &timer);
  if (toWake_) std::erase(*toWake_, &timer);
  SetAlarm();
}

void TimerQueue::SetAlarm() {
  Alarm wanted;
  std::int64_t due = std::numeric_limits<std::int64_t>::max();
  for (Timer* timer : armed_)
    if (!toWake_ || !Contains(*toWake_, timer)) {
      due = std::min(due, timer->DueMicroseconds());
      wanted.Set = true;
    }
  if (wanted.Set) {
    wanted.DueUs = due;
    wanted.EverySecond = repeats_ && due > 0 && due % SecondUs == 0;
  }
  // Nothing left to book while the timers due are woken: the last of them sets it.
  if (!wanted.Set && toWake_ && !toWake_->empty()) return;
  if (wanted == alarm_) return;
  alarm_ = wanted;
  setAlarm_(alarm_);
}

void TimerQueue::AlarmWentOff(std::uint64_t expirations) {
  if (expirations > 0 && alarm_.EverySecond) {
    // It goes on: next at the whole second after the last one it went off at.
    alarm_.DueUs += static_cast<std::int64_t>(expirations) * SecondUs;
  } else if (expirations > 0) {
    alarm_ = Alarm{};
  }
  WakeAll();
}

void TimerQueue::CheckClock() {
  const std::int64_t now = clock_.WallMicroseconds();
  for (Timer* timer : armed_)
    if (timer->DueMicroseconds() > now + SecondUs) {
      WakeAll();
      return;
    }
}

void TimerQueue::WakeAll() {
  const std::vector<Timer*> woken = armed_;
  std::vector<Timer*> toWake;
  const std::int64_t now = clock_.WallMicroseconds();
  for (Timer* timer : woken)
    if (timer->DueMicroseconds() <= now) toWake.push_back(timer);
  // A wake-up inside a handler (a message box's loop) wakes every timer: the one around it
  // need not hold any back.
  std::vector<Timer*>* outer = toWake_;
  if (outer) outer->clear();
  toWake_ = &toWake;
  for (Timer* timer : woken) {
    if (!Contains(armed_, timer)) continue;
    std::erase(toWake, timer);
    timer->Woken(clock_.WallMicroseconds());
  }
  toWake_ = outer;
  SetAlarm();
}

}  // namespace platform
