#include "platform/DiskName.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Hash.h"

namespace platform {

namespace {
constexpr std::size_t kMax = 255;   // bytes of a file name on disk
constexpr std::size_t kHashBytes = 9;  // "~" and eight hex digits

// name cut to leave room for hash and ext, on the start of a UTF-8 character.
std::string CutWithHash(const std::string& name, std::string_view hash, std::string_view ext) {
  std::size_t room = kMax - ext.size() - kHashBytes;
  if (room >= name.size()) return name + std::string(hash) + std::string(ext);
  while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
  return name.substr(0, room) + std::string(hash) + std::string(ext);
}
}  // namespace

std::string DiskFileName(std::string_view sjisName, std::string_view ext) {
  std::string name = SjisToUtf8(sjisName);
  for (char& c : name)
    if (c == '/' || c == '\0') c = '_';
  if (name.empty() || name == "." || name == "..") name = "_";
  // A name that begins with "." would be a hidden file.
  if (name[0] == '.') name[0] = '_';
  if (name.size() + ext.size() <= kMax) return name + std::string(ext);
  char hash[16];
  std::snprintf(hash, sizeof hash, "~%08x", Fnv1a32(sjisName));
  return CutWithHash(name, hash, ext);
}

std::string DiskFileNameOfCutName(std::string_view sjisStem, std::string_view ext) {
  const std::string stem = SjisToUtf8(sjisStem);
  if (stem.size() + ext.size() <= kMax || stem.size() <= kHashBytes || stem[stem.size() - kHashBytes] != '~')
    return DiskFileName(sjisStem, ext);
  const std::string hash = stem.substr(stem.size() - kHashBytes);
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  for (std::size_t i = 1; i < hash.size(); ++i)
    if (!hex(hash[i])) return DiskFileName(sjisStem, ext);
  return CutWithHash(stem.substr(0, stem.size() - kHashBytes), hash, ext);
}

std::string DiskPathToSjis(std::string_view path, std::size_t* unmapped) {
  // "/" is a byte of its own in UTF-8 and in Shift_JIS alike (never the
  // second byte of a pair), so the names are found by it in either.
  std::string out;
  std::size_t lost = 0;
  for (std::size_t pos = 0;;) {
    const std::size_t slash = path.find('/', pos);
    std::size_t one = 0;
    out += FileNameToSjis(path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos), &one);
    lost += one;
    if (slash == std::string_view::npos) break;
    out += '/';
    pos = slash + 1;
  }
  if (unmapped) *unmapped = lost;
  return out;
}

std::string SjisPathToDisk(std::string_view sjis) {
  std::string plain = SjisToUtf8(sjis);
  struct stat st {};
  if (plain.empty() || ::lstat(plain.c_str(), &st) == 0) return plain;
  std::string out = sjis.starts_with('/') ? "/" : "";
  for (std::size_t pos = 0; pos <= sjis.size();) {
    std::size_t slash = sjis.find('/', pos);
    if (slash == std::string_view::npos) slash = sjis.size();
    const std::string_view name = sjis.substr(pos, slash - pos);
    pos = slash + 1;
    if (name.empty()) continue;
    std::string next = JoinPath(out, SjisToUtf8(name));
    if (::lstat(next.c_str(), &st) != 0) {
      DIR* dir = ::opendir(out.empty() ? "." : out.c_str());
      if (!dir) return plain;
      bool found = false;
      while (const dirent* e = ::readdir(dir)) {
        // An entry with a character Shift_JIS has not reads with "?" in its
        // place, as a kept "?" does: it is no name kept so.
        std::size_t lost = 0;
        if (FileNameToSjis(e->d_name, &lost) == name && lost == 0) {
          next = JoinPath(out, e->d_name);
          found = true;
          break;
        }
      }
      ::closedir(dir);
      if (!found) return plain;
    }
    out = std::move(next);
  }
  return out;
}

}  // namespace platform
