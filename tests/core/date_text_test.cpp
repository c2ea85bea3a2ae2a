/*
 * Checks ParseDateText, which turns date text into a TDateTime, or 0 when it cannot read it. Each
 * expected value is built by At. Date and month-day text that has no year takes its year from the
 * platform clock. A ClockScope fixes that clock for as long as it lives. Its destructor sets the
 * default clock back, not the one before it, so two scopes must follow each other and never nest.
 */
#include <gtest/gtest.h>

#include "core/Helpers.h"
#include "platform/Codec.h"

using platform::EncodeDate;
using platform::EncodeTime;

namespace {
// Adds the time-of-day part to the date part. ParseDateText's results are compared against that
// sum with EXPECT_DOUBLE_EQ.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s);
}

// SetClock takes a function that returns "now". The destructor passes an empty one, which gives
// the clock back to its default.
class ClockScope {
 public:
  explicit ClockScope(TDateTime now) {
    platform::SetClock([now] { return now; });
  }
  ~ClockScope() { platform::SetClock({}); }
};
}  // namespace

TEST(ParseDateText, LayoutsByLength) {
  struct Case {
    std::string text;
    TDateTime want;
  } cases[] = {
      {"2004/05/06", At(2004, 5, 6)},
      {"2004-05-06", At(2004, 5, 6)},
      {"2004.05.06 07:08", At(2004, 5, 6, 7, 8)},
      {"2004/05/06 07:08:09", At(2004, 5, 6, 7, 8, 9)},
      {"2000/01/01/00:00:00", At(2000, 1, 1)},
      {"6 May 2004 07:08:09", At(2004, 5, 6, 7, 8, 9)},
      {"06 May 2004 07:08:09", At(2004, 5, 6, 7, 8, 9)},
      {J("2004/05/06(木) 07:08"), At(2004, 5, 6, 7, 8)},
      {"2004-05-06T07:08+09:00", At(2004, 5, 6, 7, 8)},
      {"2004-05-06T7:08:09+09:00", At(2004, 5, 6, 7, 8, 9)},
      {"2004-05-06T07:08:09+09:00", At(2004, 5, 6, 7, 8, 9)},
      {"Thu, 06 May 2004 07:08:09 GMT", At(2004, 5, 6, 7, 8, 9)},
      {"Thu, 06 May 2004 07:08:09 +0900", At(2004, 5, 6, 7, 8, 9)},
      {"03/01/15 12:34", At(2003, 1, 15, 12, 34)},
      {"51/01/15 12:34", At(1951, 1, 15, 12, 34)},
      {J("2004年05月06日07:08"), At(2004, 5, 6, 7, 8)},
      {J("2004年05月06日 07:08"), At(2004, 5, 6, 7, 8)},
      {J("2004年05月06日(木)07時08分"), At(2004, 5, 6, 7, 8)},
      {J("2004年05月06日(木曜日)07時08分"), At(2004, 5, 6, 7, 8)},
  };
  // The text's length goes into the message because layouts are told apart by length, so a failure
  // shows which length was misread.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseDateText(c.text), c.want) << c.text << " (" << c.text.size() << ")";
}

TEST(ParseDateText, GivesZeroForWhatItCannotRead) {
  // The digit-only strings cover many lengths, and each must come out 0 because its characters fit
  // no layout of that length.
  const std::string zero[] = {
      "", "2004", "2004/05",                         // month or day 00 is no date
      "06 MAY 2004 07:08:09",                        // month names are case-sensitive
      "Thu, 6 May 2004 07:08:09 +0900",              // one-digit day: no year at 1-4
      "2004/13/01", "2004/02/30", "2004/05/06 24:00", "2004/05/06 07:60:00",
      "2004/-5/06", "abcd/ef/gh", "2004/05/0x",
      "123456789012345", "12345678901234567", "123456789012345678", "123456789012345678901",
      "12345678901234567890123", "123456789012345678901234567", "1234567890123456789012345678",
      std::string(40, '1'), "xx/yy/zz 12:34",
  };
  for (const auto& t : zero) EXPECT_EQ(ParseDateText(t), 0) << t;
}

// Worked case: with the clock at 2005/06/15 12:00, "06月15日12:01" is one minute ahead, so it falls
// back to 2004, while 11:59 stays in 2005. A time equal to the clock counts as not future. 02月29日
// takes 2005 and, having no such day, gives 0.
TEST(ParseDateText, MonthDayWithoutYearIsNeverInTheFuture) {
  {
    ClockScope clock(At(2005, 1, 1, 0, 0));
    EXPECT_DOUBLE_EQ(ParseDateText(J("12月31日23:59")), At(2004, 12, 31, 23, 59));
    EXPECT_DOUBLE_EQ(ParseDateText(J("01月01日00:00")), At(2005, 1, 1, 0, 0));
    EXPECT_DOUBLE_EQ(ParseDateText(J("01月01日 00:00")), At(2005, 1, 1, 0, 0));
  }
  ClockScope clock(At(2005, 6, 15, 12, 0));
  EXPECT_DOUBLE_EQ(ParseDateText(J("06月15日12:01")), At(2004, 6, 15, 12, 1));
  EXPECT_DOUBLE_EQ(ParseDateText(J("06月15日11:59")), At(2005, 6, 15, 11, 59));
  EXPECT_EQ(ParseDateText(J("02月29日12:00")), 0);  // 2005 has no 29 February
}

// The "+09:00" is not subtracted, so the result equals the local time as written.
TEST(ParseDateText, ZoneIsIgnoredSoBothMailFormsAgree) {
  EXPECT_DOUBLE_EQ(ParseDateText("Thu, 06 May 2004 07:08:09 JST"),
                   ParseDateText("Thu, 06 May 2004 07:08:09 +0900"));
  EXPECT_DOUBLE_EQ(ParseDateText("2004-05-06T07:08+09:00"), At(2004, 5, 6, 7, 8, 0));
}
