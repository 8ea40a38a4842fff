/*
 * Exchanges window state with the window manager over X properties and client messages. Reads go
 * through ReadLongs, which gives an empty vector when a property is absent or of the wrong type,
 * and callers turn that into their own fallback: no value, an empty list, or the given screen. The
 * Write functions replace a property on the window itself, while the Send functions post a request
 * to the root window and return without waiting to learn whether it was honoured. Atoms::Intern
 * has to run first on the connection, since its atoms name the properties and messages used here.
 */
#include "platform/x11/Ewmh.h"

#include <X11/Xatom.h>

namespace platform::x11 {

namespace {

constexpr long StateRemove = 0;
constexpr long StateAdd = 1;
constexpr long SourceApplication = 1;  // requests from a normal application
constexpr long IconicState = 3;        // ICCCM WM_STATE
constexpr long MaxDesktops = 1024;     // more is a bad property

void SendToRoot(Display* display, Window window, Atom type, long l0, long l1, long l2, long l3) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  // The window manager is the client that selected substructure redirection on the root, so these
  // masks bring the event to it; the window in the event only says whom the request is about.
  // data.l[4] stays 0 from the initialiser.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
}

// Reads a CARDINAL property of up to maxItems longs; empty when absent or of another type.
std::vector<long> ReadLongs(Display* display, Window window, Atom property, Atom wanted, long maxItems) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  // The length counts 32-bit units, so for format 32 it is the number of items. A longer property
  // is cut at maxItems without notice: remaining is not looked at.
  if (XGetWindowProperty(display, window, property, 0, maxItems, False, wanted, &type, &format, &count,
                         &remaining, &data) == Success &&
      type == wanted && format == 32 && data) {
    // Xlib hands out format 32 items as an array of C longs, even where a long has 64 bits;
    // stepping through them as 32-bit integers would read halves of items.
    const long* items = reinterpret_cast<const long*>(data);
    values.assign(items, items + count);
  }
  // Freed outside the check, because Xlib can return a buffer for a property of another type as
  // well.
  if (data) XFree(data);
  return values;
}

std::vector<long> ReadCardinals(Display* display, Window window, Atom property, long maxItems) {
  return ReadLongs(display, window, property, XA_CARDINAL, maxItems);
}

}  // namespace

Atoms Atoms::Intern(Display* display) {
  // Runs parallel to fields below: names[3], _NET_WM_STATE, ends up in *fields[3], NetWmState. A
  // new atom goes into both lists at the same position.
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "WM_STATE",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_ABOVE",
                         "_NET_WM_STATE_SKIP_TASKBAR",
                         "_NET_WM_STATE_HIDDEN",
                         "_NET_ACTIVE_WINDOW",
                         "_NET_CLIENT_LIST",
                         "_NET_WORKAREA",
                         "_NET_CURRENT_DESKTOP",
                         "_NET_WM_PID",
                         "_NET_WM_NAME",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_WINDOW_TYPE_UTILITY",
                         "UTF8_STRING",
                         "_MOTIF_WM_HINTS",
                         "_NET_WM_DESKTOP",
                         "_NET_WM_STATE_STICKY",
                         "_NET_WM_STATE_SKIP_PAGER"};
  constexpr int count = sizeof(names) / sizeof(names[0]);
  Atom values[count] = {};
  // With only_if_exists False the server creates the names it does not know yet. The cast only
  // satisfies Xlib's signature.
  XInternAtoms(display, const_cast<char**>(names), count, False, values);
  Atoms atoms;
  // Sized by the names, so a pointer forgotten here would leave a null at the end for the loop to
  // write through.
  Atom* fields[count] = {&atoms.WmProtocols,
                         &atoms.WmDeleteWindow,
                         &atoms.WmState,
                         &atoms.NetWmState,
                         &atoms.NetWmStateAbove,
                         &atoms.NetWmStateSkipTaskbar,
                         &atoms.NetWmStateHidden,
                         &atoms.NetActiveWindow,
                         &atoms.NetClientList,
                         &atoms.NetWorkarea,
                         &atoms.NetCurrentDesktop,
                         &atoms.NetWmPid,
                         &atoms.NetWmName,
                         &atoms.NetWmWindowType,
                         &atoms.NetWmWindowTypeNormal,
                         &atoms.NetWmWindowTypeUtility,
                         &atoms.Utf8String,
                         &atoms.MotifWmHints,
                         &atoms.NetWmDesktop,
                         &atoms.NetWmStateSticky,
                         &atoms.NetWmStateSkipPager};
  for (int i = 0; i < count; ++i) *fields[i] = values[i];
  return atoms;
}

void WriteWmState(Display* display, Window window, const Atoms& atoms, const std::vector<Atom>& states) {
  // No states means no property at all, which also clears one written earlier.
  if (states.empty()) {
    XDeleteProperty(display, window, atoms.NetWmState);
    return;
  }
  // An Atom is an unsigned long, the item size Xlib expects for format 32, so the vector can be
  // passed as it is.
  XChangeProperty(display, window, atoms.NetWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

void SendWmState(Display* display, Window window, const Atoms& atoms, bool add, Atom state) {
  // One message can change two states; the 0 after the state says there is no second one.
  SendToRoot(display, window, atoms.NetWmState, add ? StateAdd : StateRemove, static_cast<long>(state), 0,
             SourceApplication);
}

std::vector<Atom> ReadWmStates(Display* display, Window window, const Atoms& atoms) {
  std::vector<Atom> states;
  for (long state : ReadLongs(display, window, atoms.NetWmState, XA_ATOM, 64)) states.push_back(static_cast<Atom>(state));
  return states;
}

bool Iconic(Display* display, Window window, const Atoms& atoms) {
  // WM_STATE is both the name and the type of this property. A window without it counts as not
  // minimised.
  std::vector<long> state = ReadLongs(display, window, atoms.WmState, atoms.WmState, 2);
  return !state.empty() && state[0] == IconicState;
}

std::vector<Window> ReadClientList(Display* display, const Atoms& atoms) {
  std::vector<Window> clients;
  for (long client : ReadLongs(display, DefaultRootWindow(display), atoms.NetClientList, XA_WINDOW, 4096))
    clients.push_back(static_cast<Window>(client));
  return clients;
}

void SendActivate(Display* display, Window window, const Atoms& atoms) {
  // The message carries the source, a timestamp and the requester's own active window, the last
  // left at 0 for none.
  SendToRoot(display, window, atoms.NetActiveWindow, SourceApplication, CurrentTime, 0, 0);
}

std::optional<long> CurrentDesktop(Display* display, const Atoms& atoms) {
  std::vector<long> current = ReadCardinals(display, DefaultRootWindow(display), atoms.NetCurrentDesktop, 1);
  // Besides refusing nonsense, the bound keeps the read in ReadWorkArea small: at most 4 * 1024
  // longs.
  if (current.empty() || current[0] < 0 || current[0] >= MaxDesktops) return std::nullopt;
  return current[0];
}

void WriteDesktop(Display* display, Window window, const Atoms& atoms, unsigned long desktop) {
  long value = static_cast<long>(desktop);
  XChangeProperty(display, window, atoms.NetWmDesktop, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&value), 1);
}

std::optional<unsigned long> ReadDesktop(Display* display, Window window, const Atoms& atoms) {
  std::vector<long> desktop = ReadCardinals(display, window, atoms.NetWmDesktop, 1);
  if (desktop.empty()) return std::nullopt;
  // Where long has 64 bits Xlib may widen 0xFFFFFFFF to -1; masked to the low 32 bits it equals
  // EveryDesktop again.
  return static_cast<unsigned long>(desktop[0]) & EveryDesktop;
}

void SendDesktop(Display* display, Window window, const Atoms& atoms, unsigned long desktop) {
  SendToRoot(display, window, atoms.NetWmDesktop, static_cast<long>(desktop), SourceApplication, 0, 0);
}

std::vector<Rect> ReadRects(Display* display, Atom property, std::size_t maxRects) {
  std::vector<long> values =
      ReadCardinals(display, DefaultRootWindow(display), property, static_cast<long>(4 * maxRects));
  std::vector<Rect> rects;
  // Only whole groups of four count: ten values give two rectangles and the last two are ignored.
  for (std::size_t at = 0; at + 4 <= values.size(); at += 4) {
    long width = values[at + 2], height = values[at + 3];
    // Checked while still long, before the casts to int could cut a huge value down to a plausible
    // one.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) continue;
    int left = static_cast<int>(values[at]), top = static_cast<int>(values[at + 1]);
    // From position and size to edges: 10, 20, 300, 400 becomes 10, 20, 310, 420.
    rects.push_back(Rect{left, top, left + static_cast<int>(width), top + static_cast<int>(height)});
  }
  return rects;
}

Rect ReadWorkArea(Display* display, const Atoms& atoms, const Rect& screen) {
  Window root = DefaultRootWindow(display);
  long desktop = CurrentDesktop(display, atoms).value_or(0);
  // The property lists four longs per desktop, so this reads up to and including the current one:
  // for desktop 2, twelve longs with its area starting at index 8.
  std::vector<long> areas = ReadCardinals(display, root, atoms.NetWorkarea, 4 * (desktop + 1));
  std::size_t at = static_cast<std::size_t>(desktop) * 4;
  // A list that stops before the current desktop still has the first desktop's area to offer; with
  // less than one whole area the screen is used.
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
