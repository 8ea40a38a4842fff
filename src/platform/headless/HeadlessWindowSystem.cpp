/*
 * Stands in for a real display by keeping windows as bitmaps and writing the calls they receive to
 * a log. Form peers either gather invalidated areas until Flush or paint at once; both ways end in
 * Paint, which has the form compose its pixels. Timer peers only enter and leave a list of armed
 * timers, and advancing the clock wakes them in order of due time, then flushes. Boxes, dialogs,
 * child processes and off-loop work are recorded or queued, with hooks and explicit calls deciding
 * when they go on.
 */
#include "platform/headless/HeadlessWindowSystem.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace platform::headless {

namespace {

const char* NameOf(StackPlace place) {
  switch (place) {
    case StackPlace::Top: return "Top";
    case StackPlace::Bottom: return "Bottom";
    case StackPlace::KeepAbove: return "KeepAbove";
    case StackPlace::StopKeepingAbove: return "StopKeepingAbove";
  }
  return "?";
}

std::string Text(const Rect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

}  // namespace

class HeadlessFormPeer final : public FormPeer {
 public:
  HeadlessFormPeer(HeadlessWindowSystem& system, Form& form) : system_(system), form_(form) {
    // The entry must exist before any paint or lookup, as WindowOf throws for a form without one;
    // the destructor removes it again.
    system_.windows_[&form_] = HeadlessWindowSystem::Window{&form_, Bitmap(), {}, {}, Rect{}};
    Log("Create(" + std::to_string(form.Left()) + "," + std::to_string(form.Top()) + "," +
        std::to_string(form.ClientWidth()) + "," + std::to_string(form.ClientHeight()) +
        (form.Visible() ? ",visible)" : ",hidden)"));
  }
  ~HeadlessFormPeer() override {
    Log("Destroy");
    system_.windows_.erase(&form_);
  }
  void Move(int left, int top) override { Log("Move(" + std::to_string(left) + "," + std::to_string(top) + ")"); }
  void Resize(int width, int height) override {
    Log("Resize(" + std::to_string(width) + "," + std::to_string(height) + ")");
  }
  void SetVisible(bool visible) override { Log(visible ? "Show" : "Hide"); }
  void SetCaption(const std::string& caption) override { Log("Caption(" + caption + ")"); }
  void SetShape(const Region& region) override { Log("Shape(" + Text(region.Bounds()) + ")"); }
  void Restack(StackPlace place) override { Log(std::string("Restack(") + NameOf(place) + ")"); }
  void SetSkipTaskbar(bool skip) override { Log(skip ? "SkipTaskbar(1)" : "SkipTaskbar(0)"); }
  void SetOutOfSight(bool outOfSight) override { Log(outOfSight ? "OutOfSight(1)" : "OutOfSight(0)"); }
  void Invalidate(const Rect& area) override {
    auto& window = system_.WindowOf(form_);
    // Repeated calls grow a single rectangle, so the next Flush paints the form once however many
    // areas were invalidated.
    window.pending = Union(window.pending, area);
  }
  void PaintNow(const Rect& area) override { system_.Paint(system_.WindowOf(form_), area); }
  // Keeps a copy for StampsPut, then paints the area like any other. PaintStamps is not
  // overridden, so each changed stamp of a batch arrives here separately.
  void PaintStamp(const Rect& area, const Stamp& stamp) override {
    system_.WindowOf(form_).stamps.push_back(stamp);
    PaintNow(area);
  }

 private:
  void Log(const std::string& call) { system_.Log(form_.Description().Name + "." + call); }
  HeadlessWindowSystem& system_;
  Form& form_;
};

class HeadlessTimerPeer final : public TimerPeer {
 public:
  HeadlessTimerPeer(HeadlessWindowSystem& system, Timer& timer) : system_(system), timer_(timer) {}
  // Takes the timer off the list, which holds plain pointers and would otherwise keep one to a
  // timer that may be gone.
  ~HeadlessTimerPeer() override { Stop(); }
  void Start() override {
    auto& armed = system_.armedTimers_;
    // Starting an armed timer again adds no second entry, so it is woken once per round. The due
    // time is not stored here; AdvanceMicroseconds asks the timer for it.
    if (std::find(armed.begin(), armed.end(), &timer_) == armed.end()) armed.push_back(&timer_);
  }
  void Stop() override {
    auto& armed = system_.armedTimers_;
    armed.erase(std::remove(armed.begin(), armed.end(), &timer_), armed.end());
  }

 private:
  HeadlessWindowSystem& system_;
  Timer& timer_;
};

HeadlessWindowSystem::HeadlessWindowSystem() : clock_(0) {}
HeadlessWindowSystem::~HeadlessWindowSystem() = default;

std::unique_ptr<FormPeer> HeadlessWindowSystem::CreateFormPeer(Form& form) {
  return std::make_unique<HeadlessFormPeer>(*this, form);
}

std::unique_ptr<TimerPeer> HeadlessWindowSystem::CreateTimerPeer(Timer& timer) {
  return std::make_unique<HeadlessTimerPeer>(*this, timer);
}

std::optional<Bitmap> HeadlessWindowSystem::CopyScreen(const Rect& area) {
  Log("CopyScreen(" + Text(area) + ")");
  // Tested after logging, so a refused copy shows up among the calls too.
  if (refuseScreenCopy_) return std::nullopt;
  Bitmap copy(area.Width(), area.Height(), 0);
  for (int y = 0; y < copy.Height(); ++y) {
    for (int x = 0; x < copy.Width(); ++x) {
      int sx = area.Left + x, sy = area.Top + y;
      // The area may reach past the desktop, and such pixels keep the copy's initial value. With
      // area.Left at -2, columns 0 and 1 are skipped and column 2 takes desktop column 0.
      if (sx >= 0 && sy >= 0 && sx < desktop_.Width() && sy < desktop_.Height()) copy.SetPixel(x, y, desktop_.Pixel(sx, sy));
    }
  }
  return copy;
}

// The text is recorded before the hook runs, so a hook that advances time or raises another box
// leaves the texts in the order they were opened. Without a hook the box counts as answered at
// once.
void HeadlessWindowSystem::ShowBox(BoxKind kind, const std::string& text) {
  if (kind == BoxKind::Error) {
    Log("Error(" + text + ")");
    errors_.push_back(text);
    if (DuringError) DuringError(text);
  } else {
    Log("Message(" + text + ")");
    messages_.push_back(text);
    if (DuringMessage) DuringMessage(text);
  }
}

bool HeadlessWindowSystem::ChooseColor(std::uint32_t& color) {
  char preset[16];
  // Formatted before the hook is asked, since the hook may overwrite color; 255 is logged as
  // $000000FF.
  std::snprintf(preset, sizeof preset, "$%08X", static_cast<unsigned>(color));
  Log(std::string("ChooseColor(") + preset + ")");
  return OnChooseColor ? OnChooseColor(color) : false;
}

void HeadlessWindowSystem::WatchChild(int pid, std::function<void(int status)> onExit) {
  Log("WatchChild");
  children_.emplace_back(pid, std::move(onExit));
}

void HeadlessWindowSystem::ReapChildren() {
  std::vector<std::pair<int, std::function<void(int)>>> children;
  // A handler may watch another child; that one lands in the emptied list and waits for the next
  // ReapChildren. The base version is named explicitly because the override would only queue the
  // child again.
  children.swap(children_);
  for (auto& [pid, onExit] : children) WindowSystem::WatchChild(pid, std::move(onExit));
}

void HeadlessWindowSystem::RunOffLoop(std::function<void()> work, std::function<void()> done) {
  // Counts held work as well, at the moment it is handed over.
  ++offLoopRuns_;
  if (holdOffLoopWork_)
    heldOffLoopWork_.emplace_back(std::move(work), std::move(done));
  else
    WindowSystem::RunOffLoop(std::move(work), std::move(done));
}

void HeadlessWindowSystem::FinishOffLoopWork() {
  std::vector<std::pair<std::function<void()>, std::function<void()>>> held;
  // Work handed over by a done handler while holding is still on joins the new list and waits for
  // the next call, as holdOffLoopWork_ is not changed here.
  held.swap(heldOffLoopWork_);
  for (auto& [work, done] : held) WindowSystem::RunOffLoop(std::move(work), std::move(done));
}

std::string HeadlessWindowSystem::ChooseFile(const FileDialogSpec& description) {
  Log("ChooseFile(" + description.Pattern + ")");
  return OnChooseFile ? OnChooseFile(description) : std::string();
}

// Does not wait for events: it paints what is pending and returns, leaving time to be moved by the
// caller.
void HeadlessWindowSystem::Run() {
  quit_ = false;
  Flush();
}

void HeadlessWindowSystem::AdvanceMicroseconds(std::int64_t us) {
  const std::int64_t end = clock_.WallMicroseconds() + us;
  for (;;) {
    // The largest value stands for no armed timer and ends the loop below. The search is repeated
    // each round because handlers may arm, stop or move timers.
    std::int64_t due = std::numeric_limits<std::int64_t>::max();
    for (Timer* timer : armedTimers_) due = std::min(due, timer->DueMicroseconds());
    if (due > end) break;
    // An overdue timer is woken at the present time, so the clock does not step back. From 0, a
    // timer due at 30000 with a latency of 5000 wakes at 35000.
    std::int64_t at = std::max(due, clock_.WallMicroseconds());
    if (WakeLatency) at += std::max<std::int64_t>(0, WakeLatency());
    clock_.SetWallMicroseconds(at);
    WakeTimers();
  }
  // Latency or a handler may already have carried the clock past end; it is then left there.
  if (clock_.WallMicroseconds() < end) clock_.SetWallMicroseconds(end);
}

void HeadlessWindowSystem::SetMonitors(std::vector<Monitor> monitors) {
  monitors_ = std::move(monitors);
  Log("MonitorsChanged");
  // The new list is stored first, so a handler that calls Monitors gets it, and an exception from
  // the handler ends up as an error box.
  if (OnMonitorsChanged) Guarded(OnMonitorsChanged);
}

std::vector<Monitor> HeadlessWindowSystem::Monitors() {
  if (monitors_.empty()) return WindowSystem::Monitors();
  return monitors_;
}

void HeadlessWindowSystem::SetSystemTime(std::int64_t wallUs) {
  clock_.SetWallMicroseconds(wallUs);
  // Wakes armed timers whether due or not, with the clock possibly set back, so each must decide
  // from the time it is given.
  WakeTimers();
}

void HeadlessWindowSystem::WakeTimers() {
  // Counts rounds, not timers: three timers due together add one.
  ++wakeups_;
  // A handler may stop, start or destroy timers: wake those armed now that still are.
  std::vector<Timer*> woken = armedTimers_;
  // A timer that left the list during the round has its pointer compared but not followed. One
  // armed during the round is not in the copy and waits for a later one.
  for (Timer* timer : woken)
    if (std::find(armedTimers_.begin(), armedTimers_.end(), timer) != armedTimers_.end())
      timer->Woken(clock_.WallMicroseconds());
  Flush();
}

std::vector<std::string> HeadlessWindowSystem::CallsOf(const std::string& formName) const {
  std::vector<std::string> result;
  // The dot keeps similar names apart: "Form1." matches "Form1.Show" but not "Form10.Show".
  std::string prefix = formName + ".";
  for (const auto& call : calls_)
    if (call.rfind(prefix, 0) == 0) result.push_back(call.substr(prefix.size()));
  return result;
}

// The map is ordered by form address, so among forms sharing a name the one returned does not
// depend on creation order.
Form* HeadlessWindowSystem::FindForm(const std::string& name) const {
  for (const auto& [key, window] : windows_)
    if (window.form->Description().Name == name) return window.form;
  return nullptr;
}

HeadlessWindowSystem::Window& HeadlessWindowSystem::WindowOf(const Form& form) { return windows_.at(&form); }
const HeadlessWindowSystem::Window& HeadlessWindowSystem::WindowOf(const Form& form) const {
  return windows_.at(&form);
}

const Bitmap& HeadlessWindowSystem::WindowContent(const Form& form) const { return WindowOf(form).content; }
const std::vector<Rect>& HeadlessWindowSystem::PaintedAreas(const Form& form) const {
  return WindowOf(form).painted;
}

const std::vector<Stamp>& HeadlessWindowSystem::StampsPut(const Form& form) const { return WindowOf(form).stamps; }

// Only the records are emptied; window contents and pending areas stay.
void HeadlessWindowSystem::ClearPaintedAreas() {
  for (auto& [form, window] : windows_) {
    window.painted.clear();
    window.stamps.clear();
  }
}

void HeadlessWindowSystem::Paint(Window& window, const Rect& area) {
  Form& form = *window.form;
  // After a size change the old pixels no longer fit, so the whole client area is composed before
  // the requested part.
  if (window.content.Width() != form.ClientWidth() || window.content.Height() != form.ClientHeight()) {
    window.content.Resize(form.ClientWidth(), form.ClientHeight());
    Bitmap all;
    form.Compose(form.ClientRect(), all);
    window.content = all;
  }
  Bitmap part;
  form.Compose(area, part);
  // The composed part starts at its own 0,0: for an area at 10,20 its pixel 3,4 goes to 13,24 in
  // the window.
  for (int y = 0; y < part.Height(); ++y)
    for (int x = 0; x < part.Width(); ++x) window.content.SetPixel(area.Left + x, area.Top + y, part.Pixel(x, y));
  // Records the area as requested, even when a size change had the whole window composed.
  window.painted.push_back(area);
}

void HeadlessWindowSystem::Flush() {
  for (auto& [form, window] : windows_) {
    if (window.pending.Empty()) continue;
    // The form may have shrunk since the area was invalidated, so it is cut to the present client
    // area.
    Rect area = Intersect(window.pending, window.form->ClientRect());
    // Cleared before painting, so an area invalidated while the form composes is kept for a later
    // pass. A hidden form's pending area is dropped here without being painted.
    window.pending = Rect{};
    if (!area.Empty() && window.form->Visible()) Paint(window, area);
  }
}

}  // namespace platform::headless
