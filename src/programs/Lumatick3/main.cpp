/*
 * Runs the strip lamp clock by passing its table to the shared desktop start-up, whose result is
 * the exit status.
 */
#include "programs/DesktopMain.h"
#include "programs/Tables.h"

int main(int argc, char** argv) { return programs::DesktopMain(programs::Lumatick3Table, argc, argv); }
