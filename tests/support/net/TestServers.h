// Servers for the network tests, all on 127.0.0.1 on a free port: an HTTP or
// HTTPS server in the test process (cpp-httplib) with certificates the test
// run makes, a raw TCP server for scripted faults (garbage, stalls, cut-off
// bodies), and a port that nobody listens on.
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Http.h"

namespace testing_support {

// Time-outs for a client talking to a loopback server, far above what an
// answer takes on a loaded machine: a connection or a stalled answer gives up
// after 30 s, the whole transfer after totalMs. A test of a time-out sets
// that one short against a server that really stalls.
inline platform::HttpLimits LoopbackLimits(long totalMs) {
  platform::HttpLimits l;
  l.connectTimeoutMs = 30000;
  l.stallMs = 30000;
  l.totalTimeoutMs = totalMs;
  return l;
}

// The certificates of a test run, made once per process through OpenSSL:
// a CA (written as a PEM file to pass as the client's CA file) and server
// certificates signed by it for 127.0.0.1, for a wrong name and one that has
// expired, one signed by a CA nobody trusts, and one that signs itself.
class TestCertificates {
 public:
  enum class Kind { Trusted, WrongName, Untrusted, Expired, SelfSigned };
  static const TestCertificates& Get();
  // The PEM file of the trusted CA.
  const std::string& CaFile() const { return caFile_; }
  X509* Cert(Kind kind) const;
  EVP_PKEY* Key() const { return key_; }

 private:
  TestCertificates();
  std::string caFile_;
  EVP_PKEY* key_ = nullptr;
  X509* trusted_ = nullptr;
  X509* wrongName_ = nullptr;
  X509* untrusted_ = nullptr;
  X509* expired_ = nullptr;
  X509* selfSigned_ = nullptr;
};

// cpp-httplib on 127.0.0.1. Register the handlers on server() before Start().
class TestHttpServer {
 public:
  enum class Tls { None, Trusted, WrongName, Untrusted, Expired, SelfSigned };
  explicit TestHttpServer(Tls tls = Tls::None);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  httplib::Server& server() { return *server_; }
  // Connections are closed after each response unless the server is told to
  // keep them (a kept connection holds Stop() until its time-out).
  void KeepConnections(int seconds) {
    server_->set_keep_alive_max_count(CPPHTTPLIB_KEEPALIVE_MAX_COUNT);
    server_->set_keep_alive_timeout(seconds);
  }
  void Start();
  // Listens on another loopback address (such as "127.0.0.2"), so that two
  // sites of a test share no host or cookie. Call before Start().
  void SetAddress(const std::string& address) { address_ = address; }
  // host:port of the server.
  std::string Host() const { return address_ + ":" + std::to_string(port_); }
  // Stops accepting and waits for the server thread; handlers waiting in
  // WaitWhileRunning return first.
  void Stop();
  int port() const { return port_; }
  // "http://127.0.0.1:port" + path ("https://..." for a TLS server).
  std::string Url(const std::string& path = "/") const;

  struct Request {
    std::string method, path, authorization;
  };
  // The requests received so far (recorded before any handler runs).
  std::vector<Request> Requests() const;
  std::size_t CountOf(const std::string& method, const std::string& path) const;

  // For handlers that stall: waits until Stop() or the time has passed.
  void WaitWhileRunning(std::chrono::milliseconds most);

 private:
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  std::string address_ = "127.0.0.1";
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<Request> requests_;
};

// Serves pages by path to GET: the page of pages, 404 for a path it lacks.
// "{host}" in a page stands for the server's own "127.0.0.1:port". The map is
// read at each request, so a test may fill it until the first request.
void ServePages(TestHttpServer& server, const std::map<std::string, std::string>& pages);

// A TCP server for faults: for each connection it reads the request head (up
// to the empty line) and hands it to the script, which writes what it wants
// through Send; the connection is closed when the script returns. Each
// connection is served on a thread of its own.
class RawTcpServer {
 public:
  using Script = std::function<void(RawTcpServer& server, int fd, const std::string& request)>;
  explicit RawTcpServer(Script script);
  ~RawTcpServer();
  int port() const { return port_; }
  std::string Url(const std::string& path = "/") const;
  // False once the peer has gone or the server stops.
  bool Send(int fd, const std::string& bytes);
  // Ends the connection with a reset (RST) instead of a close when the
  // script returns, as a server that crashes or a middlebox does.
  static void Reset(int fd);
  // Waits until the server stops or the time has passed; false when stopping.
  bool Pause(std::chrono::milliseconds ms);
  int connections() const { return connections_.load(); }

 private:
  void Run();
  Script script_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::condition_variable cv_;
  std::thread thread_;
};

// A socket listening on a free port of 127.0.0.1 (closed on exec); port gets
// its number.
int ListenOnFreePort(int& port);

// A port on 127.0.0.1 where a connection is refused, held by the process for
// its whole life so that no other server can take it.
int RefusedPort();

// A port on 127.0.0.1 that refuses every connection while this object
// lives: it holds a socket bound to the port that never listens, so nothing
// else can take the port meanwhile.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }
  std::string Url(const std::string& path = "/") const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace testing_support
