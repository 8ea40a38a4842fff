/*
 * Starts the desktop program with the BCD lamp clock's table.
 */
#include "programs/DesktopMain.h"
#include "programs/Tables.h"

int main() { return programs::DesktopMain(programs::LumatickTable); }
