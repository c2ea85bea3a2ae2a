#include "platform/DiskName.h"

#include <cstdint>
#include <cstdio>

#include "platform/Codec.h"

namespace platform {

namespace {
std::uint32_t Fnv1a(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}
}  // namespace

std::string DiskFileName(std::string_view sjisName, std::string_view ext) {
  std::string name = SjisToUtf8(sjisName);
  for (char& c : name)
    if (c == '/' || c == '\0') c = '_';
  if (name.empty() || name == "." || name == "..") name = "_";
  // A name that begins with "." would be a hidden file.
  if (name[0] == '.') name[0] = '_';
  constexpr std::size_t kMax = 255;
  if (name.size() + ext.size() <= kMax) return name + std::string(ext);
  char hash[16];
  std::snprintf(hash, sizeof hash, "~%08x", Fnv1a(sjisName));
  std::size_t room = kMax - ext.size() - 9;
  // Step back to the start of a UTF-8 character.
  while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
  return name.substr(0, room) + hash + std::string(ext);
}

}  // namespace platform
