// The format stage: patrol documents from the pages fetched in this run.
#include <gtest/gtest.h>

#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "patrol/WebConversion.h"
#include "platform/Codec.h"
#include "tests/patrol/FormatTestUtil.h"

using format_test::FormatFixture;
using testing_support::ReadFile;

namespace {

std::string Page(const std::string& body, const std::string& head = "") {
  return "<html><head>" + head + "</head><body>" + body + "</body></html>";
}

std::string Euc(const std::string& sjis) {
  return platform::ConvertEncoding(platform::SjisToUtf8(sjis), "UTF-8", "EUC-JP");
}

TEST(FormatStage, PatrolDocumentWithLinkSectionsAndItsIndex) {
  FormatFixture f;
  // Link order "1" (last first), save mode "1", main-page cut-out and delete
  // markers, link-page delete markers; no header, no formatting switches.
  f.AddRow("News", "1", "http://h/top.html",
           {{32, "1"}, {53, "1"}, {82, "1"}, {25, "1"}, {9, "[["}, {10, "]]"}, {15, "(x"}, {16, "x)"},
            {37, "DEL"}, {38, "END"}});
  f.SetLinks("News", {{"http://h/a.html", "  A  "}, {"http://h/b.html", J("ビー")}, {"http://h/c.html", "C"}});
  f.TitlePage("News", Page("head[[main (xgonex)text]]tail"));
  f.LinkPage("http://h/a.html", Page("page a"));
  f.LinkPage("http://h/b.html", Page("page b DELcutEND done"));
  f.LinkPage("http://h/c.html", Page("page c"));
  FormatWebPages(f.s);

  ASSERT_EQ(f.Documents(), 1u);
  const std::string rule(30, '=');  // 2 x LineUnitLength("==") at the rule length 15
  // The marker lines give the index and keep the section titles.
  EXPECT_EQ(f.Stored("News"), "#!Quarn index 4\r\n6:News\r\n10:C\r\n15:" + J("ビー") + "\r\n20:A\r\n" +
                                  "http://h/top.html\r\n\r\nmain text\r\n" +
                                  rule + "\r\nC\r\nhttp://h/c.html\r\n\r\npage c\r\n" +
                                  rule + "\r\n" + J("ビー") + "\r\nhttp://h/b.html\r\n\r\npage b  done\r\n" +
                                  rule + "\r\nA\r\nhttp://h/a.html\r\n\r\npage a\r\n\r\n");
  // The work files: "02" before cut-out for the page and each link, "02F" of the page.
  EXPECT_EQ(ReadFile(PreFormatPath("News")), "head[[main (xgonex)text]]tail\r\n");
  EXPECT_EQ(ReadFile(PreFormatPath("News", 1)), "page b DELcutEND done\r\n");
  EXPECT_EQ(ReadFile(ConvertedPagePath("News")), "head[[main (xgonex)text]]tail\r\n");
  EXPECT_EQ(f.s.fetcher.StatusBar1(), J("接続終了"));
}

// The link pages of a document that is installed pass the view by (the
// gathered document replaces what it holds before anything reads it), but
// the display font is chosen for each of them in turn as before, as the
// choice of one depends on the one before; the view ends with the document.
TEST(FormatStage, LinkPagesChooseTheFontAndTheViewEndsWithTheDocument) {
  FormatFixture f;
  f.AddRow("News", "1", "http://h/top.html", {{32, "1"}});
  f.SetLinks("News", {{"http://h/a.html", "A"}, {"http://h/b.html", "B"}});
  f.TitlePage("News", Page("main"));
  f.LinkPage("http://h/a.html", Page("page a"));
  f.LinkPage("http://h/b.html", Page(J("ページ") + "b"));
  const FileCommandHooks saved = FileHooks();
  std::vector<std::string> fonts;
  FileHooks().SelectFontForText = [&fonts](const std::string& text) { fonts.push_back(text); };
  SetEditorText("before");
  FormatWebPages(f.s);
  FileHooks() = saved;

  ASSERT_EQ(f.Documents(), 1u);
  ASSERT_EQ(fonts.size(), 5u);
  EXPECT_EQ(fonts[0], "main\r\n");  // the page converted, then shown with its address to come
  EXPECT_EQ(fonts[1], "main\r\n");
  EXPECT_EQ(fonts[2], "page a\r\n");
  EXPECT_EQ(fonts[3], J("ページ") + "b\r\n");
  EXPECT_NE(fonts[4].find("http://h/b.html"), std::string::npos);  // the gathered document
  EXPECT_EQ(EditorText(), f.Stored("News"));
}

}  // namespace

namespace {

// One link page under each save mode: the marker line, and whether the index
// is built from the markers.
TEST(FormatStage, LinkSaveModes) {
  struct Case {
    std::string mode, linkPage;
    std::vector<std::string> section;  // the lines after the rule line
    bool markers;
  };
  const std::string page = Page("text");
  const std::vector<Case> cases = {
      {"0", page, {"http://h/l", "", "text"}, false},
      // A padded title loses its blanks.
      {"1", page, {J("■Qu■") + "Linktext", "http://h/l", "", "text"}, true},
      {"2", Page("<p>text", "<title>Own title</title>"), {J("■Qu■") + "Own title", "http://h/l", ""}, true},
      {"2", page, {J("■Qu■"), "http://h/l", "", "text"}, true},  // no TITLE: the marker alone
      // A title over several lines broke the heading: the marker alone, then
      // the title as a stray line; references stood as written.
      {"2", Page("<p>text", "<title>\r\n\tA &amp; B\r\n</title>"), {J("■Qu■") + "A & B", "http://h/l", ""}, true},
      {"2", Page("<p>text", "<title>a<b &lt;c&gt;&#9;d</title>"), {J("■Qu■") + "a<b <c>d", "http://h/l", ""}, true},
      // A title of half-width kana alone is read by the code of its page
      // (before, looked at by itself, it stayed EUC-JP bytes).
      {"2", Euc(Page("<p>" + J("日本"), "<meta charset=\"EUC-JP\"><title>" + J("ﾆｭｰｽ") + "</title>")),
       {J("■Qu■") + J("ニュース"), "http://h/l", ""}, true},
  };
  for (const Case& c : cases) {
    FormatFixture f;
    f.AddRow("T", "1", "http://h/", {{32, "1"}, {53, c.mode}});
    f.SetLinks("T", {{"http://h/l", "  Link text  "}});
    f.TitlePage("T", Page("main"));
    f.LinkPage("http://h/l", c.linkPage);
    // The gathered document, as the install is handed it (the last text
    // the display font is chosen for).
    const FileCommandHooks saved = FileHooks();
    std::string gathered;
    FileHooks().SelectFontForText = [&gathered](const std::string& text) { gathered = text; };
    FormatWebPages(f.s);
    FileHooks() = saved;
    platform::StringList document;
    document.SetText(gathered);
    const std::vector<std::string>& lines = document.Lines();
    ASSERT_GE(lines.size(), 4 + c.section.size()) << c.mode;
    EXPECT_EQ(lines[3], std::string(30, '=')) << c.mode;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 4 + c.section.size()), c.section) << c.mode;
    EXPECT_EQ(::Run().hasLinkPageSections, c.markers) << c.mode;
    EXPECT_EQ(f.Stored("T").starts_with("#!Quarn index"), c.markers) << c.mode;
  }
}

// Only the pages fetched in this run are formatted; a title or link without
// one, a title the fetch found unchanged, an unchecked row, an empty page, a
// binary address or a name that leaves no file name makes nothing, and the
// other titles go on.
TEST(FormatStage, OnlyThisRunsPages) {
  FormatFixture f;
  f.AddRow("Old", "1", "http://h/old");
  f.TitlePage("Old", Page("left by an earlier run"), false);
  f.AddRow("Same", "1", "http://h/same");
  f.TitlePage("Same", Page("unchanged"));
  f.s.notUpdatedTitleList.Add("Same");
  f.AddRow("Empty", "1", "http://h/empty");
  f.TitlePage("Empty", "");
  f.AddRow("/ \\", "1", "http://h/removed");
  f.AddRow("Off", "1", "http://h/off");
  f.TitlePage("Off", Page("not checked"));
  f.s.webChecked.Set(f.s.webChecked.size() - 1, false);
  f.AddRow("Links", "1", "http://h/links", {{32, "1"}});
  f.SetLinks("Links", {{"http://h/stale", "stale"}, {"http://h/new", "new"}, {"http://h/f.zip", "zip"}});
  f.TitlePage("Links", Page("main"));
  f.LinkPage("http://h/stale", Page("stale page"), false);
  f.LinkPage("http://h/new", Page("new page"));
  f.LinkPage("http://h/f.zip", "PK\x03\x04");
  f.AddRow("Last", "1", "http://h/last");
  f.TitlePage("Last", Page("last"));
  f.s.webChecked.Set(f.s.webChecked.size() - 1, false);
  FormatWebPages(f.s);

  ASSERT_EQ(f.Documents(), 1u);
  EXPECT_EQ(StandInDocListRows()[0].name, "Links");
  const std::string text = f.Stored("Links");
  EXPECT_NE(text.find("new page"), std::string::npos);
  EXPECT_EQ(text.find("stale"), std::string::npos);
  EXPECT_EQ(text.find("f.zip"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(ConvertedPagePath("Old")));
  EXPECT_EQ(::Run().patrolTitleIdx, 6);  // set for the unchecked last row too
}

// The route by kind code: HTML for "1", a site formatter for "W" and "TV",
// the feed reader for "RSS", nothing for an unknown kind; link pages of every
// kind get the HTML conversion alone.
TEST(FormatStage, RoutesByKind) {
  FormatFixture f;
  f.AddRow("Raw", "X9", "http://h/raw");
  f.TitlePage("Raw", "<b>kept</b>");
  f.AddRow("Tv", "TV01", "http://h/tv");
  f.TitlePage("Tv", Page("x<td align=CENTER bgcolor=#ffff66>19:00</td>\r\n<td><font color=#333366>News"));
  f.AddRow("Feed", "RSS", "http://h/rss", {{32, "1"}});
  f.SetLinks("Feed", {{"http://h/item", "item"}});
  f.TitlePage("Feed",
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss><channel><item><title>Item one</title>"
              "<link>http://h/item</link><description>desc</description></item></channel></rss>");
  f.LinkPage("http://h/item", "<rss><item><title>not a feed here</title></item></rss>");
  App().rssOption = "0\t0\t0\t";
  FormatWebPages(f.s);

  ASSERT_EQ(f.Documents(), 3u);
  EXPECT_NE(f.Stored("Raw").find("<b>kept</b>"), std::string::npos);
  EXPECT_NE(f.Stored("Tv").find(J("【") + "19:00" + J("】")), std::string::npos);
  const std::string feed = f.Stored("Feed");
  EXPECT_NE(feed.find(J("■") + "Item one"), std::string::npos);
  EXPECT_NE(feed.find("not a feed here"), std::string::npos);  // tags removed, no block
  EXPECT_EQ(feed.find(J("■") + "not a feed"), std::string::npos);
}

// A TV page in EUC-JP or UTF-8 (by its charset, by the title's encoding or
// by its bytes alone) comes over as its text with its markers. Before, the
// markers went in as Shift_JIS, the page was then in no code at all, and the
// whole document came out garbled.
TEST(FormatStage, TvPagesInOtherCodesKeepTheirTextAndMarkers) {
  const std::string body = J("番組表<table><tr><td align=CENTER bgcolor=#ffff66>19:00</td>\r\n"
                             "<td><font color=#333366>ニュース<font color=#ffffff>　天気予報</font></td></tr></table>");
  const std::string expected = J("【19:00】ニュース\r\n■天気予報");
  const auto utf8 = [](const std::string& sjis) { return platform::SjisToUtf8(sjis); };
  struct Case {
    const char* name;
    std::string page;
    std::string encoding;  // the title's
  } cases[] = {
      {"Sjis", Page(body, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"), ""},
      {"SjisBare", Page(body), ""},
      {"Utf8", Page(utf8(body), "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"), ""},
      {"Utf8Bare", Page(utf8(body)), ""},
      {"Euc", Page(Euc(body), "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">"), ""},
      {"EucByTitle", Page(Euc(body)), "euc-jp"},
  };
  FormatFixture f;
  for (const Case& c : cases) {
    f.AddRow(c.name, "TV01", std::string("http://h/") + c.name, {{59, c.encoding}});
    f.TitlePage(c.name, c.page);
  }
  FormatWebPages(f.s);
  ASSERT_EQ(f.Documents(), std::size(cases));
  for (const Case& c : cases) EXPECT_NE(f.Stored(c.name).find(expected), std::string::npos) << c.name << "\n" << utf8(f.Stored(c.name));
}

// A page in the code its charset names, whose list cuts a heading by bytes
// before the rest of the page, becomes the page's text with only the cut
// character lost. Before, the converter took the whole page for Shift_JIS
// and the document came out garbled from start to finish.
TEST(FormatStage, PagesWithAHeadingCutByBytesKeepTheirCode) {
  const auto page = [](const std::string& charset, const std::string& heading, const std::string& rest) {
    return Page(heading + rest, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + "\">");
  };
  const std::string heading = J("<li>これは長い見出しで"), rest = J("</li><li>二つ目の記事</li>");
  FormatFixture f;
  f.AddRow("Euc", "1", "http://h/euc");
  f.TitlePage("Euc", page("EUC-JP", Euc(heading) + "\xA4", Euc(rest)));
  f.AddRow("Utf8", "1", "http://h/utf8");
  f.TitlePage("Utf8", page("UTF-8", platform::SjisToUtf8(J("<li>新")) + "\xE3", platform::SjisToUtf8(J("…") + rest)));
  FormatWebPages(f.s);
  ASSERT_EQ(f.Documents(), 2u);
  EXPECT_NE(f.Stored("Euc").find(J("これは長い見出しで")), std::string::npos) << platform::SjisToUtf8(f.Stored("Euc"));
  EXPECT_NE(f.Stored("Euc").find(J("二つ目の記事")), std::string::npos);
  EXPECT_NE(f.Stored("Utf8").find(J("新")), std::string::npos) << platform::SjisToUtf8(f.Stored("Utf8"));
  EXPECT_NE(f.Stored("Utf8").find(J("二つ目の記事")), std::string::npos);
}

// A UTF-8 page that names its charset "utf8" (browsers take the name) is
// converted. Before, the name was unknown and the page was left as it came.
TEST(FormatStage, APageNamingUtf8WithoutAHyphenIsConverted) {
  FormatFixture f;
  f.AddRow("Utf8", "1", "http://h/utf8");
  f.TitlePage("Utf8", Page(platform::SjisToUtf8(J("<p>本文の記事</p>")), "<meta charset=\"utf8\">"));
  FormatWebPages(f.s);
  ASSERT_EQ(f.Documents(), 1u);
  EXPECT_NE(f.Stored("Utf8").find(J("本文の記事")), std::string::npos) << platform::SjisToUtf8(f.Stored("Utf8"));
}

// "W": the "02" copy is the converted page, the "02F" copy the page after the
// weather formatter.
TEST(FormatStage, WeatherPageCopies) {
  FormatFixture f;
  std::string body = J("東京都千代田区のピンポイント天気") + "<br>" + J("今日の天気 3月1日") + "<br>";
  auto row = [&](const char* label, int count, const std::string& prefix) {
    body += J(label) + "<br>";
    for (int i = 0; i < count; ++i) body += prefix + std::to_string(i) + "<br>";
  };
  auto day = [&](const std::string& names) {
    const char* labels[] = {"時間", "天気", "気温", "湿度", "降水量", "風速"};
    for (int k = 0; k < 6; ++k) row(labels[k], k == 5 ? 16 : 8, names.substr(static_cast<std::size_t>(k), 1));
  };
  day("twchrv");
  body += J("明日の天気 3月2日") + "<br>";
  day("TWCHRV");
  body += J("週間天気") + "<br>";
  row("日付", 12, "d");
  row("天気", 6, "x");
  row("気温", 12, "k");
  row("確率", 6, "p");
  f.AddRow("Weather", "W1", "http://h/w");
  f.TitlePage("Weather", Page(body, "<meta charset=Shift_JIS>"));
  FormatWebPages(f.s);
  const std::string before = ReadFile(PreFormatPath("Weather")), after = ReadFile(ConvertedPagePath("Weather"));
  EXPECT_EQ(before.find(J("■今日の天気")), std::string::npos);
  EXPECT_NE(after.find(J("■今日の天気 3月1日")), std::string::npos);
  EXPECT_NE(f.Stored("Weather").find(J("■明日の天気")), std::string::npos);
}

// Broken pages never stop the stage: only that title is lost.
TEST(FormatStage, BadPagesAreSkippedOrConverted) {
  FormatFixture f;
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131) & 0xFF);
  f.AddRow("Binary", "1", "http://h/bin");
  f.TitlePage("Binary", binary);
  f.AddRow("Nul", "1", "http://h/nul");
  f.TitlePage("Nul", std::string("\0\0\0", 3));
  f.AddRow("Large", "1", "http://h/large", {{32, "1"}});
  f.SetLinks("Large", {{"http://h/gone", "gone"}});
  f.TitlePage("Large", Page(std::string(5 << 20, 'a') + "<br>" + J("表") + "\\|[end"));
  f.LinkPage("http://h/gone", Page("gone"));
  std::filesystem::remove(LinkPagePath("http://h/gone"));  // removed during the run
  FormatWebPages(f.s);
  EXPECT_EQ(f.Documents(), 3u);
  EXPECT_NE(f.Stored("Large").find(J("表") + "\\|[end"), std::string::npos);
}

}  // namespace
