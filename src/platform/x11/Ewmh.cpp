#include "platform/x11/Ewmh.h"

#include <X11/Xatom.h>

namespace platform::x11 {

namespace {

constexpr long StateRemove = 0;
constexpr long StateAdd = 1;

// Reads a CARDINAL property of up to maxItems longs; empty when absent or of another type.
std::vector<long> ReadCardinals(Display* display, Window window, Atom property, long maxItems) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display, window, property, 0, maxItems, False, XA_CARDINAL, &type, &format, &count,
                         &remaining, &data) == Success &&
      type == XA_CARDINAL && format == 32 && data) {
    const long* items = reinterpret_cast<const long*>(data);
    values.assign(items, items + count);
  }
  if (data) XFree(data);
  return values;
}

}  // namespace

Atoms Atoms::Intern(Display* display) {
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_ABOVE",
                         "_NET_WM_STATE_SKIP_TASKBAR",
                         "_NET_WORKAREA",
                         "_NET_CURRENT_DESKTOP",
                         "_NET_WM_PID",
                         "_NET_WM_NAME",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_WINDOW_TYPE_UTILITY",
                         "UTF8_STRING",
                         "_MOTIF_WM_HINTS"};
  constexpr int count = sizeof(names) / sizeof(names[0]);
  Atom values[count] = {};
  XInternAtoms(display, const_cast<char**>(names), count, False, values);
  Atoms atoms;
  Atom* fields[count] = {&atoms.WmProtocols,
                         &atoms.WmDeleteWindow,
                         &atoms.NetWmState,
                         &atoms.NetWmStateAbove,
                         &atoms.NetWmStateSkipTaskbar,
                         &atoms.NetWorkarea,
                         &atoms.NetCurrentDesktop,
                         &atoms.NetWmPid,
                         &atoms.NetWmName,
                         &atoms.NetWmWindowType,
                         &atoms.NetWmWindowTypeNormal,
                         &atoms.NetWmWindowTypeUtility,
                         &atoms.Utf8String,
                         &atoms.MotifWmHints};
  for (int i = 0; i < count; ++i) *fields[i] = values[i];
  return atoms;
}

void WriteWmState(Display* display, Window window, const Atoms& atoms, const std::vector<Atom>& states) {
  if (states.empty()) {
    XDeleteProperty(display, window, atoms.NetWmState);
    return;
  }
  XChangeProperty(display, window, atoms.NetWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

void SendWmState(Display* display, Window window, const Atoms& atoms, bool add, Atom state) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atoms.NetWmState;
  event.xclient.format = 32;
  event.xclient.data.l[0] = add ? StateAdd : StateRemove;
  event.xclient.data.l[1] = static_cast<long>(state);
  event.xclient.data.l[2] = 0;
  event.xclient.data.l[3] = 1;  // source: a normal application
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
}

Rect ReadWorkArea(Display* display, const Atoms& atoms, const Rect& screen) {
  Window root = DefaultRootWindow(display);
  long desktop = 0;
  std::vector<long> current = ReadCardinals(display, root, atoms.NetCurrentDesktop, 1);
  if (!current.empty() && current[0] >= 0 && current[0] < 1024) desktop = current[0];
  std::vector<long> areas = ReadCardinals(display, root, atoms.NetWorkarea, 4 * (desktop + 1));
  std::size_t at = static_cast<std::size_t>(desktop) * 4;
  if (areas.size() < at + 4) {
    if (areas.size() < 4) return screen;
    at = 0;
  }
  long width = areas[at + 2], height = areas[at + 3];
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return screen;
  int left = static_cast<int>(areas[at]), top = static_cast<int>(areas[at + 1]);
  return Rect{left, top, left + static_cast<int>(width), top + static_cast<int>(height)};
}

}  // namespace platform::x11
