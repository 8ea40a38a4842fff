// Load time and memory of background pictures: 8192 x 8192 bitmaps and PNGs (the largest the
// loader takes) and pictures of the largest face, each loaded in a fresh process through the
// loader with the part a strip clock (and the one-window clock) can show, and for comparison
// decoded whole by gdk-pixbuf. With --programs, the same pictures in the running Lumatick3
// under the X server of $DISPLAY, watched by lamp-probe: its seconds, its memory, a SIGTERM.
//   picture-bench [--quick] [--dir FOLDER] [--programs BUILD [--programs-only]]   Markdown tables
//   picture-bench --load FILE WIDTH HEIGHT      one load (used by the table); WIDTH 0: gdk-pixbuf
//   picture-bench --stop FILE WIDTH HEIGHT MS   a load stopped MS ms in: how long the stop took
// JPEGs: progressive photographs of 8192 x 8192 (4:2:0 and 4:4:4) and the hostile files made
// from flat ones: a refinement scan sent 3000 times, 64 scans of one coefficient each, a 4:4:4
// file of one bit a block claiming 384 MiB of coefficients; and a run-length bitmap of runs
// past the end of their rows.
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <png.h>
#include <zlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "face/FaceGeometry.h"
#include "picture/Picture.h"
#include "programs/Tables.h"
#include "support/JpegWriter.h"

// Handed to posix_spawn, so the rerun child gets this process's environment.
extern char** environ;

namespace {

// VmHWM or VmRSS of this process in KiB.
long StatusKib(const char* field) {
  // The field is passed with its colon, as "VmHWM:". Skipping its length plus one lands after the
  // tab that follows; atol then passes the padding blanks and stops before " kB". Without a
  // matching line the answer is -1.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}

// A 0xRRGGBB colour: red grows with x, green with y, and blue changes from pixel to pixel. The
// divisor 8191 keeps red and green within 8 bits on an 8192-pixel side: Pattern(8191, 0) is
// 0xFF00FF, since 8191 & 0xFF is 255.
std::uint32_t Pattern(int x, int y) {
  return static_cast<std::uint32_t>((x * 255 / 8191) << 16 | (y * 255 / 8191) << 8 | ((x ^ y) & 0xFF));
}

// Writes the bytes lowest first by shifting, as bitmap headers need, whatever the byte order of
// the machine.
void Put32(std::FILE* file, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  std::fwrite(bytes, 1, 4, file);
}

// A 24-bit bottom-up bitmap, written row by row.
void WriteBmp(const std::string& path, int width, int height) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::exit(2);
  // Bitmap rows end on a 4-byte boundary, so the row length is rounded up: 5 pixels are 15 bytes
  // and take 16.
  const int stride = (width * 3 + 3) / 4 * 4;
  // Unsigned 32 bits, as in the header field: 24576 x 8192 is 201326592 for the largest picture.
  const auto data = static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(height);
  std::fwrite("BM", 1, 2, file);
  // File size, reserved, offset of the pixels (14 + 40 = 54), size of the info header, width,
  // height. A positive height marks the rows as bottom-up.
  for (std::uint32_t value : {54 + data, 0u, 54u, 40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
    Put32(file, value);
  // One plane and 24 bits, two little-endian 16-bit fields. The length is given outright because
  // the literal holds zero bytes.
  std::fwrite("\x01\x00\x18\x00", 1, 4, file);
  // No compression, size of the pixel data, pixels per metre both ways, and no palette.
  for (std::uint32_t value : {0u, data, 2835u, 2835u, 0u, 0u}) Put32(file, value);
  // Zeroed once; the loop below touches only the first 3 * width bytes, so the padding stays 0 in
  // every row.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
  // The last picture row goes first, matching the positive height in the header.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = Pattern(x, y);
      // Bitmaps store blue, green, red, so the lowest byte of the 0xRRGGBB value comes first.
      row[3 * x] = static_cast<std::uint8_t>(p);
      row[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  std::fclose(file);
}

// Holds the libpng calls that write, because an error in them jumps back to the setjmp here and
// this frame must still be active. The row buffer belongs to the caller, so the jump passes over
// no destructor, and the caller can still free the libpng structures and close the file after a
// false.
bool WritePngRows(png_structp png, png_infop info, std::FILE* file, int width, int height, int depth,
                  std::vector<png_byte>& row) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int bytes = depth / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = Pattern(x, y);
      // At 16 bits a channel the same byte is stored twice: 0xAB becomes 0xABAB. That maps 0..255
      // onto the full 0..65535 and makes the byte order irrelevant. Channel c takes bits from 16 -
      // 8 * c up: red, green, blue.
      for (int c = 0; c < 3; ++c)
        for (int b = 0; b < bytes; ++b) row[static_cast<std::size_t>((3 * x + c) * bytes + b)] = static_cast<png_byte>(p >> (16 - 8 * c));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  return true;
}

// An RGB PNG of 8 or 16 bits a channel, written row by row.
void WritePng(const std::string& path, int width, int height, int depth) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::exit(2);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3 * (depth / 8));
  const bool written = WritePngRows(png, info, file, width, height, depth, row);
  // Freed and closed on both outcomes; only then does a failed write end the program, so no table
  // is made from a partial picture.
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  if (!written) std::exit(2);
}

// The stream-buffer iterators take the bytes raw, without skipping whitespace. A file that can't
// be opened gives an empty vector.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next step can read it. An existing file is replaced.
void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// PNG numbers have the highest byte first: 8192 becomes 00 00 20 00.
void PutBig32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Small files whose headers claim side x side pixels they do not hold: an 8 x 8 PNG and JPEG
// with the size in their headers changed, and a run-length bitmap of a few pixels, cut short.
void WriteClaims(const std::string& folder, int side) {
  WritePng(folder + "/claim.png", 8, 8, 8);
  std::vector<std::uint8_t> png = ReadAll(folder + "/claim.png");
  // After the 8-byte signature come the chunk length at 8, the type at 12, the width at 16 and the
  // height at 20.
  PutBig32(&png[16], static_cast<std::uint32_t>(side));
  PutBig32(&png[20], static_cast<std::uint32_t>(side));
  // The checksum covers the type and the 13 header bytes, 17 from offset 12, and sits right behind
  // them at 29. It has to be computed after both sizes are set; with the old one a decoder that
  // checks it would stop before looking at the claimed size.
  PutBig32(&png[29], static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  WriteAll(folder + "/claim.png", png);

  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 8);
  gdk_pixbuf_fill(pixbuf, 0x008080FF);
  gdk_pixbuf_save(pixbuf, (folder + "/claim.jpg").c_str(), "jpeg", nullptr, nullptr);
  g_object_unref(pixbuf);
  std::vector<std::uint8_t> jpeg = ReadAll(folder + "/claim.jpg");
  // Starts behind the two-byte start marker and looks for FF C0, the baseline frame header. Behind
  // the marker come two bytes of length and one of precision, so the height is at i + 5 and the
  // width at i + 7. The bound i + 9 keeps all four bytes inside the vector.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // the frame header: height, then width
      for (std::size_t at : {i + 5, i + 7}) {
        // Highest byte first: 8192 is written as 20 00.
        jpeg[at] = static_cast<std::uint8_t>(side >> 8);
        jpeg[at + 1] = static_cast<std::uint8_t>(side);
      }
      break;
    }
  WriteAll(folder + "/claim.jpg", jpeg);

  std::vector<std::uint8_t> bmp{'B', 'M'};
  auto put32 = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  // The file size and the reserved field are left 0. The pixel data starts behind the 54 header
  // bytes and a palette of 256 entries of 4 bytes.
  for (std::uint32_t value : {0u, 0u, 54u + 1024u, 40u, static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side)})
    put32(value);
  for (int byte : {1, 0, 8, 0}) bmp.push_back(static_cast<std::uint8_t>(byte));  // one plane, 8 bits
  for (std::uint32_t value : {1u, 0u, 2835u, 2835u, 256u, 0u}) put32(value);  // RLE8
  for (int i = 0; i < 256; ++i) put32(0x00FFFFFF);  // white where the data skips
  // The escape 0, 2, dx, dy moves the position without painting. The condition keeps it inside the
  // picture: for a side of 8192 there are 32 moves, ending at row 8160, and for 2048 there are 8,
  // ending at row 2040.
  for (int rows = 0; rows + 255 < side; rows += 255)
    for (int byte : {0, 2, 0, 255}) bmp.push_back(static_cast<std::uint8_t>(byte));  // down 255 rows
  // Two runs of four pixels with palette index 1. No end-of-bitmap code follows.
  for (int byte : {4, 1, 4, 1}) bmp.push_back(static_cast<std::uint8_t>(byte)); // eight pixels, then the file ends
  WriteAll(folder + "/claim-rle.bmp", bmp);
}

// With flat set, every pixel has the same colour, so the blocks carry no detail and the file stays
// small for its dimensions; otherwise the picture is the gradient of Pattern.
void WriteJpeg(const std::string& path, const testing_support::JpegLayout& layout, bool flat) {
  WriteAll(path, testing_support::EncodeJpeg(layout, [flat](int x, int y) { return flat ? 0x406080u : Pattern(x, y); }));
}

// A flat progressive picture with its last refinement scan sent times times.
void WriteRepeatedScans(const std::string& path, int side, int times) {
  // Progressive is needed here: baseline files have no refinement scans. The scan is located in
  // the same bytes that are then repeated.
  const std::vector<std::uint8_t> flat =
      testing_support::EncodeJpeg({.Width = side, .Height = side, .Progressive = true}, [](int, int) { return 0x406080u; });
  WriteAll(path, testing_support::RepeatJpegScan(flat, testing_support::LastRefinementScan(flat), times));
}

// An RLE8 bitmap of side x side whose rows are runs of 255 pixels far past the row's end, up to
// about bytes in all.
void WriteLongRuns(const std::string& path, int side, std::size_t bytes) {
  std::vector<std::uint8_t> bmp{'B', 'M'};
  auto put32 = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  for (std::uint32_t value : {0u, 0u, 54u + 1024u, 40u, static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side)})
    put32(value);
  for (int byte : {1, 0, 8, 0}) bmp.push_back(static_cast<std::uint8_t>(byte));
  for (std::uint32_t value : {1u, 0u, 2835u, 2835u, 256u, 0u}) put32(value);
  // A grey ramp: index 128 becomes 0x808080.
  for (int i = 0; i < 256; ++i) put32(static_cast<std::uint32_t>(i * 0x010101));
  // A run takes two bytes, hence the division by 2. 64 MiB over 8192 rows gives 4096 runs a row,
  // which is 1044480 pixels for a row of 8192. At least one run is written, and the row ends come
  // on top of the requested size.
  const std::size_t runsPerRow = std::max<std::size_t>(1, bytes / 2 / static_cast<std::size_t>(side));
  for (int row = 0; row < side; ++row) {
    for (std::size_t run = 0; run < runsPerRow; ++run) {
      bmp.push_back(255);
      // The palette index moves on with each run and each row and wraps at 256, so neighbouring
      // runs differ in colour.
      bmp.push_back(static_cast<std::uint8_t>(row + run));
    }
    bmp.push_back(0);
    bmp.push_back(0);  // end of the row
  }
  // The escape 0, 1 ends the bitmap, so this file is complete, unlike the claiming one.
  bmp.push_back(0);
  bmp.push_back(1);
  WriteAll(path, bmp);
}

// One load in this process: prints milliseconds, peak and resident KiB before and after.
int LoadOnce(const char* path, int width, int height) {
  // Both figures are taken before the load as a baseline. VmHWM is a high-water mark that a later
  // release does not lower, so a second load in the same process would inherit the peak of the
  // first.
  const long peakBefore = StatusKib("VmHWM:");
  const long residentBefore = StatusKib("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  bool loaded = false;
  int shownWidth = 0, shownHeight = 0;
  platform::Bitmap picture;
  // Width 0 selects gdk-pixbuf; otherwise width and height are the part the loader is asked for,
  // and the size printed is that of the bitmap it returned.
  if (width > 0) {
    loaded = platform::LoadPicture(path, picture, {width, height}) == platform::PictureLoad::Ok;
    shownWidth = picture.Width();
    shownHeight = picture.Height();
  } else {
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path, nullptr);
    loaded = pixbuf != nullptr;
    if (pixbuf != nullptr) {
      shownWidth = gdk_pixbuf_get_width(pixbuf);
      shownHeight = gdk_pixbuf_get_height(pixbuf);
      picture = platform::Bitmap(shownWidth, shownHeight);  // the copy the program kept of it
      // The copy is made while the pixbuf is still alive, so the peak includes both and the time
      // includes the copying.
      const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
      for (int y = 0; y < shownHeight; ++y)
        for (int x = 0; x < shownWidth; ++x) {
          // Rows are found by the rowstride, which can exceed width times channels. Three or four
          // channels both work, as only the first three bytes are used.
          const guchar* p = pixels + static_cast<std::ptrdiff_t>(y) * gdk_pixbuf_get_rowstride(pixbuf) +
                            x * gdk_pixbuf_get_n_channels(pixbuf);
          picture.SetPixel(x, y, static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
        }
      // Released before the final figures are read, while picture lives on, so the resident size
      // reflects the kept copy.
      g_object_unref(pixbuf);
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Measure reads these eight figures back in this order, so the two must change together. The
  // time is taken before /proc is read again.
  std::printf("%d %.1f %ld %ld %ld %ld %d %d\n", loaded ? 1 : 0, ms, peakBefore, StatusKib("VmHWM:"), residentBefore,
              StatusKib("VmRSS:"), shownWidth, shownHeight);
  return loaded ? 0 : 1;
}

// One load in this process stopped delay ms after it began: prints the milliseconds from the
// stop to the load's return (-1: it had ended before the stop) and the load's status.
int StopOnce(const char* path, int width, int height, int delayMs) {
  platform::StopFlag stop{false};
  platform::Bitmap picture;
  // status, picture and end are plain variables written by the decoding thread. They may be read
  // only after join; ended is atomic because it is read while that thread may still run.
  platform::PictureLoad status = platform::PictureLoad::InvalidGraphic;
  std::atomic<bool> ended{false};
  std::chrono::steady_clock::time_point end;
  std::thread decode([&] {
    status = platform::LoadPicture(path, picture, {width, height}, &stop);
    // Recorded before ended is set, so a true ended means the end time is already there.
    end = std::chrono::steady_clock::now();
    ended = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  // Sampled before the stop is raised; otherwise a load that finished by itself would pass for one
  // that answered the stop.
  const bool endedBefore = ended;
  const auto stopped = std::chrono::steady_clock::now();
  stop = true;
  decode.join();
  const double ms = endedBefore ? -1.0 : std::chrono::duration<double, std::milli>(end - stopped).count();
  std::printf("%.2f %d\n", ms, status == platform::PictureLoad::Ok ? 1 : 0);
  return 0;
}

// Times are in milliseconds and memory in KiB. The defaults matter: a child that prints nothing
// leaves Loaded false and the figures 0, which the table shows as refused.
struct Figures {
  bool Loaded = false;
  double Ms = 0;
  long PeakBefore = 0, Peak = 0, ResidentBefore = 0, Resident = 0;
  int Width = 0, Height = 0;
};

// Runs this program again with arguments in a fresh process; what it printed.
std::string RunSelf(const std::string& self, std::vector<std::string> arguments) {
  // Named after this process, so concurrent benches do not collide. Calls within one process share
  // the name, which works because each waits for its child and removes the file before returning.
  std::string output = std::filesystem::temp_directory_path() / ("picture-bench-" + std::to_string(getpid()));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child's standard output goes to the file; its standard error stays with the parent's.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The pointers refer to self and to the by-value arguments, which outlive the spawn. The list
  // has to end with a null pointer.
  std::vector<char*> argv{const_cast<char*>(self.c_str())};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  std::string printed;
  if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // The child must have ended before the file is read, or the output could be incomplete. Its
    // exit status is not used; a failed spawn gives an empty string.
    waitpid(child, &status, 0);
    std::ifstream in(output);
    printed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  posix_spawn_file_actions_destroy(&actions);
  std::filesystem::remove(output);
  return printed;
}

Figures Measure(const std::string& self, const std::string& file, int width, int height) {
  std::istringstream in(RunSelf(self, {"--load", file, std::to_string(width), std::to_string(height)}));
  Figures figures;
  int loaded = 0;
  in >> loaded >> figures.Ms >> figures.PeakBefore >> figures.Peak >> figures.ResidentBefore >> figures.Resident >>
      figures.Width >> figures.Height;
  figures.Loaded = loaded == 1;
  return figures;
}

// The longest answer to a stop over loads stopped at each of delays; the count of loads that
// had ended before their stop.
void MeasureStops(const std::string& self, const std::string& name, const std::string& file, int width, int height) {
  // Stays -1 while no load was still running at its stop, which selects the wording in the last
  // column.
  double longest = -1;
  int endedBefore = 0;
  std::string answers;
  // These delays are also spelled out in the table heading that main prints; keep them in step.
  for (int delay : {20, 100, 300, 700}) {
    std::istringstream in(RunSelf(self, {"--stop", file, std::to_string(width), std::to_string(height), std::to_string(delay)}));
    double ms = -1;
    int loaded = 0;
    in >> ms >> loaded;
    if (ms < 0) {
      ++endedBefore;
      answers += " –";
      continue;
    }
    longest = std::max(longest, ms);
    char text[32];
    std::snprintf(text, sizeof text, " %.2f", ms);
    answers += text;
  }
  // to_string gives six decimals and substr cuts without rounding: 12.345678 is shown as 12.34.
  std::printf("| %s | %s | %s |\n", name.c_str(), answers.c_str(), longest < 0 ? "ended before every stop" : (std::to_string(longest).substr(0, 5) + " ms").c_str());
}

// A line of key=value figures as a map.
std::map<std::string, std::string> Fields(const std::string& line) {
  // Words are split at any whitespace, line breaks included, and at their first equals sign. Words
  // without one are ignored, and a repeated key keeps its last value.
  std::map<std::string, std::string> fields;
  std::istringstream words(line);
  std::string word;
  while (words >> word)
    if (const std::size_t equals = word.find('='); equals != std::string::npos)
      fields[word.substr(0, equals)] = word.substr(equals + 1);
  return fields;
}

// The program with the picture (empty: the colour background), watched by lamp-probe for
// seconds from its first map, then sent SIGTERM.
std::map<std::string, std::string> WatchProgram(const std::string& program, const std::string& build,
                                                const std::string& folder, const std::string& picture, double seconds) {
  const std::string config = folder + "/config";
  // Emptied for each run, so nothing left by the previous program or picture carries over.
  std::filesystem::remove_all(config);
  std::filesystem::create_directories(config + "/Kestrune");
  // The temporary stream closes the settings file at the end of the statement, before the program
  // is started.
  std::ofstream(config + "/Kestrune/" + program + ".reg")
      << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\" + program + "]\n"
      << (picture.empty() ? "\"Back\"=\"0\"\n" : "\"Back\"=\"1\"\n\"Picture\"=\"" + picture + "\"\n");
  // The words before "--" are for the probe, the rest is the program to start. build must
  // therefore hold both bench/lamp-probe and the programs.
  const std::string command = "XDG_CONFIG_HOME=" + config + " " + build + "/bench/lamp-probe load " + program +
                              " --seconds " + std::to_string(seconds) + " -- " + build + "/" + program;
  std::string output;
  // Reads until the probe closes its output; pclose then waits for it. If popen fails, the map is
  // empty.
  if (std::FILE* probe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, probe) != nullptr) output += buffer;
    pclose(probe);
  }
  return Fields(output);
}

// Turns a KiB figure into MiB. A field the probe did not print is an empty string and counts as 0.
double Kib(const std::string& text) { return std::atof(text.c_str()) / 1024.0; }

void RunPrograms(const std::string& build, const std::string& folder, const std::vector<std::pair<std::string, std::string>>& cases,
                 double seconds) {
  // One table for each of the three programs, all with the same cases.
  for (const char* program : {"Lumatick", "Lumatick2", "Lumatick3"}) {
  std::printf("\n| %s (default face) with | seconds shown (skipped) | latest second shown (ms past it) | peak RSS MiB | "
              "resident after MiB (above idle) | SIGTERM → end, after the load (ms) | SIGTERM → end, 0.3 s after the map (ms) |\n", program);
  std::printf("|---|---|---|---|---|---|---|\n");
  // Set by the case with an empty file name. That case has to come first, because the later rows
  // subtract this figure.
  double idle = 0;
  for (const auto& [name, file] : cases) {
    // Two separate runs: the long one gives the seconds, the memory and a stop after the load,
    // while the 0.3 s one sends SIGTERM early, when a large picture may still be loading. Only the
    // answer to SIGTERM is used from the second.
    auto run = WatchProgram(program, build, folder, file, seconds);
    auto early = WatchProgram(program, build, folder, file, 0.3);
    if (file.empty()) idle = Kib(run["rss_kb"]);
    std::printf("| %s | %s (%s) | %s | %.1f | %.1f (%+.1f) | %s (exit %s) | %s (exit %s) |\n", name.c_str(),
                run["seconds_seen"].c_str(), run["skipped"].c_str(), run["lag_max_ms"].c_str(), Kib(run["hwm_kb"]),
                Kib(run["rss_kb"]), Kib(run["rss_kb"]) - idle, run["term_ms"].c_str(), run["exit"].c_str(),
                early["term_ms"].c_str(), early["exit"].c_str());
  }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The child modes are handled first, so a rerun loads its one file and returns without making a
  // folder or pictures.
  if (argc == 5 && std::strcmp(argv[1], "--load") == 0) return LoadOnce(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (argc == 6 && std::strcmp(argv[1], "--stop") == 0)
    return StopOnce(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  bool quick = false, programsOnly = false;
  std::string folder, build;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    else if (std::strcmp(argv[i], "--programs-only") == 0) programsOnly = true;
    else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) folder = argv[++i];
    else if (std::strcmp(argv[i], "--programs") == 0 && i + 1 < argc) build = argv[++i];
    else {
      std::fprintf(stderr, "usage: picture-bench [--quick] [--dir FOLDER] [--programs BUILD [--programs-only]] | --load FILE WIDTH HEIGHT"
                           " | --stop FILE WIDTH HEIGHT MS\n");
      return 2;
    }
  }
  const bool ownFolder = folder.empty();
  // Without --dir the pictures go to a new temporary folder. mkdtemp writes the final name into
  // its argument, which is why pattern is a writable array.
  if (ownFolder) {
    char pattern[] = "/tmp/picture-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 2;
    folder = pattern;
  }
  // posix_spawn does not search PATH and argv[0] may be relative, so the real path of the running
  // program is used.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  // The two sizes serve as the parts requested from the loader; the clock size is also the size of
  // the face pictures.
  const face::Size strip = face::LargestFaceSize(programs::Lumatick3Table.Face, true);
  const face::Size clock = face::LargestFaceSize(programs::LumatickTable.Face, false);
  // A quarter of the side means a sixteenth of the pixels.
  const int big = quick ? 2048 : 8192;

  struct Case {
    std::string Name, File;
  };
  // The order matters: the writers below and the RunPrograms call pick cases by index.
  const std::vector<Case> cases = {
      {std::to_string(big) + " x " + std::to_string(big) + " BMP, 24 bits", folder + "/big.bmp"},
      {std::to_string(big) + " x " + std::to_string(big) + " PNG, 8 bits", folder + "/big.png"},
      {std::to_string(big) + " x " + std::to_string(big) + " PNG, 16 bits", folder + "/big16.png"},
      {std::to_string(clock.Width) + " x " + std::to_string(clock.Height) + " BMP (largest face)", folder + "/face.bmp"},
      {std::to_string(clock.Width) + " x " + std::to_string(clock.Height) + " PNG (largest face)", folder + "/face.png"},
      {"PNG of 8 x 8 claiming " + std::to_string(big) + " x " + std::to_string(big), folder + "/claim.png"},
      {"JPEG of 8 x 8 claiming " + std::to_string(big) + " x " + std::to_string(big), folder + "/claim.jpg"},
      {"RLE8 BMP of 8 pixels claiming " + std::to_string(big) + " x " + std::to_string(big), folder + "/claim-rle.bmp"},
      {std::to_string(big) + " x " + std::to_string(big) + " JPEG, progressive 4:2:0", folder + "/big-progressive.jpg"},
      {std::to_string(big) + " x " + std::to_string(big) + " JPEG, progressive 4:4:4", folder + "/big-progressive444.jpg"},
      {std::to_string(big) + " x " + std::to_string(big) + " JPEG, baseline 4:2:0", folder + "/big-baseline.jpg"},
      {"flat " + std::to_string(big) + " x " + std::to_string(big) + " JPEG, a refinement scan 3000 times", folder + "/scans-3000.jpg"},
      {"flat " + std::to_string(big) + " x " + std::to_string(big) + " grey JPEG, 64 scans", folder + "/scans-64.jpg"},
      {"flat " + std::to_string(big) + " x " + std::to_string(big) + " JPEG 4:4:4, one bit a block", folder + "/bit-a-block.jpg"},
      {"RLE8 BMP " + std::to_string(big) + " x " + std::to_string(big) + ", 64 MiB of runs past the rows", folder + "/long-runs.bmp"},
  };
  WriteBmp(cases[0].File, big, big);
  WritePng(cases[1].File, big, big, 8);
  WritePng(cases[2].File, big, big, 16);
  WriteBmp(cases[3].File, clock.Width, clock.Height);
  WritePng(cases[4].File, clock.Width, clock.Height, 8);
  // Fills cases 5 to 7. It builds the file names itself, so they must match those in the list.
  WriteClaims(folder, big);
  WriteJpeg(cases[8].File, {.Width = big, .Height = big, .Progressive = true}, false);
  WriteJpeg(cases[9].File, {.Width = big, .Height = big, .Progressive = true, .ChromaStep = 1}, false);
  WriteJpeg(cases[10].File, {.Width = big, .Height = big}, false);
  WriteRepeatedScans(cases[11].File, big, 3000);
  // A grey picture has one component, and at one coefficient a scan its 64 coefficients make the
  // 64 scans.
  WriteJpeg(cases[12].File, {.Width = big, .Height = big, .Progressive = true, .Grey = true, .CoefficientsPerScan = 1}, true);
  WriteJpeg(cases[13].File, {.Width = big, .Height = big, .Progressive = true, .ChromaStep = 1}, true);
  WriteLongRuns(cases[14].File, big, std::size_t{64} << 20);

  if (!programsOnly) {
  std::printf("| picture | file | decoder, part kept | kept | load ms | peak RSS MiB (before) | resident after MiB (before) |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const Case& c : cases) {
    struct Way {
      const char* Name;
      int Width, Height;
    };
    // MaxSide in both directions asks the loader for the largest bitmap there can be, and 0 x 0
    // sends LoadOnce to gdk-pixbuf.
    const Way ways[] = {{"loader, one upright strip", strip.Width, strip.Height},
                        {"loader, one-window clock", clock.Width, clock.Height},
                        {"loader, whole", platform::Bitmap::MaxSide, platform::Bitmap::MaxSide},
                        {"gdk-pixbuf, whole", 0, 0}};
    for (const Way& way : ways) {
      // gdk-pixbuf decodes every repeated scan: 3000 of them take minutes.
      if (way.Width == 0 && c.File.find("scans-3000") != std::string::npos) continue;
      // Each combination gets its own process, so no figure is influenced by the load before it.
      const Figures f = Measure(self, c.File, way.Width, way.Height);
      std::printf("| %s | %.2f MiB | %s | %s | %.1f | %.1f (%.1f) | %.1f (%.1f) |\n", c.Name.c_str(),
                  static_cast<double>(std::filesystem::file_size(c.File)) / 1048576.0, way.Name,
                  f.Loaded ? (std::to_string(f.Width) + " x " + std::to_string(f.Height)).c_str() : "refused", f.Ms,
                  static_cast<double>(f.Peak) / 1024.0, static_cast<double>(f.PeakBefore) / 1024.0,
                  static_cast<double>(f.Resident) / 1024.0, static_cast<double>(f.ResidentBefore) / 1024.0);
    }
  }
  std::printf("\n| picture, one-window clock's part | ms from the stop to the end, stopped 20, 100, 300, 700 ms in (–: ended before) | longest |\n");
  std::printf("|---|---|---|\n");
  for (const Case& c : cases) MeasureStops(self, c.Name, c.File, clock.Width, clock.Height);
  }
  if (!build.empty())
    RunPrograms(build, folder,
                {{"the colour background (idle)", ""},
                 {cases[0].Name, cases[0].File},
                 {cases[1].Name, cases[1].File},
                 {cases[2].Name, cases[2].File},
                 {cases[8].Name, cases[8].File},
                 {cases[3].Name, cases[3].File}},
                quick ? 4 : 8);
  // Comes last because the loads and the watched programs read from this folder. A folder given
  // with --dir is kept, pictures included.
  if (ownFolder) std::filesystem::remove_all(folder);
  return 0;
}
