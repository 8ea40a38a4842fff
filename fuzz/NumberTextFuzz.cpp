// TextToNumber against an oracle built on std::from_chars, and NumberToText read back.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/NumberText.h"
#include "FuzzCheck.h"

using namespace core;

namespace {

// The syntax TextToNumber is held to: leading spaces, then $ and hex digits, or an optional sign
// and decimal digits, with nothing after them. An empty result means the text must be refused.
std::optional<std::int32_t> Oracle(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.starts_with('$')) {
    const std::string_view digits = text.substr(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value > 0xFFFFFFFFu) {
      return std::nullopt;
    }
    // The eight digits of $FFFFFFFF pass the range check and wrap to -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // from_chars takes a minus itself, so without this test +-5 would read as -5.
    if (text.starts_with('-')) return std::nullopt;
  }
  // 64 bits let 2147483648 parse, so that the range check refuses it.
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < INT32_MIN ||
      value > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> expected = Oracle(text);
  try {
    const std::int32_t value = TextToNumber(text);
    Check(expected.has_value() && *expected == value);
    Check(TextToNumber(NumberToText(value)) == value);
  } catch (const ConvertError&) {
    // A refusal is right only where the oracle refuses too.
    Check(!expected.has_value());
  }
  return 0;
}
