#pragma once
#include "dialogs/OptionsLayout.h"
#include "text/Font.h"
#include "platform/Form.h"
#include "platform/WindowSystem.h"

namespace dialogs {

// A dialog window of the program: framed, hidden at creation, never in the taskbar, its
// layout's place and size at the screen's factor. A place with a negative left or top is
// centred on the screen.
platform::FormLayout DialogSpec(const char* className, const DialogWindowSpec& window, platform::WindowSystem& system);

// A layout's font and box at the screen's factor: the layouts are drawn for 96 dpi.
platform::Font ToFont(const FontSpec& font, int scale);
platform::Rect LayoutBox(int left, int top, int width, int height, int scale);

}  // namespace dialogs
