#pragma once
#include <cstdlib>

// A property a fuzz target asserts: a broken one ends the run, so libFuzzer keeps the input.
inline void Check(bool condition) {
  if (!condition) std::abort();
}
