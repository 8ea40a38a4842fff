#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace core {

// A number or colour text that does not convert.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Plain decimal, '-' when negative.
std::string NumberToText(std::int32_t value);
// Leading spaces, then '$' and hex digits (32 bits, $80000000.. negative) or an optional sign
// and decimal digits in the 32-bit range; nothing may follow. Throws ConvertError otherwise,
// with a message naming the text ("'4.5' is not a valid integer value").
std::int32_t TextToNumber(const std::string& text);

}  // namespace core
