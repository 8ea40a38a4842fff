/*
 * Turns the alarm that platform::TimerQueue asks for into a kernel timer or, when no descriptor
 * could be made, an FLTK timeout. The queue hands its alarm to SetAlarm; once it is due, the event
 * loop calls OnReadable or OnTimeout, and both report back through AlarmWentOff.
 */
#include "platform/x11/X11Timer.h"

#include <algorithm>

#include <sys/timerfd.h>
#include <unistd.h>

#include <FL/Fl.H>

namespace platform::x11 {

namespace {

constexpr std::int64_t SecondUs = 1'000'000;

int MakeTimerFd() { return timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC); }

}  // namespace

X11TimerQueue::X11TimerQueue(const core::Clock& clock)
    : clock_(clock), fd_(MakeTimerFd()),
      queue_(clock, fd_ >= 0, [this](const TimerQueue::Alarm& alarm) { SetAlarm(alarm); }) {
  if (fd_ >= 0) Fl::add_fd(fd_, FL_READ, OnReadable, this);
}

X11TimerQueue::~X11TimerQueue() {
  if (fd_ >= 0) {
    // Unregistered before the close, or the event loop would go on polling a closed descriptor.
    Fl::remove_fd(fd_);
    close(fd_);
  }
  Fl::remove_timeout(OnTimeout, this);
}

void X11TimerQueue::SetAlarm(const TimerQueue::Alarm& alarm) {
  if (fd_ < 0) {
    Fl::remove_timeout(OnTimeout, this);
    if (alarm.Set)
      Fl::add_timeout(static_cast<double>(std::max<std::int64_t>(0, alarm.DueUs - clock_.WallMicroseconds())) / 1e6,
                      OnTimeout, this);
    return;
  }
  // Left all zero when no alarm is set, which disarms the timer.
  itimerspec value{};
  if (alarm.Set && alarm.DueUs <= 0) {
    value.it_value.tv_nsec = 1;  // long past, and not zero, which would disarm
  } else if (alarm.Set) {
    // DueUs 1'700'000'000'250'000 gives 1'700'000'000 s and 250'000'000 ns.
    value.it_value.tv_sec = static_cast<time_t>(alarm.DueUs / SecondUs);
    value.it_value.tv_nsec = static_cast<long>(alarm.DueUs % SecondUs) * 1000;
    if (alarm.EverySecond) value.it_interval.tv_sec = 1;
  }
  timerfd_settime(fd_, TFD_TIMER_ABSTIME, &value, nullptr);
}

void X11TimerQueue::OnReadable(int, void* data) {
  auto* self = static_cast<X11TimerQueue*>(data);
  std::uint64_t expirations = 0;
  // Reading also clears the readiness, which would otherwise wake the loop again at once; a failed
  // read reports zero expirations.
  if (read(self->fd_, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) expirations = 0;
  self->queue_.AlarmWentOff(expirations);
}

void X11TimerQueue::OnTimeout(void* data) { static_cast<X11TimerQueue*>(data)->queue_.AlarmWentOff(1); }

}  // namespace platform::x11
