#pragma once
#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"
#include "platform/x11/ScreenCopy.h"

#include <X11/Xlib.h>

namespace platform::x11 {

// Small painted areas that come back again and again (a lamp lit or dark, a colon dot, a digit of
// the strip) are kept on the server in pixmaps: once a picture was sent, the same pixels again go
// out as a copy of a few bytes instead of the whole image. The pixels are compared exactly.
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

  // Shows pixels at (x, y) of window.
  void Put(Window window, GC gc, const Bitmap& pixels, int x, int y);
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
  const Entry* Find(std::uint64_t hash, const Bitmap& pixels);
  const Entry& Add(std::uint64_t hash, const Bitmap& pixels, GC gc);
  void Evict();

  Display* display_;
  const PixelFormat& format_;
  Drawable root_;
  int depth_;
  std::vector<Entry> entries_;
  std::size_t held_ = 0;
  std::uint64_t uses_ = 0;
  bool abandoned_ = false;
};

}  // namespace platform::x11
