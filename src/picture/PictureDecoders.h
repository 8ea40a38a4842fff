#pragma once
// The decoders behind LoadPicture. Each reads an open regular file, keeps the top-left part of
// the picture up to keep and gives it as 0x00RRGGBB pixels (alpha laid over black). On failure
// out is left as it was. No pixels are allocated before the file has delivered some of them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"
#include "picture/Picture.h"

namespace platform::decoding {

inline constexpr int MaxSide = Bitmap::MaxSide;

// A decoder checks stop (may be null) between rows and chunks and fails once it is set. On
// success whole is the picture's own size.
bool DecodeBmp(int fd, std::int64_t fileSize, PictureArea keep, const StopFlag* stop, Bitmap& out, PictureArea& whole);
bool DecodePng(int fd, std::int64_t fileSize, PictureArea keep, const StopFlag* stop, Bitmap& out, PictureArea& whole);
bool DecodeJpeg(int fd, std::int64_t fileSize, PictureArea keep, const StopFlag* stop, Bitmap& out, PictureArea& whole);

inline bool Stopped(const StopFlag* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// Reads up to size bytes at offset; the count actually read.
std::size_t ReadAt(int fd, std::int64_t offset, std::uint8_t* buffer, std::size_t size);

// Reads a file from an offset to an end, byte by byte, in chunks; ends early once stop is set.
class ByteStream {
 public:
  ByteStream(int fd, std::int64_t from, std::int64_t end, const StopFlag* stop);
  // False at the end (or the stop).
  bool Next(std::uint8_t& byte);
  // Passes every byte up to the next one of value, which Next gives next; false at the end.
  bool SkipTo(std::uint8_t value);

 private:
  bool Fill();
  int fd_;
  std::int64_t next_;
  std::int64_t end_;
  const StopFlag* stop_;
  std::vector<std::uint8_t> chunk_;
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
};

inline std::uint32_t OverBlack(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha) {
  auto cover = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
  return cover(red) << 16 | cover(green) << 8 | cover(blue);
}

}  // namespace platform::decoding
