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

}  // namespace

X11Toplevel::X11Toplevel(X11WindowSystem& system, Form& form)
    : system_(system), form_(form), skipTaskbar_(form.SkipTaskbar()) {}

X11Toplevel::~X11Toplevel() {
  Fl::remove_timeout(OnActivationDue, this);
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
  if (above_) states.push_back(atoms.NetWmStateAbove);
  return states;
}

void X11Toplevel::WriteWantedStates() { WriteWmState(system_.XDisplay(), Xid(), system_.XAtoms(), WantedStates()); }

void X11Toplevel::SendWantedStates() {
  for (Atom state : WantedStates()) SendWmState(system_.XDisplay(), Xid(), system_.XAtoms(), true, state);
}

void X11Toplevel::WriteIdentity() {
  Display* display = system_.XDisplay();
  const Atoms& atoms = system_.XAtoms();
  const FormSpec& description = form_.Description();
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

void X11Toplevel::Unmapped() { mapRequested_ = viewable_ = active_ = false; }

void X11Toplevel::SetState(Atom state, bool on) {
  if (Usable() && mapRequested_) SendWmState(system_.XDisplay(), Xid(), system_.XAtoms(), on, state);
  // Unmapped: the wanted states are written as the property before the next map.
}

void X11Toplevel::Restack(InsertAfter insertAfter) {
  if (system_.Dead()) return;
  const Atoms& atoms = system_.XAtoms();
  auto setAbove = [&](bool on) {
    if (above_ == on) return;
    above_ = on;
    SetState(atoms.NetWmStateAbove, on);
  };
  switch (insertAfter) {
    case InsertAfter::TopMost: setAbove(true); break;
    case InsertAfter::NoTopMost: setAbove(false); break;
    case InsertAfter::Bottom:
      setAbove(false);
      // A lowering before the window manager has taken the window would be lost: do it at the map.
      if (viewable_ && Usable())
        XLowerWindow(system_.XDisplay(), Xid());
      else
        lowerOnMap_ = true;
      break;
    case InsertAfter::Top:
      lowerOnMap_ = false;
      if (viewable_ && Usable()) XRaiseWindow(system_.XDisplay(), Xid());
      break;
  }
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
      if (lowerOnMap_) {
        lowerOnMap_ = false;
        XLowerWindow(system_.XDisplay(), Xid());
      }
      // Some window managers never focus a borderless window: its first map activates it.
      if (!everActivated_) ActivateLater();
      break;
    case UnmapNotify:
      viewable_ = false;
      active_ = false;
      break;
    case FocusIn:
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
