#pragma once
#include <cstdint>

#include "core/Color.h"

namespace platform {

// The RGB (0x00RRGGBB) that a colour value draws as. System colours come from a fixed
// table of the classic default desktop colours; an index past the table, and clNone, draw black.
std::uint32_t ToRgb(core::Color color);

}  // namespace platform
