// The HTTP and HTTPS client of the program, on libcurl. A request runs on the
// calling (GUI) thread: while it waits, the Qt events of the process are
// processed, so windows repaint, timers tick and a Cancel button can be
// pressed. A second request asked for from inside that wait is refused.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Why a request failed, in the program's own terms.
enum class HttpFailure {
  None,
  Status,            // the server answered with an error status (400 and up)
  Refused,           // the server's port refused the connection
  Unreachable,       // no connection to the server for another reason
  HostNotFound,      // the host name does not resolve
  ProxyNotFound,     // the proxy's host name does not resolve
  ProxyUnreachable,  // no connection to the proxy (refused, no route)
  TimedOut,          // no connection or no data within the time-out
  Certificate,       // the server's certificate is not trusted
  CertificateName,   // the certificate is trusted but names another host
  Tls,               // TLS could not be set up (handshake, protocol version)
  TooManyRedirects,
  BadRedirect,       // a redirect to an address that is not http or https
  CutOff,            // the connection ended before the response was whole
  TooLarge,          // the body is larger than the limit
  BadReply,          // the answer is no HTTP response
  BadAddress,        // not an http or https address
  MalformedAddress,  // an http or https address that cannot be read (no host, a bad port)
  BadProxyPort,      // the proxy port is outside 1..65535
  Busy,              // another request is still waiting
  Cancelled,         // the client's cancel flag was set while the request waited
  Other,
};

// The short Japanese reason (CP932) of a failure; "" for None and Status,
// whose text is the server's status line.
const std::string& HttpFailureReason(HttpFailure failure);
// The failure that a libcurl result code stands for. osErrno is the socket
// error of a failed connection, verifyResult the certificate check's result
// as libcurl reports it (an X509 error of the chain, or 0 or 1 when the chain
// raised none), libraryText its own text of the failure: a receive that
// failed on a broken answer (chunks, header lines, a proxy's answer to
// CONNECT) is no cut-off.
HttpFailure HttpFailureOfCurlCode(int curlCode, long osErrno, long verifyResult,
                                  std::string_view libraryText = {});

// The outcome of one request.
struct HttpResult {
  // True when a response came whole, with a status under 400, within the limits.
  bool ok = false;
  // The status code and text ("200 OK") of the last response this request
  // received (after redirects); 0 and "" when none came.
  int code = 0;
  std::string statusText;
  std::string body;
  // The address of the last request (after redirects), as it was sent.
  std::string url;
  // The Last-Modified date of the last response, seconds since 1970 (UTC);
  // absent when the header is missing or cannot be read.
  bool hasLastModified = false;
  std::int64_t lastModified = 0;
  // Why the exchange failed; Status for an error status with nothing else wrong.
  HttpFailure failure = HttpFailure::None;
  // The library's own text of a transport failure, or the program's detail
  // (a limit); "" when there is none.
  std::string detail;
  // The Japanese reason of a transport failure, the detail following in
  // parentheses; "" when the exchange completed (an error status included).
  std::string error;

  // The status text, or, for a transport failure, its reason first and the
  // status text (when one came) and the detail in parentheses.
  std::string Describe() const;
  // Marks the result failed for f with the given detail.
  void Fail(HttpFailure f, std::string detailText = {});
};

struct HttpLimits {
  long connectTimeoutMs = 30000;
  long stallMs = 60000;            // fails when under 1 byte/s arrives for this long
  long totalTimeoutMs = 600000;    // the whole request, redirects included
  std::size_t maxBodyBytes = 64u << 20;
  int maxRedirects = 15;
};

// Cookies the sites set are kept in memory for the client's life and sent
// back to them by the rules browsers follow (domain, path, secure).
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // HTTP/1.1 unless switched to HTTP/1.0.
  void SetHttp10(bool on) { http10_ = on; }
  // Redirects are followed (http and https targets only) unless switched off;
  // then a 3xx response is the result.
  void SetFollowRedirects(bool on) { followRedirects_ = on; }
  // An empty host: no proxy. The environment's proxy variables (no_proxy
  // among them) are never used. A host with a port outside 1..65535 makes
  // every request fail without going out.
  void SetProxy(const std::string& host, int port);
  // Basic credentials, sent only to the origin (scheme, host, port) of
  // originUrl and, when that is an http origin, to https on its host (a
  // site moved to https); redirects and requests elsewhere carry none. An
  // empty user sends none.
  void SetCredentials(const std::string& user, const std::string& password,
                      const std::string& originUrl);
  void ClearCredentials();
  // A further file of trusted certificates beside the system's roots ("" none).
  void SetCaFile(const std::string& path) { caFile_ = path; }
  void SetLimits(const HttpLimits& limits) { limits_ = limits; }
  // A flag (such as a Cancel button's) that ends a request as soon as it is
  // set, checked before each exchange and while it waits; null: none.
  void SetCancelFlag(const bool* flag) { cancel_ = flag; }
  const HttpLimits& limits() const { return limits_; }

  HttpResult Get(const std::string& url);
  HttpResult Head(const std::string& url);

 private:
  struct Handles;
  HttpResult Perform(const std::string& url, bool head);
  std::unique_ptr<Handles> h_;
  bool http10_ = false;
  bool followRedirects_ = true;
  std::string proxyHost_;
  int proxyPort_ = 0;
  std::string user_, password_, credentialOrigin_;
  std::string caFile_;
  HttpLimits limits_;
  const bool* cancel_ = nullptr;
};

// True while a request of any client is waiting.
bool HttpRequestRunning();

// What one transfer receives, up to cap bytes; every arrival moves lastData
// for the stall check of RunCurlTransfer.
struct CurlBody {
  std::string data;
  std::size_t cap = 0;
  bool tooLarge = false;
  std::chrono::steady_clock::time_point lastData;
};
// The write callback for a CurlBody (user): past cap it ends the transfer
// with a write error and sets tooLarge.
std::size_t AppendCurlBody(char* data, std::size_t size, std::size_t count, void* user);

// Runs one transfer of a libcurl easy handle on a multi handle to its end
// while the Qt events of the process keep running; returns its CURLcode.
// Nothing received for stallMs (the caller's callbacks move lastData) ends it
// as timed out and sets stalled. A cancel flag (null: none) that an event of
// the wait sets ends it at once as aborted (CURLE_ABORTED_BY_CALLBACK).
int RunCurlTransfer(void* multi, void* easy, const std::chrono::steady_clock::time_point& lastData,
                    long stallMs, bool& stalled, const bool* cancel = nullptr);

// A network wait of another libcurl client (POP3): while one lives,
// HttpRequestRunning is true, so no second request starts inside its wait.
class NetworkWait {
 public:
  NetworkWait();
  ~NetworkWait();
  NetworkWait(const NetworkWait&) = delete;
  NetworkWait& operator=(const NetworkWait&) = delete;
  // Processes the pending Qt events of the process (nothing without an application).
  static void Pump();
  // Sets up libcurl for the process once.
  static void InitLibrary();
};

// The address without the blanks and control bytes around it, its host in
// the ASCII form of an internationalised domain name when it is typed with
// other letters ("日本.jp" as "xn--wgv71a.jp"), and with the blanks, control
// bytes, bytes 0x80 and above and both bytes of every double-byte character
// elsewhere in it percent-encoded; every other byte as it stands.
std::string EncodeUnsafeUrlBytes(std::string_view url);
// A host name (CP932) as name servers know it: one typed with other letters
// (an internationalised domain name such as "メール.example.jp", also with
// full-width letters or "。") in its ASCII form ("xn--…"); a plain ASCII
// name, or one with no such form, as it stands.
std::string NetworkHostName(std::string_view host);
// The text with every byte percent-encoded ("%" and two upper-case hex digits)
// except the ASCII letters and digits, "-._~" and the bytes of keep: a path
// segment (or, keeping "/", a path) that cannot change the host or the query.
std::string PercentEncode(std::string_view text, std::string_view keep = {});
// "scheme://host:port" in lower case with the scheme's default port filled in;
// "" when the address is not an http or https address.
std::string UrlOrigin(std::string_view url);
// The address of a web page as the browser writes it once it has read it:
// scheme and host in lower case, the scheme's default port left out, "."
// and ".." segments resolved, "/" for an empty path, unsafe bytes and
// percent-escapes as EncodeUnsafeUrlBytes and the URL rules give them (hex
// digits upper case, letters, digits and "-._~" decoded). Two spellings of
// one address give the same text; an address that is no http or https
// address comes back as EncodeUnsafeUrlBytes gives it.
std::string CanonicalUrl(std::string_view url);
// The address with the user name and password before "@" of its host part
// replaced by "***", for logs and traces.
std::string MaskUrlUserInfo(std::string_view url);

}  // namespace platform
