#pragma once
// The programs' own cut tables, so that the time tests check the data the clocks run with.
#include "core/TimeEncoding.h"
#include "programs/Tables.h"

namespace timetest {

// Lumatick: hour in binary, then the four minute and second digits in BCD.
inline const core::CutTable& BcdCuts() { return programs::LumatickTable.Cuts; }

// Lumatick2 and Lumatick3: hours, minutes and seconds in plain binary.
inline const core::CutTable& BinaryCuts() { return programs::Lumatick2Table.Cuts; }

}  // namespace timetest
