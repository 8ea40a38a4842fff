// The values of the BCD clock, which the binary clock shares less the strip and the colon dots,
// and the cut positions of the binary and strip clocks.
#include "programs/Values.h"

#include <algorithm>

namespace programs {

using core::Held;
using core::SettingId;

// The first eight rows must stay first and in this order, since LeadingReads hands them out by
// count. The header declares 27 rows, so adding or removing one here without changing it there
// does not compile. Top and Left are held as text and converted when the clock window is placed;
// if the stored text is no number, ClockModel converts the default given here instead, so that
// default must itself be a number.
const core::ReadSpec LumatickReads[] = {
    {"OnTop", "1", SettingId::OnTop, Held::Number},
    {"Backgrnd", "clBlack", SettingId::Backgrnd, Held::Colour},
    {"LedOnIn", "clRed", SettingId::LedOnIn, Held::Colour},
    {"LedOnOut", "clMaroon", SettingId::LedOnOut, Held::Colour},
    {"LedOffIn", "$00000055", SettingId::LedOffIn, Held::Colour},
    {"LedOffOut", "$11111122", SettingId::LedOffOut, Held::Colour},
    {"HighLightOn", "clWhite", SettingId::HighLightOn, Held::Colour},
    {"HighLightOff", "clSilver", SettingId::HighLightOff, Held::Colour},
    {"Top", "135", SettingId::Top, Held::Text},
    {"Left", "280", SettingId::Left, Held::Text},
    {"LEDSize", "16", SettingId::LEDSize, Held::Number},
    {"IWide", "136", SettingId::IWide, Held::Number},
    {"IHigh", "72", SettingId::IHigh, Held::Number},
    {"CWide", "136", SettingId::CWide, Held::Number},
    {"CHigh", "72", SettingId::CHigh, Held::Number},
    {"Moveable", "true", SettingId::Moveable, Held::FlagText},
    {"UpperDisplay", "true", SettingId::UpperDisplay, Held::FlagTextAndIfTrue},
    {"Colons", "true", SettingId::Colons, Held::FlagText},
    {"Seconds", "true", SettingId::Seconds, Held::FlagText},
    {"PMLite", "true", SettingId::PMLite, Held::FlagText},
    {"Back", "0", SettingId::Back, Held::Number},
    {"Picture", "", SettingId::Picture, Held::Text},
    {"DriveStr", "", SettingId::DriveStr, Held::Text},
    {"DirectoryStr", "", SettingId::DirectoryStr, Held::Text},
    {"Military", "3", SettingId::Military, Held::Number},
    {"LeastTop", "false", SettingId::LeastTop, Held::FlagIfTrue},
    {"Hide", "false", SettingId::Hide, Held::FlagIfTrue},
};

// Holds the same 27 settings as the read list, but LeastTop and Hide come before Back here and
// last there, so rows of the two lists pair up by Id and not by position. LeadingWrites takes the
// first eight by count.
const core::WriteSpec LumatickWrites[] = {
    {"OnTop", SettingId::OnTop},
    {"Backgrnd", SettingId::Backgrnd},
    {"LEDOnIn", SettingId::LedOnIn},
    {"LEDOnOut", SettingId::LedOnOut},
    {"LEDOffIn", SettingId::LedOffIn},
    {"LEDOffOut", SettingId::LedOffOut},
    {"HighLightOn", SettingId::HighLightOn},
    {"HighLightOff", SettingId::HighLightOff},
    {"Top", SettingId::Top},
    {"Left", SettingId::Left},
    {"LEDSize", SettingId::LEDSize},
    {"IWide", SettingId::IWide},
    {"IHigh", SettingId::IHigh, 17},
    {"CWide", SettingId::CWide},
    {"CHigh", SettingId::CHigh, 17},
    {"Moveable", SettingId::Moveable},
    {"UpperDisplay", SettingId::UpperDisplay},
    {"Colons", SettingId::Colons},
    {"Seconds", SettingId::Seconds},
    {"PMLite", SettingId::PMLite},
    {"LeastTop", SettingId::LeastTop},
    {"Hide", SettingId::Hide},
    {"Back", SettingId::Back},
    {"Picture", SettingId::Picture},
    {"DriveStr", SettingId::DriveStr},
    {"DirectoryStr", SettingId::DirectoryStr},
    {"Military", SettingId::Military},
};


namespace {

// Copies the rows whose Id is not among those in left, the ones to leave out, and keeps their
// order. An Id that the table lacks has no effect. Callers must name Entry, because it cannot be
// deduced from a plain array passed as a span.
template <typename Entry>
std::vector<Entry> Without(std::span<const Entry> table, std::initializer_list<SettingId> left) {
  std::vector<Entry> result;
  for (const Entry& entry : table)
    if (std::find(left.begin(), left.end(), entry.Id) == left.end()) result.push_back(entry);
  return result;
}

}  // namespace

std::span<const core::ReadSpec> BinaryClockReads() {
  // The span returned does not own its rows, so the vector is static and lives on after the call.
  // It is built at the first call, which lets another file's table ask for it during its own
  // initialisation. Two of the 27 rows drop out, leaving 25.
  static const std::vector<core::ReadSpec> reads =
      Without<core::ReadSpec>(LumatickReads, {SettingId::UpperDisplay, SettingId::Colons});
  return reads;
}

std::span<const core::WriteSpec> BinaryClockWrites() {
  // Leaves out the same two settings as the read list; the lists must agree, or a setting would be
  // written without being read, or read without being written. Rows are copied whole, so the third
  // value of IHigh and CHigh stays.
  static const std::vector<core::WriteSpec> writes =
      Without<core::WriteSpec>(LumatickWrites, {SettingId::UpperDisplay, SettingId::Colons});
  return writes;
}

const core::CutTable& BinaryCuts() {
  // A 12-hour text is cut by the length of its hour: "9:05:30 PM" uses From12Short and gives "9",
  // "05" and "30", while "12:05:30 PM" needs From12Long, as its minutes start at 4 and not 3.
  // Static, because callers get a reference.
  static const core::CutTable cuts{.Bits12 = 6,
                                   .Bits24 = 6,
                                   .From24 = {{1, 2}, {4, 2}, {7, 2}},
                                   .From12Short = {{1, 1}, {3, 2}, {6, 2}},
                                   .From12Long = {{1, 2}, {4, 2}, {7, 2}}};
  return cuts;
}

}  // namespace programs
