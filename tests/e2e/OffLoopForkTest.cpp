// The worker thread beside forks: the glyph renderer is a forked child, and a fork while a
// picture decodes must not hand the child the decoder's locks.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/headless/HeadlessWindowSystem.h"
#include "platform/x11/X11OffLoop.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Forks the test process beside an OffLoopWorker and checks both sides of the bargain: a fork
// during a work returns only after that work has ended, and a fork with the worker idle is quick
// and leaves it able to run more. The flags are atomic because the worker's thread sets them while
// the test's thread reads them.
TEST(OffLoopFork, AForkWaitsUntilTheWorkUnderWayHasEnded) {
  platform::headless::HeadlessWindowSystem windows;
  platform::x11::OffLoopWorker worker(windows);
  ASSERT_TRUE(worker.Ready());
  std::atomic<bool> started{false};
  std::atomic<bool> ended{false};
  worker.Run(
      [&] {
        started = true;
        std::this_thread::sleep_for(300ms);
        ended = true;
      },
      {});
  while (!started) std::this_thread::sleep_for(1ms);
  const pid_t child = fork();
  // The child has its own copy of ended, as it stood at the fork, and reports it as exit status 0
  // or 1. _exit keeps it from running the rest of the test.
  if (child == 0) _exit(ended ? 0 : 1);
  ASSERT_GT(child, 0);
  EXPECT_TRUE(ended) << "the fork did not wait for the work";
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child saw the work still running";
}

TEST(OffLoopFork, AForkWithNoWorkUnderWayGoesAtOnceAndWorksRunAfterIt) {
  platform::headless::HeadlessWindowSystem windows;
  platform::x11::OffLoopWorker worker(windows);
  ASSERT_TRUE(worker.Ready());
  const auto before = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  waitpid(child, nullptr, 0);
  std::atomic<bool> ran{false};
  worker.Run([&] { ran = true; }, {});
  // Gives the work at least 500 * 2 ms, one second, to run.
  for (int i = 0; i < 500 && !ran; ++i) std::this_thread::sleep_for(2ms);
  EXPECT_TRUE(ran) << "the worker no longer runs works after a fork";
}

}  // namespace
}  // namespace e2e
