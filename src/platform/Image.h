#pragma once
#include <span>
#include <string>
#include <vector>

#include "picture/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Control.h"
#include "platform/Stamp.h"

namespace platform {

// An image control: shows its picture at natural size from its top-left corner, clipped to the
// control; outside the picture the window background (SurfaceColor) shows.
class Image : public Control {
 public:
  Image(Form& owner, std::string name);

  Bitmap& Picture() {
    DrawStamps();
    return picture_;
  }
  const Bitmap& Picture() const {
    DrawStamps();
    return picture_;
  }
  // Replaces the picture (a loaded file); the canvas then draws on the new one.
  void SetPicture(Bitmap picture);
  platform::Canvas& Canvas() {
    DrawStamps();
    return canvas_;
  }
  // Puts stamp on the picture with its top-left at corner and on the screen before returning.
  // The window system is handed the stamp itself, and the picture is drawn on only when it is
  // next read: a stamp the window system holds already costs no drawing here.
  void PutStamp(Point corner, const Stamp& stamp);
  // Puts stamps (their corners from corner) as PutStamp puts each of them in order, handed to
  // the window system together.
  void PutStamps(Point corner, std::span<const PlacedStamp> stamps);

  // Puts what the canvas drew since the last call on the screen before returning.
  void Repaint();
  // Marks what the canvas drew for the next paint of the window.
  void Invalidate();

  void Compose(const Rect& area, Bitmap& out) const override;

 private:
  Rect TakeDamageInForm();
  // The stamps put since the picture was last read, drawn on it in the order they were put.
  void DrawStamps() const;
  // Keeps stamp to be drawn when the picture is next read, in place of one it covers wholly.
  void KeepStamp(Point corner, const Stamp& stamp);
  struct PutStampAt {
    Point Corner;
    platform::Stamp Stamp;
  };
  mutable Bitmap picture_;
  platform::Canvas canvas_;
  mutable std::vector<PutStampAt> stamps_;
};

}  // namespace platform
