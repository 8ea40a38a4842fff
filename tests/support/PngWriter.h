/*
 * Builds a picture in memory from a per-pixel callback and has libpng store it. WritePng fills
 * every row first, then opens the file and passes both to png_detail::Write, where libpng's
 * encoding errors are caught. One bool covers opening, encoding and closing.
 */
#pragma once
// Writes real PNG files for tests through libpng: 8-bit RGB or RGBA, plain or interlaced.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

namespace png_detail {

// libpng reports an error by jumping back to the setjmp, which then returns non-zero. This
// function holds no object with a destructor, so the jump skips no cleanup; WritePng frees
// everything afterwards.
inline bool Write(png_structp png, png_infop info, std::FILE* file, png_uint_32 width, png_uint_32 height, int colour,
                  bool interlaced, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_compression_level(png, 1);  // fast: tests write large pictures
  png_set_IHDR(png, info, width, height, 8, colour, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace png_detail

struct PngLayout {
  int Width = 1;
  int Height = 1;
  bool Alpha = false;
  bool Interlaced = false;
};

// pixel(x, y) is 0xAARRGGBB (alpha ignored without Alpha). False when the file was not written.
template <typename PixelOf>
bool WritePng(const std::string& path, const PngLayout& layout, PixelOf pixel) {
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(layout.Height));
  for (int y = 0; y < layout.Height; ++y) {
    auto& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < layout.Width; ++x) {
      const std::uint32_t p = pixel(x, y);
      // 0x80FF4020 becomes FF 40 20, followed by 80 when the layout has alpha.
      row.insert(row.end(), {static_cast<png_byte>(p >> 16), static_cast<png_byte>(p >> 8), static_cast<png_byte>(p)});
      if (layout.Alpha) row.push_back(static_cast<png_byte>(p >> 24));
    }
  }
  // Taken only once all rows are filled, because a growing row may move its bytes.
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool written = info != nullptr &&
                       png_detail::Write(png, info, file, static_cast<png_uint_32>(layout.Width),
                                         static_cast<png_uint_32>(layout.Height),
                                         layout.Alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                                         layout.Interlaced, pointers.data());
  png_destroy_write_struct(&png, &info);
  // fclose comes first so that the file is closed even after a failed write; its own result counts
  // because buffered bytes may fail only here.
  return std::fclose(file) == 0 && written;
}

}  // namespace testing_support
