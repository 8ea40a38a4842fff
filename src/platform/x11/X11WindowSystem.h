#pragma once
#include <memory>
#include <string>

#include "core/Clock.h"
#include "platform/WindowSystem.h"

namespace platform {

// The real desktop backend. Opens the display named by DISPLAY; throws std::runtime_error when
// there is none. programName is the title of message boxes and the fallback WM_CLASS instance.
std::unique_ptr<WindowSystem> CreateX11WindowSystem(const std::string& programName, const core::Clock& clock);

}  // namespace platform
