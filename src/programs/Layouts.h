#pragma once
#include "dialogs/OptionsLayout.h"
#include "shell/ProgramTable.h"

namespace programs {

extern const dialogs::OptionsLayout LumatickOptions;
extern const dialogs::OptionsLayout Lumatick2Options;
extern const dialogs::OptionsLayout Lumatick3Options;

// The options window layout of the program that a table describes.
const dialogs::OptionsLayout& OptionsLayoutFor(const shell::ProgramTable& table);

}  // namespace programs
