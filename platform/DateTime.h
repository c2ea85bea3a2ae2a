// The date-time value of the program: days since 1899-12-30 with the time of
// day as the fraction. Code that reads the current time takes it from the
// clock, which tests can set.
#pragma once
#include <functional>
#include <string>

using TDateTime = double;

namespace platform {

// False (and 0) for an impossible date or time.
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
TDateTime EncodeDate(int year, int month, int day);  // 0 when impossible
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);

struct DateParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, msec = 0;
};
DateParts DecodeDateTime(TDateTime t);
// The weekday of t: 1 Sunday .. 7 Saturday.
int DayOfWeek(TDateTime t);

// Formats with the fixed layout letters yyyy, yy, mm, dd, hh, nn, ss, zzz
// (mm after hh, with or without text between, means minutes as well); every
// other character is copied, a Shift_JIS double-byte one whole.
std::string FormatDateTime(const std::string& layout, TDateTime t);

// The clock. Now() is the local time; tests replace it with SetClock.
TDateTime Now();
void SetClock(std::function<TDateTime()> clock);  // empty function restores the real clock

}  // namespace platform
