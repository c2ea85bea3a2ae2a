// A real POP3 server for the net tests: Dovecot started as a child process on
// a temporary configuration (127.0.0.1 only, a plain POP3 port and a POP3S
// port on free ports, the test run's certificate, plaintext login allowed,
// users from a passwd file, one Maildir per user in the temporary folder).
// The test opens the two listening sockets and hands them to Dovecot as
// socket activation does, so no other process can take a port in between.
#pragma once
#include <sys/types.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace testing_support {

class DovecotServer {
 public:
  enum class Cert { Trusted, WrongName, Untrusted };
  // Starts Dovecot and waits until both ports accept; throws when it cannot.
  explicit DovecotServer(Cert cert = Cert::Trusted);
  ~DovecotServer();
  DovecotServer(const DovecotServer&) = delete;
  DovecotServer& operator=(const DovecotServer&) = delete;

  int pop3Port() const { return pop3Port_; }
  int pop3sPort() const { return pop3sPort_; }
  const std::string& folder() const { return dir_.path(); }

  // Adds a user with a password and an empty Maildir.
  void AddUser(const std::string& user, const std::string& password);
  // Puts a mail (its bytes as stored) into the user's Maildir/new under a
  // name that sorts in the order of the calls; returns the file's path.
  std::string AddMail(const std::string& user, const std::string& bytes);
  // Removes every mail of the user (and Dovecot's index of it).
  void ClearMailbox(const std::string& user);
  // The names of the files of the user's Maildir (new and cur).
  std::size_t MailCount(const std::string& user) const;

 private:
  void WriteUser(const std::string& user, const std::string& password);
  std::string MailDir(const std::string& user) const;
  void Own(const std::string& path) const;
  TempDir dir_;
  int pop3Port_ = 0, pop3sPort_ = 0;
  pid_t pid_ = -1;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  int mailSerial_ = 0;
};

}  // namespace testing_support
