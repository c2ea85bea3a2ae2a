// The HTTP fetch of a title's page against loopback servers.
#include <QCoreApplication>
#include <QTimer>

#include <filesystem>

#include "core/Helpers.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/patrol/net/FetchFixture.h"
#include "tests/support/GuiApp.h"

using testing_support::RawTcpServer;
using testing_support::ReadFile;
using testing_support::TestHttpServer;
using namespace std::chrono_literals;

namespace {
void Serve(TestHttpServer& s, const std::string& path, int status, const std::string& body,
           const std::string& lastModified = "") {
  s.server().Get(path, [=](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    if (!lastModified.empty()) res.set_header("Last-Modified", lastModified);
    if (!body.empty()) res.set_content(body, "text/html");
  });
}
constexpr const char* kDate = "Sat, 01 Mar 2008 03:04:05 GMT";
}  // namespace

TEST_F(FetchFixture, PageIsWrittenWithCrLfAndAmpersandsDecoded) {
  TestHttpServer srv;
  std::string query;
  srv.server().Get("/p", [&](const httplib::Request& req, httplib::Response& res) {
    query = req.get_param_value("a") + "|" + req.get_param_value("b") + "|" + req.get_param_value("c");
    res.set_content(std::string("line1\nline2\rline3\r\n\0after zero", 29), "text/html");
  });
  srv.Start();
  EXPECT_EQ(Fetch("1", srv.Url("/p?a=1&amp;b=2"), "&c=3"), 0);
  EXPECT_EQ(query, "1|2|3");
  // A ';' in the address leaves a plain "&c" alone (it was sent as "??").
  EXPECT_EQ(Fetch("1", srv.Url("/p?a=1&amp;b=2&c=x;y")), 0);
  EXPECT_EQ(query, "1|2|x;y");
  EXPECT_EQ(ReadFile(Out()), "line1\r\nline2\r\nline3\r\n");
  EXPECT_EQ(fetcher_.fetchErrorCode, 0);
  EXPECT_EQ(fetcher_.StatusBar1(), "(1/1)title");
  EXPECT_EQ(fetcher_.StatusBar2(), "detail");
  EXPECT_EQ(ErrLogRecords(), 0);
}

TEST_F(FetchFixture, EmptyPageTriesTwiceAndFailsWithoutLog) {
  TestHttpServer srv;
  Serve(srv, "/empty", 200, "");
  srv.Start();
  testing_support::WriteFile(Out(), "old page");
  EXPECT_EQ(Fetch("1", srv.Url("/empty")), 9999);
  EXPECT_EQ(srv.CountOf("GET", "/empty"), 2u);
  EXPECT_EQ(fetcher_.fetchErrorCode, 9999);
  EXPECT_NE(std::find(statusLines2_.begin(), statusLines2_.end(), "detail*"), statusLines2_.end());
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_NEAR(waits_[0], 2.0, 0.01);
  EXPECT_EQ(ErrLogRecords(), 0);
  EXPECT_FALSE(platform::FileExists(Out()));
}

TEST_F(FetchFixture, ErrorStatusTriesTwiceWithFourLogRecords) {
  TestHttpServer srv;
  Serve(srv, "/missing", 404, "not here");
  srv.Start();
  testing_support::WriteFile(Out(), "old page");
  EXPECT_EQ(Fetch("1", srv.Url("/missing"), "?opt=1"), 9999);
  EXPECT_FALSE(platform::FileExists(Out()));
  EXPECT_EQ(srv.CountOf("GET", "/missing"), 2u);
  EXPECT_EQ(ErrLogRecords(), 4);
  const std::string log = ErrLog();
  EXPECT_NE(log.find("(1/1)title\r\ndetail\r\n" + srv.Url("/missing") + "\r\n"), std::string::npos);
  EXPECT_NE(log.find(J("接続失敗しました") + "\r\n404 Not Found\r\n" + srv.Url("/missing") + "\r\n"),
            std::string::npos);
  EXPECT_EQ(fetcher_.fetchErrorCode, -9999);  // a failed request leaves it
  EXPECT_NE(std::find(statusLines2_.begin(), statusLines2_.end(), "detail*"), statusLines2_.end());
}

TEST_F(FetchFixture, ServerErrorGoesToTheBrowserWithoutRetry) {
  TestHttpServer srv;
  Serve(srv, "/err", 500, "boom");
  srv.server().Get("/headerr", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  srv.Start();
  EXPECT_EQ(Fetch("1", srv.Url("/err"), "?x=1", "id", ScramblePassword(false, "pw")), 0);
  EXPECT_EQ(srv.CountOf("GET", "/err"), 1u);
  ASSERT_EQ(browserCalls_.size(), 1u);
  // The browser goes to the page with the title's web option: before, it
  // went to the address without it and saved that other page.
  EXPECT_EQ(browserCalls_[0].url, srv.Url("/err") + "?x=1");
  EXPECT_EQ(browserCalls_[0].returnUrl, srv.Url("/err") + "?x=1");
  EXPECT_EQ(browserCalls_[0].id, "id");
  EXPECT_EQ(ScramblePassword(true, browserCalls_[0].password), "pw");
  EXPECT_EQ(fetcher_.fetchErrorCode, 0);

  // The HEAD request of the update check, too.
  fetcher_.CheckBox9 = true;
  EXPECT_EQ(Fetch("1", srv.Url("/headerr"), "?y"), 0);
  ASSERT_EQ(browserCalls_.size(), 2u);
  EXPECT_EQ(browserCalls_[1].url, srv.Url("/headerr") + "?y");
  EXPECT_EQ(browserCalls_[1].returnUrl, srv.Url("/headerr") + "?y");
  EXPECT_EQ(srv.CountOf("HEAD", "/headerr"), 1u);
  EXPECT_EQ(srv.CountOf("GET", "/headerr"), 0u);
  EXPECT_EQ(ErrLogRecords(), 0);
  EXPECT_TRUE(App().lastModifiedList.Empty());
}

TEST_F(FetchFixture, UpdateCheckWritesANewDateOnlyForAStoredPage) {
  TestHttpServer srv;
  Serve(srv, "/nodate", 200, "page");
  Serve(srv, "/dated", 200, "page", kDate);
  srv.server().Get("/broken", [](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Last-Modified", "Sun, 02 Mar 2008 03:04:05 GMT");
    if (req.method != "HEAD") res.status = 403;
  });
  srv.Start();
  fetcher_.CheckBox9 = true;

  // No Last-Modified: fetched, no entry.
  EXPECT_EQ(Fetch("1", srv.Url("/nodate")), 0);
  EXPECT_TRUE(App().lastModifiedList.Empty());
  EXPECT_EQ(ReadFile(Out()), "page\r\n");

  // A new date: fetched, then the entry (the key holds the web option).
  EXPECT_EQ(Fetch("1", srv.Url("/dated"), "?o"), 0);
  ASSERT_EQ(App().lastModifiedList.Count(), 1u);
  const std::string date = FindAnsiStrItem(App().lastModifiedList[0], '\t', 2);
  EXPECT_EQ(FindAnsiStrItem(App().lastModifiedList[0], '\t', 1), srv.Url("/dated") + "?o");
  EXPECT_FALSE(date.empty());

  // The same date again: not updated, the earlier page file is gone.
  EXPECT_EQ(Fetch("1", srv.Url("/dated"), "?o"), 10);
  EXPECT_FALSE(platform::FileExists(Out()));
  EXPECT_EQ(srv.CountOf("GET", "/dated"), 1u);

  // Updated, but the page cannot be fetched: the old entry stays.
  App().lastModifiedList.Add(srv.Url("/broken") + "\t2000/01/01 00:00:00\t2008/02/28 00:00:00");
  const platform::StringList before = App().lastModifiedList.List();
  EXPECT_EQ(Fetch("1", srv.Url("/broken")), 9999);
  EXPECT_EQ(App().lastModifiedList, before);
  EXPECT_EQ(srv.CountOf("GET", "/broken"), 2u);
  EXPECT_EQ(ErrLogRecords(), 4);
}

// A page whose Last-Modified moved back (put back to an earlier version, a
// site restored from a backup) is fetched, as its date moved. Before, it
// counted as unchanged with only updated pages on, and its document kept the
// text of the newer version until the page's date passed it again.
TEST_F(FetchFixture, APageWhoseDateMovedBackIsFetched) {
  TestHttpServer srv;
  std::atomic<int> version{2};
  std::atomic<bool> refuse{false};
  srv.server().Get("/page", [&](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Last-Modified", version == 2 ? "Sat, 01 Mar 2008 03:04:05 GMT" : "Fri, 29 Feb 2008 03:04:05 GMT");
    if (refuse && req.method != "HEAD")
      res.status = 403;
    else
      res.set_content("version " + std::to_string(version.load()), "text/html");
  });
  srv.Start();
  fetcher_.CheckBox9 = true;
  EXPECT_EQ(Fetch("1", srv.Url("/page")), 0);
  const std::string newer = FindAnsiStrItem(App().lastModifiedList[0], '\t', 2);
  EXPECT_EQ(Fetch("1", srv.Url("/page")), 10);
  version = 1;
  // The page refused at first: the entry keeps the newer date.
  refuse = true;
  EXPECT_EQ(Fetch("1", srv.Url("/page")), 9999);
  EXPECT_EQ(FindAnsiStrItem(App().lastModifiedList[0], '\t', 2), newer);
  refuse = false;
  EXPECT_EQ(Fetch("1", srv.Url("/page")), 0);
  EXPECT_EQ(ReadFile(Out()), "version 1\r\n");
  ASSERT_EQ(App().lastModifiedList.Count(), 1u);
  EXPECT_LT(FindAnsiStrItem(App().lastModifiedList[0], '\t', 2), newer);
  // The older date is now the page's: unchanged until it moves again.
  EXPECT_EQ(Fetch("1", srv.Url("/page")), 10);
  EXPECT_EQ(srv.CountOf("GET", "/page"), 4u);  // the refused page twice
}

// Servers that take no HEAD request: the page has no date to go by and is
// fetched at every patrol, with nothing logged. Before, the refused update
// check failed the title at every patrol while "only updated" was on.
TEST_F(FetchFixture, APageWhoseServerRefusesHeadIsFetchedWithoutADate) {
  TestHttpServer srv;
  for (const int status : {405, 501}) {
    srv.server().Get("/h" + std::to_string(status), [status](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Last-Modified", "Sat, 01 Mar 2008 03:04:05 GMT");
      if (req.method == "HEAD")
        res.status = status;
      else
        res.set_content("page", "text/html");
    });
  }
  srv.Start();
  fetcher_.CheckBox9 = true;
  for (const char* path : {"/h405", "/h501"}) {
    for (int patrol = 1; patrol <= 2; ++patrol) {
      EXPECT_EQ(Fetch("1", srv.Url(path)), 0) << path;
      EXPECT_EQ(ReadFile(Out()), "page\r\n") << path;
    }
    EXPECT_EQ(srv.CountOf("HEAD", path), 2u) << path;
    EXPECT_EQ(srv.CountOf("GET", path), 2u) << path;
  }
  EXPECT_TRUE(App().lastModifiedList.Empty());
  EXPECT_EQ(ErrLogRecords(), 0);
}

// A server whose clock runs far ahead dates its page years on. Taken as the
// page's date, that date would make the page's later true dates look older, so
// that the next change of the page would be passed over. A date more than two
// days ahead counts as no date; one within two days is kept as usual.
TEST_F(FetchFixture, ALastModifiedFarAheadOfTheClockCountsAsNoDate) {
  std::string date, body;
  TestHttpServer srv;
  srv.server().Get("/clock", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Last-Modified", date);
    res.set_content(body, "text/html");
  });
  srv.Start();
  fetcher_.CheckBox9 = true;
  for (const char* ahead : {"Fri, 31 Dec 2099 00:00:00 GMT", "Wed, 05 Mar 2008 00:00:00 GMT",
                            "Sat, 01 Jan 10000 00:00:00 GMT"}) {
    date = ahead;
    body = "old";
    EXPECT_EQ(Fetch("1", srv.Url("/clock")), 0) << ahead;
    EXPECT_TRUE(App().lastModifiedList.Empty()) << ahead;
    // The server's clock is set right, and the page changes.
    date = "Fri, 29 Feb 2008 10:00:00 GMT";
    body = "new";
    EXPECT_EQ(Fetch("1", srv.Url("/clock")), 0) << ahead;
    EXPECT_EQ(ReadFile(Out()), "new\r\n") << ahead;
    App().lastModifiedList.Clear();
  }
  // A day ahead (the clock reads 2008/03/01 12:00): the date is the page's.
  date = "Sun, 02 Mar 2008 06:00:00 GMT";
  EXPECT_EQ(Fetch("1", srv.Url("/clock")), 0);
  EXPECT_EQ(App().lastModifiedList.Count(), 1u);
  EXPECT_EQ(Fetch("1", srv.Url("/clock")), 10);
}

TEST_F(FetchFixture, CredentialsReachTheTitlesOriginOnly) {
  TestHttpServer other;
  Serve(other, "/link.htm", 200, "link page");
  other.Start();
  TestHttpServer srv;
  Serve(srv, "/top", 200, "top");
  srv.server().Get("/moved", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(other.Url("/link.htm"));
  });
  srv.Start();
  const std::string pw = ScramblePassword(false, "secret");
  EXPECT_EQ(Fetch("no:", srv.Url("/top"), "", "user", pw), 0);
  EXPECT_EQ(Fetch("1", srv.Url("/moved"), "", "user", pw), 0);
  // A link page of the title on another port.
  fetcher_.credentialOrigin = srv.Url("/top");
  EXPECT_EQ(Fetch("1", other.Url("/link.htm"), "", "user", pw), 0);
  ASSERT_EQ(srv.Requests().size(), 2u);
  for (const auto& r : srv.Requests()) EXPECT_EQ(r.authorization, "Basic dXNlcjpzZWNyZXQ=");
  ASSERT_EQ(other.Requests().size(), 2u);
  for (const auto& r : other.Requests()) EXPECT_EQ(r.authorization, "");
  // Other requests of the client carry none afterwards.
  EXPECT_TRUE(fetcher_.HTTP2.Get(srv.Url("/top")).ok);
  EXPECT_EQ(srv.Requests().back().authorization, "");
}

TEST_F(FetchFixture, ARefusedRequestNeverPassesForAnEarlierStatus) {
  TestHttpServer srv;
  Serve(srv, "/ok", 200, "fine");
  Serve(srv, "/err", 500, "");
  srv.Start();
  EXPECT_EQ(Fetch("1", srv.Url("/ok")), 0);
  EXPECT_EQ(Fetch("1", srv.Url("/err")), 0);
  EXPECT_EQ(browserCalls_.size(), 1u);

  // The same pages on a port that refuses every connection.
  const std::string refused = "http://127.0.0.1:" + std::to_string(testing_support::RefusedPort());
  EXPECT_EQ(Fetch("1", refused + "/ok"), 9999);
  EXPECT_EQ(Fetch("1", refused + "/err"), 9999);
  EXPECT_EQ(browserCalls_.size(), 1u);
  EXPECT_EQ(ErrLogRecords(), 8);
  const std::string log = ErrLog();
  EXPECT_EQ(log.find("200 OK"), std::string::npos);
  // The status line, not "500" alone: a port or a time in the log can hold it.
  EXPECT_EQ(log.find("500 Internal Server Error"), std::string::npos);
  EXPECT_NE(log.find("connect to 127.0.0.1"), std::string::npos);  // the transport error instead
}

TEST_F(FetchFixture, TransportFailuresAreLoggedWithAJapaneseReasonFirst) {
  testing_support::RefusingPort refusing;
  TestHttpServer plain, untrusted(TestHttpServer::Tls::Untrusted);
  for (TestHttpServer* s : {&plain, &untrusted}) {
    Serve(*s, "/", 200, "page");
    s->Start();
  }
  fetcher_.HTTP2.SetCaFile(testing_support::TestCertificates::Get().CaFile());
  RawTcpServer cutOff([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
  });
  // Closed before the headers were whole: no empty page, a cut-off.
  RawTcpServer cutInHeaders([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Ty");
  });
  std::string tlsToPlain = plain.Url("/");
  tlsToPlain.replace(0, 4, "https");
  const struct {
    std::string url;
    const char* reason;
  } cases[] = {
      {refusing.Url("/"), "接続を拒否されました ("},
      {untrusted.Url("/"), "サーバーの証明書を信頼できません ("},
      {tlsToPlain, "TLSの接続に失敗しました ("},
      {cutOff.Url("/"), "受信が途中で切れました (200 OK; "},
      {cutInHeaders.Url("/"), "受信が途中で切れました (200 OK; ヘッダーの途中)"},
  };
  for (const auto& k : cases) {
    std::remove(dir_.file("ErrLog.txt").c_str());
    EXPECT_EQ(Fetch("1", k.url), 9999) << k.url;
    EXPECT_EQ(ErrLogRecords(), 4) << k.url;
    EXPECT_NE(ErrLog().find(J("接続失敗しました") + "\r\n" + J(k.reason)), std::string::npos)
        << k.url << "\n" << platform::SjisToUtf8(ErrLog());
  }
}

TEST_F(FetchFixture, CertificatesThatDoNotVerifyFailAndAreLogged) {
  TestHttpServer good(TestHttpServer::Tls::Trusted), wrong(TestHttpServer::Tls::WrongName),
      untrusted(TestHttpServer::Tls::Untrusted), expired(TestHttpServer::Tls::Expired),
      selfSigned(TestHttpServer::Tls::SelfSigned);
  for (TestHttpServer* s : {&good, &wrong, &untrusted, &expired, &selfSigned}) {
    Serve(*s, "/", 200, "secure");
    s->Start();
  }
  fetcher_.HTTP2.SetCaFile(testing_support::TestCertificates::Get().CaFile());
  EXPECT_EQ(Fetch("1", good.Url("/")), 0);
  EXPECT_EQ(ReadFile(Out()), "secure\r\n");
  EXPECT_EQ(Fetch("1", wrong.Url("/")), 9999);
  EXPECT_EQ(Fetch("1", untrusted.Url("/")), 9999);
  EXPECT_EQ(Fetch("1", expired.Url("/")), 9999);
  EXPECT_EQ(Fetch("1", selfSigned.Url("/")), 9999);
  EXPECT_EQ(ErrLogRecords(), 16);
  EXPECT_TRUE(browserCalls_.empty());
}

TEST_F(FetchFixture, StallsTimeOutAndALongAttemptIsNotRepeated) {
  // The server says no more until it stops: only the stall limit ends each attempt.
  RawTcpServer stall([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
    s.Pause(600s);
  });
  platform::HttpLimits l = fetcher_.HTTP2.limits();
  l.stallMs = 2000;
  fetcher_.HTTP2.SetLimits(l);
  EXPECT_EQ(Fetch("1", stall.Url("/")), 9999);
  EXPECT_EQ(stall.connections(), 2);
  EXPECT_EQ(ErrLogRecords(), 4);  // a body cut off after "200 OK" is a failed attempt
  EXPECT_NE(ErrLog().find(J("2000ミリ秒間受信なし")), std::string::npos);
  EXPECT_FALSE(platform::FileExists(Out()));

  // An attempt that took more than 60 seconds is not repeated.
  TestHttpServer srv;
  srv.server().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
    clock_ = clock_.load() + 61 * kSecond;
    res.status = 404;
  });
  srv.Start();
  EXPECT_EQ(Fetch("1", srv.Url("/slow")), 9999);
  EXPECT_EQ(srv.CountOf("GET", "/slow"), 1u);
  EXPECT_EQ(ErrLogRecords(), 6);
}

// The clock set back an hour (by hand, by a time server or at the end of
// summer time) during a request or during the pause before the second
// attempt: the pause stays two seconds. It lasted the hour, and Cancel did
// not end it.
TEST_F(FetchFixture, AClockSetBackKeepsThePauseBeforeTheSecondAttemptShort) {
  TestHttpServer srv;
  srv.server().Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
    clock_ = clock_.load() - 3600 * kSecond;
    res.status = 404;
  });
  srv.Start();
  EXPECT_EQ(Fetch("1", srv.Url("/missing")), 9999);
  EXPECT_EQ(srv.CountOf("GET", "/missing"), 2u);
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_LE(waits_[0], 2.0);

  // The program's own pause, with the clock going back an hour once the pause
  // has begun. A pause that follows the clock would never end: after many
  // readings the clock jumps a day ahead to let it go, and the test fails.
  SetDefaultFetchPause({});
  WebFetcher fetcher;
  const TDateTime start = clock_.load();
  int readings = 0;
  bool stuck = false;
  platform::SetClock([&] {
    if (++readings == 1) return start;
    if (readings > 500) {
      stuck = true;
      return start + 1.0;
    }
    return start - 3600 * kSecond;
  });
  fetcher.waitUntil(start + 0.2 * kSecond);
  EXPECT_FALSE(stuck);
}

TEST_F(FetchFixture, CancelAndAnInvalidProxyMakeNoRequest) {
  TestHttpServer srv;
  Serve(srv, "/", 200, "x");
  srv.Start();
  patrolCancelled = true;
  testing_support::WriteFile(Out(), "old");
  EXPECT_EQ(Fetch("1", srv.Url("/")), 9999);
  EXPECT_FALSE(platform::FileExists(Out()));
  patrolCancelled = false;

  EXPECT_FALSE(ApplyProxySet(fetcher_.HTTP2, "127.0.0.1\t70000\t\t"));
  EXPECT_EQ(Fetch("1", srv.Url("/")), 9999);
  EXPECT_TRUE(srv.Requests().empty());
  EXPECT_EQ(ErrLogRecords(), 4);
  EXPECT_NE(ErrLog().find(J("接続失敗しました") + "\r\n" + J("Proxy設定のポート番号が正しくありません") + " (70000)\r\n"),
            std::string::npos);
}

// Blanks typed or pasted around the proxy server or its port cannot be seen
// in the boxes: they are not part of the setting. A server of blanks only is
// no proxy.
TEST_F(FetchFixture, BlanksAroundTheProxySettingAreNoPartOfIt) {
  std::atomic<int> viaProxy{0};
  RawTcpServer proxy([&](RawTcpServer& s, int fd, const std::string& request) {
    if (request.starts_with("GET http://example.invalid/p.htm ")) ++viaProxy;
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied");
  });
  const std::string port = std::to_string(proxy.port());
  // The port may be typed with the input method on: full-width digits.
  std::string widePort;
  for (char c : port) widePort += "\x82" + std::string(1, static_cast<char>(0x4F + c - '0'));
  for (const std::string& set : {" 127.0.0.1\t" + port + "\t\t", "127.0.0.1  \t " + port + " \t\t",
                                 "127.0.0.1\t" + widePort + J("　") + "\t\t"}) {
    ASSERT_TRUE(ApplyProxySet(fetcher_.HTTP2, set)) << set;
    EXPECT_EQ(Fetch("1", "http://example.invalid/p.htm"), 0) << set << ErrLog();
    EXPECT_EQ(ReadFile(Out()), "proxied\r\n") << set;
  }
  EXPECT_EQ(viaProxy, 3);
  EXPECT_EQ(ErrLogRecords(), 0);

  TestHttpServer srv;
  Serve(srv, "/", 200, "direct");
  srv.Start();
  ASSERT_TRUE(ApplyProxySet(fetcher_.HTTP2, "   \t" + port + "\t\t"));
  EXPECT_EQ(Fetch("1", srv.Url("/")), 0);
  EXPECT_EQ(ReadFile(Out()), "direct\r\n");
}

TEST_F(FetchFixture, EventsKeepRunningDuringASlowResponse) {
  GuiApp();  // the process's one application, never destroyed
  // The server answers once the timer has ticked twice during the wait.
  std::atomic<int> ticks{0};
  RawTcpServer slow([&ticks](RawTcpServer& s, int fd, const std::string&) {
    while (ticks < 2 && s.Pause(10ms)) {
    }
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nslow");
  });
  QTimer timer;
  timer.setInterval(100);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  EXPECT_EQ(Fetch("1", slow.Url("/")), 0);
  EXPECT_GE(ticks, 2);
}

TEST_F(FetchFixture, UserInfoIsMaskedInTheLog) {
  TestHttpServer srv;
  Serve(srv, "/", 404, "");
  srv.Start();
  const std::string url = "http://me:topsecret@127.0.0.1:" + std::to_string(srv.port()) + "/";
  EXPECT_EQ(Fetch("1", url), 9999);
  EXPECT_EQ(ErrLog().find("topsecret"), std::string::npos);
  EXPECT_NE(ErrLog().find("http://***@127.0.0.1"), std::string::npos);
}

TEST_F(FetchFixture, BrowserRoutesGoThroughTheHook) {
  // Empty hook: 0 and no file.
  SetFetchByBrowserHook({});
  EXPECT_EQ(Fetch("B", "http://127.0.0.1:1/page", "want"), 0);
  EXPECT_FALSE(platform::FileExists(Out()));

  SetUp();
  browserWrites_ = "<html>by browser</html>";
  debugMode = true;
  EXPECT_EQ(Fetch("ns:", "http://127.0.0.1:1/board", "?o", "id", ScramblePassword(false, "forum-pw")), 0);
  ASSERT_EQ(browserCalls_.size(), 1u);
  EXPECT_NE(browserCalls_[0].url.find("attest_pass=forum%2dpw"), std::string::npos);
  EXPECT_EQ(browserCalls_[0].returnUrl, "http://127.0.0.1:1/board?o");
  // The login address carries the password: it is never traced.
  EXPECT_EQ(ReadFile(dir_.file("TestLog.txt")).find("attest"), std::string::npos);
  debugMode = false;

  // Only-updated: the board date decides; a date enters once the page is there.
  fetcher_.CheckBox9 = true;
  App().niftyDateList.Add("http://127.0.0.1:1/board\t2008" + J("年") + "03" + J("月") + "01" + J("日（土）　") +
                          "12" + J("時") + "34" + J("分"));
  EXPECT_EQ(Fetch("ns:", "http://127.0.0.1:1/board", "?o", "id", ""), 0);
  ASSERT_EQ(App().lastModifiedList.Count(), 1u);
  EXPECT_EQ(FindAnsiStrItem(App().lastModifiedList[0], '\t', 2), "2008/03/01 12:34:00");
  ASSERT_TRUE(platform::FileExists(Out()));
  EXPECT_EQ(Fetch("ns:", "http://127.0.0.1:1/board", "?o", "id", ""), 10);
  EXPECT_FALSE(platform::FileExists(Out()));
  EXPECT_EQ(browserCalls_.size(), 2u);
}

TEST_F(FetchFixture, FileAddressesCopyTheLocalFile) {
  const std::string name = dir_.file("\xe9\xa0\x81.htm");  // a Japanese name, UTF-8 on disk
  testing_support::WriteFile(name, "a\nb");
  const std::string url = "file://" + platform::Utf8ToSjis(name);
  EXPECT_EQ(fetcher_.FetchFileUrl("1", url, "", "", Out(), ""), 0);
  EXPECT_EQ(ReadFile(Out()), "a\r\nb\r\n");
  EXPECT_EQ(fetcher_.FetchFileUrl("1", "file://" + dir_.path() + "/none.htm", "", "", Out(), ""), 9999);
  EXPECT_EQ(fetcher_.FetchFileUrl("1", "file://", "", "", Out(), ""), 9999);
  EXPECT_EQ(fetcher_.FetchFileUrl("1", "file:///", "", "", Out(), ""), 9999);  // a folder
  // A file reached through a symbolic link is copied like the file itself
  // (before, the page was missing without a word); a dangling link and a
  // link to a folder are not.
  std::filesystem::create_symlink(name, dir_.file("link.htm"));
  std::filesystem::create_symlink(dir_.file("none.htm"), dir_.file("dangling.htm"));
  std::filesystem::create_symlink(dir_.path(), dir_.file("folder.htm"));
  std::remove(Out().c_str());
  EXPECT_EQ(fetcher_.FetchFileUrl("1", "file://" + dir_.path() + "/link.htm", "", "", Out(), ""), 0);
  EXPECT_EQ(ReadFile(Out()), "a\r\nb\r\n");
  EXPECT_EQ(fetcher_.FetchFileUrl("1", "file://" + dir_.path() + "/dangling.htm", "", "", Out(), ""), 9999);
  EXPECT_EQ(fetcher_.FetchFileUrl("1", "file://" + dir_.path() + "/folder.htm", "", "", Out(), ""), 9999);
}

// With only updated pages, a title whose server cannot be reached fails in
// its update check. Its records in ErrLog.txt (and the dialog's bars while
// the check waits) named the title fetched before it.
TEST_F(FetchFixture, FailedUpdateCheckIsLoggedUnderItsOwnTitle) {
  TestHttpServer srv;
  Serve(srv, "/a", 200, "page a", kDate);
  srv.Start();
  testing_support::RefusingPort refusing;
  fetcher_.CheckBox9 = true;
  fetcher_.fetchStatusText = J("(1/2)Aを巡回中");
  fetcher_.fetchDetailText = "";
  EXPECT_EQ(Fetch("1", srv.Url("/a")), 0);
  fetcher_.fetchStatusText = J("(2/2)Bを巡回中");
  EXPECT_EQ(Fetch("1", refusing.Url("/b")), 9999);
  EXPECT_EQ(ErrLogRecords(), 4);
  const std::string log = ErrLog();
  EXPECT_EQ(log.find(J("(1/2)A")), std::string::npos) << platform::SjisToUtf8(log);
  EXPECT_NE(log.find(J("(2/2)Bを巡回中") + "\r\n\r\n" + refusing.Url("/b") + "\r\n"), std::string::npos)
      << platform::SjisToUtf8(log);
  EXPECT_EQ(fetcher_.StatusBar1(), J("(2/2)Bを巡回中"));
}
