#pragma once
#include <memory>
#include <string>

#include "core/Clock.h"
#include "platform/WindowSystem.h"

namespace platform {

// The real desktop backend. Opens the display named by DISPLAY; throws std::runtime_error when
// there is none. programName is the WM_CLASS of every window; title heads message boxes and
// the toolkit's dialogs (the application title).
std::unique_ptr<WindowSystem> CreateX11WindowSystem(const std::string& programName, const std::string& title,
                                                    const core::Clock& clock);

}  // namespace platform
