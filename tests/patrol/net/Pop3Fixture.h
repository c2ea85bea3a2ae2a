// Shared by the POP3 reception tests: a fresh App() with a work folder, the
// patrol mail page pointed at one account, and a scripted POP3 server for
// faults.
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "patrol/Pop3Reception.h"
#include "platform/FileIo.h"
#include "tests/support/TestSupport.h"

namespace pop3_test {

// The file "ReceivedMail.txt" for mails given as their bytes (CR LF lines):
// each line that begins with "." gets one more, then "" and ".".
inline std::string Stuffed(const std::vector<std::string>& mails) {
  std::string out;
  for (const std::string& mail : mails) {
    std::size_t pos = 0;
    while (pos < mail.size()) {
      std::size_t end = mail.find("\r\n", pos);
      if (end == std::string::npos) end = mail.size();
      const std::string line = mail.substr(pos, end - pos);
      out += (!line.empty() && line[0] == '.' ? "." : "") + line + "\r\n";
      pos = end + 2;
    }
    out += "\r\n.\r\n";
  }
  return out;
}

class ReceptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApp();
    oldWorkDir_ = workDir;
    workDir = dir_.path();
    std::filesystem::create_directories(dir_.path() + "/01");
    PatrolMailPage() = Pop3MailPage();
    Pop3MailPage& page = PatrolMailPage();
    page.timeoutMs = 60000;  // far above a loopback answer on a loaded machine
    page.cancelFlag = &cancelled_;
    page.onStatus = [this](int line, const std::string& text) {
      statuses_.push_back(std::to_string(line) + ":" + text);
    };
  }
  void TearDown() override {
    PatrolMailPage() = Pop3MailPage();
    workDir = oldWorkDir_;
    ResetApp();
  }
  void UseAccount(const std::string& host, int port, const std::string& user, const std::string& password) {
    App().mailAccountList.Clear();
    App().mailAccountList.Add("test\t" + host + "\t" + std::to_string(port) + "\t" + user + "\t" +
                              ScramblePassword(false, password) + "\t1");
    PatrolMailPage().accountIndex = 0;
  }
  std::string ReceivedPath() const { return dir_.path() + "/01/ReceivedMail.txt"; }
  std::string Received() const { return platform::ReadWholeFile(ReceivedPath()).value_or("<missing>"); }
  std::vector<std::string> Ids() const { return App().messageIdList.Lines(); }

  testing_support::TempDir dir_;
  std::string oldWorkDir_;
  bool cancelled_ = false;
  std::vector<std::string> statuses_;
};

// A POP3 server on 127.0.0.1 that speaks from a script: its mails with their
// IDs, and one fault.
class ScriptedPop3 {
 public:
  // DropInList, DropInUidl: the listing is cut after its first line.
  // NoDotInRetr: the mail comes whole but without its ending line, then the
  // connection is closed. DeletedInSession: the mail is gone after LIST (-ERR
  // to TOP and RETR, and left out of later sessions, which number the rest
  // anew). UserRefused: -ERR to USER. NoTop: -ERR to every TOP. NoQuitAnswer:
  // QUIT is never answered and the connection stays open. StallInUidl: UIDL
  // is never answered. DropInTop: the header is cut in its middle and the
  // connection closed. ResetInRetr: the connection is reset (not closed) in
  // the middle of the mail. NoUidl: -ERR to UIDL; NoUidlNoTop: -ERR to UIDL
  // and to every TOP.
  enum class Fault {
    None, DropInRetr, StallInRetr, StallGreeting, LoginRefused, RetrRefused, Garbage,
    DropInList, DropInUidl, NoDotInRetr, DeletedInSession, UserRefused, NoTop, NoQuitAnswer,
    StallInUidl, DropInTop, ResetInRetr, NoUidl, NoUidlNoTop,
  };
  ScriptedPop3() {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listenFd_, 8);
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~ScriptedPop3() {
    stop_ = true;
    thread_.join();
    close(listenFd_);
  }
  int port() const { return port_; }
  int connections() const { return connections_; }
  void AddMail(const std::string& id, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    mails_.push_back({id, bytes});
  }
  // The fault, played at message faultAt (1-based) where it concerns one.
  void SetFault(Fault fault, int faultAt = 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    fault_ = fault;
    faultAt_ = faultAt;
    deleted_ = false;
  }
  // Replaces the listing lines of UIDL (for bad replies).
  void SetUidlLines(const std::string& lines) {
    std::lock_guard<std::mutex> lock(mutex_);
    uidl_ = lines;
  }
  // Replaces the listing lines of LIST (for bad replies).
  void SetListLines(const std::string& lines) {
    std::lock_guard<std::mutex> lock(mutex_);
    list_ = lines;
  }
  std::vector<std::string> Commands() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  void ClearCommands() {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.clear();
  }

 private:
  struct Mail {
    std::string id, bytes;
  };
  void Run() {
    while (!stop_) {
      pollfd p{listenFd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int fd = accept(listenFd_, nullptr, nullptr);
      if (fd < 0) continue;
      ++connections_;
      Serve(fd);
      close(fd);
    }
  }
  bool Send(int fd, const std::string& s) {
    std::size_t off = 0;
    while (off < s.size()) {
      const ssize_t n = send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return false;
      off += static_cast<std::size_t>(n);
    }
    return true;
  }
  // The listing answer: its lines, cut after the first one when cut.
  bool SendListing(int fd, const std::string& lines, bool cut) {
    if (!cut) return Send(fd, "+OK\r\n" + lines + ".\r\n");
    Send(fd, "+OK\r\n" + lines.substr(0, lines.find("\r\n") + 2));
    return false;
  }
  // Says nothing until the client goes away or the server stops; the lines
  // it gets meanwhile are recorded as commands.
  void Stall(int fd) {
    char c;
    std::string line;
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      if (recv(fd, &c, 1, 0) <= 0) return;
      line += c;
      if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
        std::lock_guard<std::mutex> guard(mutex_);
        line.resize(line.size() - 2);
        commands_.push_back(line.rfind("PASS", 0) == 0 ? "PASS ***" : line);
        line.clear();
      }
    }
  }
  static std::string DotStuff(const std::string& bytes) {
    std::string out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t end = bytes.find("\r\n", pos);
      end = end == std::string::npos ? bytes.size() : end + 2;
      if (bytes[pos] == '.') out += '.';
      out += bytes.substr(pos, end - pos);
      pos = end;
    }
    return out;
  }
  void Serve(int fd) {
    std::unique_lock<std::mutex> lock(mutex_);
    const Fault fault = fault_;
    const int faultAt = faultAt_;
    std::vector<Mail> mails = mails_;
    const std::string uidl = uidl_;
    const std::string list = list_;
    // A mail deleted in an earlier session is gone from this one.
    const bool deletedBefore = fault == Fault::DeletedInSession && deleted_;
    if (deletedBefore && faultAt >= 1 && faultAt <= static_cast<int>(mails.size()))
      mails.erase(mails.begin() + (faultAt - 1));
    lock.unlock();
    bool deletedNow = false;
    if (fault == Fault::StallGreeting) return Stall(fd);
    if (fault == Fault::Garbage) {
      Send(fd, std::string("HTTP/1.1 200 OK\r\n\0\xff garbage\r\n", 30));
      return Stall(fd);
    }
    Send(fd, "+OK ready\r\n");
    std::string buffer;
    for (;;) {
      std::size_t eol;
      while ((eol = buffer.find("\r\n")) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (stop_) return;
        if (poll(&p, 1, 50) <= 0) continue;
        char chunk[512];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
      const std::string line = buffer.substr(0, eol);
      buffer.erase(0, eol + 2);
      const std::string verb = line.substr(0, line.find(' '));
      {
        std::lock_guard<std::mutex> guard(mutex_);
        commands_.push_back(verb == "PASS" ? "PASS ***" : line);
      }
      const int arg = line.size() > verb.size() ? std::atoi(line.c_str() + verb.size() + 1) : 0;
      if (verb == "CAPA") {
        Send(fd, "+OK\r\nUSER\r\nUIDL\r\nTOP\r\n.\r\n");
      } else if (verb == "USER") {
        Send(fd, fault == Fault::UserRefused ? "-ERR no such user\r\n" : "+OK\r\n");
      } else if (verb == "PASS") {
        if (fault == Fault::LoginRefused) {
          Send(fd, "-ERR [AUTH] wrong\r\n");
        } else {
          Send(fd, "+OK\r\n");
        }
      } else if (verb == "LIST") {
        std::string out = list;
        if (list.empty())
          for (std::size_t i = 0; i < mails.size(); ++i)
            out += std::to_string(i + 1) + " " + std::to_string(mails[i].bytes.size()) + "\r\n";
        if (!SendListing(fd, out, fault == Fault::DropInList)) return;
        if (fault == Fault::DeletedInSession && !deletedBefore) deletedNow = true;
      } else if (verb == "UIDL") {
        if (fault == Fault::StallInUidl) return Stall(fd);
        if (fault == Fault::NoUidl || fault == Fault::NoUidlNoTop) {
          Send(fd, "-ERR no UIDL here\r\n");
          continue;
        }
        std::string out = uidl;
        if (uidl.empty())
          for (std::size_t i = 0; i < mails.size(); ++i) out += std::to_string(i + 1) + " " + mails[i].id + "\r\n";
        if (!SendListing(fd, out, fault == Fault::DropInUidl)) return;
      } else if ((verb == "TOP" || verb == "RETR") && deletedNow && arg == faultAt) {
        std::lock_guard<std::mutex> guard(mutex_);
        deleted_ = true;
        Send(fd, "-ERR message deleted\r\n");
      } else if ((verb == "TOP" || verb == "RETR") && arg >= 1 && arg <= static_cast<int>(mails.size())) {
        const std::string& bytes = mails[arg - 1].bytes;
        if (verb == "TOP" && (fault == Fault::NoTop || fault == Fault::NoUidlNoTop)) {
          Send(fd, "-ERR no TOP here\r\n");
          continue;
        }
        if (verb == "TOP") {
          const std::size_t blank = bytes.find("\r\n\r\n");
          const std::string head = blank == std::string::npos ? bytes : bytes.substr(0, blank + 4);
          if (arg == faultAt && fault == Fault::DropInTop) {
            Send(fd, "+OK\r\n" + DotStuff(head).substr(0, head.size() / 2));
            return;
          }
          Send(fd, "+OK\r\n" + DotStuff(head) + (head.empty() || head.back() == '\n' ? "" : "\r\n") + ".\r\n");
          continue;
        }
        if (arg == faultAt && fault == Fault::RetrRefused) {
          Send(fd, "-ERR no such message\r\n");
        } else if (arg == faultAt && fault == Fault::DropInRetr) {
          Send(fd, "+OK\r\n" + DotStuff(bytes).substr(0, bytes.size() / 2));
          return;
        } else if (arg == faultAt && fault == Fault::ResetInRetr) {
          Send(fd, "+OK\r\n" + DotStuff(bytes).substr(0, bytes.size() / 2));
          const linger reset{1, 0};
          setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
          return;
        } else if (arg == faultAt && fault == Fault::NoDotInRetr) {
          Send(fd, "+OK\r\n" + DotStuff(bytes));
          return;
        } else if (arg == faultAt && fault == Fault::StallInRetr) {
          Send(fd, "+OK\r\n" + DotStuff(bytes).substr(0, bytes.size() / 2));
          return Stall(fd);
        } else {
          Send(fd, "+OK\r\n" + DotStuff(bytes) + ".\r\n");
        }
      } else if (verb == "NOOP") {
        Send(fd, "+OK\r\n");
      } else if (verb == "QUIT") {
        if (fault == Fault::NoQuitAnswer) return Stall(fd);
        Send(fd, "+OK bye\r\n");
        return;
      } else {
        Send(fd, "-ERR unknown\r\n");
      }
    }
  }

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<Mail> mails_;
  std::vector<std::string> commands_;
  std::string uidl_, list_;
  bool deleted_ = false;
  Fault fault_ = Fault::None;
  int faultAt_ = 0;
  std::thread thread_;
};

}  // namespace pop3_test
