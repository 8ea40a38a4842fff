#pragma once
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "picture/Geometry.h"

namespace platform {

// Pixel storage from calloc, whose large blocks are fresh zero pages: the parts of a big picture
// that are never drawn on never become resident.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (void* memory = std::calloc(n, sizeof(T))) return static_cast<T*>(memory);
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  // Value-initialising a pixel writes nothing: calloc's memory is zero already.
  template <typename U>
  void construct(U*) noexcept {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator<U>&) {
    return true;
  }
};

// A pixel that shows what lies behind the window, where the window system composites windows
// (elsewhere black). Every drawing colour is 0x00RRGGBB, so whatever is drawn over it is opaque.
inline constexpr std::uint32_t SeeThroughPixel = 0xFF000000u;

// 32-bit pixels 0x00RRGGBB (or SeeThroughPixel), row-major, top-left origin.
class Bitmap {
 public:
  // Largest side a bitmap may have; anything larger is refused so hand-edited sizes
  // can never make the program allocate without bound.
  static constexpr int MaxSide = 8192;

  Bitmap() = default;
  Bitmap(int width, int height, std::uint32_t fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Keeps the top-left content; new area takes fill. Sides are clamped to 0..MaxSide.
  void Resize(int width, int height, std::uint32_t fill = 0);

  std::uint32_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void SetPixel(int x, int y, std::uint32_t rgb) { pixels_[static_cast<std::size_t>(y) * width_ + x] = rgb; }
  const std::uint32_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  std::uint32_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  Rect Bounds() const { return Rect{0, 0, width_, height_}; }

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  using Pixels = std::vector<std::uint32_t, ZeroedAllocator<std::uint32_t>>;
  static Pixels MakePixels(std::size_t count, std::uint32_t fill);
  Pixels pixels_;
};

}  // namespace platform
