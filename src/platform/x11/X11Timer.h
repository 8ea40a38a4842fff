#pragma once
#include "core/Clock.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"

namespace platform::x11 {

// A timer as one FLTK timeout, scheduled to the timer's next anchor on the wall clock.
class X11TimerPeer final : public TimerPeer {
 public:
  X11TimerPeer(const core::Clock& clock, Timer& timer);
  ~X11TimerPeer() override;
  void Start() override;
  void Stop() override;

 private:
  static void OnTimeout(void* data);
  void Fired();

  const core::Clock& clock_;
  Timer& timer_;
};

}  // namespace platform::x11
