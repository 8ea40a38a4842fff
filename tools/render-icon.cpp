// Draws a program's icon with the clock's own lamp painter and writes it as PNG files:
//   render-icon PROGRAM OUTDIR     writes OUTDIR/<n>x<n>/apps/<program>.png for each icon size
// The lamps use the program's default colours on its default background, inside a rounded
// square; outside the square the icon is transparent.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ColorText.h"
#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "face/LampPainter.h"
#include "picture/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Region.h"
#include "platform/SystemColors.h"
#include "programs/Tables.h"

namespace {

// Side lengths in pixels; each also names its folder, such as 16x16.
constexpr int IconSizes[] = {16, 32, 48, 64, 128};

// A few lamps per program, row after row ('1' lit): a binary column pair, three binary columns,
// one upright strip.
struct IconLook {
  const shell::ProgramTable* Table;
  int Columns;
  int Rows;
  // Must hold Columns x Rows characters, since DrawIcon reads it at row * Columns + column. The
  // neighbouring literals in Looks join into one string: "101" "011" "110" is nine characters.
  const char* Lit;
};

const IconLook Looks[] = {
    {&programs::LumatickTable, 3, 3, "101" "011" "110"},
    {&programs::Lumatick2Table, 3, 3, "010" "111" "001"},
    {&programs::Lumatick3Table, 1, 3, "1" "0" "1"},
};

// Looks up the setting in the program's own table and parses its default text. The fallback is
// used both when the table has no such setting and when the text is not a colour, so an icon can
// be drawn either way.
core::Color DefaultColour(const shell::ProgramTable& table, core::SettingId id, core::Color fallback) {
  for (const core::ReadSpec& description : table.Reads) {
    if (description.Id != id) continue;
    try {
      return core::TextToColor(description.Default);
    } catch (...) {
      return fallback;
    }
  }
  return fallback;
}

// Fills a square bitmap with the background and paints the lamps over it. The corners are still
// square here; WritePng cuts them.
platform::Bitmap DrawIcon(const IconLook& look, int side) {
  const shell::ProgramTable& table = *look.Table;
  using core::SettingId;
  core::Settings settings;
  settings.Backgrnd = DefaultColour(table, SettingId::Backgrnd, core::clBlack);
  settings.LedOnIn = DefaultColour(table, SettingId::LedOnIn, core::clRed);
  settings.LedOnOut = DefaultColour(table, SettingId::LedOnOut, core::clMaroon);
  settings.LedOffIn = DefaultColour(table, SettingId::LedOffIn, 0x00000055);
  settings.LedOffOut = DefaultColour(table, SettingId::LedOffOut, 0x00111122);
  settings.HighLightOn = DefaultColour(table, SettingId::HighLightOn, core::clWhite);
  settings.HighLightOff = DefaultColour(table, SettingId::HighLightOff, core::clSilver);

  platform::Bitmap bitmap(side, side, platform::ToRgb(settings.Backgrnd));
  platform::Canvas canvas(bitmap);
  // The lamps share the icon's width or height, whichever leaves smaller cells, centred.
  const int border = std::max(1, side / 16);
  // Side 16 with 3 x 3 lamps: border 1, cell (16 - 2) / 3 = 4, and left and top (16 - 12) / 2 = 2,
  // so pixels lost in the division go to the margins. With one column of three, the cell stays 4
  // and left becomes 6.
  const int cell = std::max(2, (side - 2 * border) / std::max(look.Columns, look.Rows));
  const int left = (side - cell * look.Columns) / 2;
  const int top = (side - cell * look.Rows) / 2;
  for (int row = 0; row < look.Rows; ++row) {
    for (int column = 0; column < look.Columns; ++column) {
      const bool lit = look.Lit[row * look.Columns + column] == '1';
      face::DrawLamp(canvas, platform::Point{left + column * cell, top + row * cell}, cell,
                     lit ? face::LitColors(settings) : face::DarkColors(settings));
    }
  }
  return bitmap;
}

// Expects a square bitmap, as its width serves for both directions. Returns false when the picture
// could not be stored.
bool WritePng(const platform::Bitmap& bitmap, const std::string& path) {
  const int side = bitmap.Width();
  // A quarter of the side, 4 at size 16 and 32 at size 128, so the shape looks alike at all sizes.
  const int corner = std::max(2, side / 4);
  const platform::Region shape = platform::Region::RoundRect(0, 0, side, side, corner, corner);
  std::vector<guchar> rgba(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Red is in bits 16 to 23, green in 8 to 15, blue in the lowest 8; the pixbuf wants them as
      // bytes in the order R, G, B, A.
      const std::uint32_t pixel = bitmap.Pixel(x, y);
      guchar* out = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)) * 4];
      out[0] = static_cast<guchar>(pixel >> 16);
      out[1] = static_cast<guchar>(pixel >> 8);
      out[2] = static_cast<guchar>(pixel);
      // Either opaque or fully transparent, with no smoothing along the edge.
      out[3] = shape.Contains(x, y) ? 255 : 0;
    }
  }
  // The pixbuf uses the bytes of rgba in place and gets no function to free them, so rgba must
  // stay alive and unchanged until the unref below. A row is side * 4 bytes, without padding.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, side, side, side * 4,
                                               nullptr, nullptr);
  if (pixbuf == nullptr) return false;
  GError* error = nullptr;
  // The last nullptr ends the list of save options. On failure the error belongs to the caller and
  // is freed after printing.
  const gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
  if (!saved) {
    std::fprintf(stderr, "render-icon: %s: %s\n", path.c_str(), error ? error->message : "not written");
    if (error) g_error_free(error);
  }
  g_object_unref(pixbuf);
  return saved;
}

}  // namespace

// Exits with 2 for wrong arguments or an unknown program and with 1 when a folder or picture
// cannot be written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: render-icon PROGRAM OUTDIR\n");
    return 2;
  }
  const IconLook* look = nullptr;
  for (const IconLook& candidate : Looks)
    if (std::strcmp(candidate.Table->Name, argv[1]) == 0) look = &candidate;
  if (look == nullptr) {
    std::fprintf(stderr, "render-icon: unknown program %s\n", argv[1]);
    return 2;
  }
  std::string name = look->Table->Name;
  // Taken as unsigned char because tolower is undefined for negative values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (int side : IconSizes) {
    const std::filesystem::path folder =
        std::filesystem::path(argv[2]) / (std::to_string(side) + "x" + std::to_string(side)) / "apps";
    std::error_code failed;
    // Creates missing parents too, and a folder that already exists is no error, so the tool can
    // run again over its earlier output.
    std::filesystem::create_directories(folder, failed);
    if (failed) {
      std::fprintf(stderr, "render-icon: %s: %s\n", folder.c_str(), failed.message().c_str());
      return 1;
    }
    // Stops at the first size that fails; the smaller ones written before it stay.
    if (!WritePng(DrawIcon(*look, side), (folder / (name + ".png")).string())) return 1;
  }
  return 0;
}
