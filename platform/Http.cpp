#include "platform/Http.h"

#include <curl/curl.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/Codec.h"
#include "platform/CurlHandles.h"
#include "platform/Sjis.h"

namespace platform {

bool OutOfDescriptors() {
  int fds[3] = {-1, -1, -1};
  bool out = false;
  for (int& fd : fds) {
    fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      out = errno == EMFILE || errno == ENFILE;
      break;
    }
  }
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
  return out;
}

namespace {

int& RunningDepth() {
  static int depth = 0;
  return depth;
}

void GlobalInit() {
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && platform::SjisToLowerAscii(text.substr(0, prefix.size())) == prefix;
}

bool IsHttpAddress(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// What one exchange (one hop of a request) received.
struct Exchange : CurlBody {
  std::string statusText;
  int code = 0;
  bool hasLastModified = false;
  std::int64_t lastModified = 0;
  // The Content-Encoding values, trimmed, in lower case; the values of
  // several such lines joined with ", " as one list.
  std::string contentEncoding;
  std::string location;  // the Location value, trimmed, as the server sent its bytes
  // Whether the empty line that ends the headers of the last response came:
  // a connection closed in their middle leaves a response without a body
  // that libcurl takes for whole.
  bool headersEnded = false;
  // Whether a body follows the headers (not for HEAD): its Content-Length
  // then makes room for it at once, rather than growing it piece by piece.
  bool bodyFollows = true;
};

// The room made at once for a body whose length the server announces: a
// length beyond it (or the cap) is believed only as the bytes come.
constexpr std::size_t kBodyRoomAtOnce = 8 * 1024 * 1024;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The body of a response sent gzip- or deflate-encoded, though none was asked
// for, inflated in place up to cap bytes. False when it is no whole stream of
// that kind; tooLarge when the page would pass cap.
bool InflateBody(std::string& body, bool gzip, std::size_t cap, bool& tooLarge) {
  const auto* in = reinterpret_cast<const unsigned char*>(body.data());
  // "deflate" is meant as a zlib stream; some servers send the bare deflate data.
  const bool zlibHeader = body.size() >= 2 && (in[0] & 0x0F) == 8 && ((in[0] << 8) | in[1]) % 31 == 0;
  z_stream z{};
  if (inflateInit2(&z, gzip ? 15 + 16 : zlibHeader ? 15 : -15) != Z_OK) return false;
  std::string out;
  char buffer[64 * 1024];
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(body.size());
  bool whole = false;
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = sizeof buffer - z.avail_out;
    if (out.size() + got > cap) {
      tooLarge = true;
      break;
    }
    out.append(buffer, got);
    if (rc == Z_STREAM_END) {
      // A gzip body may hold further members, one after another.
      if (gzip && z.avail_in >= 2 && z.next_in[0] == 0x1F && z.next_in[1] == 0x8B && inflateReset(&z) == Z_OK)
        continue;
      whole = true;
      break;
    }
    if (rc != Z_OK) break;  // broken data, or input that ends before the stream does
  }
  inflateEnd(&z);
  if (!whole) return false;
  body = std::move(out);
  return true;
}

// Undoes the codings of a Content-Encoding list, the last one applied first:
// gzip and deflate are inflated, "identity" and names that are no coding
// ("utf-8", "none") pass. False, with failedCoding set, when the body cannot
// be read: a broken stream, or a compression this client does not unpack
// ("br"); tooLarge when the page would pass cap.
bool DecodeContentCodings(std::string& body, std::string_view codings, std::size_t cap, bool& tooLarge,
                          std::string& failedCoding) {
  std::vector<std::string_view> list;
  for (std::size_t from = 0; from <= codings.size();) {
    const std::size_t comma = std::min(codings.find(',', from), codings.size());
    const std::string_view coding = Trimmed(codings.substr(from, comma - from));
    if (!coding.empty()) list.push_back(coding);
    from = comma + 1;
  }
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const std::string_view coding = *it;
    const bool gzip = coding == "gzip" || coding == "x-gzip";
    if (gzip || coding == "deflate") {
      if (body.empty()) continue;
      if (!InflateBody(body, gzip, cap, tooLarge)) {
        failedCoding = coding;
        return false;
      }
    } else if (coding == "br" || coding == "compress" || coding == "x-compress" || coding == "zstd") {
      if (body.empty()) continue;
      failedCoding = coding;
      return false;
    }
  }
  return true;
}

// The address the Location value of a redirect from current names, relative
// forms resolved. The value's bytes are encoded as a page's addresses are,
// so both bytes of a Shift_JIS character go out encoded ('\' in 表, '|' in
// ポ). A '\' before the query stands for '/', as browsers read it (servers
// on Windows write "\dir\page.htm"); the '\' of a double-byte character
// is encoded by then. A fragment alone names the page itself (the URL
// parser of the library took the site's top for it), as it does for a
// browser, which then asks for that page again. "" when it names no address.
std::string RedirectTarget(const std::string& current, const std::string& location) {
  std::string encoded = EncodeUnsafeUrlBytes(location);
  if (encoded.starts_with('#')) return current.substr(0, current.find('#')) + encoded;
  std::replace(encoded.begin(), encoded.begin() + std::min(encoded.find_first_of("?#"), encoded.size()), '\\', '/');
  CURLU* u = curl_url();
  if (!u) return {};
  std::string target;
  char* full = nullptr;
  if (curl_url_set(u, CURLUPART_URL, current.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, encoded.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK && full)
    target = full;
  curl_free(full);
  curl_url_cleanup(u);
  return target;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  ex->lastData = std::chrono::steady_clock::now();
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) {
    ex->headersEnded = true;
  } else if (StartsWithNoCase(line, "http/")) {
    // A status line starts a new response (an interim one, or the next of a
    // redirect): only the last one counts.
    ex->statusText.clear();
    ex->code = 0;
    ex->headersEnded = false;
    ex->hasLastModified = false;
    ex->contentEncoding.clear();
    ex->location.clear();
    const std::size_t sp = line.find(' ');
    if (sp != std::string_view::npos) {
      std::string_view rest = line.substr(sp + 1);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      ex->statusText.assign(rest);
      int code = 0;
      std::size_t i = 0;
      for (; i < rest.size() && i < 3 && rest[i] >= '0' && rest[i] <= '9'; ++i)
        code = code * 10 + (rest[i] - '0');
      if (i == 3) ex->code = code;
    }
  } else if (StartsWithNoCase(line, "content-encoding:")) {
    const std::string value = platform::SjisToLowerAscii(Trimmed(line.substr(17)));
    if (!value.empty()) ex->contentEncoding += (ex->contentEncoding.empty() ? "" : ", ") + value;
  } else if (StartsWithNoCase(line, "content-length:")) {
    const std::string_view value = Trimmed(line.substr(15));
    std::size_t length = 0;
    bool digits = !value.empty() && value.size() <= 10;
    for (const char c : value) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    // With a little more room: a page's text is made from it in place, with
    // a CR put before each LF that ends a line alone.
    if (digits && ex->bodyFollows && ex->data.empty() && length <= ex->cap && length <= kBodyRoomAtOnce)
      ex->data.reserve(length + length / 16 + 64);
  } else if (StartsWithNoCase(line, "location:")) {
    ex->location.assign(Trimmed(line.substr(9)));
  } else if (StartsWithNoCase(line, "last-modified:")) {
    std::string value(line.substr(14));
    const time_t t = curl_getdate(value.c_str(), nullptr);
    if (t != static_cast<time_t>(-1)) {
      ex->hasLastModified = true;
      ex->lastModified = static_cast<std::int64_t>(t);
    }
  }
  return n;
}

// True when the Basic credentials given for credentialOrigin go with a
// request to origin (both as UrlOrigin writes them): to that origin itself,
// and, from an http origin, to https on the same host, where a site sends
// its visitors once it has moved to https. They never go the other way.
bool CredentialsGoTo(const std::string& credentialOrigin, const std::string& origin) {
  if (origin.empty()) return false;
  if (origin == credentialOrigin) return true;
  const auto host = [](std::string_view o, std::size_t schemeLength) {
    o.remove_prefix(schemeLength);
    return o.substr(0, o.rfind(':'));
  };
  return credentialOrigin.starts_with("http://") && origin.starts_with("https://") &&
         host(credentialOrigin, 7) == host(origin, 8);
}

void PumpEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The events of a transfer's wait, at most every 16 ms (about one refresh
// of the screen): the window stays live, and a quick transfer (a page from a
// near server) is not slowed by a round of events for each turn of its loop.
void PumpEventsNowAndThen() {
  static std::chrono::steady_clock::time_point last;
  const auto now = std::chrono::steady_clock::now();
  if (now - last < std::chrono::milliseconds(16)) return;
  last = now;
  PumpEvents();
}

}  // namespace

const std::string& HttpFailureReason(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::None:
    case HttpFailure::Status: break;
    case HttpFailure::Refused: return J("接続を拒否されました");
    case HttpFailure::Unreachable: return J("サーバーに接続できません");
    case HttpFailure::HostNotFound: return J("ホストが見つかりません");
    case HttpFailure::ProxyNotFound: return J("Proxyサーバーが見つかりません");
    case HttpFailure::ProxyUnreachable: return J("Proxyサーバーに接続できません");
    case HttpFailure::TimedOut: return J("時間切れになりました");
    case HttpFailure::Certificate: return J("サーバーの証明書を信頼できません");
    case HttpFailure::CertificateName: return J("サーバーの証明書が別のホストのものです");
    case HttpFailure::Tls: return J("TLSの接続に失敗しました");
    case HttpFailure::TooManyRedirects: return J("リダイレクトが多すぎます");
    case HttpFailure::BadRedirect: return J("http/https以外へのリダイレクトです");
    case HttpFailure::CutOff: return J("受信が途中で切れました");
    case HttpFailure::TooLarge: return J("ページが大きすぎます");
    case HttpFailure::BadReply: return J("サーバーの応答が正しくありません");
    case HttpFailure::BadAddress: return J("http/httpsのアドレスではありません");
    case HttpFailure::MalformedAddress: return J("アドレスの形式が正しくありません");
    case HttpFailure::BadProxyPort: return J("Proxy設定のポート番号が正しくありません");
    case HttpFailure::Busy: return J("前の通信が終わっていません");
    case HttpFailure::Cancelled: return J("キャンセルされました");
    case HttpFailure::Other: return J("通信に失敗しました");
  }
  static const std::string none;
  return none;
}

HttpFailure HttpFailureOfCurlCode(int curlCode, long osErrno, long verifyResult, std::string_view libraryText) {
  // libcurl gives one code to a connection that failed while receiving and to
  // an answer it could not read; only its text tells them apart.
  const auto brokenAnswer = [libraryText] {
    for (std::string_view sign : {"chunked-encoding", "response headers", "CONNECT response", "tunnel failed"})
      if (libraryText.find(sign) != std::string_view::npos) return true;
    return false;
  };
  switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK: return HttpFailure::None;
    case CURLE_COULDNT_CONNECT:
      return osErrno == ECONNREFUSED ? HttpFailure::Refused : HttpFailure::Unreachable;
    case CURLE_COULDNT_RESOLVE_HOST: return HttpFailure::HostNotFound;
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::ProxyNotFound;
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
      // An untrusted chain leaves the chain check's own error (2 and up); a
      // name that does not match is checked after a trusted chain, which
      // leaves 0 (or 1, libcurl's mark for a result not stored).
      return verifyResult > 1 ? HttpFailure::Certificate : HttpFailure::CertificateName;
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return HttpFailure::Certificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED: return HttpFailure::Tls;
    case CURLE_TOO_MANY_REDIRECTS: return HttpFailure::TooManyRedirects;
    case CURLE_RECV_ERROR: return brokenAnswer() ? HttpFailure::BadReply : HttpFailure::CutOff;
    // A header line past the size of libcurl's line buffer is told as memory
    // running out.
    case CURLE_OUT_OF_MEMORY: return HttpFailure::BadReply;
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return HttpFailure::CutOff;
    case CURLE_FILESIZE_EXCEEDED: return HttpFailure::TooLarge;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:  // an HTTP/0.9 answer; the scheme was checked before
    case CURLE_BAD_CONTENT_ENCODING: return HttpFailure::BadReply;
    case CURLE_URL_MALFORMAT: return HttpFailure::MalformedAddress;
    default: return HttpFailure::Other;
  }
}

void HttpResult::Fail(HttpFailure f, std::string detailText) {
  ok = false;
  failure = f;
  detail = std::move(detailText);
  error = HttpFailureReason(f);
  if (!detail.empty()) error += " (" + detail + ")";
}

std::string HttpResult::Describe() const {
  if (error.empty()) return statusText;
  if (statusText.empty()) return error;
  // A failure after a status line: the reason still comes first.
  return HttpFailureReason(failure) + " (" + statusText + (detail.empty() ? "" : "; " + detail) + ")";
}

CurlHandles::CurlHandles() {
  GlobalInit();
  easy = curl_easy_init();
  multi = curl_multi_init();
  cookies = curl_share_init();
  if (cookies) curl_share_setopt(cookies, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  char* capath = nullptr;
  if (easy && curl_easy_getinfo(easy, CURLINFO_CAPATH, &capath) == CURLE_OK && capath)
    defaultCaPath = capath;
}

void CurlHandles::Free() {
  if (easy) {
    if (multi) curl_multi_remove_handle(multi, easy);
    TakeCookieFiles();
    curl_easy_cleanup(easy);  // a POP3 connection that still stands gets its QUIT
    easy = nullptr;
  }
  if (multi) {
    curl_multi_cleanup(multi);
    multi = nullptr;
  }
  if (cookies) {
    curl_share_cleanup(cookies);  // after the easy handle that used it
    cookies = nullptr;
  }
}

void CurlHandles::TakeCookieFiles() {
  // With the cookies in a share, clearing the list keeps them.
  if (easy && cookies) curl_easy_setopt(easy, CURLOPT_COOKIEFILE, static_cast<char*>(nullptr));
}

void CurlHandles::RequireVerifiedTls(const std::string& caFile) {
  curl_easy_setopt(easy, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    if (!defaultCaPath.empty()) curl_easy_setopt(easy, CURLOPT_CAPATH, defaultCaPath.c_str());
  }
}

struct HttpClient::Handles : CurlHandles {
  // The options every request of the client shares, set once after a reset
  // of the handle and kept while they stay the same: the settings they were
  // made from, and the header list they point to.
  bool configured = false;
  bool http10 = false;
  std::string proxy, caFile;
  long connectTimeoutMs = 0, stallSeconds = 0;
  curl_slist* headers = nullptr;
  // The errno of the last socket that could not be made for a request, 0
  // when every one could.
  int socketErrno = 0;
  ~Handles() { curl_slist_free_all(headers); }
};

namespace {

// The socket of a new connection, made as the library makes it (and not
// handed on to a program the process starts); why it could not be made is
// kept for the failure told.
curl_socket_t OnOpenHttpSocket(void* user, curlsocktype, curl_sockaddr* address) {
  const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd == CURL_SOCKET_BAD) *static_cast<int*>(user) = errno;
  return fd;
}

}  // namespace

HttpClient::HttpClient() : h_(std::make_unique<Handles>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::SetProxy(const std::string& host, int port) {
  proxyHost_ = host;
  proxyPort_ = port;
}

void HttpClient::SetCredentials(const std::string& user, const std::string& password,
                                const std::string& originUrl) {
  user_ = user;
  password_ = password;
  // Without a user nothing is sent, so the origin is not worked out.
  credentialOrigin_ = user.empty() ? std::string() : UrlOrigin(originUrl);
}

void HttpClient::ClearCredentials() {
  user_.clear();
  password_.clear();
  credentialOrigin_.clear();
}

HttpResult HttpClient::Get(const std::string& url) { return Perform(url, false); }
HttpResult HttpClient::Head(const std::string& url) { return Perform(url, true); }

HttpResult HttpClient::Perform(const std::string& url, bool head) {
  HttpResult result;
  if (RunningDepth() > 0) {
    result.Fail(HttpFailure::Busy);
    return result;
  }
  if (!h_->easy || !h_->multi) {
    result.Fail(HttpFailure::Other, "libcurl");
    return result;
  }
  if (!proxyHost_.empty() && (proxyPort_ < 1 || proxyPort_ > 65535)) {
    result.Fail(HttpFailure::BadProxyPort, std::to_string(proxyPort_));
    return result;
  }
  std::string current = EncodeUnsafeUrlBytes(url);
  if (!IsHttpAddress(current)) {
    result.Fail(HttpFailure::BadAddress);
    return result;
  }
  ++RunningDepth();
  struct DepthGuard {
    ~DepthGuard() { --RunningDepth(); }
  } guard;

  const auto start = std::chrono::steady_clock::now();
  // An IPv6 address ("::1", "2001:db8::8") is written in brackets before its port.
  const bool bareIpv6 = proxyHost_.find(':') != std::string::npos && proxyHost_.front() != '[';
  const std::string proxy =
      proxyHost_.empty() ? std::string()
                         : "http://" + (bareIpv6 ? "[" + proxyHost_ + "]" : proxyHost_) + ":" +
                               std::to_string(proxyPort_);
  CURL* e = h_->easy;
  for (int hop = 0;; ++hop) {
    const long elapsed = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count());
    const long remaining = limits_.totalTimeoutMs - elapsed;
    if (cancel_ && *cancel_) {
      result.Fail(HttpFailure::Cancelled);
      return result;
    }
    if (remaining <= 0) {
      result.Fail(HttpFailure::TimedOut, J("全体で") + std::to_string(limits_.totalTimeoutMs) + J("ミリ秒"));
      return result;
    }
    Exchange ex;
    ex.cap = limits_.maxBodyBytes;
    ex.bodyFollows = !head;
    h_->errbuf[0] = '\0';
    h_->socketErrno = 0;
    const long stallSeconds = std::max(1L, limits_.stallMs / 1000);
    if (!h_->configured || h_->http10 != http10_ || h_->proxy != proxy || h_->caFile != caFile_ ||
        h_->connectTimeoutMs != limits_.connectTimeoutMs || h_->stallSeconds != stallSeconds) {
      h_->TakeCookieFiles();
      curl_easy_reset(e);
      h_->configured = true;
      h_->http10 = http10_;
      h_->proxy = proxy;
      h_->caFile = caFile_;
      h_->connectTimeoutMs = limits_.connectTimeoutMs;
      h_->stallSeconds = stallSeconds;
      if (!h_->headers) h_->headers = curl_slist_append(nullptr, "Accept: text/html, */*");
      curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
      curl_easy_setopt(e, CURLOPT_HTTP_VERSION, http10_ ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
      curl_easy_setopt(e, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
      curl_easy_setopt(e, CURLOPT_HTTPHEADER, h_->headers);
      curl_easy_setopt(e, CURLOPT_PROXY, h_->proxy.c_str());  // "" keeps the environment's proxies out
      // The proxy of the settings goes for every host: the environment's
      // no_proxy list would send the hosts it names past it.
      curl_easy_setopt(e, CURLOPT_NOPROXY, "");
      curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
      // Cookies a site sets (a login, the check of a site that sets one and
      // sends the browser back to the page) go back to it with the next hop
      // of a redirect and with this client's later requests, as a browser
      // sends them. They live in memory, for the client's life, and are
      // never written anywhere.
      curl_easy_setopt(e, CURLOPT_SHARE, h_->cookies);
      curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, stallSeconds);
      h_->RequireVerifiedTls(h_->caFile);
      curl_easy_setopt(e, CURLOPT_ERRORBUFFER, h_->errbuf);
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &AppendCurlBody);
      curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
      curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &OnOpenHttpSocket);
      curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &h_->socketErrno);
    }
    // What differs from one request (and hop) to the next.
    curl_easy_setopt(e, CURLOPT_URL, current.c_str());
    if (head) {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
      // Some servers send the page after their answer to HEAD as well: on a
      // kept connection the next request would read it as its own answer.
      // The connection of a HEAD goes with it.
      curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);  // clears NOBODY too
      curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 0L);
    }
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, remaining);
    if (!user_.empty() && CredentialsGoTo(credentialOrigin_, UrlOrigin(current))) {
      curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
      curl_easy_setopt(e, CURLOPT_USERNAME, user_.c_str());
      curl_easy_setopt(e, CURLOPT_PASSWORD, password_.c_str());
    } else {
      curl_easy_setopt(e, CURLOPT_USERNAME, static_cast<char*>(nullptr));
      curl_easy_setopt(e, CURLOPT_PASSWORD, static_cast<char*>(nullptr));
    }
    curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<CurlBody*>(&ex));
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &ex);

    bool stalled = false;
    ex.lastData = std::chrono::steady_clock::now();
    const CURLcode rc =
        static_cast<CURLcode>(RunCurlTransfer(h_->multi, e, ex.lastData, limits_.stallMs, stalled, cancel_));

    result.url = current;
    result.code = ex.code;
    result.statusText = ex.statusText;
    result.hasLastModified = ex.hasLastModified;
    result.lastModified = ex.lastModified;
    result.body = std::move(ex.data);
    if (rc != CURLE_OK) {
      if (rc == CURLE_ABORTED_BY_CALLBACK && cancel_ && *cancel_) {
        result.Fail(HttpFailure::Cancelled);
      } else if (h_->socketErrno == EMFILE || h_->socketErrno == ENFILE ||
                 ((stalled || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY) &&
                  OutOfDescriptors())) {
        // The transfer could not get its descriptors (a limit set far too
        // low): its socket or the resolver's could not be made, at once, or
        // it stalled meanwhile. Told as such, not as a server that refused,
        // a name not found or a server that sent nothing.
        result.Fail(HttpFailure::Other, J("開いているファイルが多すぎます"));
      } else if (stalled) {
        result.Fail(HttpFailure::TimedOut, std::to_string(limits_.stallMs) + J("ミリ秒間受信なし"));
      } else if (ex.tooLarge) {
        result.Fail(HttpFailure::TooLarge, J("上限") + std::to_string(limits_.maxBodyBytes) + J("バイト"));
      } else if (long connectCode = 0;
                 curl_easy_getinfo(e, CURLINFO_HTTP_CONNECTCODE, &connectCode) == CURLE_OK && connectCode >= 300) {
        // The proxy refused the tunnel to an https address (407, 502): its
        // answer is the status, as the same proxy's answer to an http address is.
        result.failure = HttpFailure::Status;
      } else {
        // Through a tunnel the proxy's "200 Connection established" comes
        // first: with no answer of the server after it, no status came from
        // the page, and none is told as its own.
        if (long responseCode = 0; connectCode >= 200 &&
                                   curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &responseCode) == CURLE_OK &&
                                   responseCode == 0)
          result.code = 0;
        long osErrno = 0, verifyResult = 0;
        curl_easy_getinfo(e, CURLINFO_OS_ERRNO, &osErrno);
        curl_easy_getinfo(e, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        const std::string libraryText = h_->errbuf[0] ? std::string(h_->errbuf) : std::string(curl_easy_strerror(rc));
        HttpFailure failure = HttpFailureOfCurlCode(rc, osErrno, verifyResult, libraryText);
        // Through a proxy the only connection made is the proxy's: a site
        // is not told as refusing when the proxy is down.
        if (!proxy.empty() && rc == CURLE_COULDNT_CONNECT) failure = HttpFailure::ProxyUnreachable;
        result.Fail(failure, rc == CURLE_OUT_OF_MEMORY ? J("応答の行が長すぎます") : libraryText);
      }
      if (result.code == 0) result.statusText.clear();
      return result;
    }
    if (ex.code != 0 && !ex.headersEnded) {
      // The server closed the connection in the middle of the headers: what
      // came is no page, however its status line began, and its date counts
      // for nothing.
      result.body.clear();
      result.hasLastModified = false;
      result.lastModified = 0;
      result.Fail(HttpFailure::CutOff, J("ヘッダーの途中"));
      return result;
    }
    const bool redirect = ex.code == 301 || ex.code == 302 || ex.code == 303 || ex.code == 307 ||
                          ex.code == 308;
    if (followRedirects_ && redirect) {
      // A redirect that names no address is no page: its body is a stub
      // ("Moved").
      if (ex.location.empty()) {
        result.body.clear();
        result.Fail(HttpFailure::BadReply, "Location");
        return result;
      }
      const std::string next = RedirectTarget(current, ex.location);
      if (!IsHttpAddress(next)) {
        result.body.clear();
        result.Fail(HttpFailure::BadRedirect);
        return result;
      }
      if (hop + 1 > limits_.maxRedirects) {
        result.Fail(HttpFailure::TooManyRedirects, J("上限") + std::to_string(limits_.maxRedirects) + J("回"));
        return result;
      }
      current = next;
      continue;
    }
    result.ok = ex.code > 0 && ex.code < 400;
    // A page the server compressed unasked is read as the page it holds.
    if (result.ok && !ex.contentEncoding.empty()) {
      bool tooLarge = false;
      std::string failedCoding;
      if (!DecodeContentCodings(result.body, ex.contentEncoding, limits_.maxBodyBytes, tooLarge, failedCoding)) {
        result.body.clear();
        if (tooLarge)
          result.Fail(HttpFailure::TooLarge, J("上限") + std::to_string(limits_.maxBodyBytes) + J("バイト"));
        else
          result.Fail(HttpFailure::BadReply, "Content-Encoding: " + failedCoding);
        return result;
      }
    }
    if (ex.code == 0)
      result.Fail(HttpFailure::BadReply);
    else if (!result.ok)
      result.failure = HttpFailure::Status;
    return result;
  }
}

bool HttpRequestRunning() { return RunningDepth() > 0; }

std::size_t AppendCurlBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<CurlBody*>(user);
  const std::size_t n = size * count;
  body->lastData = std::chrono::steady_clock::now();
  if (body->data.size() + n > body->cap) {
    body->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  body->data.append(data, n);
  return n;
}

int RunCurlTransfer(void* multiHandle, void* easyHandle,
                    const std::chrono::steady_clock::time_point& lastData, long stallMs, bool& stalled,
                    const bool* cancel) {
  CURLM* multi = static_cast<CURLM*>(multiHandle);
  CURL* e = static_cast<CURL*>(easyHandle);
  CURLcode rc = CURLE_OK;
  stalled = false;
  // A transfer ended while its host name is still being looked up (a cancel,
  // a time-out) leaves the lookup to finish on its own: otherwise removing
  // the handle waits for the resolver, as long as a DNS server that does not
  // answer takes, with no events running.
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
  curl_multi_add_handle(multi, e);
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) rc = msg->data.result;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, 10, nullptr);
    PumpEventsNowAndThen();
    if (cancel && *cancel) {
      rc = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // Nothing at all for the stall time ends the transfer at once; curl's own
    // speed check covers a trickle under 1 byte/s.
    if (std::chrono::steady_clock::now() - lastData > std::chrono::milliseconds(stallMs)) {
      stalled = true;
      rc = CURLE_OPERATION_TIMEDOUT;
      break;
    }
  }
  curl_multi_remove_handle(multi, e);
  return rc;
}

NetworkWait::NetworkWait() { ++RunningDepth(); }
NetworkWait::~NetworkWait() { --RunningDepth(); }
void NetworkWait::Pump() { PumpEvents(); }
void NetworkWait::InitLibrary() { GlobalInit(); }

namespace {

// Each byte of text as it stands, or as "%XX" where encode says so.
template <typename Encode>
std::string PercentEncodeWhere(std::string_view text, Encode encode) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (encode(c)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

namespace {

// Where the host of an http or https address begins and ends (after its user
// and password, before its port, path, query or fragment); false for other
// addresses and for a host in brackets (IPv6).
bool FindHost(std::string_view url, std::size_t& begin, std::size_t& end) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || !IsHttpAddress(url)) return false;
  const std::size_t authority = scheme + 3;
  // "/", "?", "#" and ":" are never the second byte of a double-byte
  // character; "@" may be (as in the full-width blank), so it is looked for
  // character by character.
  std::size_t authorityEnd = url.find_first_of("/?#", authority);
  if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
  begin = authority;
  for (std::size_t i = authority; i < authorityEnd; i += platform::SjisCharLen(url, i))
    if (url[i] == '@') begin = i + 1;
  if (begin < authorityEnd && url[begin] == '[') return false;
  end = std::min(url.find(':', begin), authorityEnd);
  return true;
}

// A host typed with its own letters (an internationalised domain name such
// as 日本語.jp) in the ASCII form that name servers and browsers know
// ("xn--wgv71a119e.jp"); "" when the host is plain ASCII or has no such form.
std::string AsciiHost(std::string_view host) {
  if (std::none_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return {};
  return QUrl::toAce(QString::fromStdString(SjisToUtf8(host))).toStdString();
}

}  // namespace

std::string NetworkHostName(std::string_view host) {
  const std::string ascii = AsciiHost(host);
  return ascii.empty() ? std::string(host) : ascii;
}

std::string EncodeUnsafeUrlBytes(std::string_view url) {
  // Blanks and control bytes around an address (pasted with it, unseen in
  // the address box) are no part of it, as browsers read addresses. They are
  // never the second byte of a double-byte character.
  while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20) url.remove_prefix(1);
  while (!url.empty() && static_cast<unsigned char>(url.back()) <= 0x20) url.remove_suffix(1);
  std::size_t hostBegin = 0, hostEnd = 0;
  if (FindHost(url, hostBegin, hostEnd)) {
    if (const std::string host = AsciiHost(url.substr(hostBegin, hostEnd - hostBegin)); !host.empty())
      return EncodeUnsafeUrlBytes(std::string(url.substr(0, hostBegin)) + host + std::string(url.substr(hostEnd)));
  }
  // The second byte of a double-byte character may be ASCII ('\\', '|', a
  // letter): it is encoded with its first byte, never sent bare.
  std::string out;
  out.reserve(url.size());
  for (std::size_t i = 0; i < url.size();) {
    const std::size_t n = platform::SjisCharLen(url, i);
    const std::string_view ch = url.substr(i, n);
    out += n > 1 ? PercentEncodeWhere(ch, [](unsigned char) { return true; })
                 : PercentEncodeWhere(ch, [](unsigned char c) { return c <= 0x20 || c == 0x7F || c >= 0x80; });
    i += n;
  }
  return out;
}

std::string PercentEncode(std::string_view text, std::string_view keep) {
  return PercentEncodeWhere(text, [keep](unsigned char c) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    return !unreserved && keep.find(static_cast<char>(c)) == std::string_view::npos;
  });
}

std::string UrlOrigin(std::string_view url) {
  const std::string encoded = EncodeUnsafeUrlBytes(url);
  if (!IsHttpAddress(encoded)) return {};
  GlobalInit();
  CURLU* u = curl_url();
  if (!u) return {};
  std::string origin;
  if (curl_url_set(u, CURLUPART_URL, encoded.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
      origin = platform::SjisToLowerAscii(scheme) + "://" + platform::SjisToLowerAscii(host) + ":" + port;
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return origin;
}

std::string CanonicalUrl(std::string_view url) {
  const std::string encoded = EncodeUnsafeUrlBytes(url);
  if (!IsHttpAddress(encoded)) return encoded;
  QUrl u(QString::fromStdString(encoded));
  if (!u.isValid() || u.host().isEmpty()) return encoded;
  u = u.adjusted(QUrl::NormalizePathSegments);
  const QString scheme = u.scheme();  // lower case already
  if ((scheme == QLatin1String("http") && u.port() == 80) || (scheme == QLatin1String("https") && u.port() == 443))
    u.setPort(-1);
  if (u.path().isEmpty()) u.setPath(QStringLiteral("/"));
  return u.toString(QUrl::FullyEncoded).toStdString();
}

std::string MaskUrlUserInfo(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const std::size_t hostStart = scheme + 3;
  std::size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string_view::npos) hostEnd = url.size();
  const std::string_view authority = url.substr(hostStart, hostEnd - hostStart);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, hostStart)) + "***" + std::string(url.substr(hostStart + at));
}

}  // namespace platform
