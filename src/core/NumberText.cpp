/*
 * Converts 32-bit integers to decimal text and strictly back from decimal or '$' hex. Parsing
 * gathers digits in 64 bits and checks the range after each one, so overlong input throws
 * ConvertError instead of wrapping.
 */
#include "core/NumberText.h"

#include <cstddef>

#include "core/Ascii.h"

namespace core {

namespace {

[[noreturn]] void Fail(const std::string& text) {
  throw ConvertError("'" + text + "' is not a valid integer value");
}

}  // namespace

std::string NumberToText(std::int32_t value) { return std::to_string(value); }

std::int32_t TextToNumber(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at == text.size()) Fail(text);

  if (text[at] == '$') {
    ++at;
    if (at == text.size()) Fail(text);
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
      const int digit = HexDigit(text[at]);
      if (digit < 0) Fail(text);
      value = value * 16 + static_cast<std::uint64_t>(digit);
      if (value > 0xFFFFFFFFu) Fail(text);
    }
    // $80000000..$FFFFFFFF are the negative numbers with the same bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }

  bool negative = false;
  // The '$' test is already past, so "-$5" fails at its '$'.
  if (text[at] == '-' || text[at] == '+') {
    negative = text[at] == '-';
    ++at;
  }
  if (at == text.size()) Fail(text);
  // The negative side reaches one further: "-2147483648" passes, "2147483648" throws.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') Fail(text);
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > limit) Fail(text);
  }
  // Negated in 64 bits, because 2147483648 has no positive 32-bit signed form.
  const auto wide = static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(negative ? -wide : wide);
}

}  // namespace core
