/*
 * Lets a program's main name its table without seeing the contents. A const object at namespace
 * scope is otherwise private to its source file, so the file that defines a table must include
 * these extern declarations for the linker to find it.
 */
#pragma once
#include "shell/ProgramTable.h"

namespace programs {

extern const shell::ProgramTable LumatickTable;
extern const shell::ProgramTable Lumatick2Table;
extern const shell::ProgramTable Lumatick3Table;

}  // namespace programs
