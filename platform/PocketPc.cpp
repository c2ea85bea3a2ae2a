#include "platform/PocketPc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

namespace platform {

namespace {

// The parts of a device path, split at single-byte "\" and "/" only (a
// double-byte character's trail byte may be "\"); empty parts dropped. The
// last part is kept even when empty, so that a path ending in "\" names no file.
std::vector<std::string> SplitDevicePath(const std::string& sjis) {
  std::vector<std::string> parts(1);
  ForEachSjisChar(sjis, [&](std::size_t i, std::size_t n) {
    const char c = sjis[i];
    if (n == 1 && (c == '\\' || c == '/')) {
      if (!parts.back().empty()) parts.emplace_back();
      return;
    }
    parts.back().append(sjis, i, n);
  });
  return parts;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiToLower(a[i]) != AsciiToLower(b[i]))
      return false;
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of folder named name (an exact match first, then one that differs
// only in letter case) that passes want; empty when none does. listed is
// false when the folder had to be listed and could not be, whole (errno
// tells why): whether such an entry is there is then not known.
template <class Want>
std::string FindEntry(const std::string& folder, const std::string& name, Want want, bool& listed) {
  listed = true;
  const std::string exact = JoinPath(folder, name);
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return want(exact) ? exact : std::string();
  std::string found;
  listed = ListFolder(folder, [&](const char* entry) {
    if (SameNoCase(entry, name) && want(JoinPath(folder, entry))) found = JoinPath(folder, entry);
    return found.empty();
  });
  if (!listed) found.clear();
  return found;
}

bool ValidPart(const std::string& utf8) {
  return !utf8.empty() && utf8 != "." && utf8 != ".." && utf8.find('\0') == std::string::npos;
}

}  // namespace

std::string ResolvePocketPcPath(const std::string& root, const std::string& devicePathSjis, int* listingError) {
  if (listingError) *listingError = 0;
  const std::vector<std::string> parts = SplitDevicePath(devicePathSjis);
  std::string folder = root;
  bool listed = true;
  const auto unlisted = [&] {
    if (listingError) *listingError = errno ? errno : EIO;
    return std::string();
  };
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string part = SjisToUtf8(parts[k]);
    if (!ValidPart(part)) return {};
    if (k + 1 < parts.size()) {
      folder = FindEntry(folder, part, IsFolder, listed);
      if (!listed) return unlisted();
      if (folder.empty()) return {};
      continue;
    }
    const std::string existing = FindEntry(folder, part, [](const std::string& p) { return !IsFolder(p); }, listed);
    // A file of that name in other letter case may be there unlisted: a new
    // one beside it would give the device two files of one name.
    if (!listed) return unlisted();
    if (!existing.empty()) return existing;
    struct stat st {};
    if (::lstat(JoinPath(folder, part).c_str(), &st) == 0) return {};  // a folder of that name
    return JoinPath(folder, part);
  }
  return {};
}

bool PocketPcLink::Load(const std::string& workDir) {
  root_ = JoinPath(workDir, "PocketPC");
  struct stat st {};
  return ::lstat(root_.c_str(), &st) == 0;
}

int PocketPcLink::RapiInit() {
  connected_ = false;
  if (!IsFolder(root_) || ::access(root_.c_str(), W_OK | X_OK) != 0) {
    lastError_ = errno ? errno : ENOTDIR;
    return -1;
  }
  connected_ = true;
  lastError_ = 0;
  return 0;
}

bool PocketPcLink::WriteDeviceFile(const std::string& devicePathSjis, std::string_view data) {
  if (!connected_) return false;
  int listingError = 0;
  const std::string target = ResolvePocketPcPath(root_, devicePathSjis, &listingError);
  if (target.empty()) {
    // A folder that could not be listed says why; a path that names nothing
    // there is not found.
    lastError_ = listingError ? listingError : ENOENT;
    return false;
  }
  // Through a temporary file beside it, renamed into place.
  errno = 0;
  if (WriteFileAtomic(target, data, 0644)) return true;
  lastError_ = errno ? errno : EIO;
  return false;
}

}  // namespace platform
