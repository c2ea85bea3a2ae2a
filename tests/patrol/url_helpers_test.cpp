// Address helpers and the site-host table.
#include <gtest/gtest.h>

#include "core/SiteHosts.h"
#include "patrol/UrlHelpers.h"
#include "platform/Codec.h"

TEST(GetUrlDirectory, CutsAfterTheLastSlash) {
  struct Case {
    const char* url;
    const char* dir;
  } cases[] = {
      {"http://host/dir/page.htm", "http://host/dir/"},
      // No path: the site's top folder. The address itself, as before, put a
      // page's name into the host ("http://hosta.htm").
      {"http://host", "http://host/"},
      {"https://host:8080", "https://host:8080/"},  // https like http
      {"http://host?q=1#x", "http://host/"},
      {"no-slash", ""},
      {"http://host/dir/", "http://host/dir/"},
      {"", ""},
      {"http://host/", "http://host/"},
      {"file:///home/a.htm", "file:///home/"},
      // A "/" in the query or the fragment names no folder: the page's links
      // were read from "list.cgi?dir=a/" and went to other pages.
      {"http://host/cgi/list.cgi?dir=a/b", "http://host/cgi/"},
      {"http://host/a/page.html#/top/news", "http://host/a/"},
      {"http://host?next=/x/y", "http://host/"},
      {"http://[::1]:8080/a/b.cgi?u=http://o/p", "http://[::1]:8080/a/"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetUrlDirectory(c.url), c.dir) << c.url;
}

TEST(GetUrlRoot, CutsBeforeTheThirdSlash) {
  EXPECT_EQ(GetUrlRoot("http://host/a/b"), "http://host");
  EXPECT_EQ(GetUrlRoot("http://host"), "http://host");
  EXPECT_EQ(GetUrlRoot("https://host:8080/"), "https://host:8080");
  EXPECT_EQ(GetUrlRoot(""), "");
  EXPECT_EQ(GetUrlRoot("file:///home/a.htm"), "file://");
  // The host ends before a query or a fragment, whatever they hold.
  EXPECT_EQ(GetUrlRoot("http://host?next=/x/y"), "http://host");
  EXPECT_EQ(GetUrlRoot("http://host#/a/b"), "http://host");
  EXPECT_EQ(GetUrlRoot("http://user:pw@[::1]:81/a?b/c"), "http://user:pw@[::1]:81");
}

TEST(ResolveRelativeUrl, ClimbsOneFolderPerLevelNeverAboveTheRoot) {
  struct Case {
    const char* base;
    const char* rel;
    const char* out;
  } cases[] = {
      {"http://host/a/b/", "../c.htm", "http://host/a/c.htm"},
      {"http://host/a/b/", "../../c.htm", "http://host/c.htm"},
      {"http://host/a/b/", "c.htm", "http://host/a/b/c.htm"},
      // never above the site root (not "http://c.htm", "http:/c.htm" or "c.htm")
      {"http://host/", "../c.htm", "http://host/c.htm"},
      {"http://host/", "../../c.htm", "http://host/c.htm"},
      {"http://host/", "../../../../c.htm", "http://host/c.htm"},
      {"http://host/a/b/", "../../../../c.htm", "http://host/c.htm"},
      {"http://host", "c.htm", "http://host/c.htm"},
      {"", "../../c.htm", "c.htm"},
      {"", "", ""},
      {"dir/sub/", "../c.htm", "dir/c.htm"},
      {"dir/", "../../c.htm", "c.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveRelativeUrl(c.base, c.rel), c.out) << c.base << " " << c.rel;
  // No 500-byte cut of the relative part.
  const std::string longRel = "../" + std::string(900, 'x');
  EXPECT_EQ(ResolveRelativeUrl("http://host/a/b/", longRel), "http://host/a/" + std::string(900, 'x'));
}

TEST(ExtractHref, ReadsTheFirstHrefInEveryQuoteForm) {
  struct Case {
    std::string tag;
    std::string href;
  } cases[] = {
      {"<a href=\"a.htm\">", "a.htm"},
      {"<A HREF='a.htm'>", "a.htm"},
      {"<a HrEf=a.htm>", "a.htm"},
      {"<a href=a.htm title=x>", "a.htm"},
      {"<a href=a.htm\r\ntitle=x>", "a.htm"},  // a page read as fetched keeps its line breaks
      {"<a href=a.htm\ttitle=x>", "a.htm"},
      {"<a href=\\\"a.htm\\\">", "a.htm"},
      {"<a href=\\\"a.htm\">", "a.ht"},  // the byte before a plain quote is not taken
      {"<a href =\"a.htm\">", ""},
      {"<a href=\"1.htm\" href=\"2.htm\">", "1.htm"},
      {"<a>", ""},
      {"<a href=", ""},
      {"<a href=\"open", "open"},
      {"", ""},
      {"<a href=\\\"" + J("ソ") + "x\\\">", J("ソ") + "x"},  // trail byte 0x5C is no backslash
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractHref(c.tag), c.href) << c.tag;
  // The letters of "href" as trail bytes do not start a match: 0x82 0x68 then "ref=".
  EXPECT_EQ(ExtractHref("\x82hhref=x"), "x");
  EXPECT_EQ(ExtractHref("\x82href=x"), "");
}

TEST(StripLineBreaksAndTags, DropsCrLfTabsAndTags) {
  EXPECT_EQ(StripLineBreaksAndTags("a\r\n<b>x</b>\ty"), "axy");
  EXPECT_EQ(StripLineBreaksAndTags("a\rb\nc"), "a\rb\nc");
  EXPECT_EQ(StripLineBreaksAndTags("a<b"), "a");
  EXPECT_EQ(StripLineBreaksAndTags("<\r\n>z"), "z");
  EXPECT_EQ(StripLineBreaksAndTags(""), "");
}

TEST(UrlEncode, EncodesEverythingButLettersAndDigits) {
  EXPECT_EQ(UrlEncode("a b&c"), "a+b%26c");
  EXPECT_EQ(UrlEncode("@"), "%40");
  EXPECT_EQ(UrlEncode("-._"), "%2d%2e%5f");
  EXPECT_EQ(UrlEncode(J("あ")), "%82%a0");
  EXPECT_EQ(UrlEncode("AZaz09"), "AZaz09");
  EXPECT_EQ(UrlEncode(std::string("\0\xff", 2)), "%00%ff");
  EXPECT_EQ(UrlEncode(""), "");
}

TEST(SiteHosts, AddressesFollowTheTable) {
  ResetSites();
  EXPECT_EQ(folomyRootUrl(), "http://" + Sites().folomyHost + "/heart/");
  PointSitesAt("127.0.0.1:8123");
  EXPECT_EQ(folomyRootUrl(), "http://127.0.0.1:8123/heart/");
  EXPECT_EQ(folomySiteUrl(), "http://127.0.0.1:8123/");
  EXPECT_EQ(folomyTopicListPrefix(),
            "http://127.0.0.1:8123/heart/?m=pc&a=page_c_topic_list&target_c_commu_id=");
  EXPECT_EQ(mixiRootUrl(), "http://127.0.0.1:8123/");
  EXPECT_EQ(niftyForumUrl(), "http://127.0.0.1:8123/forum/");
  EXPECT_EQ(niftyForumLoginUrl(), "http://127.0.0.1:8123/forum/login");
  EXPECT_EQ(businessSpaceRootUrl(), "http://127.0.0.1:8123/sns/");
  EXPECT_EQ(businessSpaceSecureRootUrl(), "https://127.0.0.1:8123/sns/");
  EXPECT_EQ(businessSpaceAltUrl(), "http://127.0.0.1:8123/");
  EXPECT_EQ(Sites().nbbinHost2, "127.0.0.1:8123");
  ResetSites();
  EXPECT_EQ(Sites().mixiHost, "mixi.jp");
}
