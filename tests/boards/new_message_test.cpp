#include <gtest/gtest.h>

#include <type_traits>

#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "tests/boards/BoardsTestUtil.h"

using boards_test::At;
using boards_test::ClockScope;

namespace {
constexpr const char* kInstall = "2024/03/10 12:00:00";
constexpr const char* kSince = "1\t0\t240\t0\t";
constexpr const char* kHours = "0\t1\t";  // item 3 appended per case
constexpr const char* kAll = "0\t0\t240\t0\t";

bool New(const std::string& option, const std::string& date, const std::string& no = "5") {
  return IsNewMessage(LogOption(option), NewestMesDate(kInstall), MessageDate(date), MessageNo(no));
}
}  // namespace

// The four texts have types of their own: a swapped call does not compile.
static_assert(std::is_invocable_r_v<bool, decltype(&IsNewMessage), LogOption, NewestMesDate, MessageDate, MessageNo>);
static_assert(!std::is_invocable_v<decltype(&IsNewMessage), LogOption, NewestMesDate, MessageNo, MessageDate>);
static_assert(!std::is_invocable_v<decltype(&IsNewMessage), NewestMesDate, LogOption, MessageDate, MessageNo>);
static_assert(!std::is_convertible_v<std::string, MessageDate>);

TEST(IsNewMessage, FilterTable) {
  ClockScope clock(At(2024, 3, 12, 12, 0, 0));
  struct Case {
    std::string option, date, no;
    bool want;
  } cases[] = {
      // since the last install: on or after the stored date
      {kSince, "2024/03/10 12:00:00", "5", true},
      {kSince, "2024/03/10 11:59:59", "5", false},
      {kSince, "2024/03/11 00:00:00", "5", true},
      {kSince, "", "0", true},                   // top post kept in any case
      {kSince, "2001/01/01 00:00:00", "0", true},
      {kSince, "garbage", "5", false},
      // last hours: whole days; 47 -> 1 day, 23 -> now
      {std::string(kHours) + "47\t", "2024/03/11 12:00:00", "5", true},
      {std::string(kHours) + "47\t", "2024/03/11 11:59:59", "5", false},
      {std::string(kHours) + "23\t", "2024/03/12 12:00:00", "5", true},
      {std::string(kHours) + "23\t", "2024/03/12 11:59:59", "5", false},
      {std::string(kHours) + "23\t", "2001/01/01 00:00:00", "0", true},
      {std::string(kHours) + "abc\t", "2024/03/12 12:00:00", "5", true},  // no number: 0 hours
      {std::string(kHours) + "abc\t", "2024/03/12 11:59:59", "5", false},
      // all messages: any non-empty date text
      {kAll, "", "5", false},
      {kAll, "", "0", false},
      {kAll, "not a date", "5", true},
      {kAll, "1990/01/01 00:00:00", "5", true},
      // item 1 wins over item 2
      {"1\t1\t23\t", "2024/03/10 12:00:00", "5", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(New(c.option, c.date, c.no), c.want) << c.option << " | " << c.date << " | " << c.no;
}

TEST(IsNewMessage, NewestDateRisesOnlyOnLaterReadableDates) {
  ClockScope clock(At(2024, 3, 12));
  AppState& a = App();
  a.tNewestForumDateTime = At(2024, 3, 1);
  New(kAll, "2024/03/05 10:00:00");
  EXPECT_EQ(WholeSeconds(a.tNewestForumDateTime), WholeSeconds(At(2024, 3, 5, 10)));
  New(kSince, "2024/03/02 00:00:00");  // earlier: stays
  New(kAll, "unreadable");              // unreadable: stays
  New(kSince, "", "0");
  EXPECT_EQ(WholeSeconds(a.tNewestForumDateTime), WholeSeconds(At(2024, 3, 5, 10)));
  New(kSince, "2024/03/06 00:00:00");
  EXPECT_EQ(WholeSeconds(a.tNewestForumDateTime), WholeSeconds(At(2024, 3, 6)));
  New(std::string(kHours) + "0\t", "2024/03/07 00:00:00");  // not new (before now), still raises
  EXPECT_EQ(WholeSeconds(a.tNewestForumDateTime), WholeSeconds(At(2024, 3, 7)));
}

// A message dated far ahead of the clock is new but never becomes the
// newest date: as the install date it would hide every message until then.
TEST(IsNewMessage, DatesFarAheadOfTheClockDoNotRaiseTheNewestDate) {
  ClockScope clock(At(2024, 3, 12, 12, 0, 0));
  AppState& a = App();
  struct Case {
    const char* date;
    TDateTime newest;  // tNewestForumDateTime afterwards, from 2024/03/01
  } cases[] = {
      {"2024/03/12 12:00:00", At(2024, 3, 12, 12, 0, 0)},  // now
      {"2024/03/14 12:00:00", At(2024, 3, 14, 12, 0, 0)},  // two days ahead: another zone's clock at most
      {"2024/03/14 12:00:01", At(2024, 3, 1)},
      {"2099/12/31 23:59:59", At(2024, 3, 1)},
  };
  for (const Case& c : cases) {
    a.tNewestForumDateTime = At(2024, 3, 1);
    EXPECT_TRUE(New(kSince, c.date)) << c.date;
    EXPECT_EQ(WholeSeconds(a.tNewestForumDateTime), WholeSeconds(c.newest)) << c.date;
  }
}

TEST(IsNewMessage, StoredDateEqualsItself) {
  ClockScope clock(At(2024, 3, 12));
  // A date with a fraction of a second, stored and read back, is still "on" the install date.
  for (double fraction : {0.0, 0.3, 0.7, 0.9996}) {
    const TDateTime t = At(2024, 3, 10, 12, 0, 0) + fraction / 86400.0;
    const std::string stored = platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", t);
    EXPECT_EQ(WholeSeconds(ParseDateText(stored)), WholeSeconds(t)) << fraction;
    App().tNewestForumDateTime = t;
    EXPECT_TRUE(IsNewMessage(LogOption(kSince), NewestMesDate(stored), MessageDate(stored), MessageNo("3")));
    EXPECT_EQ(App().tNewestForumDateTime, t);
  }
}
