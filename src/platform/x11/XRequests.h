#pragma once
#include <X11/Xlib.h>

namespace platform::x11 {

// Hands the requests Xlib holds to the server in one write, without reading the socket as
// XFlush does: a wake-up that expects nothing from the server makes no read that finds nothing.
void SendRequests(Display* display);

}  // namespace platform::x11
