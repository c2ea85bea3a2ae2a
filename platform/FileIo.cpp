#include "platform/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/Sjis.h"

namespace platform {

namespace {
// Reads fd (open on a file whose size st gives) to its end and closes it.
// The bytes go straight into the text. A file of known size is asked for one
// byte more than it holds: a read that comes back short once that size is
// reached has met the end, with no further call to find it; a file that grew
// meanwhile, or one whose size is not told (those under /proc), is read on
// until a read gives nothing.
// Storage given back for the next read (see KeepForNextRead), of this thread.
std::string& SpareStorage() {
  thread_local std::string spare;
  return spare;
}

std::optional<std::string> ReadToEnd(int fd, const struct stat& st) {
  const std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  const std::size_t first = size > 0 ? size + 1 : 4096;
  std::string data;
  // Storage given back that holds the file without a move and is not far
  // larger than it: only what lies past its own length is cleared for the read.
  std::string& spare = SpareStorage();
  if (spare.capacity() >= first && spare.capacity() <= 2 * first) data.swap(spare);
  data.resize(first);
  std::size_t have = 0;
  for (;;) {
    if (have == data.size()) data.resize(2 * data.size());
    const std::size_t want = data.size() - have;
    const ssize_t n = ::read(fd, data.data() + have, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return std::nullopt;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
    if (size > 0 && have >= size && static_cast<std::size_t>(n) < want) break;
  }
  ::close(fd);
  data.resize(have);
  return data;
}
}  // namespace

void KeepForNextRead(std::string&& storage) { SpareStorage() = std::move(storage); }

std::optional<std::string> ReadWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return ReadToEnd(fd, st);
}

std::optional<std::string> ReadRegularFile(const std::string& path) {
  // Not blocking: a pipe of that name opens at once, to be refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOTDIR) errno = ENOENT;
    return std::nullopt;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = ENOENT;
    return std::nullopt;
  }
  return ReadToEnd(fd, st);
}

std::string FileIdentity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // A file system that keeps whole seconds (FAT, older ext formats, some
  // network shares) gives a write within the same second, of the same size,
  // the same times: such a file has no identity to tell it by.
  if (st.st_mtim.tv_nsec == 0) return {};
  char buf[160];
  std::snprintf(buf, sizeof buf, "%llu:%llu:%lld:%lld.%09ld:%lld.%09ld", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, static_cast<long long>(st.st_ctim.tv_sec),
                st.st_ctim.tv_nsec);
  return buf;
}

void FailWritesPastFileSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

namespace {
constexpr std::string_view kTempPrefix = ".fv", kTempSuffix = ".tmp";

// The salt in this process's temporary names, which tells them from those of
// an earlier process that had the same id.
unsigned TempSalt() {
  static const unsigned salt = std::random_device{}() % 100000;
  return salt;
}

// Reads a run of 1 to 9 digits at text[at]; false when there is none or it is longer.
bool ReadNumber(std::string_view text, std::size_t& at, unsigned long& value) {
  const std::size_t from = at;
  value = 0;
  while (at < text.size() && at - from < 10 && text[at] >= '0' && text[at] <= '9')
    value = value * 10 + static_cast<unsigned long>(text[at++] - '0');
  return at > from && at - from <= 9;
}
}  // namespace

namespace {
// Tries make on new temporary names beside path until one is free; tmp gets
// the name of the last try.
template <class Make>
int OnTempNameBeside(const std::string& path, std::string& tmp, Make make) {
  static std::atomic<unsigned> counter{0};
  const unsigned salt = TempSalt();
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A short name of its own, so that a file whose name is near the limit of
    // its file system still gets a temporary file beside it.
    tmp = folder + ".fv" + std::to_string(::getpid()) + "-" + std::to_string(salt) + "-" +
          std::to_string(counter++) + ".tmp";
    const int result = make(tmp);
    if (result >= 0 || errno != EEXIST) return result;
  }
  return -1;
}
}  // namespace

int CreateTempBeside(const std::string& path, std::string& tmp, unsigned mode) {
  return OnTempNameBeside(path, tmp, [mode](const std::string& name) {
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  });
}

bool LinkTempBeside(const std::string& path, std::string& tmp) {
  return OnTempNameBeside(path, tmp, [&path](const std::string& name) {
           return ::link(path.c_str(), name.c_str());
         }) == 0;
}

KeptFile::KeptFile(const std::string& path) : path_(path) {
  if (!IsRegularFile(path) || !LinkTempBeside(path, kept_)) kept_.clear();
}

KeptFile::~KeptFile() {
  if (!kept_.empty()) ::unlink(kept_.c_str());
}

void KeptFile::Restore() {
  if (kept_.empty()) return;
  // A rewrite that failed left path as the held file: a rename of one name
  // of a file onto another does nothing, and the second name would stay.
  struct stat held {}, now {};
  if (::stat(kept_.c_str(), &held) == 0 && ::stat(path_.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
      held.st_ino == now.st_ino)
    return;  // the destructor removes the second name
  if (::rename(kept_.c_str(), path_.c_str()) == 0) kept_.clear();
}

bool ParseTempBesideName(std::string_view name, long& pid, unsigned& salt) {
  if (name.size() <= kTempPrefix.size() + kTempSuffix.size() || name.substr(0, kTempPrefix.size()) != kTempPrefix ||
      name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
    return false;
  const std::string_view middle = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
  std::size_t at = 0;
  unsigned long id = 0, s = 0, n = 0;
  if (!ReadNumber(middle, at, id) || at >= middle.size() || middle[at++] != '-') return false;
  if (!ReadNumber(middle, at, s) || at >= middle.size() || middle[at++] != '-') return false;
  if (!ReadNumber(middle, at, n) || at != middle.size() || id == 0) return false;
  pid = static_cast<long>(id);
  salt = static_cast<unsigned>(s);
  return true;
}

namespace {

// When the system started, in seconds of the clock; 0 when it cannot be told.
long long BootTime() {
  const auto stat = ReadWholeFile("/proc/stat");
  if (!stat) return 0;
  const std::size_t at = stat->find("\nbtime ");
  return at == std::string::npos ? 0 : std::atoll(stat->c_str() + at + 7);
}

// The path of the program that process pid runs; empty when it cannot be read.
std::string ProgramOf(long pid) {
  char buf[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

int RemoveStaleTempFiles(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  long long boot = -1;
  const std::string self = ProgramOf(static_cast<long>(::getpid()));
  while (const dirent* e = ::readdir(d)) {
    long pid = 0;
    unsigned salt = 0;
    if (!ParseTempBesideName(e->d_name, pid, salt)) continue;
    // This process's own files are in use, and another process's as long as
    // it lives; one of this id with another salt is from an earlier process.
    bool gone = false;
    if (pid == static_cast<long>(::getpid()))
      gone = salt != TempSalt();
    else
      gone = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    // A file last written before the system started was left by a run that
    // the machine's stop cut short, although its process id has since been
    // given to another program (ids start again at every start of the
    // system). A process of this program keeps its files all the same.
    if (!gone && pid != static_cast<long>(::getpid())) {
      if (boot < 0) boot = BootTime();
      struct stat st {};
      const std::string path = JoinPath(folder, e->d_name);
      gone = boot > 0 && ::lstat(path.c_str(), &st) == 0 && st.st_mtime < boot &&
             (self.empty() || ProgramOf(pid) != self);
    }
    if (gone) stale.emplace_back(e->d_name);
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& name : stale) {
    const std::string path = JoinPath(folder, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

bool WriteFileReplacing(const std::string& path, std::string_view data) {
  struct stat st {};
  bool writtenOver = false, sizeKnown = false;
  // Most often the name is free (the work folders are emptied at exit) or a
  // plain file this program wrote before: one open tells both, without a
  // look-up of the name first. It follows no link, waits on no pipe and takes
  // no terminal; whatever else stands under the name goes the long way below.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd >= 0) {
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
      writtenOver = sizeKnown = true;
    } else {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0 && ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    // A plain file of one name only is written over in place; a link, or a
    // file with other names, goes first so that nothing is written through.
    if (S_ISREG(st.st_mode) && st.st_nlink == 1) fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      writtenOver = true;
      sizeKnown = ::fstat(fd, &st) == 0;
    } else {
      ::unlink(path.c_str());
    }
  }
  if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A file written over is cut to its new length after the write, not
  // emptied before it: an emptied file is flushed to disk when it is closed.
  // One that was no longer than the data is as long as the data after the
  // write (its length is taken from the file opened).
  const bool cut = writtenOver && (!sizeKnown || static_cast<std::size_t>(st.st_size) > data.size());
  bool ok = WriteAll(fd, data) && (!cut || ::ftruncate(fd, static_cast<off_t>(data.size())) == 0);
  const int saved = errno;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(path.c_str());
    errno = saved;
  }
  return ok;
}

namespace {

struct PendingFlushes {
  int depth = 0;
  std::vector<std::string> folders;  // one folder per file system
  std::vector<dev_t> devices;
};

PendingFlushes& Pending() {
  static PendingFlushes pending;
  return pending;
}

// Renames the written temporary file tmp to path, keeping the permission of
// a file that is already there.
bool RenameIntoPlace(const std::string& tmp, const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) ::chmod(tmp.c_str(), st.st_mode & 07777);
  return ::rename(tmp.c_str(), path.c_str()) == 0;
}

// Writes what fill writes into a new temporary file beside path (its name in
// tmp), flushed and closed. False, with errno set by the first failure and no
// file left, when any of that fails.
bool WriteBeside(const std::string& path, const std::function<bool(int fd)>& fill, unsigned mode, bool document,
                 std::string& tmp) {
  int fd = CreateTempBeside(path, tmp, mode);
  if (fd < 0) return false;
  bool ok = false;
  try {
    ok = fill(fd);
  } catch (...) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  // The first failure's errno is the one kept for the caller to tell.
  int err = ok ? 0 : errno;
  if (ok && !(document ? FlushDocument(fd, path) : ::fsync(fd) == 0)) ok = false, err = errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (!ok) {
    ::unlink(tmp.c_str());
    errno = err;
  }
  return ok;
}

bool WriteAtomic(const std::string& path, const std::function<bool(int fd)>& fill, unsigned mode, bool document) {
  std::string tmp;
  if (!WriteBeside(path, fill, mode, document, tmp)) return false;
  if (RenameIntoPlace(tmp, path)) return true;
  const int err = errno;
  ::unlink(tmp.c_str());
  errno = err;
  return false;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view data, unsigned mode) {
  return WriteAtomic(path, [data](int fd) { return WriteAll(fd, data); }, mode, false);
}

bool WriteFileAtomicWith(const std::string& path, const std::function<bool(int fd)>& fill, unsigned mode) {
  return WriteAtomic(path, fill, mode, false);
}

bool WriteDocumentAtomic(const std::string& path, std::string_view data) {
  return WriteAtomic(path, [data](int fd) { return WriteAll(fd, data); }, 0644, true);
}

DocumentWrite::~DocumentWrite() {
  if (fd_ >= 0) ::close(fd_);
  if (!tmp_.empty()) ::unlink(tmp_.c_str());
}

bool DocumentWrite::Begin(const std::string& path, std::string_view data) {
  path_ = path;
  fd_ = CreateTempBeside(path, tmp_);
  if (fd_ < 0) {
    tmp_.clear();
    return false;
  }
  if (!WriteAll(fd_, data)) return false;
  // Only a start: Finish's flush waits for what is still on its way.
  ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  return true;
}

bool DocumentWrite::Finish() {
  if (fd_ < 0) return false;
  bool ok = FlushDocument(fd_, path_);
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  if (!ok || !RenameIntoPlace(tmp_, path_)) return false;
  tmp_.clear();
  return true;
}

StagedDocuments::~StagedDocuments() {
  for (const auto& [tmp, path] : staged_) ::unlink(tmp.c_str());
}

bool StagedDocuments::Add(const std::string& path, std::string_view data) {
  std::string tmp;
  if (!WriteBeside(path, [data](int fd) { return WriteAll(fd, data); }, 0644, true, tmp)) return false;
  staged_.emplace_back(std::move(tmp), path);
  return true;
}

bool StagedDocuments::Commit() {
  std::size_t done = 0;
  for (; done < staged_.size(); ++done) {
    if (RenameIntoPlace(staged_[done].first, staged_[done].second)) continue;
    const int err = errno;
    failed_ = staged_[done].second;
    staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(done));
    errno = err;
    return false;
  }
  staged_.clear();
  return true;
}

bool FlushDocument(int fd, const std::string& path) {
  PendingFlushes& p = Pending();
  struct stat st {};
  if (p.depth == 0 || ::fstat(fd, &st) != 0) return ::fsync(fd) == 0;
  if (std::find(p.devices.begin(), p.devices.end(), st.st_dev) == p.devices.end()) {
    p.devices.push_back(st.st_dev);
    p.folders.push_back(FolderOf(path));
  }
  return true;
}

FlushBatch::FlushBatch() { ++Pending().depth; }

FlushBatch::~FlushBatch() {
  PendingFlushes& p = Pending();
  if (--p.depth > 0) return;
  for (const std::string& folder : p.folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    ::syncfs(fd);
    ::close(fd);
  }
  p.folders.clear();
  p.devices.clear();
}

bool AppendToFile(const std::string& path, std::string_view data) {
  struct stat before {};
  const bool existed = ::stat(path.c_str(), &before) == 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && WriteAll(fd, data);
  const int err = errno;
  // A write cut short (a full disk) leaves no part of data: the file ends as
  // it ended, or is gone again when this write made it.
  if (!ok && S_ISREG(st.st_mode)) {
    if (!existed && st.st_size == 0)
      ::unlink(path.c_str());
    else
      (void)::ftruncate(fd, st.st_size);
  }
  if (::close(fd) != 0 && ok) ok = false;
  else if (!ok) errno = err;
  return ok;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool FileExists(const std::string& path, struct stat* out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (out) *out = st;
  return true;
}

std::string FollowedLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string target(real);
  std::free(real);
  return target;
}

bool LinkLeadsNowhere(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0;
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // The permission bits count for every user, the superuser too, as the
  // read-only mark of a file does; access() tells for other owners.
  if ((st.st_mode & 0222) == 0) return true;
  return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

bool IsRealFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path, struct stat* out) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (out) *out = st;
  return true;
}

int FileTimeStep(const std::string& path) {
  constexpr long kMsdosMagic = 0x4d44;      // FAT12/16/32, vfat
  constexpr long kExfatMagic = 0x2011BAB0;  // exFAT
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return 1;
  const long type = static_cast<long>(fs.f_type);
  return type == kMsdosMagic || type == kExfatMagic ? 2 : 1;
}

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
  if (folder.empty()) return {};
  const std::string exact = JoinPath(folder, name);
  if (IsRegularFile(exact)) return exact;
  std::string found;
  ListFolder(folder, [&](const char* entry) {
    if (std::strlen(entry) == name.size() && EndsWithNoCase(entry, name) && IsRegularFile(JoinPath(folder, entry)))
      found = JoinPath(folder, entry);
    return found.empty();
  });
  return found;
}

bool ListFolder(const std::string& folder, const std::function<bool(const char* name)>& each) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool whole = true;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      whole = errno == 0;
      break;
    }
    if (!each(e->d_name)) break;
  }
  ::closedir(dir);
  return whole;
}

std::vector<std::string> ListRegularFiles(const std::string& folder, bool followLinks) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  ListFolder(folder, [&](const char* entry) {
    if (entry[0] == '.') return true;
    const std::string path = JoinPath(folder, entry);
    if (followLinks ? FileExists(path) : IsRegularFile(path)) names.emplace_back(entry);
    return true;
  });
  std::sort(names.begin(), names.end());
  return names;
}

bool EndsWithNoCase(std::string_view name, std::string_view ext) {
  if (name.size() < ext.size()) return false;
  std::string_view tail = name.substr(name.size() - ext.size());
  for (std::size_t i = 0; i < ext.size(); ++i)
    if (AsciiToLower(tail[i]) != AsciiToLower(ext[i]))
      return false;
  return true;
}

}  // namespace platform
