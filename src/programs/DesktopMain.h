#pragma once
#include "shell/ProgramTable.h"

namespace programs {

// Runs a program on the user's X display with the per-user store, after its command line; the
// exit status.
int DesktopMain(const shell::ProgramTable& table, int argc, char** argv);

}  // namespace programs
