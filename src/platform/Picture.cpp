#include "platform/Picture.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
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

// gdk-pixbuf and the GLib below it are mapped on the first picture load, not at start-up: linked
// in, their libraries and constructors cost a clock that never shows a picture about 2 MB.
struct PixbufLibrary {
  decltype(&gdk_pixbuf_loader_new_with_type) LoaderNewWithType = nullptr;
  decltype(&gdk_pixbuf_loader_write) LoaderWrite = nullptr;
  decltype(&gdk_pixbuf_loader_close) LoaderClose = nullptr;
  decltype(&gdk_pixbuf_loader_get_pixbuf) LoaderGetPixbuf = nullptr;
  decltype(&gdk_pixbuf_loader_set_size) LoaderSetSize = nullptr;
  decltype(&gdk_pixbuf_get_colorspace) GetColorspace = nullptr;
  decltype(&gdk_pixbuf_get_bits_per_sample) GetBitsPerSample = nullptr;
  decltype(&gdk_pixbuf_get_width) GetWidth = nullptr;
  decltype(&gdk_pixbuf_get_height) GetHeight = nullptr;
  decltype(&gdk_pixbuf_get_n_channels) GetChannels = nullptr;
  decltype(&gdk_pixbuf_get_rowstride) GetRowstride = nullptr;
  decltype(&gdk_pixbuf_read_pixels) ReadPixels = nullptr;
  decltype(&g_signal_connect_data) SignalConnect = nullptr;
  decltype(&g_object_unref) ObjectUnref = nullptr;
  decltype(&g_error_free) ErrorFree = nullptr;
  bool Ready = false;
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

const PixbufLibrary& Pixbuf() {
  static const PixbufLibrary library = [] {
    PixbufLibrary bound;
    // Never closed: GLib does not support being unloaded.
    void* handle = dlopen("libgdk_pixbuf-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return bound;
    bound.Ready = Bind(handle, "gdk_pixbuf_loader_new_with_type", bound.LoaderNewWithType) &&
                  Bind(handle, "gdk_pixbuf_loader_write", bound.LoaderWrite) &&
                  Bind(handle, "gdk_pixbuf_loader_close", bound.LoaderClose) &&
                  Bind(handle, "gdk_pixbuf_loader_get_pixbuf", bound.LoaderGetPixbuf) &&
                  Bind(handle, "gdk_pixbuf_loader_set_size", bound.LoaderSetSize) &&
                  Bind(handle, "gdk_pixbuf_get_colorspace", bound.GetColorspace) &&
                  Bind(handle, "gdk_pixbuf_get_bits_per_sample", bound.GetBitsPerSample) &&
                  Bind(handle, "gdk_pixbuf_get_width", bound.GetWidth) &&
                  Bind(handle, "gdk_pixbuf_get_height", bound.GetHeight) &&
                  Bind(handle, "gdk_pixbuf_get_n_channels", bound.GetChannels) &&
                  Bind(handle, "gdk_pixbuf_get_rowstride", bound.GetRowstride) &&
                  Bind(handle, "gdk_pixbuf_read_pixels", bound.ReadPixels) &&
                  Bind(handle, "g_signal_connect_data", bound.SignalConnect) &&
                  Bind(handle, "g_object_unref", bound.ObjectUnref) && Bind(handle, "g_error_free", bound.ErrorFree);
    return bound;
  }();
  return library;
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
    Pixbuf().LoaderSetSize(loader, 0, 0);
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

// Reads up to size bytes from the start of the file.
std::size_t ReadHead(int fd, std::uint8_t* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t now = pread(fd, buffer + got, size - got, static_cast<off_t>(got));
    if (now < 0 && errno == EINTR) continue;
    if (now <= 0) break;
    got += static_cast<std::size_t>(now);
  }
  return got;
}

std::uint32_t Little32(const std::uint8_t* at) {
  return at[0] | static_cast<std::uint32_t>(at[1]) << 8 | static_cast<std::uint32_t>(at[2]) << 16 |
         static_cast<std::uint32_t>(at[3]) << 24;
}
std::uint32_t Big32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
         static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}
bool SideFits(std::int64_t side) { return side >= 1 && side <= MaxPictureSide; }

// The bitmap decoder sizes its buffers from header fields before it reports the picture's
// size, so those fields and the size are checked here first.
bool BmpHeaderFits(const std::uint8_t* head, std::size_t length, std::int64_t fileSize) {
  if (length < 26 || head[0] != 'B' || head[1] != 'M') return false;
  const std::uint32_t pixelOffset = Little32(head + 10);
  const std::uint32_t infoSize = Little32(head + 14);
  if (pixelOffset > fileSize || infoSize + 14 > static_cast<std::uint64_t>(fileSize)) return false;
  if (infoSize == 12) return SideFits(head[18] | head[19] << 8) && SideFits(head[20] | head[21] << 8);
  if (infoSize != 16 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 64 && infoSize != 108 &&
      infoSize != 124)
    return false;
  // The colour table is allocated from its claimed length: no more than 256 entries.
  if (infoSize >= 40 && (length < 50 || Little32(head + 46) > 256)) return false;
  const auto width = static_cast<std::int32_t>(Little32(head + 18));
  const auto height = static_cast<std::int32_t>(Little32(head + 22));
  return SideFits(width) && SideFits(height < 0 ? -static_cast<std::int64_t>(height) : height);
}

bool PngHeaderFits(const std::uint8_t* head, std::size_t length) {
  static constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (length < 24 || !std::equal(std::begin(Signature), std::end(Signature), head)) return false;
  if (Big32(head + 8) != 13 || !std::equal(head + 12, head + 16, "IHDR")) return false;
  return SideFits(Big32(head + 16)) && SideFits(Big32(head + 20));
}

// The header check made before anything is decoded; the JPEG decoder reports its size
// before it allocates, which the size-prepared handler checks.
bool HeaderFits(const std::string& decoder, int fd, std::int64_t fileSize) {
  std::uint8_t head[64] = {};
  const std::size_t length = ReadHead(fd, head, sizeof head);
  if (decoder == "bmp") return BmpHeaderFits(head, length, fileSize);
  if (decoder == "png") return PngHeaderFits(head, length);
  return length > 0;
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
    const gboolean fed = Pixbuf().LoaderWrite(loader, chunk.data(), static_cast<gsize>(got), &error);
    if (error != nullptr) Pixbuf().ErrorFree(error);
    if (!fed || watch.Refused) return false;
  }
}

bool Close(GdkPixbufLoader* loader) {
  GError* error = nullptr;
  const gboolean closed = Pixbuf().LoaderClose(loader, &error);
  if (error != nullptr) Pixbuf().ErrorFree(error);
  return closed != FALSE;
}

std::uint8_t OverBlack(const guchar* pixel, int channels, int channel) {
  if (channels < 4) return pixel[channel];
  return static_cast<std::uint8_t>((pixel[channel] * pixel[3] + 127) / 255);
}

bool ToBitmap(GdkPixbuf* pixbuf, Bitmap& out) {
  const PixbufLibrary& library = Pixbuf();
  if (library.GetColorspace(pixbuf) != GDK_COLORSPACE_RGB || library.GetBitsPerSample(pixbuf) != 8) return false;
  const int width = library.GetWidth(pixbuf);
  const int height = library.GetHeight(pixbuf);
  const int channels = library.GetChannels(pixbuf);
  const int stride = library.GetRowstride(pixbuf);
  const guchar* pixels = library.ReadPixels(pixbuf);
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

  if (!HeaderFits(decoder, file.Get(), status.st_size)) return PictureLoad::InvalidGraphic;

  const PixbufLibrary& library = Pixbuf();
  if (!library.Ready) return PictureLoad::InvalidGraphic;
  GdkPixbufLoader* loader = library.LoaderNewWithType(decoder, nullptr);
  if (loader == nullptr) return PictureLoad::InvalidGraphic;
  DecodeWatch watch;
  library.SignalConnect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &watch, nullptr, GConnectFlags{});
  library.SignalConnect(loader, "area-updated", G_CALLBACK(OnAreaUpdated), &watch, nullptr, GConnectFlags{});

  const bool fed = Feed(file.Get(), loader, watch);
  // The loader is always closed, also after an error, so it never finalises half-open.
  const bool closed = Close(loader);
  bool loaded = false;
  if (fed && closed && !watch.Refused && !watch.RowsDone.empty() &&
      std::all_of(watch.RowsDone.begin(), watch.RowsDone.end(), [](bool done) { return done; })) {
    GdkPixbuf* pixbuf = library.LoaderGetPixbuf(loader);
    loaded = pixbuf != nullptr && ToBitmap(pixbuf, out);
  }
  library.ObjectUnref(loader);
  return loaded ? PictureLoad::Ok : PictureLoad::InvalidGraphic;
}

}  // namespace platform
