#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Form.h"
#include "platform/Region.h"
#include "platform/x11/X11System.h"

class Fl_Widget;

namespace platform::x11 {

class FormWindow;

// One FLTK top-level window per form. The X window is made here rather than by FLTK, so that
// its WM_CLASS, EWMH state, shape and position are all set before the window manager sees it.
class X11FormPeer final : public FormPeer {
 public:
  X11FormPeer(X11WindowSystem& system, Form& form);
  ~X11FormPeer() override;

  void Move(int left, int top) override;
  void Resize(int width, int height) override;
  void SetVisible(bool visible) override;
  void SetCaption(const std::string& caption) override;
  void SetShape(const Region& region) override;
  void Restack(InsertAfter insertAfter) override;
  void SetSkipTaskbar(bool skip) override;
  void Invalidate(const Rect& area) override;
  void PaintNow(const Rect& area) override;
  void AddWidget(Widget& widget) override;

  // From the window system, before FLTK handles the event.
  void OnXEvent(const XEvent& event);
  // From the FLTK window.
  void Paint(const Rect& area);
  int HandleMouse(int event);
  void Close();
  void MovedByWindowManager(int left, int top);
  // True while the window manager still holds the window in a frame of its own.
  bool Framed() const;

 private:
  Window Xid() const;
  bool Usable() const;
  void CreateXWindow();
  void Map();
  std::vector<Atom> WantedStates() const;
  void ApplyShape();
  void SetState(Atom state, bool on);
  static void OnActivationDue(void* data);
  void ActivateLater();
  // The toolkit widgets are made when the window is first shown: a dialog that is never
  // opened costs only its model.
  void CreateWidgets();

  X11WindowSystem& system_;
  Form& form_;
  std::unique_ptr<FormWindow> window_;
  std::string caption_;
  std::optional<Region> shape_;
  bool skipTaskbar_;
  bool above_ = false;
  bool mapRequested_ = false;  // mapped by us and not withdrawn since
  bool viewable_ = false;      // the server says it is mapped
  bool lowerOnMap_ = false;
  bool everActivated_ = false;
  bool active_ = false;
  bool placeReasserted_ = false;
  // Areas invalidated since the last paint, kept apart so that two small changes far from each
  // other are sent as two small images rather than one covering both.
  std::vector<Rect> pending_;
  std::vector<Widget*> widgetsToCreate_;
  bool widgetsCreated_ = false;
  Fl_Widget* focusOnShow_ = nullptr;  // takes the keyboard focus each time the window opens
  bool focusPending_ = false;
  static void OnPaintDue(void* data);
  unsigned long lastMoveSerial_ = 0;
};

}  // namespace platform::x11
