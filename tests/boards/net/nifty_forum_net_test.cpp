// The @nifty forum page fetches against a loopback server: the free-board
// address forms tried in order, the top page and the page of all forums, no
// redirect followed, the proxy port checked.
#include <gtest/gtest.h>

#include <mutex>

#include "boards/NiftyForumPages.h"
#include "core/SiteHosts.h"
#include "platform/Codec.h"
#include "platform/Http.h"
#include "tests/support/net/TestServers.h"

using testing_support::TestHttpServer;

namespace {

// Each test gets a loopback server with one catch-all handler that serves pages_ by path, plus an
// HTTP client pointed at that server. The handler also keeps the User-Agent and Accept headers of
// the latest request. add_ collects each (code, name) pair the fetch reports and returns false on
// every call.
class ForumFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler runs on the server's own thread, so agent_ and accept_ are written under mutex_.
    // Tests must take the same lock before reading them.
    srv_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        agent_ = req.get_header_value("User-Agent");
        accept_ = req.get_header_value("Accept");
      }
      // A path with no page answers 404. Such an answer counts as a failed address form, as the
      // 9999 results below show.
      const auto it = pages_.find(req.path);
      if (it == pages_.end()) {
        res.status = 404;
        res.set_content("missing", "text/html");
      } else if (it->second.starts_with("->")) {
        res.status = 302;
        res.set_header("Location", it->second.substr(2));
      } else {
        // Only the first "{host}" is replaced, with this server's loopback address and port, so a
        // page can link back to the server it came from.
        std::string body = it->second;  // "{host}" stands for the server itself
        if (const std::size_t at = body.find("{host}"); at != std::string::npos)
          body.replace(at, 6, "127.0.0.1:" + std::to_string(srv_.port()));
        res.set_content(body, "text/html");
      }
    });
  }
  // The order is required: the port is known only after Start(), then the site hosts are pointed
  // at that port. SetUpForumClient with no proxy setting must return an empty message before any
  // fetch is made.
  void Start() {
    srv_.Start();
    PointSitesAt("127.0.0.1:" + std::to_string(srv_.port()));
    http_.SetLimits(testing_support::LoopbackLimits(120000));
    EXPECT_EQ(SetUpForumClient(http_, ""), "");
  }
  // ResetSites undoes PointSitesAt, so later tests see the default hosts again.
  void TearDown() override { ResetSites(); }
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const auto& r : srv_.Requests()) out.push_back(r.path);
    return out;
  }

  TestHttpServer srv_;
  std::map<std::string, std::string> pages_;  // path -> body, or "->" and a redirect target
  std::mutex mutex_;
  std::string agent_, accept_;
  platform::HttpClient http_;
  platform::StringList records_;
  std::vector<std::pair<std::string, std::string>> added_;
  // The bool returned here is never checked by these tests. Only the pairs collected in added_ are
  // compared.
  AddForumFn add_ = [this](const std::string& code, const std::string& name) {
    added_.emplace_back(code, name);
    return false;
  };
};

// The first form, "/fabc/cm_freeboard.html", gets a 404. The second form answers, so the fetch
// stops there and returns 0 after two requests. The code is lower-cased in the path but
// upper-cased in the title "FABC_room". The page's caption goes to add_.
TEST_F(ForumFetch, SecondFreeBoardFormEndsTheAttemptsWithTheProgramsHeaders) {
  pages_["/fwebkk/cm_freeboard/fabc/cm_freeboard.html"] = "no:B1 room\ncaption=" + J("将棋") + "\n";
  Start();
  EXPECT_EQ(FetchFreeBoardPage(http_, "FABC", records_, add_), 0);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/fabc/cm_freeboard.html",
                                               "/fwebkk/cm_freeboard/fabc/cm_freeboard.html"}));
  EXPECT_EQ(records_.Lines(), (std::vector<std::string>{"FABC_room", "no:B1", ""}));
  EXPECT_EQ(added_, (std::vector<std::pair<std::string, std::string>>{{"FABC", J("将棋")}}));
  std::lock_guard lock(mutex_);
  EXPECT_EQ(agent_, "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(accept_, "text/html, */*");
}

// All three free-board forms fail, including the one that redirects. "/elsewhere" is never
// requested, so nothing from it reaches records_. The top page is tried only when the test calls
// FetchForumTopPage itself.
TEST_F(ForumFetch, ThreeFailedFormsGiveNineThousandAndTheTopPageIsReadThen) {
  pages_["/fabc/cm_freeboard.html"] = "->/elsewhere";  // a redirect is not followed
  pages_["/elsewhere"] = "no:B9 never\n";
  pages_["/forum/FABC/top.go"] =
      "<!-- BBS BEGIN --><!-- BNAME B -->room<!-- BNAME E --><td class=\"jpbasic\">&nbsp;<a href=\"http://{host}/mes/a/B1\"><!-- BBS END -->";
  Start();
  EXPECT_EQ(FetchFreeBoardPage(http_, "FABC", records_, add_), 9999);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/fabc/cm_freeboard.html",
                                               "/fwebkk/cm_freeboard/fabc/cm_freeboard.html",
                                               "/forum/fabc/cm_freeboard.html"}));
  EXPECT_TRUE(records_.Empty());
  FetchForumTopPage(http_, ForumTopPageUrl("FABC"), "FABC", records_);
  EXPECT_EQ(Paths().back(), "/forum/FABC/top.go");
  EXPECT_EQ(records_.Lines(),
            (std::vector<std::string>{"FABC_room", "http://" + Sites().boardHost + "/mes/a/B1", ""}));
  // For "fx", the top-page address is the portal host's "/forum/fx/". The one-letter code "x" gets
  // no address at all.
  EXPECT_EQ(ForumTopPageUrl("fx"), "http://" + Sites().portalHost + "/forum/fx/");
  EXPECT_EQ(ForumTopPageUrl("x"), "");
}

// Forum pages that name EUC-JP or UTF-8 as their charset are read in
// Shift_JIS, as the patrol reads a forum's top page: before, their board and
// forum names went into the templates and the forum list garbled.
TEST_F(ForumFetch, PagesNamingAnotherJapaneseCharsetGiveTheirNamesInShiftJis) {
  // The page declares its charset in a meta tag. An EUC-JP page is converted from the UTF-8 source
  // text. A UTF-8 page is served exactly as written.
  const auto page = [](const char* charset, const std::string& body) {
    const std::string html = std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
                             charset + "\"></head><body>\n" + body + "</body></html>\n";
    return std::string(charset) == "EUC-JP" ? platform::ConvertEncoding(html, "UTF-8", "EUC-JP") : html;
  };
  // The name starts with half-width kana. The expected record carries the full-width form, so the
  // name is widened as well as converted to Shift_JIS.
  const std::string board = "<!-- BBS BEGIN --><!-- BNAME B -->ﾎﾞｰﾄﾞ 将棋の部屋<!-- BNAME E -->"
                            "<td class=\"jpbasic\">&nbsp;<a href=\"http://{host}/mes/a/B1\"><!-- BBS END -->";
  pages_["/forum/FEUC/top.go"] = page("EUC-JP", board);
  pages_["/forum/FUTF/top.go"] = page("UTF-8", board);
  pages_["/feuc/cm_freeboard.html"] = page("EUC-JP", "no:B1 ﾎﾞｰﾄﾞ部屋\ncaption=将棋の館\n");
  pages_["/fwebkk/cm_freeboard/cm_freeboard_all.html"] = page("UTF-8", "[fa]\ncaption=将棋の館\nurl=u\n");
  Start();
  for (const char* code : {"FEUC", "FUTF"}) {
    platform::StringList records;
    FetchForumTopPage(http_, ForumTopPageUrl(code), code, records);
    EXPECT_EQ(records.Lines(), (std::vector<std::string>{std::string(code) + "_" + J("ボード 将棋の部屋"),
                                                         "http://" + Sites().boardHost + "/mes/a/B1", ""}))
        << code;
  }
  // For FEUC, "/feuc/cm_freeboard.html" is the first form tried, so the fetch returns 0. The
  // page's caption is handed to add_ in Shift_JIS.
  EXPECT_EQ(FetchFreeBoardPage(http_, "FEUC", records_, add_), 0);
  EXPECT_EQ(records_.Lines(), (std::vector<std::string>{"FEUC_" + J("ボード部屋"), "no:B1", ""}));
  EXPECT_EQ(added_, (std::vector<std::pair<std::string, std::string>>{{"FEUC", J("将棋の館")}}));
  std::vector<std::pair<std::string, std::string>> forums;
  EXPECT_EQ(FetchForumListPage(http_, forums), 0);
  EXPECT_EQ(forums, (std::vector<std::pair<std::string, std::string>>{{"FA", J("将棋の館")}}));
}

// ForumCodeInPath percent-encodes '/', '?', '#', '@' and '%', and leaves letters, '-', '.', '_'
// and '~' as they are.
TEST_F(ForumFetch, ACodeNeverLeavesItsPathSegment) {
  Start();
  EXPECT_EQ(ForumCodeInPath("F-a._~/?#@x%"), "F-a._~%2F%3F%23%40x%25");
  EXPECT_EQ(FetchFreeBoardPage(http_, "f/../x?y", records_, add_), 9999);
  // The server decodes the path: the whole code arrived inside it, nothing
  // became a query or a step up.
  EXPECT_EQ(Paths().front(), "/f/../x?y/cm_freeboard.html");
  // Three requests means that all three free-board forms were tried, and each one got a 404.
  EXPECT_EQ(srv_.Requests().size(), 3u);
}

// Proxy settings are tab-separated, with the host first and the port second.
TEST_F(ForumFetch, ForumListPageAndABadProxyPort) {
  pages_["/fwebkk/cm_freeboard/cm_freeboard_all.html"] = "[fa]\r\ncaption=A\r\nurl=u\r\n";
  Start();
  std::vector<std::pair<std::string, std::string>> forums;
  EXPECT_EQ(FetchForumListPage(http_, forums), 0);
  EXPECT_EQ(forums, (std::vector<std::pair<std::string, std::string>>{{"FA", "A"}}));

  // A proxy port outside 1..65535 fails every GET rather than going direct.
  EXPECT_EQ(SetUpForumClient(http_, "127.0.0.1\t70000\t\t"), J("ﾌﾟﾛｷｼのﾎﾟｰﾄ番号が正しくありません。"));
  // The request count must stay the same. That shows the rejected proxy made the GET fail before
  // any connection was made, not that it went direct to the server.
  const std::size_t before = srv_.Requests().size();
  EXPECT_EQ(FetchForumListPage(http_, forums), 9999);
  EXPECT_EQ(srv_.Requests().size(), before);
  for (const char* port : {"port", "-", "+", "+80"})
    EXPECT_EQ(SetUpForumClient(http_, std::string("127.0.0.1\t") + port + "\t\t"),
              J("ﾌﾟﾛｷｼのﾎﾟｰﾄ番号が正しくありません。"))
        << port;
  // A port written in full-width digits is accepted. An empty proxy host means no proxy, and the
  // fetch that follows reaches the server again.
  EXPECT_EQ(SetUpForumClient(http_, "127.0.0.1\t" + J("８０８０") + "\t\t"), "");  // full-width digits
  EXPECT_EQ(SetUpForumClient(http_, "\t8080\t\t"), "");  // no server: no proxy
  EXPECT_EQ(FetchForumListPage(http_, forums), 0);
}

}  // namespace
