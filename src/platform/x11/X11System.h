#pragma once
// Internal to the X11 backend: the window system and its peers. Include project headers before
// this one; X11 defines macros (None, Bool, Status) that would break them.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "picture/Bitmap.h"
#include "platform/FilePages.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"
#include "platform/x11/Ewmh.h"
#include "platform/x11/PixmapCache.h"
#include "platform/x11/ScreenCopy.h"
#include "platform/x11/Signals.h"
#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11Timer.h"
#include "platform/x11/XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::x11 {

class X11Toplevel;
class X11LampWindow;
class OffLoopWorker;

class X11WindowSystem final : public WindowSystem {
 public:
  X11WindowSystem(std::string programName, std::string title, const core::Clock& clock,
                  std::optional<int> commandLineScale);
  ~X11WindowSystem() override;

  std::unique_ptr<FormPeer> CreateFormPeer(Form& form) override;
  std::unique_ptr<TimerPeer> CreateTimerPeer(Timer& timer) override;
  Rect MaximizedArea() override;
  std::vector<Monitor> Monitors() override { return monitors_; }
  std::optional<Bitmap> CopyScreen(const Rect& area) override;
  void Sync() override;
  void SendDrawing() override;
  bool DesktopShowsThrough() override;
  void ShowBox(BoxKind kind, const std::string& text) override;
  bool ChooseColor(std::uint32_t& color) override;
  std::string ChooseFile(const FileDialogSpec& description) override;
  void WatchChild(int pid, std::function<void(int status)> onExit) override;  // X11ChildWatch.cpp
  void RunOffLoop(std::function<void()> work, std::function<void()> done) override;
  void Run() override;
  void Quit() override;
  const core::Clock& Clock() const override { return clock_; }
  int Scale() const override { return scale_; }

  // For the peers.
  Display* XDisplay() const { return display_; }
  const Atoms& XAtoms() const { return atoms_; }
  // The lamp and strip windows' visual: a 32-bit one with alpha where the server has one, so
  // that a compositing manager, whenever one runs, shows the desktop through SeeThroughPixel
  // (a server without one ignores the alpha); else the default visual.
  Visual* LampVisual() const { return lampVisual_; }
  int LampDepth() const { return lampDepth_; }
  Colormap LampColormap() const { return lampColormap_; }
  const PixelFormat& LampPixels() const { return *lampPixels_; }
  // Small areas that repeat are copied from the server rather than sent again.
  PixmapCache& Pictures() { return *pictures_; }
  Bitmap& Scratch() { return scratch_; }
  const std::string& ProgramName() const { return programName_; }
  // The display connection is gone: no X call may be made any more.
  bool Dead() const { return dead_; }
  void Register(Window window, X11Toplevel* peer) { peers_[window] = peer; }
  void Unregister(Window window) { peers_.erase(window); }
  bool Ours(Window window) const { return peers_.count(window) > 0; }
  // A window of ours that the window manager is settling hears of every restack on the screen
  // (the root's substructure) until it stops watching.
  void WatchRestacking(X11Toplevel* peer, bool on);
  // Forms created visible appear when the event loop (or a message box) first runs.
  void ShowWhenLoopStarts(X11Toplevel* peer) { pendingShows_.push_back(peer); }
  void Forget(X11Toplevel* peer);
  // A window was hidden while framed: Sync() waits until the window manager took the frame away.
  void AwaitUnframe(X11Toplevel* peer) { unframing_.push_back(peer); }
  // A window was put out of sight: Sync() waits until its frame no longer covers the screen
  // and the windows it uncovered have repainted.
  void AwaitUncovered(X11LampWindow* peer);
  // A window of ours was destroyed by another client or made unusable by an X error: the
  // program saves and ends as at the end of the session, from the event loop.
  void WindowLost();
  bool WindowsLost() const { return windowLost_; }
  // The toolkit is given the connection (and opens its input method) when its first window or
  // message box is about to show; until then the clock reads its own events.
  void OpenToolkit();
  // A toolkit window was hidden: once none is left, what the dialogs held is given back.
  void DialogClosed();
  // The work area and the monitors read again where they matter (a window placed, a drag
  // ended): the root's property events that would announce a change come with every focus
  // change on the desktop, so the clock does not follow them while no dialog is open.
  void ReadDesktopAreas() { RefreshWorkArea(); }

 private:
  static int OnSystemEvent(void* event, void* data);
  static void OnSignalPipe(int fd, void* data);
  static int OnIoError(Display* display);
  static void OnConnectionReadable(int fd, void* data);
  static void BeforeWait(void* data);
  static void OnColumnRefused(void* data);
  static void OnAnotherTurn(void* data);
  void DispatchEvents();
  void SelectRootEvents();
  static void OnDialogsMayBeClosed(void* data);
  // A request failed outside an ErrorTrap (called inside Xlib: no X call here).
  void OnXFailure(const XFailure& failure);
  static void OnWindowLost(void* data);
  // The work area and the monitors read again; a change of the monitors is applied at once.
  void RefreshWorkArea();
  void ChooseLampVisual();
  void ShowPending();
  void EndSession();
  void RunDialog(BoxKind kind, const std::string& text);
  void WaitForEvents();
  // The monitor under the pointer (the nearest when the pointer is on none): where the user is.
  Monitor PointerMonitor() const;
  void TellStandardError(const std::string& text) const;
  // Around the toolkit's own modal windows (message boxes, colour and file choosers).
  void BeginDialog();
  void EndDialog();
  static void MarkDialogWindows(void* data);
  void HideDialogWindows();

  std::string programName_;
  std::string title_;  // of message boxes and the toolkit's dialogs
  const core::Clock& clock_;
  int scale_ = 1;  // read once from the desktop as the display opens
  Display* display_ = nullptr;
  Atoms atoms_;
  std::unique_ptr<PixelFormat> screenPixels_;  // the root's
  Visual* lampVisual_ = nullptr;
  int lampDepth_ = 0;
  Colormap lampColormap_ = 0;
  bool ownLampColormap_ = false;
  std::unique_ptr<PixelFormat> lampPixels_;
  Atom compositorSelection_ = 0;  // _NET_WM_CM_S<screen>: owned while a compositing manager runs
  std::unique_ptr<PixmapCache> pictures_;
  Bitmap scratch_;
  Rect screen_{};
  Rect workArea_{};
  std::unique_ptr<X11Monitors> monitorReader_;
  std::vector<Monitor> monitors_;  // kept current from RandR's and the root's events
  SignalPipe signals_;
  std::unique_ptr<X11TimerQueue> timers_;
  std::map<Window, X11Toplevel*> peers_;
  std::vector<X11Toplevel*> restackWatchers_;
  std::vector<X11Toplevel*> pendingShows_;
  std::vector<X11Toplevel*> unframing_;
  std::vector<X11LampWindow*> uncovering_;
  bool screenSettling_ = false;  // a window was put out of sight since the last screen copy
  std::vector<Window> lostWindows_;  // named by failed requests, handled from the loop
  std::vector<PixmapCache::Unshown> unshown_;  // left by refused columns, painted from the loop
  bool windowLost_ = false;
  bool quit_ = false;
  bool loopEnded_ = false;
  std::vector<const std::string*> openBoxes_;  // the texts of the message boxes open, innermost last
  bool dead_ = false;
  bool sessionEnded_ = false;
  bool toolkitOpen_ = false;
  bool inputMethodClosed_ = false;  // by the last dialog's end, opened again for the next
  std::optional<ResidentFilePages> beforeDialogs_;  // the file pages resident before the first dialog
  XVisualInfo* visual_ = nullptr;  // the default visual's record, until the toolkit has its own
  int dialogsOpen_ = 0;
  std::unique_ptr<OffLoopWorker> offLoop_;  // started with the first work
};

}  // namespace platform::x11
