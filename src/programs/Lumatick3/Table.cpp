// The strip lamp clock: hours, minutes and seconds as three strip windows of six lamps.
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
    {"Left", "20", SettingId::Left, Held::Text},
    {"Top2", "135", SettingId::Top2, Held::Number},
    {"Left2", "100", SettingId::Left2, Held::Number},
    {"Top3", "135", SettingId::Top3, Held::Number},
    {"Left3", "180", SettingId::Left3, Held::Number},
    {"LEDSize", "16", SettingId::LEDSize, Held::Number},
    {"IWide", "136", SettingId::IWide, Held::Number},
    {"IHigh", "72", SettingId::IHigh, Held::Number},
    {"CWide", "136", SettingId::CWide, Held::Number},
    {"CHigh", "72", SettingId::CHigh, Held::Number},
    {"Back", "0", SettingId::Back, Held::Number},
    {"Picture", "", SettingId::Picture, Held::Text},
    {"DriveStr", "", SettingId::DriveStr, Held::Text},
    {"DirectoryStr", "", SettingId::DirectoryStr, Held::Text},
    {"Military", "3", SettingId::Military, Held::Number},
    {"LeastTop", "false", SettingId::LeastTop, Held::FlagIfTrue},
    {"Hide", "false", SettingId::Hide, Held::FlagIfTrue},
    {"Moveable", "true", SettingId::Moveable, Held::FlagIfTrue},
    {"Seconds", "true", SettingId::Seconds, Held::FlagIfTrue},
    {"Vertical", "true", SettingId::Vertical, Held::FlagIfTrue},
    {"SmallFont", "false", SettingId::SmallFont, Held::FlagIfTrue},
};

// Write order.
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
    {"Top2", SettingId::Top2},
    {"Left2", SettingId::Left2},
    {"Top3", SettingId::Top3},
    {"Left3", SettingId::Left3},
    {"LEDSize", SettingId::LEDSize},
    {"IWide", SettingId::IWide},
    {"IHigh", SettingId::IHigh},
    {"CWide", SettingId::CWide},
    {"CHigh", SettingId::CHigh},
    {"Moveable", SettingId::Moveable},
    {"Seconds", SettingId::Seconds},
    {"Vertical", SettingId::Vertical},
    {"LeastTop", SettingId::LeastTop},
    {"Hide", SettingId::Hide},
    {"SmallFont", SettingId::SmallFont},
    {"Back", SettingId::Back},
    {"Picture", SettingId::Picture},
    {"DriveStr", SettingId::DriveStr},
    {"DirectoryStr", SettingId::DirectoryStr},
    {"Military", SettingId::Military},
};

// Each row ties a strip window to the two settings that hold its place. They are pointers to
// members because this table is a compile-time constant while the settings are filled at run time.
// Form2 must stay with Top2 and Left2, and Form3 with Top3 and Left3, or the two windows would
// trade places. The first strip is the clock window itself and has no row here: its Top and Left
// are held as text and applied by ClockModel::PlaceClockWindow. With the defaults above, the three
// stand at the same top, 135, with lefts of 20, 100 and 180, so 80 apart.
constexpr shell::StripPlace Strips[] = {
    {{"Form2", "Stripwick", 201, 147, 104, 7, true}, &core::Settings::Top2, &core::Settings::Left2},
    {{"Form3", "Stripwick", 201, 183, 104, 7, true}, &core::Settings::Top3, &core::Settings::Left3},
};

}  // namespace

// Cuts are pairs of a start, counted from 1, and a length in the time text. "13:45:30" gives "13"
// at 1, "45" at 4 and "30" at 7; a 12-hour text with a one-digit hour, "1:45:30 PM", is a
// character shorter, so its cuts are 1, 3 and 6. Six bits reach 63, enough for 59, and match the
// six matrix rows; the three columns are hours, minutes and seconds. ClockModel throws for a lamp
// outside this 3 x 6 matrix, so bits, columns and rows must change together. Without colon dots it
// makes no second timer, and without a PM lamp Tick skips SetPm.
const shell::ProgramTable Lumatick3Table{
    .Name = "Lumatick3",
    .Key = "Software\\Kestrune\\Lumatick3",
    .Title = "Lumatick3",
    .Reads = Reads,
    .Writes = Writes,
    .Cuts = {.Bits12 = 6,
             .Bits24 = 6,
             .From24 = {{1, 2}, {4, 2}, {7, 2}},
             .From12Short = {{1, 1}, {3, 2}, {6, 2}},
             .From12Long = {{1, 2}, {4, 2}, {7, 2}}},
    .Face = {.Kind = face::LayoutKind::Strips,
             .Columns = 3,
             .MatrixColumns = 3,
             .MatrixRows = 6,
             .RowsFromMilitary = false,
             .HiddenColumnsFrom = -1,
             .HasPmLamp = false,
             .PmTenthsSecondsOn = 0,
             .PmTenthsSecondsOff = 0,
             .HasColonDots = false,
             .WidthTenths = {{12, 12}, {12, 12}},
             .HeightTenths12 = 62,
             .HeightTenths24 = 62,
             .HasDigitalStrip = false},
    .ClockWindow = {"Form1", "Stripwick", 200, 111, 104, 7, false},
    .StripWindows = Strips,
};

}  // namespace programs
