#pragma once
// The whole factor the program is drawn at on a high-density screen, and the conversions of
// unscaled sizes (settings, layouts, fonts) into the pixels of that screen.
#include <optional>
#include <string_view>

#include "picture/Geometry.h"
#include "text/Font.h"

namespace platform {

// Factors above this are refused on the command line and held as this from the desktop.
inline constexpr int MaxScale = 8;
// The density that factor 1 stands for.
inline constexpr int BaseDpi = 96;

// A factor given as text (the command line, GDK_SCALE): a whole number from 1 to MaxScale.
std::optional<int> ScaleFromText(std::string_view text);
// The Xft.dpi value of an X resource text (the RESOURCE_MANAGER of the root window), when it
// holds a positive number.
std::optional<double> XftDpiIn(std::string_view resources);
// The factor: the command line's, else GDK_SCALE's where it is a valid factor, else the whole
// part of Xft.dpi / 96 (144 dpi is still 1), at least 1; 1 when nothing is set.
int ScaleFactor(std::optional<int> commandLine, const char* gdkScale, std::optional<double> xftDpi);

// A rectangle, size or length of an unscaled layout at factor n.
constexpr Rect Scaled(const Rect& rect, int n) {
  return Rect{rect.Left * n, rect.Top * n, rect.Right * n, rect.Bottom * n};
}
// A font of an unscaled layout at factor n: its pixel size n times, rendered at that size.
Font ScaledFont(const Font& font, int n);

}  // namespace platform
