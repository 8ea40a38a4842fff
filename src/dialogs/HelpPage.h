#pragma once
#include <optional>
#include <string>

#include "platform/WindowSystem.h"

namespace dialogs {

// What kept a help page from being shown.
enum class HelpFault {
  PageMissing,      // the page is not there
  NoViewerProgram,  // xdg-open is not installed
  NoWebProgram,     // xdg-open found no program that shows web pages
  ViewerFailed,     // the viewer started and failed
};

// The message for a help page that could not be shown: the page, and what is missing.
std::string HelpFailureText(const std::string& page, HelpFault fault);

// The fault an ended xdg-open reports with its wait status; nothing when it succeeded.
std::optional<HelpFault> ViewerOutcome(int waitStatus);

// Opens a help page at an anchor in the desktop's viewer, and reports any failure in a message.
// The viewer's end is awaited through the event loop. False when no viewer was started.
bool OpenHelpPage(platform::WindowSystem& system, const std::string& page, const std::string& anchor);

}  // namespace dialogs
