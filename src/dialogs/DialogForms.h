#pragma once
#include "platform/Form.h"
#include "platform/WindowSystem.h"
#include "shell/ProgramTable.h"

namespace dialogs {

// A dialog window of the program: framed, hidden at creation, never in the taskbar.
// A place with a negative left or top is centred on the screen.
platform::FormSpec DialogSpec(const char* className, const shell::WindowPlace& place, bool toolWindow,
                              platform::WindowSystem& system);

}  // namespace dialogs
