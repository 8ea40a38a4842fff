#pragma once
#include <cstdint>

namespace face {

// numerator / denominator (denominator > 0) to the nearest integer, halves to the even neighbour.
constexpr std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  std::int64_t remainder = numerator % denominator;
  if (remainder < 0) {
    remainder += denominator;
    --quotient;
  }
  if (2 * remainder > denominator || (2 * remainder == denominator && (quotient % 2 != 0))) ++quotient;
  return quotient;
}

// Round(tenths / 10 x s), exactly.
constexpr int RoundTenths(int tenths, int s) {
  return static_cast<int>(RoundHalfEven(static_cast<std::int64_t>(tenths) * s, 10));
}

}  // namespace face
