#include "platform/x11/X11LampWindow.h"

#include <algorithm>
#include <climits>

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace platform::x11 {

namespace {

constexpr long EventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | ButtonPressMask |
                           ButtonReleaseMask | PointerMotionMask | PropertyChangeMask;

std::optional<MouseButton> ButtonOf(unsigned button) {
  switch (button) {
    case Button1: return MouseButton::Left;
    case Button2: return MouseButton::Middle;
    case Button3: return MouseButton::Right;
    default: return std::nullopt;  // the wheel and extra buttons
  }
}

// Every pixel of area lies in region.
bool Covers(const Region& region, const Rect& area) {
  for (int y = area.Top; y < area.Bottom; ++y) {
    const auto& spans = region.Rectangles();
    const bool row = std::any_of(spans.begin(), spans.end(), [&](const Rect& r) {
      return r.Top <= y && y < r.Bottom && r.Left <= area.Left && area.Right <= r.Right;
    });
    if (!row) return false;
  }
  return true;
}

short ToShort(int value) { return static_cast<short>(std::clamp(value, SHRT_MIN, SHRT_MAX)); }
unsigned short ToUnsignedShort(int value) { return static_cast<unsigned short>(std::clamp(value, 0, USHRT_MAX)); }

}  // namespace

X11LampWindow::X11LampWindow(X11WindowSystem& system, Form& form)
    : X11Toplevel(system, form),
      caption_(form.Description().Caption),
      place_(form, [this] { return PlaceNow(); }, [this] { MoveToPlace(); }) {
  if (form.Visible()) system_.ShowWhenLoopStarts(this);
}

X11LampWindow::~X11LampWindow() {
  Fl::remove_timeout(OnPaintDue, this);
  if (xid_ && !system_.Dead()) XDestroyWindow(system_.XDisplay(), xid_);
  xid_ = 0;
}

void X11LampWindow::Lost() {
  if (!xid_) return;
  // The X id may belong to another window soon: no request names it any more.
  system_.Forget(this);
  xid_ = 0;
  pending_.clear();
  place_.Unmapped();
  Unmapped();
  system_.WindowLost();
}

void X11LampWindow::Create() {
  Display* display = system_.XDisplay();
  XSetWindowAttributes attributes{};
  attributes.event_mask = EventMask;
  attributes.colormap = system_.LampColormap();
  attributes.border_pixel = 0;
  attributes.bit_gravity = NorthWestGravity;
  attributes.background_pixmap = 0;  // no background: every pixel is ours, no clearing flash
  xid_ = XCreateWindow(display, RootWindow(display, fl_screen), form_.Left(), form_.Top(),
                       static_cast<unsigned>(form_.ClientWidth()), static_cast<unsigned>(form_.ClientHeight()), 0,
                       system_.LampDepth(), InputOutput, system_.LampVisual(),
                       CWEventMask | CWColormap | CWBorderPixel | CWBitGravity | CWBackPixmap, &attributes);
  system_.Register(xid_, this);

  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint | StateHint;
  hints->input = True;
  hints->initial_state = NormalState;
  XSetWMHints(display, xid_, hints);
  XFree(hints);
  WriteSizeHints();
  WriteIdentity();
  Atom protocols[] = {system_.XAtoms().WmDeleteWindow};
  XSetWMProtocols(display, xid_, protocols, 1);
  WriteCaption();
  if (shape_ || outOfSight_) ApplyShape();
}

void X11LampWindow::WriteSizeHints() {
  XSizeHints* size = XAllocSizeHints();
  size->flags = USPosition | PPosition | PSize | PWinGravity | PMinSize | PMaxSize;
  size->x = form_.Left();
  size->y = form_.Top();
  size->width = size->min_width = size->max_width = form_.ClientWidth();
  size->height = size->min_height = size->max_height = form_.ClientHeight();
  size->win_gravity = StaticGravity;  // the place is the client's own, whatever the frame
  XSetWMNormalHints(system_.XDisplay(), xid_, size);
  XFree(size);
}

void X11LampWindow::WriteCaption() {
  Display* display = system_.XDisplay();
  XStoreName(display, xid_, caption_.c_str());
  XChangeProperty(display, xid_, system_.XAtoms().NetWmName, system_.XAtoms().Utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(caption_.data()), static_cast<int>(caption_.size()));
}

void X11LampWindow::Map() {
  Display* display = system_.XDisplay();
  WriteWantedStates();
  XMapWindow(display, xid_);
  // Placement may have its own ideas; the program's rule alone pulls windows back on screen.
  place_.MapRequested(NextRequest(display));
  XMoveWindow(display, xid_, form_.Left(), form_.Top());
  MapRequested();
  system_.ReadDesktopAreas();
}

void X11LampWindow::RequestPlace() { place_.Requested(NextRequest(system_.XDisplay())); }

void X11LampWindow::MoveToPlace() {
  if (!Usable()) return;
  RequestPlace();
  XMoveWindow(system_.XDisplay(), xid_, form_.Left(), form_.Top());
}

void X11LampWindow::Move(int, int) { MoveToPlace(); }

void X11LampWindow::Resize(int width, int height) {
  if (!Usable()) return;
  WriteSizeHints();
  // With the place: some window managers keep a resized window's centre where it was.
  RequestPlace();
  XMoveResizeWindow(system_.XDisplay(), xid_, form_.Left(), form_.Top(), static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
}

void X11LampWindow::SetVisible(bool visible) {
  if (system_.Dead()) return;
  if (visible) {
    if (system_.WindowsLost()) return;  // the program is on its way out
    if (!xid_) Create();
    if (!Mapped()) Map();
    return;
  }
  if (!Mapped() || !xid_) return;
  // The frame goes only when the window manager gets to it; a screen copy must wait for that.
  if (Framed()) system_.AwaitUnframe(this);
  XWithdrawWindow(system_.XDisplay(), xid_, fl_screen);
  place_.Unmapped();
  Unmapped();
}

void X11LampWindow::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Usable()) WriteCaption();
}

void X11LampWindow::SetShape(const Region& region) {
  shape_ = region;
  if (Usable()) ApplyShape();
}

void X11LampWindow::ApplyShape() {
  Display* display = system_.XDisplay();
  if (outOfSight_) {
    // No pixel shown and, as the input shape is cut by the bounding one, no input taken.
    XShapeCombineRectangles(display, xid_, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    return;
  }
  if (!shape_) {
    XShapeCombineMask(display, xid_, ShapeBounding, 0, 0, 0, ShapeSet);
    return;
  }
  std::vector<XRectangle> rectangles;
  rectangles.reserve(shape_->Rectangles().size());
  for (const Rect& r : shape_->Rectangles())
    rectangles.push_back(XRectangle{ToShort(r.Left), ToShort(r.Top), ToUnsignedShort(r.Width()),
                                    ToUnsignedShort(r.Height())});
  XShapeCombineRectangles(display, xid_, ShapeBounding, 0, 0, rectangles.data(),
                          static_cast<int>(rectangles.size()), ShapeSet, Unsorted);
}

void X11LampWindow::SetOutOfSight(bool outOfSight) {
  if (outOfSight_ == outOfSight) return;
  outOfSight_ = outOfSight;
  if (!Usable()) return;
  ApplyShape();
  if (outOfSight && Mapped()) system_.AwaitUncovered(this);
}

bool X11LampWindow::FrameCoversScreen() const {
  if (!Usable()) return false;
  Display* display = system_.XDisplay();
  const Window frame = TopLevelOf(xid_);
  if (frame == 0 || frame == xid_) return false;  // no frame: its own shape is empty already
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, xid_, frame, 0, 0, &x, &y, &child)) return false;
  Rect client{x, y, x + form_.ClientWidth(), y + form_.ClientHeight()};
  int count = 0, ordering = 0;
  XRectangle* rectangles = XShapeGetRectangles(display, frame, ShapeBounding, &count, &ordering);
  bool covers = false;
  for (int i = 0; i < count && !covers; ++i) {
    const XRectangle& r = rectangles[i];
    covers = !Intersect(client, Rect{r.x, r.y, r.x + r.width, r.y + r.height}).Empty();
  }
  if (rectangles) XFree(rectangles);
  return covers;
}

void X11LampWindow::ClearOutsideShape(const Rect& area, Bitmap& pixels) const {
  if (!shape_ || !system_.LampPixels().HasAlpha()) return;
  for (int row = 0; row < pixels.Height(); ++row) {
    std::uint32_t* out = pixels.Row(row);
    for (int column = 0; column < pixels.Width(); ++column)
      if (!shape_->Contains(area.Left + column, area.Top + row)) out[column] = SeeThroughPixel;
  }
}

void X11LampWindow::Invalidate(const Rect& area) {
  if (!Usable()) return;
  // One paint for everything invalidated until it runs, even when the area swallows every
  // area that waits.
  if (pending_.empty()) Fl::add_timeout(0.0, OnPaintDue, this);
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
  pending_.push_back(merged);
}

void X11LampWindow::OnPaintDue(void* data) {
  auto* window = static_cast<X11LampWindow*>(data);
  std::vector<Rect> areas;
  areas.swap(window->pending_);
  if (!window->Viewable()) return;  // the expose that follows the map paints everything
  for (const Rect& area : areas) window->Paint(area);
}

void X11LampWindow::PaintNow(const Rect& area) {
  if (!Viewable()) return;  // the expose that follows the map paints everything
  // Painted with the pending areas as soon as the handler is done, before the event loop's one
  // flush: a lamp blanked and lit again in one repaint, or a lamp under the whole face that the
  // repaint invalidates at its end, goes out once.
  Invalidate(area);
}

bool X11LampWindow::TakesCopiesIn(const Rect& area) const {
  // An area that waits to be painted whole is composed with the stamps in it.
  for (const Rect& pending : pending_)
    if (!Intersect(pending, area).Empty()) return false;
  return true;
}

void X11LampWindow::PaintStamp(const Rect& area, const Stamp& stamp) {
  if (!Viewable() || !Usable()) return;  // the expose that follows the map paints everything
  // An opaque stamp's copy would cover pixels that a see-through window shows transparent.
  const bool coversTransparency = stamp.Opaque() && shape_ && system_.LampPixels().HasAlpha() && !Covers(*shape_, area);
  // A stamp the server cannot hold is drawn here, as any paint.
  if (!TakesCopiesIn(area) || coversTransparency || !system_.Pictures().PutStamp(xid_, stamp, area.Left, area.Top))
    Invalidate(area);
}

void X11LampWindow::PaintStamps(const Rect& area, std::span<const PlacedStamp> stamps) {
  if (!Viewable() || !Usable()) return;
  for (const PlacedStamp& put : stamps) {
    if (put.Drawing.Opaque()) {
      FormPeer::PaintStamps(area, stamps);  // each on its own, as PaintStamp takes it
      return;
    }
  }
  if (!TakesCopiesIn(area) || !system_.Pictures().PutStamps(xid_, stamps, area.Left, area.Top)) Invalidate(area);
}

void X11LampWindow::Paint(const Rect& area) {
  if (!Usable()) return;
  Rect clipped = Intersect(area, form_.ClientRect());
  if (clipped.Empty()) return;
  Bitmap& scratch = system_.Scratch();
  form_.Compose(clipped, scratch);
  ClearOutsideShape(clipped, scratch);
  if (clipped == form_.ClientRect()) wholePaintSerial_ = NextRequest(system_.XDisplay());
  system_.Pictures().Put(xid_, scratch, clipped.Left, clipped.Top);
}

std::optional<Point> X11LampWindow::PlaceNow() const {
  if (!Usable()) return std::nullopt;
  return ClientOnScreen(system_.XDisplay(), xid_);
}

void X11LampWindow::ConfiguredByWindowManager(const XConfigureEvent& configure) {
  if (!Mapped() || configure.window != xid_) return;
  // The window manager's own event gives root coordinates; a real one the place in the frame.
  std::optional<Point> place = configure.send_event ? Point{configure.x, configure.y} : PlaceNow();
  if (place) place_.Reported(configure.serial, *place);
}

bool X11LampWindow::OnXEvent(const XEvent& event) {
  X11Toplevel::OnXEvent(event);
  // While a message box or another modal dialog is open, no press starts anything new, as in the
  // toolkit's own windows; a release still ends a drag begun before it opened. A close request
  // still ends the program: it closes the box as if it were answered.
  if (event.type == ButtonPress && Fl::modal()) return true;
  switch (event.type) {
    case Expose: {
      const XExposeEvent& expose = event.xexpose;
      // Damage from before a paint of the whole window was mended by that paint.
      if (expose.serial < wholePaintSerial_) break;
      Invalidate(Rect{expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
      break;
    }
    case MapNotify:
      // The shape again: some window managers drop it when they take the window.
      if (shape_ || outOfSight_) ApplyShape();
      break;
    case ConfigureNotify: ConfiguredByWindowManager(event.xconfigure); break;
    case DestroyNotify:
      if (event.xdestroywindow.window == xid_) Lost();
      break;
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& button = event.xbutton;
      std::optional<MouseButton> which = ButtonOf(button.button);
      if (!which) break;
      Point client{button.x, button.y}, screen{button.x_root, button.y_root};
      if (event.type == ButtonPress) {
        form_.MouseDown(*which, client, screen);
      } else {
        // A drag may have ended: the place it left is kept to the desktop's areas as they are now.
        system_.ReadDesktopAreas();
        form_.MouseUp(*which, client, screen);
      }
      break;
    }
    case MotionNotify: {
      const XMotionEvent& motion = event.xmotion;
      form_.MouseMove(Point{motion.x, motion.y}, Point{motion.x_root, motion.y_root});
      break;
    }
    case ClientMessage:
      if (event.xclient.message_type == system_.XAtoms().WmProtocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == system_.XAtoms().WmDeleteWindow)
        CloseRequested();
      break;
    default: break;
  }
  return true;  // the toolkit knows nothing of this window
}

}  // namespace platform::x11
