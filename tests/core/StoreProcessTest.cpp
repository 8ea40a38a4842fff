/*
 * Runs a separate writer program against a store file in a temporary home and checks what the file
 * holds after kills and overlapping writes. The tests spawn writers with StartWriter, collect them
 * with WaitFor, and then read the file through TagsByPrefix, which boils the values down to runs
 * of prefix and tag. One whole, unmixed write shows up as a single run with the full count.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "core/RegText.h"
#include "StoreTestSupport.h"

extern char** environ;

namespace core {
namespace {

using namespace testing_support;

// argv holds pointers into args, so args must stay unchanged until posix_spawn returns, and the
// closing null pointer marks the end of the list.
pid_t StartWriter(const TempHome& home, const std::string& prefix, int count, const std::string& tag, int rounds = 1) {
  std::vector<std::string> args{store_writer_PATH, home.Path(), Key, prefix, std::to_string(count), tag,
                                std::to_string(rounds)};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Gives the exit code, or 128 plus the signal number, so a writer ended by SIGKILL (9) gives 137.
int WaitFor(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The tag of each run of values in the store's section, in file order; a value that is not as a
// writer wrote it gives "torn".
std::vector<std::pair<std::string, int>> TagsByPrefix(const TempHome& home) {
  const RegDocument document = ParseRegText(ReadBytes(home.File()));
  std::vector<std::pair<std::string, int>> runs;
  for (const auto& entry : document.Lines) {
    if (entry.What != RegLine::Kind::Value) continue;
    {
      const std::size_t digits = entry.Name.find_first_of("0123456789");
      const std::size_t colon = entry.Data.find(':');
      std::string tag = entry.Data.substr(0, colon);
      // For name "V12" and tag "run3" the data must be "run3:12:" and 96 x's. The npos test has to
      // come before substr(digits), which throws when the name has no digit.
      if (colon == std::string::npos || digits == std::string::npos ||
          entry.Data != tag + ":" + entry.Name.substr(digits) + ":" + std::string(96, 'x')) {
        tag = "torn";
      }
      const std::string run = entry.Name.substr(0, digits) + "=" + tag;
      // Only neighbours merge, so values of two writers mixed in the file give more than one run.
      if (runs.empty() || runs.back().first != run) {
        runs.emplace_back(run, 1);
      } else {
        ++runs.back().second;
      }
    }
  }
  return runs;
}

using Runs = std::vector<std::pair<std::string, int>>;

TEST(StoreProcess, WriterKilledAtAnyPointLeavesTheWholeOldOrTheWholeNewFile) {
  const TempHome home;
  constexpr int Count = 500;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(WaitFor(StartWriter(home, "V", Count, "run0")), 0);
  const auto fullRun = std::chrono::steady_clock::now() - started;
  std::string current = "run0";
  std::mt19937 random(20240611);
  // Delays reach 1.25 times a measured full run, so a kill can fall before, during or after the
  // write.
  std::uniform_int_distribution<std::int64_t> delay(
      0, std::chrono::duration_cast<std::chrono::microseconds>(fullRun).count() * 5 / 4);
  int oldKept = 0;
  int newWritten = 0;
  for (int run = 1; run <= 200; ++run) {
    const std::string tag = "run" + std::to_string(run);
    const pid_t writer = StartWriter(home, "V", Count, tag);
    ASSERT_GT(writer, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    // A writer that has already finished keeps its pid until WaitFor reaps it, so the signal
    // cannot hit another process.
    kill(writer, SIGKILL);
    WaitFor(writer);
    Runs runs;
    ASSERT_NO_THROW(runs = TagsByPrefix(home)) << "run " << run;
    ASSERT_EQ(runs.size(), 1u) << "run " << run << ": " << runs.size() << " runs, first " << runs[0].first;
    ASSERT_EQ(runs[0].second, Count) << "run " << run;
    // current moves on only when a new file is seen, so after a lost write the file must still
    // hold the last tag found, however many runs ago that was.
    if (runs[0].first == "V=" + tag) {
      current = tag;
      ++newWritten;
    } else {
      ASSERT_EQ(runs[0].first, "V=" + current) << "run " << run;
      ++oldKept;
    }
  }
  // The two counts depend on timing, so they are recorded and not asserted.
  RecordProperty("OldKept", oldKept);
  RecordProperty("NewWritten", newWritten);
  // A complete write afterwards clears what the killed writers left behind.
  ASSERT_EQ(WaitFor(StartWriter(home, "V", Count, "last")), 0);
  EXPECT_EQ(TagsByPrefix(home), (Runs{{"V=last", Count}}));
  EXPECT_EQ(FolderNames(home.Folder()), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));
}

TEST(StoreProcess, ConcurrentWritersOfDifferentValuesLoseNoneOfThem) {
  const TempHome home;
  const pid_t a = StartWriter(home, "A", 200, "a", 30);
  const pid_t b = StartWriter(home, "B", 200, "b", 30);
  ASSERT_EQ(WaitFor(a), 0);
  ASSERT_EQ(WaitFor(b), 0);
  Runs runs = TagsByPrefix(home);
  // Either writer may come first in the file. Sorting evens that out but hides no mixing, as split
  // runs stay separate entries with smaller counts.
  std::sort(runs.begin(), runs.end());
  EXPECT_EQ(runs, (Runs{{"A=a", 200}, {"B=b", 200}}));
}

TEST(StoreProcess, WritersOfTheSameValuesLeaveTheLastWritersValues) {
  const TempHome home;
  const pid_t a = StartWriter(home, "V", 300, "a", 20);
  const pid_t b = StartWriter(home, "V", 300, "b", 20);
  ASSERT_EQ(WaitFor(a), 0);
  ASSERT_EQ(WaitFor(b), 0);
  const Runs both = TagsByPrefix(home);
  EXPECT_TRUE(both == (Runs{{"V=a", 300}}) || both == (Runs{{"V=b", 300}}));
  // Each writer is waited for before the next starts, so here the winner is known: p0, q1, p2 and
  // so on up to q5.
  for (int turn = 0; turn < 6; ++turn) {
    const std::string tag = (turn % 2 == 0 ? "p" : "q") + std::to_string(turn);
    ASSERT_EQ(WaitFor(StartWriter(home, "V", 300, tag)), 0);
    EXPECT_EQ(TagsByPrefix(home), (Runs{{"V=" + tag, 300}}));
  }
}

}  // namespace
}  // namespace core
