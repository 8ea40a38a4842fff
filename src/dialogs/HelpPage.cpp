#include "dialogs/HelpPage.h"

#include <sys/wait.h>

#include "platform/Environment.h"

namespace dialogs {

std::string HelpFailureText(const std::string& page) { return "The help page " + page + " could not be opened."; }

bool OpenHelpPage(platform::WindowSystem& system, const std::string& page, const std::string& anchor) {
  const std::optional<int> viewer = platform::StartHelpViewer(page, anchor);
  if (!viewer) return false;
  system.WatchChild(*viewer, [&system, page](int status) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) system.ShowMessage(HelpFailureText(page));
  });
  return true;
}

}  // namespace dialogs
