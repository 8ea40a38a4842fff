#include "platform/Picture.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <strings.h>
#include <vector>

namespace platform {

namespace {

constexpr int MaxPictureSide = 8192;
constexpr std::int64_t MaxPictureBytes = std::int64_t{256} << 20;
constexpr std::size_t ChunkBytes = 64 * 1024;

// The decoder for a file name's extension, or nullptr for a name we do not decode.
const char* DecoderFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  const char* extension = path.c_str() + dot + 1;
  if (strcasecmp(extension, "bmp") == 0) return "bmp";
  if (strcasecmp(extension, "png") == 0) return "png";
  if (strcasecmp(extension, "jpg") == 0 || strcasecmp(extension, "jpeg") == 0) return "jpeg";
  return nullptr;
}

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

// What the decoder told us while it ran: whether the header's size was refused, and which
// rows it actually produced, so that a file cut short is not taken for a whole picture.
struct DecodeWatch {
  bool Refused = false;
  std::vector<bool> RowsDone;
};

void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  auto* watch = static_cast<DecodeWatch*>(data);
  if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide) {
    watch->Refused = true;
    // A zero size makes the decoders stop before they allocate the picture.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  watch->RowsDone.assign(static_cast<std::size_t>(height), false);
}

void OnAreaUpdated(GdkPixbufLoader*, gint, gint y, gint, gint height, gpointer data) {
  auto* watch = static_cast<DecodeWatch*>(data);
  const auto rows = static_cast<gint>(watch->RowsDone.size());
  for (gint row = std::max(y, 0); row < std::min(y + height, rows); ++row) {
    watch->RowsDone[static_cast<std::size_t>(row)] = true;
  }
}

// Feeds the whole file to the loader; false on a read or decode error or a refused size.
bool Feed(int fd, GdkPixbufLoader* loader, const DecodeWatch& watch) {
  std::vector<guchar> chunk(ChunkBytes);
  std::int64_t total = 0;
  for (;;) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    total += got;
    if (total > MaxPictureBytes) return false;
    GError* error = nullptr;
    const gboolean fed = gdk_pixbuf_loader_write(loader, chunk.data(), static_cast<gsize>(got), &error);
    if (error != nullptr) g_error_free(error);
    if (!fed || watch.Refused) return false;
  }
}

bool Close(GdkPixbufLoader* loader) {
  GError* error = nullptr;
  const gboolean closed = gdk_pixbuf_loader_close(loader, &error);
  if (error != nullptr) g_error_free(error);
  return closed != FALSE;
}

std::uint8_t OverBlack(const guchar* pixel, int channels, int channel) {
  if (channels < 4) return pixel[channel];
  return static_cast<std::uint8_t>((pixel[channel] * pixel[3] + 127) / 255);
}

bool ToBitmap(GdkPixbuf* pixbuf, Bitmap& out) {
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
    return false;
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide || channels < 3 ||
      pixels == nullptr)
    return false;
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    const guchar* from = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint32_t* to = picture.Row(y);
    for (int x = 0; x < width; ++x, from += channels) {
      to[x] = static_cast<std::uint32_t>(OverBlack(from, channels, 0)) << 16 |
              static_cast<std::uint32_t>(OverBlack(from, channels, 1)) << 8 | OverBlack(from, channels, 2);
    }
  }
  out = std::move(picture);
  return true;
}

}  // namespace

PictureLoad LoadPicture(const std::string& path, Bitmap& out) {
  const char* decoder = DecoderFor(path);
  if (decoder == nullptr) return PictureLoad::InvalidGraphic;

  // Non-blocking, so that a FIFO under a picture's name cannot hang the open.
  FileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return PictureLoad::CannotOpen;
  struct stat status {};
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return PictureLoad::CannotOpen;
  if (status.st_size > MaxPictureBytes) return PictureLoad::InvalidGraphic;

  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(decoder, nullptr);
  if (loader == nullptr) return PictureLoad::InvalidGraphic;
  DecodeWatch watch;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &watch);
  g_signal_connect(loader, "area-updated", G_CALLBACK(OnAreaUpdated), &watch);

  const bool fed = Feed(file.Get(), loader, watch);
  // The loader is always closed, also after an error, so it never finalises half-open.
  const bool closed = Close(loader);
  bool loaded = false;
  if (fed && closed && !watch.Refused && !watch.RowsDone.empty() &&
      std::all_of(watch.RowsDone.begin(), watch.RowsDone.end(), [](bool done) { return done; })) {
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    loaded = pixbuf != nullptr && ToBitmap(pixbuf, out);
  }
  g_object_unref(loader);
  return loaded ? PictureLoad::Ok : PictureLoad::InvalidGraphic;
}

}  // namespace platform
