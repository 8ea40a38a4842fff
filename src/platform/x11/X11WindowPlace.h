#pragma once
// Internal to the X11 backend. Include project headers before this one (see X11System.h).
#include <functional>
#include <optional>

#include "platform/Form.h"
#include "platform/x11/X11System.h"

namespace platform::x11 {

// The top-left corner of window's client area on the screen, as the server has it now.
std::optional<Point> ClientOnScreen(Display* display, Window window);

// Where the window manager really shows a top-level window, against the place the program last
// asked for. The form holds the place asked for; a place the window manager reports becomes the
// form's when it cannot be the echo of an older request of ours: at once when no request is
// unanswered (a move of the window manager's own), else when no other report follows soon. A
// request that gets no answer at all (a compositor that refuses client moves) has the place read
// back from the server, so the form never holds a place the window is not shown at.
class X11WindowPlace {
 public:
  // now: the window's place as the server has it at this moment; nothing when it cannot tell.
  X11WindowPlace(Form& form, std::function<std::optional<Point>()> now, std::function<void()> askAgain);
  ~X11WindowPlace();
  X11WindowPlace(const X11WindowPlace&) = delete;
  X11WindowPlace& operator=(const X11WindowPlace&) = delete;

  // Before each request that names the form's place (serial: the request's number).
  void Requested(unsigned long serial);
  // The window was mapped and moved to the form's place by request serial; the window manager
  // need not answer that. A placement elsewhere is answered once (askAgain).
  void MapRequested(unsigned long serial);
  void Unmapped();
  // The window manager reports the window at place; serial is the report's.
  void Reported(unsigned long serial, Point place);

 private:
  static void OnSettled(void* data);
  static void OnPlacementOver(void* data);

  Form& form_;
  std::function<std::optional<Point>()> now_;
  std::function<void()> askAgain_;
  unsigned long lastSerial_ = 0;
  bool awaiting_ = false;
  bool placing_ = false;
};

}  // namespace platform::x11
