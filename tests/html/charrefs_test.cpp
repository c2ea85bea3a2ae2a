#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string h;
  for (unsigned char c : s) {
    h += digits[c >> 4];
    h += digits[c & 15];
  }
  return h;
}

}  // namespace

// The golden table holds the text of every code 0-511 as CP932 bytes in hex.
TEST(CodePointToText, GoldenTableOfCodes0To511) {
  std::ifstream in(testing_support::Fixture("html/codepoints_0_511.txt"));
  ASSERT_TRUE(in);
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, hex;
    std::getline(fields, code, '\t');
    std::getline(fields, hex, '\t');
    EXPECT_EQ(Hex(CodePointToText(std::stoi(code))), hex) << "code " << code;
    ++rows;
  }
  EXPECT_EQ(rows, 512);
}

TEST(CodePointToText, CodesOutsideTheTable) {
  EXPECT_EQ(CodePointToText(65), "A");
  EXPECT_EQ(CodePointToText(160), " ");
  EXPECT_EQ(CodePointToText(169), "C");
  EXPECT_EQ(CodePointToText(174), "R");
  EXPECT_EQ(CodePointToText(233), "e");
  EXPECT_EQ(CodePointToText(180), "");
  EXPECT_EQ(CodePointToText(8230), J("…"));
  for (std::int32_t code : {0, 128, 159, 512, 8229, 8231, 12354, -1, INT32_MIN, INT32_MAX})
    EXPECT_EQ(CodePointToText(code), "??") << code;
}

TEST(EntityNameToCode, TableIsTheHtml401Set) {
  std::ifstream in(testing_support::Fixture("html/entities_html401.txt"));
  ASSERT_TRUE(in);
  std::map<std::string, std::int32_t> expected;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    expected[line.substr(0, tab)] = std::stoi(line.substr(tab + 1));
  }
  ASSERT_EQ(expected.size(), 252u);

  auto table = HtmlEntities();
  EXPECT_EQ(table.size(), 252u);
  std::set<std::string> seen;
  for (const HtmlEntity& e : table) {
    std::string ref = e.reference;
    EXPECT_TRUE(seen.insert(ref).second) << "twice: " << ref;
    EXPECT_LE(ref.size(), 11u) << ref;  // every name fits the collected length
    ASSERT_TRUE(expected.count(ref)) << "not HTML 4.01: " << ref;
    EXPECT_EQ(e.code, expected[ref]) << ref;
    EXPECT_EQ(EntityNameToCode(ref), e.code) << ref;
  }
}

TEST(EntityNameToCode, ExactTextOnly) {
  EXPECT_EQ(EntityNameToCode("&amp;"), 38);
  EXPECT_EQ(EntityNameToCode("&quot;"), 34);
  EXPECT_EQ(EntityNameToCode("&nbsp;"), 160);
  EXPECT_EQ(EntityNameToCode("&hellip;"), 8230);
  EXPECT_EQ(EntityNameToCode("&thetasym;"), 977);
  EXPECT_EQ(EntityNameToCode("&diams;"), 9830);
  EXPECT_EQ(EntityNameToCode("&Aacute;"), 193);
  EXPECT_EQ(EntityNameToCode("&aacute;"), 225);
  for (const char* bad : {"&AMP;", "&amp", "amp;", "&foo;", "&apos;", "", "&"})
    EXPECT_EQ(EntityNameToCode(bad), 0) << bad;
}

TEST(DecodeCharRefs, Cases) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"list.cgi?a=1&amp;b=2", "list.cgi?a=1&b=2"},
      {"AT&T", "AT&T"},                 // no ';': returned as it is
      {"AT&T and;", "AT?? and;"},       // with a ";" anywhere, names are looked up bare
      {"&#65;&#66x;", "AB;"},
      {"&#x41;", "??41;"},
      {"&copy; 2008", "C 2008"},
      {"a;b&", "a;b&"},                 // '&' at the very end stays
      {"&amp ;", "?? ;"},
      {"&amp;lt;", "&lt;"},
      {"&lt;b&gt;", "<b>"},             // tags get no special treatment
      {"&hellip;&thetasym;", J("…") + "??"},
      {"&abcdefghijklmn;", "??klmn;"},  // a name is read to 11 bytes
      {"&#;x", "??x"},
      {"x;&#65", "x;A"},
      {"&#150;&#4294967361;&#-1;", "????" "??1;"},
      {"&#66" + J("表") + ";", "B" + J("表") + ";"},
      {std::string("&amp;\0&amp;", 11), "&"},
      {"& ; &" + J("あ"), "& ; &" + J("あ")},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeCharRefs(c.text), c.expected) << c.text;
  EXPECT_EQ(DecodeCharRefs("a&amp;b;", "shift_jis"), "a&b;");
}

TEST(DecodeCharRefs, LongDigitRuns) {
  // At most 4500 digits are read; the byte after them goes with the reference.
  std::string digits(4500, '0');
  EXPECT_EQ(DecodeCharRefs("&#" + digits + "65;"), "??5;");
  EXPECT_EQ(DecodeCharRefs("&#" + std::string(4498, '0') + "65x;"), "A;");
}

// A web address keeps every '&' that starts no complete reference: before,
// "&b=2" in an address that also held a ';' became "??=2", and the patrol
// asked the server for another page.
TEST(DecodeAddressCharRefs, OnlyCompleteReferences) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://h/p?a=1&amp;b=2", "http://h/p?a=1&b=2"},
      {"http://h/a.jsp;s=1?a=1&b=2", "http://h/a.jsp;s=1?a=1&b=2"},
      {"http://h/p?a=1&amp;b=2&c=x;y", "http://h/p?a=1&b=2&c=x;y"},
      {"http://h/p?x=1&copy=2;", "http://h/p?x=1&copy=2;"},
      {"http://h/p?x=1&copy;&#38;y=2&#38", "http://h/p?x=1C&y=2&#38"},
      {"http://h/p?q=&foo;&&#;&", "http://h/p?q=&foo;&&#;&"},
      {"http://h/p?q=&#99999999999999999999;", "http://h/p?q=??"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeAddressCharRefs(c.in), c.out) << c.in;
}
