#pragma once
#include <functional>
#include <string>

#include "picture/Geometry.h"

namespace platform {

class Form;

enum class MouseButton { Left, Right, Middle };

// Aligned controls follow the form's client area: Top ones stack from the top at full width,
// a Client one fills what is left.
enum class Align { None, Top, Client };

// A mouse event as a control receives it: X, Y relative to the control, Screen in root coordinates.
struct MouseEvent {
  MouseButton Button = MouseButton::Left;
  int X = 0;
  int Y = 0;
  Point Screen;
};

// A child of a form that the form composes into its window.
class Control {
 public:
  explicit Control(Form& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  Form& Owner() const { return owner_; }

  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  Rect Bounds() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  platform::Align Align() const { return align_; }
  void SetAlign(platform::Align align);

  std::function<void(const MouseEvent&)> OnMouseDown;
  std::function<void(const MouseEvent&)> OnMouseMove;
  std::function<void(const MouseEvent&)> OnMouseUp;

  // Paints the part of area (form client coordinates) that the control covers into out,
  // whose pixel (0, 0) is the area's top-left corner.
  virtual void Compose(const Rect& area, class Bitmap& out) const = 0;

 protected:
  void InvalidateAll();
  Form& owner_;

 private:
  std::string name_;
  Rect bounds_{};
  bool visible_ = true;
  platform::Align align_ = platform::Align::None;
};

}  // namespace platform
