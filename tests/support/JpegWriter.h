#pragma once
// Writes real JPEG files for tests and benchmarks through libjpeg's encoder (baseline or
// progressive, any sampling), and the hostile files made from them: scans repeated, more scans
// than an encoder writes, a size claimed that the data does not hold.
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace testing_support {

struct JpegLayout {
  int Width = 1;
  int Height = 1;
  bool Progressive = false;
  bool Grey = false;
  int ChromaStep = 2;  // 1: full-size chroma (4:4:4); 2: 4:2:0
  int Quality = 90;
  // Progressive with the AC coefficients sent this many at a time, each band in one scan (the
  // DC in one scan first); 0: libjpeg's simple progression.
  int CoefficientsPerScan = 0;
};

namespace jpeg_detail {

struct Errors {
  jpeg_error_mgr Manager{};
  std::jmp_buf Jump{};
};

inline void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->Jump, 1); }

inline bool Compress(jpeg_compress_struct& info, Errors& errors, const JpegLayout& layout,
                     const std::function<std::uint32_t(int, int)>& pixel, std::vector<JSAMPLE>& row,
                     unsigned char** out, unsigned long* size) {
  if (setjmp(errors.Jump) != 0) return false;
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(layout.Width);
  info.image_height = static_cast<JDIMENSION>(layout.Height);
  info.input_components = layout.Grey ? 1 : 3;
  info.in_color_space = layout.Grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, layout.Quality, TRUE);
  if (!layout.Grey) {
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = layout.ChromaStep;
    for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  }
  if (layout.Progressive) jpeg_simple_progression(&info);
  std::vector<jpeg_scan_info> script;
  if (layout.Progressive && layout.CoefficientsPerScan > 0) {
    jpeg_scan_info dc{};
    dc.comps_in_scan = info.num_components;
    for (int c = 0; c < info.num_components; ++c) dc.component_index[c] = c;
    script.push_back(dc);
    for (int c = 0; c < info.num_components; ++c)
      for (int first = 1; first <= 63; first += layout.CoefficientsPerScan) {
        jpeg_scan_info band{};
        band.comps_in_scan = 1;
        band.component_index[0] = c;
        band.Ss = first;
        band.Se = std::min(63, first + layout.CoefficientsPerScan - 1);
        script.push_back(band);
      }
    info.scan_info = script.data();
    info.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&info, TRUE);
  row.resize(static_cast<std::size_t>(layout.Width) * static_cast<std::size_t>(info.input_components));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < layout.Width; ++x) {
      const std::uint32_t p = pixel(x, y);
      if (layout.Grey) {
        row[static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(p & 0xFF);
      } else {
        row[3 * static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(p >> 16);
        row[3 * static_cast<std::size_t>(x) + 1] = static_cast<JSAMPLE>(p >> 8);
        row[3 * static_cast<std::size_t>(x) + 2] = static_cast<JSAMPLE>(p);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace jpeg_detail

// The file's bytes; empty when libjpeg refused.
inline std::vector<std::uint8_t> EncodeJpeg(const JpegLayout& layout, const std::function<std::uint32_t(int, int)>& pixel) {
  jpeg_compress_struct info{};
  jpeg_detail::Errors errors;
  info.err = jpeg_std_error(&errors.Manager);
  errors.Manager.error_exit = jpeg_detail::OnError;
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  std::vector<JSAMPLE> row;
  const bool written = jpeg_detail::Compress(info, errors, layout, pixel, row, &out, &size);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> bytes;
  if (written && out != nullptr) bytes.assign(out, out + size);
  std::free(out);
  return bytes;
}

// Where each scan starts (its SOS marker) and ends (the marker after its data).
struct JpegScanSpan {
  std::size_t Begin = 0;
  std::size_t End = 0;
};

inline std::vector<JpegScanSpan> JpegScans(const std::vector<std::uint8_t>& file) {
  std::vector<JpegScanSpan> scans;
  std::size_t at = 2;
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    const std::uint8_t marker = file[at + 1];
    if (marker == 0xD9) break;
    const std::size_t length = static_cast<std::size_t>(file[at + 2]) << 8 | file[at + 3];
    std::size_t next = at + 2 + length;
    if (marker == 0xDA) {
      // Entropy-coded data runs to the next marker that is neither a stuffed byte nor a restart.
      while (next + 1 < file.size() &&
             !(file[next] == 0xFF && file[next + 1] != 0x00 && (file[next + 1] < 0xD0 || file[next + 1] > 0xD7)))
        ++next;
      scans.push_back({at, next});
    }
    at = next;
  }
  return scans;
}

// The file with scan number index (from 0) sent times times in all, one after another.
inline std::vector<std::uint8_t> RepeatJpegScan(const std::vector<std::uint8_t>& file, std::size_t index, int times) {
  const std::vector<JpegScanSpan> scans = JpegScans(file);
  if (index >= scans.size()) return {};
  const JpegScanSpan span = scans[index];
  std::vector<std::uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(span.End));
  for (int i = 1; i < times; ++i)
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(span.Begin), file.begin() + static_cast<std::ptrdiff_t>(span.End));
  out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(span.End), file.end());
  return out;
}

// The index of the last scan that refines bits already sent (Ah > 0), or of the last scan.
inline std::size_t LastRefinementScan(const std::vector<std::uint8_t>& file) {
  const std::vector<JpegScanSpan> scans = JpegScans(file);
  std::size_t found = scans.empty() ? 0 : scans.size() - 1;
  for (std::size_t i = 0; i < scans.size(); ++i) {
    const std::size_t header = scans[i].Begin;
    const std::size_t components = file[header + 4];
    const std::size_t successive = header + 5 + 2 * components + 2;  // after Ss and Se: Ah << 4 | Al
    if (successive < file.size() && (file[successive] >> 4) != 0) found = i;
  }
  return found;
}

}  // namespace testing_support
