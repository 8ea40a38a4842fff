// PNG through libpng's progressive reader: the file is fed in chunks, rows are kept as they come
// and only the kept part is ever stored, so a large picture never exists whole in memory.
// libpng reports errors by longjmp: the frames it crosses hold nothing with a destructor.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <new>
#include <optional>
#include <vector>

#include "picture/PictureDecoders.h"

namespace platform::decoding {

namespace {

constexpr std::size_t ChunkBytes = 64 * 1024;
// Bounds what one ancillary chunk (text, profile) may cost.
constexpr png_alloc_size_t MaxChunkBytes = 8u << 20;

// Where each Adam7 pass puts its pixels: first column and row, and the steps between them.
constexpr int PassColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int PassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int PassRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int PassRowStep[7] = {8, 8, 8, 4, 4, 2, 2};

struct PngState {
  PictureArea Keep{};
  const StopFlag* Stop = nullptr;
  int Width = 0;
  int Height = 0;
  int Channels = 0;
  bool Interlaced = false;
  std::int64_t RowsDue = 0;  // rows of all passes that the file must deliver
  std::int64_t RowsSeen = 0;
  bool Finished = false;
  // Allocated at the first decoded row: a header alone costs nothing.
  std::optional<Bitmap> Kept;
  std::vector<std::uint8_t> Alpha;  // cover of each kept pixel, when the picture has alpha
};

void OnInfo(png_structp png, png_infop info) {
  auto* state = static_cast<PngState*>(png_get_progressive_ptr(png));
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  // The same conversions as gdk-pixbuf's loader, so that pictures keep their colours.
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Interlaced passes arrive as they are stored, each row holding only its own pixels.
  state->Interlaced = interlace != PNG_INTERLACE_NONE;
  png_read_update_info(png, info);
  state->Width = static_cast<int>(width);
  state->Height = static_cast<int>(height);
  state->Channels = png_get_channels(png, info);
  // libpng only warns when the compressed data ends early; the rows are counted instead.
  state->RowsDue = height;
  if (state->Interlaced) {
    state->RowsDue = 0;
    for (int pass = 0; pass < 7; ++pass) {
      if (width <= static_cast<png_uint_32>(PassColumn[pass]) || height <= static_cast<png_uint_32>(PassRow[pass])) continue;
      state->RowsDue += (height - PassRow[pass] + PassRowStep[pass] - 1) / PassRowStep[pass];
    }
  }
  if (state->Channels != 3 && state->Channels != 4) png_error(png, "unexpected channels");
}

// Allocates the kept part; false when memory ran out.
bool MakeKept(PngState& state) {
  try {
    const int width = std::min(state.Width, state.Keep.Width);
    const int height = std::min(state.Height, state.Keep.Height);
    state.Kept.emplace(width, height);
    if (state.Channels == 4) state.Alpha.assign(static_cast<std::size_t>(width) * height, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void OnRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
  auto* state = static_cast<PngState*>(png_get_progressive_ptr(png));
  if (row == nullptr) return;
  // A highly compressed chunk can hold many rows: a stop is noticed row by row.
  if (Stopped(state->Stop)) png_error(png, "stopped");
  ++state->RowsSeen;
  if (!state->Kept && !MakeKept(*state)) png_error(png, "out of memory");
  Bitmap& kept = *state->Kept;
  const bool interlaced = state->Interlaced && pass >= 0 && pass < 7;
  const std::int64_t y = interlaced ? PassRow[pass] + std::int64_t{PassRowStep[pass]} * rowNumber : rowNumber;
  if (y >= kept.Height()) return;
  const int first = interlaced ? PassColumn[pass] : 0;
  const int step = interlaced ? PassColumnStep[pass] : 1;
  std::uint32_t* to = kept.Row(static_cast<int>(y));
  std::uint8_t* cover = state->Alpha.empty() ? nullptr : state->Alpha.data() + y * kept.Width();
  for (int x = first, i = 0; x < kept.Width(); x += step, ++i) {
    const png_bytep from = row + static_cast<std::ptrdiff_t>(i) * state->Channels;
    to[x] = static_cast<std::uint32_t>(from[0]) << 16 | static_cast<std::uint32_t>(from[1]) << 8 | from[2];
    if (cover != nullptr) cover[x] = from[3];
  }
}

void OnEnd(png_structp png, png_infop) { static_cast<PngState*>(png_get_progressive_ptr(png))->Finished = true; }

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Feeds the file until libpng has seen its end; false on a read or decode error.
bool Feed(int fd, std::int64_t fileSize, png_structp png, png_infop info, PngState& state, png_bytep chunk) {
  if (setjmp(png_jmpbuf(png))) return false;
  std::int64_t offset = 0;
  while (!state.Finished && offset < fileSize) {
    if (Stopped(state.Stop)) return false;
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(fileSize - offset, ChunkBytes));
    const std::size_t got = ReadAt(fd, offset, chunk, wanted);
    if (got == 0) return false;
    offset += static_cast<std::int64_t>(got);
    png_process_data(png, info, chunk, got);
  }
  return state.Finished;
}

}  // namespace

bool DecodePng(int fd, std::int64_t fileSize, PictureArea keep, const StopFlag* stop, Bitmap& out, PictureArea& whole) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  png_set_user_limits(png, MaxSide, MaxSide);
  png_set_chunk_malloc_max(png, MaxChunkBytes);
  PngState state;
  state.Keep = keep;
  state.Stop = stop;
  png_set_progressive_read_fn(png, &state, OnInfo, OnRow, OnEnd);
  std::vector<png_byte> chunk(ChunkBytes);
  const bool fed = Feed(fd, fileSize, png, info, state, chunk.data());
  png_destroy_read_struct(&png, &info, nullptr);
  if (!fed || !state.Finished || !state.Kept || state.RowsSeen != state.RowsDue) return false;

  Bitmap picture = std::move(*state.Kept);
  if (!state.Alpha.empty()) {
    for (int y = 0; y < picture.Height(); ++y) {
      std::uint32_t* row = picture.Row(y);
      const std::uint8_t* cover = state.Alpha.data() + static_cast<std::size_t>(y) * picture.Width();
      for (int x = 0; x < picture.Width(); ++x)
        row[x] = OverBlack(row[x] >> 16, (row[x] >> 8) & 0xFF, row[x] & 0xFF, cover[x]);
    }
  }
  out = std::move(picture);
  whole = {state.Width, state.Height};
  return state.Finished;
}

}  // namespace platform::decoding
