#pragma once
#include <span>

#include "dialogs/OptionsLayout.h"
#include "shell/ProgramTable.h"

namespace programs {

extern const dialogs::OptionsLayout LumatickOptions;
// The BCD clock's controls, which the binary clock's window takes with a few changes.
std::span<const dialogs::ControlSpec> LumatickControls();
extern const dialogs::OptionsLayout Lumatick2Options;
extern const dialogs::OptionsLayout Lumatick3Options;

// The options window layout of the program that a table describes.
const dialogs::OptionsLayout& OptionsLayoutFor(const shell::ProgramTable& table);

}  // namespace programs
