#pragma once
#include <memory>
#include <vector>

#include "platform/x11/X11Toplevel.h"
#include "platform/x11/X11WindowPlace.h"

class Fl_Widget;

namespace platform::x11 {

// A dialog form: an ordinary toolkit window that hosts the widget peers over the form's own
// background. The toolkit makes and maps its X window; the program's identity and states are
// laid on it in the same flush, before the window manager reads them.
class X11DialogWindow final : public X11Toplevel {
 public:
  X11DialogWindow(X11WindowSystem& system, Form& form);
  ~X11DialogWindow() override;

  void Move(int left, int top) override;
  void Resize(int width, int height) override;
  void SetVisible(bool visible) override;
  void SetCaption(const std::string& caption) override;
  void SetShape(const Region&) override {}  // dialogs keep their frames' shape
  void Invalidate(const Rect& area) override;
  void PaintNow(const Rect& area) override;
  void AddWidget(Widget& widget) override;

  Window Xid() const override;
  bool OnXEvent(const XEvent& event) override;

 private:
  class ToolkitWindow;
  friend class ToolkitWindow;
  void DrawBackground();
  int HandleMouse(int event);
  void MovedByWindowManager(int left, int top);
  // The form's place is the frame's: the client area goes inside it, by the frame's extents.
  Point ClientPlace() const;
  void MoveToPlace();
  std::optional<Point> PlaceNow() const;
  // The window manager's _NET_FRAME_EXTENTS, taken when they change.
  void ReadFrameExtents();
  void Withdrawn();
  static void OnDestroyed(void* data);
  // The toolkit widgets are made when the window is first shown: a dialog that is never
  // opened costs only its model.
  void CreateWidgets();

  std::unique_ptr<ToolkitWindow> window_;
  std::string caption_;
  std::string className_;
  Window registered_ = 0;  // the X window of the present showing
  unsigned long lastMoveSerial_ = 0;
  Atom frameExtentsAtom_ = 0;
  Point frame_;  // the frame's left and top extents, as far as they are known
  X11WindowPlace place_;
  std::vector<Widget*> widgetsToCreate_;
  bool widgetsCreated_ = false;
  Fl_Widget* focusOnShow_ = nullptr;  // takes the keyboard focus each time the window opens
  bool focusPending_ = false;
};

}  // namespace platform::x11
