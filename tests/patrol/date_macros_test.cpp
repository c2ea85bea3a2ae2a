// Date macros and the binary-file address test.
#include <gtest/gtest.h>

#include "patrol/DateMacros.h"
#include "platform/Codec.h"
#include "tests/patrol/PatrolTestUtil.h"

using patrol_test::PatrolTest;

namespace {

class DateMacros : public PatrolTest {};

// Mapping no value to "<failed>" lets one table compare successes and failures as strings.
std::string Expand(const std::string& text) { return ExpandDateMacros(text).value_or("<failed>"); }

// The fixture's clock is 2008/03/01, so &DD-1& is the 29th of the leap February. &DD+31& reaches
// April 1 ("0104"), and &DD-366& reaches 2007/03/01 ("01200703").
TEST_F(DateMacros, ReplacesEachMacroWithTheShiftedDate) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://host/news.htm", "http://host/news.htm"},
      {"&dd-1&", "&dd-1&"},  // lower case is no macro
      {"log&YYYY&&MM&&DD-1&.txt", "log20080229.txt"},  // the shift comes first
      {"&DD-1&&DD-1&", "2928"},
      {"&DD-3&/&DD+1&/&DD&", "27/28/28"},
      {"&DD-0&", "01"},
      {"&DD--1&", "02"},  // a negative n moves forward
      {"&DD++1&", "02"},
      {"&YY&-&MM&-&DD&", "08-03-01"},
      {"&DD+31&&MM&", "0104"},
      {"&DD-366&&YYYY&&MM&", "01200703"},
      {"a&b&c", "a&b&c"},
      {"&&DD&&", "&01&"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.in), c.out) << c.in;
}

// The 600 characters after the macro must come back whole, both after a single macro and between
// two macros.
TEST_F(DateMacros, KeepsALongTailWhole) {
  const std::string tail(600, 'x');
  EXPECT_EQ(Expand("a&DD-1&" + tail), "a29" + tail);
  EXPECT_EQ(Expand("&YYYY&" + tail + "&DD&"), "2008" + tail + "01");
}

// One malformed macro anywhere, even after a good one as in the last case, gives no value at all
// rather than partly expanded text.
TEST_F(DateMacros, ABadShiftIsReportedAndLeavesTheText) {
  for (const char* bad : {"&DD-x&", "&DD-&", "&DD-1", "x&DD+2", "&DD-1.5&", "&DD- 1&", "&DD-99999999999&",
                          "&DD+2147483647&", "&DD-2147483648&", "&DD-+-1&", "&YYYY&&DD-1"}) {
    EXPECT_FALSE(ExpandDateMacros(bad).has_value()) << bad;
  }
  // Within the 32-bit range but past the year 9999 or before the year 1.
  EXPECT_FALSE(ExpandDateMacros("&DD+3000000&").has_value());
  EXPECT_FALSE(ExpandDateMacros("&DD-800000&").has_value());
  // 2,900,000 days after 2008/03/01 still falls inside year 9999, on day 05 of year 9948.
  EXPECT_EQ(Expand("&DD+2900000&&YYYY&"), "059948");
}

TEST_F(DateMacros, JapaneseTextAroundAMacroStays) {
  const std::string text = J("ソ") + "&DD&" + J("表");  // trail bytes 0x5C around the macro
  EXPECT_EQ(Expand(text), J("ソ") + "01" + J("表"));
}

// An extension is found anywhere in the address, as the .zip.html, /setup.exe/ and .exercise cases
// show. Only an all-lower or all-upper spelling counts.
TEST(IsBinaryUrl, KnowsTheTwelveExtensionsAnywhere) {
  for (const char* yes : {"http://h/a.exe", "http://h/A.EXE", "http://h/a.lzh", "http://h/a.LZH", "a.zip",
                          "a.ZIP", "a.prc", "a.PRC", "a.mme", "a.MME", "a.pdb", "a.PDB", "http://h/a.zip.html",
                          "http://h/setup.exe/readme", "http://h/x.exercise"})
    EXPECT_TRUE(IsBinaryUrl(yes)) << yes;
  for (const char* no : {"http://h/a.Zip", "http://h/a.htm", "", "zip", "http://h/exe", "a.Pdb"})
    EXPECT_FALSE(IsBinaryUrl(no)) << no;
}

}  // namespace
