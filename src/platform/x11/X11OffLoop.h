#pragma once
#include <functional>
#include <memory>
#include <thread>

#include "platform/WindowSystem.h"

namespace platform::x11 {

// One worker thread for work that must not hold up the event loop (picture decodes). Each
// finished work's done runs on the loop: the worker wakes it through an eventfd that the loop
// watches. Works run one at a time, in order. A fork (the glyph child's) waits until no work is
// under way, so that the child never inherits a lock the worker held.
class OffLoopWorker {
 public:
  explicit OffLoopWorker(WindowSystem& system);
  // Waits a short while for the work under way; a work that takes longer is left to end on its
  // own (its done never runs), so that the program's end is never held up.
  ~OffLoopWorker();
  OffLoopWorker(const OffLoopWorker&) = delete;
  OffLoopWorker& operator=(const OffLoopWorker&) = delete;

  // False when the thread or the eventfd could not be had: the caller then runs the work itself.
  bool Ready() const { return ready_; }
  void Run(std::function<void()> work, std::function<void()> done);

 private:
  struct Shared;
  static void OnFinished(int fd, void* data);
  static void Work(std::shared_ptr<Shared> shared);

  WindowSystem& system_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  bool ready_ = false;
};

}  // namespace platform::x11
