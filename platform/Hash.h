// FNV-1a: the short hashes that tell long names and stored keys apart. The
// values are kept in file names and in the settings file, so they never
// change.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

inline std::uint32_t Fnv1a32(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (const unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

inline std::uint64_t Fnv1a64(std::string_view s) {
  std::uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace platform
