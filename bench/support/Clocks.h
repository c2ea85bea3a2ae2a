// The clocks the benchmarks read, in seconds. On a loaded machine the
// processor time of the working thread tells builds apart where the wall time
// also counts the waits for a processor.
#pragma once

#include <time.h>

namespace bench_support {

inline double SecondsOf(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline double WallSeconds() { return SecondsOf(CLOCK_MONOTONIC); }
inline double ProcessCpuSeconds() { return SecondsOf(CLOCK_PROCESS_CPUTIME_ID); }
inline double ThreadCpuSeconds() { return SecondsOf(CLOCK_THREAD_CPUTIME_ID); }

}  // namespace bench_support
