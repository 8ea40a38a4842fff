#include "platform/x11/X11Timer.h"

#include <algorithm>

#include <FL/Fl.H>

namespace platform::x11 {

X11TimerPeer::X11TimerPeer(const core::Clock& clock, Timer& timer) : clock_(clock), timer_(timer) {}

X11TimerPeer::~X11TimerPeer() { Fl::remove_timeout(OnTimeout, this); }

void X11TimerPeer::Start() {
  // At most one pending fire: a restart replaces it.
  Fl::remove_timeout(OnTimeout, this);
  std::int64_t delay = std::max<std::int64_t>(0, timer_.DelayFrom(clock_.WallMilliseconds()));
  Fl::add_timeout(static_cast<double>(delay) / 1000.0, OnTimeout, this);
}

void X11TimerPeer::Stop() {
  Fl::remove_timeout(OnTimeout, this);
}

void X11TimerPeer::OnTimeout(void* data) { static_cast<X11TimerPeer*>(data)->Fired(); }

void X11TimerPeer::Fired() {
  // The next fire is booked before the handler runs: a message box the handler opens runs a
  // nested loop in which this timer, too, keeps firing.
  if (timer_.Enabled()) Start();
  timer_.Fire();  // may destroy this peer: nothing after it
}

}  // namespace platform::x11
