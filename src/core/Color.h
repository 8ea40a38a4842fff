/*
 * Holds colours as plain 32-bit numbers with named constants, so that a literal colour, a system
 * colour index and the absence of a colour all fit one type.
 */
#pragma once
#include <cstdint>

namespace core {

// $00BBGGRR; $80000000 + n is system colour n; $1FFFFFFF is "no colour".
using Color = std::uint32_t;

inline constexpr Color clBlack = 0x00000000;
inline constexpr Color clMaroon = 0x00000080;
inline constexpr Color clGreen = 0x00008000;
inline constexpr Color clOlive = 0x00008080;
inline constexpr Color clNavy = 0x00800000;
inline constexpr Color clPurple = 0x00800080;
inline constexpr Color clTeal = 0x00808000;
inline constexpr Color clGray = 0x00808080;
inline constexpr Color clSilver = 0x00C0C0C0;
// Red is the low byte, so this is red and 0x00FF0000 is blue, the reverse of RRGGBB notation.
inline constexpr Color clRed = 0x000000FF;
inline constexpr Color clLime = 0x0000FF00;
inline constexpr Color clYellow = 0x0000FFFF;
inline constexpr Color clBlue = 0x00FF0000;
inline constexpr Color clFuchsia = 0x00FF00FF;
inline constexpr Color clAqua = 0x00FFFF00;
inline constexpr Color clWhite = 0x00FFFFFF;
inline constexpr Color clNone = 0x1FFFFFFF;
inline constexpr Color SystemColorBase = 0x80000000;
inline constexpr Color clBtnFace = SystemColorBase + 15;

}  // namespace core
