#include "platform/x11/Signals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace platform::x11 {

namespace {

volatile sig_atomic_t writeEndForHandler = -1;
constexpr int SessionSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnSessionSignal(int) {
  int savedErrno = errno;
  int fd = writeEndForHandler;
  if (fd >= 0) {
    const char byte = 1;
    ssize_t ignored = write(fd, &byte, 1);  // a full pipe already holds a pending wake-up
    (void)ignored;
  }
  errno = savedErrno;
}

}  // namespace

SignalPipe::SignalPipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  writeEndForHandler = writeEnd_;
  struct sigaction action {};
  action.sa_handler = OnSessionSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : SessionSignals) sigaction(signal, &action, nullptr);
}

SignalPipe::~SignalPipe() {
  if (readEnd_ < 0) return;
  // The handlers stay and write nowhere: the window system ends after the save, and a signal
  // between the save and the exit must not turn its status into a kill.
  writeEndForHandler = -1;
  close(readEnd_);
  close(writeEnd_);
}

bool SignalPipe::Drain() {
  bool any = false;
  char buffer[64];
  for (;;) {
    ssize_t got = read(readEnd_, buffer, sizeof buffer);
    if (got > 0) {
      any = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return any;
  }
}

}  // namespace platform::x11
