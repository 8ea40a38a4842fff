#pragma once
#include <string>

#include "picture/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Control.h"

namespace platform {

// An image control: shows its picture at natural size from its top-left corner, clipped to the
// control; outside the picture the window background (SurfaceColor) shows.
class Image : public Control {
 public:
  Image(Form& owner, std::string name);

  Bitmap& Picture() { return picture_; }
  const Bitmap& Picture() const { return picture_; }
  // Replaces the picture (a loaded file); the canvas then draws on the new one.
  void SetPicture(Bitmap picture);
  platform::Canvas& Canvas() { return canvas_; }

  // Puts what the canvas drew since the last call on the screen before returning.
  void Repaint();
  // Marks what the canvas drew for the next paint of the window.
  void Invalidate();

  void Compose(const Rect& area, Bitmap& out) const override;

 private:
  Rect TakeDamageInForm();
  Bitmap picture_;
  platform::Canvas canvas_;
};

}  // namespace platform
