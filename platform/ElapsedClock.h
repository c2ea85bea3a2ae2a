// How much time really went by, whatever the date and time are set to.
#pragma once
#include <functional>

namespace platform {

// Seconds on a clock that goes on while the machine sleeps but is not moved
// when the date, the time or the zone is set. Tests replace it with
// SetElapsedClock.
double ElapsedSeconds();
void SetElapsedClock(std::function<double()> clock);  // empty function restores the real clock

}  // namespace platform
