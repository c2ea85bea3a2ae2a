#pragma once
// The byte structure of UTF-8 text: lead bytes and well-formed sequences.
#include <cstddef>
#include <cstdint>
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

// What a code point is to the character it follows. A variation selector
// only chooses the glyph of the character before it; a combining mark (a
// voiced-sound mark written apart, an accent, an emoji's skin tone or tag, a
// keycap) is part of that character; a zero-width joiner ties the character
// after it to the one before (an emoji of several people). Format characters
// (a byte order mark, zero-width spaces, direction marks, a soft hyphen) show
// nothing of their own.
enum class Utf8Joining { None, Selector, Mark, Joiner, Format };
inline Utf8Joining JoiningOf(std::uint32_t cp) {
  if (cp < 0xAD) return Utf8Joining::None;
  if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF)) return Utf8Joining::Selector;
  if ((cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
      (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x3099 || cp == 0x309A ||
      (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F))
    return Utf8Joining::Mark;
  if (cp == 0x200D) return Utf8Joining::Joiner;
  if (cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
      (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF)
    return Utf8Joining::Format;
  return Utf8Joining::None;
}

// A regional indicator letter: two of them make one flag.
inline bool IsRegionalIndicator(std::uint32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

// The code point of the well-formed UTF-8 character at t[i] and its length;
// 0 when no whole character starts there.
inline std::size_t Utf8CodePointAt(std::string_view t, std::size_t i, std::uint32_t& cp) {
  if (i >= t.size()) return 0;
  const auto c = static_cast<unsigned char>(t[i]);
  const std::size_t n = Utf8LeadLength(c);
  if (n == 0 || i + n > t.size()) return 0;
  std::uint32_t v = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(t[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b & 0x3Fu);
  }
  cp = v;
  return n;
}

// Writes the UTF-8 bytes of cp to out (room for 4); their count, 0 for a
// value past U+10FFFF.
inline std::size_t EncodeUtf8(char32_t cp, char* out) {
  std::size_t n = 0;
  if (cp < 0x80) {
    out[n++] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    out[n++] = static_cast<char>(0xC0 | cp >> 6);
    out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out[n++] = static_cast<char>(0xE0 | cp >> 12);
    out[n++] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out[n++] = static_cast<char>(0xF0 | cp >> 18);
    out[n++] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out[n++] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return n;
}

}  // namespace platform
