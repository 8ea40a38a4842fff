/*
 * Finds the whole drawing factor from text sources and enlarges fonts by it. Each parser returns a
 * number or nothing, and ScaleFactor takes such optional results in order of precedence, so a
 * missing or malformed source simply gives way to the next.
 */
#include "platform/ScreenScale.h"

#include <charconv>
#include <cmath>

#include "text/FontRenderer.h"

namespace platform {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<int> ScaleFromText(std::string_view text) {
  text = Trimmed(text);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "2x" stops early at the x, and an empty text or one too
  // large for an int is an error.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (value < 1 || value > MaxScale) return std::nullopt;
  return value;
}

std::optional<double> XftDpiIn(std::string_view resources) {
  std::optional<double> dpi;
  while (!resources.empty()) {
    std::size_t end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
    std::string_view value = Trimmed(line.substr(colon + 1));
    double number = 0;
    // Not strtod: the locale's decimal comma must not change what the desktop wrote.
    auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // A line that fails here leaves an earlier good value standing; of several good lines the last
    // one wins.
    if (error == std::errc() && last == value.data() + value.size() && std::isfinite(number) && number > 0)
      dpi = number;
  }
  return dpi;
}

int ScaleFactor(std::optional<int> commandLine, const char* gdkScale, std::optional<double> xftDpi) {
  if (commandLine) return *commandLine;
  if (gdkScale)
    if (std::optional<int> scale = ScaleFromText(gdkScale)) return *scale;
  if (!xftDpi) return 1;
  const double whole = std::floor(*xftDpi / BaseDpi);
  if (whole < 1) return 1;
  // Compared while still a double, since casting a huge value to int would be undefined. 240 dpi
  // gives 2.5, so 2; 960 gives 10, held at 8.
  return whole > MaxScale ? MaxScale : static_cast<int>(whole);
}

Font ScaledFont(const Font& font, int n) {
  // Factor 1 hands the font back untouched, without setting its PixelHeight.
  if (n == 1) return font;
  Font scaled = font;
  scaled.PixelHeight = FontPixelSize(font) * n;
  return scaled;
}

}  // namespace platform
