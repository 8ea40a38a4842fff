#include "platform/SystemColors.h"

#include <array>

namespace platform {

namespace {

// The classic grey desktop scheme, indexed by system colour number (0x00RRGGBB).
constexpr std::array<std::uint32_t, 25> ClassicScheme = {
    0xC0C0C0,  // 0 scroll bar
    0x008080,  // 1 desktop background
    0x000080,  // 2 active caption
    0x808080,  // 3 inactive caption
    0xC0C0C0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x000000,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0xFFFFFF,  // 9 caption text
    0xC0C0C0,  // 10 active border
    0xC0C0C0,  // 11 inactive border
    0x808080,  // 12 application workspace
    0x000080,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xC0C0C0,  // 15 button face
    0x808080,  // 16 button shadow
    0x808080,  // 17 grey text
    0x000000,  // 18 button text
    0xC0C0C0,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x000000,  // 21 3D dark shadow
    0xDFDFDF,  // 22 3D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
};

}  // namespace

std::uint32_t ToRgb(core::Color color) {
  if (color >= core::SystemColorBase) {
    const std::uint32_t index = color - core::SystemColorBase;
    return index < ClassicScheme.size() ? ClassicScheme[index] : 0;
  }
  if (color == core::clNone) return 0;
  const std::uint32_t red = color & 0xFF;
  const std::uint32_t green = (color >> 8) & 0xFF;
  const std::uint32_t blue = (color >> 16) & 0xFF;
  return (red << 16) | (green << 8) | blue;
}

}  // namespace platform
