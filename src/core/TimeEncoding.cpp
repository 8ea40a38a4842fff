#include "core/TimeEncoding.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace core {

namespace {

// The piece of text at a 1-based position, cut to what the text holds.
std::string Piece(const std::string& text, const Cut& cut) {
  if (cut.Position < 1 || cut.Length < 1) return {};
  const auto start = static_cast<std::size_t>(cut.Position - 1);
  if (start >= text.size()) return {};
  return text.substr(start, static_cast<std::size_t>(cut.Length));
}

// A piece that is not all decimal digits, or does not fit, reads as 0.
std::int32_t ReadNumber(const std::string& piece) {
  if (piece.empty()) return 0;
  std::int64_t value = 0;
  for (const char c : piece) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<std::int32_t>(value);
}

// The character at a 0-based position, or -1 past the end (the empty text of the original).
int CharAt(const std::string& text, std::size_t position) {
  return position < text.size() ? static_cast<unsigned char>(text[position]) : -1;
}

}  // namespace

std::string BitText(std::int32_t n) {
  std::string text(32, '0');
  if (n < 0) return text;
  for (int p = 0; p < 31; ++p) {
    if ((n >> p) & 1) text[static_cast<std::size_t>(31 - p)] = '1';
  }
  return text;
}

std::string MakeLampPattern(const CutTable& cuts, const std::string& time12, const std::string& time24,
                            HourMode hourMode) {
  const bool from24 = hourMode == HourMode::TwentyFour;
  const std::string& source = from24 ? time24 : time12;
  const std::vector<Cut>& pieces = from24 ? cuts.From24 : (time12.size() == 10 ? cuts.From12Short : cuts.From12Long);
  const int kept = std::clamp(from24 ? cuts.Bits24 : cuts.Bits12, 0, 32);

  std::string pattern;
  pattern.reserve(pieces.size() * static_cast<std::size_t>(kept));
  for (const Cut& cut : pieces) {
    pattern.append(BitText(ReadNumber(Piece(source, cut))), static_cast<std::size_t>(32 - kept));
  }
  return pattern;
}

std::vector<Lamp> ChangedLamps(const std::string& prev, const std::string& next, int columns, int highestRow,
                               bool leastTop) {
  std::vector<Lamp> changed;
  if (columns < 1 || highestRow < 0) return changed;
  std::size_t k = 0;
  for (int column = 0; column < columns; ++column) {
    for (int step = 0; step <= highestRow; ++step, ++k) {
      const int row = leastTop ? highestRow - step : step;
      if (CharAt(prev, k) != CharAt(next, k)) changed.push_back(Lamp{column, row, CharAt(next, k) == '1'});
    }
  }
  return changed;
}

}  // namespace core
