#pragma once

namespace platform::x11 {

// SIGTERM, SIGINT and SIGHUP through a self-pipe: the handler only writes one byte; the event
// loop watches the read end and does the real work outside the signal handler.
class SignalPipe {
 public:
  SignalPipe();
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // The end to watch; -1 when the pipe could not be made (signals then keep their defaults).
  int ReadEnd() const { return readEnd_; }
  // Empties the pipe; true when at least one signal had arrived.
  bool Drain();

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
};

}  // namespace platform::x11
