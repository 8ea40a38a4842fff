#pragma once
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "picture/Bitmap.h"
#include "picture/Geometry.h"
#include "platform/Monitors.h"
#include "platform/Region.h"

namespace platform {

class Form;
class Stamp;
struct PlacedStamp;
class Timer;
class Widget;

// Where a stacking call puts a window: raised, lowered to the bottom, kept above the normal
// windows, or no longer kept above them (staying where it is).
enum class StackPlace { Top, Bottom, KeepAbove, StopKeepingAbove };
// What a stacking call does with a hidden window.
enum class IfHidden { Stay, Show };

// What a backend does for one form. The form keeps its own state (place, size,
// visibility); the peer carries each change to the window system.
class FormPeer {
 public:
  virtual ~FormPeer() = default;
  virtual void Move(int left, int top) = 0;
  virtual void Resize(int width, int height) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetShape(const Region& region) = 0;
  virtual void Restack(StackPlace place) = 0;
  virtual void SetSkipTaskbar(bool skip) = 0;
  // Out of sight, the window stays mapped, managed and in its place, but shows nothing and takes
  // no input, so that the screen shows what lies behind it (for a copy of it).
  virtual void SetOutOfSight(bool outOfSight) { (void)outOfSight; }
  // The form is shown but may have been minimised by the user: bring it back if so.
  virtual void Deiconify() {}
  // Paint the area (client coordinates) at the next chance, or before returning.
  virtual void Invalidate(const Rect& area) = 0;
  virtual void PaintNow(const Rect& area) = 0;
  // Paint area, where the form shows stamp over what it showed before, before returning. A
  // backend that keeps stamps puts its copy; the form composes the area for any other.
  virtual void PaintStamp(const Rect& area, const Stamp& stamp) {
    (void)stamp;
    PaintNow(area);
  }
  // Paint area, where the form shows stamps (their corners from the area's) over what it showed,
  // drawn in order. A backend may send them as one; by default each changed one is a PaintStamp.
  virtual void PaintStamps(const Rect& area, std::span<const PlacedStamp> stamps);
  // A dialog widget was added to the form: make its toolkit widget and give it a peer.
  virtual void AddWidget(Widget& widget) { (void)widget; }
};

// The modal file open dialog.
struct FileDialogSpec {
  std::string FilterName;   // "256 color bitmap"
  std::string Pattern;      // "*.bmp"
  std::string DefaultExtension;  // added to a name typed without one
};

class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
  // (Re)arm for the timer's due time: wake it (Timer::Woken) then on the wall clock, whatever
  // steps the system time takes, and soon after the time is set back before it. Timers due at
  // the same time share one wake-up.
  virtual void Start() = 0;
  virtual void Stop() = 0;
};

// The window system and its event loop. One per process; backends: x11, headless.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  virtual std::unique_ptr<FormPeer> CreateFormPeer(Form& form) = 0;
  virtual std::unique_ptr<TimerPeer> CreateTimerPeer(Timer& timer) = 0;

  // The area of a maximized top-level window: the work area, else the screen.
  virtual Rect MaximizedArea() = 0;
  // The monitors as the window system has them now, each with its work area; the base: one
  // monitor, the maximized area.
  virtual std::vector<Monitor> Monitors();
  // The screen's pixels in area (screen coordinates); what lies off the screen is black.
  // Nothing when the display refuses to let programs read it (as XWayland does).
  virtual std::optional<Bitmap> CopyScreen(const Rect& area) = 0;
  // Makes sure earlier window changes reached the window system and the windows that a window
  // put out of sight uncovered have repainted (before a screen copy).
  virtual void Sync() = 0;
  // Hands what was drawn so far to the window system now, not with the rest of the loop's turn,
  // and waits for nothing.
  virtual void SendDrawing() {}
  // True where the lamp windows' SeeThroughPixel shows the desktop behind them live (a
  // compositing manager runs); asked again at each use, as one may start or stop at any time.
  virtual bool DesktopShowsThrough() { return false; }

  // A plain message box with an OK button. It runs a nested loop in which timers keep firing.
  void ShowMessage(const std::string& text);
  // The standard error box for an error that ended a handler.
  void ShowError(const std::string& text);
  // While the windows are being made, no box may run a nested loop (its events and timers would
  // reach windows not made yet): from HoldMessages on, the boxes wait, and ShowHeldMessages,
  // once the windows are finished and shown, shows them in order and holds no more.
  void HoldMessages();
  void ShowHeldMessages();

  // Runs the event loop until Quit().
  virtual void Run() = 0;
  virtual void Quit() = 0;

  virtual const core::Clock& Clock() const = 0;
  // The whole factor the program is drawn at on this screen (1 at 96 dpi), fixed for the run:
  // settings and layouts hold unscaled sizes, forms and bitmaps the pixels of the screen.
  virtual int Scale() const { return 1; }

  // The modal colour dialog, preset to color (system colours resolved); true and the chosen
  // colour ($00BBGGRR) when confirmed. Timers keep firing while it is open.
  virtual bool ChooseColor(std::uint32_t& color) { (void)color; return false; }
  // Runs onExit with the wait status when the child process pid ends, from the event loop,
  // which reaps the child without waiting for it. The base waits at once.
  virtual void WatchChild(int pid, std::function<void(int status)> onExit);
  // Runs work away from the event loop (on a worker thread), then done on the loop inside the
  // error boundary. Works run one at a time, in the order given; work touches nothing that the
  // loop uses meanwhile. The base runs both at once, before returning.
  virtual void RunOffLoop(std::function<void()> work, std::function<void()> done);
  // The modal file open dialog; the full path when confirmed, empty when cancelled.
  virtual std::string ChooseFile(const FileDialogSpec& description) { (void)description; return {}; }

  // Run once when the session ends (window-manager close of the main window, SIGTERM, SIGINT,
  // SIGHUP, lost display connection). Set by the program.
  std::function<void()> OnSessionEnd;
  // Run when the display connection is lost. It must not return: it saves and ends the program.
  std::function<void()> OnConnectionLost;
  // Run when the monitors or their work areas change (a monitor added, removed or moved).
  std::function<void()> OnMonitorsChanged;

  // Runs a handler inside the error boundary: an exception ends the handler and is shown in
  // the standard error box; the program goes on.
  void Guarded(const std::function<void()>& handler);

 protected:
  enum class BoxKind { Message, Error };
  // The backend's box: shown, and answered or closed, before it returns.
  virtual void ShowBox(BoxKind kind, const std::string& text) = 0;

 private:
  bool holdingMessages_ = false;
  std::vector<std::pair<BoxKind, std::string>> heldMessages_;
};

}  // namespace platform
