#include "boards/Messages.h"

#include <cmath>
#include <limits>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "platform/Codec.h"

std::int64_t WholeSeconds(TDateTime t) {
  const double s = std::round(t * 86400.0);
  if (!(s > -9.0e18)) return std::numeric_limits<std::int64_t>::min();
  if (s > 9.0e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(s);
}

namespace {

// Item 3 of an option: hours as a whole number; a text that is no number
// reads as 0 hours, a number beyond the range is held at its end.
std::int32_t OptionHours(std::string_view item) {
  if (!IsNumberString(item)) return 0;
  bool negative = false;
  std::int64_t v = 0;
  for (char c : item) {
    if (c == '-') negative = true;
    if (c >= '0' && c <= '9' && v < std::numeric_limits<std::int32_t>::max()) v = v * 10 + (c - '0');
  }
  if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(negative ? -v : v);
}

}  // namespace

bool IsNewMessage(LogOption option, NewestMesDate newest, MessageDate date, MessageNo number) {
  AppState& a = App();
  const TDateTime installDate = ParseDateText(newest.text);
  const TDateTime mesDate = ParseDateText(date.text);
  const TDateTime now = platform::Now();
  const bool topPost = number.text == "0";
  bool isNew;
  if (FindAnsiStrItem(option.text, '\t', 1) == "1") {
    TestLogStr(J("最新インストール以降"), std::string(newest.text));
    isNew = topPost || WholeSeconds(mesDate) >= WholeSeconds(installDate);
  } else if (FindAnsiStrItem(option.text, '\t', 2) == "1") {
    const TDateTime limit = now - HoursToDays(OptionHours(FindAnsiStrItem(option.text, '\t', 3)));
    TestLogStr(J("時間指定"), FindAnsiStrItem(option.text, '\t', 3));
    TestLogStr("tPresentDateTime", platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", now));
    TestLogStr("tMesDateTime", platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", mesDate));
    TestLogStr("t", platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", limit));
    isNew = topPost || WholeSeconds(mesDate) >= WholeSeconds(limit);
  } else {
    TestLogStr(J("すべて"), std::string(date.text));
    isNew = !date.text.empty();
  }
  if (mesDate != 0 && WholeSeconds(mesDate) > WholeSeconds(a.tNewestForumDateTime)) a.tNewestForumDateTime = mesDate;
  return isNew;
}
