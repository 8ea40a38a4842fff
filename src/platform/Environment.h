#pragma once
#include <optional>
#include <string>

namespace platform {

// The directory of the running program's own file (from /proc/self/exe), without a trailing '/'.
std::string OwnDirectory();

// Why a help viewer was not started.
enum class HelpViewerFault { PageMissing, NoViewerProgram, NotStarted };

struct HelpViewerStart {
  std::optional<int> Pid;  // the viewer's process, for the caller to wait for (WindowSystem::WatchChild)
  HelpViewerFault Fault = HelpViewerFault::NotStarted;  // when there is no viewer
};

// Starts xdg-open on a help page at an anchor, from an argument vector (no shell), the page
// given as an absolute, percent-encoded file URL. No viewer when the page is not a file or
// xdg-open is not installed (or could not be started).
HelpViewerStart StartHelpViewer(const std::string& htmlPath, const std::string& anchor);

}  // namespace platform
