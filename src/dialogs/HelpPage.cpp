/*
 * Opens a help page in a separate viewer process and words what went wrong. Failures come in two
 * stages: OpenHelpPage reports a failed start at once, while a later one arrives through the
 * WatchChild callback, which passes the wait status to ViewerOutcome and the fault to
 * HelpFailureText.
 */
#include "dialogs/HelpPage.h"

#include <sys/wait.h>

#include "platform/Environment.h"

namespace dialogs {

std::string HelpFailureText(const std::string& page, HelpFault fault) {
  const std::string cannot = "The help page " + page + " cannot be shown: ";
  switch (fault) {
    case HelpFault::PageMissing: return "The help page " + page + " is missing.";
    case HelpFault::NoViewerProgram: return cannot + "no program to show web pages (xdg-open) is installed.";
    case HelpFault::NoWebProgram: return cannot + "no program to show web pages (a web browser) is installed.";
    // Leaves the switch for the general text below it.
    case HelpFault::ViewerFailed: break;
  }
  return "The help page " + page + " could not be opened.";
}

std::optional<HelpFault> ViewerOutcome(int waitStatus) {
  // A viewer ended by a signal has no exit status and counts as failed, like exit status 4.
  if (WIFEXITED(waitStatus)) {
    // xdg-open's statuses: 2 the file is not there, 3 no program to open it with.
    switch (WEXITSTATUS(waitStatus)) {
      case 0: return std::nullopt;
      case 2: return HelpFault::PageMissing;
      case 3: return HelpFault::NoWebProgram;
      default: break;
    }
  }
  return HelpFault::ViewerFailed;
}

bool OpenHelpPage(platform::WindowSystem& system, const std::string& page, const std::string& anchor) {
  const platform::HelpViewerStart viewer = platform::StartHelpViewer(page, anchor);
  if (!viewer.Pid) {
    switch (viewer.Fault) {
      case platform::HelpViewerFault::PageMissing: system.ShowMessage(HelpFailureText(page, HelpFault::PageMissing)); break;
      case platform::HelpViewerFault::NoViewerProgram:
        system.ShowMessage(HelpFailureText(page, HelpFault::NoViewerProgram));
        break;
      case platform::HelpViewerFault::NotStarted: system.ShowMessage(HelpFailureText(page, HelpFault::ViewerFailed)); break;
    }
    return false;
  }
  // The page name is captured by value because the callback can run after this call has returned;
  // system is held by reference and must still exist then.
  system.WatchChild(*viewer.Pid, [&system, page](int status) {
    if (const std::optional<HelpFault> fault = ViewerOutcome(status)) system.ShowMessage(HelpFailureText(page, *fault));
  });
  return true;
}

}  // namespace dialogs
