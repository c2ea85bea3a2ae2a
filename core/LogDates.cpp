/*
 * Reads dates from fixed byte columns of text lines and sorts terminal-log lines by their layout.
 * Each reader cuts its parts with Cols, turns them into numbers and joins date and time through
 * the platform encoders. An impossible date gives 0 or an empty result. ClassifyNiftyLogLine looks
 * for a slash at column 6, then column 4, before it tries the command prefixes.
 */
#include "core/LogDates.h"

#include <charconv>

#include "core/Helpers.h"
#include "platform/Codec.h"

namespace {

// The piece of text at 1-based column `start`, `length` bytes long, cut at the end.
std::string_view Cols(std::string_view text, int start, int length) {
  // A start past the end gives an empty piece, and substr shortens a length that runs over. For
  // "2024/05" (7 bytes), Cols(text, 6, 2) is "05" and Cols(text, 9, 2) is empty.
  if (start < 1 || static_cast<std::size_t>(start) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int DigitsOrZero(std::string_view s) {
  // Empty or non-digit text gives 0. On overflow from_chars leaves v untouched, so that also gives
  // 0.
  if (!AllDigits(s)) return 0;
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// A decimal number as IsNumberString accepts it (one leading sign allowed).
std::optional<int> Decimal(std::string_view s) {
  if (!IsNumberString(s)) return std::nullopt;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;  // a lone sign is no number
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Rejects values that overflow int and any characters left after the digits.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return neg ? -v : v;
}

// A date and a time of day at whole minutes; empty when either does not exist.
std::optional<TDateTime> DateAndTime(int year, int month, int day, int hour, int minute) {
  TDateTime date = 0, time = 0;
  if (!platform::TryEncodeDate(year, month, day, date)) return std::nullopt;
  if (!platform::TryEncodeTime(hour, minute, 0, 0, time)) return std::nullopt;
  return date + time;
}

bool StartsWith(std::string_view line, std::string_view key) {
  return line.substr(0, key.size()) == key;
}

}  // namespace

TDateTime StoredDateToDateTime(std::string_view text) {
  TDateTime date = 0, time = 0;
  // A missing or non-digit part becomes 0, and month 0 makes the date fail, so "2024/02/30" or a
  // short text returns 0.
  if (!platform::TryEncodeDate(DigitsOrZero(Cols(text, 1, 4)), DigitsOrZero(Cols(text, 6, 2)),
                               DigitsOrZero(Cols(text, 9, 2)), date))
    return 0;
  // A bad time keeps the date at midnight rather than dropping it.
  if (!platform::TryEncodeTime(DigitsOrZero(Cols(text, 12, 2)), DigitsOrZero(Cols(text, 15, 2)),
                               DigitsOrZero(Cols(text, 18, 2)), 0, time))
    time = 0;
  return date + time;
}

std::optional<TDateTime> ParseNiftyMessageDate(std::string_view line) {
  auto yy = Decimal(Cols(line, 8, 2));
  auto mm = Decimal(Cols(line, 11, 2));
  auto dd = Decimal(Cols(line, 14, 2));
  auto hh = Decimal(Cols(line, 17, 2));
  auto nn = Decimal(Cols(line, 20, 2));
  if (!yy || !mm || !dd || !hh || !nn) return std::nullopt;
  // With two digits, 99 gives 1999 and 07 gives 2007.
  return DateAndTime(*yy < 51 ? 2000 + *yy : 1900 + *yy, *mm, *dd, *hh, *nn);
}

std::optional<TDateTime> ParseNiftyDate(std::string_view line) {
  auto yyyy = Decimal(Cols(line, 59, 4));
  auto mm = Decimal(Cols(line, 64, 2));
  auto dd = Decimal(Cols(line, 67, 2));
  auto hh = Decimal(Cols(line, 70, 2));
  auto nn = Decimal(Cols(line, 73, 2));
  if (!yyyy || !mm || !dd || !hh || !nn) return std::nullopt;
  return DateAndTime(*yyyy, *mm, *dd, *hh, *nn);
}

int ClassifyNiftyLogLine(std::string_view line) {
  // A slash at column 6 settles the layout: a line that then fails the checks is 0 and is not
  // tried as the three-digit form.
  if (Cols(line, 6, 1) == "/") {
    if (IsNumberString(Cols(line, 1, 5)) && IsNumberString(Cols(line, 7, 5)) &&
        IsUpperAlphaString(Cols(line, 13, 3)) && IsNumberString(Cols(line, 16, 5)))
      return 1;
    return 0;
  }
  if (Cols(line, 4, 1) == "/") {
    if (IsNumberString(Cols(line, 1, 3)) && IsNumberString(Cols(line, 5, 3)) &&
        IsUpperAlphaString(Cols(line, 11, 3)) && IsNumberString(Cols(line, 14, 5)))
      return 2;
    return 0;
  }
  // Looked up once: every line of a log is classified.
  static const std::string& kPromptGo = J("＞GO ");
  static const std::string& kPromptDo = J("＞DO ");
  if (StartsWith(line, "GO ")) return 3;
  if (StartsWith(line, kPromptGo)) return 4;
  // Counts only when PosOf places "MES(" past 4.
  if (StartsWith(line, "- ") && PosOf("MES(", line) > 4) return 5;
  if (StartsWith(line, "DO ")) return 6;
  if (StartsWith(line, kPromptDo)) return 7;
  return 0;
}
