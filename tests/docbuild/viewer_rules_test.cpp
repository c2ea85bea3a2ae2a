// The viewer's text rules: link ranges, the QuarnIndex header and the index
// jump targets.
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "docbuild/DocumentViewer.h"
#include "platform/Codec.h"

namespace {
std::vector<std::string> Links(const std::string& sjis) {
  std::vector<std::string> out;
  for (const LinkRange& r : FindLinkRanges(sjis)) out.push_back(sjis.substr(r.start, r.length));
  return out;
}
using V = std::vector<std::string>;
}  // namespace

TEST(ColourLinks, RangesOfWebFileAndMailLinks) {
  struct Case {
    std::string text;
    V links;
  } cases[] = {
      {"see http://a.b/c(x) now", {"http://a.b/c"}},
      {"https://x.y/p?q=1 file:///tmp/a.txt\r\n", {"https://x.y/p?q=1", "file:///tmp/a.txt"}},
      {"HTTP://x.y Https://x.y", {}},
      {"<http://a.b>\"http://c.d\"", {"http://a.b", "http://c.d"}},
      {"no dot ab@cd here", {}},
      {"mail xy@host.jp, then", {"xy@host.jp,"}},
      {"one a@x.jp", {}},
      {"ab@", {}},
      {"abcdef@x.jp at the start", {"abcdef@x.jp"}},
      {"ab@x.jp", {"ab@x.jp"}},
      {"[ab@x.jp] (cd@y.jp)", {"ab@x.jp", "cd@y.jp"}},
      {"line\r\nab@x.jp\r\n", {"ab@x.jp"}},
      {"http://a.b/x@y.jp z", {"http://a.b/x@y.jp"}},
      // Double-byte characters end links and are never read as ASCII.
      {"http://a.b" + J("です"), {"http://a.b"}},
      {J("連絡") + "ab@x.jp", {"ab@x.jp"}},
      {"ab" + J("　") + "x.jp", {}},          // the full-width blank's trail byte is '@'
      {J("ド") + "ttp://x.y", {}},            // its trail byte is 'h'
      {std::string("ab\0@x.jp", 8), {}},      // the scan ends at NUL
  };
  for (const Case& c : cases) EXPECT_EQ(Links(c.text), c.links) << platform::SjisToUtf8(c.text);
}

// Every '@' of a run without stops names the same link, the whole run. A
// long line of addresses joined by commas is one link, looked at once: it
// used to be scanned again from each '@' (minutes for a line of a megabyte,
// on opening and on every mouse move over it) and listed once per '@'.
TEST(ColourLinks, ARunWithManyAtSignsIsOneLink) {
  EXPECT_EQ(Links("to ab@x.jp,cd@y.jp,e@z end"), V{"ab@x.jp,cd@y.jp,e@z"});
  // A run linked by its second '@' only, and one by its first only.
  EXPECT_EQ(Links("a@b@x.jp ab@x.jp@y"), (V{"a@b@x.jp", "ab@x.jp@y"}));
  std::string line;
  for (int i = 0; i < 20000; ++i) line += "ab@x.jp,";
  const std::u16string units(line.begin(), line.end());
  for (const auto& r : {FindLinkRanges(line), FindLinkRangesUtf16(units.data(), units.size())})
    EXPECT_EQ(r, (std::vector<LinkRange>{{0, line.size()}}));
}

TEST(ColourLinks, EditorUnitsMatchTheByteRanges) {
  const std::u16string text = u"前 http://a.b\nab@x.jp です";
  const auto r = FindLinkRangesUtf16(text.data(), text.size());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(text.substr(r[0].start, r[0].length), u"http://a.b");
  EXPECT_EQ(text.substr(r[1].start, r[1].length), u"ab@x.jp");
  EXPECT_EQ(LinkTarget("ab@x.jp"), "mailto:ab@x.jp");
  EXPECT_EQ(LinkTarget("file:///a"), "file:///a");
}

TEST(QuarnIndex, HeaderEntriesAndTargets) {
  platform::StringList lines;
  lines.SetText(J("#!Quarn index 3\r\n6:見出し一\r\n12:二\r\nx:三\r\nbody\r\n"));
  const auto e = ParseQuarnIndex(lines);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].line, 6);
  EXPECT_EQ(e[0].caption, J("見出し一"));
  EXPECT_EQ(e[1].line, 12);
  EXPECT_EQ(e[2].line, -1);
  EXPECT_EQ(IndexEntryTarget(lines, 1), 6);
  EXPECT_EQ(IndexEntryTarget(lines, 3), std::nullopt);  // not a number
  EXPECT_EQ(IndexEntryTarget(lines, 5), std::nullopt);  // no such line

  // More entries announced than the text holds: a partial list.
  lines.SetText("#!Quarn index 9\r\n2:a\r\n");
  EXPECT_EQ(ParseQuarnIndex(lines).size(), 1u);
  for (const char* bad : {"#!Quarn index 0\r\n1:a\r\n", "#!Quarn index x\r\n1:a\r\n", "plain\r\n1:a\r\n"}) {
    lines.SetText(bad);
    EXPECT_TRUE(ParseQuarnIndex(lines).empty()) << bad;
  }
  // Headings are cut at 200 bytes on a character boundary.
  lines.SetText("#!Quarn index 1\r\n5:" + std::string(199, 'a') + J("字") + "\r\n");
  EXPECT_EQ(ParseQuarnIndex(lines)[0].caption, std::string(199, 'a'));
  // The cut keeps 泄 and 餃 (the database name's 0x14 0x14 is no caption).
  lines.SetText("#!Quarn index 1\r\n5:" + J("餃子と泄") + "\r\n");
  EXPECT_EQ(ParseQuarnIndex(lines)[0].caption, J("餃子と泄"));
  lines.SetText("#!Quarn index 1\r\n5:" + std::string(199, 'a') + J("字") + "\r\n");
  // The output writers keep them whole.
  EXPECT_EQ(ParseQuarnIndex(lines, QuarnHeadings::Whole)[0].caption, std::string(199, 'a') + J("字"));
}
