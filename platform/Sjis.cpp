#include "platform/Sjis.h"

namespace platform {

namespace {
template <class Map>
std::string MapAscii(std::string_view s, Map map) {
  std::string out(s);
  ForEachSjisChar(s, [&](std::size_t i, std::size_t n) {
    if (n == 1) out[i] = map(out[i]);
  });
  return out;
}
}  // namespace

std::string SjisToLowerAscii(std::string_view s) {
  return MapAscii(s, [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; });
}
std::string SjisToUpperAscii(std::string_view s) {
  return MapAscii(s, [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; });
}

}  // namespace platform
