#pragma once
#include <span>
#include <vector>

#include "core/SettingsTable.h"

namespace programs {

// Read order with defaults, and write order, of the BCD clock.
extern const core::ReadSpec LumatickReads[27];
extern const core::WriteSpec LumatickWrites[27];
// The same lists without the digital strip and the colon dots.
std::span<const core::ReadSpec> BinaryClockReads();
std::span<const core::WriteSpec> BinaryClockWrites();

}  // namespace programs
