// Dial-up networking on pppd: the network links the system lists, the peers
// of the phone book (the files of /etc/ppp/peers), the pppd behind a link
// (its pid file) and the commands pon and poff, found on PATH and started
// without a shell, each argument one entry of the argument vector.
#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// One network interface as the system lists it.
struct NetLink {
  std::string name;        // "ppp0", "eth0"
  unsigned index = 0;      // the interface index (never 0)
  bool up = false;
  bool loopback = false;
  bool pointToPoint = false;
  bool hasAddress = false;  // an IPv4 or IPv6 address
};

// The interfaces in the order the system lists them.
std::vector<NetLink> ListNetLinks();
// Replaces the system's list (tests); an empty function restores it.
void SetNetLinkSource(std::function<std::vector<NetLink>()> source);

// A link of pppd (its interface name begins with "ppp").
bool IsPppLink(const NetLink& link);
// A ppp link that is up with an address and point-to-point.
bool IsConnectedPppLink(const NetLink& link);

// The phone book's folder, "/etc/ppp/peers" unless set (tests); an empty
// folder restores it.
const std::string& PppPeersFolder();
void SetPppPeersFolder(const std::string& folder);
// The folder of pppd's pid files, "/var/run" unless set (tests).
const std::string& PppRunFolder();
void SetPppRunFolder(const std::string& folder);

// The peers: the names of the files of the peers folder (symbolic links to
// files count), in name order. Names that begin with "." or "-" (an option to
// pon) are left out; empty when the folder cannot be read.
std::vector<std::string> ListPppPeers();
// True when name is one of ListPppPeers.
bool IsPppPeer(const std::string& name);

// The path of an executable file named command in a folder of PATH; empty
// when there is none.
std::string FindOnPath(const std::string& command);

// The pppd of a link, read from its pid file ("<link>.pid", or "ppp-NAME.pid"
// whose second line names the link) and its command line: its process id
// (0 when unknown) and the peer it was called with ("call NAME"; empty when
// none, or when NAME is not a peer of the phone book).
struct PppProcess {
  pid_t pid = 0;
  std::string peer;
};
PppProcess FindPppProcess(const std::string& linkName);

// The peer this program dialled for a link, remembered when the link came up
// and forgotten when it is hung up (an empty peer forgets it).
void RememberDialledPeer(const std::string& linkName, const std::string& peer);
std::string DialledPeer(const std::string& linkName);

// A command started without a shell: stdin from /dev/null, stdout and stderr
// into a temporary file, no other descriptor inherited. One that still runs
// when the object goes is left running (pppd may stay in its place) and is
// reaped by a later command.
class ChildCommand {
 public:
  ChildCommand() = default;
  ~ChildCommand();
  ChildCommand(const ChildCommand&) = delete;
  ChildCommand& operator=(const ChildCommand&) = delete;
  // Starts path with args; false when it could not be started.
  bool Start(const std::string& path, const std::vector<std::string>& args);
  // True once it has ended (polls without blocking).
  bool Finished();
  // Its exit code once finished (128 + the signal when killed).
  int ExitCode() const { return exitCode_; }
  // What it wrote, at most a few kilobytes.
  std::string Output() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  int outFd_ = -1;
  bool done_ = false;
  int exitCode_ = -1;
};

// Runs poff for peer and leaves it to finish; false when there is no poff or
// it could not be started.
bool RunPoff(const std::string& peer);
// Reaps the commands left running that have ended since.
void ReapEndedCommands();

}  // namespace platform
