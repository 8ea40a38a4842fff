// JPEG through gdk-pixbuf's loader, fed in chunks; the decoder reports the size from the
// header before it allocates, and a size over the limit stops it there.
#include <dlfcn.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/PictureDecoders.h"

namespace platform::decoding {

namespace {

constexpr std::size_t ChunkBytes = 64 * 1024;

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

// What the decoder told us while it ran: whether the header's size was refused, and which
// rows it actually produced, so that a file cut short is not taken for a whole picture.
struct DecodeWatch {
  bool Refused = false;
  std::vector<bool> RowsDone;
};

void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  auto* watch = static_cast<DecodeWatch*>(data);
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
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

// Feeds the file to the loader up to the size it had when opened; false on a read or decode
// error or a refused size.
bool Feed(int fd, std::int64_t fileSize, GdkPixbufLoader* loader, const DecodeWatch& watch) {
  std::vector<guchar> chunk(ChunkBytes);
  for (std::int64_t offset = 0; offset < fileSize;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(fileSize - offset, ChunkBytes));
    const std::size_t got = ReadAt(fd, offset, chunk.data(), wanted);
    if (got == 0) return false;
    offset += static_cast<std::int64_t>(got);
    GError* error = nullptr;
    const gboolean fed = Pixbuf().LoaderWrite(loader, chunk.data(), static_cast<gsize>(got), &error);
    if (error != nullptr) Pixbuf().ErrorFree(error);
    if (!fed || watch.Refused) return false;
  }
  return true;
}

bool Close(GdkPixbufLoader* loader) {
  GError* error = nullptr;
  const gboolean closed = Pixbuf().LoaderClose(loader, &error);
  if (error != nullptr) Pixbuf().ErrorFree(error);
  return closed != FALSE;
}

bool ToBitmap(GdkPixbuf* pixbuf, PictureArea keep, Bitmap& out) {
  const PixbufLibrary& library = Pixbuf();
  if (library.GetColorspace(pixbuf) != GDK_COLORSPACE_RGB || library.GetBitsPerSample(pixbuf) != 8) return false;
  const int width = library.GetWidth(pixbuf);
  const int height = library.GetHeight(pixbuf);
  const int channels = library.GetChannels(pixbuf);
  const int stride = library.GetRowstride(pixbuf);
  const guchar* pixels = library.ReadPixels(pixbuf);
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide || channels < 3 || pixels == nullptr)
    return false;
  Bitmap picture(std::min(width, keep.Width), std::min(height, keep.Height));
  for (int y = 0; y < picture.Height(); ++y) {
    const guchar* from = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint32_t* to = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x, from += channels)
      to[x] = static_cast<std::uint32_t>(from[0]) << 16 | static_cast<std::uint32_t>(from[1]) << 8 | from[2];
  }
  out = std::move(picture);
  return true;
}

}  // namespace

bool DecodeJpeg(int fd, std::int64_t fileSize, PictureArea keep, Bitmap& out) {
  const PixbufLibrary& library = Pixbuf();
  if (!library.Ready) return false;
  GdkPixbufLoader* loader = library.LoaderNewWithType("jpeg", nullptr);
  if (loader == nullptr) return false;
  DecodeWatch watch;
  library.SignalConnect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &watch, nullptr, GConnectFlags{});
  library.SignalConnect(loader, "area-updated", G_CALLBACK(OnAreaUpdated), &watch, nullptr, GConnectFlags{});

  const bool fed = Feed(fd, fileSize, loader, watch);
  // The loader is always closed, also after an error, so it never finalises half-open.
  const bool closed = Close(loader);
  bool loaded = false;
  if (fed && closed && !watch.Refused && !watch.RowsDone.empty() &&
      std::all_of(watch.RowsDone.begin(), watch.RowsDone.end(), [](bool done) { return done; })) {
    GdkPixbuf* pixbuf = library.LoaderGetPixbuf(loader);
    loaded = pixbuf != nullptr && ToBitmap(pixbuf, keep, out);
  }
  library.ObjectUnref(loader);
  return loaded;
}

}  // namespace platform::decoding
