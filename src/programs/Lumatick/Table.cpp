// The BCD lamp clock: hour in binary, minute and second digits in BCD, a digital strip,
// a PM lamp and colon dots.
#include "programs/Tables.h"
#include "programs/Values.h"

namespace programs {

const shell::ProgramTable LumatickTable{
    .Name = "Lumatick",
    .Key = "Software\\Kestrune\\Lumatick",
    .Title = "Lumatick",
    .Reads = LumatickReads,
    .Writes = LumatickWrites,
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
             .HeightAddsStrip = true,
             .FixedPicture = true},
    .TickInterval = 250,
    .ColonTimer = true,
    .SetupOnActivate = false,
    .StripPanel = true,
    .DigitalStrip = true,
    .RepaintOnClearRelease = true,
    .ClockWindow = {"Form1", "Lumatick", 280, 135, 136, 72, true},
    .StripWindows = {},
};

}  // namespace programs
