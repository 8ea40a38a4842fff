// Our own bitmap decoder. gdk-pixbuf 2.42 takes the pixels of V4/V5 and colour-masked files from
// right after the header instead of from the pixel offset, and it decodes the whole picture
// before anything can be cropped; here only the rows that are kept are read or stored.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "picture/PictureDecoders.h"

namespace platform::decoding {

namespace {

constexpr std::uint32_t Uncompressed = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6;
constexpr std::size_t HeadBytes = 2048;  // file header, largest info header, masks and palette

std::uint32_t Little16(const std::uint8_t* at) { return at[0] | static_cast<std::uint32_t>(at[1]) << 8; }
std::uint32_t Little32(const std::uint8_t* at) { return Little16(at) | Little16(at + 2) << 16; }

// One colour channel of a masked pixel, scaled to 8 bits: the nearest 8-bit level.
class Channel {
 public:
  Channel() = default;
  static std::optional<Channel> FromMask(std::uint32_t mask) {
    Channel channel;
    if (mask == 0) return channel;
    channel.shift_ = std::countr_zero(mask);
    const std::uint32_t bits = mask >> channel.shift_;
    if ((bits & (bits + 1)) != 0) return std::nullopt;  // not one run of bits
    channel.mask_ = mask;
    channel.maximum_ = bits;
    if (bits <= 0xFF)
      for (std::uint32_t value = 0; value <= bits; ++value) channel.levels_[value] = Scale(value, bits);
    return channel;
  }
  bool Present() const { return mask_ != 0; }
  std::uint32_t Of(std::uint32_t pixel) const {
    const std::uint32_t value = (pixel & mask_) >> shift_;
    return maximum_ <= 0xFF ? levels_[value] : Scale(value, maximum_);
  }

 private:
  static std::uint8_t Scale(std::uint32_t value, std::uint32_t maximum) {
    return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + maximum / 2) / maximum);
  }
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  std::uint32_t maximum_ = 0;
  std::array<std::uint8_t, 256> levels_{};  // for channels of up to 8 bits
};

struct Header {
  std::int64_t PixelOffset = 0;
  int Width = 0;
  int Height = 0;  // rows, always positive
  bool TopDown = false;
  int Depth = 0;
  std::uint32_t Compression = Uncompressed;
  std::array<Channel, 4> Masks{};  // red, green, blue, alpha
  std::vector<std::uint32_t> Palette;
};

bool SideFits(std::int64_t side) { return side >= 1 && side <= MaxSide; }

bool ReadMasks(const std::uint8_t* at, int count, std::array<Channel, 4>& masks) {
  for (int i = 0; i < count; ++i) {
    std::optional<Channel> channel = Channel::FromMask(Little32(at + 4 * i));
    if (!channel) return false;
    masks[static_cast<std::size_t>(i)] = *channel;
  }
  return true;
}

void DefaultMasks(int depth, std::array<Channel, 4>& masks) {
  if (depth == 16)
    masks = {*Channel::FromMask(0x7C00), *Channel::FromMask(0x03E0), *Channel::FromMask(0x001F), Channel{}};
  else
    masks = {*Channel::FromMask(0xFF0000), *Channel::FromMask(0xFF00), *Channel::FromMask(0xFF), Channel{}};
}

std::optional<Header> ReadHeader(const std::uint8_t* head, std::size_t length, std::int64_t fileSize) {
  if (length < 26 || head[0] != 'B' || head[1] != 'M') return std::nullopt;
  Header header;
  header.PixelOffset = Little32(head + 10);
  const std::uint32_t infoSize = Little32(head + 14);
  const bool core = infoSize == 12;
  const bool windows = infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124;
  // The OS/2 2.x header is 16 to 64 bytes; fields past its end read as zero.
  const bool os2 = !core && !windows && infoSize >= 16 && infoSize <= 64;
  if (!core && !windows && !os2) return std::nullopt;
  if (14 + infoSize > length) return std::nullopt;
  std::array<std::uint8_t, 124> info{};
  std::memcpy(info.data(), head + 14, infoSize);

  std::int64_t height = 0;
  std::uint32_t colorsUsed = 0;
  if (core) {
    header.Width = static_cast<int>(Little16(&info[4]));
    height = Little16(&info[6]);
    header.Depth = static_cast<int>(Little16(&info[10]));
  } else {
    header.Width = static_cast<std::int32_t>(Little32(&info[4]));
    height = static_cast<std::int32_t>(Little32(&info[8]));
    header.Depth = static_cast<int>(Little16(&info[14]));
    header.Compression = Little32(&info[16]);
    colorsUsed = Little32(&info[32]);
  }
  header.TopDown = height < 0;
  if (height < 0) height = -height;
  if (!SideFits(header.Width) || !SideFits(height)) return std::nullopt;
  header.Height = static_cast<int>(height);

  const int depth = header.Depth;
  const bool paletted = depth == 1 || depth == 2 || depth == 4 || depth == 8;
  if (!paletted && depth != 16 && depth != 24 && depth != 32) return std::nullopt;
  // OS/2 numbers its Huffman and 24-bit run-length codings 3 and 4: not decoded.
  switch (header.Compression) {
    case Uncompressed: break;
    case Rle8: if (depth != 8 || header.TopDown) return std::nullopt; break;
    case Rle4: if (depth != 4 || header.TopDown) return std::nullopt; break;
    case BitFields:
    case AlphaBitFields:
      if (os2 || (depth != 16 && depth != 32)) return std::nullopt;
      break;
    default: return std::nullopt;
  }

  // Colour masks: inside a header of 52 bytes or more, else right after the 40-byte header.
  std::size_t tableAt = 14 + infoSize;
  DefaultMasks(depth, header.Masks);
  if (header.Compression == BitFields || header.Compression == AlphaBitFields) {
    header.Masks = {};
    const int count = header.Compression == AlphaBitFields || infoSize >= 56 ? 4 : 3;
    if (infoSize >= 52) {
      if (!ReadMasks(&info[40], count, header.Masks)) return std::nullopt;
    } else {
      if (tableAt + 4 * count > length || !ReadMasks(head + tableAt, count, header.Masks)) return std::nullopt;
      tableAt += 4 * static_cast<std::size_t>(count);
    }
  }

  if (header.PixelOffset < static_cast<std::int64_t>(tableAt) || header.PixelOffset >= fileSize) return std::nullopt;
  if (paletted) {
    // Only as many entries as the depth can index are read; other depths skip the table.
    const std::size_t entryBytes = core ? 3 : 4;
    std::size_t entries = colorsUsed == 0 ? std::size_t{1} << depth : colorsUsed;
    entries = std::min(entries, std::size_t{1} << depth);
    // A table never reaches into the pixels.
    entries = std::min(entries, (static_cast<std::size_t>(header.PixelOffset) - tableAt) / entryBytes);
    if (tableAt + entries * entryBytes > length) return std::nullopt;
    for (std::size_t i = 0; i < entries; ++i) {
      const std::uint8_t* entry = head + tableAt + i * entryBytes;
      header.Palette.push_back(static_cast<std::uint32_t>(entry[2]) << 16 | static_cast<std::uint32_t>(entry[1]) << 8 |
                               entry[0]);
    }
  }
  return header;
}

// Stores the kept part; alpha is kept aside until the end shows whether any pixel uses it. The
// pixels are allocated when the first kept one arrives. Run-length data may skip pixels, which
// take colour 0 of the palette: they are filled only once the whole file has been decoded, so
// that a short file claiming a large picture never makes its untouched pages resident.
class KeptPicture {
 public:
  KeptPicture(const Header& header, PictureArea keep, bool skips)
      : header_(header),
        width_(std::min(header.Width, keep.Width)),
        height_(std::min(header.Height, keep.Height)),
        skips_(skips) {}
  int Width() const { return width_; }
  int Height() const { return height_; }

  void PutIndex(int x, int row, std::uint32_t index) {
    const std::vector<std::uint32_t>& palette = header_.Palette;
    const std::uint32_t colour = index < palette.size() ? palette[index] : 0;
    Pixels().SetPixel(x, row, skips_ ? colour | Written : colour);
  }
  void PutMasked(int x, int row, std::uint32_t value) {
    const auto& masks = header_.Masks;
    Pixels().SetPixel(x, row, masks[0].Of(value) << 16 | masks[1].Of(value) << 8 | masks[2].Of(value));
    if (!alpha_.empty()) alpha_[static_cast<std::size_t>(row) * width_ + x] = static_cast<std::uint8_t>(masks[3].Of(value));
  }

  // A file whose alpha is zero everywhere was written without alpha: it shows opaque.
  Bitmap Finish() {
    Bitmap& pixels = Pixels();
    if (skips_) {
      const std::uint32_t skipped = header_.Palette.empty() ? 0 : header_.Palette[0];
      for (int y = 0; y < height_; ++y) {
        std::uint32_t* row = pixels.Row(y);
        for (int x = 0; x < width_; ++x) row[x] = (row[x] & Written) != 0 ? row[x] & 0xFFFFFF : skipped;
      }
    }
    if (std::any_of(alpha_.begin(), alpha_.end(), [](std::uint8_t a) { return a != 0; })) {
      for (int y = 0; y < height_; ++y) {
        std::uint32_t* row = pixels.Row(y);
        for (int x = 0; x < width_; ++x) {
          const std::uint32_t p = row[x];
          row[x] = OverBlack(p >> 16, (p >> 8) & 0xFF, p & 0xFF, alpha_[static_cast<std::size_t>(y) * width_ + x]);
        }
      }
    }
    return std::move(pixels);
  }

 private:
  Bitmap& Pixels() {
    if (!pixels_) {
      pixels_.emplace(width_, height_, skips_ || header_.Palette.empty() ? 0 : header_.Palette[0]);
      if (header_.Masks[3].Present()) alpha_.assign(static_cast<std::size_t>(width_) * height_, 0);
    }
    return *pixels_;
  }

  static constexpr std::uint32_t Written = 0xFF000000;  // marks a pixel the data gave
  const Header& header_;
  int width_;
  int height_;
  bool skips_;
  std::optional<Bitmap> pixels_;
  std::vector<std::uint8_t> alpha_;
};

void ConvertRow(const Header& header, const std::uint8_t* from, int row, KeptPicture& kept) {
  const int depth = header.Depth;
  for (int x = 0; x < kept.Width(); ++x) {
    switch (depth) {
      case 1:
      case 2:
      case 4:
      case 8: {
        const int bit = x * depth;
        const int shift = 8 - depth - bit % 8;
        kept.PutIndex(x, row, (from[bit / 8] >> shift) & ((1u << depth) - 1));
        break;
      }
      case 16: kept.PutMasked(x, row, Little16(from + 2 * x)); break;
      case 24: kept.PutMasked(x, row, Little32(from + 3 * x) & 0xFFFFFF); break;
      default: kept.PutMasked(x, row, Little32(from + 4 * x)); break;
    }
  }
}

bool DecodeUncompressed(int fd, std::int64_t fileSize, const Header& header, const StopFlag* stop, KeptPicture& kept) {
  const std::int64_t stride = (static_cast<std::int64_t>(header.Width) * header.Depth + 31) / 32 * 4;
  if (header.PixelOffset + stride * header.Height > fileSize) return false;
  // Only the bytes of the kept pixels are read (24 bits are read as 32, so one byte more).
  const std::size_t rowBytes = static_cast<std::size_t>((static_cast<std::int64_t>(kept.Width()) * header.Depth + 7) / 8);
  std::vector<std::uint8_t> row(rowBytes + 1, 0);
  for (int y = 0; y < kept.Height(); ++y) {
    if (Stopped(stop)) return false;
    const int fileRow = header.TopDown ? y : header.Height - 1 - y;
    if (ReadAt(fd, header.PixelOffset + stride * fileRow, row.data(), rowBytes) != rowBytes) return false;
    ConvertRow(header, row.data(), y, kept);
  }
  return true;
}

// Run-length coded rows, bottom row first. Pixels that a delta or an early end of line or of
// the picture skip keep colour 0 of the palette. A file that ends before its end code and before
// its last row is cut short and refused.
bool DecodeRunLength(int fd, std::int64_t fileSize, const Header& header, const StopFlag* stop, KeptPicture& kept) {
  ByteStream bytes(fd, header.PixelOffset, fileSize, stop);
  const bool nibbles = header.Compression == Rle4;
  std::int64_t x = 0;
  std::int64_t fileRow = 0;
  auto put = [&](std::uint32_t index) {
    const std::int64_t row = header.Height - 1 - fileRow;
    if (x < kept.Width() && row < kept.Height()) kept.PutIndex(static_cast<int>(x), static_cast<int>(row), index);
    ++x;
  };
  while (fileRow < header.Height) {
    std::uint8_t count = 0, value = 0;
    if (!bytes.Next(count) || !bytes.Next(value)) return false;
    if (count > 0) {
      // Only the pixels that land in the kept part are walked: a run past the row is one step.
      const std::int64_t row = header.Height - 1 - fileRow;
      const std::int64_t shown = row < kept.Height() ? std::clamp<std::int64_t>(kept.Width() - x, 0, count) : 0;
      for (int i = 0; i < shown; ++i)
        kept.PutIndex(static_cast<int>(x + i), static_cast<int>(row), nibbles ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      x += count;
      continue;
    }
    switch (value) {
      case 0: x = 0; ++fileRow; break;
      case 1: return true;
      case 2: {
        std::uint8_t dx = 0, dy = 0;
        if (!bytes.Next(dx) || !bytes.Next(dy)) return false;
        x += dx;
        fileRow += dy;
        break;
      }
      default: {
        const int pixels = value;
        const int dataBytes = nibbles ? (pixels + 1) / 2 : pixels;
        std::uint8_t byte = 0;
        for (int i = 0; i < dataBytes; ++i) {
          if (!bytes.Next(byte)) return false;
          if (nibbles) {
            put(byte >> 4);
            if (2 * i + 1 < pixels) put(byte & 0x0F);
          } else {
            put(byte);
          }
        }
        if (dataBytes % 2 != 0 && !bytes.Next(byte)) return false;  // runs end on a 16-bit boundary
        break;
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeBmp(int fd, std::int64_t fileSize, PictureArea keep, const StopFlag* stop, Bitmap& out, PictureArea& whole) {
  std::vector<std::uint8_t> head(HeadBytes);
  const std::size_t length = ReadAt(fd, 0, head.data(), head.size());
  std::optional<Header> header = ReadHeader(head.data(), length, fileSize);
  if (!header) return false;
  // Uncompressed pixels are checked against the file size before anything is allocated.
  const bool runLength = header->Compression == Rle8 || header->Compression == Rle4;
  if (!runLength) {
    const std::int64_t stride = (static_cast<std::int64_t>(header->Width) * header->Depth + 31) / 32 * 4;
    if (header->PixelOffset + stride * header->Height > fileSize) return false;
  }
  KeptPicture kept(*header, keep, runLength);
  const bool decoded = runLength ? DecodeRunLength(fd, fileSize, *header, stop, kept)
                                 : DecodeUncompressed(fd, fileSize, *header, stop, kept);
  if (!decoded) return false;
  out = kept.Finish();
  whole = {header->Width, header->Height};
  return true;
}

}  // namespace platform::decoding
