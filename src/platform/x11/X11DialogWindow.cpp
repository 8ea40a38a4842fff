#include "platform/x11/X11DialogWindow.h"

#include <algorithm>

#include "platform/x11/X11Widgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

namespace platform::x11 {

namespace {

// The frame's extents last seen, per kind of frame: a dialog shown for the first time is placed
// with them before its own are known.
Point& KnownFrame(bool toolWindow) {
  static Point frames[2];
  return frames[toolWindow ? 1 : 0];
}

std::optional<MouseButton> ButtonOf(int button) {
  switch (button) {
    case FL_LEFT_MOUSE: return MouseButton::Left;
    case FL_MIDDLE_MOUSE: return MouseButton::Middle;
    case FL_RIGHT_MOUSE: return MouseButton::Right;
    default: return std::nullopt;
  }
}

constexpr int BackgroundBandRows = 16;

// One row of a 0x00RRGGBB bitmap as the toolkit's RGB bytes.
void RgbRow(void* data, int x, int y, int width, uchar* out) {
  const auto* row = static_cast<const Bitmap*>(data)->Row(y) + x;
  for (int n = 0; n < width; ++n) {
    *out++ = static_cast<uchar>(row[n] >> 16);
    *out++ = static_cast<uchar>(row[n] >> 8);
    *out++ = static_cast<uchar>(row[n]);
  }
}

}  // namespace

// The form's background under its widgets, the toolkit children.
class X11DialogWindow::ToolkitWindow final : public Fl_Window {
 public:
  ToolkitWindow(X11DialogWindow& peer, int left, int top, int width, int height)
      : Fl_Window(left, top, width, height), peer_(peer) {
    end();
    force_position(1);  // the form's place, not one the toolkit picks
  }

  void ProgramResize(int left, int top, int width, int height) {
    programChange_ = true;
    Fl_Window::resize(left, top, width, height);
    programChange_ = false;
  }
  void ShowToolkit() { Fl_Window::show(); }
  void HideToolkit() { Fl_Window::hide(); }

  void draw() override {
    peer_.DrawBackground();
    for (int n = 0; n < children(); ++n) draw_child(*child(n));
  }
  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
      case FL_DRAG:
      case FL_MOVE:
      case FL_RELEASE:
        // A widget under the pointer takes it; elsewhere the form's own controls do.
        if (children() > 0 && Fl_Window::handle(event)) return 1;
        return peer_.HandleMouse(event);
      case FL_SHORTCUT:
        if (Fl::event_key() == FL_Escape) return 1;  // Escape must not close our windows
        break;
      default: break;
    }
    return Fl_Window::handle(event);
  }
  void resize(int left, int top, int width, int height) override {
    Fl_Window::resize(left, top, width, height);
    if (!programChange_) peer_.MovedByWindowManager(left, top);
  }
  void show() override { peer_.SetVisible(true); }
  void hide() override { peer_.SetVisible(false); }

 private:
  X11DialogWindow& peer_;
  bool programChange_ = false;
};

X11DialogWindow::X11DialogWindow(X11WindowSystem& system, Form& form)
    : X11Toplevel(system, form),
      caption_(form.Description().Caption),
      frame_(KnownFrame(form.Description().ToolWindow)),
      place_(form, [this] { return PlaceNow(); }, [this] { MoveToPlace(); }) {
  const FormLayout& description = form.Description();
  frameExtentsAtom_ = XInternAtom(system_.XDisplay(), "_NET_FRAME_EXTENTS", False);
  className_ = description.ClassName.empty() ? system_.ProgramName() : description.ClassName;
  Fl_Group::current(nullptr);  // a top-level window, never a child of an open group
  Point client = ClientPlace();
  window_ = std::make_unique<ToolkitWindow>(*this, client.X, client.Y, form.ClientWidth(), form.ClientHeight());
  window_->border(description.Borderless ? 0 : 1);
  if (description.Resizable) {
    // Growing the window moves and stretches no widget: only this hidden corner follows it.
    auto* corner = new Fl_Box(form.ClientWidth() - 1, form.ClientHeight() - 1, 1, 1);
    corner->hide();
    window_->add(corner);
    window_->resizable(corner);
  }
  window_->copy_label(caption_.c_str());
  window_->xclass(className_.c_str());
  window_->callback([](Fl_Widget*, void* data) { static_cast<X11DialogWindow*>(data)->CloseRequested(); }, this);
  if (form.Visible()) system_.ShowWhenLoopStarts(this);
}

X11DialogWindow::~X11DialogWindow() {
  Fl::remove_timeout(OnDestroyed, this);
  if (registered_) system_.Unregister(registered_);
  if (Mapped()) system_.DialogClosed();  // a dialog destroyed while it shows closes as well
  // On a lost connection the toolkit must make no X call: its window is left to the exit.
  if (system_.Dead()) (void)window_.release();
}

Window X11DialogWindow::Xid() const { return window_ && window_->shown() ? fl_xid(window_.get()) : 0; }

Point X11DialogWindow::ClientPlace() const { return Point{form_.Left() + frame_.X, form_.Top() + frame_.Y}; }

void X11DialogWindow::Move(int, int) {
  if (system_.Dead()) return;
  lastMoveSerial_ = NextRequest(system_.XDisplay());
  if (Mapped()) place_.Requested(lastMoveSerial_);
  Point client = ClientPlace();
  window_->ProgramResize(client.X, client.Y, window_->w(), window_->h());
}

void X11DialogWindow::MoveToPlace() {
  if (!Usable()) return;
  lastMoveSerial_ = NextRequest(system_.XDisplay());
  place_.Requested(lastMoveSerial_);
  Point client = ClientPlace();
  XMoveWindow(system_.XDisplay(), Xid(), client.X, client.Y);
}

std::optional<Point> X11DialogWindow::PlaceNow() const {
  if (!Usable()) return std::nullopt;
  std::optional<Point> client = ClientOnScreen(system_.XDisplay(), Xid());
  if (!client) return std::nullopt;
  return Point{client->X - frame_.X, client->Y - frame_.Y};
}

void X11DialogWindow::ReadFrameExtents() {
  if (!Usable()) return;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(system_.XDisplay(), Xid(), frameExtentsAtom_, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success)
    return;
  Point frame = frame_;
  if (data && type == XA_CARDINAL && format == 32 && count == 4) {
    const auto* extents = reinterpret_cast<const long*>(data);  // left, right, top, bottom
    frame = Point{static_cast<int>(extents[0]), static_cast<int>(extents[2])};
  }
  if (data) XFree(data);
  if (frame.X == frame_.X && frame.Y == frame_.Y) return;
  frame_ = frame;
  KnownFrame(form_.Description().ToolWindow) = frame;
  // The frame goes back to the form's place around the client area.
  if (Mapped()) MoveToPlace();
}

void X11DialogWindow::Resize(int width, int height) {
  if (system_.Dead()) return;
  window_->ProgramResize(window_->x(), window_->y(), width, height);
  // The toolkit writes its hints again on a resize; the decorations asked for are ours.
  if (Usable()) WriteIdentity();
}

void X11DialogWindow::SetVisible(bool visible) {
  if (system_.Dead()) return;
  if (visible) {
    system_.OpenToolkit();
    if (!widgetsCreated_) CreateWidgets();
    if (Mapped()) return;
    window_->ShowToolkit();
    Window xid = fl_xid(window_.get());
    if (!xid) return;
    registered_ = xid;
    system_.Register(xid, this);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(system_.XDisplay(), xid, &attributes))
      XSelectInput(system_.XDisplay(), xid, attributes.your_event_mask | PropertyChangeMask);
    // Queued behind the toolkit's map: the window manager reads them when it takes the window.
    WriteIdentity();
    WriteWantedStates();
    // The toolkit pulls a window that is partly off the screen back on it; the form's place rules.
    lastMoveSerial_ = NextRequest(system_.XDisplay());
    place_.MapRequested(lastMoveSerial_);
    Point client = ClientPlace();
    XMoveWindow(system_.XDisplay(), xid, client.X, client.Y);
    MapRequested();
    focusPending_ = true;
    return;
  }
  if (!Mapped()) return;
  Withdrawn();
  window_->HideToolkit();
  system_.DialogClosed();
}

void X11DialogWindow::Withdrawn() {
  if (registered_) system_.Unregister(registered_);
  registered_ = 0;
  place_.Unmapped();
  Unmapped();
}

void X11DialogWindow::OnDestroyed(void* data) {
  // Outside the toolkit's event dispatch: hiding lets it drop its record of the window.
  static_cast<X11DialogWindow*>(data)->form_.Hide();
}

void X11DialogWindow::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (system_.Dead()) return;
  window_->copy_label(caption_.c_str());
}

void X11DialogWindow::Invalidate(const Rect& area) {
  if (!Usable()) return;
  window_->damage(FL_DAMAGE_ALL, area.Left, area.Top, area.Width(), area.Height());
}

void X11DialogWindow::PaintNow(const Rect& area) {
  Invalidate(area);
  if (Usable()) Fl::flush();
}

void X11DialogWindow::DrawBackground() {
  int left = 0, top = 0, width = 0, height = 0;
  fl_clip_box(0, 0, window_->w(), window_->h(), left, top, width, height);
  if (width <= 0 || height <= 0) return;
  // In bands: the toolkit's image buffer and Xlib's scratch buffer, both kept for the program's
  // life at the largest size ever drawn, stay a band's size rather than the window's.
  Bitmap& scratch = system_.Scratch();
  for (int bandTop = top; bandTop < top + height; bandTop += BackgroundBandRows) {
    const int rows = std::min(BackgroundBandRows, top + height - bandTop);
    form_.Compose(Rect{left, bandTop, left + width, bandTop + rows}, scratch);
    fl_draw_image(RgbRow, &scratch, left, bandTop, width, rows, 3);
  }
}

void X11DialogWindow::AddWidget(Widget& widget) {
  widgetsToCreate_.push_back(&widget);
  if (widgetsCreated_) CreateWidgets();
}

void X11DialogWindow::CreateWidgets() {
  widgetsCreated_ = true;
  std::vector<Widget*> widgets;
  widgets.swap(widgetsToCreate_);
  for (Widget* widget : widgets) {
    CreatedWidget created = CreateWidgetPeer(*widget, *window_, form_.Description().Background);
    if (widget->Focused() && !focusOnShow_) focusOnShow_ = created.Toolkit;
    widget->SetPeer(std::move(created.Peer));
  }
}

int X11DialogWindow::HandleMouse(int event) {
  Point client{Fl::event_x(), Fl::event_y()};
  Point screen{Fl::event_x_root(), Fl::event_y_root()};
  if (event == FL_PUSH || event == FL_RELEASE) {
    std::optional<MouseButton> button = ButtonOf(Fl::event_button());
    if (!button) return 1;
    if (event == FL_PUSH)
      form_.MouseDown(*button, client, screen);
    else
      form_.MouseUp(*button, client, screen);
    return 1;
  }
  form_.MouseMove(client, screen);
  return 1;
}

void X11DialogWindow::MovedByWindowManager(int left, int top) {
  if (system_.Dead() || !Mapped()) return;
  // The echo of an older move of ours: a newer request is on its way.
  if (!fl_xevent || fl_xevent->xany.serial < lastMoveSerial_) return;
  place_.Reported(fl_xevent->xany.serial, Point{left - frame_.X, top - frame_.Y});
}

bool X11DialogWindow::OnXEvent(const XEvent& event) {
  switch (event.type) {
    case MapNotify:
      SendWantedStates();
      ReadFrameExtents();
      break;
    case PropertyNotify:
      if (event.xproperty.atom == frameExtentsAtom_) ReadFrameExtents();
      break;
    case FocusIn:
      // Before the toolkit sees the focus arrive, so that it keeps this widget focused.
      if (!CountsForActivation(event.xfocus)) break;
      if (focusPending_ && focusOnShow_) Fl::focus(focusOnShow_);
      focusPending_ = false;
      break;
    case DestroyNotify:
      // Destroyed by another client: the form is hidden, so that it can be shown again anew.
      if (event.xdestroywindow.window != registered_) break;
      system_.Unregister(registered_);
      registered_ = 0;
      Fl::add_timeout(0.0, OnDestroyed, this);
      break;
    default: break;
  }
  X11Toplevel::OnXEvent(event);
  return false;  // the toolkit handles its own window's events as usual
}

}  // namespace platform::x11
