#pragma once
#include <memory>

#include "shell/ClockModel.h"

namespace shell {

// The kind of clock that shows the program's face: the strip clock for a strip layout, the
// one-window clock for the others.
std::unique_ptr<ClockModel> MakeClock(const ProgramTable& table, platform::WindowSystem& system, core::Store& store);

}  // namespace shell
