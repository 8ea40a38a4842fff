// JPEG through libjpeg-turbo, read from the file in chunks: only the kept columns are converted
// and only the kept rows are stored; the rows below are skipped, still checked to the end of the
// file (a multi-scan file's rows below are read but not kept: JpegCoefficients). Every scan is
// checked before its data is read (JpegScans), and a stop is heard from libjpeg's progress
// monitor, which it calls for every row of MCUs it reads or writes. libjpeg reports errors by
// longjmp: the frames it crosses hold nothing with a destructor.
#include <dlfcn.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <new>
#include <optional>
#include <vector>

#include "picture/JpegCoefficients.h"
#include "picture/JpegScans.h"
#include "picture/PictureDecoders.h"

namespace platform::decoding {

namespace {

constexpr std::size_t ChunkBytes = 64 * 1024;
// A multi-scan file keeps the coefficients (128 bytes a block) of the kept rows until its last
// scan: an 8192-wide picture of three full-size components kept whole would take 384 MiB.
constexpr std::size_t MaxCoefficientBytes = std::size_t{200} << 20;
// What libjpeg may take besides, for its tables and row buffers.
constexpr long MaxDecoderBytes = 64L << 20;
// Pixel rows skipped at a time below the kept part, between two looks at the stop.
constexpr JDIMENSION SkipStep = 64;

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
  decltype(&jpeg_has_multiple_scans) HasMultipleScans = nullptr;
  decltype(&jpeg_input_complete) InputComplete = nullptr;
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
                  Bind(handle, "jpeg_resync_to_restart", bound.ResyncToRestart) &&
                  Bind(handle, "jpeg_has_multiple_scans", bound.HasMultipleScans) &&
                  Bind(handle, "jpeg_input_complete", bound.InputComplete);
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
  bool BadProgression = false;
  const JpegCoefficients* Coefficients = nullptr;
};

struct JpegProgress {
  jpeg_progress_mgr Manager{};
  const StopFlag* Stop = nullptr;
  JpegScanRecord* Scans = nullptr;
  int ScansSeen = 0;
};

void Refuse(j_common_ptr info) { info->err->error_exit(info); }

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
  auto* source = reinterpret_cast<JpegSource*>(info->src);
  // A progressive file is read whole inside the start of the decompression: stop there too.
  if (Stopped(source->Stop)) Refuse(reinterpret_cast<j_common_ptr>(info));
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
// Other warnings about damaged data: the decoder carries on. Below the kept rows of a multi-scan
// file, where the coefficients are only written over, the data cannot be followed exactly.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  auto& errors = *reinterpret_cast<JpegErrors*>(info->err);
  if (info->err->msg_code == JWRN_BOGUS_PROGRESSION) errors.BadProgression = true;
  if (info->err->msg_code != JWRN_HIT_MARKER) return;
  const auto& decompress = *reinterpret_cast<const jpeg_decompress_struct*>(info);
  if (errors.Coefficients == nullptr || !errors.Coefficients->ReadingScratch(decompress)) errors.DataEnded = true;
}

// Called before each row of MCUs is read and each row of pixels is made.
void OnProgress(j_common_ptr common) {
  auto& progress = *reinterpret_cast<JpegProgress*>(common->progress);
  if (Stopped(progress.Stop) || reinterpret_cast<JpegErrors*>(common->err)->BadProgression) Refuse(common);
  const auto& info = *reinterpret_cast<const jpeg_decompress_struct*>(common);
  if (info.input_scan_number == progress.ScansSeen) return;
  // A new scan, its header read and its data not yet.
  progress.ScansSeen = info.input_scan_number;
  JpegScan scan;
  scan.ComponentCount = info.comps_in_scan;
  for (int i = 0; i < info.comps_in_scan && i < static_cast<int>(scan.Components.size()); ++i)
    scan.Components[static_cast<std::size_t>(i)] = info.cur_comp_info[i]->component_index;
  scan.SpectralStart = info.Ss;
  scan.SpectralEnd = info.Se;
  scan.HighBit = info.Ah;
  scan.LowBit = info.Al;
  if (!progress.Scans->Admit(scan)) Refuse(common);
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

// Reads a scan header after its marker into scan; false when it names a component the frame lacks.
bool ReadScanHeader(ByteStream& bytes, const jpeg_decompress_struct& info, JpegScan& scan) {
  std::uint8_t high = 0, low = 0, count = 0;
  if (!bytes.Next(high) || !bytes.Next(low) || !bytes.Next(count)) return false;
  const int length = high << 8 | low;
  if (count < 1 || count > scan.Components.size() || length != 6 + 2 * count) return false;
  scan.ComponentCount = count;
  for (int i = 0; i < count; ++i) {
    std::uint8_t id = 0, tables = 0;
    if (!bytes.Next(id) || !bytes.Next(tables)) return false;
    int index = -1;
    for (int c = 0; c < info.num_components; ++c)
      if (info.comp_info[c].component_id == id) index = c;
    if (index < 0) return false;
    scan.Components[static_cast<std::size_t>(i)] = index;
  }
  std::uint8_t start = 0, end = 0, bits = 0;
  if (!bytes.Next(start) || !bytes.Next(end) || !bytes.Next(bits)) return false;
  scan.SpectralStart = start;
  scan.SpectralEnd = end;
  scan.HighBit = bits >> 4;
  scan.LowBit = bits & 0x0F;
  return true;
}

// Walks a multi-scan file's markers before any of its data is decoded: a file whose scans
// break the rule is refused at once, not after the passes over its blocks that come first.
// Entropy-coded data never holds a marker (a 0xFF in it is followed by 0 or a restart).
bool ScansKeepTheRule(int fd, std::int64_t fileSize, const jpeg_decompress_struct& info, const StopFlag* stop) {
  ByteStream bytes(fd, 0, fileSize, stop);
  JpegScanRecord scans(info.num_components, info.progressive_mode != FALSE);
  std::uint8_t byte = 0;
  while (bytes.SkipTo(0xFF) && bytes.Next(byte)) {
    std::uint8_t code = 0xFF;
    while (code == 0xFF)
      if (!bytes.Next(code)) return !Stopped(stop);
    if (code == 0x00 || code == 0x01 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7)) continue;
    if (code == 0xD9) break;
    if (code == 0xDA) {
      JpegScan scan;
      if (!ReadScanHeader(bytes, info, scan) || !scans.Admit(scan)) return false;
      continue;
    }
    std::uint8_t high = 0, low = 0;
    if (!bytes.Next(high) || !bytes.Next(low)) break;
    for (int left = (high << 8 | low) - 2; left > 0; --left)
      if (!bytes.Next(byte)) break;
  }
  // A file cut short is libjpeg's to refuse; a stop is a refusal here.
  return !Stopped(stop);
}

// Decodes the kept part into kept; false on an error. row is the decoder's row buffer.
bool Run(jpeg_decompress_struct& info, JpegErrors& errors, JpegProgress& progress, std::int64_t fileSize,
         PictureArea keep, const StopFlag* stop, std::optional<Bitmap>& kept, std::vector<JSAMPLE>& row,
         std::optional<JpegScanRecord>& scans) {
  if (setjmp(errors.Jump) != 0) return false;
  const auto& source = *reinterpret_cast<const JpegSource*>(info.src);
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
  if ((info.progressive_mode || info.comps_in_scan < info.num_components) &&
      !ScansKeepTheRule(source.Fd, fileSize, info, stop))
    return false;
  scans.emplace(info.num_components, info.progressive_mode != FALSE);
  progress.Scans = &*scans;
  info.progress = &progress.Manager;
  info.out_color_space = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_RGB;
  Jpeg().StartDecompress(&info);
  const JDIMENSION keepWidth = std::min(static_cast<JDIMENSION>(keep.Width), info.output_width);
  const JDIMENSION keepHeight = std::min(static_cast<JDIMENSION>(keep.Height), info.output_height);
  // The crop ends an MCU past the kept columns: the chroma upsampling of the last kept column
  // reads its neighbours to the right.
  const JDIMENSION mcuWidth = static_cast<JDIMENSION>(info.max_h_samp_factor) * DCTSIZE;
  JDIMENSION cropLeft = 0, cropWidth = (keepWidth + mcuWidth - 1) / mcuWidth * mcuWidth + mcuWidth;
  if (cropWidth < info.output_width) Jpeg().CropScanline(&info, &cropLeft, &cropWidth);
  if (cropLeft != 0) return false;
  row.resize(static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components));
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
  // A multi-scan file was read to its end before the first row; its rows below were not kept.
  if (Jpeg().HasMultipleScans(&info)) return Jpeg().InputComplete(&info) != FALSE;
  // Skipped in steps, so that a stop is noticed on the way to the end of a large file.
  while (info.output_scanline < info.output_height) {
    if (Stopped(stop)) return false;
    if (Jpeg().SkipScanlines(&info, std::min<JDIMENSION>(info.output_height - info.output_scanline, SkipStep)) == 0)
      return false;
  }
  Jpeg().FinishDecompress(&info);
  return true;
}

}  // namespace

bool DecodeJpeg(int fd, std::int64_t fileSize, PictureArea keep, const StopFlag* stop, Bitmap& out, PictureArea& whole) {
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
  std::optional<JpegCoefficients> coefficients;
  std::optional<JpegScanRecord> scans;
  JpegProgress progress;
  progress.Manager.progress_monitor = OnProgress;
  progress.Stop = stop;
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
    coefficients.emplace(info, keep.Height, MaxCoefficientBytes);
    errors.Coefficients = &*coefficients;
    decoded = Run(info, errors, progress, fileSize, keep, stop, kept, row, scans);
  } catch (const std::bad_alloc&) {
    decoded = false;
  }
  library.DestroyDecompress(&info);
  if (!decoded || source.CutShort || errors.DataEnded || errors.BadProgression || !kept) return false;
  whole = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  out = std::move(*kept);
  return true;
}

}  // namespace platform::decoding
