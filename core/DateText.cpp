// Date texts of logs, mails, boards and feeds. The layout is chosen by the
// text's length in bytes and, for a few lengths, by where a separator stands.
#include "core/Helpers.h"
#include "platform/Codec.h"

namespace {

// Through aggregate initialisation, a layout without a time keeps the "00" defaults, so its moment
// is midnight.
struct Parts {
  std::string year, month, day, hour = "00", minute = "00", second = "00";
};

std::string MonthNumber(const std::string& name) {
  static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i)
    if (name == kNames[i]) return (i < 9 ? "0" : "") + std::to_string(i + 1);
  return name;
}

// A number string (checked with IsNumberString) as an int.
int Value(const std::string& s) {
  int v = 0;
  bool negative = false;
  for (char c : s) {
    if (c == '-') negative = true;
    // A '-' anywhere makes the result negative. Digits stop counting once v reaches 100000, so a
    // long run of digits cannot overflow: "2024" gives 2024.
    if (c >= '0' && c <= '9' && v < 100000) v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// The year of a month-day-time text without a year: the latest such moment
// that is not in the future.
std::string DerivedYear(const Parts& p) {
  const platform::DateParts now = platform::DecodeDateTime(platform::Now());
  const int text[] = {Value(p.month), Value(p.day), Value(p.hour), Value(p.minute)};
  const int current[] = {now.month, now.day, now.hour, now.minute};
  int year = now.year;
  // The first field that differs decides. With now 10 March 12:00, the text 12/31 has month 12 >
  // 3, so the year is last year. The text 03/10 11:59 matches on month and day, has hour 11 < 12,
  // and keeps this year.
  for (int i = 0; i < 4; ++i) {
    if (text[i] == current[i]) continue;
    if (text[i] > current[i]) --year;
    break;
  }
  return std::to_string(year);
}

}  // namespace

// Returns 0 for any length or separator layout it does not know, and for parts that are not
// numbers.
TDateTime ParseDateText(std::string_view text) {
  auto at = [&](int start, int length) { return SubStr(text, start, length); };
  const std::string& kYear = J("年");
  const std::string& kMonth = J("月");
  const std::string& kDay = J("日");
  Parts p;
  bool deriveYear = false;
  switch (text.size()) {
    case 4:
      p = {at(1, 4), "00", "00"};
      break;
    case 7:
      p = {at(1, 4), at(6, 2), "00"};
      break;
    case 10:
      p = {at(1, 4), at(6, 2), at(9, 2)};
      break;
    case 13:
      p = {"", at(1, 2), at(5, 2), at(9, 2), at(12, 2)};
      deriveYear = true;
      break;
    case 14:
      if (text[2] == '/' && text[5] == '/') {
        const std::string yy = at(1, 2);
        p = {yy, at(4, 2), at(7, 2), at(10, 2), at(13, 2)};
        // Two-digit years up to 50 are read as 20xx and the rest as 19xx: "05" becomes 2005 and
        // "99" becomes 1999.
        if (IsNumberString(yy)) p.year = std::to_string(Value(yy) + (Value(yy) <= 50 ? 2000 : 1900));
      } else if (PosOf(kMonth, text) == 3 && PosOf(kDay, text) == 7) {
        p = {"", at(1, 2), at(5, 2), at(10, 2), at(13, 2)};
        deriveYear = true;
      } else {
        return 0;
      }
      break;
    case 16:
      p = {at(1, 4), at(6, 2), at(9, 2), at(12, 2), at(15, 2)};
      break;
    case 19:
      if (PosOf(kYear, text) == 5)
        p = {at(1, 4), at(7, 2), at(11, 2), at(15, 2), at(18, 2)};
      else if (PosOf("/", text) == 5)
        p = {at(1, 4), at(6, 2), at(9, 2), at(12, 2), at(15, 2), at(18, 2)};
      else
        p = {at(7, 4), MonthNumber(at(3, 3)), at(1, 1), at(12, 2), at(15, 2), at(18, 2)};
      break;
    case 20:
      if (PosOf(" ", text) == 3 && PosOf(":", text) == 15)
        p = {at(8, 4), MonthNumber(at(4, 3)), at(1, 2), at(13, 2), at(16, 2), at(19, 2)};
      else if (PosOf("/", text) == 5 && PosOf("(", text) == 11)
        p = {at(1, 4), at(6, 2), at(9, 2), at(16, 2), at(19, 2)};
      else if (PosOf(kYear, text) == 5 && PosOf(kMonth, text) == 9)
        p = {at(1, 4), at(7, 2), at(11, 2), at(16, 2), at(19, 2)};
      else
        return 0;
      break;
    case 22:
      p = {at(1, 4), at(6, 2), at(9, 2), at(12, 2), at(15, 2)};
      break;
    case 24:
      p = {at(1, 4), at(6, 2), at(9, 2), at(12, 1), at(14, 2), at(17, 2)};
      break;
    case 25:
      p = {at(1, 4), at(6, 2), at(9, 2), at(12, 2), at(15, 2), at(18, 2)};
      break;
    case 26:
      p = {at(1, 4), at(7, 2), at(11, 2), at(19, 2), at(23, 2)};
      break;
    case 29:
    case 31:
      // A form like "Mon, 06 May 2024 12:34:56" followed by a zone. The zone after the time is
      // never read, so the 29- and 31-byte lengths share one layout.
      p = {at(13, 4), MonthNumber(at(9, 3)), at(6, 2), at(18, 2), at(21, 2), at(24, 2)};
      break;
    case 30:
      p = {at(1, 4), at(7, 2), at(11, 2), at(23, 2), at(27, 2)};
      break;
    default:
      return 0;
  }
  for (const std::string* part : {&p.month, &p.day, &p.hour, &p.minute, &p.second})
    if (!IsNumberString(*part)) return 0;
  // The year is checked after it is derived, because these layouts leave it empty until this
  // point.
  if (deriveYear) p.year = DerivedYear(p);
  if (!IsNumberString(p.year)) return 0;
  // Parts that read as numbers but name no real moment (month 00, 31 April,
  // hour 24, a sign) give 0 as well.
  TDateTime date = 0, time = 0;
  if (!platform::TryEncodeDate(Value(p.year), Value(p.month), Value(p.day), date)) return 0;
  if (!platform::TryEncodeTime(Value(p.hour), Value(p.minute), Value(p.second), 0, time)) return 0;
  // For a negative date the time is subtracted, so the fraction's size is the time of day on
  // either side of zero.
  return date >= 0 ? date + time : date - time;
}
