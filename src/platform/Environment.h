#pragma once
#include <optional>
#include <string>

namespace platform {

// The directory of the running program's own file (from /proc/self/exe), without a trailing '/'.
std::string OwnDirectory();

// Starts xdg-open on a help page at an anchor, from an argument vector (no shell), the page
// given as an absolute, percent-encoded file URL. The viewer's process id, for the caller to
// wait for (WindowSystem::WatchChild); nothing when the page is not a file or the viewer could
// not be started.
std::optional<int> StartHelpViewer(const std::string& htmlPath, const std::string& anchor);

}  // namespace platform
