#pragma once
#include <optional>

#include "picture/Bitmap.h"
#include "picture/Geometry.h"

#include <X11/Xlib.h>

namespace platform::x11 {

// Moves 0x00RRGGBB pixels between bitmaps and drawables of one TrueColor visual. The common
// 24-bit visual stored in 32-bit pixels takes the pixels as they are; others are converted. A
// visual with an alpha channel (32-bit ARGB) gets opaque pixels, and SeeThroughPixel as fully
// transparent ones.
class PixelFormat {
 public:
  PixelFormat(Display* display, Visual* visual, int depth);

  bool HasAlpha() const { return alpha_.mask != 0; }

  // Puts all of bitmap at (x, y) of drawable.
  void Put(Drawable drawable, GC gc, const Bitmap& bitmap, int x, int y) const;
  // The screen's pixels in area; what lies off the root window is black. Never fails for
  // an area partly or wholly off the screen; nothing when the server refuses to read it.
  std::optional<Bitmap> CopyRoot(const Rect& area) const;

 private:
  struct Channel {
    unsigned long mask = 0;
    int shift = 0;  // shift of the mask's lowest bit
    int bits = 0;
  };
  static Channel ChannelOf(unsigned long mask);
  unsigned long PixelOf(std::uint32_t rgb) const;
  std::uint32_t RgbOf(unsigned long pixel) const;

  Display* display_;
  Visual* visual_;
  int depth_;
  bool direct_;  // 0x00RRGGBB in 32-bit pixels of the client's byte order
  Channel red_, green_, blue_, alpha_;
};

}  // namespace platform::x11
