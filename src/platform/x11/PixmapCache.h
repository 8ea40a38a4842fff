#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "picture/Bitmap.h"
#include "platform/Stamp.h"
#include "platform/x11/ScreenCopy.h"
#include "platform/x11/XErrors.h"

#include <X11/Xlib.h>

namespace platform::x11 {

// Small painted areas that come back again and again (a digit of the strip) are kept on the
// server in pixmaps: once a picture was sent, the same pixels again go out as a copy of a few
// bytes instead of the whole image. The pixels are compared exactly.
// Stamps (a lamp lit or dark, the colon dots, a character cell of the strip), of any size, are
// kept by what they are: a stamp the server holds is found without drawing it and goes out as
// one copy, through its own shape where it has one, which leaves the window's background around
// it as it is. The shape is set once on a GC kept for each place a shape is put at (a lamp's
// place), so that a lamp lit or dark again is the copy alone. Stamps put together (the lamps of a
// column that change in one tick) are composed on the server from the stamps once and go out as
// one copy.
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
  // so a face uses about fifteen: the digits, AM and PM, a character or two more).
  static constexpr std::size_t MaxStamps = 48;
  // Stamps put together (a column's lamps) kept at once: a minute's seconds of a binary column
  // take thirty, with room for the minutes' and the hours'.
  static constexpr std::size_t MaxGroups = 96;
  // What the stamps and groups may hold on the server at once, in bytes: every lamp state of the
  // largest lamps at a high screen factor, or about thirty columns of lamps at LEDSize 255.
  static constexpr std::size_t MaxHeldBytes = 32u << 20;
  // A group larger than this is put stamp by stamp: the groups a face uses in a minute must fit
  // at once, or each would push out the next and be composed again at every use.
  static constexpr std::size_t MaxGroupBytes = MaxHeldBytes / 64;
  // Places with a GC of their own: every lamp, PM lamp and the dots of the largest face.
  static constexpr std::size_t MaxPlaces = 64;

  // Shows pixels at (x, y) of window.
  void Put(Window window, const Bitmap& pixels, int x, int y);
  // Shows stamp with its corner at (x, y) of window, over what the window shows; false when the
  // server cannot hold it (the caller draws it).
  bool PutStamp(Window window, const Stamp& stamp, int x, int y);
  // Shows stamps that are not opaque, their corners from (x, y), as PutStamp shows each in
  // order: one copy of the group when it is held, or from its second time, composed on the
  // server from its stamps; else the changed ones one by one. False when the server cannot hold
  // them (the caller draws them).
  bool PutStamps(Window window, std::span<const PlacedStamp> stamps, int x, int y);
  // Composing a group asks for no answer, so that no round trip holds back the copies that show
  // the time: a server without the memory for it refuses one of its requests or its first copy
  // later. A failure of those: true when it was one, with the area of the window that its copy
  // left as it was, to be painted again (called inside Xlib: no X call).
  struct Unshown {
    Window In = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
  };
  bool TakeFailure(const XFailure& failure, Unshown& unshown);
  // The connection is gone: nothing is freed on the server any more.
  void Abandon();
  // An unclipped GC for drawables of the windows' depth, without exposures.
  GC PlainGc() const { return copyGc_; }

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
    std::uint64_t Hash = 0;
    Pixmap Pixels = 0;
    Pixmap Shape = 0;  // depth 1: the pixels the stamp draws; shared by stamps of one shape; 0 when opaque
    std::size_t Bytes = 0;
    std::uint64_t LastUse = 0;
  };
  struct GroupEntry {
    std::vector<PlacedStamp> Parts;
    std::uint64_t Hash = 0;
    int Width = 0, Height = 0;
    Pixmap Pixels = 0;
    Pixmap Shape = 0;  // shared by groups of one shape
    std::size_t Bytes = 0;
    std::uint64_t LastUse = 0;
    unsigned long FirstRequest = 0, LastRequest = 0;  // that composed it and made its first copy
    Unshown FirstCopy;
    bool Refused = false;
  };
  // A GC whose clip mask is Shape with its origin at (X, Y), for any of the windows.
  struct PlacedShape {
    Pixmap Shape = 0;
    int X = 0, Y = 0;
    GC Clip = nullptr;
    std::uint64_t LastUse = 0;
  };
  StampEntry* FindStamp(const Stamp& stamp, std::uint64_t hash);
  GroupEntry* FindGroup(std::span<const PlacedStamp> parts, std::uint64_t hash);
  // Frees the groups the server refused, and asks for none as large again.
  void DropRefusedGroups();
  // Sends the stamp to the server; nothing when it refuses it or it cannot be held.
  StampEntry* AddStamp(const Stamp& stamp, std::uint64_t hash);
  GroupEntry* AddGroup(std::span<const PlacedStamp> parts, std::uint64_t hash, int width, int height);
  // Frees the oldest stamps and groups until bytes more fit beside what is held; false when
  // they cannot fit at all.
  bool MakeRoom(std::size_t bytes, bool forGroup);
  GC PlacedGc(Pixmap shape, int x, int y);
  // Frees a stamp or a group, and its shape once nothing else uses it.
  template <typename Held>
  void Drop(std::vector<Held>& held, typename std::vector<Held>::iterator entry);
  // Frees a shape that no stamp or group uses any more, with the GCs of its places.
  void ReleaseShape(Pixmap shape);
  // The pixmaps made since trap began: false (and they are freed) when the server refused one,
  // and no pixmap as large is asked for again.
  bool Accepted(class ErrorTrap& trap, std::size_t bytes, std::initializer_list<Pixmap> made);
  const Entry* Find(std::uint64_t hash, const Bitmap& pixels);
  const Entry& Add(std::uint64_t hash, const Bitmap& pixels);
  void Evict();

  Display* display_;
  const PixelFormat& format_;
  Drawable root_;
  int depth_;
  std::vector<Entry> entries_;
  std::vector<StampEntry> stamps_;
  std::vector<GroupEntry> groups_;
  std::vector<PlacedShape> places_;
  // Made on a drawable of the windows' depth, which may not be the root's: a GC serves drawables
  // of its own depth only.
  Pixmap depthSample_ = 0;
  GC copyGc_ = nullptr;  // unclipped: pixels to a window or a pixmap, an opaque stamp to a window
  GC shapeGc_ = nullptr;  // depth 1: a group's shape made from its stamps' shapes
  std::size_t held_ = 0;
  std::size_t stampBytes_ = 0;  // what the stamps and groups hold on the server
  std::size_t refusedBytes_ = SIZE_MAX;  // the smallest pixmap the server refused
  // Groups put once, stamp by stamp: composing one costs a copy of each of its stamps, which pays
  // only for a group that comes again (a column's state of a later minute, not one of an hour).
  static constexpr std::size_t SeenGroups = 256;
  std::array<std::uint64_t, SeenGroups> seenGroups_{};
  std::size_t nextSeen_ = 0;
  std::uint64_t uses_ = 0;
  bool abandoned_ = false;
};

}  // namespace platform::x11
