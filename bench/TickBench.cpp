// The cost inside the process of a tick that changes nothing, a tick that changes lamps, and a
// whole-face repaint, for each program at lamp sizes 16 and 32, on the headless window system
// (each painted area composed into the window's bitmap, as the X backend composes before it
// sends). Time with Google Benchmark:
//   tick-bench [--benchmark_min_time=0.05 ...]
// Instructions per operation under callgrind (figures printed by bench/run-all):
//   valgrind --tool=callgrind --callgrind-out-file=OUT.%p tick-bench --callgrind N
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#ifdef LUMATICK_HAVE_CALLGRIND
#include <valgrind/callgrind.h>
#endif

#include "core/FileStore.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "programs/Program.h"
#include "programs/Tables.h"

namespace {

const shell::ProgramTable* const Programs[] = {&programs::LumatickTable, &programs::Lumatick2Table,
                                               &programs::Lumatick3Table};

// A started program with its own settings folder, ticked past its start-up repaints.
class Running {
 public:
  Running(const shell::ProgramTable& table, int lampSize) : table_(table) {
    char pattern[] = "/tmp/lumatick-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::create_directories(folder_ + "/Kestrune");
    std::ofstream(folder_ + "/Kestrune/" + table.Name + ".reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\" << table.Name << "]\n\"LEDSize\"=\"" << lampSize
        << "\"\n";
    store_ = std::make_unique<core::FileStore>(folder_);
    system_.Time().SetWall(1000LL * 86400 * 20000);
    system_.Time().SetTime(9, 5, 37, 100);
    program_ = std::make_unique<programs::Program>(table, system_, *store_);
    program_->Start();
    program_->Clock().ClockForm().Activated();
    system_.Advance(2500);
    system_.Flush();
  }
  ~Running() {
    program_.reset();
    std::filesystem::remove_all(folder_);
  }

  // One tick at the same second as the last one: no lamp changes.
  void IdleTick() {
    system_.Time().SetTime(9, 5, 37, 600);
    program_->Clock().Tick();
    system_.Flush();
  }
  // One tick into the other of two seconds (:37 and :38): the seconds units lamps change.
  void LampTick() {
    flip_ = !flip_;
    system_.Time().SetTime(9, 5, flip_ ? 38 : 37, 100);
    program_->Clock().Tick();
    system_.Flush();
  }
  void Repaint() {
    program_->Clock().RepaintForm();
    system_.Flush();
  }
  // What a long run accumulates in the call log is dropped between batches.
  void Forget() { system_.ClearCalls(), system_.ClearPaintedAreas(); }

 private:
  const shell::ProgramTable& table_;
  std::string folder_;
  platform::headless::HeadlessWindowSystem system_;
  std::unique_ptr<core::FileStore> store_;
  std::unique_ptr<programs::Program> program_;
  bool flip_ = false;
};

using Operation = void (Running::*)();
struct NamedOperation {
  const char* Name;
  Operation Run;
};
const NamedOperation Operations[] = {
    {"IdleTick", &Running::IdleTick}, {"LampTick", &Running::LampTick}, {"RepaintForm", &Running::Repaint}};

void Measure(benchmark::State& state, const shell::ProgramTable* table, int lampSize, Operation operation) {
  Running running(*table, lampSize);
  (running.*operation)();
  std::int64_t done = 0;
  for (auto _ : state) {
    (running.*operation)();
    if (++done % 4096 == 0) {
      state.PauseTiming();
      running.Forget();
      state.ResumeTiming();
    }
  }
}

void RegisterAll() {
  for (const shell::ProgramTable* table : Programs)
    for (int lampSize : {16, 32})
      for (const NamedOperation& operation : Operations)
        benchmark::RegisterBenchmark(
            (std::string(table->Name) + "/" + operation.Name + "/S" + std::to_string(lampSize)).c_str(), Measure,
            table, lampSize, operation.Run);
}

// Each operation run `count` times between zeroed and dumped callgrind counters; the dump is
// named program/operation/S.
int RunUnderCallgrind(int count) {
#ifdef LUMATICK_HAVE_CALLGRIND
  for (const shell::ProgramTable* table : Programs)
    for (int lampSize : {16, 32})
      for (const NamedOperation& operation : Operations) {
        Running running(*table, lampSize);
        const std::string name = std::string(table->Name) + "/" + operation.Name + "/S" + std::to_string(lampSize) +
                                 "/n" + std::to_string(count);
        (running.*operation.Run)();  // the first call may differ (caches, first switch)
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < count; ++i) (running.*operation.Run)();
        CALLGRIND_DUMP_STATS_AT(name.c_str());
        running.Forget();
      }
  return 0;
#else
  (void)count;
  std::fprintf(stderr, "tick-bench: built without valgrind/callgrind.h\n");
  return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--callgrind") == 0) return RunUnderCallgrind(std::max(1, std::atoi(argv[2])));
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
