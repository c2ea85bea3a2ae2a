// Shared pieces of the board tests: a settable clock and date values.
#pragma once
#include "core/AppState.h"
#include "platform/DateTime.h"

namespace boards_test {

inline TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return platform::EncodeDate(y, mo, d) + platform::EncodeTime(h, mi, s);
}

// Sets the clock and a fresh App() for one test; restores the real clock after.
class ClockScope {
 public:
  explicit ClockScope(TDateTime now) {
    ResetApp();
    platform::SetClock([now] { return now; });
  }
  ~ClockScope() {
    platform::SetClock({});
    ResetApp();
  }
};

}  // namespace boards_test
