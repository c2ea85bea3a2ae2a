// The HTTP client against loopback servers: statuses, redirects, credentials,
// TLS, limits, bad replies and the event pump.
#include <gtest/gtest.h>

#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/Codec.h"
#include "platform/Http.h"
#include "platform/Pop3.h"
#include "tests/support/net/TestServers.h"
#include "tests/support/GuiApp.h"
#include "tests/support/TestSupport.h"

using platform::HttpClient;
using platform::HttpResult;
using testing_support::RawTcpServer;
using testing_support::TestCertificates;
using testing_support::TestHttpServer;
using namespace std::chrono_literals;

namespace {

// Limits far above what a loopback answer takes on a loaded machine; a test
// of a limit sets that one short against a server that really stalls.
HttpClient& Quick(HttpClient& c) {
  c.SetLimits(testing_support::LoopbackLimits(120000));
  return c;
}

// text compressed by zlib: windowBits 15 a zlib stream, 31 gzip, -15 bare deflate.
std::string Compressed(const std::string& text, int windowBits) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A proxy that makes the tunnels it is asked for (CONNECT host:port of
// 127.0.0.1) and passes the bytes both ways until one side closes.
void Tunnel(RawTcpServer& s, int fd, const std::string& head) {
  const std::size_t colon = head.find(':'), blank = head.find(' ', colon);
  const int port = std::stoi(head.substr(colon + 1, blank - colon - 1));
  const int target = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(target, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    s.Send(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    close(target);
    return;
  }
  s.Send(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
  pollfd ends[2] = {{fd, POLLIN, 0}, {target, POLLIN, 0}};
  char buffer[16384];
  for (bool open = true; open && s.Pause(0ms);) {
    if (poll(ends, 2, 100) <= 0) continue;
    for (int i = 0; i < 2 && open; ++i) {
      if (!ends[i].revents) continue;
      const ssize_t n = read(ends[i].fd, buffer, sizeof buffer);
      open = n > 0 && write(ends[1 - i].fd, buffer, static_cast<std::size_t>(n)) == n;
    }
  }
  close(target);
}

}  // namespace

TEST(HttpClient, GetGivesBodyStatusAndDateWithTheProgramsHeaders) {
  TestHttpServer srv;
  std::string accept, agent, version;
  srv.server().Get("/a.htm", [&](const httplib::Request& req, httplib::Response& res) {
    accept = req.get_header_value("Accept");
    agent = req.get_header_value("User-Agent");
    version = req.version;
    res.set_header("Last-Modified", "Sat, 01 Mar 2008 03:04:05 GMT");
    res.set_content("<html>page</html>", "text/html");
  });
  srv.Start();
  HttpClient c;
  HttpResult r = Quick(c).Get(srv.Url("/a.htm"));
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.code, 200);
  EXPECT_EQ(r.statusText, "200 OK");
  EXPECT_EQ(r.body, "<html>page</html>");
  ASSERT_TRUE(r.hasLastModified);
  EXPECT_EQ(r.lastModified, 1204340645);
  EXPECT_EQ(accept, "text/html, */*");
  EXPECT_EQ(agent, "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(version, "HTTP/1.1");

  c.SetHttp10(true);
  r = c.Head(srv.Url("/a.htm"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(version, "HTTP/1.0");
  EXPECT_EQ(srv.CountOf("HEAD", "/a.htm"), 1u);
}

TEST(HttpClient, ErrorStatusesAndRefusedConnectionsFail) {
  TestHttpServer srv;
  srv.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  srv.server().Get("/bad", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("oops", "text/plain");
  });
  srv.Start();
  HttpClient c;
  Quick(c);
  HttpResult r = c.Get(srv.Url("/gone"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.statusText, "404 Not Found");
  EXPECT_EQ(r.error, "");
  r = c.Get(srv.Url("/bad"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, 500);
  EXPECT_EQ(r.statusText, "500 Internal Server Error");

  // A refused request has no status of its own, whatever came before.
  testing_support::RefusingPort refusing;
  r = c.Get(refusing.Url());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.statusText, "");
  EXPECT_NE(r.error, "");
  EXPECT_EQ(r.Describe(), r.error);
}

TEST(HttpClient, EveryTransportFailureStartsWithItsJapaneseReason) {
  using platform::HttpFailure;
  using platform::HttpFailureReason;
  testing_support::RefusingPort refusing;
  TestHttpServer plain, untrusted(TestHttpServer::Tls::Untrusted), wrongName(TestHttpServer::Tls::WrongName),
      expired(TestHttpServer::Tls::Expired), selfSigned(TestHttpServer::Tls::SelfSigned);
  for (TestHttpServer* s : {&plain, &untrusted, &wrongName, &expired, &selfSigned}) {
    s->server().Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("page", "text/plain");
    });
    s->server().Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    s->Start();
  }
  RawTcpServer cutOff([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
  });
  // It says no more until it stops: only the stall limit ends the wait.
  RawTcpServer stall([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab");
    s.Pause(600s);
  });
  RawTcpServer nothing([](RawTcpServer&, int, const std::string&) {});
  RawTcpServer cutInHeaders([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Ty");
  });
  // A server that takes the connection and never answers the TLS hello: the
  // raw server waits for a request head, which never comes.
  RawTcpServer silentTls([](RawTcpServer&, int, const std::string&) {});
  std::string handshakeStall = silentTls.Url();
  handshakeStall.replace(0, 4, "https");
  RawTcpServer garbage([](RawTcpServer& s, int fd, const std::string&) { s.Send(fd, "GARBAGE\r\n\r\nbody"); });
  // Answers that break the rules of HTTP once they have begun: the server is
  // at fault, the connection did not end early.
  RawTcpServer badChunk([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n0\r\n\r\n");
  });
  RawTcpServer endlessHeaders([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\n");
    for (int i = 0; i < 10000 && s.Send(fd, "X-A: " + std::string(60, 'a') + "\r\n"); ++i) {
    }
  });
  RawTcpServer endlessHeaderLine([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nX-A: ");
    for (int i = 0; i < 1000 && s.Send(fd, std::string(1000, 'a')); ++i) {
    }
  });
  std::string plainHttps = plain.Url();
  plainHttps.replace(0, 4, "https");

  struct Case {
    const char* name;
    std::string url;
    HttpFailure failure;
    bool libraryText;  // the library's own text follows in parentheses
  };
  const Case cases[] = {
      {"connection refused", refusing.Url(), HttpFailure::Refused, true},
      {"untrusted certificate", untrusted.Url(), HttpFailure::Certificate, true},
      {"certificate for another name", wrongName.Url(), HttpFailure::CertificateName, true},
      {"expired certificate", expired.Url(), HttpFailure::Certificate, true},
      {"self-signed certificate", selfSigned.Url(), HttpFailure::Certificate, true},
      {"TLS handshake never answered", handshakeStall, HttpFailure::TimedOut, false},
      {"TLS to a plain server", plainHttps, HttpFailure::Tls, true},
      {"too many redirects", plain.Url("/loop"), HttpFailure::TooManyRedirects, false},
      {"body cut off", cutOff.Url(), HttpFailure::CutOff, true},
      {"nothing received", nothing.Url(), HttpFailure::CutOff, true},
      {"closed in the middle of the headers", cutInHeaders.Url(), HttpFailure::CutOff, true},
      {"stalled", stall.Url(), HttpFailure::TimedOut, false},
      {"no HTTP reply", garbage.Url(), HttpFailure::BadReply, true},
      {"broken chunks", badChunk.Url(), HttpFailure::BadReply, true},
      {"endless header lines", endlessHeaders.Url(), HttpFailure::BadReply, true},
      {"endless header line", endlessHeaderLine.Url(), HttpFailure::BadReply, true},
      {"no host", "http://", HttpFailure::MalformedAddress, true},
      {"port out of range", "http://127.0.0.1:99999/", HttpFailure::MalformedAddress, true},
      {"unclosed bracket", "http://[zz/", HttpFailure::MalformedAddress, true},
      {"no http address", "ftp://127.0.0.1/", HttpFailure::BadAddress, false},
  };
  HttpClient c;
  Quick(c).SetCaFile(TestCertificates::Get().CaFile());
  ASSERT_TRUE(c.Get(plain.Url()).ok);
  for (const Case& k : cases) {
    // The stall limit short only where the server really stalls.
    platform::HttpLimits l = testing_support::LoopbackLimits(120000);
    if (k.failure == HttpFailure::TimedOut) l.stallMs = 2000;
    c.SetLimits(l);
    const HttpResult r = c.Get(k.url);
    EXPECT_FALSE(r.ok) << k.name;
    EXPECT_EQ(r.failure, k.failure) << k.name << ": " << r.error;
    const std::string& reason = HttpFailureReason(k.failure);
    ASSERT_FALSE(reason.empty()) << k.name;
    EXPECT_EQ(r.error.rfind(reason, 0), 0u) << k.name << ": " << r.error;
    EXPECT_EQ(r.Describe().rfind(reason, 0), 0u) << k.name << ": " << r.Describe();
    if (k.libraryText) {
      EXPECT_EQ(r.error.substr(reason.size(), 2), " (") << k.name << ": " << r.error;
      EXPECT_EQ(r.error.back(), ')') << k.name;
      EXPECT_EQ(r.error.find(r.detail), reason.size() + 2) << k.name;
    }
    // No failure of a server is told as the program's own.
    EXPECT_EQ(r.error.find("memory"), std::string::npos) << k.name << ": " << r.error;
  }
  // An error status is the server's own text.
  const HttpResult gone = c.Get(plain.Url("/none"));
  EXPECT_EQ(gone.failure, HttpFailure::Status);
  EXPECT_EQ(gone.Describe(), "404 Not Found");
  // A name that does not resolve cannot be made on loopback alone.
  EXPECT_EQ(platform::HttpFailureOfCurlCode(6 /* CURLE_COULDNT_RESOLVE_HOST */, 0, 0), HttpFailure::HostNotFound);
}

TEST(HttpClient, RedirectsAreFollowedWithinLimitsAndOnlyToWebAddresses) {
  TestHttpServer srv;
  srv.server().Get("/start", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/hop1");
  });
  srv.server().Get("/hop1", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/end", 301);
  });
  srv.server().Get("/end", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("end", "text/plain");
  });
  srv.server().Get("/loop", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/loop");
  });
  srv.server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file:///etc/passwd");
  });
  srv.server().Get("/ftp", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("ftp://127.0.0.1/x");
  });
  srv.Start();
  HttpClient c;
  Quick(c);
  HttpResult r = c.Get(srv.Url("/start"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.body, "end");
  EXPECT_EQ(r.statusText, "200 OK");

  r = c.Get(srv.Url("/loop"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, platform::HttpFailure::TooManyRedirects);
  EXPECT_EQ(srv.CountOf("GET", "/loop"), 16u);  // the first request and 15 redirects

  for (const char* path : {"/file", "/ftp"}) {
    r = c.Get(srv.Url(path));
    EXPECT_FALSE(r.ok) << path;
    EXPECT_NE(r.error, "") << path;
  }

  c.SetFollowRedirects(false);
  r = c.Get(srv.Url("/start"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.code, 302);
  EXPECT_EQ(srv.CountOf("GET", "/hop1"), 1u);
}

// A page that sets a cookie and sends the client back to itself (a check
// that the client keeps cookies) failed with too many redirects: the cookie
// never went with the next request. It goes with the redirects and the later
// requests to its own site, never with a redirect to another site.
TEST(HttpClient, ACookieSetOnTheWayGoesToItsOwnSiteOnly) {
  TestHttpServer srv, other;
  std::vector<std::string> cookies, otherCookies;
  std::mutex mutex;
  srv.server().Get("/page", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string cookie = req.get_header_value("Cookie");
    {
      std::lock_guard<std::mutex> lock(mutex);
      cookies.push_back(cookie);
    }
    if (cookie.find("checked=1") != std::string::npos) {
      res.set_content("the page", "text/plain");
      return;
    }
    res.set_header("Set-Cookie", "checked=1; Path=/");
    res.set_redirect("/page");
  });
  srv.server().Get("/away", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "checked=1; Path=/");
    res.set_redirect(other.Url("/there"));
  });
  other.server().Get("/there", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      otherCookies.push_back(req.get_header_value("Cookie"));
    }
    res.set_content("there", "text/plain");
  });
  other.SetAddress("127.0.0.2");
  srv.Start();
  other.Start();
  HttpClient c;
  Quick(c);
  for (int i = 0; i < 2; ++i) {
    const HttpResult r = c.Get(srv.Url("/page"));
    EXPECT_TRUE(r.ok) << r.Describe();
    EXPECT_EQ(r.body, "the page");
  }
  EXPECT_EQ(cookies, (std::vector<std::string>{"", "checked=1", "checked=1"}));
  EXPECT_EQ(c.Get(srv.Url("/away")).body, "there");
  EXPECT_EQ(otherCookies, std::vector<std::string>{""});
}

TEST(HttpClient, RedirectLocationsAreResolvedAsTheServerWroteThemAndAMissingOneFails) {
  struct Case {
    const char* name;
    std::string location;  // "" sends no Location line; "-" an empty one
    std::string expectedPath;  // the path of the second request; "" when none may go out
  };
  const Case cases[] = {
      {"relative with dot segments", "sub/../next.html?a=1", "/dir/next.html?a=1"},
      {"blanks", " /a b/c d.html ", "/a%20b/c%20d.html"},
      // Both bytes of 表 (95 5C) and ポ (83 7C) go out encoded, never a bare '\' or '|'.
      {"Shift_JIS bytes", "/\x95\x5C/\x83\x7C.html", "/%95%5C/%83%7C.html"},
      {"UTF-8 bytes", "/caf\xC3\xA9", "/caf%C3%A9"},
      // A '\' before the query is read as '/', as browsers read it; the '\'
      // that is the second byte of 表 still goes out encoded.
      {"backslashes", "\\b\\\x95\x5C\\c.html?x=1", "/b/%95%5C/c.html?x=1"},
      {"relative backslashes", "sub\\..\\next.html", "/dir/next.html"},
      {"no Location", "", ""},
      {"an empty Location", "-", ""},
  };
  for (const Case& k : cases) {
    std::string second;
    RawTcpServer raw([&](RawTcpServer& s, int fd, const std::string& request) {
      if (request.starts_with("GET /dir/start ")) {
        s.Send(fd, "HTTP/1.1 301 Moved Permanently\r\n" +
                       (k.location.empty() ? std::string() : "Location: " + (k.location == "-" ? "" : k.location) + "\r\n") +
                       "Content-Length: 5\r\n\r\nMoved");
        return;
      }
      second = request.substr(4, request.find(" HTTP/") - 4);
      s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ntarget");
    });
    HttpClient c;
    const HttpResult r = Quick(c).Get(raw.Url("/dir/start"));
    EXPECT_EQ(second, k.expectedPath) << k.name;
    if (k.expectedPath.empty()) {
      // The stub of a redirect that names no page is no page.
      EXPECT_FALSE(r.ok) << k.name;
      EXPECT_EQ(r.failure, platform::HttpFailure::BadReply) << k.name;
      EXPECT_EQ(r.code, 301) << k.name;
      EXPECT_EQ(r.body, "") << k.name;
      EXPECT_NE(r.error.find("Location"), std::string::npos) << k.name;
    } else {
      EXPECT_TRUE(r.ok) << k.name << ": " << r.error;
      EXPECT_EQ(r.body, "target") << k.name;
    }
  }
  // A fragment alone names the page that redirects: asked for again, it
  // redirects again, as in a browser. Before, the site's top page came back
  // in its place, as though it were the page.
  {
    std::vector<std::string> paths;
    std::mutex pathsMutex;
    RawTcpServer raw([&](RawTcpServer& s, int fd, const std::string& request) {
      {
        std::lock_guard lock(pathsMutex);
        paths.push_back(request.substr(4, request.find(" HTTP/") - 4));
      }
      // The server ends each connection after its answer, and says so.
      if (request.starts_with("GET /dir/start "))
        s.Send(fd, "HTTP/1.1 302 Found\r\nLocation: #top\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      else
        s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntop");
    });
    HttpClient c;
    const HttpResult r = Quick(c).Get(raw.Url("/dir/start"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, platform::HttpFailure::TooManyRedirects);
    EXPECT_EQ(r.body, "");
    std::lock_guard lock(pathsMutex);
    EXPECT_EQ(paths, std::vector<std::string>(paths.size(), "/dir/start"));
  }
  // "//host/path" keeps the scheme of the page that redirects.
  TestHttpServer other;
  const std::map<std::string, std::string> pages = {{"/x", "other"}};
  testing_support::ServePages(other, pages);
  other.Start();
  RawTcpServer raw([&](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 302 Found\r\nLocation: //" + other.Host() + "/x\r\nContent-Length: 0\r\n\r\n");
  });
  HttpClient c;
  const HttpResult r = Quick(c).Get(raw.Url("/"));
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "other");
}

TEST(HttpClient, CredentialsGoOnlyToTheirOrigin) {
  TestHttpServer other;
  other.server().Get("/elsewhere", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("x", "text/plain");
  });
  other.Start();
  TestHttpServer srv;
  srv.server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("p", "text/plain");
  });
  srv.server().Get("/away", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(other.Url("/elsewhere"));
  });
  srv.Start();
  HttpClient c;
  Quick(c).SetCredentials("me", "pw:1", srv.Url("/anything"));
  EXPECT_TRUE(c.Get(srv.Url("/page")).ok);
  EXPECT_TRUE(c.Get(srv.Url("/away")).ok);
  EXPECT_TRUE(c.Get(other.Url("/elsewhere")).ok);
  const auto mine = srv.Requests();
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0].authorization, "Basic bWU6cHc6MQ==");
  EXPECT_EQ(mine[1].authorization, "Basic bWU6cHc6MQ==");
  const auto theirs = other.Requests();
  ASSERT_EQ(theirs.size(), 2u);
  EXPECT_EQ(theirs[0].authorization, "");
  EXPECT_EQ(theirs[1].authorization, "");

  c.SetCredentials("", "pw", srv.Url());
  EXPECT_TRUE(c.Get(srv.Url("/page")).ok);
  EXPECT_EQ(srv.Requests().back().authorization, "");
}

// A site that moved to https sends the registered http address there: the
// login goes along to its own host, but never from https back to http.
TEST(HttpClient, CredentialsFollowASiteOntoHttpsOfItsOwnHost) {
  TestHttpServer secure(TestHttpServer::Tls::Trusted);
  TestHttpServer plain;
  secure.server().Get("/members", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content("members", "text/html");
  });
  secure.server().Get("/old", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(plain.Url("/plain"));
  });
  plain.server().Get("/members", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(secure.Url("/members"), 301);
  });
  plain.server().Get("/plain", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("plain", "text/html");
  });
  secure.Start();
  plain.Start();
  HttpClient c;
  Quick(c).SetCaFile(TestCertificates::Get().CaFile());
  c.SetCredentials("me", "pw:1", plain.Url("/members"));
  HttpResult r = c.Get(plain.Url("/members"));
  ASSERT_TRUE(r.ok) << r.Describe();
  ASSERT_EQ(secure.Requests().size(), 1u);
  EXPECT_EQ(secure.Requests()[0].authorization, "Basic bWU6cHc6MQ==");

  c.SetCredentials("me", "pw:1", secure.Url("/old"));
  r = c.Get(secure.Url("/old"));
  ASSERT_TRUE(r.ok) << r.Describe();
  EXPECT_EQ(secure.Requests().back().authorization, "Basic bWU6cHc6MQ==");
  EXPECT_EQ(plain.Requests().back().path, "/plain");
  EXPECT_EQ(plain.Requests().back().authorization, "");
}

TEST(HttpClient, CookiesASiteSetsGoBackToItAlone) {
  TestHttpServer other;
  std::string otherCookies = "none";
  other.server().Get("/", [&](const httplib::Request& req, httplib::Response& res) {
    otherCookies = req.get_header_value("Cookie");
    res.set_content("x", "text/plain");
  });
  other.SetAddress("127.0.0.2");
  other.Start();
  TestHttpServer srv;
  // A page that sets its cookie and sends the browser back to itself until
  // the cookie comes with the request.
  srv.server().Get("/news", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Cookie").find("check=ok") == std::string::npos) {
      res.set_header("Set-Cookie", "check=ok; Path=/");
      res.set_redirect("/news", 302);
      return;
    }
    res.set_content("news", "text/html");
  });
  // A login page, and a page that only a logged-in visitor sees.
  srv.server().Get("/login", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "session=abc; Path=/members");
    res.set_content("welcome", "text/html");
  });
  srv.server().Get("/members/list", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Cookie").find("session=abc") == std::string::npos) {
      res.status = 403;
      return;
    }
    res.set_content("list", "text/html");
  });
  srv.Start();

  HttpClient c;
  HttpResult r = Quick(c).Get(srv.Url("/news"));
  ASSERT_TRUE(r.ok) << r.Describe();
  EXPECT_EQ(r.body, "news");
  EXPECT_EQ(srv.CountOf("GET", "/news"), 2u);
  EXPECT_FALSE(c.Get(srv.Url("/members/list")).ok);
  EXPECT_TRUE(c.Get(srv.Url("/login")).ok);
  r = c.Get(srv.Url("/members/list"));
  EXPECT_TRUE(r.ok) << r.Describe();
  EXPECT_EQ(r.body, "list");
  // Another host gets none of them, and another client starts without them.
  EXPECT_TRUE(c.Get(other.Url("/")).ok);
  EXPECT_EQ(otherCookies, "");
  HttpClient fresh;
  EXPECT_FALSE(Quick(fresh).Get(srv.Url("/members/list")).ok);
}

TEST(HttpClient, HttpsTrustsTheGivenCaAndRefusesOtherCertificates) {
  TestHttpServer good(TestHttpServer::Tls::Trusted);
  TestHttpServer wrongName(TestHttpServer::Tls::WrongName);
  TestHttpServer untrusted(TestHttpServer::Tls::Untrusted);
  for (TestHttpServer* s : {&good, &wrongName, &untrusted}) {
    s->server().Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secure", "text/plain");
    });
    s->Start();
  }
  HttpClient c;
  Quick(c);
  // Without the test CA only the system's roots count.
  EXPECT_FALSE(c.Get(good.Url()).ok);
  c.SetCaFile(TestCertificates::Get().CaFile());
  HttpResult r = c.Get(good.Url());
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "secure");
  for (TestHttpServer* s : {&wrongName, &untrusted}) {
    r = c.Get(s->Url());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.error, "");
  }
}

TEST(HttpClient, BadRepliesFailWithoutCrashing) {
  struct Case {
    const char* name;
    std::string reply;
    bool reset = false;
  };
  const Case cases[] = {
      {"garbage status line", "GARBAGE\r\n\r\nbody"},
      {"no reply at all", ""},
      {"cut-off body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"},
      {"cut-off chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc"},
      {"closed between chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"},
      {"closed in a chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n1"},
      {"closed before the last chunk's end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n"},
      {"closed in the middle of the headers", "HTTP/1.1 200 OK\r\nLast-Modified: Sat, 01 Mar 2008 03:04:05 GMT\r\nCont"},
      {"a negative chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-3\r\nabc\r\n0\r\n\r\n"},
      {"a chunk size past any length", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\nabc\r\n0\r\n\r\n"},
      {"a negative Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabc"},
      {"chunk size no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n"},
      {"chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n0\r\n\r\n"},
      // Without a length only the end of the connection ends the body: a
      // reset is no end.
      {"reset in a body without a length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nhalf a page", true},
      {"reset in a body with a length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf", true},
  };
  for (const Case& k : cases) {
    RawTcpServer raw([&](RawTcpServer& s, int fd, const std::string&) {
      s.Send(fd, k.reply);
      if (k.reset) {
        // The reply reaches the client before the reset does.
        s.Pause(200ms);
        RawTcpServer::Reset(fd);
      }
    });
    HttpClient c;
    HttpResult r = Quick(c).Get(raw.Url("/x"));
    EXPECT_FALSE(r.ok) << k.name;
    EXPECT_NE(r.error, "") << k.name;
    // The update check of a page asks with HEAD: a broken answer gives it no date.
    r = c.Head(raw.Url("/x"));
    EXPECT_FALSE(r.ok && k.reply.find("\r\n\r\n") == std::string::npos) << k.name;
    EXPECT_FALSE(r.hasLastModified) << k.name;
  }
  // A body ended by the closed connection is whole.
  RawTcpServer closeEnds([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nLast-Modified: yesterday-ish\r\nConnection: close\r\n\r\nall");
  });
  HttpClient c;
  HttpResult r = Quick(c).Get(closeEnds.Url());
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "all");
  EXPECT_FALSE(r.hasLastModified);
}

// A server that answers HEAD as it answers GET, body and all (as a script
// that never looks at the method does), on a connection it keeps open: the
// request after the HEAD must not read that body as its own answer. The
// server here sends the body late, once the next request has come on the
// same connection, which is when it spoils that request. Before, the page
// asked for after its date failed as "HTTP/0.9" now and then.
TEST(HttpClient, ABodySentAfterAnAnswerToHeadIsNotTheNextAnswer) {
  const std::string page = "<html>page</html>";
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                           std::to_string(page.size()) + "\r\nLast-Modified: Sat, 01 Mar 2008 03:04:05 GMT\r\n\r\n";
  // The next request head on the connection; "" when the client closed it.
  const auto nextRequest = [](RawTcpServer& s, int fd) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos && s.Pause(0ms)) {
      pollfd c{fd, POLLIN, 0};
      if (poll(&c, 1, 20) <= 0) continue;
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return std::string();
      request.append(buf, static_cast<std::size_t>(n));
    }
    return request;
  };
  RawTcpServer srv([&](RawTcpServer& s, int fd, const std::string& first) {
    for (std::string request = first; !request.empty();) {
      s.Send(fd, head);
      const bool wasHead = request.starts_with("HEAD ");
      if (!wasHead) s.Send(fd, page);
      request = nextRequest(s, fd);
      if (wasHead && !request.empty()) s.Send(fd, page);
    }
  });
  HttpClient c;
  Quick(c);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const HttpResult date = c.Head(srv.Url("/a.htm"));
    EXPECT_TRUE(date.ok) << date.error;
    EXPECT_TRUE(date.hasLastModified);
    const HttpResult r = c.Get(srv.Url("/a.htm"));
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, page);
  }
}

TEST(HttpClient, LimitsEndStalledEndlessAndSlowResponses) {
  // The server says no more until it stops: only the stall limit ends the wait.
  RawTcpServer stall([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab");
    s.Pause(600s);
  });
  HttpClient c;
  Quick(c);
  platform::HttpLimits l = c.limits();
  l.stallMs = 2000;
  c.SetLimits(l);
  HttpResult r = c.Get(stall.Url());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, 200);  // the status came, the body did not
  EXPECT_EQ(r.failure, platform::HttpFailure::TimedOut) << r.error;

  RawTcpServer endless([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\n\r\n");
    const std::string block(64 * 1024, 'x');
    while (s.Send(fd, block)) {
    }
  });
  Quick(c);
  l = c.limits();
  l.maxBodyBytes = 1 << 20;
  c.SetLimits(l);
  r = c.Get(endless.Url());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, platform::HttpFailure::TooLarge) << r.error;

  // A trickle above 1 byte/s (its body would take 50 s) still ends at the
  // total time-out.
  RawTcpServer trickle([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    while (s.Send(fd, "x") && s.Pause(50ms)) {
    }
  });
  l.totalTimeoutMs = 600;
  c.SetLimits(l);
  r = c.Get(trickle.Url());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, platform::HttpFailure::TimedOut) << r.error;
}

// A body that comes one byte a second is slow, not stalled: it is received
// whole, though it takes longer than the stall limit. Cancel ends such a
// transfer at once, between two bytes.
TEST(HttpClient, ABodyThatDripsIsNoStallAndCancelEndsIt) {
  GuiApp();  // the wait runs the process's events, where Cancel is pressed
  std::atomic<int> sent{0};
  const auto dripping = [&sent](int bytes) {
    return [&sent, bytes](RawTcpServer& s, int fd, const std::string&) {
      s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes) + "\r\n\r\n");
      for (int i = 0; i < bytes && s.Send(fd, "d") && s.Pause(1s); ++i) ++sent;
    };
  };
  // Eight bytes take seven seconds or more, past a stall limit of five.
  RawTcpServer eight(dripping(8));
  HttpClient c;
  platform::HttpLimits l = testing_support::LoopbackLimits(120000);
  l.stallMs = 5000;
  Quick(c).SetLimits(l);
  HttpResult r = c.Get(eight.Url());
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, std::string(8, 'd'));

  sent = 0;
  RawTcpServer endless(dripping(600));
  bool cancel = false;
  c.SetCancelFlag(&cancel);
  l.stallMs = 30000;
  c.SetLimits(l);
  QTimer press;
  press.setInterval(10);
  QObject::connect(&press, &QTimer::timeout, [&] { cancel = cancel || sent >= 2; });
  press.start();
  r = c.Get(endless.Url());
  press.stop();
  EXPECT_EQ(r.failure, platform::HttpFailure::Cancelled) << r.error;
  EXPECT_LT(sent.load(), 600);
  EXPECT_FALSE(platform::HttpRequestRunning());
}

TEST(HttpClient, EventsRunWhileWaitingAndNestedRequestsAreRefused) {
  GuiApp();  // the process's one application, never destroyed
  // The server answers once the timer has ticked twice during the wait.
  std::atomic<int> ticks{0};
  RawTcpServer slow([&ticks](RawTcpServer& s, int fd, const std::string&) {
    while (ticks < 2 && s.Pause(10ms)) {
    }
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nslow");
  });
  HttpClient c;
  Quick(c);
  HttpClient inner;
  HttpResult nested;
  QTimer timer;
  timer.setInterval(100);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 1) {
      EXPECT_TRUE(platform::HttpRequestRunning());
      nested = inner.Get(slow.Url());
    }
  });
  timer.start();
  HttpResult r = c.Get(slow.Url());
  timer.stop();
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_GE(ticks, 2);
  EXPECT_FALSE(nested.ok);
  EXPECT_NE(nested.error, "");
  EXPECT_EQ(slow.connections(), 1);
  EXPECT_FALSE(platform::HttpRequestRunning());
}

// A DNS server that never answers holds the lookup of a host name for the
// resolver's whole time-out. A request ended meanwhile, by its connect
// time-out or by Cancel, ends at once with the window's events running; the
// lookup is left to run out on its own. The test runs itself again in a
// namespace of its own (a user, mount and network namespace, when the system
// allows one), where the resolver asks an address whose packets go nowhere.
TEST(HttpClient, ARequestEndsWhileItsHostNameIsStillLookedUp) {
  if (!std::getenv("FOLIVANT_TEST_DEAD_DNS")) {
    if (std::system("unshare -rmn true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no namespaces here";
    testing_support::TempDir dir;
    const std::string conf = dir.file("resolv.conf");
    testing_support::WriteFile(conf, "nameserver 10.9.9.8\noptions timeout:30 attempts:1\n");
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    const std::string command =
        "FOLIVANT_TEST_DEAD_DNS=1 QT_QPA_PLATFORM=offscreen unshare -rmn sh -c 'ip link set lo up && ip route add 10.9.9.8/32 dev lo && "
        "mount --bind \"$0\" /etc/resolv.conf || exit 77; exec \"$1\" "
        "--gtest_filter=HttpClient.ARequestEndsWhileItsHostNameIsStillLookedUp' '" +
        conf + "' '" + self + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the namespace could not be set up";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return;
  }
  GuiApp();  // the process's one application, never destroyed
  // The lookup of a name takes at least 30 s here; each request below ends
  // long before that.
  const auto took = [](auto&& request) {
    const auto start = std::chrono::steady_clock::now();
    request();
    return std::chrono::steady_clock::now() - start;
  };
  platform::HttpLimits limits = testing_support::LoopbackLimits(120000);
  limits.connectTimeoutMs = 1000;
  HttpClient timed;
  timed.SetLimits(limits);
  HttpResult r;
  EXPECT_LT(took([&] { r = timed.Get("http://dead-dns.example.com/"); }), 15s);
  EXPECT_EQ(r.failure, platform::HttpFailure::TimedOut) << r.Describe();

  // Cancel pressed during the lookup, as a timer of the wait does here.
  bool cancel = false;
  int ticks = 0;
  QTimer timer;
  timer.setInterval(100);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 3) cancel = true;
  });
  HttpClient c;
  c.SetLimits(testing_support::LoopbackLimits(120000));
  c.SetCancelFlag(&cancel);
  timer.start();
  EXPECT_LT(took([&] { r = c.Get("http://dead-dns.example.com/"); }), 15s);
  EXPECT_EQ(r.failure, platform::HttpFailure::Cancelled) << r.Describe();

  // The POP3 client waits the same way.
  cancel = false;
  ticks = 0;
  platform::Pop3Session pop;
  pop.SetServer("dead-dns.example.com", 110);
  pop.SetCancelFlag(&cancel);
  platform::Pop3Reply reply;
  EXPECT_LT(took([&] { reply = pop.List(); }), 15s);
  EXPECT_EQ(reply.failure, platform::Pop3Failure::Cancelled) << reply.error;
  timer.stop();
}

TEST(HttpClient, OnlyTheSettingsProxyIsUsed) {
  std::string seen;
  RawTcpServer proxy([&](RawTcpServer& s, int fd, const std::string& request) {
    seen = request.substr(0, request.find("\r\n"));
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nvp");
  });
  TestHttpServer srv;
  srv.server().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("direct", "text/plain");
  });
  srv.Start();
  // The environment's proxy variables point nowhere and must be ignored.
  const std::string dead = "http://127.0.0.1:" + std::to_string(testing_support::RefusedPort());
  setenv("http_proxy", dead.c_str(), 1);
  setenv("HTTP_PROXY", dead.c_str(), 1);
  HttpClient c;
  Quick(c);
  HttpResult r = c.Get(srv.Url());
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "direct");

  c.SetProxy("127.0.0.1", proxy.port());
  r = c.Get("http://example.invalid/page.htm");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "vp");
  EXPECT_EQ(seen, "GET http://example.invalid/page.htm HTTP/1.1");
  // Nor does the environment's list of hosts to reach without a proxy pass
  // the proxy of the settings by.
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    setenv(name, "127.0.0.1,example.invalid", 1);
    seen.clear();
    r = c.Get(srv.Url("/"));
    EXPECT_EQ(r.body, "vp") << name;
    EXPECT_EQ(seen, "GET " + srv.Url("/") + " HTTP/1.1") << name;
    unsetenv(name);
  }

  for (int port : {0, 65536, -1}) {
    c.SetProxy("127.0.0.1", port);
    r = c.Get(srv.Url());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, platform::HttpFailure::BadProxyPort);
  }
  EXPECT_EQ(srv.Requests().size(), 1u);
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
}

// A proxy that refuses the tunnel to an https address answers the CONNECT
// with a status, as it answers an http address: the user is told that status
// (407: the proxy wants a login), never that the reception was cut off.
TEST(HttpClient, AProxysRefusalOfATunnelIsItsStatus) {
  TestHttpServer site(TestHttpServer::Tls::Trusted);
  site.server().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure", "text/plain");
  });
  site.Start();
  const struct {
    const char* answer;
    int code;
  } cases[] = {
      {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
       "Content-Length: 0\r\n\r\n",
       407},
      {"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n", 502},
      {"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", 403},
  };
  HttpClient c;
  Quick(c).SetCaFile(TestCertificates::Get().CaFile());
  for (const auto& k : cases) {
    std::string request;
    RawTcpServer proxy([&](RawTcpServer& s, int fd, const std::string& head) {
      request = head.substr(0, head.find("\r\n"));
      s.Send(fd, k.answer);
    });
    c.SetProxy("127.0.0.1", proxy.port());
    const HttpResult r = c.Get(site.Url());
    EXPECT_EQ(request, "CONNECT " + site.Host() + " HTTP/1.1");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, k.code);
    EXPECT_EQ(r.failure, platform::HttpFailure::Status) << r.Describe();
    EXPECT_EQ(r.Describe(), std::string(k.answer).substr(9, std::string(k.answer).find("\r\n") - 9));
  }
  // A proxy whose answer to CONNECT is no HTTP answer answers wrongly.
  RawTcpServer garbage([](RawTcpServer& s, int fd, const std::string&) { s.Send(fd, "GARBAGE\r\n\r\n"); });
  c.SetProxy("127.0.0.1", garbage.port());
  EXPECT_EQ(c.Get(site.Url()).failure, platform::HttpFailure::BadReply);
  // A proxy that closes without a word is still a cut-off exchange.
  RawTcpServer silent([](RawTcpServer&, int, const std::string&) {});
  c.SetProxy("127.0.0.1", silent.port());
  const HttpResult r = c.Get(site.Url());
  EXPECT_EQ(r.failure, platform::HttpFailure::CutOff) << r.Describe();
  EXPECT_EQ(r.code, 0);
  // A proxy that takes no connection is the one at fault, not the site.
  testing_support::RefusingPort down;
  c.SetProxy("127.0.0.1", down.port());
  for (const std::string& url : {site.Url(), std::string("http://example.invalid/")}) {
    const HttpResult refused = c.Get(url);
    EXPECT_EQ(refused.failure, platform::HttpFailure::ProxyUnreachable) << url;
    EXPECT_EQ(refused.Describe().rfind(platform::HttpFailureReason(platform::HttpFailure::ProxyUnreachable), 0), 0u);
    EXPECT_NE(platform::HttpFailureReason(platform::HttpFailure::ProxyUnreachable), "");
  }
  EXPECT_EQ(site.Requests().size(), 0u);
}

// Pages and proxies at IPv6 addresses. A page's address carries the address
// in brackets; its redirects and credentials follow it as for a host name. A
// proxy is named in the proxy box without brackets, or with them.
// Through a proxy's tunnel the proxy answers "200 Connection established"
// before the server says anything. A server that fails after that (its
// certificate refused, nothing sent) gave no status: the proxy's is not told
// as the page's. A status the server did send stays with its failure.
TEST(HttpClient, AProxysTunnelIsNoStatusOfThePage) {
  TestHttpServer untrusted(TestHttpServer::Tls::Untrusted);
  untrusted.server().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure", "text/plain");
  });
  untrusted.Start();
  TestHttpServer site(TestHttpServer::Tls::Trusted);
  site.server().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure", "text/plain");
  });
  site.server().Get("/cut", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(100, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      if (offset == 0) sink.write("short", 5);
      return offset == 0;
    });
  });
  site.Start();
  RawTcpServer proxy(Tunnel);
  HttpClient c;
  Quick(c).SetCaFile(TestCertificates::Get().CaFile());
  c.SetProxy("127.0.0.1", proxy.port());

  HttpResult r = c.Get(site.Url());
  EXPECT_TRUE(r.ok) << r.Describe();
  EXPECT_EQ(r.body, "secure");
  EXPECT_EQ(r.statusText, "200 OK");

  r = c.Get(untrusted.Url());
  EXPECT_EQ(r.failure, platform::HttpFailure::Certificate) << r.Describe();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.statusText, "");
  EXPECT_EQ(r.Describe().find("Connection established"), std::string::npos) << r.Describe();
  EXPECT_EQ(r.Describe().rfind(platform::HttpFailureReason(platform::HttpFailure::Certificate), 0), 0u);

  r = c.Get(site.Url("/cut"));
  EXPECT_EQ(r.failure, platform::HttpFailure::CutOff) << r.Describe();
  EXPECT_EQ(r.code, 200);
  EXPECT_EQ(r.statusText, "200 OK");
}

TEST(HttpClient, PagesAndProxiesAtIpv6AddressesAreReached) {
  TestHttpServer site;
  site.SetAddress("::1");
  std::string target;
  site.server().Get("/a/b.htm", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("c.htm"); });
  site.server().Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    target = req.target;
    res.set_content("six", "text/plain");
  });
  try {
    site.Start();
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "no IPv6 loopback on this machine";
  }
  const std::string origin = "http://[::1]:" + std::to_string(site.port());
  HttpClient c;
  Quick(c).SetCredentials("me", "pw", origin + "/");
  HttpResult r = c.Get(origin + "/a/b.htm");
  EXPECT_TRUE(r.ok) << r.Describe();
  EXPECT_EQ(r.body, "six");
  EXPECT_EQ(r.url, origin + "/a/c.htm");
  const auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) EXPECT_EQ(request.authorization, "Basic bWU6cHc=") << request.path;

  c.ClearCredentials();
  for (const std::string host : {"::1", "[::1]"}) {
    target.clear();
    c.SetProxy(host, site.port());
    r = c.Get("http://example.invalid/page.htm");
    EXPECT_TRUE(r.ok) << host << ": " << r.Describe();
    EXPECT_EQ(r.body, "six") << host;
    EXPECT_EQ(target, "http://example.invalid/page.htm") << host;
  }
}

TEST(HttpClient, UnsafeAddressBytesArePercentEncoded) {
  std::string line;
  RawTcpServer raw([&](RawTcpServer& s, int fd, const std::string& request) {
    line = request.substr(0, request.find("\r\n"));
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
  });
  HttpClient c;
  EXPECT_TRUE(Quick(c).Get(raw.Url("/a b\x82\xa0\t.htm?q=1&r=%41")).ok);
  EXPECT_EQ(line, "GET /a%20b%82%A0%09.htm?q=1&r=%41 HTTP/1.1");
}

// A blank pasted before or after an address, which the address box does not
// show, is no part of it: the page was asked for as "/a.htm%20" (not found)
// or the address was refused.
TEST(HttpClient, BlanksAroundAnAddressAreLeftOut) {
  std::vector<std::string> lines;
  RawTcpServer raw([&](RawTcpServer& s, int fd, const std::string& request) {
    lines.push_back(request.substr(0, request.find("\r\n")));
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
  });
  HttpClient c;
  const std::string url = raw.Url("/a.htm?q=a b");
  for (const std::string& typed : {url + " ", "  " + url, url + "\r\n", "\t" + url + " \t"}) {
    const HttpResult r = Quick(c).Get(typed);
    EXPECT_TRUE(r.ok) << typed;
    EXPECT_EQ(r.url, platform::EncodeUnsafeUrlBytes(url)) << typed;
  }
  EXPECT_EQ(lines, std::vector<std::string>(4, "GET /a.htm?q=a%20b HTTP/1.1"));
  EXPECT_EQ(platform::EncodeUnsafeUrlBytes(" http://h/\x82\xa0 "), "http://h/%82%A0");
}

// The second byte of a double-byte character can be an ASCII byte such as
// '\\' or '|' (as in the Shift_JIS address of a page named "表" or "ポ"). Sent
// bare, it is no character of an address: a server may refuse it or read
// '\\' as a folder mark. Every byte of such a character is encoded.
TEST(HttpClient, EveryByteOfADoubleByteCharacterInAnAddressIsEncoded) {
  const std::pair<std::string, std::string> cases[] = {
      {"/\x95\x5C.htm", "/%95%5C.htm"},            // 表
      {"/\x83\x7C.htm?q=\x94\x5C", "/%83%7C.htm?q=%94%5C"},  // ポ, 能
      {"/\x83\x41/a\\b", "/%83%41/a\\b"},         // ア; a backslash of its own stays
      {"/x\x95", "/x%95"},                         // a first byte with nothing after it
  };
  for (const auto& [path, sent] : cases) {
    EXPECT_EQ(platform::EncodeUnsafeUrlBytes("http://h" + path), "http://h" + sent);
  }
  std::string line;
  RawTcpServer raw([&](RawTcpServer& s, int fd, const std::string& request) {
    line = request.substr(0, request.find("\r\n"));
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
  });
  HttpClient c;
  EXPECT_TRUE(Quick(c).Get(raw.Url("/\x95\x5C\x83\x7C.htm")).ok);
  EXPECT_EQ(line, "GET /%95%5C%83%7C.htm HTTP/1.1");
}

// A page at a host typed in Japanese (an internationalised domain name, as
// "日本.example") was refused as a malformed address: its Shift_JIS bytes
// went percent-encoded into the host. The host goes in its ASCII form, also
// after a redirect on the same site.
TEST(HttpClient, AHostTypedInJapaneseIsAskedForInItsAsciiForm) {
  std::vector<std::string> lines;
  RawTcpServer proxy([&](RawTcpServer& s, int fd, const std::string& request) {
    lines.push_back(request.substr(0, request.find("\r\n")));
    if (lines.size() == 1)
      s.Send(fd, "HTTP/1.1 302 Found\r\nLocation: /b.htm\r\nContent-Length: 0\r\n\r\n");
    else
      s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
  });
  HttpClient c;
  c.SetProxy("127.0.0.1", proxy.port());
  // 日本.example/表.htm
  const HttpResult r = Quick(c).Get("http://\x93\xfa\x96\x7b.example/\x95\x5c.htm");
  EXPECT_TRUE(r.ok) << r.Describe();
  EXPECT_EQ(r.body, "x");
  EXPECT_EQ(r.url, "http://xn--wgv71a.example/b.htm");
  EXPECT_EQ(lines, (std::vector<std::string>{"GET http://xn--wgv71a.example/%95%5C.htm HTTP/1.1",
                                             "GET http://xn--wgv71a.example/b.htm HTTP/1.1"}));
}

TEST(HttpClient, BodiesSentCompressedUnaskedAreInflatedAndBrokenOnesFail) {
  using platform::HttpFailure;
  const std::string page = "<html><body>" + std::string(3000, 'p') + "</body></html>";
  const std::string gzip = Compressed(page, 31);
  std::string broken = gzip;
  broken[broken.size() / 2] ^= 0x5A;
  struct Case {
    const char* name;
    std::string status, encoding, body;
    HttpFailure failure;  // None: ok with the page as its body
    std::string expected;
  };
  const Case cases[] = {
      {"gzip", "200 OK", "gzip", gzip, HttpFailure::None, page},
      {"x-gzip in capitals", "200 OK", " X-GZIP ", gzip, HttpFailure::None, page},
      {"two gzip members", "200 OK", "gzip", Compressed("ab", 31) + Compressed("cd", 31), HttpFailure::None, "abcd"},
      {"deflate as a zlib stream", "200 OK", "deflate", Compressed(page, 15), HttpFailure::None, page},
      {"deflate bare", "200 OK", "deflate", Compressed(page, -15), HttpFailure::None, page},
      // A list of codings is undone from its last one.
      {"gzip twice", "200 OK", "gzip, gzip", Compressed(gzip, 31), HttpFailure::None, page},
      {"deflate then gzip", "200 OK", "deflate , X-Gzip", Compressed(Compressed(page, 15), 31), HttpFailure::None,
       page},
      {"identity in the list", "200 OK", "identity, gzip", gzip, HttpFailure::None, page},
      {"brotli, which it does not unpack", "200 OK", "br", "\x1b\x0b\x01\x80garbage", HttpFailure::BadReply, ""},
      {"gzip inside brotli", "200 OK", "gzip, br", gzip, HttpFailure::BadReply, ""},
      {"broken gzip", "200 OK", "gzip", broken, HttpFailure::BadReply, ""},
      {"gzip cut short", "200 OK", "gzip", gzip.substr(0, gzip.size() - 8), HttpFailure::BadReply, ""},
      {"gzip that is no gzip", "200 OK", "gzip", page, HttpFailure::BadReply, ""},
      // Codings it does not read pass as they came, as before.
      {"identity", "200 OK", "identity", page, HttpFailure::None, page},
      {"a coding that is none", "200 OK", "utf-8", page, HttpFailure::None, page},
      {"an error status keeps its own failure", "404 Not Found", "gzip", broken, HttpFailure::Status, ""},
  };
  std::string accepted = "-";
  for (const Case& k : cases) {
    RawTcpServer raw([&](RawTcpServer& s, int fd, const std::string& request) {
      const std::size_t at = request.find("\r\nAccept-Encoding:");
      accepted = at == std::string::npos ? "" : request.substr(at);
      s.Send(fd, "HTTP/1.1 " + k.status + "\r\nContent-Encoding:" + k.encoding +
                     "\r\nContent-Length: " + std::to_string(k.body.size()) + "\r\n\r\n" + k.body);
    });
    HttpClient c;
    const HttpResult r = Quick(c).Get(raw.Url());
    EXPECT_EQ(r.failure, k.failure) << k.name << ": " << r.error;
    EXPECT_EQ(r.ok, k.failure == HttpFailure::None) << k.name;
    if (k.failure != HttpFailure::Status) {
      EXPECT_EQ(r.body, k.expected) << k.name;
    }
    if (k.failure == HttpFailure::BadReply) {
      EXPECT_NE(r.error.find("Content-Encoding"), std::string::npos) << k.name;
    }
    EXPECT_EQ(accepted, "") << k.name;  // the request asks for no coding
  }
  // Two Content-Encoding lines are one list.
  RawTcpServer twoLines([&](RawTcpServer& s, int fd, const std::string&) {
    const std::string body = Compressed(gzip, 31);
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Encoding: gzip\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body);
  });
  {
    HttpClient c;
    const HttpResult r = Quick(c).Get(twoLines.Url());
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, page);
  }
  // The inflated page counts against the body limit.
  RawTcpServer bomb([&](RawTcpServer& s, int fd, const std::string&) {
    const std::string body = Compressed(std::string(4 << 20, 'z'), 31);
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\n\r\n" + body);
  });
  HttpClient c;
  platform::HttpLimits l = testing_support::LoopbackLimits(120000);
  l.maxBodyBytes = 1 << 20;
  c.SetLimits(l);
  const HttpResult r = c.Get(bomb.Url());
  EXPECT_EQ(r.failure, HttpFailure::TooLarge) << r.error;
  EXPECT_TRUE(r.body.empty());
}

TEST(HttpClient, TheCancelFlagEndsAWaitingRequestAndKeepsTheNextFromGoingOut) {
  GuiApp();  // the wait runs the process's events, where Cancel is pressed
  std::atomic<bool> asked{false};
  RawTcpServer stall([&](RawTcpServer& s, int fd, const std::string&) {
    asked = true;
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
    s.Pause(600s);
  });
  bool cancel = false;
  HttpClient c;
  Quick(c).SetCancelFlag(&cancel);
  QTimer press;
  press.setInterval(10);
  QObject::connect(&press, &QTimer::timeout, [&] { cancel = cancel || asked; });
  press.start();
  // Only the cancel can end this wait before the 30 s stall limit, which would fail it as timed out.
  HttpResult r = c.Get(stall.Url());
  press.stop();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, platform::HttpFailure::Cancelled) << r.error;
  EXPECT_EQ(r.error, platform::HttpFailureReason(platform::HttpFailure::Cancelled));
  EXPECT_FALSE(platform::HttpRequestRunning());
  // While the flag stays set nothing goes out; cleared, the client works again.
  r = c.Get(stall.Url());
  EXPECT_EQ(r.failure, platform::HttpFailure::Cancelled);
  EXPECT_EQ(stall.connections(), 1);
  RawTcpServer quick([](RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  cancel = false;
  r = c.Get(quick.Url());
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "ok");
}

// With no file descriptor left (a limit set far too low, or a leak elsewhere)
// a request fails saying why, not as a server that refused or sent nothing.
// No connection kept: the socket cannot be made and the request fails at
// once, within a stall limit of an hour (the run's own bound is far below
// it) and without reaching the server. A kept connection the server has
// closed gives its descriptor back, and the connection then made is never
// taken by the server (this process cannot accept it either): the stall ends
// it, told the same way. With descriptors again the same client fetches.
TEST(HttpClient, NoFileDescriptorLeftIsToldAsSuch) {
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept connection" : "no connection kept");
    RawTcpServer ok([kept](RawTcpServer& s, int fd, const std::string&) {
      s.Send(fd, std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n") + (kept ? "" : "Connection: close\r\n") +
                     "\r\nok");
    });
    HttpClient c;
    Quick(c);
    platform::HttpLimits l = c.limits();
    l.stallMs = kept ? 3000 : 3600000;
    l.connectTimeoutMs = l.stallMs;
    l.totalTimeoutMs = 2 * l.stallMs;
    c.SetLimits(l);
    ASSERT_TRUE(c.Get(ok.Url()).ok);
    testing_support::NoFreeDescriptors noDescriptors;
    ASSERT_TRUE(noDescriptors.ok());
    const HttpResult r = c.Get(ok.Url());
    noDescriptors.End();
    // Over a kept connection the request may need no new descriptor at all
    // (whether the wait for the answer takes one depends on how soon it
    // comes): then it is simply fetched. What fails says why.
    if (!(kept && r.ok)) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.failure, platform::HttpFailure::Other) << r.error;
      EXPECT_NE(r.error.find(J("開いているファイルが多すぎます")), std::string::npos) << r.error;
    }
    if (!kept) {
      EXPECT_EQ(ok.connections(), 1);
    }
    EXPECT_TRUE(c.Get(ok.Url()).ok);
  }
}
