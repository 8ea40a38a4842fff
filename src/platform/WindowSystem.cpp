/*
 * Holds the parts of the window system that backends share. Message and error texts go through one
 * gate, which queues them while boxes are held and otherwise passes them to the backend's ShowBox.
 * Guarded feeds that same gate, so an exception from a handler also waits its turn.
 */
#include "platform/WindowSystem.h"

#include "platform/Stamp.h"

#include <sys/wait.h>

#include <cerrno>
#include <exception>

namespace platform {

void FormPeer::PaintStamps(const Rect& area, std::span<const PlacedStamp> stamps) {
  for (const PlacedStamp& put : stamps) {
    if (!put.Changed) continue;
    const Point corner{area.Left + put.Corner.X, area.Top + put.Corner.Y};
    PaintStamp(Rect{corner.X, corner.Y, corner.X + put.Drawing.Width(), corner.Y + put.Drawing.Height()}, put.Drawing);
  }
}

void WindowSystem::ShowMessage(const std::string& text) {
  if (holdingMessages_)
    heldMessages_.emplace_back(BoxKind::Message, text);
  else
    ShowBox(BoxKind::Message, text);
}

void WindowSystem::ShowError(const std::string& text) {
  if (holdingMessages_)
    heldMessages_.emplace_back(BoxKind::Error, text);
  else
    ShowBox(BoxKind::Error, text);
}

void WindowSystem::HoldMessages() { holdingMessages_ = true; }

void WindowSystem::ShowHeldMessages() {
  holdingMessages_ = false;
  // Holding ends and the queue is emptied before the first box opens: a text raised from inside a
  // box is shown at once, and the list being walked stays unchanged.
  std::vector<std::pair<BoxKind, std::string>> held;
  held.swap(heldMessages_);
  for (const auto& [kind, text] : held) ShowBox(kind, text);
}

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
  // A signal can interrupt the wait, which is then repeated; on other failures there is no status,
  // so onExit is not run.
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
