// Large inputs: a 1 MB page heavy in tables, rules and references, and pages
// that grow many times over. The suite also runs this under AddressSanitizer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "tests/support/TestSupport.h"

namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(LargePage, TablesRulesAndReferences) {
  const std::string cell = J("東京都") + "&amp;" + J("大阪") + "&#233;&lt;x&gt;&hellip;&nbsp;";
  const std::string block = "<TABLE border=1 class=\"t\">\r\n  <TR><TD>" + cell +
                            "</TD><TD align=right>" + J("１２３円") +
                            "</td></tr>\r\n<tr class=a><th>&#60;h&#62;</th></TR></TABLE>\r\n"
                            "<HR size=2><P>" + J("ソ表") + "&copy;<BR>\r\n";
  std::string page = "<HTML><HEAD><TITLE>" + J("大きな表") + "</TITLE></HEAD><BODY>\r\n";
  std::size_t blocks = 0;
  while (page.size() < (1u << 20)) {
    page += block;
    ++blocks;
  }
  page += "</BODY></HTML>";

  const int width = 80;
  std::string out = HtmlToPlainText(page, 1, width, "shift_jis");
  std::string rule;
  for (int i = 0; i < width; ++i) rule += J("━");
  EXPECT_EQ(Count(out, "\r\n" + rule + "\r\n"), blocks);
  EXPECT_EQ(Count(out, "<x>"), blocks);
  EXPECT_EQ(Count(out, "<h>"), blocks);
  EXPECT_EQ(Count(out, "<"), 2 * blocks);  // only the referenced angles are left
  const std::string line = J("東京都") + "&" + J("大阪") + "e<x>" + J("…") + "  " +
                           J("１２３円") + " \r\n<h> \r\n";
  EXPECT_EQ(Count(out, line), blocks);
  EXPECT_EQ(out.rfind(J("ソ表") + "C\r\n"), out.size() - 7);

  // The helpers take the same page.
  EXPECT_EQ(Count(AddTableRules(page, "1", "1"), std::string(70, '-')), 3 * blocks);
  EXPECT_EQ(Count(DecodeCharRefs(page), "&"), blocks);
  EXPECT_EQ(StripAllTags(page).find('<'), std::string::npos);
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.file("big.html"), page);
  std::string clean = ReadHtmlFileClean(dir.file("big.html"), 0);
  EXPECT_EQ(Count(clean, "<TABLE border=1 class=\"t\">"), blocks);
}

TEST(LargePage, OutputsLongerThanTwiceTheInputComeBackWhole) {
  std::string rules;
  for (int i = 0; i < 65536; ++i) rules += "<HR>";
  std::string out = HtmlToPlainText(rules, 0, 80, "");
  // The first rule starts at an empty output and gets a break before it.
  EXPECT_EQ(out.size(), 2 + 65536u * (80 * 2 + 2));

  std::string titles;
  for (int i = 0; i < 10000; ++i) titles += "<TITLE>";
  EXPECT_EQ(HtmlToPlainText(titles, 0, 15, ""), "\r\n\r\n");  // the first title runs to the end

  std::string refs;
  for (int i = 0; i < 100000; ++i) refs += "&#173;";  // 6 bytes give "-B18"
  EXPECT_EQ(HtmlToPlainText(refs, 0, 15, "").size(), 400000u);
}

// Random mixes of the forms the passes look for, cut at every kind of place:
// nothing may read outside the text (the sanitizer build checks), and no
// internal mark may reach a result.
TEST(LargePage, RandomFragmentsNeverLeakMarks) {
  const std::vector<std::string> tokens = {
      "<", ">", "&", "#", ";", "\"", "\r\n", "\n", " ", "\t", "a", "9", "x",
      "&lt;", "&gt;", "&#60;", "&#62;", "&#", "&amp", "<PRE", "</PRE>", "<A HREF=\"", "</A",
      "<!--", "-->", "<!..", "..>", "<SCRIPT", "</SCRIPT", "<STYLE", "<TITLE>", "</TITLE",
      "<TD ", "</td><td ", "<HR", "<HR ", "<TR>", "<LI>", "<COMMENT>", "</COMMENT", "<HTML",
      "</HTML>", "<HEAD", "</HEAD", "charset=", "<?xml", "?>", "</tr>", "</table>", "<WBR>",
      J("表"), J("ｶﾞ"), "\x81", "\x95"};
  std::mt19937 rng(4101);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int n = static_cast<int>(rng() % 40);
    for (int k = 0; k < n; ++k) text += tokens[rng() % tokens.size()];
    for (int mode : {0, 1}) {
      std::string out = HtmlToPlainText(text, mode, 2, "shift_jis");
      ASSERT_EQ(out.find_first_of(std::string("\0\x01\x02", 3)), std::string::npos) << text;
    }
    DecodeCharRefs(text);
    GetHtmlTitle(text);
    GetHtmlCharset(text);
    AddTableRules(text, "1", "1");
    ReplaceAllText(text, "<", "&lt;");
    RemoveWbrTags(text);
    StripAllTags(text);
    SplitAnchor(text);
  }
}
