#pragma once
#include <string>

#include "core/Color.h"

namespace platform {

// A font as the forms describe it. Size is in points at 96 DPI; a non-zero
// PixelHeight (character height) takes precedence, as a negative font height does.
struct Font {
  std::string Name = "MS Sans Serif";
  int Size = 8;
  int PixelHeight = 0;
  core::Color Color = core::clBlack;
  bool Bold = false;
  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace platform
