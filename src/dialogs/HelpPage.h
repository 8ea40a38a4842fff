#pragma once
#include <string>

#include "platform/WindowSystem.h"

namespace dialogs {

// The message for a help page that could not be shown.
std::string HelpFailureText(const std::string& page);

// Opens a help page at an anchor in the desktop's viewer. The viewer's end is awaited through
// the event loop; when it fails (no viewer installed, say) the message names the page. False
// when the viewer could not even be started.
bool OpenHelpPage(platform::WindowSystem& system, const std::string& page, const std::string& anchor);

}  // namespace dialogs
