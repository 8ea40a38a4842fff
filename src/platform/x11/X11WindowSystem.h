#pragma once
#include <memory>
#include <optional>
#include <string>

#include "core/Clock.h"
#include "platform/WindowSystem.h"

namespace platform {

// The real desktop backend. Opens the display named by DISPLAY; throws std::runtime_error when
// there is none. programName is the WM_CLASS of every window; title heads message boxes and
// the toolkit's dialogs (the application title). scale, when given, is the factor the program is
// drawn at; else the desktop's (GDK_SCALE, Xft.dpi) is taken.
std::unique_ptr<WindowSystem> CreateX11WindowSystem(const std::string& programName, const std::string& title,
                                                    const core::Clock& clock, std::optional<int> scale);

}  // namespace platform
