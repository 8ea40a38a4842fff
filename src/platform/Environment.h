#pragma once
#include <string>

namespace platform {

// The directory of the running program's own file (from /proc/self/exe), without a trailing '/'.
std::string OwnDirectory();

// Opens a help page at an anchor with xdg-open, started from an argument vector (no shell),
// the page given as an absolute, percent-encoded file URL. False when the page is not a
// file or the viewer could not be started. The viewer runs on its own; it is reaped by the
// next OpenHelp or ReapHelpers call.
bool OpenHelp(const std::string& htmlPath, const std::string& anchor);

// Collects helpers that OpenHelp started and that have ended, without waiting.
void ReapHelpers();

}  // namespace platform
