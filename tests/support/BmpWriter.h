#pragma once
// Writes real bitmap files for tests: 24-bit ones, and any layout that Windows programs write.
#include <cstdint>
#include <fstream>
#include <functional>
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

// The layout of a bitmap file, field by field.
struct BmpLayout {
  int Width = 1;
  int Height = 1;
  int Depth = 24;                // 1, 4, 8, 16, 24 or 32 bits a pixel
  std::uint32_t Compression = 0;  // 0 none, 1 RLE8, 3 colour masks
  std::uint32_t InfoSize = 40;    // 40, 108 (V4) or 124 (V5)
  bool TopDown = false;           // rows top first, as a negative height
  // Red, green, blue and alpha masks: inside a V4/V5 header, or for a 40-byte header (and
  // when MasksAfterHeader is set) as 12 bytes after it.
  std::uint32_t Masks[4] = {0, 0, 0, 0};
  bool MasksAfterHeader = false;
  std::vector<std::uint32_t> Table;  // colour table, 0x00RRGGBB each
  std::uint32_t ColorsUsed = 0;      // written as is; 0 leaves it to the depth
  // The stored value of each pixel: a table index, or the packed bits of 16/32-bit pixels
  // (for 24 bits 0x00RRGGBB).
  std::function<std::uint32_t(int x, int y)> Value;
};

inline BmpLayout Layout(int width, int height, int depth, std::uint32_t compression = 0, std::uint32_t infoSize = 40) {
  BmpLayout layout;
  layout.Width = width;
  layout.Height = height;
  layout.Depth = depth;
  layout.Compression = compression;
  layout.InfoSize = infoSize;
  return layout;
}

namespace bmp_detail {

// Rows of uncompressed pixels in file order, each padded to 4 bytes.
inline void PutRows(std::vector<std::uint8_t>& out, const BmpLayout& layout) {
  const int stride = (layout.Width * layout.Depth + 31) / 32 * 4;
  for (int i = 0; i < layout.Height; ++i) {
    const int y = layout.TopDown ? i : layout.Height - 1 - i;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < layout.Width; ++x) {
      const std::uint32_t value = layout.Value(x, y);
      if (layout.Depth < 8) {
        const int bit = x * layout.Depth;
        row[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(value << (8 - layout.Depth - bit % 8));
      } else {
        for (int b = 0; b < layout.Depth / 8; ++b)
          row[static_cast<std::size_t>(x * layout.Depth / 8 + b)] = static_cast<std::uint8_t>(value >> (8 * b));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

// RLE8, bottom row first. Runs of index 0 are skipped with deltas (within a row, and rows of
// nothing else across), a row's trailing zeros with an end of line, the rows above the last
// non-zero one with an early end of picture; repeats become runs, the rest absolute runs.
inline void PutRle8(std::vector<std::uint8_t>& out, const BmpLayout& layout) {
  auto at = [&](int x, int fileRow) { return static_cast<std::uint8_t>(layout.Value(x, layout.Height - 1 - fileRow)); };
  auto blank = [&](int fileRow) {
    for (int x = 0; x < layout.Width; ++x)
      if (at(x, fileRow) != 0) return false;
    return true;
  };
  int lastRow = layout.Height - 1;
  while (lastRow >= 0 && blank(lastRow)) --lastRow;
  int fileRow = 0;
  while (fileRow <= lastRow) {
    if (blank(fileRow)) {  // down over blank rows, staying in column 0
      int rows = 0;
      while (fileRow + rows <= lastRow && blank(fileRow + rows) && rows < 255) ++rows;
      out.insert(out.end(), {0, 2, 0, static_cast<std::uint8_t>(rows)});
      fileRow += rows;
      continue;
    }
    int x = 0;
    int end = layout.Width;
    while (end > 0 && at(end - 1, fileRow) == 0) --end;
    while (x < end) {
      int zeros = 0;
      while (x + zeros < end && at(x + zeros, fileRow) == 0 && zeros < 255) ++zeros;
      if (zeros >= 2) {
        out.insert(out.end(), {0, 2, static_cast<std::uint8_t>(zeros), 0});
        x += zeros;
        continue;
      }
      int same = 1;
      while (x + same < end && at(x + same, fileRow) == at(x, fileRow) && same < 255) ++same;
      if (same >= 2 || end - x < 3) {
        out.insert(out.end(), {static_cast<std::uint8_t>(same), at(x, fileRow)});
        x += same;
        continue;
      }
      int literal = 0;  // up to the next repeat
      while (x + literal < end && literal < 255 &&
             !(x + literal + 1 < end && at(x + literal, fileRow) == at(x + literal + 1, fileRow)))
        ++literal;
      if (literal < 3) literal = 3 <= end - x ? 3 : end - x;
      out.insert(out.end(), {0, static_cast<std::uint8_t>(literal)});
      for (int i = 0; i < literal; ++i) out.push_back(at(x + i, fileRow));
      if (literal % 2 != 0) out.push_back(0);
      x += literal;
    }
    out.insert(out.end(), {0, 0});
    ++fileRow;
  }
  out.insert(out.end(), {0, 1});
}

}  // namespace bmp_detail

// A bitmap file of any layout.
inline std::vector<std::uint8_t> MakeBmp(const BmpLayout& layout) {
  std::vector<std::uint8_t> info;
  Put32(info, layout.InfoSize);
  Put32(info, static_cast<std::uint32_t>(layout.Width));
  Put32(info, static_cast<std::uint32_t>(layout.TopDown ? -layout.Height : layout.Height));
  Put16(info, 1);
  Put16(info, static_cast<std::uint16_t>(layout.Depth));
  Put32(info, layout.Compression);
  Put32(info, 0);  // image size: may be 0 without compression; filled in below
  Put32(info, 2835);
  Put32(info, 2835);
  Put32(info, layout.ColorsUsed);
  Put32(info, 0);
  if (layout.InfoSize >= 108) {
    for (std::uint32_t mask : layout.Masks) Put32(info, mask);
    Put32(info, 0x73524742);                         // 'sRGB'
    info.resize(layout.InfoSize, 0);                  // end points, gamma, V5 intent and profile
    if (layout.InfoSize == 124) info[108] = 4;        // LCS_GM_IMAGES
  }
  std::vector<std::uint8_t> extra;
  if (layout.MasksAfterHeader || (layout.InfoSize == 40 && layout.Compression == 3))
    for (int i = 0; i < 3; ++i) Put32(extra, layout.Masks[i]);
  for (std::uint32_t entry : layout.Table) Put32(extra, entry);

  std::vector<std::uint8_t> pixels;
  if (layout.Compression == 1)
    bmp_detail::PutRle8(pixels, layout);
  else
    bmp_detail::PutRows(pixels, layout);
  for (int i = 0; i < 4; ++i) info[20 + i] = static_cast<std::uint8_t>(pixels.size() >> (8 * i));

  const auto offset = static_cast<std::uint32_t>(14 + info.size() + extra.size());
  std::vector<std::uint8_t> out{'B', 'M'};
  Put32(out, offset + static_cast<std::uint32_t>(pixels.size()));
  Put32(out, 0);
  Put32(out, offset);
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
