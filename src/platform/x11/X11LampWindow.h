#pragma once
#include <span>
#include <vector>

#include "platform/x11/X11Toplevel.h"
#include "platform/x11/X11WindowPlace.h"

namespace platform::x11 {

// A lamp or strip window: a plain X window of our own, every pixel drawn by the program. It is
// made with its WM_CLASS, EWMH state, shape and place set before the window manager sees it.
class X11LampWindow final : public X11Toplevel {
 public:
  X11LampWindow(X11WindowSystem& system, Form& form);
  ~X11LampWindow() override;

  void Move(int left, int top) override;
  void Resize(int width, int height) override;
  void SetVisible(bool visible) override;
  void SetCaption(const std::string& caption) override;
  void SetShape(const Region& region) override;
  void SetOutOfSight(bool outOfSight) override;
  // The window is out of sight, but its window manager's frame still covers its place.
  bool FrameCoversScreen() const;
  void Invalidate(const Rect& area) override;
  void PaintNow(const Rect& area) override;
  void PaintStamp(const Rect& area, const Stamp& stamp) override;
  void PaintStamps(const Rect& area, std::span<const PlacedStamp> stamps) override;

  Window Xid() const override { return xid_; }
  bool OnXEvent(const XEvent& event) override;
  void Lost() override;

 private:
  void Create();
  void Map();
  void WriteSizeHints();
  void WriteCaption();
  void ApplyShape();
  // Where the visual has alpha, what lies outside the shape is transparent too: compositors
  // that ignore the shape still show a round clock.
  void ClearOutsideShape(const Rect& area, Bitmap& pixels) const;
  void Paint(const Rect& area);
  // The window can take stamps in area as copies now, rather than as a paint of the area.
  bool TakesCopiesIn(const Rect& area) const;
  // Asks the window manager for the form's place; its answer comes as a ConfigureNotify.
  void RequestPlace();
  void MoveToPlace();
  void ConfiguredByWindowManager(const XConfigureEvent& configure);
  // The client area's place on the screen now.
  std::optional<Point> PlaceNow() const;
  static void OnPaintDue(void* data);

  Window xid_ = 0;
  std::string caption_;
  std::optional<Region> shape_;
  bool outOfSight_ = false;
  X11WindowPlace place_;
  unsigned long wholePaintSerial_ = 0;  // of the last paint of the whole window
  // Areas invalidated since the last paint, kept apart so that two small changes far from each
  // other are sent as two small images rather than one covering both.
  std::vector<Rect> pending_;
};

}  // namespace platform::x11
