#pragma once
// Internal to the X11 backend. Include project headers before this one (see X11System.h).
#include <vector>

#include "platform/Monitors.h"
#include "platform/x11/Ewmh.h"

#include <X11/Xlib.h>

namespace platform::x11 {

// The screen's monitors: RandR's monitor list, else Xinerama's screens, else the whole screen;
// each with the work area the desktop publishes for it (_GTK_WORKAREAS_Dn, else _NET_WORKAREA
// cut to the monitor).
class X11Monitors {
 public:
  X11Monitors(Display* display, const Atoms& atoms);

  // Asks for RandR's notices of a change of the screen, its outputs and monitors.
  void SelectEvents();
  // A RandR notice of a change: passed on to Xlib, true when it may have changed the monitors.
  bool IsChange(XEvent& event) const;
  // A root property that holds a work area.
  bool IsWorkAreaProperty(Atom property) const;

  std::vector<Monitor> Read(const Rect& screen);

 private:
  std::vector<Rect> ReadBounds(const Rect& screen) const;

  Display* display_;
  const Atoms& atoms_;
  bool randrMonitors_ = false;  // the server has RandR 1.5
  int randrEventBase_ = -1;
  Atom desktopWorkAreas_ = 0;   // _GTK_WORKAREAS_Dn of the current desktop, when it exists
};

}  // namespace platform::x11
