/*
 * Works out where the monitors are and which part of each is free for windows. The constructor
 * finds out what RandR offers, and SelectEvents() and IsChange() rely on that result. Read() joins
 * the bounds from ReadBounds() with the published work areas. It also remembers the current
 * desktop's property, so IsWorkAreaProperty() recognises that one only after a Read().
 */
#include "platform/x11/X11Monitors.h"

#include <cstdint>
#include <string>

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace platform::x11 {

namespace {

// More monitors than this in a property is a bad property.
constexpr std::size_t MaxMonitors = 64;

// Widened before multiplying so that large sides do not overflow an int.
std::int64_t AreaOf(const Rect& r) { return r.Empty() ? 0 : static_cast<std::int64_t>(r.Width()) * r.Height(); }

}  // namespace

X11Monitors::X11Monitors(Display* display, const Atoms& atoms) : display_(display), atoms_(atoms) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (XRRQueryExtension(display_, &eventBase, &errorBase) && XRRQueryVersion(display_, &major, &minor)) {
    // The server assigns the event base at run time; it stays -1 without RandR, which turns the
    // event methods off.
    randrEventBase_ = eventBase;
    // XRRGetMonitors needs version 1.5: 1.4 fails the test, 1.6 and 2.0 pass.
    randrMonitors_ = major > 1 || (major == 1 && minor >= 5);
  }
}

void X11Monitors::SelectEvents() {
  if (randrEventBase_ < 0) return;
  XRRSelectInput(display_, DefaultRootWindow(display_),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
}

bool X11Monitors::IsChange(XEvent& event) const {
  if (randrEventBase_ < 0) return false;
  if (event.type == randrEventBase_ + RRScreenChangeNotify) {
    XRRUpdateConfiguration(&event);  // Xlib's own idea of the screen's size
    return true;
  }
  // RRNotify is the one event type that carries both the crtc and the output changes.
  return event.type == randrEventBase_ + RRNotify;
}

// The current desktop counts too, since it decides which desktop's areas apply.
bool X11Monitors::IsWorkAreaProperty(Atom property) const {
  return property == atoms_.NetWorkarea || property == atoms_.NetCurrentDesktop ||
         (desktopWorkAreas_ != 0 && property == desktopWorkAreas_);
}

// Each source is asked only if those before it gave no usable rectangle, and the result is never
// empty. Position and size become edges: 1280x1024 at 1920,0 gives 1920,0,3200,1024.
std::vector<Rect> X11Monitors::ReadBounds(const Rect& screen) const {
  std::vector<Rect> bounds;
  if (randrMonitors_) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display_, DefaultRootWindow(display_), True, &count);
    for (int i = 0; monitors && i < count; ++i) {
      const XRRMonitorInfo& m = monitors[i];
      Rect r{m.x, m.y, m.x + m.width, m.y + m.height};
      if (!r.Empty()) bounds.push_back(r);
    }
    if (monitors) XRRFreeMonitors(monitors);
  }
  if (bounds.empty() && XineramaIsActive(display_)) {
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(display_, &count);
    for (int i = 0; screens && i < count; ++i) {
      const XineramaScreenInfo& s = screens[i];
      Rect r{s.x_org, s.y_org, s.x_org + s.width, s.y_org + s.height};
      if (!r.Empty()) bounds.push_back(r);
    }
    if (screens) XFree(screens);
  }
  if (bounds.empty()) bounds.push_back(screen);
  return bounds;
}

std::vector<Monitor> X11Monitors::Read(const Rect& screen) {
  std::vector<Monitor> monitors;
  // The work area starts as the full bounds, which stay if no published area overlaps the monitor.
  for (const Rect& bounds : ReadBounds(screen)) monitors.push_back(Monitor{bounds, bounds});

  // GNOME publishes a work area per monitor; the others one for the whole screen.
  long desktop = CurrentDesktop(display_, atoms_).value_or(0);
  // True means the atom is looked up but not created, so 0 says that no client has named such a
  // property.
  desktopWorkAreas_ = XInternAtom(display_, ("_GTK_WORKAREAS_D" + std::to_string(desktop)).c_str(), True);
  std::vector<Rect> areas;
  if (desktopWorkAreas_ != 0) areas = ReadRects(display_, desktopWorkAreas_, MaxMonitors);
  if (areas.empty()) areas.push_back(ReadWorkArea(display_, atoms_, screen));
  for (Monitor& monitor : monitors) {
    Rect best{};
    for (const Rect& area : areas) {
      Rect part = Intersect(area, monitor.Bounds);
      // The largest overlap wins, and the first one on a tie. For a monitor at 1920,0,3200,1024,
      // an area ending at x 1920 overlaps by 0, so an area covering the monitor is taken.
      if (AreaOf(part) > AreaOf(best)) best = part;
    }
    // A work area that leaves nothing of the monitor is not believed.
    if (!best.Empty()) monitor.WorkArea = best;
  }
  return monitors;
}

}  // namespace platform::x11
