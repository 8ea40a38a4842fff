#include "platform/x11/X11FormPeer.h"

#include "platform/x11/X11Widgets.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include <unistd.h>

// Fl_X, the toolkit's record of a window's X side, is only declared for internals.
#define FL_INTERNALS
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace platform::x11 {

namespace {

constexpr long EventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | KeymapStateMask |
                           FocusChangeMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                           LeaveWindowMask | PropertyChangeMask | PointerMotionMask;

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr long MotifFunctionsFlag = 1;
constexpr long MotifDecorationsFlag = 2;
constexpr long MotifFunctionMove = 4;
constexpr long MotifFunctionClose = 32;
constexpr long MotifDecorBorder = 2;
constexpr long MotifDecorTitle = 8;
constexpr long MotifDecorMenu = 16;

std::optional<MouseButton> ButtonOf(int button) {
  switch (button) {
    case FL_LEFT_MOUSE: return MouseButton::Left;
    case FL_MIDDLE_MOUSE: return MouseButton::Middle;
    case FL_RIGHT_MOUSE: return MouseButton::Right;
    default: return std::nullopt;
  }
}

short ToShort(int value) { return static_cast<short>(std::clamp(value, SHRT_MIN, SHRT_MAX)); }
unsigned short ToUnsignedShort(int value) { return static_cast<unsigned short>(std::clamp(value, 0, USHRT_MAX)); }

bool CountsForActivation(const XFocusChangeEvent& focus) {
  if (focus.mode != NotifyNormal && focus.mode != NotifyWhileGrabbed) return false;
  return focus.detail != NotifyInferior && focus.detail != NotifyPointer && focus.detail != NotifyPointerRoot &&
         focus.detail != NotifyDetailNone;
}

}  // namespace

// The FLTK side of a form: the background pixels come from the form's Compose, pushed in
// flush(); the dialog widgets, its FLTK children, are drawn over them.
class FormWindow final : public Fl_Window {
 public:
  FormWindow(X11FormPeer& peer, int left, int top, int width, int height)
      : Fl_Window(left, top, width, height), peer_(peer) {
    end();
  }

  void SetVisibleFlag(bool visible) {
    if (visible)
      set_visible();
    else
      clear_visible();
  }
  void ProgramResize(int width, int height) {
    programChange_ = true;
    Fl_Window::resize(x(), y(), width, height);
    programChange_ = false;
  }
  // Records a place the program asked for; the X request is made by the peer.
  void ProgramMove(int left, int top) {
    Fl_X::x(this, left);
    Fl_X::y(this, top);
  }
  void KeepPlace(bool keep) { force_position(keep ? 1 : 0); }

  void draw() override {}
  void flush() override {
    Rect area{0, 0, w(), h()};
    Fl_X* x = Fl_X::i(this);
    if (!(damage() & FL_DAMAGE_ALL) && x && x->region) {
      XRectangle box;
      XClipBox(x->region, &box);
      area = Rect{box.x, box.y, box.x + box.width, box.y + box.height};
    }
    if (x && x->region) {  // used up, as the toolkit's own flush does
      XDestroyRegion(x->region);
      x->region = nullptr;
    }
    peer_.Paint(area);
  }
  // The widgets over area, which has just been painted with the background.
  void DrawWidgets(const Rect& area) {
    if (children() == 0) return;
    make_current();
    fl_push_clip(area.Left, area.Top, area.Width(), area.Height());
    for (int n = 0; n < children(); ++n) draw_child(*child(n));
    fl_pop_clip();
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
      case FL_ENTER:
      case FL_LEAVE:
        if (children() > 0) Fl_Window::handle(event);
        return 1;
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

 private:
  X11FormPeer& peer_;
  bool programChange_ = false;
};

X11FormPeer::X11FormPeer(X11WindowSystem& system, Form& form)
    : system_(system), form_(form), caption_(form.Description().Caption), skipTaskbar_(form.SkipTaskbar()) {
  const FormSpec& description = form.Description();
  Fl_Group::current(nullptr);  // a top-level window, never a child of an open group
  window_ = std::make_unique<FormWindow>(*this, form.Left(), form.Top(), form.ClientWidth(), form.ClientHeight());
  window_->border(description.Borderless ? 0 : 1);
  window_->KeepPlace(true);
  if (description.Resizable) {
    // Growing the window moves and stretches no widget: only this hidden corner follows it.
    auto* corner = new Fl_Box(form.ClientWidth() - 1, form.ClientHeight() - 1, 1, 1);
    corner->hide();
    window_->add(corner);
    window_->resizable(corner);
  }
  window_->copy_label(caption_.c_str());
  window_->callback([](Fl_Widget*, void* data) { static_cast<X11FormPeer*>(data)->Close(); }, this);
  if (form.Visible()) system_.ShowWhenLoopStarts(this);
}

X11FormPeer::~X11FormPeer() {
  Fl::remove_timeout(OnActivationDue, this);
  Fl::remove_timeout(OnPaintDue, this);
  system_.Forget(this);
  if (Fl_X* x = Fl_X::i(window_.get())) {
    system_.Unregister(x->xid);
    if (system_.Dead()) x->xid = 0;  // FLTK then skips XDestroyWindow on a dead connection
  }
  window_.reset();
}

Window X11FormPeer::Xid() const {
  Fl_X* x = Fl_X::i(window_.get());
  return x ? x->xid : 0;
}

bool X11FormPeer::Usable() const { return !system_.Dead() && Xid() != 0; }

void X11FormPeer::CreateXWindow() {
  Display* display = system_.XDisplay();
  const Atoms& atoms = system_.XAtoms();
  const FormSpec& description = form_.Description();
  const int width = form_.ClientWidth(), height = form_.ClientHeight();

  XSetWindowAttributes attributes{};
  attributes.event_mask = EventMask;
  attributes.colormap = fl_colormap;
  attributes.border_pixel = 0;
  attributes.bit_gravity = NorthWestGravity;
  attributes.background_pixmap = 0;  // no background: every pixel is ours, no clearing flash
  Window xid = XCreateWindow(display, RootWindow(display, fl_screen), form_.Left(), form_.Top(),
                             static_cast<unsigned>(width), static_cast<unsigned>(height), 0, fl_visual->depth,
                             InputOutput, fl_visual->visual,
                             CWEventMask | CWColormap | CWBorderPixel | CWBitGravity | CWBackPixmap, &attributes);
  window_->ProgramMove(form_.Left(), form_.Top());
  Fl_X::set_xid(window_.get(), xid);
  system_.Register(xid, this);

  XSizeHints* size = XAllocSizeHints();
  size->flags = USPosition | PPosition | PSize | PWinGravity;
  size->x = form_.Left();
  size->y = form_.Top();
  size->width = width;
  size->height = height;
  size->win_gravity = StaticGravity;  // the place is the client's own, whatever the frame
  if (!description.Resizable) {
    size->flags |= PMinSize | PMaxSize;
    size->min_width = size->max_width = width;
    size->min_height = size->max_height = height;
  }
  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint | StateHint;
  hints->input = True;
  hints->initial_state = NormalState;
  std::string instance = description.Name.empty() ? system_.ProgramName() : description.Name;
  std::transform(instance.begin(), instance.end(), instance.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string className = description.ClassName.empty() ? system_.ProgramName() : description.ClassName;
  XClassHint classHint{instance.data(), className.data()};
  XSetWMProperties(display, xid, nullptr, nullptr, nullptr, 0, size, hints, &classHint);
  XFree(size);
  XFree(hints);

  Atom protocols[] = {atoms.WmDeleteWindow};
  XSetWMProtocols(display, xid, protocols, 1);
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
  window_->copy_label(caption_.c_str());  // now that the window exists FLTK writes WM_NAME too
  if (shape_) ApplyShape();
}

std::vector<Atom> X11FormPeer::WantedStates() const {
  const Atoms& atoms = system_.XAtoms();
  std::vector<Atom> states;
  if (skipTaskbar_) states.push_back(atoms.NetWmStateSkipTaskbar);
  if (above_) states.push_back(atoms.NetWmStateAbove);
  return states;
}

void X11FormPeer::Map() {
  Display* display = system_.XDisplay();
  Window xid = Xid();
  WriteWmState(display, xid, system_.XAtoms(), WantedStates());
  Fl_X::i(window_.get())->wait_for_expose = 1;  // nothing to push until the server shows it
  window_->SetVisibleFlag(true);
  XMapWindow(display, xid);
  // Placement may have its own ideas; the program's rule alone pulls windows back on screen.
  lastMoveSerial_ = NextRequest(display);
  XMoveWindow(display, xid, form_.Left(), form_.Top());
  mapRequested_ = true;
  placeReasserted_ = false;
  focusPending_ = true;
}

void X11FormPeer::Move(int left, int top) {
  window_->ProgramMove(left, top);
  if (!Usable()) return;
  lastMoveSerial_ = NextRequest(system_.XDisplay());
  XMoveWindow(system_.XDisplay(), Xid(), left, top);
}

void X11FormPeer::Resize(int width, int height) {
  if (system_.Dead()) return;
  window_->ProgramResize(width, height);
}

void X11FormPeer::SetVisible(bool visible) {
  if (system_.Dead()) return;
  if (visible) {
    if (!widgetsCreated_) CreateWidgets();
    if (!Xid()) {
      mapRequested_ = viewable_ = false;
      CreateXWindow();
    }
    if (!mapRequested_) Map();
    return;
  }
  if (!mapRequested_ || !Xid()) return;
  // The frame goes only when the window manager gets to it; a screen copy must wait for that.
  if (Framed()) system_.AwaitUnframe(this);
  XWithdrawWindow(system_.XDisplay(), Xid(), fl_screen);
  window_->SetVisibleFlag(false);
  mapRequested_ = viewable_ = active_ = false;
}

bool X11FormPeer::Framed() const {
  if (!Usable()) return false;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(system_.XDisplay(), Xid(), &root, &parent, &children, &count)) return false;
  if (children) XFree(children);
  return parent != root;
}

void X11FormPeer::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (system_.Dead()) return;
  window_->copy_label(caption_.c_str());
}

void X11FormPeer::SetShape(const Region& region) {
  shape_ = region;
  if (Usable()) ApplyShape();
}

void X11FormPeer::ApplyShape() {
  std::vector<XRectangle> rectangles;
  rectangles.reserve(shape_->Rectangles().size());
  for (const Rect& r : shape_->Rectangles())
    rectangles.push_back(XRectangle{ToShort(r.Left), ToShort(r.Top), ToUnsignedShort(r.Width()),
                                    ToUnsignedShort(r.Height())});
  XShapeCombineRectangles(system_.XDisplay(), Xid(), ShapeBounding, 0, 0, rectangles.data(),
                          static_cast<int>(rectangles.size()), ShapeSet, Unsorted);
}

void X11FormPeer::SetState(Atom state, bool on) {
  if (Usable() && mapRequested_) SendWmState(system_.XDisplay(), Xid(), system_.XAtoms(), on, state);
  // Unmapped: Map() writes the wanted states as the property.
}

void X11FormPeer::Restack(InsertAfter insertAfter) {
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

void X11FormPeer::SetSkipTaskbar(bool skip) {
  if (skip == skipTaskbar_) return;
  skipTaskbar_ = skip;
  if (!system_.Dead()) SetState(system_.XAtoms().NetWmStateSkipTaskbar, skip);
}

void X11FormPeer::Invalidate(const Rect& area) {
  if (!Usable()) return;
  Rect merged = area;
  // Overlapping areas become one; the rest stay apart.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (!Intersect(*it, merged).Empty()) {
      merged = Union(*it, merged);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  if (pending_.empty()) Fl::add_timeout(0.0, OnPaintDue, this);
  pending_.push_back(merged);
}

void X11FormPeer::OnPaintDue(void* data) {
  auto* peer = static_cast<X11FormPeer*>(data);
  std::vector<Rect> areas;
  areas.swap(peer->pending_);
  if (!peer->Usable() || !peer->viewable_) return;  // the expose that follows the map paints everything
  for (const Rect& area : areas) peer->Paint(area);
}

void X11FormPeer::PaintNow(const Rect& area) {
  if (!Usable() || !viewable_) return;  // the expose that follows the map paints everything
  // The event loop flushes the connection once when the handler is done, so the lamps a tick
  // changes leave in one write.
  Paint(area);
}

void X11FormPeer::Paint(const Rect& area) {
  if (!Usable()) return;
  // The window's own size: a resizable window may have been made larger than the form asked.
  Rect clipped = Intersect(area, Rect{0, 0, window_->w(), window_->h()});
  if (clipped.Empty()) return;
  Bitmap& scratch = system_.Scratch();
  form_.Compose(clipped, scratch);
  system_.Pixels().Put(Xid(), system_.PaintGC(), scratch, clipped.Left, clipped.Top);
  window_->DrawWidgets(clipped);
}

void X11FormPeer::AddWidget(Widget& widget) {
  widgetsToCreate_.push_back(&widget);
  if (widgetsCreated_) CreateWidgets();
}

void X11FormPeer::CreateWidgets() {
  widgetsCreated_ = true;
  std::vector<Widget*> widgets;
  widgets.swap(widgetsToCreate_);
  for (Widget* widget : widgets) {
    CreatedWidget created = CreateWidgetPeer(*widget, *window_, form_.Description().Background);
    if (widget->Focused() && !focusOnShow_) focusOnShow_ = created.Toolkit;
    widget->SetPeer(std::move(created.Peer));
  }
}

int X11FormPeer::HandleMouse(int event) {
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

void X11FormPeer::Close() {
  if (form_.OnClose)
    system_.Guarded(form_.OnClose);
  else
    form_.Hide();
}

void X11FormPeer::MovedByWindowManager(int left, int top) {
  if (system_.Dead() || !mapRequested_) return;
  // The echo of an older move of ours: a newer request is on its way.
  if (fl_xevent && fl_xevent->xany.serial < lastMoveSerial_) return;
  if (left == form_.Left() && top == form_.Top()) return;
  if (form_.Description().Borderless) {
    // A borderless window keeps the place the program gave it; ask once more, never fight.
    if (placeReasserted_) return;
    placeReasserted_ = true;
    lastMoveSerial_ = NextRequest(system_.XDisplay());
    XMoveWindow(system_.XDisplay(), Xid(), form_.Left(), form_.Top());
    window_->ProgramMove(form_.Left(), form_.Top());
    return;
  }
  form_.MovedBySystem(left, top);
}

void X11FormPeer::OnXEvent(const XEvent& event) {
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
      if (!CountsForActivation(event.xfocus)) break;
      // Before the toolkit sees the focus arrive, so that it keeps this widget focused.
      if (focusPending_ && focusOnShow_) Fl::focus(focusOnShow_);
      focusPending_ = false;
      if (!active_) ActivateLater();
      break;
    case FocusOut:
      if (CountsForActivation(event.xfocus)) active_ = false;
      break;
    default: break;
  }
}

void X11FormPeer::ActivateLater() {
  everActivated_ = true;
  active_ = true;
  // Run from the event loop rather than inside FLTK's event dispatch: the handler may open a
  // message box with its own loop.
  Fl::remove_timeout(OnActivationDue, this);
  Fl::add_timeout(0.0, OnActivationDue, this);
}

void X11FormPeer::OnActivationDue(void* data) {
  auto* peer = static_cast<X11FormPeer*>(data);
  peer->form_.Activated();
}

}  // namespace platform::x11
