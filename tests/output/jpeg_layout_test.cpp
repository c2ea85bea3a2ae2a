// The layout of the JPEG page images: option values, rows and pages, without
// drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/JpegPages.h"
#include "platform/Codec.h"
#include "tests/output/JpegTestUtil.h"

namespace {

std::vector<std::string> Rows(std::string_view text, int bytes) {
  std::vector<std::string> out;
  for (std::string_view r : CutJpgRows(text, bytes)) out.emplace_back(r);
  return out;
}

platform::StringList Lines(std::initializer_list<std::string> lines) {
  platform::StringList l;
  for (const auto& s : lines) l.Add(s);
  l.Add(J("＜＜＜文書終了＞＞＞"));
  return l;
}

}  // namespace

TEST(JpgLayout, ZeroPadNumber) {
  struct Case {
    long long n;
    int digits;
    const char* text;
  } cases[] = {{7, 3, "007"},   {1234, 3, "1234"}, {5, 9, "000000005"}, {5, 10, "5"}, {5, 0, "5"},
               {-5, 3, "-5"},   {0, 1, "0"},       {100, 3, "100"},     {1, 4, "0001"}, {5, -1, "5"}};
  for (const Case& c : cases) EXPECT_EQ(ZeroPadNumber(c.n, c.digits), c.text) << c.n << " " << c.digits;
}

TEST(JpgLayout, ValuesFromTheOptions) {
  const JpgLayout d = ReadJpgLayout(JpgOptionsWith());
  EXPECT_EQ(d.width, 320);
  EXPECT_EQ(d.height, 240);
  EXPECT_EQ(d.rowPitch, 24);
  EXPECT_EQ(d.charHeight, 24);
  EXPECT_EQ(d.bytesPerLine, 26);
  EXPECT_EQ(d.pageDigits, 4);
  EXPECT_TRUE(d.folderPerDocument);
  EXPECT_FALSE(d.serialFolder);
  EXPECT_FALSE(d.serialFile);

  EXPECT_EQ(ReadJpgLayout(JpgOptionsWith({{5, "1"}})).bytesPerLine, 24);  // 26 x 0.96 cut
  EXPECT_EQ(ReadJpgLayout(JpgOptionsWith({{16, "4"}})).charHeight, 20);
  EXPECT_EQ(ReadJpgLayout(JpgOptionsWith({{16, "4"}})).bytesPerLine, 32);
  EXPECT_EQ(ReadJpgLayout(JpgOptionsWith({{17, "-3"}})).bytesPerLine, 23);
  EXPECT_EQ(ReadJpgLayout(JpgOptionsWith({{11, "1"}, {15, "2"}})).pageDigits, 2);
  EXPECT_EQ(ReadJpgLayout(JpgOptionsWith({{11, "1"}, {15, "x"}})).pageDigits, 4);
  EXPECT_EQ(ReadJpgLayout(JpgOptionsWith({{11, "0"}, {15, "2"}})).pageDigits, 4);
}

TEST(JpgLayout, DegenerateOptionsStillGiveRowsThatAdvance) {
  struct Case {
    std::initializer_list<std::pair<int, std::string>> items;
    int width, height, rows, charHeight, bytes;
  } cases[] = {
      // no numbers: the defaults
      {{{1, "abc"}, {2, ""}, {3, "x"}, {16, "?"}, {17, "z"}}, 320, 240, 10, 24, 26},
      // out of the dialog's range: kept within it
      {{{1, "0"}, {2, "99999999999999999999"}, {3, "1000"}}, 1, 10000, 100, 100, 1},
      // a row pitch not above the spacing: height 1, and at least one byte
      {{{2, "20"}, {3, "10"}, {16, "10"}}, 320, 20, 10, 1, 640},
      {{{1, "1"}, {17, "-10"}}, 1, 240, 10, 24, 1},
      {{{1, "1"}, {5, "1"}}, 1, 240, 10, 24, 1},
  };
  for (const Case& c : cases) {
    const JpgLayout l = ReadJpgLayout(JpgOptionsWith(c.items));
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
    EXPECT_EQ(l.rowsPerPage, c.rows);
    EXPECT_EQ(l.charHeight, c.charHeight);
    EXPECT_EQ(l.bytesPerLine, c.bytes);
  }
}

TEST(JpgLayout, RowsAreCutOnCharacterBoundaries) {
  const std::string a26(26, 'a');
  const std::string kanji = J("漢");  // two bytes
  struct Case {
    std::string text;
    int bytes;
    std::vector<std::string> rows;
  } cases[] = {
      {"abc\r\n", 26, {"abc"}},
      // a line exactly as long as a row: an empty row follows
      {a26 + "\r\n" + "b\r\n", 26, {a26, "", "b"}},
      {a26 + "x\r\n", 26, {a26, "x"}},
      // a double-byte character starting one byte before the limit stays whole
      {std::string(25, 'a') + kanji + "b\r\n", 26, {std::string(25, 'a') + kanji, "b"}},
      {"\r\n\r\n", 26, {"", ""}},
      // a trail byte that is a CR-less "\" or "|" is no break; lone CR and LF are taken as bytes
      {J("表ソ") + "\r\n", 26, {J("表ソ")}},
      {std::string("a\rb\nc\r\n"), 26, {std::string("a\rb\nc")}},
      {std::string("ab\0cd", 5) + "\r\n", 2, {"ab", std::string("\0c", 2), "d"}},
      // a stray lead byte before CR LF does not swallow the CR
      {std::string("a\x82\r\n"), 26, {std::string("a\x82")}},
      // one byte per row: a double-byte character still advances
      {kanji + "a\r\n", 1, {kanji, "a", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(c.text, c.bytes), c.rows) << c.text;
}

TEST(JpgLayout, PagesOfADocumentWithoutIndex) {
  const JpgLayout l = ReadJpgLayout(JpgOptionsWith());
  // One line: one page of two rows, the line and the closing text.
  auto pages = PlanJpgPages(Lines({"one line"}), l);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (JpgPage{"one line", J("＜＜＜文書終了＞＞＞")}));

  // Ten lines and the closing text: the closing text alone on page 2.
  platform::StringList ten;
  for (int i = 0; i < 10; ++i) ten.Add("L" + std::to_string(i));
  ten.Add(J("＜＜＜文書終了＞＞＞"));
  pages = PlanJpgPages(ten, l);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 10u);
  EXPECT_EQ(pages[1], JpgPage{J("＜＜＜文書終了＞＞＞")});

  // Rule lines are never drawn; header lines are.
  pages = PlanJpgPages(Lines({"head", "=====x", "body"}), l);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (JpgPage{"head", "body", J("＜＜＜文書終了＞＞＞")}));
}

TEST(JpgLayout, PagesOfAnIndexedDocument) {
  const JpgLayout l = ReadJpgLayout(JpgOptionsWith());
  // Lines: 1 header, 2-3 entries, 4 "=====", 5 marker A, 6 text, 7 "=====", 8 marker B, 9 closing.
  auto pages = PlanJpgPages(
      Lines({"#!Quarn index 2", "5:A", "8:B", "=====", J("■Qu■A"), "a text", "=====", J("■Qu■B")}), l);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], (JpgPage{J("■Qu■A"), "a text"}));
  EXPECT_EQ(pages[1], (JpgPage{J("■Qu■B"), J("＜＜＜文書終了＞＞＞")}));

  // An index keyword that met no heading leaves the count 0: the whole text
  // is one section, as on the HTML page, never a document without pages.
  pages = PlanJpgPages(Lines({"#!Quarn index 0", "title", "text"}), l);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (JpgPage{"#!Quarn index 0", "title", "text", J("＜＜＜文書終了＞＞＞")}));
  // Entries out of order: a section whose start is not below the next gives no page.
  pages = PlanJpgPages(Lines({"#!Quarn index 3", "7:late", "5:early", "6:x", "s4", "s5", "s6"}), l);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], JpgPage{"s4"});
  EXPECT_EQ(pages[1], (JpgPage{"s5", "s6", J("＜＜＜文書終了＞＞＞")}));
  // Entries past the text, without a number or without ":" are skipped;
  // a huge count reads only what the text holds.
  pages = PlanJpgPages(Lines({"#!Quarn index 99999", "999:far", "x:bad", "nocolon", "6:ok", "t"}), l);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (JpgPage{"t", J("＜＜＜文書終了＞＞＞")}));
}

TEST(JpgLayout, AHugeLineFillsPagesAndEnds) {
  const JpgLayout l = ReadJpgLayout(JpgOptionsWith());
  const std::string line(100000, 'x');
  const auto pages = PlanJpgPages(Lines({line}), l);
  // 100000 / 26 = 3846 full rows and one of 4 bytes, then the closing text.
  std::size_t rows = 0;
  for (const auto& p : pages) rows += p.size();
  EXPECT_EQ(rows, 3847u + 1u);
  EXPECT_EQ(pages.size(), (3848u + 9u) / 10u);
}
