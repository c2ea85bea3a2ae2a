// Byte-form matching shared by the HTML functions. Every form these functions
// look for begins with a byte below 0x40 ('<', '&', '.', '-', '?'), which is
// never a Shift_JIS trail byte, so a match found by scanning bytes always
// starts on a character boundary.
#pragma once
#include <cstddef>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace html_scan {

constexpr std::size_t npos = std::string_view::npos;

// The text up to its first NUL byte.
inline std::string_view UpToNul(std::string_view s) {
  std::size_t n = s.find('\0');
  return n == npos ? s : s.substr(0, n);
}

// True when `form` stands at byte i of s. Upper-case letters of the form match
// either case; every other byte must be equal.
inline bool FormAt(std::string_view s, std::size_t i, std::string_view form) {
  if (i > s.size() || s.size() - i < form.size()) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data() + i);
  for (std::size_t k = 0; k < form.size(); ++k) {
    unsigned char f = static_cast<unsigned char>(form[k]);
    unsigned char c = p[k];
    if (f >= 'A' && f <= 'Z') {
      if ((c & 0xDF) != f) return false;
    } else if (c != f) {
      return false;
    }
  }
  return true;
}

// Next position at or after `from` of byte c; npos when absent. Tags and
// lines are short: the first sixteen bytes are tested here before the
// library's search is called for the rest.
inline std::size_t FindByte(std::string_view s, std::size_t from, char c) {
  if (from >= s.size()) return npos;
#if defined(__SSE2__)
  if (s.size() - from >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + from));
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(c))));
    if (hits != 0) return from + static_cast<std::size_t>(__builtin_ctz(hits));
    from += 16;
    if (from == s.size()) return npos;
  }
#endif
  const void* p = std::memchr(s.data() + from, c, s.size() - from);
  return p ? static_cast<std::size_t>(static_cast<const char*>(p) - s.data()) : npos;
}

// Next position at or after `from` where the first bytes of form stand (two,
// or three when it has them), a letter of the form in either case; npos when
// absent. Pages hold a '<' every few bytes: sixteen positions are tested at
// once instead of stopping at each '<'.
inline std::size_t FindFormStart(std::string_view s, std::size_t from, std::string_view form) {
  const std::size_t n = s.size();
  const std::size_t width = form.size() >= 3 ? 3 : 2;
  if (from >= n || n - from < width) return npos;
  const auto masked = [&](std::size_t k) {
    const char f = form[k];
    return std::pair<char, unsigned char>(f, f >= 'A' && f <= 'Z' ? 0xDF : 0xFF);
  };
  const auto [a, maskA] = masked(0);
  const auto [b, maskB] = masked(1);
  const auto [c, maskC] = width == 3 ? masked(2) : std::pair<char, unsigned char>(0, 0);
  const char* const p = s.data();
  std::size_t i = from;
#if defined(__SSE2__)
  const auto same = [](const char* at, char f, unsigned char mask) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_cmpeq_epi8(_mm_and_si128(x, _mm_set1_epi8(static_cast<char>(mask))), _mm_set1_epi8(f));
  };
  for (; i + 18 <= n; i += 16) {
    // Most blocks lack the first byte: the other two are compared only where
    // it stands.
    const __m128i firsts = same(p + i, a, maskA);
    if (_mm_movemask_epi8(firsts) == 0) continue;
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_and_si128(firsts, same(p + i + 1, b, maskB)), same(p + i + 2, c, maskC))));
    if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(hits));
  }
#endif
  for (; i + width <= n; ++i)
    if (static_cast<char>(p[i] & maskA) == a && static_cast<char>(p[i + 1] & maskB) == b &&
        static_cast<char>(p[i + 2 < n ? i + 2 : i] & maskC) == c)
      return i;
  return npos;
}

// Next position i at or after `from` where byte First is followed by one of
// the bytes Seconds (an upper-case letter there matches either case); npos
// when absent. A pass that acts only on a few kinds of tag finds them sixteen
// positions at a time and passes over the other tags.
// The mask that makes a byte compare with f: letters of either case with an
// upper-case f, every other byte only with itself.
constexpr unsigned char CaseMask(char f) { return f >= 'A' && f <= 'Z' ? 0xDF : 0xFF; }

#if defined(__SSE2__)
// 0xFF in each of the sixteen bytes of x that compares with F (see CaseMask).
template <char F>
inline __m128i SameBytes(__m128i x) {
  if constexpr (CaseMask(F) != 0xFF) x = _mm_and_si128(x, _mm_set1_epi8(static_cast<char>(CaseMask(F))));
  return _mm_cmpeq_epi8(x, _mm_set1_epi8(F));
}
#endif

template <char First, char... Seconds>
inline std::size_t FindPair(std::string_view s, std::size_t from) {
  const std::size_t n = s.size();
  const char* const p = s.data();
  std::size_t i = from;
#if defined(__SSE2__)
  if (n >= 17) {
    const __m128i a = _mm_set1_epi8(First);
    for (; i + 17 <= n; i += 16) {
      const __m128i firsts = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), a);
      if (_mm_movemask_epi8(firsts) == 0) continue;
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
      __m128i seconds = _mm_setzero_si128();
      ((seconds = _mm_or_si128(seconds, SameBytes<Seconds>(x))), ...);
      const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(firsts, seconds)));
      if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(hits));
    }
  }
#endif
  for (; i + 1 < n; ++i) {
    if (p[i] != First) continue;
    const char c = p[i + 1];
    if (((static_cast<char>(c & CaseMask(Seconds)) == Seconds) || ...)) return i;
  }
  return npos;
}

// Next position at or after `from` where `form` stands (see FormAt). The
// form's first byte must not be a letter.
inline std::size_t FindForm(std::string_view s, std::size_t from, std::string_view form) {
  if (form.size() < 2) return FindByte(s, from, form[0]);
  for (std::size_t i = FindFormStart(s, from, form); i != npos; i = FindFormStart(s, i + 1, form))
    if (FormAt(s, i, form)) return i;
  return npos;
}

// Position just past the next '>' at or after `from`, or the end of s.
inline std::size_t PastNextGt(std::string_view s, std::size_t from) {
  std::size_t g = FindByte(s, from, '>');
  return g == npos ? s.size() : g + 1;
}

// Calls handle(i) at every '<'; handle returns the position to go on from, or
// npos to copy the '<' as it is. Everything else is copied.
template <class Handle>
inline std::string ScanTags(std::string_view s, std::string& out, Handle&& handle) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t lt = FindByte(s, i, '<');
    if (lt == npos) {
      out.append(s.data() + i, n - i);
      break;
    }
    out.append(s.data() + i, lt - i);
    std::size_t next = handle(lt);
    if (next == npos) {
      out += '<';
      i = lt + 1;
    } else {
      i = std::min(next, n);
    }
  }
  return std::move(out);
}

// Position after the end of a removed element: past the '>' that follows its
// end form, or the end of the text.
inline std::size_t PastEndTag(std::string_view s, std::size_t from, std::string_view endForm) {
  std::size_t e = FindForm(s, std::min(from, s.size()), endForm);
  return e == npos ? s.size() : PastNextGt(s, e);
}

// Appends s without its tags: each '<' up to and including the next '>' (to
// the end when none follows) is left out.
inline void AppendWithoutTags(std::string_view s, std::string& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t lt = FindByte(s, i, '<');
    if (lt == npos) {
      out.append(s.data() + i, s.size() - i);
      return;
    }
    out.append(s.data() + i, lt - i);
    i = PastNextGt(s, lt + 1);
  }
}

// Inside the converter a '<' or '>' that came from a character reference is
// held as NUL followed by one of these bytes, so that no tag rule sees it;
// NUL cannot otherwise occur because it ends every text.
constexpr char kMark = '\0';
constexpr char kMarkLt = '\x01';
constexpr char kMarkGt = '\x02';

// Applies the character-reference rule to s, appending to out. With
// markAngles set, a '<' or '>' produced by a reference is written as a mark.
void AppendDecodedRefs(std::string_view s, std::string& out, bool markAngles);

// Turns the marks back into '<' and '>'.
std::string UnmarkAngles(std::string_view s);

}  // namespace html_scan
