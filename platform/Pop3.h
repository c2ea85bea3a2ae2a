// The POP3 client of the mail reception, on libcurl. One session is one
// connection: the first command connects and logs in, every later command
// runs on that connection, and closing the session sends QUIT. Like the HTTP
// client, a command runs on the calling thread and keeps the Qt events of the
// process running while it waits. No command deletes anything on the server.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Why a command failed.
enum class Pop3Failure {
  None,
  Refused,      // the server answered -ERR to this command; the connection stays usable
  Connect,      // no connection to the server
  Login,        // the server refused the user or password
  Certificate,  // TLS could not be set up or the certificate is not trusted
  TimedOut,     // no answer within the time-out
  Dropped,      // the connection was closed or lost
  Protocol,     // an answer that is no POP3, or a message larger than the limit
  Cancelled,    // the cancel flag was set before or during the command
  OutOfFiles,   // no file descriptor left for the connection (the process's limit of open files)
};

struct Pop3Reply {
  bool ok = false;
  Pop3Failure failure = Pop3Failure::None;
  std::string data;   // the lines of a multi-line answer, dot-unstuffed, CR LF ends
  std::string error;  // libcurl's text of the failure ("" when ok)
};

struct Pop3Limits {
  long connectTimeoutMs = 300000;
  long responseTimeoutMs = 300000;  // for each answer of the server
  long stallMs = 300000;            // no data at all for this long ends the command
  std::size_t maxMessageBytes = 256u << 20;
};

// One line of LIST or UIDL: the message number and its second item.
struct Pop3Listing {
  int number = 0;
  std::string item;
};

// The lines of a LIST or UIDL answer that start with a message number from 1;
// other lines are left out. The item is "" when the line has none.
std::vector<Pop3Listing> ParsePop3Listing(const std::string& data);

class Pop3Session {
 public:
  Pop3Session();
  ~Pop3Session();
  Pop3Session(const Pop3Session&) = delete;
  Pop3Session& operator=(const Pop3Session&) = delete;

  // Port 995 speaks POP3 over TLS with the certificate chain and host name
  // checked; any other port speaks plain POP3. The host is CP932; a name
  // typed with other letters goes out in its ASCII form.
  void SetServer(const std::string& host, int port);
  // The port that speaks POP3 over TLS (995 unless a test moves it).
  void SetTlsPort(int port) { tlsPort_ = port; }
  // Sent through the login only, never put in an address or a trace.
  void SetCredentials(const std::string& user, const std::string& password);
  // A further file of trusted certificates beside the system's roots ("" none).
  void SetCaFile(const std::string& path) { caFile_ = path; }
  void SetLimits(const Pop3Limits& limits) { limits_ = limits; }
  // Host names taken to given addresses without asking the name servers,
  // each as "host:port:address" (a test's loopback server under a name).
  void SetResolve(std::vector<std::string> entries) { resolve_ = std::move(entries); }
  // A flag that ends the command waiting at once when an event of the wait
  // sets it (a Cancel button); a command asked for once it is set is not
  // sent. The connection of a command ended so is lost. Null: none.
  void SetCancelFlag(const bool* flag) { cancel_ = flag; }

  Pop3Reply List();
  Pop3Reply Uidl();
  // The header of message i ("TOP i 0").
  Pop3Reply Top(int i);
  // Message i. ok only when the message came whole: the answer ended and the
  // connection still stood after it (a NOOP on it needed no new connection).
  Pop3Reply Retr(int i);
  // Sends QUIT and closes the connection. The answer is waited for as any
  // other (events run, the time-out and the cancel flag end the wait); a
  // cancel set before still lets QUIT go out.
  void Close();

  // New connections made by this session so far: 1, and one more after each
  // -ERR answer (libcurl closes the connection then).
  long connections() const { return connections_; }

 private:
  struct Handles;
  // closing: the QUIT of Close(), sent even when the cancel flag is set.
  Pop3Reply Run(const std::string& request, const std::string& path, bool body, bool closing = false);
  std::unique_ptr<Handles> h_;
  std::string host_;
  int port_ = 110;
  int tlsPort_ = 995;
  std::string user_, password_, caFile_;
  std::vector<std::string> resolve_;
  Pop3Limits limits_;
  const bool* cancel_ = nullptr;
  long connections_ = 0;
  bool broken_ = false;
  bool refusedLast_ = false;
  int socket_ = -1;  // the socket of the connection while libcurl holds it open
};

}  // namespace platform
