#include "platform/WindowSystem.h"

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

}  // namespace platform
