#include "platform/Pop3.h"

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/CurlHandles.h"
#include "platform/Http.h"

namespace platform {

namespace {

using Transfer = CurlBody;

// Any answer line (headers of the exchange) also counts as data for the stall check.
std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->lastData = std::chrono::steady_clock::now();
  return size * count;
}

struct SocketWatch {
  bool mayConnect = false;
  int* socket = nullptr;  // the session's open socket, -1 when none
  int socketErrno = 0;    // why the socket could not be made, 0 when it could
};

// The socket of a new connection (not handed on to a program the process
// starts); none once the session has had its one connection (a lost
// connection is never silently replaced).
curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* watch = static_cast<SocketWatch*>(user);
  if (!watch->mayConnect) return CURL_SOCKET_BAD;
  const curl_socket_t fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd != CURL_SOCKET_BAD) *watch->socket = fd;
  else watch->socketErrno = errno;
  return fd;
}

bool NoDescriptorFor(int err) { return err == EMFILE || err == ENFILE; }

constexpr const char* kOutOfFiles = "too many open files";

int OnCloseSocket(void* user, curl_socket_t fd) {
  int* socket = static_cast<int*>(user);
  if (*socket == fd) *socket = -1;
  return close(fd);
}

Pop3Failure FailureOf(CURLcode rc) {
  switch (rc) {
    case CURLE_OK: return Pop3Failure::None;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return Pop3Failure::Connect;
    case CURLE_LOGIN_DENIED: return Pop3Failure::Login;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE: return Pop3Failure::Certificate;
    case CURLE_OPERATION_TIMEDOUT: return Pop3Failure::TimedOut;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return Pop3Failure::Dropped;
    default: return Pop3Failure::Protocol;
  }
}

bool IsDigits(const std::string& s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::vector<Pop3Listing> ParsePop3Listing(const std::string& data) {
  std::vector<Pop3Listing> out;
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = data.size();
    const std::string line = data.substr(pos, end - pos);
    pos = end;
    while (pos < data.size() && (data[pos] == '\r' || data[pos] == '\n')) ++pos;
    const std::size_t sp = line.find(' ');
    const std::string number = line.substr(0, sp);
    if (!IsDigits(number) || std::stoi(number) < 1) continue;
    Pop3Listing item;
    item.number = std::stoi(number);
    if (sp != std::string::npos) {
      std::size_t b = line.find_first_not_of(' ', sp);
      if (b != std::string::npos) {
        std::size_t e = line.find(' ', b);
        item.item = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
      }
    }
    out.push_back(std::move(item));
  }
  return out;
}

struct Pop3Session::Handles : CurlHandles {};

Pop3Session::Pop3Session() : h_(std::make_unique<Handles>()) {}

Pop3Session::~Pop3Session() { Close(); }

void Pop3Session::SetServer(const std::string& host, int port) {
  host_ = host;
  port_ = port;
}

void Pop3Session::SetCredentials(const std::string& user, const std::string& password) {
  // A line break ends a command: one pasted into the box with a password (a
  // line copied with its end) would send the rest as a command of its own.
  // Neither a user ID nor a password holds one, nor a NUL byte.
  const auto withoutBreaks = [](std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return text;
  };
  user_ = withoutBreaks(user);
  password_ = withoutBreaks(password);
}

Pop3Reply Pop3Session::List() { return Run("", "", true); }
Pop3Reply Pop3Session::Uidl() { return Run("UIDL", "", true); }
Pop3Reply Pop3Session::Top(int i) { return Run("TOP " + std::to_string(i) + " 0", "", true); }

Pop3Reply Pop3Session::Retr(int i) {
  Pop3Reply reply = Run("", std::to_string(i), true);
  if (!reply.ok) return reply;
  // A connection closed in the middle of the message can look like its end:
  // the message is whole only when the connection still stands after it.
  const Pop3Reply check = Run("NOOP", "", false);
  if (!check.ok) {
    reply.ok = false;
    reply.failure = check.failure == Pop3Failure::Refused ? Pop3Failure::Dropped : check.failure;
    reply.error = check.error;
    reply.data.clear();
  }
  return reply;
}

void Pop3Session::Close() {
  // QUIT is sent as every command is, so that the window keeps running while
  // it waits and a server that never answers it is left at the time-out or a
  // cancel. Freeing the handles would send it once more and wait for the
  // answer with no events running: the socket is shut first, which ends that
  // at once.
  if (h_->easy && connections_ > 0 && !broken_ && !refusedLast_) Run("QUIT", "", false, true);
  if (socket_ >= 0) shutdown(socket_, SHUT_RDWR);
  h_->Free();
}

Pop3Reply Pop3Session::Run(const std::string& request, const std::string& path, bool body, bool closing) {
  Pop3Reply reply;
  if (!h_->easy || !h_->multi) {
    // Handles that could not be made (no file descriptor or memory left)
    // leave a session that never connected: its connection failed, for want
    // of descriptors when none can be had.
    if (connections_ == 0 && OutOfDescriptors()) {
      reply.failure = Pop3Failure::OutOfFiles;
      reply.error = kOutOfFiles;
      return reply;
    }
    reply.failure = connections_ == 0 ? Pop3Failure::Connect : Pop3Failure::Dropped;
    reply.error = connections_ == 0 ? "no connection could be set up" : "the session is closed";
    return reply;
  }
  if (broken_) {
    reply.failure = Pop3Failure::Dropped;
    reply.error = "the connection was lost";
    return reply;
  }
  if (cancel_ && *cancel_ && !closing) {
    reply.failure = Pop3Failure::Cancelled;
    reply.error = "cancelled";
    return reply;
  }
  if (HttpRequestRunning()) {
    reply.failure = Pop3Failure::Connect;
    reply.error = "another request is still running";
    return reply;
  }
  NetworkWait wait;
  const bool tls = port_ == tlsPort_;
  // A name typed with other letters (メール.example.jp) is looked up, and
  // its certificate checked, in the ASCII form the name servers know.
  std::string host = NetworkHostName(host_);
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  const std::string url =
      std::string(tls ? "pop3s://" : "pop3://") + host + ":" + std::to_string(port_) + "/" + path;

  Transfer t;
  t.cap = limits_.maxMessageBytes;
  CURL* e = h_->easy;
  h_->errbuf[0] = '\0';
  curl_easy_reset(e);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, tls ? "pop3s" : "pop3");
  curl_easy_setopt(e, CURLOPT_USERNAME, user_.c_str());
  curl_easy_setopt(e, CURLOPT_PASSWORD, password_.c_str());
  if (!request.empty()) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.c_str());
  if (!body) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
  // The wait below ends a command left unanswered, and its connection with
  // it. libcurl's own answer time-out comes later on purpose: when it ends a
  // command, it sends QUIT and waits that long again for the answer, with no
  // events running and the cancel flag unread.
  const long waitMs = std::min(limits_.stallMs, limits_.responseTimeoutMs);
  curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, waitMs / 1000 + 2);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, limits_.stallMs / 1000));
  h_->RequireVerifiedTls(caFile_);
  curl_slist* resolve = nullptr;
  for (const std::string& entry : resolve_) resolve = curl_slist_append(resolve, entry.c_str());
  const std::unique_ptr<curl_slist, void (*)(curl_slist*)> resolveList(resolve, &curl_slist_free_all);
  if (resolve) curl_easy_setopt(e, CURLOPT_RESOLVE, resolve);
  // libcurl closes the connection after a -ERR answer: only then may the
  // next command log in again.
  SocketWatch watch;
  watch.mayConnect = connections_ == 0 || refusedLast_;
  watch.socket = &socket_;
  refusedLast_ = false;
  curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &watch);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &OnCloseSocket);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, &socket_);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, h_->errbuf);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &AppendCurlBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);

  bool stalled = false;
  t.lastData = std::chrono::steady_clock::now();
  const CURLcode rc =
      static_cast<CURLcode>(RunCurlTransfer(h_->multi, e, t.lastData, waitMs, stalled, cancel_));

  long connects = 0;
  curl_easy_getinfo(e, CURLINFO_NUM_CONNECTS, &connects);
  const bool firstCommand = connections_ == 0;
  connections_ += connects;
  if (rc != CURLE_OK) {
    reply.failure = FailureOf(rc);
    // A later command that had to connect again: the connection was lost.
    if (!firstCommand && rc == CURLE_COULDNT_CONNECT) reply.failure = Pop3Failure::Dropped;
    if (t.tooLarge) reply.failure = Pop3Failure::Protocol;
    // After the login libcurl ends a command this way only on a -ERR answer
    // (other lines do not end an answer): the connection itself still stands.
    if (rc == CURLE_WEIRD_SERVER_REPLY && !t.tooLarge && !firstCommand) reply.failure = Pop3Failure::Refused;
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
      reply.failure = Pop3Failure::Cancelled;
      reply.error = "cancelled";
    } else if (NoDescriptorFor(watch.socketErrno) ||
               ((stalled || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY ||
                 rc == CURLE_OUT_OF_MEMORY || rc == CURLE_FAILED_INIT) &&
                OutOfDescriptors())) {
      // The command could not get its descriptors (a limit set far too
      // low): its socket or the resolver's could not be made, or it stalled
      // meanwhile. Told as such, not as a server that cannot be reached or
      // that sent nothing.
      reply.failure = Pop3Failure::OutOfFiles;
      reply.error = kOutOfFiles;
    } else if (stalled)
      reply.error = "no answer for " + std::to_string(waitMs) + " ms";
    else if (t.tooLarge)
      reply.error = "the message is larger than " + std::to_string(limits_.maxMessageBytes) + " bytes";
    else
      reply.error = h_->errbuf[0] ? std::string(h_->errbuf) : std::string(curl_easy_strerror(rc));
    if (reply.failure != Pop3Failure::Refused) broken_ = true;
    refusedLast_ = reply.failure == Pop3Failure::Refused;
    return reply;
  }
  reply.ok = true;
  reply.data = std::move(t.data);
  return reply;
}

}  // namespace platform
