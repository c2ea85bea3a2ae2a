// The route of a title's page by its kind code.
#include <gtest/gtest.h>

#include "core/SiteHosts.h"
#include "patrol/WebFetch.h"
#include "platform/Codec.h"

// The forum login address is built from niftyForumLoginUrl(), so the built-in site hosts are
// restored first.
TEST(FetchRoute, KindCodesChooseTheirRoute) {
  ResetSites();
  const std::string url = "http://h/p?a=1";
  const std::string opt = "&b=2";
  // The id and password are escaped with lower-case hex and a space becomes '+'. RETURL carries
  // the page address with the option text appended, fully escaped.
  const std::string login = niftyForumLoginUrl() +
                            "?attest_id=my%2did&attest_pass=p+w%26&RETURL=http%3a%2f%2fh%2fp%3fa%3d1%26b%3d2"
                            "&method_type=GET";
  struct Case {
    std::string kind;
    FetchRoute::Kind route;
    std::string address, returnUrl;
  };
  // Site kinds and forum logins take url+opt. Browser pages keep url and pass opt as the
  // returnUrl. The plain route leaves both address fields empty. "Folomy" shows the kind match is
  // case-sensitive, and a 'C' third character, as in "xxC", goes to the forum login while 'O' or
  // 'S' there stays plain.
  const Case cases[] = {
      {"B", FetchRoute::BrowserPage, url, opt},
      {J("folomy_会議室"), FetchRoute::Folomy, url + opt, ""},
      {"folomy", FetchRoute::Folomy, url + opt, ""},
      {J("mixi足あと"), FetchRoute::Mixi, url + opt, ""},
      {"BusinessSpace", FetchRoute::BusinessSpace, url + opt, ""},
      {"ns:", FetchRoute::ForumLogin, login, url + opt},
      {"NS2:x", FetchRoute::ForumLogin, login, url + opt},
      {"N2Cabc", FetchRoute::ForumLogin, login, url + opt},
      // browser kinds that match no row of the table
      {"N1C", FetchRoute::ForumLogin, login, url + opt},
      {"xxC", FetchRoute::ForumLogin, login, url + opt},
      {"bpage", FetchRoute::BrowserPage, url, opt},
      // plain
      {"N2Oabc", FetchRoute::Plain, "", ""},
      {"N2S", FetchRoute::Plain, "", ""},
      {"N1", FetchRoute::Plain, "", ""},
      {"no:", FetchRoute::Plain, "", ""},
      {"open:", FetchRoute::Plain, "", ""},
      {"1", FetchRoute::Plain, "", ""},
      {"W", FetchRoute::Plain, "", ""},
      {"RSS", FetchRoute::Plain, "", ""},
      {"TV", FetchRoute::Plain, "", ""},
      {"Folomy", FetchRoute::Plain, "", ""},
      {"", FetchRoute::Plain, "", ""},
  };
  for (const Case& c : cases) {
    const FetchRoute r = ChooseFetchRoute(c.kind, url, opt, "my-id", "p w&");
    EXPECT_EQ(r.kind, c.route) << c.kind;
    EXPECT_EQ(r.address, c.address) << c.kind;
    EXPECT_EQ(r.returnUrl, c.returnUrl) << c.kind;
  }
}

// Empty host fields are accepted. Once a host is named, the port must be a decimal number from 1
// to 65535, and full-width digits count as digits. A sign, trailing letters, zero, an empty port
// or a value past the integer range is refused.
TEST(FetchRoute, ProxySetPortMustBeAPort) {
  platform::HttpClient c;
  EXPECT_TRUE(ApplyProxySet(c, ""));
  EXPECT_TRUE(ApplyProxySet(c, "\t\t\t"));
  EXPECT_TRUE(ApplyProxySet(c, "proxy\t8080\t\t"));
  EXPECT_TRUE(ApplyProxySet(c, "proxy\t65535\t\t"));
  EXPECT_TRUE(ApplyProxySet(c, "proxy\t" + J("８０８０") + "\t\t"));  // typed with the input method on
  for (const char* bad : {"proxy\t\t\t", "proxy\t0\t", "proxy\t65536\t", "proxy\t-1\t", "proxy\t80x\t",
                          "proxy\t99999999999999\t", "proxy\t+80\t"})
    EXPECT_FALSE(ApplyProxySet(c, bad)) << bad;
}
