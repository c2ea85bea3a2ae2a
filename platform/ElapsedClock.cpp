/*
 * Answers elapsed seconds from the clock installed by SetElapsedClock while it is non-empty, and
 * otherwise from the system's boot-time clock.
 */
#include "platform/ElapsedClock.h"

#include <ctime>

namespace platform {

namespace {
std::function<double()>& ElapsedClockFn() {
  static std::function<double()> fn;
  return fn;
}
}  // namespace

double ElapsedSeconds() {
  if (ElapsedClockFn()) return ElapsedClockFn()();
  timespec ts{};
#ifdef CLOCK_BOOTTIME
  // When CLOCK_BOOTTIME fails or is not defined, CLOCK_MONOTONIC is read instead; on Linux it
  // stops while the machine sleeps.
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
#endif
    clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void SetElapsedClock(std::function<double()> clock) { ElapsedClockFn() = std::move(clock); }

}  // namespace platform
