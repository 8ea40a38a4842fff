// The BCD lamp clock: hour in binary, minute and second digits in BCD, a digital strip,
// a PM lamp and colon dots.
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

}  // namespace

// Name goes before error lines and becomes the window class, and it must differ from the names
// OptionsLayoutFor tests for. The cuts pair a start, counted from 1, with a length in the time
// text: 13:45:27 gives 13, 4, 5, 2 and 7, one piece for each of the five columns. A one-digit hour
// moves the later starts back by one, so 1:45:27 gives 1, 4, 5, 2 and 7. The hour needs 4 bits up
// to 12 (1100) and 5 up to 23 (10111). The clock window repeats the position and size defaults in
// Reads, so change both together.
const shell::ProgramTable LumatickTable{
    .Name = "Lumatick",
    .Key = "Software\\Kestrune\\Lumatick",
    .Title = "Lumatick",
    .Reads = Reads,
    .Writes = Writes,
    .Cuts = {.Bits12 = 4,
             .Bits24 = 5,
             .From24 = {{1, 2}, {4, 1}, {5, 1}, {7, 1}, {8, 1}},
             .From12Short = {{1, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}},
             .From12Long = {{1, 2}, {4, 1}, {5, 1}, {7, 1}, {8, 1}}},
    .Face = {.Kind = face::LayoutKind::Bcd,
             .Columns = 5,
             .MatrixColumns = 6,
             .MatrixRows = 5,
             .RowsFromMilitary = true,
             .HiddenColumnsFrom = 3,
             .HasPmLamp = true,
             .PmTenthsSecondsOn = 60,
             .PmTenthsSecondsOff = 35,
             .HasColonDots = true,
             .WidthTenths = {{45, 65}, {70, 85}},
             .HeightTenths12 = 45,
             .HeightTenths24 = 55,
             .HasDigitalStrip = true},
    .ClockWindow = {"Form1", "Lumatick", 280, 135, 136, 72, true},
    .StripWindows = {},
};

}  // namespace programs
