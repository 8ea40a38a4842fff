#pragma once
#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

// 32-bit pixels 0x00RRGGBB, row-major, top-left origin.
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
  std::vector<std::uint32_t> pixels_;
};

}  // namespace platform
