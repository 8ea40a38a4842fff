#pragma once
#include <string>

#include "core/Color.h"

namespace platform {

// The framework's two font families; any other name is looked up as it is, and a name that no
// font has gets the system's default face.
inline constexpr const char* SansFont = "sans-serif";
inline constexpr const char* SerifFont = "serif";

// A font as the forms describe it. Size is in points at 96 DPI; a non-zero
// PixelHeight (character height) takes precedence, as a negative font height does.
struct Font {
  std::string Name = SansFont;
  int Size = 8;
  int PixelHeight = 0;
  core::Color Color = core::clBlack;
  bool Bold = false;
  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace platform
