/*
 * Checks the pure rules of the browser route without a browser: DecideBrowserSave judges a loaded
 * document's address against the asked-for address, the returnUrl text, the attempt count and the
 * site roots, and answers Save, Wait or GiveUp. The other tests cover what the route writes or
 * sends: trace addresses with the password masked, login form bodies, the login site and address
 * of each site, and the login wait read from a setting. No test shares state with another, except
 * that the login lookups read the site hosts and so reset them first.
 */
#include <gtest/gtest.h>

#include "core/SiteHosts.h"
#include "patrol/BrowserFetch.h"

namespace {

using D = BrowserSaveDecision;

// The folomy cases match the first root. The last two roots are one site under both schemes, which
// is why an http page saves with an https document under it.
const BrowserSiteRoots kRoots{"http://f.example/heart/", "http://m.example/",
                              "http://b.example/sns/", "https://b.example/sns/"};

// Per the table, the count only matters for pages outside the site roots: there 10 still waits and
// 11 gives up. A site page that matches no root keeps waiting even at 50.
TEST(BrowserSaveRules, CaseTable) {
  struct Case {
    std::string url, returnUrl, docUrl;
    int count;
    D want;
  } cases[] = {
      // site pages: any document of the site, or the one returnUrl names
      {"http://f.example/heart/?a=1", "", "http://f.example/heart", 1, D::Save},
      // the folomy root counts without its final "/"
      {"http://f.example/heart?a=1", "", "http://f.example/heartbeat", 1, D::Save},
      {"http://f.example/heart/?a=1", "", "http://other.example/", 50, D::Wait},
      {"http://f.example/heart/?a=1", "other", "http://other.example/", 1, D::Save},
      {"http://m.example/view.pl", "", "http://m.example/home.pl", 1, D::Save},
      {"http://b.example/sns/x", "", "https://b.example/sns/y", 1, D::Save},
      {"http://b.example/sns/x", "", "http://b.example/other", 30, D::Wait},
      // other pages
      {"http://p.example/a", "want", "http://p.example/want/1", 1, D::Save},
      {"http://p.example/a", "want", "http://p.example/a", 1, D::Save},
      {"http://p.example/a", "", "http://p.example/frame", 1, D::Save},
      {"http://p.example/a", "want", "http://p.example/b", 10, D::Wait},
      {"http://p.example/a", "want", "http://p.example/b", 11, D::GiveUp},
      // the address asked for in the engine's spelling (as a page that
      // answered 500 comes, its address as returnUrl): escapes with upper-case
      // digits, scheme and host in lower case, no default port, no dot segments
      {"http://p.example/d/%e8%a1%a8.htm", "http://p.example/d/%e8%a1%a8.htm",
       "http://p.example/d/%E8%A1%A8.htm", 1, D::Save},
      {"HTTP://P.Example:80/./d/a.htm?q=%7e", "want", "http://p.example/d/a.htm?q=~", 1, D::Save},
      {"https://p.example:443/d/x/../a.htm", "want", "https://p.example/d/a.htm", 1, D::Save},
      {"http://p.example", "want", "http://p.example/", 1, D::Save},
      {"http://p.example/\x95\x5c.htm", "want", "http://p.example/%95%5C.htm", 1, D::Save},
      // still another page
      {"http://p.example/d/a.htm", "want", "http://p.example/D/a.htm", 1, D::Wait},
      {"http://p.example:8080/a", "want", "http://p.example/a", 1, D::Wait},
      {"http://p.example/a?x", "want", "http://p.example/a", 1, D::Wait},
      // the forum login: the board address with its web option, or the login address
      {"http://fo.example/forum/login?RETURL=x", "http://bbs.example/mes/1opt",
       "http://bbs.example/mes/1opt?x=1", 3, D::Save},
      {"http://fo.example/forum/login?RETURL=x", "http://bbs.example/mes/1opt",
       "http://fo.example/forum/login?RETURL=x", 1, D::Save},
      {"http://fo.example/forum/login?RETURL=x", "http://bbs.example/mes/1opt",
       "http://fo.example/forum/login", 1, D::Wait},
  };
  // Each failure prints the case's address, document address and count, since the table has no
  // case names.
  for (const Case& c : cases)
    EXPECT_EQ(DecideBrowserSave(c.url, c.returnUrl, c.docUrl, c.count, kRoots), c.want)
        << c.url << " " << c.docUrl << " " << c.count;
}

// A returnUrl found in any frame address saves even at count 11, where the table's frameless case
// gives up. It also saves a site page whose document is on another host. A returnUrl that no frame
// holds still waits.
TEST(BrowserSaveRules, ReturnUrlInAFrameOfTheDocument) {
  const std::vector<std::string> frames{"http://p.example/menu", "http://p.example/want/2"};
  EXPECT_EQ(DecideBrowserSave("http://p.example/a", "want", "http://p.example/b", 11, kRoots, frames),
            D::Save);
  EXPECT_EQ(DecideBrowserSave("http://p.example/a", "none", "http://p.example/b", 2, kRoots, frames),
            D::Wait);
  EXPECT_EQ(DecideBrowserSave("http://m.example/x", "want", "http://o.example/", 2, kRoots, frames),
            D::Save);
}

// Only the attest_pass value up to the next '&' and the user-info before '@' are masked. The
// escaped %26 keeps the password's own '&' from ending the mask early. An address with neither
// part comes back unchanged.
TEST(BrowserSaveRules, TracedAddressesHideThePassword) {
  EXPECT_EQ(BrowserTraceUrl("http://f.example/forum/login?attest_id=me&attest_pass=p%26w&RETURL=x"),
            "http://f.example/forum/login?attest_id=me&attest_pass=***&RETURL=x");
  EXPECT_EQ(BrowserTraceUrl("http://u:pw@f.example/l?attest_pass=secret"),
            "http://***@f.example/l?attest_pass=***");
  EXPECT_EQ(BrowserTraceUrl("http://f.example/plain"), "http://f.example/plain");
}

// Every site's form escapes '&', '=' and '+' and the high bytes as lower-case hex, and turns a
// space into '+'. The save rules above instead compare escapes in upper case.
TEST(BrowserSaveRules, LoginFormsEncodeTheirValues) {
  const std::string id = "a&b=c+d e", pw = "\x93\xfa&=+ ";  // Shift_JIS "日" then marks
  EXPECT_EQ(BrowserLoginPostData(BrowserLoginSite::Folomy, id, pw),
            "m=pc&a=do_o_login&username=a%26b%3dc%2bd+e&password=%93%fa%26%3d%2b+&is_save=1");
  EXPECT_EQ(BrowserLoginPostData(BrowserLoginSite::Mixi, id, pw),
            "next_url=/home.pl&email=a%26b%3dc%2bd+e&password=%93%fa%26%3d%2b+&sticky=1");
  EXPECT_EQ(BrowserLoginPostData(BrowserLoginSite::BusinessSpace, id, pw),
            "userid=a%26b%3dc%2bd+e&passwd=%93%fa%26%3d%2b+");
  // The login site and login addresses are built from the configured roots, so the built-in hosts
  // are restored first.
  ResetSites();
  EXPECT_EQ(BrowserLoginSiteOf(folomyRootUrl() + "?m=pc"), BrowserLoginSite::Folomy);
  EXPECT_EQ(BrowserLoginUrl(BrowserLoginSite::Mixi), mixiRootUrl() + "login.pl");
  EXPECT_EQ(BrowserLoginUrl(BrowserLoginSite::BusinessSpace), businessSpaceRootUrl() + "index.php");
}

// Only plain digits are read, and any larger value, even one past the integer range, is cut to 59.
// Empty text, a fraction or a sign falls back to 10.
TEST(BrowserSaveRules, LoginWaitSeconds) {
  EXPECT_EQ(BrowserLoginWaitSeconds("0"), 0);
  EXPECT_EQ(BrowserLoginWaitSeconds("59"), 59);
  EXPECT_EQ(BrowserLoginWaitSeconds("60"), 59);
  EXPECT_EQ(BrowserLoginWaitSeconds("99999999999"), 59);
  EXPECT_EQ(BrowserLoginWaitSeconds(""), 10);
  EXPECT_EQ(BrowserLoginWaitSeconds("1.5"), 10);
  EXPECT_EQ(BrowserLoginWaitSeconds("-3"), 10);
}

}  // namespace
