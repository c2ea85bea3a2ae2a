// Web page conversion: charset, replacement rules, link mode, the "02" copy.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/ViewHooks.h"
#include "html/HtmlToText.h"
#include "patrol/WebConversion.h"
#include "platform/Codec.h"
#include "tests/patrol/FormatTestUtil.h"

using format_test::FormatFixture;
using testing_support::ReadFile;

namespace {

std::string Convert(FormatFixture& f, const std::string& page, int linkIndex = -1) {
  App().editStrList.SetText(page);
  ConvertWebPageToText(f.s, 0, "T", linkIndex);
  return App().editStrList.Text();
}

// Grid rules 1 to 10 in order, then the rules file of the name converted:
// the title's for its page, the title name followed by k for link page k.
TEST(WebConversion, RulesApplyInOrderOnTheSource) {
  FormatFixture f;
  f.AddRow("T", "1", "http://h/", {{65, "<br>"}, {66, "[1]"}, {67, ""}, {68, "zz"}, {87, "[1]"}, {88, "[6]"}});
  testing_support::WriteFile(TagRulesPath("T"), "[6]\t[F]\r\n");
  testing_support::WriteFile(TagRulesPath("T", 2), "[6]\t[L]\r\n");
  const std::string page = "<html><body>a<br>b<BR>c</body></html>";
  EXPECT_EQ(Convert(f, page), "a[F]b\r\nc\r\n");  // the upper-case tag is not matched
  EXPECT_EQ(f.s.tagRuleList.Count(), 11u);
  EXPECT_EQ(f.s.tagRuleList[0], "<br>\t[1]");
  EXPECT_EQ(ReadFile(PreFormatPath("T")), "a[F]b\r\nc\r\n");
  EXPECT_EQ(EditorText(), "a[F]b\r\nc\r\n");
  EXPECT_EQ(Convert(f, page, 2), "a[L]b\r\nc\r\n");
  EXPECT_EQ(ReadFile(PreFormatPath("T", 2)), "a[L]b\r\nc\r\n");
  EXPECT_EQ(Convert(f, page, 1), "a[6]b\r\nc\r\n");  // no rules file of its own
}

// With the work folder listed once for many link pages, a page whose rules
// file is listed reads it and one without a file of its own gets none.
TEST(WebConversion, ListedWorkFolderFindsTheLinkPagesRulesFiles) {
  FormatFixture f;
  f.AddRow("T", "1", "http://h/", {});
  testing_support::WriteFile(TagRulesPath("T", 2), "[6]\t[L]\r\n");
  std::unordered_set<std::string> names;
  ASSERT_TRUE(ListWorkFolderNames(names));
  const std::string page = "<html><body>a[6]b</body></html>";
  for (int k : {1, 2}) {
    App().editStrList.SetText(page);
    ConvertWebPageToText(f.s, 0, "T", k, &names);
    EXPECT_EQ(App().editStrList.Text(), k == 2 ? "a[L]b\r\n" : "a[6]b\r\n") << k;
    EXPECT_EQ(ReadFile(PreFormatPath("T", k)), App().editStrList.Text()) << k;
  }
}

// A rules file kept by hand may hold more lines than the title editor's
// rows: blank lines between rules, and rules beyond the fortieth, under any
// line ends. The patrol applies every rule in it.
TEST(WebConversion, EveryLineOfAHandKeptRulesFileApplies) {
  std::string rules;
  for (int i = 1; i <= 45; ++i) rules += "<r" + std::to_string(i) + ">\t[" + std::to_string(i) + "]\r\n\r\n";
  for (const char* end : {"\r\n", "\n", "\r"}) {
    FormatFixture f;
    f.AddRow("T", "1", "http://h/", {});
    std::string file = rules;
    for (std::size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += std::strlen(end))
      file.replace(at, 2, end);
    testing_support::WriteFile(TagRulesPath("T"), file);
    EXPECT_EQ(Convert(f, "<html><body><r1>a<r40>b<r45></body></html>"), "[1]a[40]b[45]\r\n") << (end[1] ? "CRLF" : end);
  }
}

// Field 59 chooses the charset the page is converted from and the one handed
// to the converter, which widens half-width kana only for Shift_JIS names.
TEST(WebConversion, EncodingFieldAndTheKanaPass) {
  const std::string halfA = "\xB1";   // half-width katakana A in Shift_JIS
  const std::string fullA = J("ア");
  struct Case {
    std::string field59, page, text;
  };
  const std::string sjisPage = "<html><body>x" + halfA + "</body></html>";
  const std::vector<Case> cases = {
      {J("なし"), sjisPage, "x" + halfA},
      {"shift_jis", sjisPage, "x" + fullA},
      // No charset named: the code converter detects the code (and widens the kana).
      {J("自動"), sjisPage + J("日本語日本語"), "x" + fullA + J("日本語日本語")},
      // "日本語" and the kana in EUC-JP: converted (the code converter widens the kana itself).
      {"euc-jp", "<html><body>\xC6\xFC\xCB\xDC\xB8\xEC\xC6\xFC\xCB\xDC\xB8\xEC x\x8E\xB1</body></html>",
       J("日本語日本語") + " x" + fullA},
      {J("自動"), "<html><head><meta charset=\"Shift_JIS\"></head><body>x" + halfA + "</body></html>", "x" + fullA},
      {"", "<html><head><meta charset=\"Shift_JIS\"></head><body>x" + halfA + "</body></html>", "x" + fullA},
  };
  for (const Case& c : cases) {
    FormatFixture f;
    f.AddRow("T", "1", "http://h/", {{59, c.field59}});
    EXPECT_EQ(Convert(f, c.page), c.text + "\r\n") << platform::SjisToUtf8(c.field59);
  }
}

// Field 52 "1" keeps the anchors' addresses; table rules act on "1" values.
TEST(WebConversion, LinkModeAndTableRules) {
  const std::string page = "<html><body><a href=\"http://x/p\">label</a><table><tr><td>c</td></tr></table></body></html>";
  FormatFixture f;
  f.AddRow("T", "1", "http://h/", {{52, "1"}});
  EXPECT_NE(Convert(f, page).find("http://x/p"), std::string::npos);
  FormatFixture g;
  g.AddRow("T", "1", "http://h/", {{52, "0"}, {64, "1"}});
  const std::string text = Convert(g, page);
  EXPECT_EQ(text.find("http://x/p"), std::string::npos);
  EXPECT_NE(text.find(std::string(70, '-')), std::string::npos);
}

// The table-rule step taking the page gives what the rules give, for every
// pair of flags a title may hold, on random pages: rows and tables in both
// cases, Shift_JIS characters whose second byte is '<', '|' or '[', lone lead
// bytes, NUL bytes anywhere and pages without a final line end.
TEST(WebConversion, TableRulesTakingThePageGiveWhatTheRulesGive) {
  std::mt19937 rng(17);
  const std::string pieces[] = {"</TR>", "</tr>", "</TABLE>", "</table>", "<td>", "x", " ", "\r\n",
                                "\x83|", "\x95\\", "\x8E[", "\x81", "\xB1", std::string(1, '\0'), "<", ">"};
  const char* const flags[] = {"", "0", "1", "2", " 1"};
  for (int round = 0; round < 2000; ++round) {
    std::string page;
    const std::size_t n = rng() % 60;
    for (std::size_t i = 0; i < n; ++i) page += pieces[rng() % std::size(pieces)];
    for (const char* tr : flags)
      for (const char* table : flags)
        EXPECT_EQ(AddTableRulesTaken(page, tr, table), AddTableRules(page, tr, table)) << round << " " << tr << table;
  }
}

}  // namespace
