#pragma once
#include <cstdint>

namespace core {

// The settings that choose a kind, not an amount. Each is held as its stored number, so a value
// the programs never write (read from a hand-edited store) is kept and written back as it was;
// the code names only the kinds it knows and treats any other as the places that use it say.

// The hour mode: which time text the lamps show.
enum class HourMode : std::int32_t { Twelve = 3, TwentyFour = 4 };

// The stacking mode, in the order of the options window's "Z Order" choices.
enum class StackingMode : std::int32_t { Top = 0, Normal = 1, Bottom = 2 };

// The background mode, in the order of the options window's "Background" choices.
enum class BackgroundMode : std::int32_t { Colour = 0, Picture = 1, DesktopCopy = 2 };

// The set-up and the options window take any hour mode but 12-hour as 24-hour.
constexpr HourMode KnownHourMode(HourMode mode) {
  return mode == HourMode::Twelve ? mode : HourMode::TwentyFour;
}

// The stored number of a kind, and the kind of a stored number: used where the store is read and
// written, and where a list of choices in that order is read or set.
template <typename Kind>
constexpr std::int32_t NumberOf(Kind kind) {
  return static_cast<std::int32_t>(kind);
}
template <typename Kind>
constexpr Kind KindOf(std::int32_t number) {
  return static_cast<Kind>(number);
}

}  // namespace core
