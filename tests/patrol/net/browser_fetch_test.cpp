// The browser fetch against the real engine: loopback sites with a login form
// that sets a cookie and pages that need it, each site on a loopback address
// of its own so that no host or cookie of one serves another.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "patrol/BrowserFetch.h"
#include "patrol/BrowserFetchDialog.h"
#include "patrol/UrlHelpers.h"
#include "patrol/WebFetch.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/BrowserPage.h"
#include "tests/support/GuiApp.h"
#include "tests/support/TestSupport.h"
#include "tests/support/net/TestServers.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestHttpServer;

namespace {

const char kSecret[] = "会員だけの本文";
const char kForm[] = "application/x-www-form-urlencoded";
// The fetch time-out of the tests, in seconds: far above what the slowest
// fetch here takes on a loaded machine.
constexpr int kTestFetchTimeout = 300;

void Html(httplib::Response& res, const std::string& body) {
  res.set_content("<html><body>" + body + "</body></html>", "text/html; charset=utf-8");
}

// Runs act once, from the event loop, as soon as ready() holds.
class WhenReady {
 public:
  WhenReady(std::function<bool()> ready, std::function<void()> act) {
    QObject::connect(&timer_, &QTimer::timeout, [this, ready = std::move(ready), act = std::move(act)] {
      if (!ready()) return;
      timer_.stop();
      act();
    });
    timer_.start(10);
  }

 private:
  QTimer timer_;
};

class BrowserFetchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GuiApp();
    // A page body in the disk cache that earlier versions kept there.
    std::filesystem::create_directories(StorageFolder() + "/Cache/Cache_Data");
    testing_support::WriteFile(StorageFolder() + "/Cache/Cache_Data/0a1b_0",
                               platform::Utf8ToSjis(kSecret));
    platform::SetBrowserStorageFolder(StorageFolder());
  }
  // The profile's folder, one per test process.
  static std::string StorageFolder() {
    static TempDir storage;
    return storage.path() + "/BrowserData";
  }

  void SetUp() override {
    ResetApp();
    // The community site: a login form that sets a cookie, a page that needs it.
    auto& s = site_.server();
    s.Post("/heart/", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        posts_.push_back(req.body);
        contentTypes_.push_back(req.get_header_value("Content-Type"));
      }
      res.set_header("Set-Cookie", "session=ok; Path=/");
      Html(res, "welcome");
    });
    s.Get("/heart/page", [](const httplib::Request& req, httplib::Response& res) {
      const bool in = req.get_header_value("Cookie").find("session=ok") != std::string::npos;
      // A Shift_JIS page: the saved file is CP932 whatever the page's charset.
      res.set_content(platform::Utf8ToSjis(std::string("<html><body>") +
                                           (in ? kSecret : "login please") + "</body></html>"),
                      "text/html; charset=Shift_JIS");
    });
    site_.Start();
    // Other pages on their own address.
    auto& p = pages_.server();
    p.Get("/plain", [](const httplib::Request&, httplib::Response& res) { Html(res, "plain"); });
    p.Get("/loop", [](const httplib::Request& req, httplib::Response& res) {
      const int n = std::atoi(req.get_param_value("n").c_str());
      Html(res, "<script>onload = function () { setTimeout(function () { location.replace('/loop?n=" +
                    std::to_string(n + 1) + "'); }, 0); };</script>");
    });
    p.Get("/go", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop?n=0"); });
    p.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      pages_.WaitWhileRunning(std::chrono::minutes(10));  // answers when the test ends
      Html(res, "late");
    });
    pages_.SetAddress("127.0.0.3");
    pages_.Start();

    ResetSites();
    Sites().folomyHost = site_.Host();
    Sites().mixiHost = "mixi.invalid";
    Sites().businessSpaceHost = "businessspace.invalid";
    App().folomyOption = "\t\t\t\t\t\t1\t1";  // log in, wait 1 s (then 0 s)
    // A fetch that comes to its end never meets the time-out, however slow
    // the machine: only a test of the time-out itself sets a short one.
    SetBrowserFetchTimeout(kTestFetchTimeout);
  }
  void TearDown() override {
    debugMode = false;
    SetBrowserFetchTimeout(120);
    site_.Stop();
    pages_.Stop();
    ResetSites();
  }
  std::vector<std::string> Posts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return posts_;
  }
  std::string Saved(const std::string& name) {
    const std::string path = dir_.file(name);
    return platform::FileExists(path) ? ReadFile(path) : "(no file)";
  }
  bool Exists(const std::string& name) { return platform::FileExists(dir_.file(name)); }
  std::string Fetch(WebFetcher& patrol, const std::string& url, const std::string& returnUrl,
                    const std::string& name, const std::string& id = "",
                    const std::string& storedPassword = "") {
    FetchByBrowser(patrol, url, returnUrl, dir_.file(name), id, storedPassword);
    return Saved(name);
  }

  TestHttpServer site_, pages_;
  TempDir dir_;
  testing_support::WorkDirScope scope_{dir_.path()};
  std::mutex mutex_;
  std::vector<std::string> posts_, contentTypes_;
};

TEST_F(BrowserFetchTest, CommunityLoginOncePerPatrolThenThePagesNeedingIt) {
  const std::string id = "a&b=c+d e";
  const std::string password = platform::Utf8ToSjis("p&w=+ 秘");
  const std::string stored = ScramblePassword(false, password);
  const std::string page = folomyRootUrl() + "page?c=1";
  const std::string secret = platform::Utf8ToSjis(kSecret);
  {
    WebFetcher patrol;
    EXPECT_NE(Fetch(patrol, page, "", "1.htm", id, stored).find(secret), std::string::npos);
    EXPECT_TRUE(patrol.form12Created);
    EXPECT_TRUE(patrol.folomyLoggedIn);
    EXPECT_NE(Fetch(patrol, page, "", "2.htm", id, stored).find(secret), std::string::npos);
    // Two forms at the first title (after the wait and after half of it), none at the second.
    const std::vector<std::string> posts = Posts();
    ASSERT_EQ(posts.size(), 2u);
    const std::string body =
        "m=pc&a=do_o_login&username=a%26b%3dc%2bd+e&password=p%26w%3d%2b+%94%e9&is_save=1";
    EXPECT_EQ(posts[0], body);
    EXPECT_EQ(posts[1], body);
    EXPECT_EQ(contentTypes_[0], kForm);
    EXPECT_EQ(Saved("1.htm").substr(Saved("1.htm").size() - 2), "\r\n");
  }
  WebFetcher next;  // a new patrol logs in again
  Fetch(next, page, "", "3.htm", id, stored);
  EXPECT_EQ(Posts().size(), 4u);
  App().folomyOption = "\t\t\t\t\t\t0\t1";  // item 7 "0": no login
  WebFetcher off;
  Fetch(off, page, "", "4.htm", id, stored);
  EXPECT_EQ(Posts().size(), 4u);
  EXPECT_FALSE(off.folomyLoggedIn);
}

// The members' pages a login opened are not kept on disk (the profile's HTTP
// cache stays in memory), and the disk cache of earlier versions is gone.
TEST_F(BrowserFetchTest, MembersPagesAreNotKeptInTheBrowserFolder) {
  const std::string secret = platform::Utf8ToSjis(kSecret);
  WebFetcher patrol;
  const std::string page = folomyRootUrl() + "page?c=2";
  ASSERT_NE(Fetch(patrol, page, "", "1.htm", "id", "").find(secret), std::string::npos);
  // A second page after it, so that whatever the first one wrote has landed.
  ASSERT_NE(Fetch(patrol, page + "&again=1", "", "2.htm", "id", "").find(secret), std::string::npos);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(StorageFolder())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string bytes = ReadFile(entry.path().string());
    EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find(kSecret), std::string::npos) << entry.path();
  }
  EXPECT_GT(files, 0u);  // the profile itself is on disk
}

TEST_F(BrowserFetchTest, ForumLoginRedirectSavesTheBoardPageAndTracesNoPassword) {
  TestHttpServer forum;
  forum.server().Get("/forum/login", [](const httplib::Request& req, httplib::Response& res) {
    res.set_redirect(req.get_param_value("RETURL"));
  });
  forum.SetAddress("127.0.0.2");
  forum.Start();
  pages_.server().Get("/mes/1", [](const httplib::Request&, httplib::Response& res) {
    Html(res, "board text");
  });
  Sites().forumHost = forum.Host();

  SetFetchByBrowserHook(&FetchByBrowser);  // as the program wires it
  debugMode = true;
  WebFetcher patrol;
  const std::string password = "pw&secret";
  EXPECT_EQ(patrol.FetchHttpUrl("ns:", pages_.Url("/mes/1"), ScramblePassword(false, password),
                                "id", dir_.file("b.htm"), "?o=1"),
            0);
  SetFetchByBrowserHook({});
  EXPECT_NE(Saved("b.htm").find("board text"), std::string::npos);
  ASSERT_EQ(forum.Requests().size(), 1u);
  forum.Stop();

  const std::string trace = ReadFile(dir_.file("TestLog.txt"));
  EXPECT_NE(trace.find("attest_pass=***"), std::string::npos);
  EXPECT_EQ(trace.find("secret"), std::string::npos);
  EXPECT_EQ(trace.find("pw%26"), std::string::npos);
  // Debug mode writes nothing else into the work folder.
  for (const std::string& name : platform::ListRegularFiles(dir_.path()))
    EXPECT_TRUE(name == "b.htm" || name == "TestLog.txt") << name;
}

TEST_F(BrowserFetchTest, BrowserPageSavesTheFirstDocumentAndANavigatingPageGivesUp) {
  // Broken HTML with script dialogs, a new window, a character without a
  // CP932 form: saved without a box, the character as "?".
  pages_.server().Get("/noisy", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<p>caf\xc3\xa9 \xe6\x97\xa5<b><i>"
                    "<script>alert('a');confirm('b');prompt('c');window.open('/plain');"
                    "navigator.geolocation.getCurrentPosition(function () {});</script>",
                    "text/html; charset=utf-8");
  });
  WebFetcher patrol;
  const std::string noisy = Fetch(patrol, pages_.Url("/noisy"), "", "n.htm");
  EXPECT_NE(noisy.find("caf? " + platform::Utf8ToSjis("日")), std::string::npos) << noisy;
  EXPECT_EQ(noisy.rfind("<html>", 0), 0u);

  // A page of 10 MB is written whole (in a comment, which needs no layout).
  pages_.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    Html(res, "<!--" + std::string(10 << 20, 'x') + "end-->");
  });
  const std::string big = Fetch(patrol, pages_.Url("/big"), "", "big.htm");
  EXPECT_GT(big.size(), std::size_t{10 << 20});
  EXPECT_NE(big.find("xend--></body></html>\r\n"), std::string::npos);

  EXPECT_NE(Fetch(patrol, pages_.Url("/plain"), "", "p.htm").find("plain"), std::string::npos);
  // No document with the requested address nor one returnUrl names: the
  // eleventh ends the fetch.
  EXPECT_EQ(Fetch(patrol, pages_.Url("/go"), "nomatch", "l.htm"), "(no file)");
  EXPECT_GE(pages_.CountOf("GET", "/loop"), 11u);
  EXPECT_EQ(patrol.Form12->urlCallCount1, 11);
}

// An address holding Japanese (Shift_JIS, as titles and links keep it) reaches
// the server as the HTTP fetch sends it: its bytes percent-encoded.
TEST_F(BrowserFetchTest, AnAddressWithJapaneseReachesItsPage) {
  const std::string path = "/" + platform::Utf8ToSjis("表") + ".htm";
  std::string seen;
  pages_.server().Get(R"(/[^a-z].*)", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      seen = req.path;
    }
    if (req.path != path) res.status = 404;
    Html(res, req.path == path ? "found" : "wrong address");
  });
  WebFetcher patrol;
  const std::string saved = Fetch(patrol, pages_.Url(path), "", "j.htm");
  EXPECT_NE(saved.find("found"), std::string::npos) << saved;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(seen, path);
  }
  // As a page that answered 500 comes here: the document is known by its
  // own address, with or without a web option after it.
  for (const std::string& returnUrl : {pages_.Url(path), pages_.Url(path) + "?o"}) {
    const std::string again = Fetch(patrol, pages_.Url(path) + (returnUrl.ends_with("?o") ? "?o" : ""), returnUrl, "k.htm");
    EXPECT_NE(again.find("found"), std::string::npos) << returnUrl << again;
  }
  // So is one whose address holds a character already percent-encoded in
  // UTF-8 (as addresses are copied from a browser): before, the engine named
  // the document with the character decoded, no document was the one asked
  // for, and the fetch waited for its time-out and saved nothing.
  pages_.server().Get("/utf8/.*", [](const httplib::Request& req, httplib::Response& res) {
    Html(res, req.path == "/utf8/表.htm" ? "utf-8 page" : "wrong address");
  });
  const std::string encoded = pages_.Url("/utf8/%E8%A1%A8.htm");
  for (const std::string& address : {encoded, encoded + "?q=%E8%A1%A8%20x"}) {
    const std::string page = Fetch(patrol, address, address, "e.htm");
    EXPECT_NE(page.find("utf-8 page"), std::string::npos) << address << page;
  }
}

// An address that the engine writes in its own spelling reaches its page and
// is saved: escapes with lower-case digits, the scheme and host in capitals,
// "/./" and "x/../", each asked for as a page that answered 500 comes (its
// address as the one wanted). Before, the engine's name for the document
// never matched the address asked for: the fetch waited for its time-out and
// saved nothing.
TEST_F(BrowserFetchTest, AnAddressTheEngineSpellsOtherwiseIsSaved) {
  const auto serve = [](httplib::Server& s) {
    s.Get("/sp/.*", [](const httplib::Request& req, httplib::Response& res) {
      Html(res, req.path == "/sp/表.htm" ? "spelled page" : "wrong address");
    });
  };
  serve(pages_.server());
  TestHttpServer local;  // on 127.0.0.1, the address of "localhost"
  serve(local.server());
  local.Start();
  const std::string hostPort = pages_.Host();
  const std::vector<std::string> addresses = {
      pages_.Url("/sp/%e8%a1%a8.htm"),
      "HTTP://" + hostPort + "/sp/./%E8%A1%A8.htm",
      pages_.Url("/sp/x/../%e8%a1%a8.htm?q=%e8%a1%a8"),
      "http://LocalHost:" + std::to_string(local.port()) + "/sp/%E8%A1%A8.htm",
      // A host typed in Japanese, which the engine knows in its ASCII form
      // (names under "localhost" are this machine): before, it was handed
      // over percent-encoded in Shift_JIS, no address at all.
      platform::Utf8ToSjis("http://日本.localhost:") + std::to_string(local.port()) + "/sp/%E8%A1%A8.htm",
  };
  WebFetcher patrol;
  for (const std::string& address : addresses) {
    const std::string page = Fetch(patrol, address, address, "s.htm");
    EXPECT_NE(page.find("spelled page"), std::string::npos) << address << page;
  }
  local.Stop();
}

TEST_F(BrowserFetchTest, CancelTimeOutAndRefusedLeaveNoFileAndTheNextFetchWorks) {
  WebFetcher patrol;
  // Esc once the server holds the request.
  {
    WhenReady esc([&] { return pages_.CountOf("GET", "/stall") > 0; },
                  [&] {
                    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(patrol.Form12.get(), &key);
                  });
    EXPECT_EQ(Fetch(patrol, pages_.Url("/stall"), "", "c.htm"), "(no file)");
  }

  // Cancel during the login wait: no login flag, the next fetch logs in.
  App().folomyOption = "\t\t\t\t\t\t1\t59";
  const std::string waiting = J("「folomy」にログイン中…\n<<<<<");
  std::string labelInWait;
  {
    WhenReady cancel([&] { return patrol.Form12 && patrol.Form12->Label().rfind(waiting, 0) == 0; },
                     [&] {
                       labelInWait = patrol.Form12->Label();
                       patrol.Form12->findChild<QPushButton*>("Button1")->click();
                     });
    EXPECT_EQ(Fetch(patrol, folomyRootUrl() + "page", "", "w.htm", "id", ""), "(no file)");
  }
  EXPECT_FALSE(patrol.folomyLoggedIn);
  EXPECT_EQ(labelInWait.rfind(waiting, 0), 0u) << labelInWait;
  EXPECT_EQ(patrol.Form12->windowTitle().toStdString(), "Browser機能で巡回中");
  App().folomyOption = "\t\t\t\t\t\t1\t0";
  EXPECT_NE(Fetch(patrol, folomyRootUrl() + "page", "", "w.htm", "id", ""), "(no file)");
  EXPECT_TRUE(patrol.folomyLoggedIn);

  SetBrowserFetchTimeout(1);
  EXPECT_EQ(Fetch(patrol, pages_.Url("/stall"), "", "t.htm"), "(no file)");
  SetBrowserFetchTimeout(kTestFetchTimeout);

  // A refused connection, a certificate that is not trusted, a download: no
  // file, and at once.
  const std::string refused = "http://127.0.0.1:" + std::to_string(testing_support::RefusedPort());
  EXPECT_EQ(Fetch(patrol, refused + "/", "", "r.htm"), "(no file)");
  TestHttpServer untrusted(TestHttpServer::Tls::Untrusted);
  untrusted.server().Get("/", [](const httplib::Request&, httplib::Response& res) { Html(res, "x"); });
  untrusted.Start();
  EXPECT_EQ(Fetch(patrol, untrusted.Url("/"), "", "u.htm"), "(no file)");
  untrusted.Stop();
  pages_.server().Get("/file.bin", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Disposition", "attachment; filename=file.bin");
    res.set_content(std::string(1000, '\1'), "application/octet-stream");
  });
  EXPECT_EQ(Fetch(patrol, pages_.Url("/file.bin"), "", "d.htm"), "(no file)");
  // A redirect to a local file is not followed: no file, at once.
  const std::string local = dir_.file("local.txt");
  testing_support::WriteFile(local, "local text");
  pages_.server().Get("/tofile", [&local](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file://" + local);
  });
  const std::string toFile = Fetch(patrol, pages_.Url("/tofile"), "", "f.htm");
  EXPECT_EQ(toFile, "(no file)");

  EXPECT_NE(Fetch(patrol, pages_.Url("/plain"), "", "p.htm").find("plain"), std::string::npos);
}

}  // namespace
