/*
 * Translates pixels between 0x00RRGGBB and the layout of one X visual, and moves them between
 * client memory and the X server in both directions. The constructor works out once, from the
 * visual's masks and the depth, where each channel lies and whether pixels can be passed on
 * unconverted. Put and CopyRoot then choose between that direct path and a slower one that
 * converts pixel by pixel through PixelOf and RgbOf. Colours outside eight bits per channel are
 * scaled on the slow path.
 */
#include "platform/x11/ScreenCopy.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

#include <X11/Xutil.h>

namespace platform::x11 {

namespace {

// Depth and storage size differ: depth 24 is commonly stored in 32 bits. The result stays 0 when
// no format is listed for the depth, which rules out the direct path.
int BitsPerPixelOf(Display* display, int depth) {
  int count = 0;
  int bits = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  if (formats) XFree(formats);
  return bits;
}

// Scales a channel value of `bits` bits to 8 bits and back.
unsigned To8(unsigned long value, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return static_cast<unsigned>(value >> (bits - 8));
  unsigned long max = (1ul << bits) - 1;
  // Adding half of max rounds to nearest. With 5 bits max is 31, so 31 becomes 255 and 16 becomes
  // (4080 + 15) / 31 = 132.
  return static_cast<unsigned>((value * 255 + max / 2) / max);
}
unsigned long From8(unsigned value, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return static_cast<unsigned long>(value) << (bits - 8);
  unsigned long max = (1ul << bits) - 1;
  // Rounds to nearest as well, so narrow values survive the round trip: 132 at 5 bits gives (4092
  // + 127) / 255 = 16 again.
  return (value * max + 127) / 255;
}

constexpr int HostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

}  // namespace

// Expects the set bits of mask to be adjacent: 0xf800 gives shift 11 and 5 bits.
PixelFormat::Channel PixelFormat::ChannelOf(unsigned long mask) {
  Channel channel;
  channel.mask = mask;
  // Without a set bit the first loop below would have nothing to stop at.
  if (mask == 0) return channel;
  while (!((mask >> channel.shift) & 1ul)) ++channel.shift;
  while ((mask >> (channel.shift + channel.bits)) & 1ul) ++channel.bits;
  return channel;
}

PixelFormat::PixelFormat(Display* display, Visual* visual, int depth)
    : display_(display),
      visual_(visual),
      depth_(depth),
      red_(ChannelOf(visual->red_mask)),
      green_(ChannelOf(visual->green_mask)),
      blue_(ChannelOf(visual->blue_mask)) {
  const int bitsPerPixel = BitsPerPixelOf(display, depth);
  direct_ = visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff &&
            bitsPerPixel == 32;
  // The bits of the depth that no colour takes carry the alpha (a 32-bit visual's top byte).
  const unsigned long depthBits = depth >= 32 ? 0xfffffffful : (1ul << depth) - 1;
  // With 8-bit colours, depth 24 leaves no bits over and the mask is 0; depth 32 leaves
  // 0xff000000.
  alpha_ = ChannelOf(depthBits & ~(visual->red_mask | visual->green_mask | visual->blue_mask));
}

unsigned long PixelFormat::PixelOf(std::uint32_t rgb) const {
  if (alpha_.mask && (rgb & SeeThroughPixel)) return 0;  // premultiplied: transparent is all zero
  // Setting the whole alpha mask makes the pixel opaque. With 5-6-5 masks 0xFF8000 becomes 31 <<
  // 11 | 32 << 5 = 0xFC00.
  return alpha_.mask | (From8((rgb >> 16) & 0xff, red_.bits) << red_.shift) | (From8((rgb >> 8) & 0xff, green_.bits) << green_.shift) |
         (From8(rgb & 0xff, blue_.bits) << blue_.shift);
}

std::uint32_t PixelFormat::RgbOf(unsigned long pixel) const {
  unsigned r = To8((pixel & red_.mask) >> red_.shift, red_.bits);
  unsigned g = To8((pixel & green_.mask) >> green_.shift, green_.bits);
  unsigned b = To8((pixel & blue_.mask) >> blue_.shift, blue_.bits);
  return (r << 16) | (g << 8) | b;
}

void PixelFormat::Put(Drawable drawable, GC gc, const Bitmap& bitmap, int x, int y) const {
  const unsigned width = static_cast<unsigned>(bitmap.Width());
  const unsigned height = static_cast<unsigned>(bitmap.Height());
  if (width == 0 || height == 0) return;
  if (direct_) {
    const std::uint32_t* pixels = bitmap.Row(0);
    std::vector<std::uint32_t> withAlpha;
    if (alpha_.mask) {
      // The bitmap is read as one run of width * height pixels from Row(0), so its rows must
      // follow each other without padding; the stride of width * 4 below relies on that too.
      const std::size_t count = static_cast<std::size_t>(width) * height;
      withAlpha.resize(count);
      const auto opaque = static_cast<std::uint32_t>(alpha_.mask);
      for (std::size_t i = 0; i < count; ++i) withAlpha[i] = (pixels[i] & SeeThroughPixel) ? 0u : (pixels[i] | opaque);
      pixels = withAlpha.data();
    }
    XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels)), width, height,
                                 32, static_cast<int>(width * 4));
    if (!image) return;
    image->byte_order = HostByteOrder;  // Xlib swaps for the server if it must
    XPutImage(display_, drawable, gc, image, 0, 0, x, y, width, height);
    // XDestroyImage would free data along with the image, so the pointer is cleared first.
    image->data = nullptr;  // the bitmap owns the pixels
    XDestroyImage(image);
    return;
  }
  XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr, width, height,
                               32, 0);
  if (!image) return;
  // XCreateImage worked out bytes_per_line from the width and the 32-bit padding. The memory comes
  // from calloc because XDestroyImage releases it with free.
  image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line), height));
  if (!image->data) {
    XDestroyImage(image);
    return;
  }
  for (unsigned row = 0; row < height; ++row) {
    const std::uint32_t* pixels = bitmap.Row(static_cast<int>(row));
    for (unsigned column = 0; column < width; ++column)
      XPutPixel(image, static_cast<int>(column), static_cast<int>(row), PixelOf(pixels[column]));
  }
  XPutImage(display_, drawable, gc, image, 0, 0, x, y, width, height);
  XDestroyImage(image);  // frees the converted pixels too
}

std::optional<Bitmap> PixelFormat::CopyRoot(const Rect& area) const {
  Bitmap copy(std::max(0, area.Width()), std::max(0, area.Height()), 0);
  if (copy.Width() == 0 || copy.Height() == 0) return copy;
  Window root = DefaultRootWindow(display_);
  Rect screen{0, 0, DisplayWidth(display_, DefaultScreen(display_)), DisplayHeight(display_, DefaultScreen(display_))};
  // XGetImage fails with an error if the rectangle reaches outside the root window, so only the
  // visible part is requested; the rest of copy keeps its initial 0.
  Rect part = Intersect(area, screen);
  if (part.Empty()) return copy;
  XImage* image = XGetImage(display_, root, part.Left, part.Top, static_cast<unsigned>(part.Width()),
                            static_cast<unsigned>(part.Height()), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  // The image arrives in the server's byte order, so rows are read as 32-bit words only if that
  // matches the host; XGetPixel handles the other layouts.
  const bool direct = direct_ && image->bits_per_pixel == 32 && image->byte_order == HostByteOrder;
  for (int row = 0; row < part.Height(); ++row) {
    // Shifts screen positions to positions in the copy: with area.Left at -10 and part.Left at 0,
    // output starts at column 10.
    std::uint32_t* out = copy.Row(part.Top - area.Top + row) + (part.Left - area.Left);
    if (direct) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(image->data + row * image->bytes_per_line);
      for (int column = 0; column < part.Width(); ++column) out[column] = in[column] & 0x00ffffffu;
    } else {
      for (int column = 0; column < part.Width(); ++column) out[column] = RgbOf(XGetPixel(image, column, row));
    }
  }
  XDestroyImage(image);
  return copy;
}

}  // namespace platform::x11
