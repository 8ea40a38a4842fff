#pragma once
#include <cstdint>

#include "core/Color.h"

namespace platform {

// The system colour of a window's and a button's surface, where no control or picture paints.
inline constexpr core::Color SurfaceColor = core::clBtnFace;

// The RGB (0x00RRGGBB) that a colour value draws as. System colours come from a fixed
// table of the classic default desktop colours; an index past the table, and clNone, draw black.
std::uint32_t ToRgb(core::Color color);

}  // namespace platform
