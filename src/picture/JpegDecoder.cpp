// JPEG through libjpeg-turbo, read from the file in chunks: only the kept columns are converted
// and only the kept rows are stored; the rows below are skipped, still checked to the end of the
// file. libjpeg reports errors by longjmp: the frames it crosses hold nothing with a destructor.
#include <dlfcn.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <new>
#include <optional>
#include <vector>

#include "picture/PictureDecoders.h"

namespace platform::decoding {

namespace {

constexpr std::size_t ChunkBytes = 64 * 1024;
// A progressive file keeps all its coefficients (128 bytes a block) while it decodes: within
// twice the largest picture.
constexpr long MaxDecoderBytes = 448L << 20;

#if JPEG_LIB_VERSION >= 80
constexpr const char* LibraryName = "libjpeg.so.8";
#elif JPEG_LIB_VERSION >= 70
constexpr const char* LibraryName = "libjpeg.so.7";
#else
constexpr const char* LibraryName = "libjpeg.so.62";
#endif

// libjpeg is mapped on the first JPEG load, not at start-up, so that a clock that shows no
// JPEG does not pay for it.
struct JpegLibrary {
  decltype(&jpeg_std_error) StdError = nullptr;
  decltype(&jpeg_CreateDecompress) CreateDecompress = nullptr;
  decltype(&jpeg_destroy_decompress) DestroyDecompress = nullptr;
  decltype(&jpeg_read_header) ReadHeader = nullptr;
  decltype(&jpeg_start_decompress) StartDecompress = nullptr;
  decltype(&jpeg_crop_scanline) CropScanline = nullptr;
  decltype(&jpeg_read_scanlines) ReadScanlines = nullptr;
  decltype(&jpeg_skip_scanlines) SkipScanlines = nullptr;
  decltype(&jpeg_finish_decompress) FinishDecompress = nullptr;
  decltype(&jpeg_resync_to_restart) ResyncToRestart = nullptr;
  bool Ready = false;
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

const JpegLibrary& Jpeg() {
  static const JpegLibrary library = [] {
    JpegLibrary bound;
    // The library of the interface the headers describe; never closed.
    void* handle = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return bound;
    bound.Ready = Bind(handle, "jpeg_std_error", bound.StdError) &&
                  Bind(handle, "jpeg_CreateDecompress", bound.CreateDecompress) &&
                  Bind(handle, "jpeg_destroy_decompress", bound.DestroyDecompress) &&
                  Bind(handle, "jpeg_read_header", bound.ReadHeader) &&
                  Bind(handle, "jpeg_start_decompress", bound.StartDecompress) &&
                  Bind(handle, "jpeg_crop_scanline", bound.CropScanline) &&
                  Bind(handle, "jpeg_read_scanlines", bound.ReadScanlines) &&
                  Bind(handle, "jpeg_skip_scanlines", bound.SkipScanlines) &&
                  Bind(handle, "jpeg_finish_decompress", bound.FinishDecompress) &&
                  Bind(handle, "jpeg_resync_to_restart", bound.ResyncToRestart);
    return bound;
  }();
  return library;
}

struct JpegSource {
  jpeg_source_mgr Manager{};
  int Fd = -1;
  std::int64_t Offset = 0;
  std::int64_t FileSize = 0;
  JOCTET* Chunk = nullptr;
  const StopFlag* Stop = nullptr;
  bool CutShort = false;
};

struct JpegErrors {
  jpeg_error_mgr Manager{};
  std::jmp_buf Jump{};
  bool DataEnded = false;  // a marker came where pixel data was due: the rest would be made up
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
  auto* source = reinterpret_cast<JpegSource*>(info->src);
  // A progressive file is read whole inside the start of the decompression: stop there too.
  if (Stopped(source->Stop)) info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
  const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(source->FileSize - source->Offset, 0, ChunkBytes));
  const std::size_t got = wanted == 0 ? 0 : ReadAt(source->Fd, source->Offset, source->Chunk, wanted);
  source->Offset += static_cast<std::int64_t>(got);
  if (got == 0) {
    // The file ended before its end marker: give libjpeg one, and refuse the picture.
    source->CutShort = true;
    source->Chunk[0] = 0xFF;
    source->Chunk[1] = JPEG_EOI;
    source->Manager.next_input_byte = source->Chunk;
    source->Manager.bytes_in_buffer = 2;
    return TRUE;
  }
  source->Manager.next_input_byte = source->Chunk;
  source->Manager.bytes_in_buffer = got;
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  auto* source = reinterpret_cast<JpegSource*>(info->src);
  while (count > 0) {
    if (source->Manager.bytes_in_buffer == 0) FillInput(info);
    const auto step = std::min(static_cast<std::size_t>(count), source->Manager.bytes_in_buffer);
    source->Manager.next_input_byte += step;
    source->Manager.bytes_in_buffer -= step;
    count -= static_cast<long>(step);
    if (source->CutShort) return;
  }
}

void TermSource(j_decompress_ptr) {}

void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->Jump, 1); }
// Other warnings about damaged data: the decoder carries on.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER) reinterpret_cast<JpegErrors*>(info->err)->DataEnded = true;
}

void PutRow(const jpeg_decompress_struct& info, const JSAMPLE* from, int y, Bitmap& kept) {
  std::uint32_t* to = kept.Row(y);
  const bool cmyk = info.out_color_space == JCS_CMYK;
  for (int x = 0; x < kept.Width(); ++x) {
    const JSAMPLE* p = from + static_cast<std::ptrdiff_t>(x) * info.output_components;
    std::uint32_t r = p[0], g = p[1], b = p[2];
    if (cmyk) {
      // Adobe writes the inks inverted; others as they are.
      const std::uint32_t k = info.saw_Adobe_marker ? p[3] : 255u - p[3];
      auto ink = [&](std::uint32_t c) { return info.saw_Adobe_marker ? k * c / 255 : k * (255 - c) / 255; };
      r = ink(p[0]);
      g = ink(p[1]);
      b = ink(p[2]);
    }
    to[x] = r << 16 | g << 8 | b;
  }
}

// Decodes the kept part into kept; false on an error. row is the decoder's row buffer.
bool Run(jpeg_decompress_struct& info, JpegErrors& errors, std::int64_t fileSize, PictureArea keep,
         const StopFlag* stop, std::optional<Bitmap>& kept, std::vector<JSAMPLE>& row) {
  if (setjmp(errors.Jump) != 0) return false;
  Jpeg().ReadHeader(&info, TRUE);
  if (info.image_width < 1 || info.image_height < 1 || info.image_width > MaxSide || info.image_height > MaxSide)
    return false;
  // Every block takes at least one bit of the file: a progressive file too short for its blocks
  // is refused before its coefficients are allocated.
  if (info.progressive_mode) {
    std::int64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i)
      blocks += std::int64_t{info.comp_info[i].width_in_blocks} * info.comp_info[i].height_in_blocks;
    if (blocks > 8 * fileSize) return false;
  }
  info.out_color_space = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_RGB;
  Jpeg().StartDecompress(&info);
  const JDIMENSION keepWidth = std::min(static_cast<JDIMENSION>(keep.Width), info.output_width);
  const JDIMENSION keepHeight = std::min(static_cast<JDIMENSION>(keep.Height), info.output_height);
  JDIMENSION cropLeft = 0, cropWidth = keepWidth;
  if (cropWidth < info.output_width) Jpeg().CropScanline(&info, &cropLeft, &cropWidth);
  if (cropLeft != 0) return false;
  row.resize(static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components));
  const auto& source = *reinterpret_cast<const JpegSource*>(info.src);
  while (info.output_scanline < keepHeight) {
    // Rows past the end of a file cut short would be made up: none is stored.
    if (Stopped(stop) || source.CutShort || errors.DataEnded) return false;
    JSAMPROW rows[1] = {row.data()};
    const auto y = static_cast<int>(info.output_scanline);
    if (Jpeg().ReadScanlines(&info, rows, 1) != 1) return false;
    // The kept part is allocated once the file has given its first row.
    if (!kept) kept.emplace(static_cast<int>(keepWidth), static_cast<int>(keepHeight));
    PutRow(info, row.data(), y, *kept);
  }
  // Skipped in steps, so that a stop is noticed on the way to the end of a large file.
  while (info.output_scanline < info.output_height) {
    if (Stopped(stop)) return false;
    if (Jpeg().SkipScanlines(&info, std::min<JDIMENSION>(info.output_height - info.output_scanline, 256)) == 0) return false;
  }
  Jpeg().FinishDecompress(&info);
  return true;
}

}  // namespace

bool DecodeJpeg(int fd, std::int64_t fileSize, PictureArea keep, const StopFlag* stop, Bitmap& out) {
  const JpegLibrary& library = Jpeg();
  if (!library.Ready) return false;
  std::vector<JOCTET> chunk(ChunkBytes);
  std::vector<JSAMPLE> row;
  std::optional<Bitmap> kept;
  jpeg_decompress_struct info{};
  JpegErrors errors;
  info.err = library.StdError(&errors.Manager);
  errors.Manager.error_exit = OnError;
  errors.Manager.emit_message = OnMessage;
  library.CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
  info.mem->max_memory_to_use = MaxDecoderBytes;
  JpegSource source;
  source.Manager.init_source = InitSource;
  source.Manager.fill_input_buffer = FillInput;
  source.Manager.skip_input_data = SkipInput;
  source.Manager.resync_to_restart = library.ResyncToRestart;
  source.Manager.term_source = TermSource;
  source.Fd = fd;
  source.FileSize = fileSize;
  source.Chunk = chunk.data();
  source.Stop = stop;
  info.src = &source.Manager;
  bool decoded = false;
  try {
    decoded = Run(info, errors, fileSize, keep, stop, kept, row);
  } catch (const std::bad_alloc&) {
    decoded = false;
  }
  library.DestroyDecompress(&info);
  if (!decoded || source.CutShort || errors.DataEnded || !kept) return false;
  out = std::move(*kept);
  return true;
}

}  // namespace platform::decoding
