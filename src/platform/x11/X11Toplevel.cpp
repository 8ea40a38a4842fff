#include "platform/x11/X11Toplevel.h"

#include <algorithm>
#include <cctype>

#include <unistd.h>

#include <FL/Fl.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace platform::x11 {

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr long MotifFunctionsFlag = 1;
constexpr long MotifDecorationsFlag = 2;
constexpr long MotifFunctionMove = 4;
constexpr long MotifFunctionClose = 32;
constexpr long MotifDecorBorder = 2;
constexpr long MotifDecorTitle = 8;
constexpr long MotifDecorMenu = 16;

// The events after a map at which a window manager may have restacked the window itself (one
// raises a new window after its first configure or its focus): each applies the stacking once.
constexpr unsigned SettleOnMap = 1;
constexpr unsigned SettleOnConfigure = 2;
constexpr unsigned SettleOnFocus = 4;
constexpr unsigned SettleOnWmState = 8;
// Requests for ABOVE after one that was not honoured, per stacking call or map.
constexpr int AboveRequests = 2;
// How long after a map a restack of the frame by the window manager is undone, and how often.
constexpr double SettleSeconds = 1.5;
constexpr int FrameLowerings = 4;
constexpr double RestackQuietSeconds = 0.03;

}  // namespace

X11Toplevel::X11Toplevel(X11WindowSystem& system, Form& form)
    : system_(system), form_(form), skipTaskbar_(form.SkipTaskbar()) {}

X11Toplevel::~X11Toplevel() {
  Fl::remove_timeout(OnActivationDue, this);
  Fl::remove_timeout(OnSettled, this);
  Fl::remove_timeout(OnRestackingOver, this);
  system_.Forget(this);
}

bool X11Toplevel::CountsForActivation(const XFocusChangeEvent& focus) {
  if (focus.mode != NotifyNormal && focus.mode != NotifyWhileGrabbed) return false;
  return focus.detail != NotifyInferior && focus.detail != NotifyPointer && focus.detail != NotifyPointerRoot &&
         focus.detail != NotifyDetailNone;
}

bool X11Toplevel::Framed() const {
  if (!Usable()) return false;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(system_.XDisplay(), Xid(), &root, &parent, &children, &count)) return false;
  if (children) XFree(children);
  return parent != root;
}

std::vector<Atom> X11Toplevel::WantedStates() const {
  const Atoms& atoms = system_.XAtoms();
  std::vector<Atom> states;
  if (skipTaskbar_) states.push_back(atoms.NetWmStateSkipTaskbar);
  if (form_.Description().OnEveryWorkspace) {
    states.push_back(atoms.NetWmStateSticky);
    // A window with a taskbar entry asks to be out of the pager only once mapped: a window
    // manager may read the two as one (fvwm), and the taskbar entry comes first.
    if (skipTaskbar_) states.push_back(atoms.NetWmStateSkipPager);
  }
  return states;
}

std::optional<unsigned long> X11Toplevel::WantedDesktop() const {
  if (form_.Description().OnEveryWorkspace) return EveryDesktop;
  std::optional<long> current = CurrentDesktop(system_.XDisplay(), system_.XAtoms());
  if (!current) return std::nullopt;
  return static_cast<unsigned long>(*current);
}

void X11Toplevel::WriteWantedStates() {
  WriteWmState(system_.XDisplay(), Xid(), system_.XAtoms(), WantedStates());
  if (std::optional<unsigned long> desktop = WantedDesktop())
    WriteDesktop(system_.XDisplay(), Xid(), system_.XAtoms(), *desktop);
}

void X11Toplevel::SendWantedStates() {
  Display* display = system_.XDisplay();
  for (Atom state : WantedStates()) SendWmState(display, Xid(), system_.XAtoms(), true, state);
  if (!form_.Description().OnEveryWorkspace) return;
  SendDesktop(display, Xid(), system_.XAtoms(), EveryDesktop);
  if (!skipTaskbar_ && !pagerAsked_) {
    pagerAsked_ = true;
    SendWmState(display, Xid(), system_.XAtoms(), true, system_.XAtoms().NetWmStateSkipPager);
  }
}

void X11Toplevel::KeepTaskbarEntry() {
  const Atoms& atoms = system_.XAtoms();
  if (skipTaskbar_ || !pagerAsked_ || pagerWithdrawn_) return;
  std::vector<Atom> states = ReadWmStates(system_.XDisplay(), Xid(), atoms);
  if (std::find(states.begin(), states.end(), atoms.NetWmStateSkipTaskbar) == states.end()) return;
  // Out of the pager took the taskbar entry with it: the entry stays, the pager state goes.
  pagerWithdrawn_ = true;
  SendWmState(system_.XDisplay(), Xid(), atoms, false, atoms.NetWmStateSkipPager);
  SendWmState(system_.XDisplay(), Xid(), atoms, false, atoms.NetWmStateSkipTaskbar);
}

void X11Toplevel::WriteIdentity() {
  Display* display = system_.XDisplay();
  const Atoms& atoms = system_.XAtoms();
  const FormLayout& description = form_.Description();
  Window xid = Xid();

  std::string instance = description.Name.empty() ? system_.ProgramName() : description.Name;
  std::transform(instance.begin(), instance.end(), instance.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string className = description.ClassName.empty() ? system_.ProgramName() : description.ClassName;
  XClassHint classHint{instance.data(), className.data()};
  // With WM_CLIENT_MACHINE, which gives _NET_WM_PID its meaning.
  XSetWMProperties(display, xid, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &classHint);

  long pid = static_cast<long>(getpid());
  XChangeProperty(display, xid, atoms.NetWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  Atom type = description.ToolWindow ? atoms.NetWmWindowTypeUtility : atoms.NetWmWindowTypeNormal;
  XChangeProperty(display, xid, atoms.NetWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  if (description.Borderless) {
    long motif[5] = {MotifDecorationsFlag, 0, 0, 0, 0};
    XChangeProperty(display, xid, atoms.MotifWmHints, atoms.MotifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
  } else if (description.ToolWindow) {
    // A caption with the close box only: moved and closed, never minimised or maximised.
    long motif[5] = {MotifFunctionsFlag | MotifDecorationsFlag, MotifFunctionMove | MotifFunctionClose,
                     MotifDecorBorder | MotifDecorTitle | MotifDecorMenu, 0, 0};
    XChangeProperty(display, xid, atoms.MotifWmHints, atoms.MotifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
  }
}

void X11Toplevel::CloseRequested() {
  if (form_.OnClose)
    system_.Guarded(form_.OnClose);
  else
    form_.Hide();
}

void X11Toplevel::MapRequested() { mapRequested_ = true; }

void X11Toplevel::Unmapped() {
  mapRequested_ = viewable_ = active_ = taken_ = false;
  StopWatchingFrame();
}

void X11Toplevel::SetState(Atom state, bool on) {
  if (Usable() && mapRequested_) SendWmState(system_.XDisplay(), Xid(), system_.XAtoms(), on, state);
  // Unmapped: the wanted states are written as the property before the next map.
}

bool X11Toplevel::WmHasAbove() const {
  const Atoms& atoms = system_.XAtoms();
  std::vector<Atom> states = ReadWmStates(system_.XDisplay(), Xid(), atoms);
  return std::find(states.begin(), states.end(), atoms.NetWmStateAbove) != states.end();
}

void X11Toplevel::ApplyStacking() {
  if (!Usable() || !taken_) return;
  // What the window manager did with earlier requests decides, never what was asked.
  aboveSeen_ = WmHasAbove();
  if (aboveSeen_ != above_ && aboveRequestsLeft_ > 0) {
    --aboveRequestsLeft_;
    SendWmState(system_.XDisplay(), Xid(), system_.XAtoms(), above_, system_.XAtoms().NetWmStateAbove);
  }
  if (bottom_) XLowerWindow(system_.XDisplay(), Xid());
}

void X11Toplevel::Settling(unsigned event) {
  if (!taken_ || (settled_ & event)) return;
  settled_ |= event;
  ApplyStacking();
}

void X11Toplevel::Restack(StackPlace place) {
  if (system_.Dead()) return;
  switch (place) {
    case StackPlace::KeepAbove:
      above_ = true;
      bottom_ = false;
      break;
    case StackPlace::StopKeepingAbove:
      // The window keeps its place: a lowering still due stays due.
      above_ = false;
      break;
    case StackPlace::Bottom:
      above_ = false;
      bottom_ = true;
      break;
    case StackPlace::Top:
      bottom_ = false;
      if (taken_ && Usable()) XRaiseWindow(system_.XDisplay(), Xid());
      return;
  }
  aboveRequestsLeft_ = AboveRequests;
  // Before the window manager has taken the window, this waits for its map.
  ApplyStacking();
}

Window X11Toplevel::TopLevelOf(Window window) const {
  Display* display = system_.XDisplay();
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

void X11Toplevel::WatchFrame() {
  StopWatchingFrame();
  frame_ = TopLevelOf(Xid());
  lowersLeft_ = FrameLowerings;
  watching_ = true;
  system_.WatchRestacking(this, true);
  Fl::add_timeout(SettleSeconds, OnSettled, this);
}

void X11Toplevel::StopWatchingFrame() {
  Fl::remove_timeout(OnSettled, this);
  if (!watching_) return;
  watching_ = false;
  system_.WatchRestacking(this, false);
}

void X11Toplevel::OnSettled(void* data) { static_cast<X11Toplevel*>(data)->StopWatchingFrame(); }

bool X11Toplevel::AnotherWindowBelow() {
  Display* display = system_.XDisplay();
  // Another program's window may be gone by the time it is asked about: the server's refusal
  // is an answer here, not a fault to report.
  ErrorTrap othersGone(display);
  frame_ = TopLevelOf(Xid());  // a window manager may put the window in a new frame
  std::vector<Window> others;
  for (Window client : ReadClientList(display, system_.XAtoms())) {
    if (system_.Ours(client)) continue;  // the program's other windows keep their own order
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, client, &attributes) && attributes.map_state == IsViewable)
      others.push_back(TopLevelOf(client));
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (others.empty() || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return false;
  bool below = false;
  for (unsigned i = 0; i < count && children[i] != frame_ && !below; ++i)
    below = std::find(others.begin(), others.end(), children[i]) != others.end();
  if (children) XFree(children);
  return below;
}

void X11Toplevel::OnRestack() {
  if (!bottom_ || !taken_ || lowersLeft_ <= 0) return;
  // Once the restacking has stopped: a window manager that is still placing the window would
  // ignore a lowering asked for meanwhile, and answer it with another restack.
  Fl::remove_timeout(OnRestackingOver, this);
  Fl::add_timeout(RestackQuietSeconds, OnRestackingOver, this);
}

void X11Toplevel::OnRestackingOver(void* data) {
  auto* self = static_cast<X11Toplevel*>(data);
  if (!self->bottom_ || !self->Usable() || !self->taken_ || self->lowersLeft_ <= 0) return;
  // Raised by the window manager after the lowering: lowered again. The echo of our own
  // lowering finds nothing below.
  if (!self->AnotherWindowBelow()) return;
  --self->lowersLeft_;
  XLowerWindow(self->system_.XDisplay(), self->Xid());
}

void X11Toplevel::Deiconify() {
  if (!Usable() || !mapRequested_) return;
  Display* display = system_.XDisplay();
  // Shown on another workspace than the user's: brought to the user's.
  std::optional<unsigned long> wanted = WantedDesktop(), now = ReadDesktop(display, Xid(), system_.XAtoms());
  if (wanted && now && *now != *wanted && *now != EveryDesktop) SendDesktop(display, Xid(), system_.XAtoms(), *wanted);
  if (!Iconic(display, Xid(), system_.XAtoms())) return;  // shown: left as it is
  // The activation first: a window manager that honours it restores the window fully (one
  // restored by a map keeps _NET_WM_STATE_HIDDEN there); the map (ICCCM) serves the others.
  SendActivate(display, Xid(), system_.XAtoms());
  XMapWindow(display, Xid());
}

void X11Toplevel::SetSkipTaskbar(bool skip) {
  if (skip == skipTaskbar_) return;
  skipTaskbar_ = skip;
  if (!system_.Dead()) SetState(system_.XAtoms().NetWmStateSkipTaskbar, skip);
}

bool X11Toplevel::OnXEvent(const XEvent& event) {
  switch (event.type) {
    case MapNotify:
      viewable_ = true;
      if (mapRequested_ && !taken_) {
        taken_ = true;
        settled_ = 0;
        aboveRequestsLeft_ = AboveRequests;
        WatchFrame();
        if (form_.Description().OnEveryWorkspace) SendWantedStates();
      }
      Settling(SettleOnMap);
      // Some window managers never focus a borderless window: its first map activates it.
      if (!everActivated_) ActivateLater();
      break;
    case ConfigureNotify: Settling(SettleOnConfigure); break;
    case PropertyNotify:
      if (event.xproperty.atom == system_.XAtoms().WmState) {
        Settling(SettleOnWmState);
      } else if (event.xproperty.atom == system_.XAtoms().NetWmState && taken_ && Usable()) {
        // A change of ABOVE settles an earlier request: the lowering that it may have voided
        // goes again.
        if (WmHasAbove() != aboveSeen_) ApplyStacking();
        KeepTaskbarEntry();
      }
      break;
    case UnmapNotify:
      viewable_ = false;
      active_ = false;
      StopWatchingFrame();
      break;
    case ButtonPress: StopWatchingFrame(); break;  // the user's own raise is theirs
    case FocusIn:
      Settling(SettleOnFocus);
      if (CountsForActivation(event.xfocus) && !active_) ActivateLater();
      break;
    case FocusOut:
      if (CountsForActivation(event.xfocus)) active_ = false;
      break;
    default: break;
  }
  return false;
}

void X11Toplevel::ActivateLater() {
  everActivated_ = true;
  active_ = true;
  // Run from the event loop rather than inside the event dispatch: the handler may open a
  // message box with its own loop.
  Fl::remove_timeout(OnActivationDue, this);
  Fl::add_timeout(0.0, OnActivationDue, this);
}

void X11Toplevel::OnActivationDue(void* data) { static_cast<X11Toplevel*>(data)->form_.Activated(); }

}  // namespace platform::x11
