#include "platform/DiskName.h"

#include <cstdint>
#include <cstdio>

#include "platform/Codec.h"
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

}  // namespace platform
