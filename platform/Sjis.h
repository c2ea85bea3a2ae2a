// Shift_JIS (CP932) character walking. Every scan, cut and replace on document
// text steps over whole characters through these helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

// The letter case of ASCII letters alone, the same under every locale. The C
// library's tolower and toupper follow the locale: a Turkish one leaves 'I'
// and 'i' as they are (their other cases are not ASCII), a single-byte
// Western one changes bytes of Japanese text.
inline char AsciiToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char AsciiToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

inline bool IsSjisLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
inline bool IsSjisTrail(unsigned char c) {
  return c >= 0x40 && c <= 0xFC && c != 0x7F;
}
inline bool IsSjisPair(unsigned char lead, unsigned char trail) {
  return IsSjisLead(lead) && IsSjisTrail(trail);
}

// Length in bytes (1 or 2) of the character that starts at byte i of s.
inline std::size_t SjisCharLen(std::string_view s, std::size_t i) {
  if (i + 1 < s.size() && IsSjisPair(static_cast<unsigned char>(s[i]),
                                     static_cast<unsigned char>(s[i + 1])))
    return 2;
  return 1;
}

// The end of the run of bytes below 0x80 that starts at from (s.size() when
// it runs to the end). Such bytes are single-byte characters that begin no
// pair: long ASCII runs are stepped over eight bytes at a time.
inline std::size_t AsciiRunEnd(std::string_view s, std::size_t from) {
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t i = from;
  for (std::uint64_t w; i + 8 <= s.size(); i += 8) {
    std::memcpy(&w, s.data() + i, 8);
    if (w & kHighs) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

// The same for printable ASCII (0x20-0x7E): no control byte, no DEL.
inline std::size_t PrintableAsciiRunEnd(std::string_view s, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  std::size_t i = from;
  for (std::uint64_t w; i + 8 <= s.size(); i += 8) {
    std::memcpy(&w, s.data() + i, 8);
    // No top bit; none below 0x20 (the borrow of the subtraction shows the
    // lowest such byte); none 0x7F (the only byte the addition carries into
    // the top bit when no top bit is set).
    if ((w & kHighs) || ((w - 0x20 * kOnes) & ~w & kHighs) || ((w + kOnes) & kHighs)) break;
  }
  while (i < s.size() && s[i] >= 0x20 && s[i] < 0x7F) ++i;
  return i;
}

// Calls f(position, length) for every character of s, in order.
template <class F>
void ForEachSjisChar(std::string_view s, F&& f) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = SjisCharLen(s, i);
    f(i, n);
    i += n;
  }
}

// First occurrence of needle in s at or after boundary (a character's start)
// that starts on a character boundary; npos when absent or when needle is
// empty. Candidates are found with a plain byte search; the character walk
// only runs up to each candidate, over runs of single-byte characters several
// bytes at a time, so a text without the needle costs one search.
inline std::size_t SjisFindFromBoundary(std::string_view s, std::string_view needle, std::size_t boundary) {
  if (needle.empty()) return std::string_view::npos;
  std::size_t b = boundary;
  for (std::size_t p = s.find(needle, b); p != std::string_view::npos; p = s.find(needle, b)) {
    // Walk from b to the candidate: it is a match when the walk lands on it.
    while (b < p) {
      b = AsciiRunEnd(s.substr(0, p), b);
      if (b < p) b += SjisCharLen(s, b);
    }
    if (b == p) return p;  // else it starts inside a double-byte character
  }
  return std::string_view::npos;
}

// First occurrence of needle in s at or after byte `from` that starts on a
// character boundary; npos when absent or when needle is empty.
inline std::size_t SjisFind(std::string_view s, std::string_view needle,
                            std::size_t from = 0) {
  std::size_t i = 0;
  while (i < from && i < s.size()) i += SjisCharLen(s, i);
  return SjisFindFromBoundary(s, needle, i);
}

// Replaces every boundary-aligned occurrence of from with to; the text after
// a replaced occurrence is read from its end on.
inline std::string SjisReplaceAll(std::string_view s, std::string_view from,
                                  std::string_view to) {
  std::size_t p = SjisFindFromBoundary(s, from, 0);
  if (p == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t copied = 0;  // bytes of s already in out
  for (; p != std::string_view::npos; p = SjisFindFromBoundary(s, from, copied)) {
    out.append(s.substr(copied, p - copied));
    out.append(to);
    copied = p + from.size();
  }
  out.append(s.substr(copied));
  return out;
}

// The longest head of s of at most maxBytes bytes that ends on a character
// boundary (a double-byte character that would be cut in half is left out).
inline std::string_view SjisHead(std::string_view s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  std::size_t end = 0;
  while (end < s.size()) {
    const std::size_t n = SjisCharLen(s, end);
    if (end + n > maxBytes) break;
    end += n;
  }
  return s.substr(0, end);
}

// ASCII-only case changes that leave double-byte characters alone.
std::string SjisToLowerAscii(std::string_view s);
std::string SjisToUpperAscii(std::string_view s);

// One ASCII letter in lower case; any other byte unchanged.
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// s begins with prefix, ASCII letters in either case (byte by byte, as a tag
// or scheme name is matched).
constexpr bool BeginsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(s[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

}  // namespace platform
