// The link collector on small Shift_JIS pages, and its companions.
#include <gtest/gtest.h>

#include "core/SiteHosts.h"
#include "patrol/LinkExtraction.h"
#include "platform/Codec.h"
#include "tests/patrol/PatrolTestUtil.h"

using patrol_test::PatrolTest;
using Lines = std::vector<std::string>;

namespace {

class LinkExtraction : public PatrolTest {
 protected:
  // Loads page into editStrList and runs the collector.
  std::string Collect(const std::string& page, const SubLinkRequest& r) {
    App().editStrList.SetText(page);
    return ExtractSubLinks(lists, r);
  }
  static SubLinkRequest Request(const std::string& url, const std::string& scope = "2") {
    SubLinkRequest r;
    r.pageUrl = url;
    r.linkScope = scope;
    r.titleName = "T";
    r.charset = "shift_jis";
    return r;
  }
  static std::string A(const std::string& href, const std::string& text) {
    return "<a href=\"" + href + "\">" + text + "</a>\r\n";
  }
  Lines Urls() const { return lists.subURLList().Lines(); }
  Lines Texts() const { return lists.subURLtitleList().Lines(); }
  LinkLists lists;
};

TEST_F(LinkExtraction, ResolvesAddressesAgainstThePage) {
  const std::string page =
      "<html><body>\r\n" + A("/x.htm", "Root") + A("y.htm", "Bare") + A("./s/z.htm", "Dot") +
      A("../u.htm", "Up") + A("sub/v.htm", "Sub") + A("http://o/w.htm", "Abs") + A("HTTP://o/W2.htm", "Caps") +
      A("httpdocs/hd.htm", "HttpDir") + A("https-faq/f.htm", "HttpsDir") +
      A("#top", "Hash") + A("mailto:x@y", "Mail") + A(" q.htm", "Blank") + A("file:///etc/passwd", "File") +
      "<abbr title=x>ab</abbr><area href=\"m.htm\">\r\n<ahref=\"q.htm\">Q</a>\r\n<A HREF=\"cap.htm\">Cap</A>\r\n"
      "<a name=\"n\">Named</a>\r\n</body></html>\r\n";
  EXPECT_EQ(Collect(page, Request("http://h/a/b/p.htm")), "");
  EXPECT_EQ(Urls(), Lines({"http://h/x.htm", "http://h/a/b/y.htm", "http://h/a/b/s/z.htm", "http://h/a/u.htm",
                           "http://h/a/b/sub/v.htm", "http://o/w.htm", "HTTP://o/W2.htm", "http://h/a/b/httpdocs/hd.htm",
                           "http://h/a/b/https-faq/f.htm", "http://h/a/b/q.htm", "http://h/a/b/cap.htm"}));
  EXPECT_EQ(Texts(), Lines({"Root", "Bare", "Dot", "Up", "Sub", "Abs", "Caps", "HttpDir", "HttpsDir", "Q", "Cap"}));
  ASSERT_EQ(lists.subAllURLList.Count(), 1u);
  EXPECT_EQ(lists.subAllURLList[0], "T\thttp://h/x.htm\thttp://h/a/b/y.htm\thttp://h/a/b/s/z.htm\thttp://h/a/u.htm\t"
                                    "http://h/a/b/sub/v.htm\thttp://o/w.htm\tHTTP://o/W2.htm\t"
                                    "http://h/a/b/httpdocs/hd.htm\thttp://h/a/b/https-faq/f.htm\thttp://h/a/b/q.htm\t"
                                    "http://h/a/b/cap.htm\t");
  EXPECT_EQ(lists.subAllURLtitleList[0], "T\tRoot\tBare\tDot\tUp\tSub\tAbs\tCaps\tHttpDir\tHttpsDir\tQ\tCap\t");
  EXPECT_EQ(lists.pendingLinkUrls, lists.subAllURLList[0]);
}

// Scripts, mail, telephone and other schemes name no page: before, each was
// glued to the page's folder and fetched from the site every patrol. A link
// "//host/x" goes to that host, and "?query" to the page's own address.
TEST_F(LinkExtraction, SchemesAndShortFormsOfAddresses) {
  const std::string page = A("javascript:void(0)", "Js") + A("JavaScript:history.back()", "Back") +
                           A("MAILTO:x@y", "Mail") + A("tel:0123", "Tel") + A("ftp://f/x.txt", "Ftp") +
                           A("news:a.b", "News") + A("//o/x.htm", "Other") + A("?page=2", "Query") +
                           A("https://s/y.htm", "Https") + A("v1.2:x.htm", "Dotted") + A("ab.cgi?t=12:30", "Time");
  Collect(page, Request("http://h/a/p.cgi?x=1#f"));
  EXPECT_EQ(Urls(), Lines({"http://o/x.htm", "http://h/a/p.cgi?page=2", "https://s/y.htm",
                           "http://h/a/ab.cgi?t=12:30"}));
  EXPECT_EQ(Texts(), Lines({"Other", "Query", "Https", "Time"}));
  // A page reached over https keeps https for "//host" links.
  Collect(A("//o/z.htm", "Z"), Request("https://h/p.htm"));
  EXPECT_EQ(Urls(), Lines({"https://o/z.htm"}));
}

// A "/" in the page's query or fragment is no folder: the page's links went
// under "list.cgi?dir=a/" and a site-wide scope saw no link of the site.
TEST_F(LinkExtraction, SlashesInThePagesQueryAreNoFolders) {
  const std::string page = A("item.cgi?id=1", "Item") + A("/top.htm", "Top") + A("../up.htm", "Up");
  Collect(page, Request("http://h/cgi/list.cgi?dir=a/b#/x/y"));
  EXPECT_EQ(Urls(), Lines({"http://h/cgi/item.cgi?id=1", "http://h/top.htm", "http://h/up.htm"}));
  Collect(page, Request("http://h?next=/a/b", "1"));
  EXPECT_EQ(Urls(), Lines({"http://h/item.cgi?id=1", "http://h/top.htm", "http://h/up.htm"}));
  Collect(page, Request("http://h/cgi/list.cgi?dir=a/b", "0"));
  EXPECT_EQ(Urls(), Lines({"http://h/cgi/item.cgi?id=1"}));
}

TEST_F(LinkExtraction, LocalFilesOnlyFromLocalPages) {
  const std::string page = A("file:///home/u/x.htm", "X") + A("FILE:///etc/y", "Y") + A("fileinfo/a.htm", "A");
  Collect(page, Request("http://h/d/p.htm"));
  EXPECT_EQ(Urls(), Lines({"http://h/d/fileinfo/a.htm"}));
  Collect(page, Request("file:///home/u/p.htm"));
  EXPECT_EQ(Urls(), Lines({"file:///home/u/x.htm", "FILE:///etc/y", "file:///home/u/fileinfo/a.htm"}));
}

TEST_F(LinkExtraction, FrameMarkersMoveTheBase) {
  const std::string page = "<$$FRAME$$http://h/frames/left.htm$$>\r\n" + A("x.htm", "X") +
                           "<$$FRAME$$file:///etc/$$>\r\n" + A("y.htm", "Y");
  Collect(page, Request("http://h/top/index.htm", "0"));
  EXPECT_EQ(Urls(), Lines({"http://h/frames/x.htm", "http://h/frames/y.htm"}));
}

TEST_F(LinkExtraction, Scopes) {
  const std::string page = A("in.htm", "In") + A("/other/o.htm", "Site") + A("http://x/news/1.htm", "News") +
                           A("http://x/blog/2.htm", "Blog");
  Collect(page, Request("http://h/d/p.htm", "0"));
  EXPECT_EQ(Urls(), Lines({"http://h/d/in.htm"}));
  Collect(page, Request("http://h/d/p.htm", ""));
  EXPECT_EQ(Urls(), Lines({"http://h/d/in.htm"}));
  Collect(page, Request("http://h/d/p.htm", "1"));
  EXPECT_EQ(Urls(), Lines({"http://h/d/in.htm", "http://h/other/o.htm"}));
  SubLinkRequest r = Request("http://h/d/p.htm", "3");
  r.linkUrlFilter = "news;blog";
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines({"http://x/news/1.htm", "http://x/blog/2.htm"}));
  r.linkUrlFilter = "news";
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines({"http://x/news/1.htm"}));
  r.linkUrlFilter = "news;blog;";  // an empty last part adds nothing
  Collect(page, r);
  EXPECT_EQ(Urls().size(), 2u);
  r.linkUrlFilter = "";  // "3" without a filter keeps everything
  Collect(page, r);
  EXPECT_EQ(Urls().size(), 4u);
  // "4": the whole decoded link text equals the filter.
  r = Request("http://h/d/p.htm", "4");
  r.linkTextFilter = "New";
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines());
  r.linkTextFilter = "News";
  Collect(page + A("n2.htm", "<b>N&#101;ws</b>"), r);
  EXPECT_EQ(Urls(), Lines({"http://x/news/1.htm", "http://h/d/n2.htm"}));
}

TEST_F(LinkExtraction, TextPatterns) {
  const std::string page = A("1.htm", J("ニュース：速報")) + A("2.htm", J("ソフト")) + A("3.htm", "a\\b") +
                           A("4.htm", J("怖い話"));
  SubLinkRequest r = Request("http://h/d/p.htm", "4");
  r.linkTextRegex = "1";
  r.linkTextFilter = J("^ニュース.*速報$");
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines({"http://h/d/1.htm"}));
  // A pattern for "\" finds nothing inside "ソ" (0x83 0x5C), one for "|" nothing inside "怖" (0x95 0x7C).
  r.linkTextFilter = "\\\\";
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines({"http://h/d/3.htm"}));
  r.linkTextFilter = "\\|";
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines());
  r.linkTextFilter = "(";  // does not compile: matches nothing
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines());
}

// An anchor written over several lines has its text between blanks that
// indent it ("&nbsp;" among them); the page shows the text without them.
// Before, a link text typed as the page shows it never matched such a link,
// so neither the title's links nor a linked page's "next" link were found.
TEST_F(LinkExtraction, TextFiltersCompareTheTextWithoutTheBlanksAroundIt) {
  const std::string page = "<a href=\"1.htm\">\r\n    " + J("次へ") + "\r\n  </a>\r\n<a href=\"2.htm\">&nbsp;" + J("次へ") +
                           " <img src=\"n.gif\"></a>\r\n" + A("3.htm", J("次へ進む"));
  SubLinkRequest r = Request("http://h/d/p.htm", "4");
  r.linkTextFilter = J("次へ");
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines({"http://h/d/1.htm", "http://h/d/2.htm"}));
  r.linkTextRegex = "1";
  r.linkTextFilter = J("^次へ$");
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines({"http://h/d/1.htm", "http://h/d/2.htm"}));
  r.secondLevel = true;
  EXPECT_EQ(Collect(page, r), "http://h/d/2.htm");
  // A filter typed with the blanks of the page's source still matches.
  r.secondLevel = false;
  r.linkTextRegex = "";
  r.linkTextFilter = " " + J("次へ") + " ";
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines({"http://h/d/2.htm"}));
}

TEST_F(LinkExtraction, LinkTextsKeepTheirTrailBytes) {
  const std::string text = J("ソフト表示|怖い");
  Collect(A("a.htm", "<b>" + text + "</b>\r\n&amp;"), Request("http://h/d/p.htm"));
  EXPECT_EQ(Texts(), Lines({text + "&"}));
  EXPECT_EQ(lists.subAllURLtitleList[0], "T\t" + text + "&\t");
}

// A TAB written as a reference in a link text took the place of the list's
// separator: the format stage gave each later link the text of the one
// before it. Line breaks and TABs in any spelling are left out.
TEST_F(LinkExtraction, LinkTextsHoldNoSeparator) {
  Collect(A("a.htm", "Tab&#9;bed") + A("b.htm", "Line&#13;&#10;break\tand\r\ntab") + A("c.htm", "C"),
          Request("http://h/d/p.htm"));
  EXPECT_EQ(Texts(), Lines({"Tabbed", "Linebreakandtab", "C"}));
  EXPECT_EQ(lists.subAllURLtitleList[0], "T\tTabbed\tLinebreakandtab\tC\t");
  RestoreTitleLinks(lists, "T");
  EXPECT_EQ(Texts(), Lines({"Tabbed", "Linebreakandtab", "C"}));
}

// Addresses wrapped over lines in the page's source, or holding a TAB, are
// read without their line breaks and TABs, as browsers read them, in the
// lists and for the second-level link alike.
TEST_F(LinkExtraction, AddressesHoldNoSeparator) {
  Collect("<a href=\"a\t1.htm\">A</a>\r\n<a href=\"x/\r\nb.htm\">B</a><a href='c\n.htm'>C</a>" + A("d.htm", "D"),
          Request("http://h/d/p.htm"));
  const Lines urls = {"http://h/d/a1.htm", "http://h/d/x/b.htm", "http://h/d/c.htm", "http://h/d/d.htm"};
  EXPECT_EQ(Urls(), urls);
  EXPECT_EQ(lists.subAllURLList[0], "T\thttp://h/d/a1.htm\thttp://h/d/x/b.htm\thttp://h/d/c.htm\thttp://h/d/d.htm\t");
  RestoreTitleLinks(lists, "T");
  EXPECT_EQ(Urls(), urls);
  EXPECT_EQ(Texts(), Lines({"A", "B", "C", "D"}));

  SubLinkRequest second = Request("http://h/d/p.htm");
  second.secondLevel = true;
  EXPECT_EQ(Collect("<a href=\"p-\r\n2.htm\">next</a>", second), "http://h/d/p-2.htm");
}

// A link text of half-width kana alone ("ﾆｭｰｽ") reads as EUC-JP when looked
// at by itself, and came out as other kanji ("騰綾"). Link texts are read by
// the code of the whole page.
TEST_F(LinkExtraction, LinkTextsAreReadByTheCodeOfTheWholePage) {
  const std::string links = A("k.htm", J("ﾆｭｰｽ")) + A("l.htm", J("ﾄｯﾌﾟ")) + A("m.htm", J("漢字ﾃｽﾄ"));
  const Lines texts{J("ニュース"), J("トップ"), J("漢字テスト")};
  const std::string page = "<title>" + J("日本") + "</title>\r\n" + links;
  const auto euc = platform::ConvertEncoding(platform::SjisToUtf8(page), "UTF-8", "EUC-JP");
  const struct {
    std::string page;
    const char* charset;
  } cases[] = {{links, "shift_jis"}, {links, "x-sjis"}, {page, ""}, {page, "unknown"}, {euc, "euc-jp"}, {euc, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    SubLinkRequest r = Request("http://h/d/p.htm");
    r.charset = c.charset;
    Collect(c.page, r);
    EXPECT_EQ(Texts(), texts);
  }
}

// In ISO-2022-JP the bytes of a character can be '<' and '>' ("ぜ" is ESC $ B
// "$<"): the text filter saw them as tags and never matched such a text.
TEST_F(LinkExtraction, TextFilterOnAnIso2022JpPage) {
  const std::string page = platform::ConvertEncoding(
      platform::SjisToUtf8(A("z.htm", J("ぜひゾウ")) + A("y.htm", J("ほか"))), "UTF-8", "ISO-2022-JP");
  SubLinkRequest r = Request("http://h/d/p.htm", "4");
  r.charset = "iso-2022-jp";
  r.linkTextFilter = J("ぜひゾウ");
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines({"http://h/d/z.htm"}));
  EXPECT_EQ(Texts(), Lines({J("ぜひゾウ")}));
}

TEST_F(LinkExtraction, RangeMarkers) {
  const std::string page = A("0.htm", "Zero") + "<!--S-->\r\n" + A("1.htm", "One") + "<!--E-->\r\n" + A("2.htm", "Two");
  SubLinkRequest r = Request("http://h/d/p.htm");
  r.linkRangeStart = "<!--S-->";
  r.linkRangeEnd = "<!--E-->";
  Collect(page, r);
  EXPECT_EQ(Texts(), Lines({"One"}));
  r.linkRangeEnd = "";
  Collect(page, r);
  EXPECT_EQ(Texts(), Lines({"One", "Two"}));
  r.linkRangeStart = "";
  r.linkRangeEnd = "<!--E-->";
  Collect(page, r);
  EXPECT_EQ(Texts(), Lines({"Zero", "One"}));
  r.linkRangeStart = "<!--missing-->";
  Collect(page, r);
  EXPECT_EQ(Texts(), Lines({"Zero", "One", "Two"}));
  // The end before the start: nothing.
  r.linkRangeStart = "<!--E-->";
  r.linkRangeEnd = "<!--S-->";
  Collect(page, r);
  EXPECT_EQ(Texts(), Lines());
  EXPECT_EQ(lists.subAllURLList.Lines().back(), "T\t");
  // Markers longer than the page.
  r.linkRangeStart = std::string(5000, 'x');
  r.linkRangeEnd = std::string(6000, 'y');
  Collect(page, r);
  EXPECT_EQ(Texts().size(), 3u);
}

// Range markers are typed in Shift_JIS. In a page in EUC-JP or UTF-8, named
// or not, they are looked for in the page's own code: before, a marker with
// Japanese text was never found there, and every link of the page (its
// menus and footer too) was followed.
TEST_F(LinkExtraction, JapaneseRangeMarkersFrameTheLinksOfPagesInEveryCode) {
  const std::string page = "<html><body>" + A("nav.htm", "メニュー") + "<!-- ▼記事一覧 -->\r\n" + A("1.htm", "記事ｱ") +
                           A("2.htm", "記事2") + "<!-- ▲記事一覧 -->\r\n" + A("foot.htm", "フッター") + "</body></html>";
  struct Case {
    const char* code;
    const char* charset;
  };
  for (const Case& c : {Case{"UTF-8", "utf-8"}, Case{"UTF-8", ""}, Case{"EUC-JP-MS", "euc-jp"}, Case{"EUC-JP-MS", ""},
                        Case{"CP932", "shift_jis"}}) {
    SCOPED_TRACE(std::string(c.code) + " " + c.charset);
    SubLinkRequest r = Request("http://h/d/p.htm");
    r.charset = c.charset;
    r.linkRangeStart = J("<!-- ▼記事一覧 -->");
    r.linkRangeEnd = J("<!-- ▲記事一覧 -->");
    Collect(platform::ConvertEncoding(page, "UTF-8", c.code), r);
    EXPECT_EQ(Urls(), Lines({"http://h/d/1.htm", "http://h/d/2.htm"}));
    EXPECT_EQ(Texts(), Lines({J("記事ア"), J("記事2")}));
  }
  // Read as Shift_JIS pairs, the last byte of a UTF-8 character took the
  // first letter of a marker that follows it.
  SubLinkRequest r = Request("http://h/d/p.htm");
  r.charset = "utf-8";
  r.linkRangeStart = "BEGIN";
  r.linkRangeEnd = "END";
  Collect("<p>" + A("0.htm", "Zero") + "記BEGIN" + A("1.htm", "One") + "記END" + A("2.htm", "Two"), r);
  EXPECT_EQ(Texts(), Lines({"One"}));
}

TEST_F(LinkExtraction, ListPagesDuplicatesAndTheLastNextPage) {
  const std::string list1 = "http://h/bbs/list.cgi?id=5";
  const std::string page1 = A("item/1.htm", "One") + A("item/2.htm", "Two") + A("item/1.htm", "Again") +
                            A("list.cgi?id=5&amp;direc=1&amp;page=2", J("次へ")) +
                            A("list.cgi?id=5&amp;direc=1&amp;page=3", J("次へ"));
  SubLinkRequest r = Request(list1, "3");
  r.linkUrlFilter = "/item/";
  EXPECT_EQ(Collect(page1, r), list1 + "&direc=1&page=3");
  EXPECT_TRUE(lists.subAllURLList.Empty());  // the title is not done yet
  EXPECT_EQ(lists.pendingLinkUrls, "T\thttp://h/bbs/item/1.htm\thttp://h/bbs/item/2.htm\t");
  r.pageUrl = list1 + "&direc=1&page=3";
  r.continuation = true;
  EXPECT_EQ(Collect(A("item/2.htm", "Two again") + A("item/3.htm", "Three"), r), "");
  EXPECT_EQ(Urls(), Lines({"http://h/bbs/item/1.htm", "http://h/bbs/item/2.htm", "http://h/bbs/item/3.htm"}));
  EXPECT_EQ(Texts(), Lines({"One", "Two", "Three"}));
  ASSERT_EQ(lists.subAllURLList.Count(), 1u);
  EXPECT_EQ(lists.subAllURLList[0], "T\thttp://h/bbs/item/1.htm\thttp://h/bbs/item/2.htm\thttp://h/bbs/item/3.htm\t");
  EXPECT_EQ(lists.subAllURLtitleList[0], "T\tOne\tTwo\tThree\t");
  // The next title starts afresh.
  r.continuation = false;
  r.titleName = "U";
  Collect(A("item/9.htm", "Nine"), r);
  EXPECT_EQ(Urls(), Lines({"http://h/bbs/item/9.htm"}));
  EXPECT_EQ(lists.subAllURLList[1], "U\thttp://h/bbs/item/9.htm\t");
}

TEST_F(LinkExtraction, LinksWithoutTextAndTheSpecialMarkers) {
  const std::string page = A("img.cgi?id=77&x=1", "<img src=\"i.gif\">") + A("t.htm", "Text");
  SubLinkRequest r = Request("http://h/d/p.htm");
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines({"http://h/d/t.htm"}));  // an image link is skipped
  r.linkSpecialStart = "id=";
  r.linkSpecialEnd = "&";
  Collect(page, r);
  EXPECT_EQ(Urls(), Lines({"http://h/d/77", "http://h/d/t.htm"}));
  EXPECT_EQ(Texts(), Lines({"NoTitle", "Text"}));
  EXPECT_EQ(lists.subAllURLtitleList.Lines().back(), "T\t\tText\t");
  r.linkSpecialEnd = "";
  Collect(page, r);
  EXPECT_EQ(Urls()[0], "http://h/d/77&x=1");
  r.linkSpecialStart = "";
  r.linkSpecialEnd = "&x";
  Collect(page, r);
  EXPECT_EQ(Urls()[0], "http://h/d/http://h/d/img.cgi?id=77");
  r.linkSpecialStart = "id=";
  r.linkSpecialEnd = "#none";  // a missing end keeps nothing of the rest
  Collect(page, r);
  EXPECT_EQ(Urls()[0], "http://h/d/");
  // No 500-byte cut of the rest.
  const std::string longId(700, '7');
  r.linkSpecialEnd = "";
  Collect(A("img.cgi?id=" + longId, "<img>"), r);
  EXPECT_EQ(Urls()[0], "http://h/d/" + longId);
}

TEST_F(LinkExtraction, FolomyTopicsPairedWithTheirDatesByOrder) {
  PointSitesAt("127.0.0.1:9");
  App().folomyInstallDate = "2008/02/27 00:00:00";
  const std::string root = folomyRootUrl();
  auto topic = [&](int n) { return root + "?m=pc&amp;a=page_c_topic_detail&amp;target_c_commu_topic_id=" + std::to_string(n); };
  const std::string latest = J("<!-- コメント最新日時 Start -->");
  auto dateLine = [&](const std::string& date) {
    return latest + std::string(78 - latest.size(), ' ') + date + "<br>\r\n";
  };
  const std::string page =
      A(topic(1), "T1") + dateLine(J("2008年02月28日 10:00")) + A(topic(2), "T2") + dateLine(J("2008年02月20日 09:00")) +
      A(topic(1), "T1 again") +
      "<DIV class=padding_s><IMG class=\"icon icon_1\" style=\"WIDTH: 14px; HEIGHT: 14px\" src=\"i.gif\">" + J("話題…") +
      "08/02/29 11:30</DIV>\r\n" +
      A(topic(3), "T3") + A(topic(4), "T4");
  SubLinkRequest r = Request(root + "?m=pc&a=page_c_topic_list&target_c_commu_id=1", "3");
  r.linkUrlFilter = root + "?m=pc";
  r.logOption = "1\t0\t240\t0\t";
  App().tNewestForumDateTime = 0;
  Collect(page, r);
  // T1 (02/28) new, T2 (02/20) old, T1 again no date taken, T3 (02/29) new, T4 beyond the dates: kept.
  auto plain = [](std::string s) { return UnescapeAmp(s); };
  EXPECT_EQ(Urls(), Lines({plain(topic(1)), plain(topic(3)), plain(topic(4))}));
  EXPECT_EQ(Texts(), Lines({"T1", "T3", "T4"}));
  EXPECT_EQ(platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", App().tNewestForumDateTime), "2008/02/29 11:30:00");
}

TEST_F(LinkExtraction, AddressesDifferingOnlyInTheirFragmentAreOnePage) {
  const std::string page = A("pr01.htm#_a", "Part A") + A("pr01.htm#_b", "Part B") + A("pr01.htm", "Whole") +
                           A("index.htm#top", J("目次")) + A("http://h/d/index.htm#end", "End") +
                           A("pr02.htm?q=1#x#y", "Two");
  Collect(page, Request("http://h/d/index.htm#here"));
  EXPECT_EQ(Urls(), Lines({"http://h/d/pr01.htm", "http://h/d/pr02.htm?q=1"}));
  EXPECT_EQ(Texts(), Lines({"Part A", "Two"}));
  EXPECT_EQ(lists.subAllURLList[0], "T\thttp://h/d/pr01.htm\thttp://h/d/pr02.htm?q=1\t");
  // The second level finds a page, never a place in one.
  SubLinkRequest r = Request("http://h/d/a.htm", "4");
  r.secondLevel = true;
  r.linkTextFilter = J("次へ");
  EXPECT_EQ(Collect(A("b.htm#top", J("次へ")) + A("a.htm#foot", J("次へ")), r), "http://h/d/b.htm");
}

// Many pages write the "&" of a query as "&#038;": its "#" begins no
// fragment, and the link keeps the rest of its query.
TEST_F(LinkExtraction, TheHashOfANumericReferenceBeginsNoFragment) {
  const std::string page = A("a.cgi?p=1&#038;page=2", "One") + A("a.cgi?p=1&#38;page=3#c", "Two") +
                           A("b.html&#;x", "Bad") + A("index.htm?x&#038;#top", "Self");
  Collect(page, Request("http://h/d/index.htm?x&#038;"));
  Collect(page, Request("http://h/d/index.htm?x&#038;"));
  EXPECT_EQ(Urls(), Lines({"http://h/d/a.cgi?p=1&#038;page=2", "http://h/d/a.cgi?p=1&#38;page=3", "http://h/d/b.html&"}));
}

TEST_F(LinkExtraction, MixiCommentLinksAreDropped) {
  PointSitesAt("127.0.0.1:9");
  const std::string root = mixiRootUrl();
  SubLinkRequest r = Request(root + "view_community.pl?id=1", "3");
  r.linkUrlFilter = root + "view_bbs.pl";
  Collect(A(root + "view_bbs.pl?id=1#comment", "C") + A(root + "view_bbs.pl?id=1#write", "W") +
              A(root + "view_bbs.pl?id=2", "Topic"),
          r);
  EXPECT_EQ(Urls(), Lines({root + "view_bbs.pl?id=2"}));
}

TEST_F(LinkExtraction, SecondLevelReturnsTheLastMatch) {
  lists.AddLink("http://h/kept.htm", "Kept");
  lists.pendingLinkUrls = "x";
  SubLinkRequest r = Request("http://h/d/a.htm", "4");
  r.secondLevel = true;
  r.linkTextFilter = J("次の記事");
  const std::string page = A("b.htm", J("次の記事")) + A("c.htm", "Other") + A("d.htm", J("次の記事"));
  EXPECT_EQ(Collect(page, r), "http://h/d/d.htm");
  EXPECT_EQ(Urls(), Lines({"http://h/kept.htm"}));
  EXPECT_EQ(lists.pendingLinkUrls, "");
  EXPECT_TRUE(lists.subAllURLList.Empty());
  EXPECT_EQ(Collect(A("e.htm", "none"), r), "");
  // A linked page is read as it came: an anchor whose attributes begin on
  // the next line, as page formatters write them, was never found.
  EXPECT_EQ(Collect("<a\r\n  class=\"next\"\r\n  href=\"f.htm\"\r\n  >" + J("次の記事") + "</a\r\n>\r\n", r), "http://h/d/f.htm");
  EXPECT_EQ(Collect("<A\tHREF=\"g.htm\">" + J("次の記事") + "</A>", r), "http://h/d/g.htm");
}

TEST_F(LinkExtraction, BadPagesNeitherCrashNorReadPastTheEnd) {
  const std::string pages[] = {
      "<a href=\"x.htm\">never closed",
      "<a href=\"x.htm\">x</a",
      "<a href=>empty</a>",
      "<a href>no value</a>",
      "<a href=\"y.htm\">" + std::string("\x83", 1),
      "<a href=\"" + std::string(20000, 'z') + "\">" + std::string(9000, 'w') + "</a>",
      "<$$FRAME$$http://h/",
      "<$$FRAME$$",
      "<a",
      "<<<<<<<<<<<<<<<<<<<<",
      std::string("<a href=\"\x83\">\x83</a>\x83", 17),
      "",
  };
  for (const std::string& page : pages) {
    EXPECT_NO_THROW(Collect(page, Request("http://h/d/p.htm"))) << page.substr(0, 40);
  }
  Collect("<a href=\"" + std::string(20000, 'z') + "\">" + std::string(9000, 'w') + "</a>", Request("http://h/d/p.htm"));
  ASSERT_EQ(Urls().size(), 1u);
  EXPECT_EQ(Texts()[0].size(), 9000u);  // an anchor of any length is read whole
  Collect("<a href=\"x.htm\">never closed\r\n<a href=\"y.htm\">y</a>", Request("http://h/d/p.htm"));
  EXPECT_EQ(Urls(), Lines({"http://h/d/x.htm"}));  // the unclosed anchor runs to the next "</a"
}

TEST(LinkCompanions, UnescapeAmp) {
  EXPECT_EQ(UnescapeAmp("a&amp;b&AMP;c&amp;amp;d"), "a&b&AMP;c&amp;d");
  EXPECT_EQ(UnescapeAmp("&amp"), "&amp");
  EXPECT_EQ(UnescapeAmp(""), "");
}

TEST(LinkCompanions, IsListedLink) {
  LinkLists l;
  EXPECT_FALSE(IsListedLink(l, ""));
  EXPECT_FALSE(IsListedLink(l, "http://a/"));
  l.AddLink("http://a/", "A");
  EXPECT_TRUE(IsListedLink(l, ""));
  EXPECT_TRUE(IsListedLink(l, "http://a/"));
  EXPECT_FALSE(IsListedLink(l, "http://a"));
  l.RemoveLinkAt(0);
  EXPECT_FALSE(IsListedLink(l, "http://a/"));
  l.AddLink("http://b/", "B");
  l.AddLink("http://b/", "B2");
  l.RemoveLinkAt(1);
  EXPECT_TRUE(IsListedLink(l, "http://b/"));
  // Enough links for the look-up table to grow several times; a removal in
  // the middle and a clearing keep it right.
  for (int i = 0; i < 1000; ++i) l.AddLink("http://c/" + std::to_string(i), "C");
  l.RemoveLinkAt(500);  // "http://c/499"
  for (int i = 0; i < 1000; ++i)
    EXPECT_EQ(l.Contains("http://c/" + std::to_string(i)), i != 499) << i;
  EXPECT_FALSE(l.Contains("http://c/1000"));
  EXPECT_EQ(l.subURLList()[500], "http://c/500");
  l.ClearLinks();
  EXPECT_FALSE(l.Contains("http://b/"));
  EXPECT_FALSE(IsListedLink(l, "http://c/1"));
}

TEST(LinkCompanions, SelectLinksByNumbers) {
  auto select = [](int links, const std::string& numbers, std::string* marks = nullptr) {
    LinkLists l;
    for (int i = 0; i < links; ++i) l.subURLList1.Add("0");
    const int n = SelectLinksByNumbers(l, numbers);
    if (marks) {
      marks->clear();
      for (const auto& m : l.subURLList1) *marks += m;
    }
    return n;
  };
  std::string marks;
  EXPECT_EQ(select(8, "1-3,6", &marks), 4);
  EXPECT_EQ(marks, "11100100");
  EXPECT_EQ(select(8, " 1 - 2 , 2 ", &marks), 3);  // blanks ignored, a number twice counts twice
  EXPECT_EQ(marks, "11000000");
  EXPECT_EQ(select(8, "0-3"), 0);
  EXPECT_EQ(select(8, "3-1"), 0);
  EXPECT_EQ(select(8, "9"), 0);
  EXPECT_EQ(select(8, "7-20"), 2);
  EXPECT_EQ(select(8, ""), 0);
  // Parts that are no whole numbers are skipped; the others count.
  EXPECT_EQ(select(8, "x,2,,1-,-3,4-y,5", &marks), 2);
  EXPECT_EQ(marks, "01001000");
  EXPECT_EQ(select(8, "99999999999999999999999,1-99999999999999999999"), 0);
  // Typed in full width, as a Japanese input method writes them: before,
  // they marked nothing and the title followed none of its links.
  EXPECT_EQ(select(12, J("１－３，　６，１０"), &marks), 5);
  EXPECT_EQ(marks, "111001000100");
  EXPECT_EQ(select(8, J("２ー３"), &marks), 0);  // a long vowel mark is no "-"
  EXPECT_EQ(select(8, "1-999999999999"), 8);
  EXPECT_EQ(select(0, "1-3"), 0);
}

TEST(LinkCompanions, RestoreTitleLinks) {
  ResetSites();
  PointSitesAt("127.0.0.1:9");
  LinkLists l;
  const std::string topic = folomyRootUrl() + "?m=pc&amp;id=3";
  l.subAllURLList.Add("S\thttp://s/1\t");
  l.subAllURLtitleList.Add("S\tS1\t");
  l.subAllURLList.Add("T\thttp://a/1\t" + topic + "\t");
  l.subAllURLtitleList.Add("T\tA\tB\t");
  l.AddLink("http://old/", "Old");
  RestoreTitleLinks(l, "T");
  EXPECT_EQ(l.subURLList().Lines(), Lines({"http://a/1", folomyRootUrl() + "?m=pc&id=3&all=1"}));
  EXPECT_EQ(l.subURLtitleList().Lines(), Lines({"A", "B"}));
  RestoreTitleLinks(l, "none");
  EXPECT_TRUE(l.subURLList().Empty());
  l.subAllURLList.Add("V\thttp://v/\t");  // no text line of its own
  RestoreTitleLinks(l, "V");
  EXPECT_EQ(l.subURLtitleList().Lines(), Lines({""}));
  ResetSites();
}

}  // namespace
