#pragma once

namespace face {

// How a program lays its lamps out.
enum class LayoutKind {
  Bcd,     // one window, five columns with half-cell gaps between hour, minutes and seconds
  Binary,  // one window, three columns side by side
  Strips,  // one window per column, upright or lying
};

// The face part of a program's table.
struct FaceLayout {
  LayoutKind Kind;
  int Columns;             // columns the tick and the lamp pass use
  int MatrixColumns;       // bounds of LampStates
  int MatrixRows;
  bool RowsFromMilitary;   // highest row is Military (3 or 4); otherwise MatrixRows - 1
  int HiddenColumnsFrom;   // columns from here are not drawn while Seconds is off; -1: always drawn
  bool HasPmLamp;
  int PmTenthsSecondsOn;   // PM lamp multiplier m, in tenths
  int PmTenthsSecondsOff;
  bool HasColonDots;       // blinking colon dots, with their own one-second timer
  int WidthTenths[2][2];   // client width in tenths of S, by [Seconds][PMLite]
  int HeightTenths12;      // client height in tenths of S, Military 3
  int HeightTenths24;      // ... otherwise
  bool HasDigitalStrip;    // the time as text above the lamps while UpperDisplay is set
};

// The digital strip's height.
inline constexpr int StripPanelHeight = 17;
// The face picture of the one-window programs.
inline constexpr int FacePictureSide = 275;

}  // namespace face
