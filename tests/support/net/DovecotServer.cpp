/*
 * Runs a Dovecot POP3 server as a child process for the tests and fills its mailboxes directly on
 * disk. The constructor writes certificates, an empty passwd file and a configuration into the
 * object's TempDir. It binds the two ports itself, hands the sockets to the child, then polls
 * until the plain port greets. AddUser appends passwd lines and makes each user's Maildir;
 * AddMail, ClearMailbox and MailCount work on the files under mail/<user>/Maildir, the path the
 * configuration gives Dovecot. Folders and mail files made here are chowned to the uid and gid
 * chosen at construction.
 */
#include "tests/support/net/DovecotServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/net/TestServers.h"

namespace testing_support {

namespace {

// True when a POP3 greeting comes on the port within a second.
bool Greets(int port) {
  // Each try uses a fresh connection; a refused connect, no data within 1000 ms or a closed
  // connection leaves greeting empty and so gives false.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  std::string greeting;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    pollfd p{fd, POLLIN, 0};
    char buf[64];
    if (poll(&p, 1, 1000) > 0) {
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n > 0) greeting.assign(buf, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  // rfind from position 0 can only match at the start, so the reply must begin with +OK.
  return greeting.rfind("+OK", 0) == 0;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  if (!f) throw std::runtime_error("cannot write " + path);
}

void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) throw std::runtime_error("cannot write " + path);
  // A non-null cert is written as a certificate; otherwise key is written as a private key with no
  // cipher. fclose comes before the check, so the file is closed on failure too.
  const bool ok = cert ? PEM_write_X509(f, cert) : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace

DovecotServer::DovecotServer(Cert cert) {
  namespace fs = std::filesystem;
  const std::string& d = dir_.path();
  // Dovecot gives no mail access to uid 0: as root the mail belongs to nobody.
  std::string user, groupName;
  if (geteuid() == 0) {
    const passwd* pw = getpwnam("nobody");
    const struct group* gr = getgrnam("nogroup");
    if (!pw || !gr) throw std::runtime_error("no user nobody or group nogroup");
    uid_ = pw->pw_uid;
    gid_ = gr->gr_gid;
    user = "nobody";
    groupName = "nogroup";
    // mkdtemp made the folder for its owner only; 0755 lets the user nobody reach the files below
    // it.
    chmod(d.c_str(), 0755);
  } else {
    uid_ = geteuid();
    gid_ = getegid();
    const passwd* pw = getpwuid(uid_);
    const struct group* gr = getgrgid(gid_);
    if (!pw || !gr) throw std::runtime_error("no name for the current user");
    user = pw->pw_name;
    groupName = gr->gr_name;
  }
  const TestCertificates& certs = TestCertificates::Get();
  const TestCertificates::Kind kind = cert == Cert::Trusted     ? TestCertificates::Kind::Trusted
                                      : cert == Cert::WrongName ? TestCertificates::Kind::WrongName
                                                                : TestCertificates::Kind::Untrusted;
  WritePem(d + "/cert.pem", certs.Cert(kind), nullptr);
  WritePem(d + "/key.pem", nullptr, certs.Key());
  // The passwd file starts empty; WriteUser appends one line per user.
  WriteText(d + "/passwd", "");
  fs::create_directories(d + "/mail");
  Own(d + "/mail");

  // The listening sockets, opened here and inherited by Dovecot.
  const int pop3Fd = ListenOnFreePort(pop3Port_);
  const int pop3sFd = ListenOnFreePort(pop3sPort_);
  // Both ports are already bound here, because the configuration must name them.
  std::string conf;
  conf += "base_dir = " + d + "/run\n";
  conf += "state_dir = " + d + "/state\n";
  conf += "log_path = " + d + "/dovecot.log\n";
  conf += "protocols = pop3\nlisten = 127.0.0.1\n";
  conf += "ssl = yes\nssl_cert = <" + d + "/cert.pem\nssl_key = <" + d + "/key.pem\n";
  // Plain-text logins are allowed with the PLAIN mechanism, and a failed login is answered without
  // delay.
  conf += "disable_plaintext_auth = no\nauth_mechanisms = plain\nauth_failure_delay = 0\n";
  // No growing delay after failed logins from 127.0.0.1: the tests fail logins on purpose.
  conf += "service anvil {\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n";
  // Users and passwords come from the passwd file in the temporary folder, the same file WriteUser
  // appends to.
  conf += "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + d + "/passwd\n}\n";
  // Every user gets the uid and gid chosen above and a home under mail/, where WriteUser makes the
  // folders.
  conf += "userdb {\n  driver = static\n  args = uid=" + user + " gid=" + groupName + " home=" + d +
          "/mail/%u\n}\n";
  conf += "mail_location = maildir:" + d + "/mail/%u/Maildir\n";
  conf += "pop3_uidl_format = %08Xu%08Xv\n";
  // Only when not running as root are Dovecot's internal and login users set to the current user.
  if (geteuid() != 0) conf += "default_internal_user = " + user + "\ndefault_login_user = " + user + "\n";
  conf += "service pop3-login {\n  inet_listener pop3 {\n    port = " + std::to_string(pop3Port_) +
          "\n  }\n  inet_listener pop3s {\n    port = " + std::to_string(pop3sPort_) +
          "\n    ssl = yes\n  }\n}\n";
  conf += "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n"
          "  inet_listener imaps {\n    port = 0\n  }\n}\n";
  WriteText(d + "/dovecot.conf", conf);

  const std::string confPath = d + "/dovecot.conf";
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // Socket activation: the sockets as descriptors 3 and 4, named by
    // LISTEN_FDS and LISTEN_PID.
    const int a = fcntl(pop3Fd, F_DUPFD, 10), b = fcntl(pop3sFd, F_DUPFD, 10);
    // F_DUPFD first moves both sockets to 10 or above, so the dup2 calls cannot close each other.
    // Were pop3Fd 4 and pop3sFd 3, dup2(pop3Fd, 3) would close the POP3S socket before it was
    // copied. Copies made by dup2 lack close-on-exec, so 3 and 4 survive execlp while the
    // SOCK_CLOEXEC originals do not.
    if (a < 0 || b < 0 || dup2(a, 3) < 0 || dup2(b, 4) < 0) _exit(126);
    setenv("LISTEN_FDS", "2", 1);
    // exec keeps the process id, so the pid set here is the one Dovecot finds for itself.
    setenv("LISTEN_PID", std::to_string(getpid()).c_str(), 1);
    // -F keeps Dovecot in the foreground, so pid_ is the Dovecot process itself and the
    // destructor's kill and waitpid reach it.
    execlp("dovecot", "dovecot", "-F", "-c", confPath.c_str(), static_cast<char*>(nullptr));
    // _exit skips the atexit handlers and static destructors inherited from the parent, which
    // could remove folders the parent still uses.
    _exit(127);
  }
  // The parent closes its copies, so only Dovecot holds the listening sockets.
  close(pop3Fd);
  close(pop3sFd);
  // Ready once it greets on its POP3 port; the bound only catches a server
  // that never comes up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!Greets(pop3Port_)) {
    int status = 0;
    // A child that has already exited is reaped here, and start-up fails at once instead of
    // waiting for the deadline.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("dovecot ended at start-up; see " + d + "/dovecot.log");
    }
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("dovecot does not answer");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

DovecotServer::~DovecotServer() {
  if (pid_ > 0) {
    // SIGTERM asks Dovecot to stop; the blocking waitpid then reaps it.
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::string DovecotServer::MailDir(const std::string& user) const {
  // Matches mail_location in the configuration, with the user name in place of %u.
  return dir_.path() + "/mail/" + user + "/Maildir";
}

void DovecotServer::Own(const std::string& path) const {
  // A failed chown is ignored when not root, since every file already belongs to the current user;
  // as root the failure throws.
  if (chown(path.c_str(), uid_, gid_) != 0 && geteuid() == 0) throw std::runtime_error("chown " + path);
}

void DovecotServer::AddUser(const std::string& user, const std::string& password) {
  // Dovecot reads the passwd file again only in a later second than it last
  // read it. A login in the second the user came in would miss the user, so
  // this returns in a later second than it began.
  const std::time_t begun = std::time(nullptr);
  // If begun is second T, the loop below sleeps in 10 ms steps until time() reads T+1 or later.
  WriteUser(user, password);
  while (std::time(nullptr) <= begun) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void DovecotServer::WriteUser(const std::string& user, const std::string& password) {
  // The file is opened for appending: each call adds one line, and adding the same user twice
  // leaves two lines.
  std::ofstream f(dir_.path() + "/passwd", std::ios::app);
  // The password in base64, so that it may hold ":" and any byte.
  static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  // Each group of three bytes gives four digits, and a short last group is padded with '='. A
  // 2-byte password gives three digits and one '=', and an empty password gives an empty string.
  for (std::size_t i = 0; i < password.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(password[i]) << 16;
    if (i + 1 < password.size()) v |= static_cast<unsigned char>(password[i + 1]) << 8;
    if (i + 2 < password.size()) v |= static_cast<unsigned char>(password[i + 2]);
    b64 += kDigits[(v >> 18) & 63];
    b64 += kDigits[(v >> 12) & 63];
    b64 += i + 1 < password.size() ? kDigits[(v >> 6) & 63] : '=';
    b64 += i + 2 < password.size() ? kDigits[v & 63] : '=';
  }
  f << user << ":{PLAIN.b64}" << b64 << "\n";
  const std::string home = dir_.path() + "/mail/" + user;
  // create_directories does nothing for a folder that already exists, so a user added again keeps
  // its mail. Every level is chowned so Dovecot can write there.
  for (const char* sub : {"", "/Maildir", "/Maildir/new", "/Maildir/cur", "/Maildir/tmp"}) {
    std::filesystem::create_directories(home + sub);
    Own(home + sub);
  }
}

std::string DovecotServer::AddMail(const std::string& user, const std::string& bytes) {
  char name[64];
  const int serial = ++mailSerial_;
  // For the first call serial is 1 and the name is /new/0001000001.M1.test; the fixed ten-digit
  // number keeps names sorting in call order.
  std::snprintf(name, sizeof name, "/new/%010d.M%d.test", 1000000 + serial, serial);
  const std::string path = MailDir(user) + name;
  WriteText(path, bytes);
  Own(path);
  return path;
}

void DovecotServer::ClearMailbox(const std::string& user) {
  namespace fs = std::filesystem;
  const std::string md = MailDir(user);
  // Every entry of new and cur is removed first, then the plain files directly in Maildir; the
  // folders themselves stay. directory_iterator throws when the user's folders do not exist.
  for (const char* sub : {"/new", "/cur"})
    for (const auto& entry : fs::directory_iterator(md + sub)) fs::remove(entry.path());
  for (const auto& entry : fs::directory_iterator(md))
    if (entry.is_regular_file()) fs::remove(entry.path());
}

std::size_t DovecotServer::MailCount(const std::string& user) const {
  namespace fs = std::filesystem;
  std::size_t n = 0;
  for (const char* sub : {"/new", "/cur"})
    for (const auto& entry : fs::directory_iterator(MailDir(user) + sub)) n += entry.is_regular_file();
  return n;
}

}  // namespace testing_support
