#pragma once
#include <span>
#include <vector>

#include "core/SettingsTable.h"
#include "core/TimeEncoding.h"

namespace programs {

// Read order with defaults, and write order, of the BCD clock.
extern const core::ReadSpec LumatickReads[27];
extern const core::WriteSpec LumatickWrites[27];
// The same lists without the digital strip and the colon dots.
std::span<const core::ReadSpec> BinaryClockReads();
std::span<const core::WriteSpec> BinaryClockWrites();
// The stacking mode and the seven colours, which every program reads and writes first.
inline std::span<const core::ReadSpec> LeadingReads() { return std::span(LumatickReads).first(8); }
inline std::span<const core::WriteSpec> LeadingWrites() { return std::span(LumatickWrites).first(8); }

// Where the binary and the strip clock find hours, minutes and seconds: six bits each.
const core::CutTable& BinaryCuts();

// first followed by rest.
template <typename Entry>
std::vector<Entry> Joined(std::span<const Entry> first, std::span<const Entry> rest) {
  std::vector<Entry> joined(first.begin(), first.end());
  joined.insert(joined.end(), rest.begin(), rest.end());
  return joined;
}

}  // namespace programs
