#include "platform/x11/PixmapCache.h"

#include <algorithm>
#include <string_view>

namespace platform::x11 {

namespace {

std::size_t AreaOf(const Bitmap& pixels) {
  return static_cast<std::size_t>(pixels.Width()) * static_cast<std::size_t>(pixels.Height());
}

std::uint64_t HashOf(const Bitmap& pixels) {
  const auto* bytes = reinterpret_cast<const char*>(pixels.Row(0));
  return std::hash<std::string_view>{}(std::string_view(bytes, AreaOf(pixels) * sizeof(std::uint32_t))) ^
         (static_cast<std::uint64_t>(pixels.Width()) << 32);
}

}  // namespace

PixmapCache::PixmapCache(Display* display, const PixelFormat& format, Drawable root, int depth)
    : display_(display), format_(format), root_(root), depth_(depth) {}

PixmapCache::~PixmapCache() {
  if (abandoned_) return;
  for (const Entry& entry : entries_) XFreePixmap(display_, entry.Xid);
  while (!stamps_.empty()) DropStamp(stamps_.begin());
  if (copyGc_) XFreeGC(display_, copyGc_);
  if (depthSample_) XFreePixmap(display_, depthSample_);
}

void PixmapCache::PutStamp(Window window, const Stamp& stamp, int x, int y) {
  if (abandoned_ || stamp.Empty()) return;
  const StampEntry* entry = nullptr;
  for (StampEntry& kept : stamps_) {
    if (kept.Drawing == stamp) {
      kept.LastUse = ++uses_;
      entry = &kept;
      break;
    }
  }
  if (entry == nullptr) entry = &AddStamp(stamp);
  GC gc = entry->Shape ? PlacedGc(entry->Shape, x, y) : copyGc_;
  XCopyArea(display_, entry->Pixels, window, gc, 0, 0, static_cast<unsigned>(stamp.Width()),
            static_cast<unsigned>(stamp.Height()), x, y);
}

Drawable PixmapCache::DepthSample() {
  // A GC serves drawables of its own depth only, and the lamp windows may be deeper than the root.
  if (!depthSample_) depthSample_ = XCreatePixmap(display_, root_, 1, 1, static_cast<unsigned>(depth_));
  return depthSample_;
}

GC PixmapCache::PlacedGc(Pixmap shape, int x, int y) {
  for (PlacedShape& place : places_) {
    if (place.Shape == shape && place.X == x && place.Y == y) {
      place.LastUse = ++uses_;
      return place.Clip;
    }
  }
  if (places_.size() >= MaxPlaces) {
    auto oldest = std::min_element(places_.begin(), places_.end(),
                                   [](const PlacedShape& a, const PlacedShape& b) { return a.LastUse < b.LastUse; });
    XFreeGC(display_, oldest->Clip);
    places_.erase(oldest);
  }
  XGCValues values{};
  values.graphics_exposures = False;
  values.clip_mask = shape;
  values.clip_x_origin = x;
  values.clip_y_origin = y;
  PlacedShape place{shape, x, y, nullptr, ++uses_};
  place.Clip = XCreateGC(display_, DepthSample(), GCGraphicsExposures | GCClipMask | GCClipXOrigin | GCClipYOrigin,
                         &values);
  places_.push_back(place);
  return place.Clip;
}

void PixmapCache::DropStamp(std::vector<StampEntry>::iterator entry) {
  XFreePixmap(display_, entry->Pixels);
  const Pixmap shape = entry->Shape;
  stamps_.erase(entry);
  if (!shape || std::any_of(stamps_.begin(), stamps_.end(), [&](const StampEntry& e) { return e.Shape == shape; })) return;
  XFreePixmap(display_, shape);
  std::erase_if(places_, [&](const PlacedShape& place) {
    if (place.Shape != shape) return false;
    XFreeGC(display_, place.Clip);
    return true;
  });
}

const PixmapCache::StampEntry& PixmapCache::AddStamp(const Stamp& stamp) {
  if (!copyGc_) {
    XGCValues values{};
    values.graphics_exposures = False;
    copyGc_ = XCreateGC(display_, DepthSample(), GCGraphicsExposures, &values);
  }
  if (stamps_.size() >= MaxStamps)
    DropStamp(std::min_element(stamps_.begin(), stamps_.end(),
                               [](const StampEntry& a, const StampEntry& b) { return a.LastUse < b.LastUse; }));
  Bitmap pixels = stamp.Rasterised();
  const int width = pixels.Width(), height = pixels.Height();
  StampEntry entry;
  entry.Drawing = stamp;
  if (!stamp.Opaque()) {
    // Stamps of one shape (a lamp lit and dark) share its pixmap, and so the GCs of its places.
    for (const StampEntry& kept : stamps_)
      if (kept.Shape && kept.Drawing.SameShape(stamp)) entry.Shape = kept.Shape;
    // The shape as an XBitmap: rows of bytes, least significant bit first.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::vector<char> bits(entry.Shape ? 0 : rowBytes * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
      std::uint32_t* row = pixels.Row(y);
      for (int x = 0; x < width; ++x) {
        if (row[x] == Stamp::Uncovered) {
          row[x] = 0;
          continue;
        }
        if (!bits.empty())
          bits[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8] |= static_cast<char>(1 << (x % 8));
      }
    }
    if (!entry.Shape)
      entry.Shape = XCreateBitmapFromData(display_, root_, bits.data(), static_cast<unsigned>(width),
                                          static_cast<unsigned>(height));
  }
  entry.Pixels = XCreatePixmap(display_, root_, static_cast<unsigned>(width), static_cast<unsigned>(height),
                               static_cast<unsigned>(depth_));
  format_.Put(entry.Pixels, copyGc_, pixels, 0, 0);
  entry.LastUse = ++uses_;
  stamps_.push_back(entry);
  return stamps_.back();
}

void PixmapCache::Abandon() { abandoned_ = true; }

void PixmapCache::Put(Window window, GC gc, const Bitmap& pixels, int x, int y) {
  const std::size_t area = AreaOf(pixels);
  if (area == 0) return;
  if (area > MaxAreaPixels || abandoned_) {
    format_.Put(window, gc, pixels, x, y);
    return;
  }
  const std::uint64_t hash = HashOf(pixels);
  const Entry* entry = Find(hash, pixels);
  if (entry == nullptr) entry = &Add(hash, pixels, gc);
  XCopyArea(display_, entry->Xid, window, gc, 0, 0, static_cast<unsigned>(entry->Width),
            static_cast<unsigned>(entry->Height), x, y);
}

const PixmapCache::Entry* PixmapCache::Find(std::uint64_t hash, const Bitmap& pixels) {
  for (Entry& entry : entries_) {
    if (entry.Hash != hash || entry.Width != pixels.Width() || entry.Height != pixels.Height()) continue;
    if (!std::equal(entry.Pixels.begin(), entry.Pixels.end(), pixels.Row(0))) continue;
    entry.LastUse = ++uses_;
    return &entry;
  }
  return nullptr;
}

const PixmapCache::Entry& PixmapCache::Add(std::uint64_t hash, const Bitmap& pixels, GC gc) {
  const std::size_t area = AreaOf(pixels);
  while (!entries_.empty() && (held_ + area > MaxHeldPixels || entries_.size() >= MaxEntries)) Evict();
  Entry entry;
  entry.Hash = hash;
  entry.Width = pixels.Width();
  entry.Height = pixels.Height();
  entry.Pixels.assign(pixels.Row(0), pixels.Row(0) + area);
  entry.Xid = XCreatePixmap(display_, root_, static_cast<unsigned>(entry.Width), static_cast<unsigned>(entry.Height),
                            static_cast<unsigned>(depth_));
  entry.LastUse = ++uses_;
  format_.Put(entry.Xid, gc, pixels, 0, 0);
  held_ += area;
  entries_.push_back(std::move(entry));
  return entries_.back();
}

void PixmapCache::Evict() {
  auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                 [](const Entry& a, const Entry& b) { return a.LastUse < b.LastUse; });
  XFreePixmap(display_, oldest->Xid);
  held_ -= oldest->Pixels.size();
  entries_.erase(oldest);
}

}  // namespace platform::x11
