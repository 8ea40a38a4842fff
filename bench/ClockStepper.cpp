// Steps the system clock as a VM agent does, for the stepped part of bench/run-all:
//   clock-stepper check                     exit 0 when this process may step the clock
//   clock-stepper run [--step S] [--rate N] steps by +S and -S seconds in turn, N steps a second
//                                           (default 0.0005 and 10), until SIGTERM, SIGINT,
//                                           SIGHUP or its parent's end
// Each step is one adjtimex offset (ADJ_SETOFFSET), not a read and a set, so the steps add up to
// nothing; the clock is stepped back before it exits. A step is at most half a millisecond:
// every process of the machine sees it.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/timex.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr long LargestStepNs = 500'000;

bool StepBy(long nanoseconds) {
  timex adjustment{};
  adjustment.modes = ADJ_SETOFFSET | ADJ_NANO;
  // The offset is whole seconds and a nonnegative fraction of one, in nanoseconds with ADJ_NANO.
  adjustment.time.tv_sec = nanoseconds < 0 ? -1 : 0;
  adjustment.time.tv_usec = nanoseconds < 0 ? 1'000'000'000 + nanoseconds : nanoseconds;
  return clock_adjtime(CLOCK_REALTIME, &adjustment) >= 0;
}

int Usage() {
  std::fprintf(stderr, "usage: clock-stepper check | run [--step S] [--rate N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (std::strcmp(argv[1], "check") == 0) return StepBy(0) ? 0 : 1;
  if (std::strcmp(argv[1], "run") != 0) return Usage();
  double step = 0.0005, rate = 10;
  for (int at = 2; at + 1 < argc; at += 2) {
    if (std::strcmp(argv[at], "--step") == 0) step = std::atof(argv[at + 1]);
    else if (std::strcmp(argv[at], "--rate") == 0) rate = std::atof(argv[at + 1]);
    else return Usage();
  }
  const long stepNs = std::lround(step * 1e9);
  if (stepNs <= 0 || stepNs > LargestStepNs || rate <= 0 || rate > 1000) {
    std::fprintf(stderr, "clock-stepper: a step of 1 ns to 0.5 ms, 1 to 1000 a second\n");
    return 2;
  }
  // The signals are taken only between steps, so a step and its undoing are never torn apart.
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops, signal);
  sigprocmask(SIG_BLOCK, &stops, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) return 1;  // the parent is gone already
  const double interval = 1 / rate;
  const timespec pause{static_cast<time_t>(interval), static_cast<long>((interval - std::floor(interval)) * 1e9)};
  long offset = 0;
  for (;;) {
    const long next = offset == 0 ? stepNs : -stepNs;
    if (!StepBy(next)) {
      std::fprintf(stderr, "clock-stepper: %s\n", std::strerror(errno));
      break;
    }
    offset += next;
    if (sigtimedwait(&stops, nullptr, &pause) >= 0) break;
  }
  if (offset != 0 && !StepBy(-offset)) {
    std::fprintf(stderr, "clock-stepper: could not step the clock back by %ld ns: %s\n", offset, std::strerror(errno));
    return 1;
  }
  return 0;
}
