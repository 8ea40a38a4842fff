#include "platform/x11/X11Timer.h"

#include <algorithm>
#include <limits>

#include <sys/timerfd.h>
#include <unistd.h>

#include <FL/Fl.H>

namespace platform::x11 {

namespace {

constexpr std::int64_t SecondUs = 1'000'000;

bool OnWholeSecond(std::int64_t wallUs) { return wallUs > 0 && wallUs % SecondUs == 0; }

itimerspec AbsoluteTime(std::int64_t wallUs) {
  itimerspec value{};
  if (wallUs <= 0) {
    value.it_value.tv_nsec = 1;  // long past, and not zero, which would disarm
    return value;
  }
  value.it_value.tv_sec = static_cast<time_t>(wallUs / SecondUs);
  value.it_value.tv_nsec = static_cast<long>(wallUs % SecondUs) * 1000;
  if (OnWholeSecond(wallUs)) value.it_interval.tv_sec = 1;
  return value;
}

}  // namespace

X11TimerQueue::X11TimerQueue(const core::Clock& clock) : clock_(clock) {
  fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ >= 0) Fl::add_fd(fd_, FL_READ, OnReadable, this);
}

X11TimerQueue::~X11TimerQueue() {
  if (fd_ >= 0) {
    Fl::remove_fd(fd_);
    close(fd_);
  }
  Fl::remove_timeout(OnTimeout, this);
}

void X11TimerQueue::Arm(Timer& timer) {
  if (std::find(armed_.begin(), armed_.end(), &timer) == armed_.end()) armed_.push_back(&timer);
  Rearm();
}

void X11TimerQueue::Disarm(Timer& timer) {
  armed_.erase(std::remove(armed_.begin(), armed_.end(), &timer), armed_.end());
  Rearm();
}

void X11TimerQueue::Rearm() {
  std::int64_t due = std::numeric_limits<std::int64_t>::max();
  for (Timer* timer : armed_) due = std::min(due, timer->DueMicroseconds());
  const bool any = !armed_.empty();
  if (fd_ < 0) {
    Fl::remove_timeout(OnTimeout, this);
    if (any)
      Fl::add_timeout(static_cast<double>(std::max<std::int64_t>(0, due - clock_.WallMicroseconds())) / 1e6, OnTimeout,
                      this);
    return;
  }
  if (any == set_ && (!any || due == setUs_)) return;
  itimerspec value = any ? AbsoluteTime(due) : itimerspec{};
  timerfd_settime(fd_, TFD_TIMER_ABSTIME, &value, nullptr);
  set_ = any;
  periodic_ = any && OnWholeSecond(due);
  setUs_ = due;
}

void X11TimerQueue::CheckClock() {
  if (armed_.empty()) return;
  const std::int64_t now = clock_.WallMicroseconds();
  for (Timer* timer : armed_)
    if (timer->DueMicroseconds() > now + SecondUs) {
      Dispatch();
      return;
    }
}

void X11TimerQueue::OnReadable(int, void* data) {
  auto* self = static_cast<X11TimerQueue*>(data);
  std::uint64_t expirations = 0;
  if (read(self->fd_, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) expirations = 0;
  if (self->periodic_ && expirations > 0) {
    // The interval goes on: the next expiry is the whole second after the last one missed.
    self->setUs_ += static_cast<std::int64_t>(expirations) * SecondUs;
  } else if (expirations > 0) {
    self->set_ = false;
  }
  self->Dispatch();
}

void X11TimerQueue::OnTimeout(void* data) { static_cast<X11TimerQueue*>(data)->Dispatch(); }

void X11TimerQueue::Dispatch() {
  // Each timer reads the time itself: a handler before it may have run a while, or a nested
  // loop (a message box) may have woken it already. Handlers may stop or destroy timers.
  std::vector<Timer*> woken = armed_;
  for (Timer* timer : woken)
    if (std::find(armed_.begin(), armed_.end(), timer) != armed_.end()) timer->Woken(clock_.WallMicroseconds());
  Rearm();
}

}  // namespace platform::x11
