// The present moment and local times as moments, for what must count time
// that really went by across a summer-time change.
#pragma once
#include <ctime>
#include <functional>

#include "platform/DateTime.h"

namespace platform {

// The present moment in seconds since 1970-01-01 UTC, which a summer-time
// change does not move. With a local clock set by SetClock it is that time
// read in the present zone. Tests can set the moment itself with
// SetSystemClock, and Now() is then its local time.
std::time_t NowSeconds();
void SetSystemClock(std::function<std::time_t()> clock);  // empty function restores the real clock
// The local time of a moment, and the moment of a local time (a time that a
// summer-time change leaps over or passes twice is read as the zone reads it).
TDateTime LocalTimeOf(std::time_t moment);
std::time_t MomentOf(TDateTime local);

}  // namespace platform
