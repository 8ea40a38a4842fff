/*
 * Writes out Xlib's request buffer through Xlib's internal interface.
 */
#include "platform/x11/XRequests.h"

#include <X11/Xlibint.h>

namespace platform::x11 {

void SendRequests(Display* display) {
  // _XSend works on the display's buffer and expects the caller to hold the display lock; with no
  // extra data and a length of 0 it sends just what is buffered.
  LockDisplay(display);
  _XSend(display, nullptr, 0);
  UnlockDisplay(display);
}

}  // namespace platform::x11
