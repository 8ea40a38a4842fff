#include "platform/x11/X11WindowSystem.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/FilePages.h"
#include "platform/ScreenScale.h"
#include "platform/x11/X11ColorDialog.h"
#include "platform/x11/X11FileDialog.h"
#include "platform/x11/X11System.h"
#include "platform/x11/X11DialogWindow.h"
#include "platform/x11/X11LampWindow.h"
#include "platform/x11/X11MessageBox.h"
#include "platform/x11/X11OffLoop.h"
#include "platform/x11/X11Timer.h"
#include "platform/x11/ToolkitPreferences.h"
#include "platform/x11/ToolkitResources.h"
#include "platform/x11/XRequests.h"
#include "text/GlyphProcess.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace platform::x11 {

namespace {

X11WindowSystem* instance = nullptr;  // for the I/O error handler, which gets no user data
constexpr int UnframeWaitMs = 250;
// After a window went out of sight, the clients of the windows it uncovered repaint on their
// Expose events: the copy waits at least this long, then until two reads in a row agree.
constexpr int SettleMinMs = 20;
constexpr int SettleStepMs = 5;
constexpr int SettleMaxMs = 150;

}  // namespace

X11WindowSystem::X11WindowSystem(std::string programName, std::string title, const core::Clock& clock,
                                 std::optional<int> commandLineScale)
    : programName_(std::move(programName)), title_(std::move(title)), clock_(clock) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) {
    const char* name = std::getenv("DISPLAY");
    throw std::runtime_error(std::string("Cannot open the display \"") + (name ? name : "") + "\".");
  }
  // The root's RESOURCE_MANAGER as it was when the display opened.
  const char* resources = XResourceManagerString(display_);
  scale_ = ScaleFactor(commandLineScale, std::getenv("GDK_SCALE"),
                       resources ? XftDpiIn(resources) : std::nullopt);
  // What the toolkit sets when it opens the display, set here already: the default visual and
  // colormap of the default screen, those of the root that the screen copy reads. The lamp
  // windows take a visual of their own (ChooseLampVisual).
  fl_screen = DefaultScreen(display_);
  XVisualInfo wanted{};
  wanted.visualid = XVisualIDFromVisual(DefaultVisual(display_, fl_screen));
  int found = 0;
  visual_ = XGetVisualInfo(display_, VisualIDMask, &wanted, &found);
  if (!visual_) throw std::runtime_error("The display has no default visual.");
  fl_visual = visual_;
  fl_colormap = DefaultColormap(display_, fl_screen);
  Fl::add_fd(ConnectionNumber(display_), FL_READ, OnConnectionReadable, this);
  Fl::add_check(BeforeWait, this);
  instance = this;
  XSetIOErrorHandler(OnIoError);
  InstallErrorHandler(display_, [this](const XFailure& failure) { OnXFailure(failure); });

  atoms_ = Atoms::Intern(display_);
  screenPixels_ = std::make_unique<PixelFormat>(display_, fl_visual->visual, fl_visual->depth);
  Window root = RootWindow(display_, fl_screen);
  ChooseLampVisual();
  const std::string selection = "_NET_WM_CM_S" + std::to_string(fl_screen);
  compositorSelection_ = XInternAtom(display_, selection.c_str(), False);
  pictures_ = std::make_unique<PixmapCache>(display_, *lampPixels_, root, lampDepth_);
  screen_ = Rect{0, 0, DisplayWidth(display_, fl_screen), DisplayHeight(display_, fl_screen)};
  monitorReader_ = std::make_unique<X11Monitors>(display_, atoms_);
  SelectRootEvents();
  RefreshWorkArea();

  Fl::add_system_handler(OnSystemEvent, this);
  if (signals_.ReadEnd() >= 0) Fl::add_fd(signals_.ReadEnd(), FL_READ, OnSignalPipe, this);
  timers_ = std::make_unique<X11TimerQueue>(clock_);
  Fl_Window::default_xclass(programName_.c_str());  // the toolkit's own dialogs carry our class
  UseDefaultToolkitOptions();
}

void X11WindowSystem::ChooseLampVisual() {
  lampVisual_ = fl_visual->visual;
  lampDepth_ = fl_visual->depth;
  lampColormap_ = fl_colormap;
  XVisualInfo argb{};
  if (XMatchVisualInfo(display_, fl_screen, 32, TrueColor, &argb) &&
      (argb.red_mask | argb.green_mask | argb.blue_mask) != 0xfffffffful) {
    lampVisual_ = argb.visual;
    lampDepth_ = 32;
    lampColormap_ = XCreateColormap(display_, RootWindow(display_, fl_screen), argb.visual, AllocNone);
    ownLampColormap_ = true;
  }
  lampPixels_ = std::make_unique<PixelFormat>(display_, lampVisual_, lampDepth_);
}

bool X11WindowSystem::DesktopShowsThrough() {
  if (dead_ || !lampPixels_->HasAlpha()) return false;
  return XGetSelectionOwner(display_, compositorSelection_) != 0;
}

void X11WindowSystem::SelectRootEvents() {
  // The screen's size and RandR's notices only. The root's property events (the work area
  // among them) also come at every window opened, closed or focused anywhere: the work area is
  // read where it is used instead. The toolkit asks for them while its windows show.
  Window root = RootWindow(display_, fl_screen);
  XWindowAttributes rootAttributes;
  long mask = StructureNotifyMask;
  if (XGetWindowAttributes(display_, root, &rootAttributes)) mask |= rootAttributes.your_event_mask;
  XSelectInput(display_, root, mask);
  monitorReader_->SelectEvents();
}

Rect X11WindowSystem::MaximizedArea() {
  if (!dead_) workArea_ = ReadWorkArea(display_, atoms_, screen_);
  return workArea_;
}

void X11WindowSystem::DialogClosed() {
  if (toolkitOpen_ && !dead_) Fl::add_timeout(0.0, OnDialogsMayBeClosed, this);
}

void X11WindowSystem::OnDialogsMayBeClosed(void* data) {
  auto* self = static_cast<X11WindowSystem*>(data);
  if (self->dead_ || self->dialogsOpen_ > 0) return;
  for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
    if (window->shown()) return;
  // The toolkit's own watch of the work area ends with its last window; the clock reads it
  // where it needs it.
  Window root = RootWindow(self->display_, fl_screen);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(self->display_, root, &attributes) && (attributes.your_event_mask & PropertyChangeMask))
    XSelectInput(self->display_, root, attributes.your_event_mask & ~PropertyChangeMask);
  // The toolkit's fonts and input method (its Compose table among them) are opened again for
  // the next dialog. What the dialogs freed goes back to the system rather than waiting in the
  // heap. The pages of files the dialogs read (font files, the code that ran for them) need not
  // stay ours: they come back from the page cache when read again.
  if (ReleaseToolkitResources(self->display_)) self->inputMethodClosed_ = true;
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  GiveBackFontPages();
  if (self->beforeDialogs_) self->beforeDialogs_->GiveBackTheRest();
}

void X11WindowSystem::OpenToolkit() {
  if (dead_) return;
  if (toolkitOpen_) {
    if (inputMethodClosed_) ReopenInputMethod(display_);
    inputMethodClosed_ = false;
    return;
  }
  toolkitOpen_ = true;
  beforeDialogs_ = ResidentFilePages::Now();
  FreeUnusedFontsAtOnce(display_);
  Fl::remove_check(BeforeWait, this);
  Fl::remove_fd(ConnectionNumber(display_));
  // From here the toolkit reads the connection and hands our windows' events to OnSystemEvent.
  fl_open_display(display_);
  if (fl_visual != visual_) {  // the toolkit's own record of the same visual
    XFree(visual_);
    visual_ = nullptr;
  }
  SelectRootEvents();
}

void X11WindowSystem::DispatchEvents() {
  while (!toolkitOpen_ && !dead_ && XEventsQueued(display_, QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    OnSystemEvent(&event, this);
  }
}

void X11WindowSystem::OnConnectionReadable(int, void* data) {
  // One read of what the socket holds; more left in it wakes the loop again.
  auto* self = static_cast<X11WindowSystem*>(data);
  if (self->dead_ || self->toolkitOpen_) return;
  XEventsQueued(self->display_, QueuedAfterReading);
  self->DispatchEvents();
}

void X11WindowSystem::BeforeWait(void* data) {
  // Run before the loop sleeps: what the handlers asked for leaves in one write, and nothing the
  // server sent is left waiting inside Xlib, where no select sees it.
  auto* self = static_cast<X11WindowSystem*>(data);
  if (self->dead_ || self->toolkitOpen_) return;
  if (XEventsQueued(self->display_, QueuedAlready) > 0) self->DispatchEvents();
  SendRequests(self->display_);
  // Whenever the connection waits on the socket, a write's too, it takes in what the server has
  // sent (a reply's events, an error for a request just written, an expose): one question after
  // the write hands it on, or it would wait for the next wake-up, a second later.
  if (!self->dead_ && XEventsQueued(self->display_, QueuedAfterReading) > 0) {
    self->DispatchEvents();
    SendRequests(self->display_);
    // The loop turns once more without sleeping, and asks again after that write.
    Fl::add_timeout(0.0, OnAnotherTurn, self);
  }
}

void X11WindowSystem::OnAnotherTurn(void*) {}

void X11WindowSystem::OnColumnRefused(void* data) {
  // The area a refused column's copy left as it was is painted again, from what the form holds.
  auto* self = static_cast<X11WindowSystem*>(data);
  std::vector<PixmapCache::Unshown> areas;
  areas.swap(self->unshown_);
  for (const PixmapCache::Unshown& area : areas) {
    auto it = self->peers_.find(area.In);
    if (it != self->peers_.end()) it->second->Invalidate(Rect{area.X, area.Y, area.X + area.Width, area.Y + area.Height});
  }
}

X11WindowSystem::~X11WindowSystem() {
  offLoop_.reset();
  Fl::remove_timeout(OnColumnRefused, this);
  Fl::remove_timeout(OnAnotherTurn, this);
  if (!toolkitOpen_) {
    Fl::remove_check(BeforeWait, this);
    Fl::remove_fd(ConnectionNumber(display_));
  }
  Fl::remove_system_handler(OnSystemEvent);
  if (signals_.ReadEnd() >= 0) Fl::remove_fd(signals_.ReadEnd());
  Fl::remove_timeout(OnWindowLost, this);
  Fl::remove_timeout(OnDialogsMayBeClosed, this);
  if (dead_) pictures_->Abandon();
  pictures_.reset();
  if (!dead_ && ownLampColormap_) XFreeColormap(display_, lampColormap_);
  RemoveErrorHandler();
  if (instance == this) instance = nullptr;
}

std::unique_ptr<FormPeer> X11WindowSystem::CreateFormPeer(Form& form) {
  // A borderless form shows lamps, every pixel its own; a framed one is a dialog of widgets.
  if (form.Description().Borderless) return std::make_unique<X11LampWindow>(*this, form);
  return std::make_unique<X11DialogWindow>(*this, form);
}

std::unique_ptr<TimerPeer> X11WindowSystem::CreateTimerPeer(Timer& timer) {
  return std::make_unique<X11TimerPeer>(*timers_, timer);
}

void X11WindowSystem::Forget(X11Toplevel* peer) {
  pendingShows_.erase(std::remove(pendingShows_.begin(), pendingShows_.end(), peer), pendingShows_.end());
  unframing_.erase(std::remove(unframing_.begin(), unframing_.end(), peer), unframing_.end());
  uncovering_.erase(std::remove(uncovering_.begin(), uncovering_.end(), peer), uncovering_.end());
  for (auto it = peers_.begin(); it != peers_.end();) {
    if (it->second == peer)
      it = peers_.erase(it);
    else
      ++it;
  }
  if (std::find(restackWatchers_.begin(), restackWatchers_.end(), peer) != restackWatchers_.end())
    WatchRestacking(peer, false);
}

void X11WindowSystem::WatchRestacking(X11Toplevel* peer, bool on) {
  bool watched = !restackWatchers_.empty();
  restackWatchers_.erase(std::remove(restackWatchers_.begin(), restackWatchers_.end(), peer), restackWatchers_.end());
  if (on) restackWatchers_.push_back(peer);
  bool watching = !restackWatchers_.empty();
  if (watching == watched || dead_) return;
  // Only our own selection on the root changes, whatever else the toolkit asked of it.
  Window root = RootWindow(display_, fl_screen);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, root, &attributes)) return;
  long mask = attributes.your_event_mask;
  XSelectInput(display_, root, watching ? (mask | SubstructureNotifyMask) : (mask & ~SubstructureNotifyMask));
}

void X11WindowSystem::RefreshWorkArea() {
  workArea_ = ReadWorkArea(display_, atoms_, screen_);
  std::vector<Monitor> monitors = monitorReader_->Read(screen_);
  if (monitors == monitors_) return;
  bool first = monitors_.empty();
  monitors_ = std::move(monitors);
  if (!first && OnMonitorsChanged) Guarded(OnMonitorsChanged);
}

std::optional<Bitmap> X11WindowSystem::CopyScreen(const Rect& area) {
  if (dead_) return std::nullopt;
  // A server that keeps the desktop to itself (XWayland) refuses the GetImage of the root.
  ErrorTrap trap(display_);
  std::optional<Bitmap> copy = screenPixels_->CopyRoot(area);
  if (trap.Failed() || !copy) return std::nullopt;
  if (screenSettling_) {
    screenSettling_ = false;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(SettleStepMs));
      std::optional<Bitmap> again = screenPixels_->CopyRoot(area);
      if (trap.Failed() || !again) return std::nullopt;
      const bool same = *again == *copy;
      copy = std::move(again);
      const auto waited = std::chrono::steady_clock::now() - start;
      if ((same && waited >= std::chrono::milliseconds(SettleMinMs)) || waited >= std::chrono::milliseconds(SettleMaxMs))
        break;
    }
  }
  return copy;
}

void X11WindowSystem::AwaitUncovered(X11LampWindow* peer) {
  if (std::find(uncovering_.begin(), uncovering_.end(), peer) == uncovering_.end()) uncovering_.push_back(peer);
}

void X11WindowSystem::Sync() {
  if (dead_) return;
  XSync(display_, False);
  // A hidden window's frame keeps showing its last pixels until the window manager unmaps it;
  // it reparents the window to the root after that. A window out of sight: its frame until the
  // window manager has taken the window's empty shape over. Wait for them, within a bound.
  std::vector<X11Toplevel*> peers;
  peers.swap(unframing_);
  std::vector<X11LampWindow*> uncovering;
  uncovering.swap(uncovering_);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(UnframeWaitMs);
  for (X11Toplevel* peer : peers) {
    while (peer->Framed() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (X11LampWindow* peer : uncovering) {
    while (peer->FrameCoversScreen() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!uncovering.empty()) screenSettling_ = true;
}

void X11WindowSystem::SendDrawing() {
  if (!dead_) SendRequests(display_);
}

void X11WindowSystem::ShowPending() {
  std::vector<X11Toplevel*> shows;
  shows.swap(pendingShows_);
  for (X11Toplevel* peer : shows) peer->ShowNow();
}

void X11WindowSystem::BeginDialog() {
  OpenToolkit();
  ShowPending();
  ++dialogsOpen_;
  Fl::add_timeout(0.0, MarkDialogWindows, this);
}

void X11WindowSystem::EndDialog() {
  if (--dialogsOpen_ > 0) return;
  Fl::remove_timeout(MarkDialogWindows, this);
  DialogClosed();
}

void X11WindowSystem::MarkDialogWindows(void* data) {
  // The dialog is mapped by now: keep it out of the taskbar like every window but the clock.
  auto* self = static_cast<X11WindowSystem*>(data);
  if (self->dead_) return;
  for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) {
    Window xid = fl_xid(window);
    if (xid && !self->peers_.count(xid)) SendWmState(self->display_, xid, self->atoms_, true, self->atoms_.NetWmStateSkipTaskbar);
  }
}

void X11WindowSystem::HideDialogWindows() {
  std::vector<Fl_Window*> dialogs;
  for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
    if (!peers_.count(fl_xid(window))) dialogs.push_back(window);
  for (Fl_Window* window : dialogs) window->hide();
}

Monitor X11WindowSystem::PointerMonitor() const {
  Window root = RootWindow(display_, fl_screen), rootChild = 0, child = 0;
  int x = 0, y = 0, windowX = 0, windowY = 0;
  unsigned buttons = 0;
  // The pointer on another screen of the display: its place here is unknown, the top-left corner.
  if (!XQueryPointer(display_, root, &rootChild, &child, &x, &y, &windowX, &windowY, &buttons)) x = y = 0;
  const Monitor* monitor = MonitorOf(Rect{x, y, x + 1, y + 1}, monitors_);
  return monitor ? *monitor : Monitor{screen_, workArea_};
}

void X11WindowSystem::TellStandardError(const std::string& text) const {
  std::fprintf(stderr, "%s: %s\n", programName_.c_str(), text.c_str());
}

void X11WindowSystem::WaitForEvents() {
  EndIdleGlyphProcess();
  // Never asleep past a clock set back while a timer is armed, in a dialog's loop as in the main one.
  Fl::wait(timers_->AnyArmed() ? X11TimerQueue::LongestSleepSeconds : 1e20);
  timers_->CheckClock();
}

void X11WindowSystem::RunDialog(BoxKind kind, const std::string& text) {
  // Once the loop is to end, the handler that was running goes on without boxes; after the loop
  // the shutdown's own boxes show, unless the session ended (a signal, a window lost), when no
  // one may be there to answer. What no box showed goes to standard error.
  if (dead_ || sessionEnded_ || (quit_ && !loopEnded_)) {
    TellStandardError(text);
    return;
  }
  BeginDialog();
  const Monitor where = PointerMonitor();
  X11MessageBox box(kind == BoxKind::Error ? X11MessageBox::Kind::Error : X11MessageBox::Kind::Message, title_, text, where.Bounds,
                    where.WorkArea, scale_);
  openBoxes_.push_back(&text);
  box.Show();
  while (box.Shown()) WaitForEvents();
  openBoxes_.pop_back();
  EndDialog();
  if (!box.Answered()) TellStandardError(text);
}

bool X11WindowSystem::ChooseColor(std::uint32_t& color) {
  if (dead_ || quit_) return false;
  // $00BBGGRR in, $00BBGGRR out.
  const std::uint32_t rgb = (color & 0xff) << 16 | (color & 0xff00) | ((color >> 16) & 0xff);
  OpenToolkit();
  ColorDialog chooser(rgb, scale_);
  BeginDialog();
  chooser.Show(PointerMonitor().WorkArea);
  while (chooser.Shown() && !quit_) WaitForEvents();
  EndDialog();
  if (quit_ || !chooser.Confirmed()) return false;
  const std::uint32_t chosen = chooser.Rgb();
  color = (chosen >> 16 & 0xff) | (chosen & 0xff00) | (chosen & 0xff) << 16;
  return true;
}

std::string X11WindowSystem::ChooseFile(const FileDialogSpec& description) {
  if (dead_ || quit_) return {};
  OpenToolkit();
  FileOpenDialog chooser(description, "Open", scale_);
  BeginDialog();
  chooser.Show(PointerMonitor().WorkArea);
  while (chooser.Shown() && !quit_) WaitForEvents();
  EndDialog();
  if (quit_ || chooser.Chosen().empty()) return {};
  std::string path = chooser.Chosen();
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (!description.DefaultExtension.empty() && !name.empty() && name.find('.') == std::string::npos)
    path += (description.DefaultExtension.front() == '.' ? "" : ".") + description.DefaultExtension;
  return path;
}

void X11WindowSystem::ShowBox(BoxKind kind, const std::string& text) { RunDialog(kind, text); }

void X11WindowSystem::RunOffLoop(std::function<void()> work, std::function<void()> done) {
  if (!offLoop_) offLoop_ = std::make_unique<OffLoopWorker>(*this);
  if (offLoop_->Ready())
    offLoop_->Run(std::move(work), std::move(done));
  else
    WindowSystem::RunOffLoop(std::move(work), std::move(done));
}

void X11WindowSystem::Run() {
  ShowPending();
  while (!quit_ && !dead_) WaitForEvents();
  loopEnded_ = true;
}

void X11WindowSystem::Quit() {
  quit_ = true;
  // An open box or dialog would hold the program in its own loop: it closes as if answered.
  if (dialogsOpen_ > 0 && !dead_) HideDialogWindows();
}

void X11WindowSystem::EndSession() {
  // Every later signal closes what the shutdown has open (the box of a failed save), so that
  // the program ends at once.
  if (sessionEnded_) {
    Quit();
    return;
  }
  sessionEnded_ = true;
  if (OnSessionEnd)
    Guarded(OnSessionEnd);
  else
    Quit();
}

namespace {

// An event of one of the root's children, reported on the root (SubstructureNotifyMask).
bool IsRootSubstructureEvent(const XEvent& e) {
  switch (e.type) {
    case CreateNotify:
    case DestroyNotify:
    case UnmapNotify:
    case MapNotify:
    case ReparentNotify:
    case GravityNotify:
    case CirculateNotify: return true;
    case ConfigureNotify: return e.xconfigure.window != e.xconfigure.event;
    default: return false;
  }
}

}  // namespace

int X11WindowSystem::OnSystemEvent(void* event, void* data) {
  auto* self = static_cast<X11WindowSystem*>(data);
  const XEvent& e = *static_cast<const XEvent*>(event);
  if (self->dead_) return 0;
  Window root = RootWindow(self->display_, fl_screen);
  if (e.xany.window == root) {
    if (IsRootSubstructureEvent(e)) {
      // Selected only while a window of ours settles; the toolkit never asked for these.
      std::vector<X11Toplevel*> watchers = self->restackWatchers_;
      if (e.type == ConfigureNotify)
        for (X11Toplevel* watcher : watchers) watcher->OnRestack();
      return 1;
    }
    XEvent copy = e;
    if (e.type == PropertyNotify && self->monitorReader_->IsWorkAreaProperty(e.xproperty.atom)) {
      self->RefreshWorkArea();
    } else if (e.type == ConfigureNotify) {
      self->screen_ = Rect{0, 0, e.xconfigure.width, e.xconfigure.height};
      self->RefreshWorkArea();
    } else if (self->monitorReader_->IsChange(copy)) {
      self->screen_ = Rect{0, 0, DisplayWidth(self->display_, fl_screen), DisplayHeight(self->display_, fl_screen)};
      self->RefreshWorkArea();
    }
    return 0;
  }
  auto it = self->peers_.find(e.xany.window);
  if (it == self->peers_.end()) return 0;  // FLTK handles the event as usual
  return it->second->OnXEvent(e) ? 1 : 0;
}

void X11WindowSystem::OnXFailure(const XFailure& failure) {
  PixmapCache::Unshown unshown;
  if (pictures_ && pictures_->TakeFailure(failure, unshown)) {
    // A column it could not keep: painted again, and from then on put lamp by lamp.
    unshown_.push_back(unshown);
    Fl::add_timeout(0.0, OnColumnRefused, this);
    return;
  }
  ReportOnce(programName_.c_str(), failure);
  // A window that is gone or no longer drawable: that window's end, from the event loop.
  if ((failure.Code == BadWindow || failure.Code == BadDrawable) && peers_.count(failure.Resource)) {
    lostWindows_.push_back(failure.Resource);
    Fl::add_timeout(0.0, OnWindowLost, this);
  }
}

void X11WindowSystem::WindowLost() {
  windowLost_ = true;
  Fl::add_timeout(0.0, OnWindowLost, this);
}

void X11WindowSystem::OnWindowLost(void* data) {
  auto* self = static_cast<X11WindowSystem*>(data);
  std::vector<Window> lost;
  lost.swap(self->lostWindows_);
  for (Window window : lost) {
    auto it = self->peers_.find(window);
    if (it != self->peers_.end()) it->second->Lost();
  }
  // Like the close of the main window: the settings are saved and the program ends with 0.
  if (self->windowLost_ && !self->dead_) self->EndSession();
}

void X11WindowSystem::OnSignalPipe(int, void* data) {
  auto* self = static_cast<X11WindowSystem*>(data);
  if (self->signals_.Drain()) self->EndSession();
}

int X11WindowSystem::OnIoError(Display* display) {
  X11WindowSystem* self = instance;
  if (!self || self->dead_) _exit(1);
  self->dead_ = true;  // from here on no X call is made
  std::fprintf(stderr, "%s: lost the connection to the display \"%s\"\n", self->programName_.c_str(),
               DisplayString(display));
  for (const std::string* text : self->openBoxes_) self->TellStandardError(*text);
  try {
    if (self->OnConnectionLost) self->OnConnectionLost();
  } catch (...) {
  }
  _exit(1);
}

}  // namespace platform::x11

namespace platform {

std::unique_ptr<WindowSystem> CreateX11WindowSystem(const std::string& programName, const std::string& title,
                                                    const core::Clock& clock, std::optional<int> scale) {
  return std::make_unique<x11::X11WindowSystem>(programName, title, clock, scale);
}

}  // namespace platform
