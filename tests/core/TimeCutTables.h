#pragma once
#include "core/TimeEncoding.h"

namespace timetest {

// Lumatick: hour in binary, then the four minute and second digits in BCD.
inline core::CutTable BcdCuts() {
  return core::CutTable{
      4,
      5,
      {{1, 2}, {4, 1}, {5, 1}, {7, 1}, {8, 1}},
      {{1, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}},
      {{1, 2}, {4, 1}, {5, 1}, {7, 1}, {8, 1}},
  };
}

// Lumatick2 and Lumatick3: hours, minutes and seconds in plain binary.
inline core::CutTable BinaryCuts() {
  return core::CutTable{
      6,
      6,
      {{1, 2}, {4, 2}, {7, 2}},
      {{1, 1}, {3, 2}, {6, 2}},
      {{1, 2}, {4, 2}, {7, 2}},
  };
}

}  // namespace timetest
