/*
 * Reads the system's network interfaces and pppd's peer and pid files, and starts helper commands
 * without a shell. Interface lists come from getifaddrs merged by name, or from a function that
 * tests set. The peers folder and the pid-file folder are process-wide settings that fall back to
 * the system paths when empty. A link's pppd is found through its pid file, checked against /proc,
 * and its command line gives the peer. ChildCommand spawns into an unlinked temporary file; a
 * command still running when its object goes is kept in a process-wide list that each later Start,
 * and ReapEndedCommands, polls until it ends.
 */
#include "platform/PppLinks.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/FileIo.h"

// The environment handed unchanged to each spawned command.
extern char** environ;

namespace platform {

namespace {

// Empty until SetNetLinkSource stores a function; while it is empty, ListNetLinks reads the
// system.
std::function<std::vector<NetLink>()>& LinkSource() {
  static std::function<std::vector<NetLink>()> source;
  return source;
}

// getifaddrs gives one entry per address of an interface, so entries are merged by name in order
// of first appearance and their flags are ORed; a failing getifaddrs gives an empty list.
std::vector<NetLink> SystemLinks() {
  std::vector<NetLink> links;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return links;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_name) continue;
    auto it = std::find_if(links.begin(), links.end(), [&](const NetLink& l) { return l.name == i->ifa_name; });
    if (it == links.end()) {
      NetLink l;
      l.name = i->ifa_name;
      l.index = if_nametoindex(i->ifa_name);
      // A name with no index (the interface went away meanwhile) is left out, which keeps index
      // from ever being 0.
      if (l.index == 0) continue;
      links.push_back(l);
      it = links.end() - 1;
    }
    it->up = it->up || (i->ifa_flags & IFF_UP);
    it->loopback = it->loopback || (i->ifa_flags & IFF_LOOPBACK);
    it->pointToPoint = it->pointToPoint || (i->ifa_flags & IFF_POINTOPOINT);
    // Only IPv4 and IPv6 entries count as an address; entries of other families only add their
    // flags.
    if (i->ifa_addr && (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6))
      it->hasAddress = true;
  }
  freeifaddrs(list);
  return links;
}

std::string& PeersFolderSetting() {
  static std::string folder;
  return folder;
}
std::string& RunFolderSetting() {
  static std::string folder;
  return folder;
}

// Peers dialled by this process, keyed by link name; kept in memory only, so they are gone when
// the process ends.
std::map<std::string, std::string>& DialledPeers() {
  static std::map<std::string, std::string> peers;
  return peers;
}

// Commands that outlived their ChildCommand, reaped when they end.
std::vector<pid_t>& Leftovers() {
  static std::vector<pid_t> pids;
  return pids;
}

// Polls each leftover without blocking; one that has ended is reaped and dropped, and so is one
// for which waitpid reports an error, so the list never keeps a pid that is not a child.
void ReapLeftovers() {
  auto& pids = Leftovers();
  pids.erase(std::remove_if(pids.begin(), pids.end(),
                            [](pid_t pid) {
                              int status = 0;
                              return waitpid(pid, &status, WNOHANG) != 0;  // ended, or not ours any more
                            }),
             pids.end());
}

// A process id from the first line of a pid file; 0 when there is none.
pid_t ParsePid(const std::string& text) {
  // Leading blanks are skipped and at most ten digits are read, so "  1234\nppp0" gives 1234; 0, 1
  // and values above 0x3fffffff give 0.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  long value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 10; ++i, ++digits)
    value = value * 10 + (text[i] - '0');
  if (digits == 0 || value <= 1 || value > 0x3fffffff) return 0;
  return static_cast<pid_t>(value);
}

// The text between the first LF and the next CR or LF: "1234\nppp0\n" gives "ppp0"; text without
// an LF gives "".
std::string SecondLine(const std::string& text) {
  const std::size_t first = text.find('\n');
  if (first == std::string::npos) return {};
  std::size_t end = text.find_first_of("\r\n", first + 1);
  if (end == std::string::npos) end = text.size();
  return text.substr(first + 1, end - first - 1);
}

// The pid file of a link: its own, or a link-named one that names it.
pid_t PidOfLink(const std::string& linkName) {
  const std::string& run = PppRunFolder();
  // A name with '/' would join into another folder, so it gives 0.
  if (linkName.empty() || linkName.find('/') != std::string::npos) return 0;
  // The link's own file comes first; if it is missing or holds no valid pid, the ppp-*.pid files
  // are scanned.
  if (auto text = ReadWholeFile(JoinPath(run, linkName + ".pid"))) {
    if (pid_t pid = ParsePid(*text)) return pid;
  }
  std::error_code ec;
  // An unreadable folder sets ec and yields no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(run, ec)) {
    const std::string name = entry.path().filename().string();
    // Only names of the form ppp-NAME.pid with at least one byte of NAME pass: "ppp-isp.pid" has
    // 11 bytes, "ppp-.pid" only 8.
    if (name.size() <= 8 || name.compare(0, 4, "ppp-") != 0 || name.compare(name.size() - 4, 4, ".pid") != 0)
      continue;
    auto text = ReadWholeFile(entry.path().string());
    if (text && SecondLine(*text) == linkName) {
      if (pid_t pid = ParsePid(*text)) return pid;
    }
  }
  return 0;
}

}  // namespace

std::vector<NetLink> ListNetLinks() { return LinkSource() ? LinkSource()() : SystemLinks(); }

void SetNetLinkSource(std::function<std::vector<NetLink>()> source) { LinkSource() = std::move(source); }

// compare gives non-zero for a name shorter than three bytes, so "pp" is no ppp link.
bool IsPppLink(const NetLink& link) { return link.name.compare(0, 3, "ppp") == 0 && !link.loopback; }

bool IsConnectedPppLink(const NetLink& link) {
  return IsPppLink(link) && link.up && link.hasAddress && link.pointToPoint;
}

const std::string& PppPeersFolder() {
  static const std::string system = "/etc/ppp/peers";
  // The returned reference is the setting itself, so a later SetPppPeersFolder changes what a kept
  // reference reads.
  return PeersFolderSetting().empty() ? system : PeersFolderSetting();
}
void SetPppPeersFolder(const std::string& folder) { PeersFolderSetting() = folder; }

const std::string& PppRunFolder() {
  static const std::string system = "/var/run";
  return RunFolderSetting().empty() ? system : RunFolderSetting();
}
void SetPppRunFolder(const std::string& folder) { RunFolderSetting() = folder; }

std::vector<std::string> ListPppPeers() {
  std::vector<std::string> peers;
  std::error_code ec;
  // An unreadable folder yields no entries, and so an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(PppPeersFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || name[0] == '-') continue;
    std::error_code fileEc;
    if (!std::filesystem::is_regular_file(entry.path(), fileEc)) continue;  // follows a link
    peers.push_back(name);
  }
  // Sorted by byte value, so upper-case names come before lower-case ones.
  std::sort(peers.begin(), peers.end());
  return peers;
}

bool IsPppPeer(const std::string& name) {
  // Rereads the folder on each call, so a peer file added or removed since then counts at once.
  const std::vector<std::string> peers = ListPppPeers();
  return std::find(peers.begin(), peers.end(), name) != peers.end();
}

std::string FindOnPath(const std::string& command) {
  // A name with a slash is not searched for and gives ""; without PATH, a fixed list of three
  // folders is searched.
  if (command.empty() || command.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // The <= lets a trailing colon produce its empty last element: "/usr/bin::/bin" yields
  // "/usr/bin", "" and "/bin", and the loop stops once start passes the end.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;  // the current folder is never searched
    const std::string candidate = JoinPath(dir, command);
    struct stat st {};
    // access checks execute permission for the real user; the first folder in PATH order that
    // holds such a regular file wins.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

PppProcess FindPppProcess(const std::string& linkName) {
  PppProcess result;
  const pid_t pid = PidOfLink(linkName);
  if (pid == 0) return result;
  // A stale pid file may name a process that is no pppd now.
  const std::string proc = "/proc/" + std::to_string(pid);
  // An unreadable comm gives "" and so never matches "pppd".
  std::string comm = ReadWholeFile(proc + "/comm").value_or("");
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
  if (comm != "pppd") return result;
  result.pid = pid;
  const std::string cmdline = ReadWholeFile(proc + "/cmdline").value_or("");
  std::vector<std::string> args;
  // cmdline holds the arguments, each ended by a NUL: "pppd\0call\0isp\0" gives pppd, call and
  // isp, with no empty argument after the last NUL.
  for (std::size_t start = 0; start < cmdline.size();) {
    std::size_t end = cmdline.find('\0', start);
    if (end == std::string::npos) end = cmdline.size();
    args.push_back(cmdline.substr(start, end - start));
    start = end + 1;
  }
  // Only the first "call" followed by a known peer is taken; a call of an unknown name leaves peer
  // empty with pid still set.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "call" && IsPppPeer(args[i + 1])) {
      result.peer = args[i + 1];
      break;
    }
  }
  return result;
}

void RememberDialledPeer(const std::string& linkName, const std::string& peer) {
  if (peer.empty())
    DialledPeers().erase(linkName);
  else
    DialledPeers()[linkName] = peer;
}

std::string DialledPeer(const std::string& linkName) {
  auto it = DialledPeers().find(linkName);
  return it == DialledPeers().end() ? std::string() : it->second;
}

ChildCommand::~ChildCommand() {
  // A child still running is handed to the leftover list for a later ReapLeftovers to collect; it
  // is not killed.
  if (!Finished()) Leftovers().push_back(pid_);
  if (outFd_ >= 0) close(outFd_);
}

bool ChildCommand::Start(const std::string& path, const std::vector<std::string>& args) {
  // Each start first reaps the leftovers that have ended.
  ReapLeftovers();
  // One object runs one command: a second Start fails and the first command's pid stays.
  if (pid_ != 0) return false;
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/folivant-command-XXXXXX";
  // O_CLOEXEC keeps the file out of other spawned children; the dup2 onto 1 and 2 gives this child
  // its own copies without that flag.
  outFd_ = mkostemp(name.data(), O_CLOEXEC);
  if (outFd_ < 0) return false;
  // Unlinked at once: the file lives only as long as the descriptors of this object and of the
  // child.
  unlink(name.c_str());

  std::vector<std::string> argv0{path};
  argv0.insert(argv0.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into argv0's strings, which must outlive posix_spawn; argv[0] is the path itself.
  for (std::string& a : argv0) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd_, 1);
  posix_spawn_file_actions_adddup2(&actions, outFd_, 2);
  // Every descriptor from 3 up is closed in the child, so it inherits only stdin, stdout and
  // stderr.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // On failure pid_ stays 0, so Finished reports true and the destructor keeps nothing.
  if (rc != 0) return false;
  pid_ = pid;
  return true;
}

bool ChildCommand::Finished() {
  // Once the child is reaped its result is kept, since the pid cannot be waited for a second time.
  if (done_ || pid_ == 0) return true;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return false;
  done_ = true;
  // A waitpid error counts as ended with code -1; a command killed by a signal gives 128 plus the
  // signal, so SIGTERM (15) gives 143.
  if (r < 0)
    exitCode_ = -1;
  else if (WIFEXITED(status))
    exitCode_ = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    exitCode_ = 128 + WTERMSIG(status);
  return true;
}

std::string ChildCommand::Output() const {
  if (outFd_ < 0) return {};
  std::string text(4096, '\0');
  // pread at offset 0 leaves the file position shared with the child alone, so the child keeps
  // appending; at most 4096 bytes are read, and a read error gives "".
  const ssize_t n = pread(outFd_, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

void ReapEndedCommands() { ReapLeftovers(); }

bool RunPoff(const std::string& peer) {
  const std::string poff = FindOnPath("poff");
  if (poff.empty()) return false;
  // The command object ends at return, and a poff still running then goes to the leftover list;
  // the result says only that poff started, not how it ended.
  ChildCommand command;
  return command.Start(poff, {peer});
}

}  // namespace platform
