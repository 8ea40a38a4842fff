// Child processes (the help viewer) waited for through the event loop: a pidfd becomes readable
// when the child ends, so the clock is never blocked and no zombie is left behind. Where the
// kernel has no pidfd the child is polled a few times a second until it ends.
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <list>

#include "platform/x11/X11System.h"

#include <FL/Fl.H>

namespace platform::x11 {

namespace {

constexpr double PollSeconds = 0.25;

struct Watch {
  WindowSystem* System;
  pid_t Pid;
  int Fd;  // -1: polled
  std::function<void(int)> OnExit;
};

std::list<Watch>& Watches() {
  static std::list<Watch> watches;
  return watches;
}

void Check(Watch* watch);

void OnReadable(int, void* data) { Check(static_cast<Watch*>(data)); }
void OnPoll(void* data) { Check(static_cast<Watch*>(data)); }

void Check(Watch* watch) {
  int status = 0;
  pid_t done = waitpid(watch->Pid, &status, WNOHANG);
  if (done == 0) {
    if (watch->Fd < 0) Fl::repeat_timeout(PollSeconds, OnPoll, watch);
    return;
  }
  if (done < 0) status = 0x7f00;  // reaped elsewhere: no status to tell, taken as a failure
  if (watch->Fd >= 0) {
    Fl::remove_fd(watch->Fd);
    close(watch->Fd);
  }
  // Off the list before the handler runs: it may show a message box with a loop of its own.
  std::function<void(int)> onExit = std::move(watch->OnExit);
  WindowSystem* system = watch->System;
  Watches().remove_if([watch](const Watch& w) { return &w == watch; });
  system->Guarded([&] { onExit(status); });
}

}  // namespace

void X11WindowSystem::WatchChild(int pid, std::function<void(int status)> onExit) {
  Watch& watch = Watches().emplace_back(Watch{this, pid, -1, std::move(onExit)});
#ifdef SYS_pidfd_open
  watch.Fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
  if (watch.Fd >= 0)
    Fl::add_fd(watch.Fd, FL_READ, OnReadable, &watch);
  else
    Fl::add_timeout(PollSeconds, OnPoll, &watch);
}

}  // namespace platform::x11
