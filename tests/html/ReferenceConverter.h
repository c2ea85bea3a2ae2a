// The HTML-to-text converter as it stood before its scans were made cheaper,
// kept word for word as the reference the current converter is held against
// (converter_equivalence_test.cpp). Header only; nothing of the program uses it.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/Helpers.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "platform/Kana.h"
#include "platform/Sjis.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace reference_converter {

inline constexpr std::size_t npos = std::string_view::npos;

// The text up to its first NUL byte.
std::string_view UpToNul(std::string_view s) {
  std::size_t n = s.find('\0');
  return n == npos ? s : s.substr(0, n);
}

// True when `form` stands at byte i of s. Upper-case letters of the form match
// either case; every other byte must be equal.
bool FormAt(std::string_view s, std::size_t i, std::string_view form) {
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
std::size_t FindByte(std::string_view s, std::size_t from, char c) {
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
std::size_t FindFormStart(std::string_view s, std::size_t from, std::string_view form) {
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
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_and_si128(same(p + i, a, maskA), same(p + i + 1, b, maskB)), same(p + i + 2, c, maskC))));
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
inline constexpr unsigned char CaseMask(char f) { return f >= 'A' && f <= 'Z' ? 0xDF : 0xFF; }

#if defined(__SSE2__)
// 0xFF in each of the sixteen bytes of x that compares with F (see CaseMask).
template <char F>
__m128i SameBytes(__m128i x) {
  if constexpr (CaseMask(F) != 0xFF) x = _mm_and_si128(x, _mm_set1_epi8(static_cast<char>(CaseMask(F))));
  return _mm_cmpeq_epi8(x, _mm_set1_epi8(F));
}
#endif

template <char First, char... Seconds>
std::size_t FindPair(std::string_view s, std::size_t from) {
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
std::size_t FindForm(std::string_view s, std::size_t from, std::string_view form) {
  if (form.size() < 2) return FindByte(s, from, form[0]);
  for (std::size_t i = FindFormStart(s, from, form); i != npos; i = FindFormStart(s, i + 1, form))
    if (FormAt(s, i, form)) return i;
  return npos;
}

// Position just past the next '>' at or after `from`, or the end of s.
std::size_t PastNextGt(std::string_view s, std::size_t from) {
  std::size_t g = FindByte(s, from, '>');
  return g == npos ? s.size() : g + 1;
}

// Calls handle(i) at every '<'; handle returns the position to go on from, or
// npos to copy the '<' as it is. Everything else is copied.
template <class Handle>
std::string ScanTags(std::string_view s, std::string& out, Handle&& handle) {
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
std::size_t PastEndTag(std::string_view s, std::size_t from, std::string_view endForm) {
  std::size_t e = FindForm(s, std::min(from, s.size()), endForm);
  return e == npos ? s.size() : PastNextGt(s, e);
}

// Appends s without its tags: each '<' up to and including the next '>' (to
// the end when none follows) is left out.
void AppendWithoutTags(std::string_view s, std::string& out) {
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
inline constexpr char kMark = '\0';
inline constexpr char kMarkLt = '\x01';
inline constexpr char kMarkGt = '\x02';

// Applies the character-reference rule to s, appending to out. With
// markAngles set, a '<' or '>' produced by a reference is written as a mark.

// Turns the marks back into '<' and '>'.


// ---- character references (CharRefs.cpp) ----
inline std::int32_t EntityNameToCode(std::string_view reference) {
  static const auto m = [] {
    std::unordered_map<std::string_view, std::int32_t> map;
    for (const HtmlEntity& e : HtmlEntities()) map.emplace(e.reference, e.code);
    return map;
  }();
  auto it = m.find(reference);
  return it == m.end() ? 0 : it->second;
}
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiAlnum(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline constexpr std::size_t kMaxDigits = 4500;
inline constexpr std::size_t kMaxReference = 11;
void AppendDecodedRefs(std::string_view s, std::string& out, bool markAngles) {
  auto put = [&](std::string_view t) {
    if (markAngles && t.size() == 1 && (t[0] == '<' || t[0] == '>')) {
      out += kMark;
      out += t[0] == '<' ? kMarkLt : kMarkGt;
    } else {
      out.append(t);
    }
  };
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t a = FindByte(s, i, '&');
    if (a == npos) {
      out.append(s.data() + i, n - i);
      break;
    }
    out.append(s.data() + i, a - i);
    std::size_t j = a + 1;
    if (j < n && s[j] == '#') {
      // Decimal digits, at most 4500; the byte that stops them goes too.
      std::size_t d = j + 1;
      const std::size_t limit = std::min(n, d + kMaxDigits);
      std::uint64_t value = 0;
      bool tooBig = false;
      for (; d < limit && IsDigit(s[d]); ++d) {
        if (tooBig) continue;
        value = value * 10 + static_cast<unsigned>(s[d] - '0');
        if (value > 0x7FFFFFFFu) tooBig = true;
      }
      put(CodePointToText(tooBig ? -1 : static_cast<std::int32_t>(value)));
      i = d;
      // A digit is never a trail byte, so d starts a character. A double-byte
      // character there is kept whole instead of losing its lead byte.
      if (d < n && platform::SjisCharLen(s, d) == 1) i = d + 1;
    } else if (j < n && IsAsciiAlnum(s[j])) {
      std::size_t e = j;
      while (e < n && IsAsciiAlnum(s[e])) ++e;
      if (e < n && s[e] == ';') ++e;
      const std::size_t len = std::min(e - a, kMaxReference);
      put(CodePointToText(EntityNameToCode(s.substr(a, len))));
      i = a + len;
    } else {
      out += '&';
      i = j;
    }
  }
}

std::string UnmarkAngles(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t m = FindByte(s, i, kMark);
    if (m == npos) {
      out.append(s.data() + i, s.size() - i);
      break;
    }
    out.append(s.data() + i, m - i);
    if (m + 1 < s.size() && (s[m + 1] == kMarkLt || s[m + 1] == kMarkGt)) {
      out += s[m + 1] == kMarkLt ? '<' : '>';
      i = m + 2;
    } else {
      i = m + 1;
    }
  }
  return out;
}


// ---- half-width kana (core/JapaneseText.cpp), their search character by character ----
inline std::size_t FirstHalfKana(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (platform::IsHalfKana(static_cast<unsigned char>(text[i]))) break;
    i += platform::SjisCharLen(text, i);
  }
  return i;
}

inline std::string HankakuKanaToZenkaku(std::string_view text) {
  const std::size_t first = FirstHalfKana(text);
  if (first == text.size()) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  out.append(text.substr(0, first));
  auto put = [&](std::uint16_t code) {
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  };
  for (std::size_t i = first; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::uint16_t merged = 0;
    if (i + 1 < text.size()) merged = platform::MergedKanaCode(c, static_cast<unsigned char>(text[i + 1]));
    if (merged != 0) {
      put(merged);
      i += 2;
    } else {
      put(platform::FullKanaCode(c));
      ++i;
    }
    const std::size_t next = i + FirstHalfKana(text.substr(i));
    out.append(text.substr(i, next - i));
    i = next;
  }
  return out;
}

// ---- the passes (HtmlToPlainText.cpp) ----
constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kMaxAnchor = 4500;

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline bool EndsInCrLf(const std::string& out) {
  return out.size() >= 2 && out[out.size() - 2] == '\r' && out.back() == '\n';
}

// Keeps the parts of a text that a pass does not drop: Keep(to) keeps the
// bytes from the last kept end up to `to`, Skip(to) drops them. The text
// itself is handed back when nothing was dropped or added.
class Rebuild {
 public:
  explicit Rebuild(std::string_view s, std::size_t extra = 0) : s_(s), extra_(extra) {}
  std::string& Keep(std::size_t to) {
    Start();
    out_.append(s_.data() + from_, to - from_);
    from_ = to;
    return out_;
  }
  void Skip(std::size_t to) {
    if (to != from_) Start();
    from_ = to;
  }
  std::string Finish(std::string&& whole) {
    if (!started_) return std::move(whole);
    Keep(s_.size());
    return std::move(out_);
  }

 private:
  void Start() {
    if (started_) return;
    out_.reserve(s_.size() + extra_);
    started_ = true;
  }

  std::string_view s_;
  std::size_t extra_;
  std::string out_;
  std::size_t from_ = 0;
  bool started_ = false;
};

// Pass 1: blanks and TABs at the start of the text and after every CR LF go.
std::string StripLineStarts(std::string t) {
  const std::string_view s = t;
  const std::size_t n = s.size();
  Rebuild out(s);
  auto blanksEnd = [&](std::size_t i) {
    while (i < n && IsBlank(s[i])) ++i;
    return i;
  };
  std::size_t i = blanksEnd(0);
  out.Skip(i);
  // Only an LF with a blank after it can change anything.
  for (std::size_t lf; (lf = FindPair<'\n', ' ', '\t'>(s, i)) != npos;) {
    i = lf + 1;
    if (lf > 0 && s[lf - 1] == '\r') {
      out.Keep(i);
      i = blanksEnd(i);
      out.Skip(i);
    }
  }
  return out.Finish(std::move(t));
}

// Pass 2: outside <PRE> blocks CR LF and LF vanish (a lone CR stays); a
// block's tags go and its content stays as it is.
std::string JoinLines(std::string t) {
  const std::string_view s = t;
  const std::size_t n = s.size();
  Rebuild out(s);
  std::size_t i = 0;
  std::size_t pre = FindForm(s, 0, "<PRE");  // the next <PRE at or after i
  while (i < n) {
    const std::size_t lf = FindByte(s, i, '\n');
    if (pre != npos && pre < i) pre = FindForm(s, i, "<PRE");
    if (pre != npos && (lf == npos || pre < lf)) {
      out.Keep(pre);
      std::size_t g = FindByte(s, pre + 4, '>');
      if (g == npos) {  // an unfinished <PRE ends the text
        out.Skip(n);
        break;
      }
      i = g + 1;
      out.Skip(i);
      std::size_t e = FindForm(s, i, "</PRE>");
      if (e == npos) break;
      out.Keep(e);
      i = e + 6;
      out.Skip(i);
      continue;
    }
    if (lf == npos) break;
    // The LF goes, and the CR before it (a lone CR stays).
    out.Keep(lf > i && s[lf - 1] == '\r' ? lf - 1 : lf);
    i = lf + 1;
    out.Skip(i);
  }
  return out.Finish(std::move(t));
}

// Pass 3: character references. A '<' or '>' they give is marked so that it
// stays text in the tag passes.
std::string DecodeRefsMarked(std::string s) {
  if (s.find('&') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  AppendDecodedRefs(s, out, true);
  return out;
}

// Pass 4: blanks and TABs directly after a '>' go.
std::string StripBlanksAfterTags(std::string t) {
  const std::string_view s = t;
  const std::size_t n = s.size();
  Rebuild out(s);
  for (std::size_t i = 0, g; (g = FindPair<'>', ' ', '\t'>(s, i)) != npos;) {
    out.Keep(g + 1);
    i = g + 1;
    while (i < n && IsBlank(s[i])) ++i;
    out.Skip(i);
  }
  return out.Finish(std::move(t));
}

// Calls end(i) at each '<' followed by one of Seconds (see FindPair); end
// gives where the element removed there ends, or npos to keep the '<'.
template <char... Seconds, class End>
std::string RemoveElements(std::string t, End&& end) {
  const std::string_view s = t;
  Rebuild out(s);
  for (std::size_t i = 0, lt; (lt = FindPair<'<', Seconds...>(s, i)) != npos;) {
    const std::size_t e = end(s, lt);
    if (e == npos) {
      i = lt + 1;
      continue;
    }
    out.Keep(lt);
    i = std::min(e, s.size());
    out.Skip(i);
  }
  return out.Finish(std::move(t));
}

// Pass 5: comments with their content.
std::string RemoveComments(std::string t) {
  return RemoveElements<'!', 'C'>(std::move(t), [](std::string_view s, std::size_t i) -> std::size_t {
    if (FormAt(s, i, "<!..")) {
      std::size_t e = FindForm(s, i + 4, "..>");
      return e == npos ? s.size() : e + 3;
    }
    if (FormAt(s, i, "<!--")) {
      std::size_t e = FindForm(s, i + 4, "-->");
      return e == npos ? s.size() : e + 3;
    }
    if (FormAt(s, i, "<COMMENT>")) return PastEndTag(s, i + 9, "</COMMENT");
    return npos;
  });
}

// Pass 6: elements that show nothing, with their content.
struct Invisible {
  std::string_view start;
  std::string_view end;
  std::size_t searchFrom;  // where the end search starts, counted from the '<'
};
constexpr Invisible kInvisible[] = {
    {"<SCRIPT", "</SCRIPT", 7},   {"<STYLE", "</STYLE", 7}, {"<SERVER>", "</SERVER", 8},
    {"<XML>", "</XML", 5},        {"<NOFRAMES>", "</NOFRAMES", 10},
};

std::string RemoveInvisible(std::string t) {
  return RemoveElements<'S', 'X', 'N'>(std::move(t), [](std::string_view s, std::size_t i) -> std::size_t {
    for (const Invisible& v : kInvisible)
      if (FormAt(s, i, v.start)) return PastEndTag(s, i + v.searchFrom, v.end);
    return npos;
  });
}

// Pass 7: list items become line breaks; the title becomes a line and an
// empty line.
std::string ListItemsAndTitle(std::string t) {
  const std::string_view s = t;
  Rebuild out(s, 64);
  for (std::size_t i = 0, lt; (lt = FindPair<'<', 'L', 'D', 'T'>(s, i)) != npos;) {
    if (FormAt(s, lt, "<LI>") || FormAt(s, lt, "<DT>") || FormAt(s, lt, "<DD>")) {
      out.Keep(lt) += kCrLf;
      i = lt + 4;
    } else if (FormAt(s, lt, "<TITLE>")) {
      std::size_t from = lt + 7;
      std::size_t e = FindForm(s, from, "</TITLE");
      std::size_t contentEnd = e == npos ? s.size() : e;
      std::string& o = out.Keep(lt);
      o.append(s.data() + from, contentEnd - from);
      o += "\r\n\r\n";
      i = e == npos ? s.size() : PastNextGt(s, e);
    } else {
      i = lt + 1;
      continue;
    }
    out.Skip(i);
  }
  return out.Finish(std::move(t));
}

// Pass 8: block tags, rules, anchors; every other tag is removed.
enum class Put { Blank, Break, BreakUnlessLineStart, Rule };
struct TagRule {
  std::string_view form;
  Put put;
  bool toGt;  // consumes on up to and including the next '>'
};
constexpr TagRule kTagRules[] = {
    {"</TD><TD>", Put::Blank, false},
    {"</TD><TD ", Put::Blank, true},
    {"</TD>", Put::Blank, false},
    {"</TH>", Put::Blank, false},
    {"<BR>", Put::Break, false},
    {"</H>", Put::Break, false},
    {"<P>", Put::Break, false},
    {"</P>", Put::Break, false},
    {"</TR>", Put::Break, false},
    {"</CAPTION>", Put::Break, false},
    {"<WBR>", Put::Break, false},
    {"</TITLE>", Put::Break, false},
    {"<BLOCKQUOTE>", Put::Break, false},
    {"</BLOCKQUOTE>", Put::Break, false},
    {"</DIV>", Put::Break, false},
    {"</TABLE>", Put::BreakUnlessLineStart, false},
    {"<TABLE ", Put::BreakUnlessLineStart, true},
    {"<TD ", Put::BreakUnlessLineStart, true},
    {"<TR>", Put::BreakUnlessLineStart, false},
    {"<TR ", Put::BreakUnlessLineStart, true},
    {"<CENTER>", Put::BreakUnlessLineStart, false},
    {"</PRE>", Put::Break, false},
    {"</OPTION>", Put::Break, false},
    {"<HR>", Put::Rule, false},
    {"<HR ", Put::Rule, true},
};

// Where the collection of an anchor that starts at i stops: at the next
// "</a", at the end of the text, or after at most 4500 bytes, never inside a
// double-byte character or a marked angle bracket.
std::size_t AnchorEnd(std::string_view s, std::size_t i) {
  const std::size_t limit = std::min(s.size(), i + kMaxAnchor);
  std::size_t p = i;
  while (p < limit) {
    char c = s[p];
    if (c == '<' && FormAt(s, p, "</A")) break;
    std::size_t len = c == kMark ? 2 : platform::SjisCharLen(s, p);
    if (p + len > limit) break;
    p += len;
  }
  return p;
}

// For each byte, the rules (a bit each, in the order of the table) whose
// second byte it matches, and those whose third byte it matches: a tag is
// compared only with the rules whose first three bytes it has.
// Each form is also held as sixteen byte masks and values, so that where
// sixteen bytes follow the '<' it is compared as two words.
static_assert(std::size(kTagRules) <= 32);
static_assert([] {
  for (const TagRule& r : kTagRules)
    if (r.form.size() < 3 || r.form.size() > 16) return false;
  return true;
}());
struct RulesByByte {
  std::array<std::uint32_t, 256> second{};
  std::array<std::uint32_t, 256> third{};
  struct Words {
    std::uint64_t mask[2]{};
    std::uint64_t value[2]{};
  };
  std::array<Words, std::size(kTagRules)> words{};
  RulesByByte() {
    for (int c = 0; c < 256; ++c)
      for (std::size_t r = 0; r < std::size(kTagRules); ++r) {
        const std::string_view form = kTagRules[r].form;
        const auto matches = [&](char f) {
          const bool letter = f >= 'A' && f <= 'Z';
          return letter ? (c & 0xDF) == f : c == static_cast<unsigned char>(f);
        };
        if (matches(form[1])) second[c] |= 1u << r;
        if (matches(form[2])) third[c] |= 1u << r;
      }
    for (std::size_t r = 0; r < std::size(kTagRules); ++r) {
      const std::string_view form = kTagRules[r].form;
      unsigned char mask[16] = {}, value[16] = {};
      for (std::size_t k = 0; k < form.size(); ++k) {
        mask[k] = form[k] >= 'A' && form[k] <= 'Z' ? 0xDF : 0xFF;
        value[k] = static_cast<unsigned char>(form[k]);
      }
      std::memcpy(words[r].mask, mask, 16);
      std::memcpy(words[r].value, value, 16);
    }
  }
  bool At(std::string_view s, std::size_t i, std::size_t r) const {
    if (s.size() - i < 16) return FormAt(s, i, kTagRules[r].form);
    std::uint64_t w[2];
    std::memcpy(w, s.data() + i, 16);
    return ((w[0] & words[r].mask[0]) == words[r].value[0]) & ((w[1] & words[r].mask[1]) == words[r].value[1]);
  }
};

std::string ConvertTags(std::string_view s, std::int32_t linkMode, std::int32_t hrWidth) {
  static const RulesByByte byByte;
  const std::string& bar = J("━");
  std::string out;
  out.reserve(s.size() + 64);
  return ScanTags(s, out, [&](std::size_t i) -> std::size_t {
    // Every form has at least three bytes.
    std::uint32_t candidates =
        i + 2 < s.size() ? byByte.second[static_cast<unsigned char>(s[i + 1])] &
                               byByte.third[static_cast<unsigned char>(s[i + 2])]
                         : 0;
    for (; candidates != 0; candidates &= candidates - 1) {
      const int k = __builtin_ctz(candidates);
      if (!byByte.At(s, i, k)) continue;
      const TagRule& r = kTagRules[k];
      const bool lineStart = EndsInCrLf(out);
      if (r.put == Put::BreakUnlessLineStart && lineStart) break;  // removed as a tag
      switch (r.put) {
        case Put::Blank: out += ' '; break;
        case Put::Break:
        case Put::BreakUnlessLineStart: out += kCrLf; break;
        case Put::Rule:
          if (!lineStart) out += kCrLf;
          for (std::int32_t k = 0; k < hrWidth; ++k) out += bar;
          out += kCrLf;
          break;
      }
      return r.toGt ? PastNextGt(s, i + r.form.size()) : i + r.form.size();
    }
    if (linkMode == 1 && FormAt(s, i, "<A HREF=\"")) {
      std::size_t end = AnchorEnd(s, i);
      AnchorParts parts = SplitAnchor(s.substr(i, end - i));
      if (!parts.label.empty()) {
        out += parts.label;
        out += parts.url;
      }
      return end;
    }
    return PastNextGt(s, i + 1);
  });
}

AnchorParts SplitAnchor(std::string_view a) {
  AnchorParts parts;
  const std::size_t n = a.size();
  // The address: after the double quote that follows HREF=.
  std::size_t h = 0;
  while (h < n && !FormAt(a, h, "HREF=\"")) ++h;
  if (h < n) {
    std::size_t start = h + 6;
    std::size_t q = FindByte(a, start, '"');
    std::size_t stop = q == npos ? n : q;
    parts.url += '<';
    parts.url.append(a.data() + start, stop - start);
    parts.url += '>';
    // Further quoted texts that directly follow a '>' are added the same way.
    std::size_t g = q == npos ? npos : FindByte(a, q + 1, '>');
    while (g != npos) {
      if (g + 1 < n && a[g + 1] == '"') {
        std::size_t from = g + 2;
        std::size_t q2 = FindByte(a, from, '"');
        std::size_t to = q2 == npos ? n : q2;
        parts.url += '<';
        parts.url.append(a.data() + from, to - from);
        parts.url += '>';
        if (q2 == npos) break;
        g = FindByte(a, q2 + 1, '>');
      } else {
        g = FindByte(a, g + 1, '>');
      }
    }
  }
  AppendWithoutTags(a, parts.label);
  return parts;
}

std::string HtmlToPlainText(std::string_view html, std::int32_t linkMode, std::int32_t hrWidth,
                            std::string_view charset) {
  html = UpToNul(html);
  std::string t = StripLineStarts(std::string(html));
  t = JoinLines(std::move(t));
  t = DecodeRefsMarked(std::move(t));
  t = StripBlanksAfterTags(std::move(t));
  t = RemoveComments(std::move(t));
  t = RemoveInvisible(std::move(t));
  t = ListItemsAndTitle(std::move(t));
  t = ConvertTags(t, linkMode, hrWidth);
  if (FindByte(t, 0, kMark) != npos) t = UnmarkAngles(t);
  if (!t.empty() && (charset == "x-sjis" || charset == "shift_jis")) t = reference_converter::HankakuKanaToZenkaku(t);
  return t;
}

}  // namespace reference_converter
