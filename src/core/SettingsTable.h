#pragma once
#include <span>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "core/Store.h"

namespace core {

enum class SettingId {
  OnTop, Backgrnd, LedOnIn, LedOnOut, LedOffIn, LedOffOut, HighLightOn, HighLightOff,
  Top, Left, Top2, Left2, Top3, Left3, LEDSize, IWide, IHigh, CWide, CHigh,
  Moveable, UpperDisplay, Colons, Seconds, PMLite, Back, Picture, DriveStr, DirectoryStr,
  Military, LeastTop, Hide, Vertical, SmallFont
};

// How a stored text is held.
enum class Held {
  Number,        // number text
  Colour,        // colour text
  Text,          // as read (Picture, DriveStr, DirectoryStr; Top and Left until placed)
  FlagIfTrue,    // on only when exactly "true"
  FlagText,      // text kept; the flag (on unless exactly "false") is set later
  FlagTextAndIfTrue,  // text kept, and the flag set now: on only when exactly "true"
};

struct ReadSpec {
  const char* Name;
  const char* Default;
  SettingId Id;
  Held How;
};

// Written in table order. Flags are written from the flag as "true"/"false", Text from the text,
// numbers and colours from their value; Add is added to a number before it is written.
struct WriteSpec {
  const char* Name;
  SettingId Id;
  int Add = 0;
};

// Reads every value of the table in order, from one reading of the store. A value that does not
// convert gets its default and the rest is still read. Returned: what the reading passed over
// (skipped lines), then the messages of such values; empty when all was read and converted.
std::vector<std::string> ReadSettings(Store& store, const std::string& key, std::span<const ReadSpec> table,
                                      Settings& settings);
// Writes every value of the table in order, in one pass. Throws StoreError when it cannot.
void WriteSettings(Store& store, const std::string& key, std::span<const WriteSpec> table,
                   const Settings& settings);

}  // namespace core
