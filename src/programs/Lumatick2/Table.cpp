// The binary lamp clock: hours, minutes and seconds as plain binary columns, and a PM lamp.
#include "programs/Tables.h"
#include "programs/Values.h"

namespace programs {

const shell::ProgramTable Lumatick2Table{
    .Name = "Lumatick2",
    .Key = "Software\\Kestrune\\Lumatick2",
    .Title = "Lumatick",
    .Reads = BinaryClockReads(),
    .Writes = BinaryClockWrites(),
    .Cuts = BinaryCuts(),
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
             .HeightAddsStrip = false,
             .FixedPicture = true},
    .TickInterval = 250,
    .ColonTimer = false,
    .SetupOnActivate = false,
    .StripPanel = true,
    .DigitalStrip = false,
    .RepaintOnClearRelease = true,
    .ClockWindow = {"Form1", "Lumatick", 280, 135, 67, 99, true},
    .StripWindows = {},
};

}  // namespace programs
