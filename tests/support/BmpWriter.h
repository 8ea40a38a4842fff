#pragma once
// Writes real 24-bit bitmap files for tests.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A 24-bit bottom-up file; pixel (x, y) of the picture is 0x00RRGGBB from rgb(x, y).
// claimedWidth/Height, when set, go into the header instead of the real size.
template <typename PixelOf>
std::vector<std::uint8_t> Bmp24(int width, int height, PixelOf rgb, int claimedWidth = 0, int claimedHeight = 0) {
  const int stride = (width * 3 + 3) / 4 * 4;
  const auto dataSize = static_cast<std::uint32_t>(stride * height);
  std::vector<std::uint8_t> out{'B', 'M'};
  Put32(out, 54 + dataSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(claimedWidth ? claimedWidth : width));
  Put32(out, static_cast<std::uint32_t>(claimedHeight ? claimedHeight : height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // no compression
  Put32(out, dataSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = rgb(x, row);
      out.push_back(static_cast<std::uint8_t>(pixel));
      out.push_back(static_cast<std::uint8_t>(pixel >> 8));
      out.push_back(static_cast<std::uint8_t>(pixel >> 16));
    }
    for (int pad = width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
