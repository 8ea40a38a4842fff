/*
 * Gives the options windows one set of colours and fonts, so that the same kind of control looks
 * alike in each layout that uses them. The constants are inline constexpr, so several source files
 * can include them without duplicate definitions and use them in compile-time control tables.
 */
#pragma once
// Fonts and colours that the options windows' layouts share.
#include "dialogs/OptionsLayout.h"

namespace programs::options {

// Green is the middle byte: 0x40 is 64 of 255, a quarter of full strength. DarkPurple has the same
// strength in the two outer bytes, red and blue.
inline constexpr core::Color DarkGreen = 0x00004000;
inline constexpr core::Color DarkPurple = 0x00400040;

// Empty braces keep all of FontSpec's defaults; the fonts below change just the fields they name.
inline constexpr dialogs::FontSpec Plain{};
inline constexpr dialogs::FontSpec Aqua{.Color = core::clAqua};
inline constexpr dialogs::FontSpec White{.Color = core::clWhite};
inline constexpr dialogs::FontSpec Yellow{.Color = core::clYellow};
inline constexpr dialogs::FontSpec Lime{.Color = core::clLime};
inline constexpr dialogs::FontSpec Fuchsia{.Color = core::clFuchsia};
// PixelHeight agrees with Size taken as points at 96 dpi: 7 * 96 / 72 = 9.3, cut to 9. BoldHelp
// follows the same rule, 10 giving 13, so change both numbers together.
inline constexpr dialogs::FontSpec SmallSerifYellow{.Face = platform::SerifFont, .PixelHeight = 9, .Size = 7,
                                                    .Color = core::clYellow};
inline constexpr dialogs::FontSpec BoldRed{.Color = core::clRed, .Bold = true};
inline constexpr dialogs::FontSpec Red{.Color = core::clRed};
inline constexpr dialogs::FontSpec BoldHelp{.PixelHeight = 13, .Size = 10, .Bold = true};

}  // namespace programs::options
