/*
 * Allocates and resizes the pixel store of a bitmap. Both sides are clamped before they are
 * multiplied, so a store never exceeds 8192 x 8192 pixels, and a negative side gives an empty one.
 */
#include "picture/Bitmap.h"

#include <algorithm>

namespace platform {

namespace {

int ClampSide(int side) { return std::clamp(side, 0, Bitmap::MaxSide); }

}  // namespace

Bitmap::Bitmap(int width, int height, std::uint32_t fill)
    : width_(ClampSide(width)),
      height_(ClampSide(height)),
      pixels_(MakePixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill)) {}

Bitmap::Pixels Bitmap::MakePixels(std::size_t count, std::uint32_t fill) {
  Pixels pixels(count);  // zero without writing
  // Writing zeros would touch every page and undo the saving of the zeroed allocation.
  if (fill != 0) std::fill(pixels.begin(), pixels.end(), fill);
  return pixels;
}

void Bitmap::Resize(int width, int height, std::uint32_t fill) {
  width = ClampSide(width);
  height = ClampSide(height);
  if (width == width_ && height == height_) return;
  // Built beside the old store, so a failed allocation leaves the bitmap as it was.
  Pixels pixels = MakePixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
  const int keepWidth = std::min(width, width_);
  const int keepHeight = std::min(height, height_);
  for (int y = 0; y < keepHeight; ++y) {
    const std::uint32_t* from = Row(y);
    std::copy(from, from + keepWidth, pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
  }
  // The members change only now, since Row above still steps by the old width.
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
}

}  // namespace platform
