#include "picture/Picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "picture/PictureDecoders.h"
#include "picture/PictureFormats.h"

namespace platform {

namespace {

constexpr std::int64_t MaxPictureBytes = std::int64_t{256} << 20;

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

}  // namespace decoding

PictureLoad LoadPicture(const std::string& path, Bitmap& out, PictureArea keep, const StopFlag* stop) {
  const PictureFormatRow* format = PictureFormatOf(path);
  if (format == nullptr) return PictureLoad::InvalidGraphic;

  // Non-blocking, so that a FIFO under a picture's name cannot hang the open.
  FileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return PictureLoad::CannotOpen;
  struct stat status {};
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return PictureLoad::CannotOpen;
  if (status.st_size > MaxPictureBytes) return PictureLoad::InvalidGraphic;

  keep.Width = std::clamp(keep.Width, 1, Bitmap::MaxSide);
  keep.Height = std::clamp(keep.Height, 1, Bitmap::MaxSide);
  bool decoded = false;
  switch (format->Format) {
    case PictureFormat::Bmp: decoded = decoding::DecodeBmp(file.Get(), status.st_size, keep, stop, out); break;
    case PictureFormat::Png: decoded = decoding::DecodePng(file.Get(), status.st_size, keep, stop, out); break;
    case PictureFormat::Jpeg: decoded = decoding::DecodeJpeg(file.Get(), status.st_size, keep, stop, out); break;
  }
  return decoded ? PictureLoad::Ok : PictureLoad::InvalidGraphic;
}

}  // namespace platform
