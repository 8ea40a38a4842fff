/*
 * Chooses a decoder from the path's extension, opens and checks the file, then passes the decoder
 * its descriptor, its size and the clamped keep area. It also supplies the file reading that
 * decoders use: ReadAt for blocks and ByteStream for single bytes on top of it. Both name their
 * offsets explicitly and leave the descriptor's own position alone, so the JPEG decoder can walk
 * the markers from offset 0 while libjpeg's source keeps its own place.
 */
#include "picture/Picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "picture/PictureDecoders.h"
#include "picture/PictureFormats.h"

namespace platform {

namespace {

constexpr std::int64_t MaxPictureBytes = std::int64_t{256} << 20;

// Owns one descriptor and closes it on every return path; copying is deleted because two owners
// would close it twice. A failed open's negative value is held but not closed.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

namespace decoding {

// Repeats pread until size bytes have come, since one call may deliver fewer. A short count means
// end of file or an error, which the caller cannot tell apart.
std::size_t ReadAt(int fd, std::int64_t offset, std::uint8_t* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t now = pread(fd, buffer + got, size - got, static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (now < 0 && errno == EINTR) continue;
    if (now <= 0) break;
    got += static_cast<std::size_t>(now);
  }
  return got;
}

ByteStream::ByteStream(int fd, std::int64_t from, std::int64_t end, const StopFlag* stop)
    : fd_(fd), next_(from), end_(end), stop_(stop), chunk_(64 * 1024) {}

bool ByteStream::Fill() {
  const std::int64_t left = end_ - next_;
  if (left <= 0 || Stopped(stop_)) return false;
  filled_ = ReadAt(fd_, next_, chunk_.data(), static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk_.size()))));
  next_ += static_cast<std::int64_t>(filled_);
  // Set even when nothing was read: at_ and filled_ are then both 0, so the next call tries to
  // fill again instead of handing out old bytes.
  at_ = 0;
  return filled_ != 0;
}

bool ByteStream::Next(std::uint8_t& byte) {
  if (at_ == filled_ && !Fill()) return false;
  byte = chunk_[at_++];
  return true;
}

bool ByteStream::SkipTo(std::uint8_t value) {
  for (;;) {
    if (at_ == filled_ && !Fill()) return false;
    const void* found = std::memchr(chunk_.data() + at_, value, filled_ - at_);
    if (found != nullptr) {
      at_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - chunk_.data());
      return true;
    }
    at_ = filled_;
  }
}

}  // namespace decoding

PictureLoad LoadPicture(const std::string& path, Bitmap& out, PictureArea keep, const StopFlag* stop, PictureArea* whole) {
  const PictureFormatRow* format = PictureFormatOf(path);
  if (format == nullptr) return PictureLoad::InvalidGraphic;

  // Non-blocking, so that a FIFO under a picture's name cannot hang the open.
  FileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return PictureLoad::CannotOpen;
  struct stat status {};
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return PictureLoad::CannotOpen;
  if (status.st_size > MaxPictureBytes) return PictureLoad::InvalidGraphic;

  // Zero or negative sizes become 1; the JPEG decoder casts them to an unsigned type, where -1
  // would turn into a huge width.
  keep.Width = std::clamp(keep.Width, 1, Bitmap::MaxSide);
  keep.Height = std::clamp(keep.Height, 1, Bitmap::MaxSide);
  bool decoded = false;
  PictureArea own;
  switch (format->Format) {
    case PictureFormat::Bmp: decoded = decoding::DecodeBmp(file.Get(), status.st_size, keep, stop, out, own); break;
    case PictureFormat::Png: decoded = decoding::DecodePng(file.Get(), status.st_size, keep, stop, out, own); break;
    case PictureFormat::Jpeg: decoded = decoding::DecodeJpeg(file.Get(), status.st_size, keep, stop, out, own); break;
  }
  if (decoded && whole != nullptr) *whole = own;
  return decoded ? PictureLoad::Ok : PictureLoad::InvalidGraphic;
}

}  // namespace platform
