#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/SettingKinds.h"

namespace core {

// 32 characters of '0'/'1', most significant bit first; a negative number gives all '0'.
std::string BitText(std::int32_t n);

// A piece of a time text: 1-based position of its first character, and its length.
struct Cut {
  int Position;
  int Length;
};

// Where a program finds its column numbers in the time texts, and how many bits each keeps.
struct CutTable {
  int Bits12;                   // bits kept per column in 12-hour mode
  int Bits24;                   // ... in 24-hour mode
  std::vector<Cut> From24;      // 24-hour mode: the 24-hour text
  std::vector<Cut> From12Short; // 12-hour mode, 12-hour text of length 10
  std::vector<Cut> From12Long;  // 12-hour mode, 12-hour text of any other length
};

// The lamp pattern of one clock reading: the columns' kept bits joined in column order.
std::string MakeLampPattern(const CutTable& cuts, const std::string& time12, const std::string& time24,
                            HourMode hourMode);

struct Lamp {
  int Column;
  int Row;
  bool Lit = false;  // its character in the new pattern is '1'; one past its end is dark
  friend bool operator==(const Lamp&, const Lamp&) = default;
};

// The lamps whose character differs between prev and next, with their state in next, in switching order: column by column,
// rows ascending (descending with leastTop). A position past the end of either text differs.
std::vector<Lamp> ChangedLamps(const std::string& prev, const std::string& next, int columns, int highestRow,
                               bool leastTop);

}  // namespace core
