#pragma once
// The byte structure of UTF-8 text: lead bytes and well-formed sequences.
#include <cstddef>
#include <string_view>

namespace platform {

// The length of the UTF-8 character a byte begins: 1 for ASCII, 2 to 4 for a
// lead byte, 0 for a byte no character begins with.
inline std::size_t Utf8LeadLength(unsigned char c) {
  return c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
}

// Whether the text is well-formed UTF-8 (each lead byte followed by its
// continuation bytes); multibyte, when given, tells whether it holds a
// character past ASCII.
inline bool IsWellFormedUtf8(std::string_view t, bool* multibyte = nullptr) {
  bool wide = false;
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t n = Utf8LeadLength(static_cast<unsigned char>(t[i]));
    if (n == 0 || i + n > t.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
    if (n > 1) wide = true;
    i += n;
  }
  if (multibyte) *multibyte = wide;
  return true;
}

}  // namespace platform
