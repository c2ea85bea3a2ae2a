#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <memory>

#include "boards/InstallDateRun.h"
#include "boards/RssFeed.h"
#include "core/AppState.h"
#include "platform/Codec.h"
#include "tests/boards/BoardsTestUtil.h"
#include "tests/support/TestSupport.h"

using boards_test::At;
using boards_test::ClockScope;

namespace {
using Lines = std::vector<std::string>;

const std::string kRuleUtf8 = [] {
  std::string r;
  for (int i = 0; i < 21; ++i) r += "━";
  return r;
}();

// Runs the reader on a feed (bytes as fetched) and gives the lines as UTF-8.
Lines RunFeed(const std::string& feed, const std::string& option, const std::string& since = "2000/01/01/00:00:00") {
  AppState& a = App();
  a.rssOption = option;
  a.rssInstallDate = since;
  a.editStrList.SetText(feed);
  MakeRssText();
  Lines out;
  for (const std::string& l : a.editStrList) out.push_back(platform::SjisToUtf8(l));
  return out;
}

std::string Feed(const std::string& items) {
  return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss><channel><title>ch</title><link>L</link>" +
         platform::Utf8ToSjis(items) + "</channel></rss>";
}

std::string Convert(const std::string& text, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size(), outLeft = out.size();
  char* o = out.data();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

const Lines kRss20 = {kRuleUtf8, "■最初の記事", "http://example.test/a/1", "本文の一行目二行目 & more", "太郎", "雑記",
                      "2024/03/11 09:30:00",
                      kRuleUtf8, "■二番目 & 記事", "http://example.test/a/2", "短い説明", "2024/03/10 21:05:07",
                      kRuleUtf8, "■古い記事", "http://example.test/a/3", "2024/03/01 08:00:00"};
const Lines kRss10 = {kRuleUtf8, "■話題その一", "http://example.test/r/1", "一つ目の説明", "花子", "2024/03/11 08:15:30",
                      kRuleUtf8, "■話題その二", "http://example.test/r/2", "2024/03/10 23:59:59"};
}  // namespace

TEST(MakeRssText, GoldenFeeds) {
  ClockScope clock(At(2024, 3, 12));
  const std::string rss20 = testing_support::ReadFile(testing_support::Fixture("rss/rss20.xml"));
  const std::string rss10 = testing_support::ReadFile(testing_support::Fixture("rss/rss10.rdf"));
  EXPECT_EQ(RunFeed(rss20, "0\t0\t240\t"), kRss20);
  EXPECT_EQ(App().rssInstallDate, "2024/03/11 09:30:00");
  EXPECT_EQ(RunFeed(rss10, "0\t0\t240\t"), kRss10);
  EXPECT_EQ(App().rssInstallDate, "2024/03/11 10:00:00");  // the channel's date counts too
  // The same feed in EUC-JP and Shift_JIS gives the same lines.
  for (const char* code : {"EUC-JP", "CP932"}) {
    std::string feed = rss20;
    feed.replace(feed.find("UTF-8"), 5, code);
    EXPECT_EQ(RunFeed(Convert(feed, code), "0\t0\t240\t"), kRss20) << code;
  }
}

// A short feed of half-width kana looks like either 8-bit code: the code its
// declaration names decides, as long as the feed reads whole in it.
TEST(MakeRssText, ReadsTheCodeItsDeclarationNames) {
  ClockScope clock(At(2024, 3, 12));
  const auto feed = [](const std::string& declaration, const std::string& title) {
    return declaration + "<rss version=\"2.0\"><channel><title>Blog</title><item><title>" + title +
           "</title><link>http://example.jp/1</link></item></channel></rss>";
  };
  struct Case {
    const char* declaration;
    const char* code;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?>", "EUC-JP"},
      {"<?xml version='1.0' encoding='euc-jp'?>\n", "EUC-JP"},
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", "CP932"},
      {"<?xml version=\"1.0\" encoding = \"Windows-31J\" ?>", "CP932"},
  };
  for (const Case& c : cases)
    for (const char* title : {"ｶﾗｵｹ", "ﾃﾞｼﾞｶﾒ ﾚﾋﾞｭｰ"})
      EXPECT_EQ(RunFeed(Convert(feed(c.declaration, title), c.code), "0\t0\t240\t"),
                (Lines{kRuleUtf8, "■" + std::string(title == std::string("ｶﾗｵｹ") ? "カラオケ" : "デジカメ レビュー"),
                       "http://example.jp/1"}))
          << c.declaration << title;
  // A Shift_JIS feed that names EUC-JP but cannot be EUC-JP is still recognised.
  EXPECT_EQ(RunFeed(Convert(feed("<?xml version=\"1.0\" encoding=\"EUC-JP\"?>", "表示ソフト"), "CP932"),
                    "0\t0\t240\t"),
            (Lines{kRuleUtf8, "■表示ソフト", "http://example.jp/1"}));
  // A UTF-8 feed whose only characters past ASCII are of the Latin range
  // looks like EUC-JP or Shift_JIS: the code its declaration names decides.
  // ("é" has no Shift_JIS form and reads "?", as every such character does.)
  for (const auto& [title, want] : std::vector<std::pair<std::string, std::string>>{
           {"±0", "±0"}, {"Café 日本", "Caf? 日本"}, {"×2 ÷3", "×2 ÷3"}})
    EXPECT_EQ(RunFeed(feed("<?xml version=\"1.0\" encoding=\"utf-8\"?>", title), "0\t0\t240\t"),
              (Lines{kRuleUtf8, "■" + want, "http://example.jp/1"}))
        << title;
  // A Western feed keeps every letter; those Shift_JIS lacks are "?". One that
  // reads as Japanese all the same is recognised.
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  EXPECT_EQ(RunFeed(feed(latin, "Caf\xE9 na\xEFve r\xE9sum\xE9 \x93quoted\x94 it\x92s"), "0\t0\t240\t"),
            (Lines{kRuleUtf8, "■Caf? na?ve r?sum? “quoted” it’s", "http://example.jp/1"}));
  for (const char* code : {"CP932", "EUC-JP", "UTF-8"})
    EXPECT_EQ(RunFeed(Convert(feed(latin, "日本語の題"), code), "0\t0\t240\t"),
              (Lines{kRuleUtf8, "■日本語の題", "http://example.jp/1"}))
        << code;
}

// The code a declaration names is read alike in a Turkish session, whose C
// library has other cases for 'I' and 'i' ("Shift_JIS", "ISO-8859-1").
TEST(MakeRssText, ReadsTheDeclaredCodeUnderATurkishLocale) {
  ClockScope clock(At(2024, 3, 12));
  testing_support::LocaleScope turkish("tr_TR.UTF-8");
  ASSERT_TRUE(turkish.ok()) << "localedef could not make tr_TR.UTF-8";
  const auto feed = [](const std::string& code, const std::string& title) {
    return "<?xml version=\"1.0\" encoding=\"" + code + "\"?><rss version=\"2.0\"><channel><title>Blog</title>"
           "<item><title>" + title + "</title><link>http://example.jp/1</link></item></channel></rss>";
  };
  EXPECT_EQ(RunFeed(Convert(feed("Shift_JIS", "ｶﾗｵｹ"), "CP932"), "0\t0\t240\t"),
            (Lines{kRuleUtf8, "■カラオケ", "http://example.jp/1"}));
  EXPECT_EQ(RunFeed(feed("ISO-8859-1", "Caf\xE9 na\xEFve"), "0\t0\t240\t"),
            (Lines{kRuleUtf8, "■Caf? na?ve", "http://example.jp/1"}));
}

// An item that carries a whole HTML page (a mail magazine's issue, an article
// kept as its page) names the code of that page in its meta tag; the feed's
// own code is the one its declaration gives, and the feed reads in it. A feed
// without a declaration still goes by the page head it has.
TEST(MakeRssText, APageAnItemCarriesDoesNotNameTheFeedsCode) {
  ClockScope clock(At(2024, 3, 12));
  const std::string page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
                           "</head><body>本文です</body></html>";
  const std::string items = "<item><title>記事です</title><description><![CDATA[" + page + "]]></description></item>";
  const Lines want = {kRuleUtf8, "■記事です", "本文です"};
  for (const char* declaration : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"})
    EXPECT_EQ(RunFeed(declaration + std::string("<rss version=\"2.0\"><channel><title>日記</title>") + items +
                          "</channel></rss>",
                      "0\t0\t240\t"),
              want)
        << declaration;
  EXPECT_EQ(RunFeed(Convert("<rss version=\"2.0\"><channel>" + items + "</channel></rss>", "CP932"), "0\t0\t240\t"),
            want);
}

TEST(MakeRssText, CasesAndDecisions) {
  ClockScope clock(At(2024, 3, 12, 12, 0, 0));
  const std::string since = "2024/03/10 00:00:00";
  struct Case {
    const char* what;
    std::string option, items;
    Lines want;
    std::string dateAfter;
  } cases[] = {
      {"item 1: exactly at the install date is new, earlier is not", "1\t0\t240\t",
       "<item><title>a</title><pubDate>2024-03-10T00:00:00Z</pubDate></item>"
       "<item><title>b</title><pubDate>2024-03-09T23:59:59Z</pubDate></item>",
       {kRuleUtf8, "■a", "2024/03/10 00:00:00"}, since},
      {"no date: new in every mode", "1\t0\t240\t", "<item><title>a</title></item>", {kRuleUtf8, "■a"}, since},
      {"same title: the first only, also when the second is newer", "0\t0\t240\t",
       "<item><title>t</title><pubDate>2024-03-10T01:00:00Z</pubDate></item>"
       "<item><title>t</title><pubDate>2024-03-11T01:00:00Z</pubDate></item>",
       {kRuleUtf8, "■t", "2024/03/10 01:00:00"}, "2024/03/11 01:00:00"},
      {"same title: the first not new, the second emitted", "1\t0\t240\t",
       "<item><title>t</title><pubDate>2024-03-09T01:00:00Z</pubDate></item>"
       "<item><title>t</title><pubDate>2024-03-11T01:00:00Z</pubDate></item>",
       {kRuleUtf8, "■t", "2024/03/11 01:00:00"}, "2024/03/11 01:00:00"},
      {"empty title element: no title line, no duplicate test; empty content: the marker", "0\t0\t240\t",
       "<item><title/><link>1</link></item><item><title/><link>2</link></item>"
       "<item><title></title></item><item><title></title></item>",
       {kRuleUtf8, "1", kRuleUtf8, "2", kRuleUtf8, "■"}, since},
      {"empty link element with attributes", "0\t0\t240\t", "<item><title>a</title><link href=\"x\"/></item>",
       {kRuleUtf8, "■a"}, since},
      {"default option: the last 10 days", "0\t1\t240\t",
       "<item><title>in</title><pubDate>Sat, 02 Mar 2024 12:00:00 GMT</pubDate></item>"
       "<item><title>out</title><pubDate>Sat, 02 Mar 2024 11:59:59 GMT</pubDate></item>",
       {kRuleUtf8, "■in", "2024/03/02 12:00:00"}, since},
      {"item 3 no number: 0 hours, from now on", "0\t1\tabc\t",
       "<item><title>a</title><pubDate>2024-03-12T12:00:00Z</pubDate></item>"
       "<item><title>b</title><pubDate>2024-03-12T11:59:59Z</pubDate></item>",
       {kRuleUtf8, "■a", "2024/03/12 12:00:00"}, "2024/03/12 12:00:00"},
      {"item 3 empty: every dated item", "0\t1\t\t", "<item><title>a</title><pubDate>1999-01-01</pubDate></item>",
       {kRuleUtf8, "■a", "1999/01/01 00:00:00"}, since},
      {"older feed leaves the install date", "1\t0\t240\t",
       "<item><title>a</title><pubDate>2024-03-01T00:00:00Z</pubDate></item>", {}, since},
      {"fields before the title are kept; title-less items are not duplicates", "0\t0\t240\t",
       "<item><pubDate>2024-03-11T00:00:00Z</pubDate><link>L1</link><title>a</title></item>"
       "<item><link>L2</link></item><item><link>L3</link></item>",
       {kRuleUtf8, "■a", "L1", "2024/03/11 00:00:00", kRuleUtf8, "L2", kRuleUtf8, "L3"}, "2024/03/11 00:00:00"},
      {"unreadable date: new, shown as written, install date untouched", "1\t0\t240\t",
       "<item><title>a</title><pubDate> someday </pubDate></item>", {kRuleUtf8, "■a", "someday"}, since},
      {"feed dates put right: Z, fractions, one-digit day, no weekday", "0\t0\t240\t",
       "<item><title>a</title><dc:date>2024-03-10T05:06:07.5Z</dc:date></item>"
       "<item><title>b</title><pubDate>Sun, 3 Mar 2024 01:02:03 +0900</pubDate></item>"
       "<item><title>c</title><pubDate>03 Mar 2024 01:02 GMT</pubDate></item>",
       {kRuleUtf8, "■a", "2024/03/10 05:06:07", kRuleUtf8, "■b", "2024/03/03 01:02:03", kRuleUtf8, "■c",
        "2024/03/03 01:02:00"},
       "2024/03/10 05:06:07"},
      {"ISO dates without a zone or with +hhmm, a blank for the T; mail dates with a two-digit year or the "
       "month in capitals: read, so old items are passed over",
       "1\t0\t240\t",
       "<item><title>a</title><dc:date>2024-03-11T09:00:00</dc:date></item>"
       "<item><title>b</title><dc:date>2024-03-09T09:00:00+0900</dc:date></item>"
       "<item><title>c</title><pubDate>Mon, 11 Mar 24 10:00:00 GMT</pubDate></item>"
       "<item><title>d</title><pubDate>Sat, 09 MAR 2024 10:00:00 GMT</pubDate></item>"
       "<item><title>e</title><dc:date>2024-03-11 08:00:30</dc:date></item>",
       {kRuleUtf8, "■a", "2024/03/11 09:00:00", kRuleUtf8, "■c", "2024/03/11 10:00:00", kRuleUtf8, "■e",
        "2024/03/11 08:00:30"},
       "2024/03/11 10:00:00"},
      {"dates in the older HTTP forms (Weekday, dd-Mon-yy and asctime): read, so old items are passed over",
       "1\t0\t240\t",
       "<item><title>a</title><pubDate>Monday, 11-Mar-24 10:00:00 GMT</pubDate></item>"
       "<item><title>b</title><pubDate>Saturday, 09-Mar-24 10:00:00 GMT</pubDate></item>"
       "<item><title>c</title><pubDate>Mon Mar 11 09:00:00 2024</pubDate></item>"
       "<item><title>d</title><pubDate>Sat Mar  9 10:00:00 2024</pubDate></item>"
       "<item><title>e</title><pubDate>Sun, 10-Mar-2024 23:59:59 GMT</pubDate></item>",
       {kRuleUtf8, "■a", "2024/03/11 10:00:00", kRuleUtf8, "■c", "2024/03/11 09:00:00", kRuleUtf8, "■e",
        "2024/03/10 23:59:59"},
       "2024/03/11 10:00:00"},
      {"XML's apostrophe reference, also escaped once more", "0\t0\t240\t",
       "<item><title>Don&apos;t &amp;apos;</title></item><item><title>&apos;&apos;x&apos;</title></item>",
       {kRuleUtf8, "■Don't &apos;", kRuleUtf8, "■''x'"}, since},
      {"a lone < stays with the text", "0\t0\t240\t", "<item><title>x</title><description>a &lt; b</description></item>",
       {kRuleUtf8, "■x", "a < b"}, since},
      {"CDATA with markup, and unclosed at the end", "0\t0\t240\t",
       "<item><title>x</title><description><![CDATA[<p>one</p><p>two]]]]></description></item>"
       "<item><title>y</title><description><![CDATA[open",
       {kRuleUtf8, "■x", "onetwo]]"}, since},
      {"a date far ahead of the clock: shown, but the install date keeps to the readable dates near now",
       "1\t0\t240\t",
       "<item><title>a</title><pubDate>Thu, 31 Dec 2099 00:00:00 GMT</pubDate></item>"
       "<item><title>b</title><pubDate>2024-03-14T11:00:00Z</pubDate></item>"
       "<item><title>c</title><pubDate>2024-03-11T00:00:00Z</pubDate></item>",
       {kRuleUtf8, "■a", "2099/12/31 00:00:00", kRuleUtf8, "■b", "2024/03/14 11:00:00", kRuleUtf8, "■c",
        "2024/03/11 00:00:00"},
       "2024/03/14 11:00:00"},
      {"blanks before the '>' of end tags, as XML allows: every item is read", "1\t0\t240\t",
       "<item><title>a</title ><link>L</link\n  ><pubDate>2024-03-11T00:00:00Z</pubDate\t></item >"
       "<item><title>b</title><pubDate>2024-03-10T12:00:00Z</pubDate></ITEM\r\n>"
       "<item><title>c</title><pubDate>2024-03-09T12:00:00Z</pubDate></item>",
       {kRuleUtf8, "■a", "L", "2024/03/11 00:00:00", kRuleUtf8, "■b", "2024/03/10 12:00:00"}, "2024/03/11 00:00:00"},
      {"comments and CDATA sections between the elements read: an item commented out is none, and an "
       "article's markup in an element not read is not the feed's",
       "0\t0\t240\t",
       "<!-- <item><title>gone</title></item> --><item><title>a</title><content:encoded><![CDATA[<link rel=\"x\" "
       "href=\"y\"><p>text</p>]]></content:encoded></item><item><title>b</title></item>",
       {kRuleUtf8, "■a", kRuleUtf8, "■b"}, since},
      {"Atom entries give no block", "0\t0\t240\t", "<entry><title>a</title><link href=\"x\"/></entry>", {}, since},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunFeed(Feed(c.items), c.option, since), c.want) << c.what;
    EXPECT_EQ(App().rssInstallDate, c.dateAfter) << c.what;
  }
  EXPECT_EQ(UnwrapCdata("a<b>c</b>d<e"), "acd<e");
  EXPECT_EQ(UnwrapCdata("<![cdata[x]]>y"), "xy");
}

// Two feeds in one run: the second is filtered against the install date the
// run started with, and the date ends at the later newest.
TEST(MakeRssText, TwoFeedsInOneRun) {
  ClockScope clock(At(2024, 3, 12));
  AppState& a = App();
  a.rssOption = "1\t0\t240\t";
  a.rssInstallDate = "2024/03/01 00:00:00";
  InstallDateRun run;
  a.editStrList.SetText(Feed("<item><title>a</title><pubDate>2024-03-10T00:00:00Z</pubDate></item>"));
  MakeRssText();
  EXPECT_EQ(a.editStrList.Count(), 3u);
  EXPECT_EQ(a.rssInstallDate, "2024/03/10 00:00:00");
  a.editStrList.SetText(Feed("<item><title>b</title><pubDate>2024-03-05T00:00:00Z</pubDate></item>"));
  MakeRssText();
  EXPECT_EQ(a.editStrList.Count(), 3u);
  EXPECT_EQ(a.rssInstallDate, "2024/03/10 00:00:00");
}

// A feed cut off (its root element never closed) shows its whole items but
// leaves the install date where the run began, and no later feed of the run
// raises it: the items after the cut, older than those shown, come when the
// feed comes whole.
TEST(MakeRssText, FeedCutOffKeepsTheInstallDate) {
  ClockScope clock(At(2024, 3, 12));
  AppState& a = App();
  const std::string head = "<?xml version=\"1.0\"?><!-- made by hand --><rss version=\"2.0\"><channel>";
  const auto item = [](const char* title, const char* date) {
    return std::string("<item><title>") + title + "</title><pubDate>" + date + "</pubDate></item>";
  };
  const std::string items = item("c", "Mon, 11 Mar 2024 12:00:00 GMT") + item("b", "Sun, 10 Mar 2024 12:00:00 GMT") +
                            item("a", "Sat, 09 Mar 2024 12:00:00 GMT");
  const std::string whole = head + items + "</channel></rss>\n";
  const std::string cut = whole.substr(0, whole.find("<item><title>b") + 30);
  a.rssOption = "1\t0\t240\t";
  a.rssInstallDate = "2024/03/08 00:00:00";
  {
    InstallDateRun run;
    a.editStrList.SetText(cut);
    EXPECT_FALSE(MakeRssText());
    EXPECT_EQ(a.editStrList.Count(), 3u);  // c alone
    EXPECT_EQ(a.rssInstallDate, "2024/03/08 00:00:00");
    a.editStrList.SetText(whole);  // another feed of the run
    EXPECT_TRUE(MakeRssText());
    EXPECT_EQ(a.rssInstallDate, "2024/03/08 00:00:00");
  }
  a.editStrList.SetText(whole);
  EXPECT_TRUE(MakeRssText());
  EXPECT_EQ(a.editStrList.Count(), 9u);  // c, b and a
  EXPECT_EQ(a.rssInstallDate, "2024/03/11 12:00:00");

  // How a feed ends: closed in any case, with a blank, as RDF; cut inside its
  // closing tag, or inside a comment before its root.
  for (const auto& [text, closed] : std::vector<std::pair<std::string, bool>>{
           {"<RSS><channel></channel></RSS>", true},
           {"<rss><channel></channel></rss >", true},
           {"<rdf:RDF xmlns:rdf=\"x\"><channel/>" + item("d", "2024-03-11T00:00:00Z") + "</rdf:RDF>", true},
           {"", true},
           {"<rss><channel></channel></rs", false},
           {"<rss><channel></channel></rssx>", false},
           {"<!-- note <rss></rss>", false},
           // A script's warning that the server wrote before the feed is not
           // its root; an XML declaration an item shows (escaped) is no
           // declaration of the feed.
           {"<br />\n<b>Warning</b>:  Cannot modify header information in <b>/blog/rss.php</b> on line <b>3</b>"
            "<br />\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss><channel></channel></rss>\n",
            true},
           {"<b>Notice</b><br /><?xml version=\"1.0\"?><rss><channel>" + item("d", "2024-03-11T00:00:00Z"), false},
           {"<rss><channel><item><title>x</title><description>&lt;?xml version=\"1.0\"?&gt;&lt;a&gt;"
            "</description></item></channel></rss>",
            true},
       }) {
    a.editStrList.SetText(text);
    EXPECT_EQ(MakeRssText(), closed) << text;
  }
}

// feedparser reads the fixture feeds: titles, links and dates (UTC, as the
// fixtures write them) agree with the blocks.
TEST(MakeRssText, AgreesWithFeedparser) {
  ClockScope clock(At(2024, 3, 12));
  const char* script =
      "import sys, feedparser, time\n"
      "for e in feedparser.parse(sys.argv[1]).entries:\n"
      "    d = e.get('published_parsed') or e.get('updated_parsed')\n"
      "    print(e.title); print(e.link); print(time.strftime('%Y/%m/%d %H:%M:%S', d))\n";
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.file("read.py"), script);
  for (const char* fixture : {"rss/rss20.xml", "rss/rss10.rdf"}) {
    const std::string path = testing_support::Fixture(fixture);
    // The script prints UTF-8 whatever locale the tests run under.
    const std::string cmd =
        "PYTHONIOENCODING=utf-8 /usr/bin/python3 '" + dir.file("read.py") + "' '" + path + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
    platform::StringList expected;
    expected.SetText(out);
    ASSERT_FALSE(expected.Empty()) << out;
    ASSERT_EQ(expected.Count() % 3, 0u) << out;  // a missing module fails here

    const Lines blocks = RunFeed(testing_support::ReadFile(path), "0\t0\t240\t");
    // Title, link and date of each block.
    Lines ours;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (blocks[i] != kRuleUtf8) continue;
      std::size_t end = i + 1;
      while (end < blocks.size() && blocks[end] != kRuleUtf8) ++end;
      ours.push_back(blocks[i + 1].substr(std::string("■").size()));
      ours.push_back(blocks[i + 2]);
      ours.push_back(blocks[end - 1]);
    }
    EXPECT_EQ(ours, expected.Lines()) << fixture;
  }
}
