#pragma once
// The decoders behind LoadPicture. Each reads an open regular file, keeps the top-left part of
// the picture up to keep and gives it as 0x00RRGGBB pixels (alpha laid over black). On failure
// out is left as it was. No pixels are allocated before the file has delivered some of them.
#include <cstddef>
#include <cstdint>

#include "picture/Bitmap.h"
#include "picture/Picture.h"

namespace platform::decoding {

inline constexpr int MaxSide = Bitmap::MaxSide;

// A decoder checks stop (may be null) between rows and chunks and fails once it is set.
bool DecodeBmp(int fd, std::int64_t fileSize, PictureArea keep, const StopFlag* stop, Bitmap& out);
bool DecodePng(int fd, std::int64_t fileSize, PictureArea keep, const StopFlag* stop, Bitmap& out);
bool DecodeJpeg(int fd, std::int64_t fileSize, PictureArea keep, const StopFlag* stop, Bitmap& out);

inline bool Stopped(const StopFlag* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// Reads up to size bytes at offset; the count actually read.
std::size_t ReadAt(int fd, std::int64_t offset, std::uint8_t* buffer, std::size_t size);

inline std::uint32_t OverBlack(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha) {
  auto cover = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
  return cover(red) << 16 | cover(green) << 8 | cover(blue);
}

}  // namespace platform::decoding
