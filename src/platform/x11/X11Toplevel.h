#pragma once
// Internal to the X11 backend: what a lamp window and a dialog window share. Include project
// headers before this one (see X11System.h).
#include <optional>
#include <string>
#include <vector>

#include "platform/Form.h"
#include "platform/x11/X11System.h"

namespace platform::x11 {

// One top-level window of a form and all of its X state: its place on the window system's
// stack, its EWMH states, whether it is mapped and whether it has been activated.
class X11Toplevel : public FormPeer {
 public:
  X11Toplevel(X11WindowSystem& system, Form& form);
  ~X11Toplevel() override;

  void Restack(StackPlace place) override;
  void SetSkipTaskbar(bool skip) override;
  void Deiconify() override;

  // The window's X id; 0 while it has none.
  virtual Window Xid() const = 0;
  // An event of the window, before the toolkit sees it; true when it is ours alone.
  virtual bool OnXEvent(const XEvent& event);
  // A window on the screen was restacked while the window manager settles this one.
  void OnRestack();
  // Shows a form that was created visible, once the event loop runs.
  void ShowNow() { SetVisible(true); }
  // The window was destroyed by another client or left unusable by an X error.
  virtual void Lost() {}
  // True while the window manager still holds the window in a frame of its own.
  bool Framed() const;

 protected:
  bool Usable() const { return !system_.Dead() && Xid() != 0; }
  // _NET_WM_STATE written as the property before each map: the taskbar state only. ABOVE is
  // asked for once the window manager has taken the window, as some never remove an ABOVE
  // they found on the window when they took it.
  std::vector<Atom> WantedStates() const;
  // With the taskbar state: a clock window's sticky and pager states and its desktop (every
  // one); another window's desktop (the user's).
  void WriteWantedStates();
  // The taskbar state again, which the window manager may have missed when the window was
  // mapped by the toolkit; a clock window's desktop and states, which some window managers
  // take only by message.
  void SendWantedStates();
  // WM_CLASS, _NET_WM_PID, the window type and the decorations of the form.
  void WriteIdentity();
  // The map was asked for: the first focus-in or map to come activates the form.
  void MapRequested();
  void Unmapped();
  bool Mapped() const { return mapRequested_; }
  bool Viewable() const { return viewable_; }
  // The close box (WM_DELETE_WINDOW): the form's close handler, else the window hides.
  void CloseRequested();
  // A focus change that counts as the window gaining or losing the activation.
  static bool CountsForActivation(const XFocusChangeEvent& focus);
  // The window's ancestor that is a child of the root: its frame, or the window itself; 0 when
  // the window is gone.
  Window TopLevelOf(Window window) const;

  X11WindowSystem& system_;
  Form& form_;

 private:
  void SetState(Atom state, bool on);
  // A window manager that took the pager state for the taskbar's too (fvwm) has it withdrawn.
  void KeepTaskbarEntry();
  // The desktop a new map puts the window on; nothing when the window manager has no desktops.
  std::optional<unsigned long> WantedDesktop() const;
  void ActivateLater();
  static void OnActivationDue(void* data);
  // The stacking asked for, applied again where the window manager may have undone it: ABOVE
  // as it reads back from the window, then the lowering. Nothing before the window is taken.
  void ApplyStacking();
  // The window manager has dealt with the window again after a map: the stacking once more.
  void Settling(unsigned event);
  bool WmHasAbove() const;
  // A window manager may restack a new window later without telling the window (one raises
  // it a moment after its focus): the screen's restacks are watched for a short while after
  // a map.
  void WatchFrame();
  void StopWatchingFrame();
  static void OnSettled(void* data);
  static void OnRestackingOver(void* data);
  // A managed window of another program lies below its frame.
  bool AnotherWindowBelow();

  bool skipTaskbar_;
  bool above_ = false;   // ABOVE wanted
  bool bottom_ = false;  // the last stacking asked for sends the window to the bottom
  bool mapRequested_ = false;  // mapped by us and not withdrawn since
  bool viewable_ = false;      // the server says it is mapped
  bool taken_ = false;         // the window manager has mapped it since our map request
  unsigned settled_ = 0;       // the events after a map at which the stacking was applied again
  int aboveRequestsLeft_ = 0;  // a window manager that refuses ABOVE is not asked forever
  bool aboveSeen_ = false;     // ABOVE as last read back
  Window frame_ = 0;           // the window manager's frame, or the window: a root child
  bool watching_ = false;      // restacks are watched while the window manager settles it
  int lowersLeft_ = 0;         // lowerings after a restack of the frame, per map
  bool pagerAsked_ = false;      // out of the pager asked for by message once mapped
  bool pagerWithdrawn_ = false;  // and withdrawn because the taskbar entry went with it
  bool everActivated_ = false;
  bool active_ = false;
};

}  // namespace platform::x11
