/*
 * Provides network fixtures for the tests: one set of generated certificates, an httplib server
 * that records requests, a scripted raw TCP server, and ports that refuse connections.
 * TestCertificates::Get builds a test CA, a second CA and five server certificates once per
 * process, and writes the test CA to a file removed at exit. TestHttpServer logs each request in a
 * pre-routing handler under mutex_, and Stop wakes WaitWhileRunning before ending the accept loop.
 * RawTcpServer accepts on one thread and gives each connection a thread that reads its header and
 * hands the socket to the script.
 */
#include "tests/support/net/TestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/TestSupport.h"

namespace testing_support {

namespace {

// Returns a new P-256 elliptic-curve key, or null when generation fails.
EVP_PKEY* NewKey() { return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"); }

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for subject key `key`, signed by issuerKey (self-signed when
// issuer is null), valid from an hour ago for a week unless expired (then it
// ran out a day ago).
X509* MakeCert(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
               bool ca, const char* altNames, long serial, bool expired = false) {
  X509* cert = X509_new();
  // Version value 2 means an X.509 v3 certificate, which is the version that carries the
  // extensions added below.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // For an expired certificate notBefore is -30*24*3600 = -2592000 s from now and notAfter is
  // -86400 s. Otherwise they are -3600 s and +604800 s.
  X509_gmtime_adj(X509_getm_notBefore(cert), expired ? -30L * 24 * 3600 : -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), expired ? -24L * 3600 : 7L * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509* issuerCert = issuer ? issuer : cert;
  // A CA may sign certificates and revocation lists. A server certificate is limited to server
  // authentication and carries the names a client checks, such as IP:127.0.0.1.
  if (ca) {
    AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert, issuerCert, NID_basic_constraints, "CA:FALSE");
    AddExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
    AddExtension(cert, issuerCert, NID_subject_alt_name, altNames);
  }
  AddExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
  // The certificate is signed with SHA-256 by issuerKey, which is the subject key itself for a
  // self-signed one.
  if (!X509_sign(cert, issuerKey, EVP_sha256())) throw std::runtime_error("certificate signature");
  return cert;
}

// The folder of the CA file, removed when the process ends.
std::string& CaFolder() {
  // The string is allocated and never freed, so it is still valid whenever RemoveCaFolder runs at
  // exit.
  static std::string* folder = new std::string;
  return *folder;
}

void RemoveCaFolder() {
  // The path stays empty until the CA folder is made, so an exit before that removes nothing.
  if (CaFolder().empty()) return;
  unlink((CaFolder() + "/ca.pem").c_str());
  rmdir(CaFolder().c_str());
}

}  // namespace

TestCertificates::TestCertificates() {
  EVP_PKEY* caKey = NewKey();
  EVP_PKEY* otherCaKey = NewKey();
  key_ = NewKey();
  if (!caKey || !otherCaKey || !key_) throw std::runtime_error("key generation");
  X509* ca = MakeCert("Folivant Test CA", caKey, nullptr, caKey, true, nullptr, 1);
  X509* otherCa = MakeCert("Untrusted Test CA", otherCaKey, nullptr, otherCaKey, true, nullptr, 2);
  trusted_ = MakeCert("127.0.0.1", key_, ca, caKey, false, "IP:127.0.0.1,DNS:localhost", 3);
  wrongName_ = MakeCert("wrong.invalid", key_, ca, caKey, false, "DNS:wrong.invalid", 4);
  untrusted_ = MakeCert("127.0.0.1", key_, otherCa, otherCaKey, false, "IP:127.0.0.1,DNS:localhost", 5);
  expired_ = MakeCert("127.0.0.1", key_, ca, caKey, false, "IP:127.0.0.1,DNS:localhost", 6, true);
  selfSigned_ = MakeCert("127.0.0.1", key_, nullptr, key_, false, "IP:127.0.0.1,DNS:localhost", 7);
  // The CA file lives for the process: a folder of its own under /tmp.
  char pattern[] = "/tmp/folivant-ca-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) throw std::runtime_error("CA folder");
  CaFolder() = dir;
  // The handler is registered only once, since the constructor runs only from Get.
  std::atexit(RemoveCaFolder);
  caFile_ = std::string(dir) + "/ca.pem";
  FILE* f = std::fopen(caFile_.c_str(), "w");
  if (!f || !PEM_write_X509(f, ca)) throw std::runtime_error("CA file");
  std::fclose(f);
  // The CAs and their keys serve only for signing and for the file, so they are freed here; key_
  // and the five server certificates are kept.
  X509_free(ca);
  X509_free(otherCa);
  EVP_PKEY_free(caKey);
  EVP_PKEY_free(otherCaKey);
}

const TestCertificates& TestCertificates::Get() {
  // The object is built on the first call and never freed, so the certificates it hands out stay
  // valid to the end of the process.
  static const TestCertificates* certs = new TestCertificates;
  return *certs;
}

X509* TestCertificates::Cert(Kind kind) const {
  switch (kind) {
    case Kind::Trusted: return trusted_;
    case Kind::WrongName: return wrongName_;
    case Kind::Untrusted: return untrusted_;
    case Kind::Expired: return expired_;
    case Kind::SelfSigned: return selfSigned_;
  }
  // This line is reached only for a value outside the enumeration.
  return trusted_;
}

// ---- TestHttpServer ----

TestHttpServer::TestHttpServer(Tls tls) : tls_(tls != Tls::None) {
  // Tls::None serves plain HTTP; every other value picks its matching certificate, and any value
  // not named falls to Untrusted.
  if (tls == Tls::None) {
    server_ = std::make_unique<httplib::Server>();
  } else {
    const auto& certs = TestCertificates::Get();
    const auto kind = tls == Tls::Trusted      ? TestCertificates::Kind::Trusted
                      : tls == Tls::WrongName  ? TestCertificates::Kind::WrongName
                      : tls == Tls::Expired    ? TestCertificates::Kind::Expired
                      : tls == Tls::SelfSigned ? TestCertificates::Kind::SelfSigned
                                               : TestCertificates::Kind::Untrusted;
    server_ = std::make_unique<httplib::SSLServer>(certs.Cert(kind), certs.Key());
  }
  // One request per connection, so that no kept-alive connection holds Stop().
  // The server still waits for that request, far longer than a loaded
  // machine can delay it: a client that pumps a window's events between
  // connecting and sending can be slow to send it, and a connection whose
  // request comes after the wait is dropped unanswered.
  server_->set_keep_alive_max_count(1);
  server_->set_keep_alive_timeout(30);
  server_->set_tcp_nodelay(true);
  // Every request is logged before routing with its method, path and Authorization header;
  // returning Unhandled lets routing go on to the registered handlers.
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back({req.method, req.path, req.get_header_value("Authorization")});
    return httplib::Server::HandlerResponse::Unhandled;
  });
}

TestHttpServer::~TestHttpServer() { Stop(); }

void TestHttpServer::Start() {
  port_ = server_->bind_to_any_port(address_);
  if (port_ <= 0) throw std::runtime_error("no free port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop() before the accept loop runs would be lost and the join would hang.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestHttpServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // stopping_ is set under the mutex, so a WaitWhileRunning that is checking it cannot miss the
    // notify.
    stopping_ = true;
  }
  stopped_.notify_all();
  // Only a started server has a thread to join; a second Stop, such as the destructor's after an
  // explicit call, just sets the flag again.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string TestHttpServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://" + Host() + path;
}

void ServePages(TestHttpServer& server, const std::map<std::string, std::string>& pages) {
  // server and pages are captured by reference, so both must outlive every request this handler
  // serves. An unknown path gets a 404.
  server.server().Get(".*", [&server, &pages](const httplib::Request& req, httplib::Response& res) {
    const auto it = pages.find(req.path);
    if (it == pages.end()) {
      res.status = 404;
      return;
    }
    std::string body = it->second;
    for (std::size_t at = body.find("{host}"); at != std::string::npos; at = body.find("{host}", at))
      body.replace(at, 6, "127.0.0.1:" + std::to_string(server.port()));
    res.set_content(body, "text/html");
  });
}

std::vector<TestHttpServer::Request> TestHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so the caller can read it while the server thread adds more.
  return requests_;
}

std::size_t TestHttpServer::CountOf(const std::string& method, const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t n = 0;
  for (const auto& r : requests_)
    if (r.method == method && r.path == path) ++n;
  return n;
}

void TestHttpServer::WaitWhileRunning(std::chrono::milliseconds most) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns after most, or earlier once Stop has set stopping_; if Stop came before the call, it
  // returns at once.
  stopped_.wait_for(lock, most, [this] { return stopping_; });
}

// ---- RawTcpServer ----

int ListenOnFreePort(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
    close(fd);
    throw std::runtime_error("bind");
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

RawTcpServer::RawTcpServer(Script script) : script_(std::move(script)) {
  // The socket listens before the thread starts, so port_ is set and a client can connect as soon
  // as the constructor returns.
  listenFd_ = ListenOnFreePort(port_);
  thread_ = std::thread([this] { Run(); });
}

RawTcpServer::~RawTcpServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // stop_ is set under the mutex so a Pause waiting on cv_ cannot miss it; Run and each
    // connection thread see it within their 20 ms polls.
    stop_ = true;
  }
  cv_.notify_all();
  // Run joins every connection thread before it returns, so this join also waits for every script
  // to end.
  thread_.join();
  close(listenFd_);
}

std::string RawTcpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool RawTcpServer::Send(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A stop ends the sending between chunks; MSG_NOSIGNAL turns a peer that has closed into an
    // error instead of SIGPIPE.
    if (stop_) return false;
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void RawTcpServer::Reset(int fd) {
  const linger l{1, 0};
  // Lingering with a zero time makes the later close send a reset instead of an orderly end; Run
  // checks for this setting.
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

bool RawTcpServer::Pause(std::chrono::milliseconds ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns true when the whole time passed, and false as soon as the server stops.
  return !cv_.wait_for(lock, ms, [this] { return stop_.load(); });
}

void RawTcpServer::Run() {
  std::vector<std::thread> served;
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    ++connections_;
    served.emplace_back([this, fd] {
      std::string request;
      char buf[4096];
      // Reading stops at the blank line that ends the header, at a closed or failed connection, or
      // at a stop. Bytes past the blank line that came in the same reads are kept, and the script
      // gets whatever arrived.
      while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
        pollfd c{fd, POLLIN, 0};
        if (poll(&c, 1, 20) <= 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      // The script runs on this connection's thread, so scripts for several connections can run at
      // once.
      if (!stop_) script_(*this, fd, request);
      // A connection the script reset goes without the orderly end.
      linger l{};
      socklen_t len = sizeof l;
      // Without the reset setting, shutdown ends both directions in order before close.
      if (getsockopt(fd, SOL_SOCKET, SO_LINGER, &l, &len) != 0 || !l.l_onoff || l.l_linger != 0)
        shutdown(fd, SHUT_RDWR);
      close(fd);
    });
  }
  for (std::thread& t : served) t.join();
}

// Binds a loopback port without ever listening on it, so a connection to it is refused for as long
// as this object holds it.
RefusingPort::RefusingPort() {
  // No SO_REUSEADDR: no other socket may bind the port while this one holds it.
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd_);
    throw std::runtime_error("bind");
  }
  port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() { close(fd_); }

std::string RefusingPort::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int RefusedPort() {
  // Held for the whole process: no other server can take it.
  static RefusingPort* held = new RefusingPort;
  // Every call returns the same port, since the RefusingPort is made once and never closed.
  return held->port();
}

}  // namespace testing_support
