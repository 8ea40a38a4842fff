/*
 * Reads the kernel's text files under /proc/PID into two plain structs, keeping no state between
 * calls. KbField serves both functions and reopens its file for each label, so the figures of one
 * result come from slightly different moments. What can't be read stays at -1 among the memory
 * figures and adds nothing to the scheduler totals.
 */
#include "ProcessFigures.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {
namespace {

// The number of a "Name:   1234 kB" line of a /proc file (kB or a count); -1 when absent.
long KbField(const std::string& file, const char* name) {
  std::ifstream in(file);
  const std::string prefix = std::string(name) + ":";
  std::string line;
  // Matching from the line's start, colon included, keeps voluntary_ctxt_switches from finding the
  // nonvoluntary line, and Pss from finding Pss_Dirty.
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return -1;
}

}  // namespace

// /proc/PID/schedstat is the main thread's alone; the tasks' add up to the process.
SchedulerTotals SchedulerOf(pid_t pid) {
  SchedulerTotals totals;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* directory = opendir(tasks.c_str());
  if (!directory) return totals;
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
    double runNs = 0, waitNs = 0;
    long slices = 0;
    // A thread that exits after readdir listed it fails here and adds nothing.
    if (in >> runNs >> waitNs >> slices) {
      totals.CpuSeconds += runNs * 1e-9;
      totals.RunCount += slices;
    }
    const long sleeps = KbField(tasks + "/" + entry->d_name + "/status", "voluntary_ctxt_switches");
    if (sleeps > 0) totals.Sleeps += sleeps;
  }
  closedir(directory);
  return totals;
}

MemoryFigures MemoryOf(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  MemoryFigures figures;
  figures.PeakKb = KbField(base + "/status", "VmHWM");
  figures.ResidentKb = KbField(base + "/status", "VmRSS");
  figures.PssKb = KbField(base + "/smaps_rollup", "Pss");
  const long clean = KbField(base + "/smaps_rollup", "Private_Clean");
  const long dirty = KbField(base + "/smaps_rollup", "Private_Dirty");
  if (clean >= 0 && dirty >= 0) figures.PrivateKb = clean + dirty;
  figures.DirtyKb = dirty;
  return figures;
}

}  // namespace bench
