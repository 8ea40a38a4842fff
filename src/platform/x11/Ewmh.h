#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "picture/Geometry.h"

#include <X11/Xlib.h>

namespace platform::x11 {

// The atoms the backend speaks, interned in one round trip.
struct Atoms {
  Atom WmProtocols = 0;
  Atom WmDeleteWindow = 0;
  Atom WmState = 0;
  Atom NetWmState = 0;
  Atom NetWmStateAbove = 0;
  Atom NetWmStateSkipTaskbar = 0;
  Atom NetWmStateHidden = 0;
  Atom NetActiveWindow = 0;
  Atom NetClientList = 0;
  Atom NetWorkarea = 0;
  Atom NetCurrentDesktop = 0;
  Atom NetWmPid = 0;
  Atom NetWmName = 0;
  Atom NetWmWindowType = 0;
  Atom NetWmWindowTypeNormal = 0;
  Atom NetWmWindowTypeUtility = 0;
  Atom Utf8String = 0;
  Atom MotifWmHints = 0;
  Atom NetWmDesktop = 0;
  Atom NetWmStateSticky = 0;
  Atom NetWmStateSkipPager = 0;

  static Atoms Intern(Display* display);
};

// Before a window is mapped its state is a property the window manager reads when it takes it.
void WriteWmState(Display* display, Window window, const Atoms& atoms, const std::vector<Atom>& states);
// Once mapped, the state belongs to the window manager: ask it with a client message.
void SendWmState(Display* display, Window window, const Atoms& atoms, bool add, Atom state);
// _NET_WM_STATE as the window manager has it now (a round trip): what it honoured, not what
// was asked.
std::vector<Atom> ReadWmStates(Display* display, Window window, const Atoms& atoms);
// True when the window manager holds the window minimised (WM_STATE IconicState).
bool Iconic(Display* display, Window window, const Atoms& atoms);
// The windows the window manager manages (_NET_CLIENT_LIST); empty when it publishes none.
std::vector<Window> ReadClientList(Display* display, const Atoms& atoms);
// Asks the window manager to bring the window back, raise and focus it (_NET_ACTIVE_WINDOW).
void SendActivate(Display* display, Window window, const Atoms& atoms);

// _NET_WM_DESKTOP of a window that is on every desktop.
inline constexpr unsigned long EveryDesktop = 0xFFFFFFFFUL;
// The desktop the user is on; nothing when the window manager has no desktops.
std::optional<long> CurrentDesktop(Display* display, const Atoms& atoms);
// The desktop of a window before its map (a property) and after (asked of the window manager).
void WriteDesktop(Display* display, Window window, const Atoms& atoms, unsigned long desktop);
std::optional<unsigned long> ReadDesktop(Display* display, Window window, const Atoms& atoms);
void SendDesktop(Display* display, Window window, const Atoms& atoms, unsigned long desktop);
// A root property of rectangles given as x, y, width, height (_NET_WORKAREA, _GTK_WORKAREAS_Dn);
// bad ones left out.
std::vector<Rect> ReadRects(Display* display, Atom property, std::size_t maxRects);

// The work area of the current desktop, or screen when the window manager publishes none.
Rect ReadWorkArea(Display* display, const Atoms& atoms, const Rect& screen);

}  // namespace platform::x11
