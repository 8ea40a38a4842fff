// What the kernel knows about a running process: scheduler time and wake-ups summed over its
// threads, and its memory.
#pragma once

#include <sys/types.h>

namespace bench {

struct SchedulerTotals {
  double CpuSeconds = 0;  // time on a CPU, user + system
  long RunCount = 0;      // times put on a CPU: each wake-up of a sleeping thread counts once
  long Sleeps = 0;        // voluntary switches: sleeps that ended, the wake-ups the program asked
                          // for; RunCount adds the times a busy machine took the CPU away
};

struct MemoryFigures {
  long PeakKb = -1;      // VmHWM
  long ResidentKb = -1;  // VmRSS
  long PssKb = -1;       // proportional set size (smaps_rollup)
  long PrivateKb = -1;   // private clean + dirty (smaps_rollup)
  long DirtyKb = -1;     // private dirty: heap and written data; the clean part is library pages
                         // that no other process maps at the moment, so it depends on what else runs
};

SchedulerTotals SchedulerOf(pid_t pid);
MemoryFigures MemoryOf(pid_t pid);

}  // namespace bench
