// Small HTML page helpers: reading a page file clean, the title, the charset,
// table rules, text replacement and tag removal.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Helpers.h"
#include "html/HtmlScan.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"
#include "platform/SjisBlocks.h"
#include "platform/StringList.h"

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FOLIVANT_LOOK_AVX2 1
#endif

using namespace html_scan;

namespace {

inline bool KeptControl(unsigned char c) {
  return c == '\t' || c == '\n' || c == 0x0B || c == '\r' || c == 0x1B;
}

inline bool DroppedControl(unsigned char c) { return c < 0x20 && !KeptControl(c); }

// Position of the first control byte at or after from that the cleaning
// drops, or npos. Several bytes are tested at once: a word in which no byte is
// below 0x20 holds none, and pages hold such bytes only in their line ends.
std::size_t FindDroppedControl(std::string_view s, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen at once: a byte up to 0x1F is its own maximum with 0x1F; only
  // the blocks with such a byte (most often a kept line end) are looked into.
  const __m128i top = _mm_set1_epi8(0x1F);
  for (; i + 16 <= s.size(); i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    for (unsigned controls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(x, top), top)));
         controls != 0; controls &= controls - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(controls));
      if (DroppedControl(static_cast<unsigned char>(s[at]))) return at;
    }
  }
#endif
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    // The top bit of a byte below 0x20 survives; a borrow runs only upwards
    // from such a byte, so no word without one is picked.
    if (((w - kOnes * 0x20) & ~w & kHighs) == 0) continue;
    for (std::size_t k = 0; k < 8; ++k)
      if (DroppedControl(static_cast<unsigned char>(s[i + k]))) return i + k;
  }
  for (; i < s.size(); ++i)
    if (DroppedControl(static_cast<unsigned char>(s[i]))) return i;
  return npos;
}

// s without the dropped control bytes; s itself (no copy) when it has none.
std::string_view DropControlBytes(std::string_view s, std::string& out) {
  std::size_t at = FindDroppedControl(s, 0);
  if (at == npos) return s;
  out.clear();
  out.reserve(s.size());
  std::size_t run = 0;  // start of the bytes kept since the last dropped one
  for (; at != npos; at = FindDroppedControl(s, at + 1)) {
    out.append(s.data() + run, at - run);
    run = at + 1;
  }
  out.append(s.data() + run, s.size() - run);
  return out;
}

// s without its SCRIPT elements; s itself (no copy) when it has none.
std::string_view RemoveScripts(std::string_view s, std::string& out) {
  std::size_t at = FindForm(s, 0, "<SCRIPT");
  if (at == npos) return s;
  out.clear();
  out.reserve(s.size());
  std::size_t i = 0;
  for (; at != npos; at = FindForm(s, i, "<SCRIPT")) {
    out.append(s.data() + i, at - i);
    i = PastEndTag(s, at + 7, "</SCRIPT");
  }
  out.append(s.data() + i, s.size() - i);
  return out;
}

// Only the content of each <HTML ...> ... </HTML> part; a view into s (no
// copy) when there is one such part. find(from, form) is where form next
// stands at or after from (FindForm); parts gets how many parts there were.
template <class Find>
std::string_view KeepHtmlElements(std::string_view s, std::string& out, Find&& find, int& parts) {
  std::string_view first;
  parts = 0;
  const auto add = [&](std::string_view part) {
    if (parts == 0) {
      first = part;
    } else {
      if (parts == 1) {
        out.reserve(s.size());
        out.assign(first);
      }
      out.append(part);
    }
    ++parts;
  };
  std::size_t i = 0;
  for (;;) {
    std::size_t h = find(i, "<HTML");
    if (h == npos) break;
    std::size_t g = FindByte(s, h + 5, '>');
    if (g == npos) break;  // an unfinished <HTML tag ends the text
    std::size_t from = g + 1;
    std::size_t e = find(from, "</HTML>");
    if (e == npos) {
      add(s.substr(from));
      break;
    }
    add(s.substr(from, e - from));
    i = e + 7;
  }
  return parts > 1 ? std::string_view(out) : first;
}

std::string_view KeepHtmlElements(std::string_view s, std::string& out) {
  int parts = 0;
  return KeepHtmlElements(
      s, out, [s](std::size_t from, std::string_view form) { return FindForm(s, from, form); }, parts);
}

// The bytes inside a tag that start a rewrite of the rest of it: CR, LF, TAB
// and a blank followed by a blank.
inline bool BreaksTag(std::string_view s, std::size_t k) {
  const char c = s[k];
  return c == '\r' || c == '\n' || c == '\t' || (c == ' ' && k + 1 < s.size() && s[k + 1] == ' ');
}

// What one look over a page finds of the few things the cleaning acts on.
// Most pages have none of them but their HTML elements and line ends
// between tags: the steps then keep the page as it is but for its HTML
// elements, and joining its tags takes nothing out.
struct PageLook {
  // The first places, in order, of a '<' followed by H, or by '/' and H
  // (either case): where "<HTML" and "</HTML>" may stand. hTagsCut: there
  // are more than were kept.
  static constexpr std::size_t kMaxHTags = 64;
  std::size_t hTags[kMaxHTags];
  std::size_t hTagCount = 0;
  bool hTagsCut = false;
  // Some '<' is followed by F (either case) or a byte below 0x20: only then
  // can the cleaned page hold a FRAME tag (a CR, LF or TAB after a '<' lies
  // inside a tag and is taken out).
  bool frameLike = false;
  // The first places, in order, where a byte that BreaksTag lies inside a
  // tag, the last '<' or '>' before it a '<'; breaksCut: there are more
  // than were kept. Whether a byte lies inside a tag depends on the bytes
  // before it alone: in a part of the page that begins outside a tag (after
  // the '>' of its <HTML> tag), joining the tags first takes something out
  // at the first of these places in the part.
  static constexpr std::size_t kMaxBreaks = 32;
  std::size_t breaks[kMaxBreaks];
  std::size_t breakCount = 0;
  bool breaksCut = false;

  void AddHTag(std::size_t k) {
    if (hTagCount == kMaxHTags)
      hTagsCut = true;
    else
      hTags[hTagCount++] = k;
  }
  void AddBreak(std::size_t k) {
    if (breakCount == kMaxBreaks)
      breaksCut = true;
    else
      breaks[breakCount++] = k;
  }
};

#if defined(FOLIVANT_LOOK_AVX2)
__attribute__((target("avx2"))) inline __m256i Load32(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void Store32(char* o, __m256i x) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), x);
}

__attribute__((target("avx2"))) inline std::uint32_t Bits32(__m256i v) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

// Writes block x (the 32 bytes at i of p) to o at written with its line
// ends made CR LF; lf and cr are its LF and CR bytes, crBefore whether the
// byte before it is a CR, lfAfter whether the byte after it (in what is
// copied) is an LF. Each byte put in (a CR before a lone LF, an LF after a
// lone CR) is written, and the rest of the block stored again after it: p
// has 64 bytes from i on, and o room for 96 bytes past what it holds. Gives
// the new end of what is written.
__attribute__((target("avx2"))) inline std::size_t CopyBlock32(const unsigned char* p, std::size_t i, __m256i x,
                                                               std::uint32_t lf, std::uint32_t cr, bool crBefore,
                                                               bool lfAfter, char* o, std::size_t written) {
  const std::uint32_t loneLf = lf & ~((cr << 1) | (crBefore ? 1u : 0u));
  const std::uint32_t loneCr = cr & ~((lf >> 1) | (lfAfter ? 0x80000000u : 0u));
  // Where byte i of p goes, for the bytes after each one put in so far.
  std::size_t at = written;
  Store32(o + written, x);
  // A CR goes in before a lone LF, an LF after a lone CR (at 32 for the last byte).
  for (std::uint64_t cuts = loneLf | (static_cast<std::uint64_t>(loneCr) << 1); cuts != 0; cuts &= cuts - 1) {
    const unsigned b = static_cast<unsigned>(__builtin_ctzll(cuts));
    o[at + b] = (static_cast<std::uint64_t>(loneLf) >> b & 1u) != 0 ? '\r' : '\n';
    ++at;
    Store32(o + (at + b), Load32(p + i + b));
  }
  return at + 32;
}

// p[from, end) written to o with its line ends made CR LF, thirty-two bytes
// at a time while the page (n bytes) has 64 from a block on and o room
// (roomBytes) for what each block may need, the rest byte by byte. False
// (nothing of use in o) when the room ran short.
__attribute__((target("avx2"))) bool CopyPartWithCrLfLineEnds32(const unsigned char* p, std::size_t from,
                                                                std::size_t end, std::size_t n, char* o,
                                                                std::size_t roomBytes, std::size_t& written) {
  const __m256i lfs = _mm256_set1_epi8('\n'), crs = _mm256_set1_epi8('\r');
  std::size_t i = from, w = 0;
  bool crBefore = false;
  for (; i + 32 <= end && i + 64 <= n; i += 32) {
    if (w + 256 > roomBytes) return false;
    const __m256i x = Load32(p + i);
    const std::uint32_t lf = Bits32(_mm256_cmpeq_epi8(x, lfs)), cr = Bits32(_mm256_cmpeq_epi8(x, crs));
    if ((lf | cr) == 0 && !crBefore) {
      Store32(o + w, x);
      w += 32;
      continue;
    }
    w = CopyBlock32(p, i, x, lf, cr, crBefore, i + 32 < end && p[i + 32] == '\n', o, w);
    crBefore = (cr >> 31) != 0;
  }
  if (w + 2 * (end - i) > roomBytes) return false;
  for (; i < end; ++i) {
    const char c = static_cast<char>(p[i]);
    if (c == '\n' && !crBefore) o[w++] = '\r';
    o[w++] = c;
    if (c == '\r' && (i + 1 == end || p[i + 1] != '\n')) o[w++] = '\n';
    crBefore = c == '\r';
  }
  written = w;
  return true;
}

// The bulk of LookOverPage thirty-two places at a time, on a processor with
// AVX2: the same tests as its sixteen-byte loop, which goes on from i with
// inTag; ruledOut and frames get whether any block ruled the page out or
// held a '<' that may begin a FRAME tag.
__attribute__((target("avx2"))) void LookOverBlocks32(std::string_view s, PageLook& look, std::size_t& at,
                                                       unsigned& tagOpen, bool& ruledOut, bool& frames) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  // Held here, not through the references, while the blocks are looked at.
  std::size_t i = at;
  unsigned inTag = tagOpen;
  const __m256i top = _mm256_set1_epi8(0x1F), crs = _mm256_set1_epi8('\r'), nine = _mm256_set1_epi8(9),
                two = _mm256_set1_epi8(2);
  const __m256i lts = _mm256_set1_epi8('<'), gts = _mm256_set1_epi8('>'), blanks = _mm256_set1_epi8(' ');
  const __m256i letters = _mm256_set1_epi8(static_cast<char>(0xDF));
  const __m256i sUpper = _mm256_set1_epi8('S'), cUpper = _mm256_set1_epi8('C'), hUpper = _mm256_set1_epi8('H');
  const __m256i fUpper = _mm256_set1_epi8('F'), slashes = _mm256_set1_epi8('/' & 0xDF);
  __m256i ruled = _mm256_setzero_si256(), frameLike = _mm256_setzero_si256();
  for (; i + 34 <= n; i += 32) {
    const __m256i x = Load32(p + i), x1 = Load32(p + i + 1);
    const __m256i lt = _mm256_cmpeq_epi8(x, lts);
    const std::uint32_t ltBits = Bits32(lt);
    const std::uint32_t angles = ltBits | Bits32(_mm256_cmpeq_epi8(x, gts));
    // The carry from each '<' through the bytes that are no '<' or '>', as
    // in the sixteen-byte loop, with room for the carry out of the block.
    const std::uint64_t others = ~angles;
    const std::uint64_t sum = others + (static_cast<std::uint64_t>(ltBits) << 1) + inTag;
    const auto inside = static_cast<std::uint32_t>(sum ^ others);
    inTag = static_cast<unsigned>(sum >> 32) & 1u;
    std::uint32_t breaks = Bits32(_mm256_and_si256(_mm256_cmpeq_epi8(x, blanks), _mm256_cmpeq_epi8(x1, blanks)));
    const __m256i low = _mm256_cmpeq_epi8(_mm256_max_epu8(x, top), top);
    if (Bits32(low) != 0) {
      const __m256i fromNine = _mm256_sub_epi8(x, nine);
      const __m256i kept =
          _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(fromNine, two), fromNine), _mm256_cmpeq_epi8(x, crs));
      ruled = _mm256_or_si256(ruled, _mm256_andnot_si256(kept, low));
      breaks |= Bits32(_mm256_cmpeq_epi8(_mm256_max_epu8(x, crs), crs));
    }
    for (breaks &= inside; breaks != 0 && !look.breaksCut; breaks &= breaks - 1) {
      const std::size_t k = i + static_cast<std::size_t>(__builtin_ctz(breaks));
      if (BreaksTag(s, k)) look.AddBreak(k);
    }
    if (ltBits == 0) continue;
    const __m256i l1 = _mm256_and_si256(x1, letters);
    const __m256i l2 = _mm256_and_si256(Load32(p + i + 2), letters);
    const __m256i h2 = _mm256_cmpeq_epi8(l2, hUpper);
    ruled = _mm256_or_si256(
        ruled, _mm256_and_si256(lt, _mm256_and_si256(_mm256_cmpeq_epi8(l1, sUpper), _mm256_cmpeq_epi8(l2, cUpper))));
    const __m256i h =
        _mm256_or_si256(_mm256_cmpeq_epi8(l1, hUpper), _mm256_and_si256(_mm256_cmpeq_epi8(l1, slashes), h2));
    for (std::uint32_t hs = Bits32(_mm256_and_si256(lt, h)); hs != 0; hs &= hs - 1)
      look.AddHTag(i + static_cast<std::size_t>(__builtin_ctz(hs)));
    const __m256i f = _mm256_or_si256(_mm256_cmpeq_epi8(l1, fUpper), _mm256_cmpeq_epi8(_mm256_max_epu8(x1, top), top));
    frameLike = _mm256_or_si256(frameLike, _mm256_and_si256(lt, f));
  }
  at = i;
  tagOpen = inTag;
  ruledOut = Bits32(ruled) != 0;
  frames = Bits32(frameLike) != 0;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Whether s holds no control byte that is dropped, no ESC (ISO-2022-JP
// text) and no "<SC" in either case (where a SCRIPT element may begin); look
// gets the rest.
bool LookOverPage(std::string_view s, PageLook& look) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  const auto byteAt = [&](std::size_t k) -> unsigned { return k < n ? p[k] : 0u; };
  // A control byte other than TAB, LF, VT and CR: one that is dropped, or ESC.
  const auto rareControl = [](unsigned c) { return c < 0x20 && c != '\t' && c != '\n' && c != 0x0B && c != '\r'; };
  unsigned inTag = 0;  // whether the last '<' or '>' looked at is a '<'
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen places at a time: what rules the page out is gathered over the
  // whole page and looked at once at the end.
  const __m128i top = _mm_set1_epi8(0x1F), crs = _mm_set1_epi8('\r'), nine = _mm_set1_epi8(9), two = _mm_set1_epi8(2);
  const __m128i lts = _mm_set1_epi8('<'), gts = _mm_set1_epi8('>'), blanks = _mm_set1_epi8(' ');
  const __m128i letters = _mm_set1_epi8(static_cast<char>(0xDF));
  const __m128i sUpper = _mm_set1_epi8('S'), cUpper = _mm_set1_epi8('C'), hUpper = _mm_set1_epi8('H');
  const __m128i fUpper = _mm_set1_epi8('F'), slashes = _mm_set1_epi8('/' & 0xDF);
  // ruledOut: rare control bytes and "<SC".
  __m128i ruledOut = _mm_setzero_si128(), frames = _mm_setzero_si128();
#if defined(FOLIVANT_LOOK_AVX2)
  if (HasAvx2()) {
    bool ruled = false, frameLike = false;
    LookOverBlocks32(s, look, i, inTag, ruled, frameLike);
    if (ruled) return false;
    if (frameLike) frames = _mm_set1_epi8(-1);
  }
#endif
  for (; i + 18 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const __m128i lt = _mm_cmpeq_epi8(x, lts);
    const unsigned ltBits = static_cast<unsigned>(_mm_movemask_epi8(lt));
    const unsigned angles = ltBits | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, gts)));
    // The places inside a tag: from each '<' a carry runs up through the
    // bytes that are no '<' or '>' and ends at the next one. The carry out
    // of the block tells whether its last '<' or '>' is a '<'.
    const unsigned others = ~angles & 0xFFFFu;
    const unsigned sum = others + (ltBits << 1) + inTag;
    const unsigned inside = (sum ^ others) & 0xFFFFu;
    inTag = (sum >> 16) & 1u;
    // The bytes that may start a rewrite of a tag: blanks followed by a
    // blank, and the bytes up to CR among the control bytes (TAB, LF, VT and
    // CR on a page that has no other), checked with BreaksTag.
    unsigned breaks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, blanks), _mm_cmpeq_epi8(x1, blanks))));
    const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(x, top), top);
    if (_mm_movemask_epi8(low) != 0) {
      // Bytes up to 0x1F other than TAB, LF, VT (9 to 11) and CR.
      const __m128i fromNine = _mm_sub_epi8(x, nine);
      const __m128i kept = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(fromNine, two), fromNine), _mm_cmpeq_epi8(x, crs));
      ruledOut = _mm_or_si128(ruledOut, _mm_andnot_si128(kept, low));
      breaks |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(x, crs), crs)));
    }
    for (breaks &= inside; breaks != 0 && !look.breaksCut; breaks &= breaks - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(breaks));
      if (BreaksTag(s, at)) look.AddBreak(at);
    }
    if (ltBits == 0) continue;
    // The byte after a '<' is compared with its letters made upper case, so
    // '/' (0x2F) stands as 0x0F.
    const __m128i l1 = _mm_and_si128(x1, letters);
    const __m128i l2 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 2)), letters);
    const __m128i h2 = _mm_cmpeq_epi8(l2, hUpper);
    ruledOut = _mm_or_si128(ruledOut, _mm_and_si128(lt, _mm_and_si128(_mm_cmpeq_epi8(l1, sUpper), _mm_cmpeq_epi8(l2, cUpper))));
    const __m128i h = _mm_or_si128(_mm_cmpeq_epi8(l1, hUpper), _mm_and_si128(_mm_cmpeq_epi8(l1, slashes), h2));
    for (unsigned hs = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(lt, h))); hs != 0; hs &= hs - 1)
      look.AddHTag(i + static_cast<std::size_t>(__builtin_ctz(hs)));
    const __m128i f = _mm_or_si128(_mm_cmpeq_epi8(l1, fUpper), _mm_cmpeq_epi8(_mm_max_epu8(x1, top), top));
    frames = _mm_or_si128(frames, _mm_and_si128(lt, f));
  }
  if (_mm_movemask_epi8(ruledOut) != 0) return false;
  look.frameLike = _mm_movemask_epi8(frames) != 0;
#endif
  for (; i < n; ++i) {
    const unsigned c = p[i];
    if (rareControl(c)) return false;
    if (inTag && !look.breaksCut && BreaksTag(s, i)) look.AddBreak(i);
    if (c == '>') inTag = 0;
    if (c != '<') continue;
    inTag = 1;
    const unsigned next = byteAt(i + 1), after = byteAt(i + 2) & 0xDFu;
    if ((next & 0xDFu) == 'S' && after == 'C') return false;
    if ((next & 0xDFu) == 'H' || (next == '/' && after == 'H')) look.AddHTag(i);
    // A '<' at the very end is followed by nothing and counts too.
    if ((next & 0xDFu) == 'F' || next < 0x20) look.frameLike = true;
  }
  return true;
}

// Writes the tag from k (a byte that BreaksTag, inside the tag) on to its '>'
// without CR, LF and TAB and with runs of blanks made single; returns the
// position past it.
std::size_t RewriteTagRest(std::string_view s, std::size_t k, std::string& out) {
  const std::size_t n = s.size();
  bool lastBlank = s[k - 1] == ' ';
  for (; k < n && s[k] != '>'; ++k) {
    const char c = s[k];
    if (c == '\r' || c == '\n' || c == '\t') continue;
    if (c == ' ' && lastBlank) continue;
    lastBlank = c == ' ';
    out += c;
  }
  if (k < n) {
    out += '>';
    ++k;
  }
  return k;
}

// Inside every tag CR, LF and TAB go and runs of blanks become one blank.
// Text and tags with nothing to take out are copied in runs.
//
// A tag runs from a '<' outside a tag to the next '>'. A byte lies inside a
// tag when the last '<' or '>' before it is a '<' (the tag's own or one
// inside it): so the bytes that may start a rewrite are found sixteen at a
// time, and only those inside a tag stop the walk. firstBreak, when given,
// is where the first of them stands: the walk begins there.
std::string JoinTagLines(std::string_view s, std::size_t firstBreak = npos) {
  std::string out;
  // Two bytes more: a CR LF put after the last line stays in this buffer.
  out.reserve(s.size() + 2);
  const std::size_t n = s.size();
  std::size_t copied = 0;  // s[copied, i) goes out as it stands
  std::size_t i = 0;
  bool inTag = false;  // whether s[i] lies inside a tag
  const auto rewriteFrom = [&](std::size_t k) {
    out.append(s.data() + copied, k - copied);
    copied = i = RewriteTagRest(s, k, out);
    inTag = false;
  };
  if (firstBreak != npos) rewriteFrom(firstBreak);
#if defined(__SSE2__)
  // The candidates: bytes up to CR (TAB, LF and CR among them) and blanks
  // followed by a blank, checked with BreaksTag before they count.
  const __m128i lts = _mm_set1_epi8('<'), gts = _mm_set1_epi8('>'), blanks = _mm_set1_epi8(' ');
  const __m128i lows = _mm_set1_epi8('\r');
  while (i + 17 <= n) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const unsigned lt = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lts)));
    const unsigned angles = lt | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, gts)));
    const unsigned blank = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, blanks)));
    const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(x, lows), lows)));
    // A blank whose next byte (in this block or the first of the next) is one.
    const unsigned nextBlank = (blank >> 1) | (s[i + 16] == ' ' ? 0x8000u : 0u);
    unsigned breaks = low | (blank & nextBlank);
    bool rewritten = false;
    for (; breaks != 0; breaks &= breaks - 1) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(breaks));
      if (!BreaksTag(s, i + at)) continue;
      const unsigned before = angles & ((1u << at) - 1);
      const bool inside = before != 0 ? (lt >> (31 - __builtin_clz(before)) & 1) != 0 : inTag;
      if (inside) {
        rewriteFrom(i + at);
        rewritten = true;
        break;
      }
    }
    if (rewritten) continue;
    if (angles != 0) inTag = (lt >> (31 - __builtin_clz(angles)) & 1) != 0;
    i += 16;
  }
#endif
  // The rest byte by byte, from the same state.
  while (i < n) {
    if (!inTag) {
      const std::size_t lt = FindByte(s, i, '<');
      if (lt == npos) break;
      i = lt + 1;
      inTag = true;
    }
    std::size_t k = i;
    while (k < n && s[k] != '>' && !BreaksTag(s, k)) ++k;
    if (k >= n) break;
    if (s[k] == '>') {
      i = k + 1;
      inTag = false;
      continue;
    }
    rewriteFrom(k);
  }
  out.append(s.data() + copied, n - copied);
  return out;
}

// In ISO-2022-JP text the bytes of a double-byte character, or of a
// half-width kana after ESC ( I, run from 0x21 to 0x7E: "ぜ" is "$<" and "ぞ"
// "$>". While the cleaning looks for tags such bytes are held as two control
// bytes that it has already dropped everywhere else, and put back after it.
// Only a run of such bytes that an escape closes counts; one left open, or
// holding other bytes, is no ISO-2022-JP text and stays as it is.
constexpr char kJisLt = '\x1C', kJisGt = '\x1E';

// s with the '<' and '>' bytes of ISO-2022-JP characters held; false (and
// out untouched) when it has none.
bool HoldJisAngles(std::string_view s, std::string& out) {
  bool held = false;
  for (std::size_t esc = s.find('\x1B'); esc != npos;) {
    std::size_t from = npos;  // where a run of characters begins
    if (esc + 2 < s.size() && s[esc + 1] == '$') from = esc + (s[esc + 2] == '(' ? 4 : 3);
    else if (esc + 2 < s.size() && s[esc + 1] == '(' && s[esc + 2] == 'I') from = esc + 3;
    if (from == npos || from >= s.size()) {
      esc = s.find('\x1B', esc + 1);
      continue;
    }
    const std::size_t close = s.find('\x1B', from);
    if (close == npos) break;
    const std::string_view run = s.substr(from, close - from);
    const bool characters = std::all_of(run.begin(), run.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
    for (std::size_t k = from; characters && k < close; ++k) {
      if (s[k] != '<' && s[k] != '>') continue;
      if (!held) out.assign(s);
      held = true;
      out[k] = s[k] == '<' ? kJisLt : kJisGt;
    }
    esc = close;
  }
  return held;
}

void ReleaseJisAngles(std::string& s) {
  for (char& c : s)
    if (c == kJisLt) c = '<';
    else if (c == kJisGt) c = '>';
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// KeepHtmlElements of a page LookOverPage cleared (the page as it stands in
// mode 2), its HTML elements found at the places the look kept.
std::string_view KeepLookedOverElements(std::string_view bytes, const PageLook& look, std::int32_t mode,
                                        std::string& kept, int& parts) {
  parts = 1;
  if (mode == 2) return bytes;
  const auto find = [&](std::size_t from, std::string_view form) {
    const std::size_t* const begin = look.hTags;
    const std::size_t* const end = begin + look.hTagCount;
    for (const std::size_t* k = std::lower_bound(begin, end, from); k != end; ++k)
      if (FormAt(bytes, *k, form)) return *k;
    if (!look.hTagsCut) return npos;
    // Past the places kept, the page itself is searched.
    const std::size_t after = look.hTagCount > 0 ? end[-1] + 1 : 0;
    return FindForm(bytes, std::max(from, after), form);
  };
  return KeepHtmlElements(bytes, kept, find, parts);
}

}  // namespace

std::string ReadHtmlFileClean(const std::string& path, std::int32_t mode) {
  std::optional<std::string> data = platform::ReadWholeFile(path);
  if (!data) return {};
  return CleanHtmlBytes(*data, mode);
}

std::string CleanHtmlBytes(std::string_view bytes, std::int32_t mode, bool* mayHoldFrame) {
  if (mayHoldFrame) *mayHoldFrame = true;
  if (bytes.empty()) return {};
  // A page without control bytes to drop, ISO-2022-JP text or scripts goes
  // through the first steps unchanged: one look over it finds that, and
  // where its HTML elements may begin and end.
  if (PageLook look; LookOverPage(bytes, look)) {
    std::string kept;
    int parts = 1;
    const std::string_view t = KeepLookedOverElements(bytes, look, mode, kept, parts);
    // Two elements joined may meet in a FRAME tag.
    if (mayHoldFrame) *mayHoldFrame = look.frameLike || parts > 1;
    if (parts > 1) return JoinTagLines(t);
    if (parts == 0) return {};
    // One part, a view of the page that begins outside a tag: joining its
    // tags first takes something out at the first place the look found in it.
    const std::size_t from = static_cast<std::size_t>(t.data() - bytes.data());
    const std::size_t* const breaks = look.breaks;
    const std::size_t* const first = std::lower_bound(breaks, breaks + look.breakCount, from);
    if (first != breaks + look.breakCount && *first < from + t.size()) return JoinTagLines(t, *first - from);
    if (first == breaks + look.breakCount && look.breaksCut) return JoinTagLines(t);
    // Nothing to take out: the part as JoinTagLines gives it back, with room
    // for a CR LF put after the last line.
    std::string out;
    out.reserve(t.size() + 2);
    out.assign(t);
    return out;
  }
  return CleanHtmlBytesInSteps(bytes, mode);
}

namespace {

// out becomes part t of page bytes with its line ends made CR LF. With
// AVX2 it is written straight into out, thirty-two bytes at a time, over
// the text out held (only room beyond that text is filled first); it is
// copied the other way where the part has more line ends than the room
// made allows for.
void AssignWithCrLfLineEnds(std::string_view bytes, std::string_view t, std::string& out) {
#if defined(FOLIVANT_LOOK_AVX2)
  if (HasAvx2()) {
    const std::size_t from = static_cast<std::size_t>(t.data() - bytes.data());
    // Room for a line end in every eighth byte.
    const std::size_t roomBytes = t.size() + t.size() / 8 + 512;
    if (out.capacity() < roomBytes) out.clear();  // nothing to carry over into new storage
    out.resize(roomBytes);
    std::size_t written = 0;
    if (CopyPartWithCrLfLineEnds32(reinterpret_cast<const unsigned char*>(bytes.data()), from, from + t.size(),
                                   bytes.size(), out.data(), roomBytes, written)) {
      out.resize(written);
      return;
    }
  }
#endif
  out.clear();
  platform::StringList::AppendCrLfLineEnds(t, out);
}

}  // namespace

bool CleanHtmlBytesWithCrLfLines(std::string_view bytes, std::int32_t mode, std::string& out, bool* mayHoldFrame) {
  // Making the line ends CR LF puts a CR before a lone LF, an LF after a
  // lone CR and a CR LF after a last line without a line end: no byte but
  // CR and LF, each beside a line end that is there already (or at the
  // end). The look finds the same in both pages (CR and LF are kept
  // control bytes, a '<' followed by either may begin a FRAME tag), the HTML
  // elements stand at the same places, and a tag holds a line end to take
  // out in one where it does in the other, but for the CR LF put at the end
  // of a page that ends inside a tag.
  if (bytes.empty()) return false;
  PageLook look;
  if (!LookOverPage(bytes, look)) return false;
  std::string kept;
  int parts = 1;
  const std::string_view t = KeepLookedOverElements(bytes, look, mode, kept, parts);
  if (parts > 1) return false;
  if (parts == 1) {
    const std::size_t from = static_cast<std::size_t>(t.data() - bytes.data());
    const std::size_t* const breaks = look.breaks;
    const std::size_t* const first = std::lower_bound(breaks, breaks + look.breakCount, from);
    if (first != breaks + look.breakCount ? *first < from + t.size() : look.breaksCut) return false;
  }
  // The part runs to the end of a page whose last line has no line end: the
  // CR LF put after it belongs to the part, and is taken out again where the
  // page ends inside a tag.
  const bool toEnd = parts == 1 && t.data() + t.size() == bytes.data() + bytes.size();
  const bool endLine = toEnd && bytes.back() != '\r' && bytes.back() != '\n';
  if (endLine) {
    const std::size_t angle = bytes.find_last_of("<>");
    if (angle != npos && bytes[angle] == '<') return false;
  }
  if (mayHoldFrame) *mayHoldFrame = look.frameLike;
  if (parts == 0) {
    out.clear();
    return true;
  }
  AssignWithCrLfLineEnds(bytes, t, out);
  if (endLine) out += "\r\n";
  return true;
}

std::string CleanHtmlBytesInSteps(std::string_view bytes, std::int32_t mode) {
  if (bytes.empty()) return {};
  // Each step hands on a view of what it kept, copying only when it took
  // something out of the middle.
  std::string dropped, jis, scriptless, kept;
  std::string_view t = DropControlBytes(bytes, dropped);
  const bool jisHeld = HoldJisAngles(t, jis);
  if (jisHeld) t = jis;
  t = RemoveScripts(t, scriptless);
  if (mode != 2) t = KeepHtmlElements(t, kept);
  std::string out = JoinTagLines(t);
  if (jisHeld) ReleaseJisAngles(out);
  return out;
}

std::string GetHtmlTitle(std::string_view html) {
  html = UpToNul(html);
  std::size_t t = FindForm(html, 0, "<TITLE");
  if (t == npos) return {};
  std::size_t g = FindByte(html, t + 6, '>');
  if (g == npos) return {};
  std::size_t from = g + 1;
  std::size_t e = FindForm(html, from, "</TITLE>");
  return std::string(html.substr(from, (e == npos ? html.size() : e) - from));
}

namespace {

// Which opening the text holds anywhere: 1 for "<html" or "<HTML", else 2
// for "<?xml" or "<?XML", else 0. Pages are full of '<', and few of them are
// followed by 'h', 'H' or '?': the text is looked at sixteen bytes at a time
// for those pairs.
int HtmlOrXmlOpening(std::string_view s) {
  int found = 0;
  const auto at = [&](std::size_t i) {
    const std::string_view t = s.substr(i);
    if (t.starts_with("<html") || t.starts_with("<HTML")) return 1;
    if (t.starts_with("<?xml") || t.starts_with("<?XML")) found = 2;
    return 0;
  };
  std::size_t i = 0;
#if defined(FOLIVANT_SJIS_BLOCKS)
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const __m128i open = _mm_set1_epi8('<'), lower = _mm_set1_epi8('h'), upper = _mm_set1_epi8('H'),
                question = _mm_set1_epi8('?');
  for (; i + 17 <= s.size(); i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const __m128i second = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(next, lower), _mm_cmpeq_epi8(next, upper)),
                                        _mm_cmpeq_epi8(next, question));
    for (auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, open), second))); m;
         m &= m - 1)
      if (at(i + static_cast<std::size_t>(__builtin_ctz(m)))) return 1;
  }
#endif
  for (; i < s.size(); ++i)
    if (s[i] == '<' && at(i)) return 1;
  return found;
}

// The charset name a lower-cased head gives in its first meta tag that
// names one, in either form («<meta charset=…>» or «content="text/html;
// charset=…"»), as DetectCharsetName names it (the other spellings of
// UTF-8 that browsers take, such as "utf8", too are "utf-8");
// empty when no meta tag names one. Comments are passed by.
std::string MetaCharset(std::string_view head) {
  static constexpr std::string_view kEnds = "\"' \t\r\n;,/>";
  for (std::size_t i = head.find('<'); i != npos; i = head.find('<', i + 1)) {
    if (head.substr(i).starts_with("<!--")) {
      i = head.find("-->", i + 4);
      if (i == npos) break;
      continue;
    }
    if (!head.substr(i).starts_with("<meta")) continue;
    const std::size_t end = std::min(head.find('>', i), head.size());
    const std::string_view tag = head.substr(i, end - i);
    for (std::size_t c = tag.find("charset"); c != npos; c = tag.find("charset", c + 7)) {
      std::size_t at = tag.find_first_not_of(" \t\r\n", c + 7);
      if (at == npos || tag[at] != '=') continue;
      at = tag.find_first_not_of(" \t\r\n\"'", at + 1);
      if (at == npos) continue;
      const std::size_t stop = std::min(tag.find_first_of(kEnds, at), tag.size());
      const std::string_view name = tag.substr(at, stop - at);
      if (name.empty()) continue;
      if (name.ends_with("utf8")) return "utf-8";  // "utf8", "unicode20utf8" …
      // A meta tag naming UTF-16 is read as UTF-8, as browsers read it: a page
      // in UTF-16 itself was made UTF-8 with the mark when it came, and a page
      // that names it while written in UTF-8 (a tool's head left as it was)
      // is shown right by browsers and was left garbled.
      for (std::string_view utf16 : {"utf-16", "utf-16le", "utf-16be", "unicode", "unicodefeff", "unicodefffe",
                                     "csunicode", "ucs-2", "iso-10646-ucs-2"})
        if (name == utf16) return "utf-8";
      // Other spellings of EUC-JP and ISO-2022-JP that pages use: left
      // unconverted, their text came out garbled.
      for (std::string_view euc : {"euc_jp", "eucjp", "cseucpkdfmtjapanese"})
        if (name == euc) return "euc-jp";
      if (name == "csiso2022jp") return "iso-2022-jp";
      return DetectCharsetName("charset=" + std::string(name));
    }
    i = end;
  }
  return {};
}

// The text without its comments ("<!--" up to the next "-->", or to the end).
std::string WithoutComments(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t open = text.find("<!--"); open != npos; open = text.find("<!--", from)) {
    out.append(text, from, open - from);
    const std::size_t close = text.find("-->", open + 4);
    from = close == npos ? text.size() : close + 3;
  }
  out.append(text, from);
  return out;
}

}  // namespace

std::string GetHtmlCharset(std::string_view html) {
  html = UpToNul(html);
  std::string_view part;
  const int opening = HtmlOrXmlOpening(html);
  if (opening == 1) {
    std::size_t h = FindForm(html, 0, "<HEAD");
    if (h != npos) {
      std::size_t e = FindForm(html, h, "</HEAD");
      part = e == npos ? html.substr(h) : html.substr(h, e + 6 - h);
    }
  } else if (opening == 2) {
    std::size_t x = FindForm(html, 0, "<?XML");
    std::size_t e = html.find("?>", x);
    part = e == npos ? html.substr(x) : html.substr(x, e + 2 - x);
  }
  std::string lower = AsciiLower(part);
  if (lower.find("charset") == npos) return {};
  // The page's own declaration decides: a head also names charsets for the
  // scripts and style sheets it loads, which say nothing of the page.
  if (opening == 1) {
    if (std::string meta = MetaCharset(lower); !meta.empty()) return meta;
    // Nor does a declaration left in a comment.
    return DetectCharsetName(WithoutComments(lower));
  }
  return DetectCharsetName(lower);
}

bool BeginsWithUtf8Mark(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

std::string Utf16PageAsUtf8(std::string page) {
  if (page.size() < 2) return page;
  const std::string_view head(page.data(), 2);
  // Without the mark: "<", or a blank or line end before it, beside a NUL.
  const auto opens = [](char c) { return c == '<' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  const bool le = head == "\xFF\xFE", be = head == "\xFE\xFF";
  const char* code = le || (opens(head[0]) && head[1] == '\0')   ? "UTF-16LE"
                     : be || (head[0] == '\0' && opens(head[1])) ? "UTF-16BE"
                                                                 : nullptr;
  if (!code) return page;
  const std::size_t mark = le || be ? 2 : 0;
  return "\xEF\xBB\xBF" + platform::ConvertEncoding(std::string_view(page).substr(mark), code, "UTF-8");
}

std::string AutoPageCharset(std::string_view html) {
  if (BeginsWithUtf8Mark(html)) return "utf-8";
  return GetHtmlCharset(html);
}

std::string PageInShiftJis(std::string page) {
  const std::string charset = GetHtmlCharset(page);
  if (charset.empty() || !ConvertsToShiftJis(charset)) return page;
  return ConvertToShiftJis(page, charset);
}

namespace {
bool AddsTableRules(std::string_view trFlag, std::string_view tableFlag) { return trFlag == "1" || tableFlag == "1"; }
}  // namespace

std::string AddTableRules(std::string_view text, std::string_view trFlag,
                          std::string_view tableFlag) {
  text = UpToNul(text);
  if (!AddsTableRules(trFlag, tableFlag)) return std::string(text);
  const bool rows = trFlag == "1";
  const bool tables = tableFlag == "1";
  static const std::string rule = "<br>" + std::string(70, '-');
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  return ScanTags(text, out, [&](std::size_t i) -> std::size_t {
    if (rows && FormAt(text, i, "</TR>")) {
      out += rule;
      return i + 5;
    }
    if (tables && FormAt(text, i, "</TABLE>")) {
      out += rule;
      return i + 8;
    }
    return npos;
  });
}

std::string AddTableRulesTaken(std::string text, std::string_view trFlag, std::string_view tableFlag) {
  if (AddsTableRules(trFlag, tableFlag)) return AddTableRules(text, trFlag, tableFlag);
  text.resize(UpToNul(text).size());
  return text;
}

std::string ReplaceAllText(std::string_view text, std::string_view searchText,
                           std::string_view replaceText) {
  text = UpToNul(text);
  searchText = UpToNul(searchText);
  replaceText = UpToNul(replaceText);
  if (searchText.empty()) return std::string(text);
  // Matches start on character boundaries only, so that a search text never
  // takes the trail byte of one character and the lead byte of the next.
  return platform::SjisReplaceAll(text, searchText, replaceText);
}

std::string RemoveWbrTags(std::string_view text) {
  text = UpToNul(text);
  std::string out;
  out.reserve(text.size());
  return ScanTags(text, out, [&](std::size_t i) -> std::size_t {
    return FormAt(text, i, "<WBR>") ? i + 5 : npos;
  });
}

std::string StripAllTags(std::string_view text) {
  text = UpToNul(text);
  std::string out;
  out.reserve(text.size());
  AppendWithoutTags(text, out);
  return out;
}
