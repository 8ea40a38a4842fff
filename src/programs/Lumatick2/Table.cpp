// The binary lamp clock: hours, minutes and seconds as plain binary columns, and a PM lamp.
#include "programs/Tables.h"

namespace programs {

namespace {

using core::Held;
using core::SettingId;

// Read order with the defaults of a new installation.
constexpr core::ReadSpec Reads[] = {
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

// Write order; IHigh and CHigh are written 17 larger than they are.
constexpr core::WriteSpec Writes[] = {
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

}  // namespace

// Title is the same as the BCD clock's, but Name and Key are not: Name leads OptionsLayoutFor to
// Lumatick2Options, and Key is what the settings path is made from. The cuts take whole numbers,
// one per column: 13:45:27 gives 13, 45 and 27, and 1:45:27 gives 1, 45 and 27 through the short
// form. Six bits are needed in both hour modes because minutes and seconds reach 59 (111011).
// Counted from 0, column 2 is the seconds, where HiddenColumnsFrom points. Reads has no
// UpperDisplay or Colons, in step with the strip and colon dots being off here.
const shell::ProgramTable Lumatick2Table{
    .Name = "Lumatick2",
    .Key = "Software\\Kestrune\\Lumatick2",
    .Title = "Lumatick",
    .Reads = Reads,
    .Writes = Writes,
    .Cuts = {.Bits12 = 6,
             .Bits24 = 6,
             .From24 = {{1, 2}, {4, 2}, {7, 2}},
             .From12Short = {{1, 1}, {3, 2}, {6, 2}},
             .From12Long = {{1, 2}, {4, 2}, {7, 2}}},
    .Face = {.Kind = face::LayoutKind::Binary,
             .Columns = 3,
             .MatrixColumns = 3,
             .MatrixRows = 6,
             .RowsFromMilitary = false,
             .HiddenColumnsFrom = 2,
             .HasPmLamp = true,
             .PmTenthsSecondsOn = 20,
             .PmTenthsSecondsOff = 10,
             .HasColonDots = false,
             .WidthTenths = {{22, 33}, {33, 42}},
             .HeightTenths12 = 62,
             .HeightTenths24 = 62,
             .HasDigitalStrip = false},
    .ClockWindow = {"Form1", "Lumatick", 280, 135, 67, 99, true},
    .StripWindows = {},
};

}  // namespace programs
