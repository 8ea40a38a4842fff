#pragma once
#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"
#include "platform/Stamp.h"
#include "platform/x11/ScreenCopy.h"

#include <X11/Xlib.h>

namespace platform::x11 {

// Small painted areas that come back again and again (a digit of the strip) are kept on the
// server in pixmaps: once a picture was sent, the same pixels again go out as a copy of a few
// bytes instead of the whole image. The pixels are compared exactly.
// Stamps (a lamp lit or dark, the colon dots, a character cell of the strip), of any size, are
// kept by what they are: a stamp the server holds is found without drawing it and goes out as
// one copy, through its own shape where it has one, which leaves the window's background around
// it as it is. The shape is set once on a GC kept for each place a shape is put at (a lamp's
// place), so that a lamp lit or dark again is the copy alone.
class PixmapCache {
 public:
  // Largest area kept, in pixels; bigger ones (a whole face) are sent as they are.
  static constexpr std::size_t MaxAreaPixels = 4096;
  // What the cache may hold at once, in pixels (the client keeps a copy to compare with).
  static constexpr std::size_t MaxHeldPixels = 32768;
  // And at most this many areas, so that looking one up stays cheap.
  static constexpr std::size_t MaxEntries = 256;

  PixmapCache(Display* display, const PixelFormat& format, Drawable root, int depth);
  ~PixmapCache();
  PixmapCache(const PixmapCache&) = delete;
  PixmapCache& operator=(const PixmapCache&) = delete;

  // Stamps kept at once: every lamp state and the colon dots of a face, with room for a change
  // of colours or size, and the strip's character cells (a digit is one cell wherever it shows,
  // so a face uses about fifteen: the digits, AM and PM, a character or two more). Each is at
  // most a lamp, the dots or a character, so what they hold is bounded by the face.
  static constexpr std::size_t MaxStamps = 48;
  // Places with a GC of their own: every lamp, PM lamp and the dots of the largest face.
  static constexpr std::size_t MaxPlaces = 64;

  // Shows pixels at (x, y) of window.
  void Put(Window window, GC gc, const Bitmap& pixels, int x, int y);
  // Shows stamp with its corner at (x, y) of window, over what the window shows.
  void PutStamp(Window window, const Stamp& stamp, int x, int y);
  // The connection is gone: nothing is freed on the server any more.
  void Abandon();

 private:
  struct Entry {
    std::uint64_t Hash = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    Pixmap Xid = 0;
    std::uint64_t LastUse = 0;
  };
  struct StampEntry {
    Stamp Drawing;
    Pixmap Pixels = 0;
    Pixmap Shape = 0;  // depth 1: the pixels the stamp draws; shared by stamps of one shape; 0 when opaque
    std::uint64_t LastUse = 0;
  };
  // A GC whose clip mask is Shape with its origin at (X, Y), for any of the windows.
  struct PlacedShape {
    Pixmap Shape = 0;
    int X = 0, Y = 0;
    GC Clip = nullptr;
    std::uint64_t LastUse = 0;
  };
  const StampEntry& AddStamp(const Stamp& stamp);
  GC PlacedGc(Pixmap shape, int x, int y);
  void DropStamp(std::vector<StampEntry>::iterator entry);
  // A drawable of the windows' depth, which a GC for them is made on.
  Drawable DepthSample();
  const Entry* Find(std::uint64_t hash, const Bitmap& pixels);
  const Entry& Add(std::uint64_t hash, const Bitmap& pixels, GC gc);
  void Evict();

  Display* display_;
  const PixelFormat& format_;
  Drawable root_;
  int depth_;
  std::vector<Entry> entries_;
  std::vector<StampEntry> stamps_;
  std::vector<PlacedShape> places_;
  GC copyGc_ = nullptr;  // unclipped: a stamp's pixels to its pixmap, an opaque stamp to a window
  Pixmap depthSample_ = 0;
  std::size_t held_ = 0;
  std::uint64_t uses_ = 0;
  bool abandoned_ = false;
};

}  // namespace platform::x11
