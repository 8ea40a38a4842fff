#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "picture/Bitmap.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "platform/WindowSystem.h"
#include "platform/headless/FakeClock.h"

namespace platform::headless {

// An in-memory window system for tests: windows are bitmaps, every call a window receives is
// logged as text ("Form1.Move(280,135)"), time is a fake clock that tests advance.
class HeadlessWindowSystem final : public WindowSystem {
 public:
  HeadlessWindowSystem();
  ~HeadlessWindowSystem() override;

  std::unique_ptr<FormPeer> CreateFormPeer(Form& form) override;
  std::unique_ptr<TimerPeer> CreateTimerPeer(Timer& timer) override;
  Rect MaximizedArea() override { return maximizedArea_; }
  std::optional<Bitmap> CopyScreen(const Rect& area) override;
  void Sync() override { Log("Sync"); }
  bool DesktopShowsThrough() override { return desktopShowsThrough_; }
  void ShowBox(BoxKind kind, const std::string& text) override;
  void Run() override;
  void Quit() override { quit_ = true; }
  const core::Clock& Clock() const override { return clock_; }
  int Scale() const override { return scale_; }
  // Logged as "ChooseColor($00BBGGRR)" and "ChooseFile(pattern)"; answered by the hooks below.
  bool ChooseColor(std::uint32_t& color) override;
  std::string ChooseFile(const FileDialogSpec& description) override;
  // Counted; runs the work and its done at once, or, while held, when FinishOffLoopWork is called.
  void RunOffLoop(std::function<void()> work, std::function<void()> done) override;
  // Logged as "WatchChild"; the child is waited for by ReapChildren.
  void WatchChild(int pid, std::function<void(int status)> onExit) override;

  // Test controls.
  FakeClock& Time() { return clock_; }
  // Advances the fake clock by ms (or us), waking the timers whenever one comes due on the way,
  // in time order; timers due at the same time share the wake-up.
  void Advance(std::int64_t ms) { AdvanceMicroseconds(ms * 1000); }
  void AdvanceMicroseconds(std::int64_t us);
  // How late each wake-up comes after the time it was due (microseconds, not negative).
  std::function<std::int64_t()> WakeLatency;
  // The system time set to wallUs (by hand or by a time daemon): every timer is woken at once,
  // as the real backend's timers are.
  void SetSystemTime(std::int64_t wallUs);
  // Wake-ups of the timers so far.
  int Wakeups() const { return wakeups_; }
  void SetMaximizedArea(const Rect& area) { maximizedArea_ = area; }
  // The screen's factor, as the desktop's density gives it; set before any form is made.
  void SetScale(int scale) { scale_ = scale; }
  // Monitors of their own in place of the one maximized area, as the X server reports them;
  // a change runs OnMonitorsChanged, as a monitor plugged or unplugged does.
  void SetMonitors(std::vector<Monitor> monitors);
  std::vector<Monitor> Monitors() override;
  // What the screen shows outside our windows (the desktop), in screen coordinates.
  Bitmap& Desktop() { return desktop_; }
  // Makes every later screen copy fail, as a display that keeps its desktop to itself does.
  void RefuseScreenCopy(bool refuse) { refuseScreenCopy_ = refuse; }
  // As under a compositing manager: SeeThroughPixel shows the desktop behind the windows.
  void SetDesktopShowsThrough(bool showsThrough) { desktopShowsThrough_ = showsThrough; }
  // Runs inside every message box, as the nested loop would (for instance to advance time).
  std::function<void(const std::string&)> DuringMessage;
  // Runs inside every error box (for instance to end the program while it is open).
  std::function<void(const std::string&)> DuringError;
  // The user's answer in the colour dialog (true: confirmed, with color changed) and in the
  // file open dialog (the name, empty: cancelled). Unset: cancelled.
  std::function<bool(std::uint32_t& color)> OnChooseColor;
  std::function<std::string(const FileDialogSpec& description)> OnChooseFile;

  // The form of that name (FormLayout::Name), for a test that has no other way to it yet; null
  // when there is none.
  Form* FindForm(const std::string& name) const;
  std::vector<std::string>& Calls() { return calls_; }
  std::vector<std::string> CallsOf(const std::string& formName) const;
  void ClearCalls() { calls_.clear(); }
  const std::vector<std::string>& Messages() const { return messages_; }
  const std::vector<std::string>& Errors() const { return errors_; }
  bool QuitRequested() const { return quit_; }

  // A window's content as the screen shows it (composed at each paint), and the areas pushed.
  const Bitmap& WindowContent(const Form& form) const;
  const std::vector<Rect>& PaintedAreas(const Form& form) const;
  // The stamps the form put, in order (each also painted as any area: this backend keeps none).
  const std::vector<Stamp>& StampsPut(const Form& form) const;
  void ClearPaintedAreas();
  // Paints every pending invalidated area, as the event loop does when idle.
  void Flush();
  // Waits for every watched child to end and runs its handler, as the event loop would.
  void ReapChildren();
  // Works handed off the loop so far, and holding them back so that their results arrive later,
  // as from a worker thread: FinishOffLoopWork then runs the held ones in order.
  int OffLoopRuns() const { return offLoopRuns_; }
  void HoldOffLoopWork(bool hold) { holdOffLoopWork_ = hold; }
  std::size_t HeldOffLoopWork() const { return heldOffLoopWork_.size(); }
  void FinishOffLoopWork();

  void Log(const std::string& call) { calls_.push_back(call); }

 private:
  friend class HeadlessFormPeer;
  friend class HeadlessTimerPeer;
  struct Window {
    Form* form;
    Bitmap content;
    std::vector<Rect> painted;
    std::vector<Stamp> stamps;
    Rect pending{};
  };
  Window& WindowOf(const Form& form);
  const Window& WindowOf(const Form& form) const;
  void Paint(Window& window, const Rect& area);
  void WakeTimers();

  FakeClock clock_;
  Rect maximizedArea_{0, 0, 1280, 1024};
  int scale_ = 1;
  std::vector<Monitor> monitors_;  // empty: the maximized area alone
  Bitmap desktop_;
  std::vector<std::string> calls_;
  std::vector<std::string> messages_;
  std::vector<std::string> errors_;
  std::map<const Form*, Window> windows_;
  std::vector<Timer*> armedTimers_;
  int wakeups_ = 0;
  bool quit_ = false;
  std::vector<std::pair<int, std::function<void(int)>>> children_;
  bool refuseScreenCopy_ = false;
  bool desktopShowsThrough_ = false;
  int offLoopRuns_ = 0;
  bool holdOffLoopWork_ = false;
  std::vector<std::pair<std::function<void()>, std::function<void()>>> heldOffLoopWork_;
};

}  // namespace platform::headless
