/*
 * Shows pixel areas and stamps in windows by copying from pixmaps held on the server, and decides
 * what stays there. Pixel areas, stamps and groups of stamps have a list each; one counter, uses_,
 * dates each use, and the least recently used goes first when a limit is reached. Groups are
 * composed from held stamps, share a byte budget with them, and are clipped through the same GCs
 * in places_. A refused stamp is noticed at once by a round trip, a refused group only later:
 * TakeFailure marks it and the next PutStamps frees it. Once abandoned, stamps are no longer sent
 * and the destructor frees nothing on the server.
 */
#include "platform/x11/PixmapCache.h"

#include <algorithm>
#include <string_view>

#include "platform/x11/XErrors.h"

namespace platform::x11 {

namespace {

std::size_t AreaOf(const Bitmap& pixels) {
  return static_cast<std::size_t>(pixels.Width()) * static_cast<std::size_t>(pixels.Height());
}

std::uint64_t HashOf(const Bitmap& pixels) {
  const auto* bytes = reinterpret_cast<const char*>(pixels.Row(0));
  // Reads the whole bitmap from row 0 on, so rows must follow each other without gaps. The width
  // is mixed in because 2x8 and 4x4 areas can have the same bytes.
  return std::hash<std::string_view>{}(std::string_view(bytes, AreaOf(pixels) * sizeof(std::uint32_t))) ^
         (static_cast<std::uint64_t>(pixels.Width()) << 32);
}

// What a pixmap of the windows' depth and its shape take on the server (32-bit pixels).
std::size_t HeldBytes(int width, int height) {
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // Four bytes per pixel plus one bit per pixel for the shape, its rows rounded up to bytes: 10x10
  // gives 400 + 2 * 10 = 420.
  return w * h * 4 + (w + 7) / 8 * h;
}

// Order counts, as each stamp and its corner are folded into the running value. Changed is left
// out, so the same picture hashes alike whichever of its stamps changed.
std::uint64_t HashOf(std::span<const PlacedStamp> parts) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const PlacedStamp& part : parts) {
    hash = (hash ^ part.Drawing.Hash()) * 1099511628211ull;
    // X fills the upper half and Y the lower. Without the step through 32 bits unsigned, a
    // negative Y would spread its sign over X.
    hash = (hash ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(part.Corner.X)) << 32 |
                    static_cast<std::uint32_t>(part.Corner.Y))) *
           1099511628211ull;
  }
  return hash;
}

// Compares pairwise in order: the same stamps listed in another order do not match, which costs
// only a shape of their own.
bool SameShape(std::span<const PlacedStamp> a, std::span<const PlacedStamp> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i].Corner == b[i].Corner) || !a[i].Drawing.SameShape(b[i].Drawing)) return false;
  return true;
}

template <typename Entry>
bool OlderUse(const Entry& a, const Entry& b) {
  return a.LastUse < b.LastUse;
}

}  // namespace

// The format is kept by reference, so it has to outlive the cache.
PixmapCache::PixmapCache(Display* display, const PixelFormat& format, Drawable root, int depth)
    : display_(display), format_(format), root_(root), depth_(depth) {
  // Copies from our own pixmaps never need exposures: no NoExpose event wakes the loop.
  depthSample_ = XCreatePixmap(display_, root_, 1, 1, static_cast<unsigned>(depth_));
  XGCValues values{};
  values.graphics_exposures = False;
  copyGc_ = XCreateGC(display_, depthSample_, GCGraphicsExposures, &values);
}

PixmapCache::~PixmapCache() {
  if (abandoned_) return;
  // Plain areas own their pixmap alone. Groups and stamps go through Drop instead, which frees a
  // shared shape with its last user, and the GCs in places_ along with it.
  for (const Entry& entry : entries_) XFreePixmap(display_, entry.Xid);
  while (!groups_.empty()) Drop(groups_, groups_.begin());
  while (!stamps_.empty()) Drop(stamps_, stamps_.begin());
  if (shapeGc_) XFreeGC(display_, shapeGc_);
  XFreeGC(display_, copyGc_);
  XFreePixmap(display_, depthSample_);
}

// The hash only sorts out quickly; the comparison decides. A hit renews the stamp's use, which
// protects it from the next eviction. The pointer is good until stamps_ changes.
PixmapCache::StampEntry* PixmapCache::FindStamp(const Stamp& stamp, std::uint64_t hash) {
  for (StampEntry& kept : stamps_) {
    if (kept.Hash == hash && kept.Drawing == stamp) {
      kept.LastUse = ++uses_;
      return &kept;
    }
  }
  return nullptr;
}

bool PixmapCache::PutStamp(Window window, const Stamp& stamp, int x, int y) {
  // Reported as success, so that the caller does not start drawing the stamp itself.
  if (abandoned_ || stamp.Empty()) return true;
  const std::uint64_t hash = stamp.Hash();
  const StampEntry* entry = FindStamp(stamp, hash);
  if (entry == nullptr) entry = AddStamp(stamp, hash);
  if (entry == nullptr) return false;
  GC gc = entry->Shape ? PlacedGc(entry->Shape, x, y) : copyGc_;
  XCopyArea(display_, entry->Pixels, window, gc, 0, 0, static_cast<unsigned>(stamp.Width()),
            static_cast<unsigned>(stamp.Height()), x, y);
  return true;
}

PixmapCache::GroupEntry* PixmapCache::FindGroup(std::span<const PlacedStamp> parts, std::uint64_t hash) {
  for (GroupEntry& kept : groups_) {
    // The form of std::equal with both ends also compares the lengths.
    if (kept.Hash == hash && std::equal(kept.Parts.begin(), kept.Parts.end(), parts.begin(), parts.end(),
                                        [](const PlacedStamp& a, const PlacedStamp& b) { return a.SameAs(b); })) {
      kept.LastUse = ++uses_;
      return &kept;
    }
  }
  return nullptr;
}

bool PixmapCache::PutStamps(Window window, std::span<const PlacedStamp> stamps, int x, int y) {
  if (abandoned_ || stamps.empty()) return true;
  // Has to come before the lookup, or a group the server never made could be found and copied.
  DropRefusedGroups();
  const std::uint64_t hash = HashOf(stamps);
  GroupEntry* group = FindGroup(stamps, hash);
  bool composed = false;
  if (group == nullptr) {
    int width = 0, height = 0;
    bool composable = true;
    // The group reaches from its origin to the farthest right and bottom edge: 10x10 stamps at (0,
    // 0) and (0, 12) make 10x22. One opaque stamp rules composing out, as it has no shape to clip
    // through, and so does a negative corner, which would fall outside the pixmap.
    for (const PlacedStamp& part : stamps) {
      width = std::max(width, part.Corner.X + part.Drawing.Width());
      height = std::max(height, part.Corner.Y + part.Drawing.Height());
      composable = composable && !part.Drawing.Opaque() && !part.Drawing.Empty() && part.Corner.X >= 0 &&
                   part.Corner.Y >= 0;
    }
    if (composable && HeldBytes(width, height) <= MaxGroupBytes) {
      // The first time only the hash is noted; the second time the group is composed. Two groups
      // with one hash would merely have the second composed a turn early.
      if (std::find(seenGroups_.begin(), seenGroups_.end(), hash) != seenGroups_.end()) {
        group = AddGroup(stamps, hash, width, height);
        composed = group != nullptr;
      } else {
        seenGroups_[nextSeen_] = hash;
        // A ring: after slot 255 comes 0 again, overwriting the oldest hash.
        nextSeen_ = (nextSeen_ + 1) % SeenGroups;
      }
    }
  }
  // Also reached when AddGroup gave up. A failure part way leaves the earlier stamps already
  // shown.
  if (group == nullptr) {
    // The changed stamps one by one, as they would have been put one after another.
    for (const PlacedStamp& part : stamps)
      if (part.Changed && !PutStamp(window, part.Drawing, x + part.Corner.X, y + part.Corner.Y)) return false;
    return true;
  }
  // Copies unchanged stamps too, since the group is one picture. The GC is made only after the
  // shape is finished: X leaves open whether a clip mask follows later drawing into its pixmap.
  XCopyArea(display_, group->Pixels, window, PlacedGc(group->Shape, x, y), 0, 0, static_cast<unsigned>(group->Width),
            static_cast<unsigned>(group->Height), x, y);
  // A missing pixmap also makes this first copy fail, so its request joins the group's range.
  // NextRequest is the serial still to come, hence the 1 taken off: composed from 500 on and
  // copied by 540, the group answers for 500 to 540.
  if (composed) {
    group->FirstCopy = Unshown{window, x, y, group->Width, group->Height};
    group->LastRequest = NextRequest(display_) - 1;
  }
  return true;
}

// Finds or makes the GC that clips to shape at (x, y). The GC belongs to places_ and may be freed
// by a later call, so it is to be used at once and not kept.
GC PixmapCache::PlacedGc(Pixmap shape, int x, int y) {
  for (PlacedShape& place : places_) {
    if (place.Shape == shape && place.X == x && place.Y == y) {
      place.LastUse = ++uses_;
      return place.Clip;
    }
  }
  // When all places are taken, the one unused for longest gives up its GC; it is simply made again
  // if that place comes back.
  if (places_.size() >= MaxPlaces) {
    auto oldest = std::min_element(places_.begin(), places_.end(), OlderUse<PlacedShape>);
    XFreeGC(display_, oldest->Clip);
    places_.erase(oldest);
  }
  XGCValues values{};
  values.graphics_exposures = False;
  values.clip_mask = shape;
  values.clip_x_origin = x;
  values.clip_y_origin = y;
  PlacedShape place{shape, x, y, nullptr, ++uses_};
  place.Clip = XCreateGC(display_, depthSample_, GCGraphicsExposures | GCClipMask | GCClipXOrigin | GCClipYOrigin,
                         &values);
  places_.push_back(place);
  return place.Clip;
}

void PixmapCache::ReleaseShape(Pixmap shape) {
  // Whoever gives up a shape must be out of its list before this call, or it would still count as
  // a user and the shape would stay.
  if (!shape || std::any_of(stamps_.begin(), stamps_.end(), [&](const StampEntry& e) { return e.Shape == shape; }) ||
      std::any_of(groups_.begin(), groups_.end(), [&](const GroupEntry& e) { return e.Shape == shape; }))
    return;
  XFreePixmap(display_, shape);
  // A GC left behind could later match a new pixmap that was given the same id, and clip with the
  // old shape.
  std::erase_if(places_, [&](const PlacedShape& place) {
    if (place.Shape != shape) return false;
    XFreeGC(display_, place.Clip);
    return true;
  });
}

template <typename Held>
void PixmapCache::Drop(std::vector<Held>& held, typename std::vector<Held>::iterator entry) {
  XFreePixmap(display_, entry->Pixels);
  // Copied out first, because the entry is gone after erase and ReleaseShape must run after it.
  const Pixmap shape = entry->Shape;
  // Each holder is charged for its shape even when it is shared, so the sum errs on the high side.
  stampBytes_ -= entry->Bytes;
  held.erase(entry);
  ReleaseShape(shape);
}

// May drop stamps and groups, so pointers and iterators into both lists are no longer good after
// it.
bool PixmapCache::MakeRoom(std::size_t bytes, bool forGroup) {
  if (bytes > MaxHeldBytes || bytes >= refusedBytes_) return false;
  if (forGroup && groups_.size() >= MaxGroups) Drop(groups_, std::min_element(groups_.begin(), groups_.end(), OlderUse<GroupEntry>));
  if (!forGroup && stamps_.size() >= MaxStamps) Drop(stamps_, std::min_element(stamps_.begin(), stamps_.end(), OlderUse<StampEntry>));
  // Each turn drops the older of the oldest stamp and the oldest group. With 31 MiB held and 2 MiB
  // wanted, it goes on until at most 30 MiB are left.
  while (stampBytes_ + bytes > MaxHeldBytes) {
    auto stamp = std::min_element(stamps_.begin(), stamps_.end(), OlderUse<StampEntry>);
    auto group = std::min_element(groups_.begin(), groups_.end(), OlderUse<GroupEntry>);
    if (group != groups_.end() && (stamp == stamps_.end() || group->LastUse < stamp->LastUse))
      Drop(groups_, group);
    else if (stamp != stamps_.end())
      Drop(stamps_, stamp);
    else
      return false;
  }
  return true;
}

bool PixmapCache::Accepted(ErrorTrap& trap, std::size_t bytes, std::initializer_list<Pixmap> made) {
  // The server answers a pixmap it has no memory for with an error, later: a copy from it would
  // show nothing. One round trip, only when a stamp is first sent.
  if (!trap.Failed()) return true;
  for (Pixmap pixmap : made)
    if (pixmap) XFreePixmap(display_, pixmap);
  // Only ever goes down. After a refusal at 2000000 bytes and one at 1500000, MakeRoom turns away
  // anything of 1500000 or more, stamp or group.
  refusedBytes_ = std::min(refusedBytes_, bytes);
  return false;
}

PixmapCache::StampEntry* PixmapCache::AddStamp(const Stamp& stamp, std::uint64_t hash) {
  const int width = stamp.Width(), height = stamp.Height();
  const std::size_t bytes = HeldBytes(width, height);
  // Before the search for a shape to share, since making room may free that very shape.
  if (!MakeRoom(bytes, false)) return nullptr;
  Bitmap pixels = stamp.Rasterised();
  StampEntry entry;
  entry.Drawing = stamp;
  entry.Hash = hash;
  entry.Bytes = bytes;
  ErrorTrap trap(display_);
  Pixmap newShape = 0;
  if (!stamp.Opaque()) {
    // Stamps of one shape (a lamp lit and dark) share its pixmap, and so the GCs of its places.
    for (const StampEntry& kept : stamps_)
      if (kept.Shape && kept.Drawing.SameShape(stamp)) entry.Shape = kept.Shape;
    // The shape as an XBitmap: rows of bytes, least significant bit first.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    // Left empty when a shape is borrowed. The loop still runs then, because the uncovered pixels
    // have to be cleared in any case.
    std::vector<char> bits(entry.Shape ? 0 : rowBytes * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
      std::uint32_t* row = pixels.Row(y);
      for (int x = 0; x < width; ++x) {
        // Uncovered is a marker and not a colour: the pixel becomes 0 and gets no bit in the
        // shape, so the clip keeps it off the window.
        if (row[x] == Stamp::Uncovered) {
          row[x] = 0;
          continue;
        }
        // For a stamp 10 to 16 pixels wide a row takes two bytes, so x = 10 in row 2 is byte 2 * 2
        // + 1 = 5, bit 2.
        if (!bits.empty())
          bits[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8] |= static_cast<char>(1 << (x % 8));
      }
    }
    if (!entry.Shape)
      entry.Shape = newShape = XCreateBitmapFromData(display_, root_, bits.data(), static_cast<unsigned>(width),
                                                     static_cast<unsigned>(height));
  }
  entry.Pixels = XCreatePixmap(display_, root_, static_cast<unsigned>(width), static_cast<unsigned>(height),
                               static_cast<unsigned>(depth_));
  format_.Put(entry.Pixels, copyGc_, pixels, 0, 0);
  // The stamp enters the list and the byte count only after this, so a refusal leaves no trace of
  // it in either.
  if (!Accepted(trap, bytes, {entry.Pixels, newShape})) return nullptr;
  entry.LastUse = ++uses_;
  stampBytes_ += bytes;
  stamps_.push_back(entry);
  return &stamps_.back();
}

PixmapCache::GroupEntry* PixmapCache::AddGroup(std::span<const PlacedStamp> parts, std::uint64_t hash, int width,
                                               int height) {
  // Every stamp of the group held first: composing it is then copies on the server alone.
  for (const PlacedStamp& part : parts)
    if (!FindStamp(part.Drawing, part.Drawing.Hash()) && !AddStamp(part.Drawing, part.Drawing.Hash())) return nullptr;
  const std::size_t bytes = HeldBytes(width, height);
  // Can push out one of the stamps just gathered, although they were used last; the loop below
  // checks for that.
  if (!MakeRoom(bytes, true)) return nullptr;
  GroupEntry group;
  group.Parts.assign(parts.begin(), parts.end());
  group.Hash = hash;
  group.Width = width;
  group.Height = height;
  group.Bytes = bytes;
  for (const GroupEntry& kept : groups_)
    if (kept.Width == width && kept.Height == height && SameShape(kept.Parts, parts)) group.Shape = kept.Shape;
  // Taken after the stamps were sent, as their failures are caught by the trap in AddStamp and do
  // not belong to the group.
  group.FirstRequest = NextRequest(display_);
  Pixmap newShape = 0;
  group.Pixels = XCreatePixmap(display_, root_, static_cast<unsigned>(width), static_cast<unsigned>(height),
                               static_cast<unsigned>(depth_));
  if (!group.Shape) {
    group.Shape = newShape = XCreatePixmap(display_, root_, static_cast<unsigned>(width), static_cast<unsigned>(height), 1);
    // Made with the first shape because a GC needs a drawable of its own depth, here 1; it then
    // serves the shapes of later groups.
    if (!shapeGc_) {
      XGCValues values{};
      values.graphics_exposures = False;
      values.foreground = 0;
      shapeGc_ = XCreateGC(display_, newShape, GCGraphicsExposures | GCForeground, &values);
    }
    XSetFunction(display_, shapeGc_, GXcopy);
    // A new pixmap has undefined contents, so it is cleared with GXcopy first. GXor afterwards
    // only adds bits: where the boxes of two stamps overlap, the empty corner of one does not
    // erase the other.
    XFillRectangle(display_, newShape, shapeGc_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSetFunction(display_, shapeGc_, GXor);
  }
  bool complete = true;
  for (const PlacedStamp& part : parts) {
    const StampEntry* stamp = FindStamp(part.Drawing, part.Drawing.Hash());
    if (stamp == nullptr) {  // pushed out by a later one of the group
      complete = false;
      continue;
    }
    const unsigned w = static_cast<unsigned>(part.Drawing.Width()), h = static_cast<unsigned>(part.Drawing.Height());
    // Pixels between the stamps stay undefined in the group, which does no harm as it is copied
    // through its shape.
    XCopyArea(display_, stamp->Pixels, group.Pixels, PlacedGc(stamp->Shape, part.Corner.X, part.Corner.Y), 0, 0, w, h,
              part.Corner.X, part.Corner.Y);
    if (newShape) XCopyArea(display_, stamp->Shape, newShape, shapeGc_, 0, 0, w, h, part.Corner.X, part.Corner.Y);
  }
  // Covers the composing alone; PutStamps extends it by the first copy.
  group.LastRequest = NextRequest(display_) - 1;
  if (!complete) {
    XFreePixmap(display_, group.Pixels);
    // Only a shape made here is freed; a borrowed one still belongs to another group.
    if (newShape) XFreePixmap(display_, newShape);
    return nullptr;
  }
  group.LastUse = ++uses_;
  stampBytes_ += bytes;
  groups_.push_back(std::move(group));
  return &groups_.back();
}

bool PixmapCache::TakeFailure(const XFailure& failure, Unshown& unshown) {
  for (GroupEntry& group : groups_) {
    // Groups are composed one after another, so their ranges do not overlap and a serial fits one
    // at most. The group is only marked here, since freeing it would need an X call.
    if (failure.Serial >= group.FirstRequest && failure.Serial <= group.LastRequest) {
      unshown = group.FirstCopy;
      group.Refused = true;
      return true;
    }
  }
  return false;
}

void PixmapCache::DropRefusedGroups() {
  const auto refused = [](const GroupEntry& group) { return group.Refused; };
  if (std::none_of(groups_.begin(), groups_.end(), refused)) return;
  ErrorTrap trap(display_);  // freeing a pixmap the server never made fails too
  // Searches from the start after each Drop, because erasing invalidates the iterators.
  for (auto group = std::find_if(groups_.begin(), groups_.end(), refused); group != groups_.end();
       group = std::find_if(groups_.begin(), groups_.end(), refused)) {
    // Groups this large are put stamp by stamp from now on, and new stamps this large are turned
    // away as well.
    refusedBytes_ = std::min(refusedBytes_, group->Bytes);
    Drop(groups_, group);
  }
}

void PixmapCache::Abandon() { abandoned_ = true; }

void PixmapCache::Put(Window window, const Bitmap& pixels, int x, int y) {
  const std::size_t area = AreaOf(pixels);
  if (area == 0) return;
  // The limit itself is still kept: 64x64 is 4096 pixels and goes through the cache, 65x64 is sent
  // directly.
  if (area > MaxAreaPixels || abandoned_) {
    format_.Put(window, copyGc_, pixels, x, y);
    return;
  }
  const std::uint64_t hash = HashOf(pixels);
  const Entry* entry = Find(hash, pixels);
  if (entry == nullptr) entry = &Add(hash, pixels);
  XCopyArea(display_, entry->Xid, window, copyGc_, 0, 0, static_cast<unsigned>(entry->Width),
            static_cast<unsigned>(entry->Height), x, y);
}

const PixmapCache::Entry* PixmapCache::Find(std::uint64_t hash, const Bitmap& pixels) {
  for (Entry& entry : entries_) {
    if (entry.Hash != hash || entry.Width != pixels.Width() || entry.Height != pixels.Height()) continue;
    // Safe to read from row 0 for the entry's length only because width and height were found
    // equal above.
    if (!std::equal(entry.Pixels.begin(), entry.Pixels.end(), pixels.Row(0))) continue;
    entry.LastUse = ++uses_;
    return &entry;
  }
  return nullptr;
}

const PixmapCache::Entry& PixmapCache::Add(std::uint64_t hash, const Bitmap& pixels) {
  // An area that gets here has at most 4096 pixels, so evicting ends with enough room; eight of
  // the largest fill the 32768.
  const std::size_t area = AreaOf(pixels);
  while (!entries_.empty() && (held_ + area > MaxHeldPixels || entries_.size() >= MaxEntries)) Evict();
  Entry entry;
  entry.Hash = hash;
  entry.Width = pixels.Width();
  entry.Height = pixels.Height();
  // The client's copy is what Find compares with, so that a hit needs no answer from the server.
  entry.Pixels.assign(pixels.Row(0), pixels.Row(0) + area);
  entry.Xid = XCreatePixmap(display_, root_, static_cast<unsigned>(entry.Width), static_cast<unsigned>(entry.Height),
                            static_cast<unsigned>(depth_));
  entry.LastUse = ++uses_;
  format_.Put(entry.Xid, copyGc_, pixels, 0, 0);
  held_ += area;
  entries_.push_back(std::move(entry));
  return entries_.back();
}

// Needs at least one entry, which the loop in Add checks before each call.
void PixmapCache::Evict() {
  auto oldest = std::min_element(entries_.begin(), entries_.end(), OlderUse<Entry>);
  XFreePixmap(display_, oldest->Xid);
  // The number of pixels equals the area Add counted, and must be read before the entry is erased.
  held_ -= oldest->Pixels.size();
  entries_.erase(oldest);
}

}  // namespace platform::x11
