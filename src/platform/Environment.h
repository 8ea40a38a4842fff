#pragma once
#include <string>

namespace platform {

// The directory of the running program's own file (from /proc/self/exe), without a trailing '/'.
std::string OwnDirectory();

// Opens a help page at an anchor with xdg-open, started from an argument vector (no shell).
// False when it could not be started.
bool OpenHelp(const std::string& htmlPath, const std::string& anchor);

}  // namespace platform
