/*
 * Converts between civil dates and the day-count value (days since 1899-12-30, time of day as the
 * fraction) by way of day numbers counted from 1970-01-01, formats such values by layout letters,
 * and supplies the clock. Encoding checks each field and then adds kEpochOffset; decoding splits
 * whole days from milliseconds rounded to the nearest one. Now() takes SetClock's function when
 * one is set, else the seconds of NowSeconds as local time. NowSeconds prefers SetSystemClock's
 * function, then SetClock's local time turned into seconds through MomentOf, then the system time.
 */
#include "platform/DateTime.h"
#include "platform/Moment.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/Sjis.h"

namespace platform {

namespace {
// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March so the leap day ends the year: 2000-01-15 is day 320 of year
  // 1999.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  // Flooring the era keeps days before 0000-03-01 in the right 400-year cycle.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March, so January and February (mp 10 and 11) belong to the next year.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}
// 1970-01-01 encodes as 25569.
constexpr long long kEpochOffset = 25569;  // 1899-12-30 -> 1970-01-01

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::function<TDateTime()>& ClockFn() {
  static std::function<TDateTime()> fn;
  return fn;
}
std::function<std::time_t()>& SystemClockFn() {
  static std::function<std::time_t()> fn;
  return fn;
}
}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  out = 0;
  // Years outside 1..9999 are refused, so every encoded date stays within the range DecodeDateTime
  // accepts.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  int dim = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
  if (day > dim) return false;
  out = static_cast<TDateTime>(DaysFromCivil(year, static_cast<unsigned>(month),
                                             static_cast<unsigned>(day)) + kEpochOffset);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out) {
  out = 0;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      msec < 0 || msec > 999)
    return false;
  // 12:00:00.000 gives 43200000 / 86400000 = 0.5.
  out = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime t = 0;
  // An impossible date leaves 0, which decodes as 1899-12-30.
  TryEncodeDate(year, month, day, t);
  return t;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime t = 0;
  TryEncodeTime(hour, minute, second, msec, t);
  return t;
}

int DayOfWeek(TDateTime t) {
  const long day = static_cast<long>(std::floor(t));
  // Day 0 gives 6 + 1 = 7 (Saturday); the second modulo keeps earlier days in range: day -1 gives
  // 6, Friday.
  return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;  // 1899-12-30 was a Saturday
}

DateParts DecodeDateTime(TDateTime t) {
  DateParts p;
  // Values that are not finite or lie outside this range decode as the default parts, 1899-12-30
  // 00:00.
  if (!std::isfinite(t) || t > 2958465.0 || t < -693593.0) return p;
  double days = std::floor(t);
  long long ms = std::llround((t - days) * 86400000.0);
  // Rounding can reach a whole day (a fraction of 0.99999999999 gives 86400000 ms), which is
  // carried into the next day.
  if (ms >= 86400000LL) {
    ms -= 86400000LL;
    days += 1;
  }
  CivilFromDays(static_cast<long long>(days) - kEpochOffset, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.msec = static_cast<int>(ms % 1000);
  return p;
}

std::string FormatDateTime(const std::string& layout, TDateTime t) {
  DateParts p = DecodeDateTime(t);
  auto two = [](int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return std::string(b);
  };
  std::string out;
  // Whether the last field written is the hour: "mm" right after it (the
  // text between, such as ":" or "時", aside) means minutes.
  bool afterHour = false;
  for (std::size_t i = 0; i < layout.size();) {
    auto at = [&](const char* tok) { return layout.compare(i, std::strlen(tok), tok) == 0; };
    // Plain text does not reset afterHour, so "hh時mm" prints the minutes; any other field written
    // in between makes the next "mm" mean the month again.
    const bool hour = at("hh");
    // A double-byte character is text, whatever its second byte is.
    if (SjisCharLen(layout, i) == 2) { out.append(layout, i, 2); i += 2; continue; }
    if (at("yyyy")) { char b[8]; std::snprintf(b, sizeof b, "%04d", p.year); out += b; i += 4; }
    else if (at("yy")) { out += two(p.year % 100); i += 2; }
    else if (at("mm")) { out += two(afterHour ? p.minute : p.month); i += 2; }
    else if (at("dd")) { out += two(p.day); i += 2; }
    else if (hour) { out += two(p.hour); i += 2; }
    else if (at("nn")) { out += two(p.minute); i += 2; }
    else if (at("ss")) { out += two(p.second); i += 2; }
    else if (at("zzz")) { char b[8]; std::snprintf(b, sizeof b, "%03d", p.msec); out += b; i += 3; }
    else { out += layout[i++]; continue; }
    afterHour = hour;
  }
  return out;
}

TDateTime LocalTimeOf(std::time_t moment) {
  std::tm tm {};
  if (!localtime_r(&moment, &tm)) return 0;
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
         EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::time_t MomentOf(TDateTime local) {
  // Adding half a second before the milliseconds are dropped rounds the time: 10:00:59.6 becomes
  // 10:01:00.
  const DateParts p = DecodeDateTime(local + 0.5 / 86400.0);  // to the nearest second
  std::tm tm {};
  tm.tm_year = p.year - 1900;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  tm.tm_hour = p.hour;
  tm.tm_min = p.minute;
  tm.tm_sec = p.second;
  // With -1, mktime itself decides whether daylight saving time applies to the local time.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TDateTime Now() {
  if (ClockFn()) return ClockFn()();
  return LocalTimeOf(NowSeconds());
}

void SetClock(std::function<TDateTime()> clock) { ClockFn() = std::move(clock); }

std::time_t NowSeconds() {
  if (SystemClockFn()) return SystemClockFn()();
  // Only a test clock set through SetClock is turned into seconds, so both clocks agree.
  if (ClockFn()) return MomentOf(ClockFn()());
  return std::time(nullptr);
}

void SetSystemClock(std::function<std::time_t()> clock) { SystemClockFn() = std::move(clock); }

}  // namespace platform
