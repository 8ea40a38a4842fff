#include "platform/x11/X11Timer.h"

#include <algorithm>

#include <FL/Fl.H>

namespace platform::x11 {

X11TimerPeer::X11TimerPeer(const core::Clock& clock, Timer& timer) : clock_(clock), timer_(timer) {}

X11TimerPeer::~X11TimerPeer() {
  Fl::remove_timeout(OnTimeout, this);
  if (aliveDuringFire_) *aliveDuringFire_ = false;
}

void X11TimerPeer::Start() {
  // At most one pending fire: a restart replaces it.
  Fl::remove_timeout(OnTimeout, this);
  std::int64_t delay = std::max<std::int64_t>(0, timer_.DelayFrom(clock_.WallMilliseconds()));
  Fl::add_timeout(static_cast<double>(delay) / 1000.0, OnTimeout, this);
  pending_ = true;
}

void X11TimerPeer::Stop() {
  Fl::remove_timeout(OnTimeout, this);
  pending_ = false;
}

void X11TimerPeer::OnTimeout(void* data) { static_cast<X11TimerPeer*>(data)->Fired(); }

void X11TimerPeer::Fired() {
  pending_ = false;
  bool alive = true;
  aliveDuringFire_ = &alive;
  timer_.Fire();
  if (!alive) return;  // the handler destroyed its timer
  aliveDuringFire_ = nullptr;
  // The next fire is reckoned from the clock after the handler, so a slow tick never bursts.
  if (timer_.Enabled() && !pending_) Start();
}

}  // namespace platform::x11
