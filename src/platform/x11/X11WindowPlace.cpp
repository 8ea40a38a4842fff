#include "platform/x11/X11WindowPlace.h"

#include <FL/Fl.H>

namespace platform::x11 {

namespace {

// How long a place reported while a request of ours is unanswered waits before it is taken as
// the window manager's answer, and how long a request that gets no answer waits before the
// place is read back.
constexpr double SettleSeconds = 0.25;
// A window manager that said nothing of the map for this long has placed the window where asked.
constexpr double PlacementSeconds = 1.0;

}  // namespace

std::optional<Point> ClientOnScreen(Display* display, Window window) {
  int left = 0, top = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child))
    return std::nullopt;
  return Point{left, top};
}

X11WindowPlace::X11WindowPlace(Form& form, std::function<std::optional<Point>()> now, std::function<void()> askAgain)
    : form_(form), now_(std::move(now)), askAgain_(std::move(askAgain)) {}

X11WindowPlace::~X11WindowPlace() {
  Fl::remove_timeout(OnSettled, this);
  Fl::remove_timeout(OnPlacementOver, this);
}

void X11WindowPlace::Requested(unsigned long serial) {
  lastSerial_ = serial;
  awaiting_ = true;
  // Read back if no answer comes: a compositor that refuses a move may say nothing at all.
  Fl::remove_timeout(OnSettled, this);
  Fl::add_timeout(SettleSeconds, OnSettled, this);
}

void X11WindowPlace::MapRequested(unsigned long serial) {
  lastSerial_ = serial;
  awaiting_ = false;
  placing_ = true;
  Fl::remove_timeout(OnSettled, this);
  Fl::remove_timeout(OnPlacementOver, this);
  Fl::add_timeout(PlacementSeconds, OnPlacementOver, this);
}

void X11WindowPlace::OnPlacementOver(void* data) {
  auto* self = static_cast<X11WindowPlace*>(data);
  if (!self->placing_) return;
  self->placing_ = false;
  // Nothing was said of the map: the window is where the server has it, asked for or not.
  if (self->awaiting_) return;
  std::optional<Point> place = self->now_();
  if (place && (place->X != self->form_.Left() || place->Y != self->form_.Top()))
    self->form_.MovedBySystem(place->X, place->Y);
}

void X11WindowPlace::Unmapped() {
  awaiting_ = placing_ = false;
  Fl::remove_timeout(OnSettled, this);
  Fl::remove_timeout(OnPlacementOver, this);
}

void X11WindowPlace::Reported(unsigned long serial, Point place) {
  // Made before our last request reached the server: the answer to that one is still to come.
  if (serial < lastSerial_) return;
  if (place.X == form_.Left() && place.Y == form_.Top()) {
    awaiting_ = placing_ = false;
    Fl::remove_timeout(OnSettled, this);
    return;
  }
  if (awaiting_) {
    // Perhaps the echo of an earlier move of a drag, perhaps the answer: the answer if no other
    // report comes soon.
    Fl::remove_timeout(OnSettled, this);
    Fl::add_timeout(SettleSeconds, OnSettled, this);
    return;
  }
  if (placing_) {
    // Placed elsewhere: the program's place, asked once more; never fought over.
    placing_ = false;
    askAgain_();
    return;
  }
  // Moved by the window manager on its own: the window is there.
  form_.MovedBySystem(place.X, place.Y);
}

void X11WindowPlace::OnSettled(void* data) {
  auto* self = static_cast<X11WindowPlace*>(data);
  if (!self->awaiting_) return;
  self->awaiting_ = false;
  std::optional<Point> place = self->now_();
  if (!place || (place->X == self->form_.Left() && place->Y == self->form_.Top())) return;
  if (self->placing_) {
    // The program's place, asked once more; never fought over.
    self->placing_ = false;
    self->askAgain_();
    return;
  }
  self->form_.MovedBySystem(place->X, place->Y);
}

}  // namespace platform::x11
