#pragma once
#include <cstdint>

namespace platform {

// The ellipse inscribed in a width x height pixel box, rasterised by pixel centres:
// pixel (i, j) of the box belongs to it when its centre lies inside or on the ellipse.
// Row j then covers [inset, width - inset), empty when 2 x inset >= width. Exact integer
// arithmetic for any box an int rectangle can describe, and symmetric in both axes.
// Requires width > 0, height > 0 and 0 <= row < height.
std::int64_t EllipseRowInset(std::int64_t width, std::int64_t height, std::int64_t row);

}  // namespace platform
