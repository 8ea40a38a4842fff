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
