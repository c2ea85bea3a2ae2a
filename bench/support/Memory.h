// The memory the benchmarks read: the process's resident size now and at its
// peak, and the bytes the heap holds in use. A run repeated in one process
// should leave the heap in use where the first run left it.
#pragma once

#include <malloc.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

namespace bench_support {

// Resident size now, in MB.
inline double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = fopen("/proc/self/statm", "r")) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The largest resident size of the process so far, in MB.
inline double PeakResidentMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The bytes handed out by the heap and not yet freed, in MB.
inline double HeapInUseMb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

}  // namespace bench_support
