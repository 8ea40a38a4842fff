#include "platform/x11/X11OffLoop.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include <FL/Fl.H>

namespace platform::x11 {

namespace {

constexpr auto EndWait = std::chrono::milliseconds(300);
// How long a fork waits for the work under way; works are bounded in time, so only a worker
// left running at the end could hold it longer.
constexpr auto ForkWait = std::chrono::seconds(2);

// A fork while a work runs would give the child whatever locks the work held at that moment
// (the allocator's among them, which a sanitizer's allocator does not release for the child),
// and the child (the glyph renderer) would hang on its first allocation. So forks wait until no
// work runs.
std::timed_mutex& WorkRunning() {
  static std::timed_mutex running;
  return running;
}
bool forkHoldsWork = false;  // set and read by the forking thread only

void HoldWorkForFork() { forkHoldsWork = WorkRunning().try_lock_for(ForkWait); }
void ReleaseWorkAfterFork() {
  if (forkHoldsWork) WorkRunning().unlock();
  forkHoldsWork = false;
}
void GuardForks() {
  static std::once_flag once;
  std::call_once(once, [] { pthread_atfork(HoldWorkForFork, ReleaseWorkAfterFork, ReleaseWorkAfterFork); });
}

struct Job {
  std::function<void()> Work;
  std::function<void()> Done;
};

}  // namespace

// What the worker shares with the loop; it outlives a worker left running at the end.
struct OffLoopWorker::Shared {
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<Job> Waiting;
  std::vector<std::function<void()>> Finished;
  bool Started = false;
  bool Stopping = false;
  bool Exited = false;
  int Wake = -1;  // eventfd: readable while finished works wait for the loop
  ~Shared() {
    if (Wake >= 0) close(Wake);
  }
};

OffLoopWorker::OffLoopWorker(WindowSystem& system) : system_(system), shared_(std::make_shared<Shared>()) {
  shared_->Wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (shared_->Wake < 0) return;
  GuardForks();
  try {
    thread_ = std::thread(Work, shared_);
  } catch (const std::system_error&) {
    return;
  }
  // A new thread allocates as it starts, outside any work: no fork until it has.
  {
    std::unique_lock<std::mutex> lock(shared_->Lock);
    shared_->Changed.wait_for(lock, ForkWait, [this] { return shared_->Started; });
  }
  Fl::add_fd(shared_->Wake, FL_READ, OnFinished, this);
  ready_ = true;
}

OffLoopWorker::~OffLoopWorker() {
  if (!ready_) return;
  Fl::remove_fd(shared_->Wake);
  std::unique_lock<std::mutex> lock(shared_->Lock);
  shared_->Stopping = true;
  shared_->Waiting.clear();
  shared_->Changed.notify_all();
  const bool exited = shared_->Changed.wait_for(lock, EndWait, [this] { return shared_->Exited; });
  lock.unlock();
  if (exited)
    thread_.join();
  else
    thread_.detach();
}

void OffLoopWorker::Run(std::function<void()> work, std::function<void()> done) {
  std::lock_guard<std::mutex> lock(shared_->Lock);
  shared_->Waiting.push_back(Job{std::move(work), std::move(done)});
  shared_->Changed.notify_all();
}

void OffLoopWorker::Work(std::shared_ptr<Shared> shared) {
  std::unique_lock<std::mutex> lock(shared->Lock);
  shared->Started = true;
  shared->Changed.notify_all();
  for (;;) {
    shared->Changed.wait(lock, [&] { return shared->Stopping || !shared->Waiting.empty(); });
    if (shared->Stopping) break;
    // Everything from taking a work to the end of its captures allocates or frees: forks wait
    // for all of it, not just for the work itself.
    lock.unlock();
    std::lock_guard<std::timed_mutex> running(WorkRunning());
    lock.lock();
    if (shared->Stopping) break;
    if (shared->Waiting.empty()) continue;
    Job job = std::move(shared->Waiting.front());
    shared->Waiting.pop_front();
    lock.unlock();
    try {
      if (job.Work) job.Work();
    } catch (...) {
      // A work reports its own failures through its done; nothing may end the thread.
    }
    lock.lock();
    shared->Finished.push_back(std::move(job.Done));
    const std::uint64_t one = 1;
    ssize_t ignored = write(shared->Wake, &one, sizeof one);
    (void)ignored;
  }
  shared->Exited = true;
  shared->Changed.notify_all();
}

void OffLoopWorker::OnFinished(int, void* data) {
  auto* self = static_cast<OffLoopWorker*>(data);
  std::vector<std::function<void()>> finished;
  {
    std::lock_guard<std::mutex> lock(self->shared_->Lock);
    std::uint64_t count = 0;
    ssize_t ignored = read(self->shared_->Wake, &count, sizeof count);
    (void)ignored;
    finished.swap(self->shared_->Finished);
  }
  // A done may show a message box, whose loop may call here again: each runs once.
  for (auto& done : finished) self->system_.Guarded(done);
}

}  // namespace platform::x11
