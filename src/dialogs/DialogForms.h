#pragma once
#include "dialogs/OptionsLayout.h"
#include "text/Font.h"
#include "platform/Form.h"
#include "platform/WindowSystem.h"

namespace dialogs {

// A dialog window of the program: framed, hidden at creation, never in the taskbar.
// A place with a negative left or top is centred on the screen.
platform::FormSpec DialogSpec(const char* className, const DialogWindowSpec& window, platform::WindowSystem& system);

platform::Font ToFont(const FontSpec& font);

}  // namespace dialogs
