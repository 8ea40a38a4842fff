#include "platform/WindowSystem.h"

#include <sys/wait.h>

#include <cerrno>
#include <exception>

namespace platform {

void WindowSystem::Guarded(const std::function<void()>& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    ShowError("An unknown error ended the operation.");
  }
}

std::vector<Monitor> WindowSystem::Monitors() {
  Rect area = MaximizedArea();
  return {Monitor{area, area}};
}

void WindowSystem::WatchChild(int pid, std::function<void(int status)> onExit) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return;
  }
  Guarded([&] { onExit(status); });
}

void WindowSystem::RunOffLoop(std::function<void()> work, std::function<void()> done) {
  if (work) work();
  Guarded(done);
}

}  // namespace platform
