#include "docbuild/TextFormatter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "docbuild/RunSettings.h"
#include "platform/Codec.h"
#include "platform/Sjis.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const std::string& ZenBlank() {
  static const std::string& zen = J("　");  // looked up once: it is asked for on every line
  return zen;
}

// True when `needle` occurs in `set` (double-byte aware); an empty needle never does.
bool OccursIn(std::string_view needle, std::string_view set) {
  return !needle.empty() && PosOf(needle, set) > 0;
}

std::string_view Piece(std::string_view s, std::size_t from, std::size_t len) {
  if (from >= s.size()) return {};
  return s.substr(from, len);
}

// Flags of the bytes of s that begin a character, plus one for the end.
void CharStarts(std::string_view s, std::vector<char>& starts) {
  starts.assign(s.size() + 1, 0);
  platform::ForEachSjisChar(s, [&](std::size_t i, std::size_t) { starts[i] = 1; });
  starts[s.size()] = 1;
}

void LoadEdit(std::string_view text) { App().editStrList.SetText(text); }

// The text behind its leading blanks, in place.
// Blanks and tabs go one by one, full-width blanks two bytes at a time; a
// line that begins with none of them (most lines) is passed at its first
// byte.
std::string_view LeadingBlanksTrimmed(std::string_view text) {
  const std::string& zen = ZenBlank();
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      i += 1;
    } else if (text[i] == zen[0] && i + 1 < text.size() && text[i + 1] == zen[1]) {
      i += 2;
    } else {
      break;
    }
  }
  return text.substr(i);
}

}  // namespace

std::string TrimLeadingBlanks(std::string_view text) { return std::string(LeadingBlanksTrimmed(text)); }

int LineUnitLength(std::string_view pair) {
  const RunSettings& rs = Run();
  if (rs.lineStrLengthS != 1) return rs.lineStrLength;
  static const struct {
    const char* pair;
    int k;
  } kTable[] = {{"__", 16}, {"~~", 11}, {"**", 13}, {"//", 13}, {"==", 13}, {"--", 16},
                {"++", 13}, {"_/", 14}, {"+-", 14}, {"=-", 14}, {"@@", 8},  {"##", 8},
                {"$$", 13}, {"%%", 8},  {"^^", 13}, {"\\\\", 10}};
  for (const auto& e : kTable)
    if (pair == e.pair) return static_cast<int>(static_cast<std::int64_t>(rs.lineStrLength) * e.k / 17);
  return rs.lineStrLength;
}

int SettingsLineUnitLength(std::string_view pair) {
  RunSettings& rs = Run();
  const int oldLength = rs.lineStrLength, oldS = rs.lineStrLengthS;
  rs.lineStrLength = App().lineStrLength;
  rs.lineStrLengthS = App().lineStrLengthS;
  const int n = LineUnitLength(pair);
  rs.lineStrLength = oldLength;
  rs.lineStrLengthS = oldS;
  return n;
}

void CutOutRange() {
  const RunSettings& rs = Run();
  if (rs.cutStart.empty() && rs.cutEnd.empty()) return;
  const std::string t = App().editStrList.Text();
  std::int64_t start = 1;
  std::int64_t end = static_cast<std::int64_t>(t.size());
  if (!rs.cutStart.empty()) {
    int p = PosOf(rs.cutStart, t);
    if (p > 0) start = p + (rs.cutIncludeStart ? 0 : static_cast<std::int64_t>(rs.cutStart.size()));
  }
  // Views into the text: the piece is loaded without a copy of its own.
  std::string_view piece;
  auto take = [&](std::int64_t from, std::int64_t to) {  // 1-based, inclusive
    if (to > static_cast<std::int64_t>(t.size())) to = static_cast<std::int64_t>(t.size());
    if (from < 1 || from > static_cast<std::int64_t>(t.size()) || to < from) return std::string_view();
    return std::string_view(t).substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  };
  if (!rs.cutEnd.empty() && rs.cutEnd == rs.cutStart && rs.cutIncludeStart && rs.cutIncludeEnd) {
    // The start text's line, through the CR of its line end.
    const std::string rest = std::string(take(start, end)) + "\r\n";
    const std::size_t cr = rest.find("\r\n");
    piece = take(start, start + static_cast<std::int64_t>(cr));
  } else if (!rs.cutEnd.empty()) {
    int q = PosOf(rs.cutEnd, t);
    if (q == 0) {
      piece = take(start, end);
    } else {
      std::int64_t last = rs.cutIncludeEnd ? q + static_cast<std::int64_t>(rs.cutEnd.size()) - 1 : q - 1;
      piece = take(start, last);
    }
  } else {
    piece = take(start, end);
  }
  // As the piece with a CR LF after it would load: the CR LF ends its last
  // line, or makes an empty line after a line end of its own.
  LoadEdit(piece);
  if (piece.empty() || piece.back() == '\r' || piece.back() == '\n') App().editStrList.Add("");
}

void DeleteRanges(std::string_view startText, std::string_view endText) {
  if (startText.empty() || endText.empty()) return;
  // A list held as its text is read in place; the result then takes its place.
  std::string joined;
  const std::string_view t = App().editStrList.TextIn(joined);
  std::string result;
  result.reserve(t.size());
  std::string_view rest = t;
  for (;;) {
    std::size_t p = platform::SjisFind(rest, startText);
    if (p == std::string_view::npos) {
      result.append(rest);
      break;
    }
    result.append(rest.substr(0, p));
    rest.remove_prefix(p + startText.size());
    std::size_t q = platform::SjisFind(rest, endText);
    if (q == std::string_view::npos) {
      result.append(rest);
      break;
    }
    rest.remove_prefix(q + endText.size());
  }
  App().editStrList.TakeText(std::move(result));
}

namespace {

// A step that changes lines one by one, on editStrList: edit(line, out)
// gives true with the new line (no CR or LF in it) in out, false for a line
// that stays. A list held as its text is not split into lines: the text is
// written anew from its first changed line, and left as it is when no line
// changes.
template <class Edit>
void EditEachLine(Edit&& edit) {
  platform::StringList& list = App().editStrList;
  std::string line;
  std::string* text = list.HeldTextToEdit();
  if (!text) {
    for (std::string& l : list)
      if (edit(std::string_view(l), line)) l.swap(line);
    return;
  }
  const std::string& t = *text;
  std::string out;
  bool changed = false;
  std::size_t copied = 0;  // t before this is in out
  platform::ForEachCrLfLine(t, [&](std::string_view l) {
    if (!edit(l, line)) return;
    const auto start = static_cast<std::size_t>(l.data() - t.data());
    if (!changed) out.reserve(t.size() + t.size() / 32 + 16);
    changed = true;
    out.append(t, copied, start - copied);
    out += line;
    copied = start + l.size();
  });
  if (!changed) return;
  out.append(t, copied);
  text->swap(out);
}

// The length line keeps when its trailing blanks (and, with swMarkToBlank,
// mark characters) go, counted in whole characters from its end.
std::size_t TrimmedLength(std::string_view line, const RunSettings& rs, const PieceSet& marks,
                          std::vector<char>& starts) {
  const std::string& zen = ZenBlank();
  const std::size_t len = line.size();
  // Nothing to trim: the last byte no blank or tab, the last two no
  // full-width blank, and no mark characters to take.
  const bool blankEnd = len >= 1 && (line.back() == ' ' || line.back() == '\t');
  const bool zenEnd = len >= 2 && line.compare(len - 2, 2, zen) == 0;
  if (!blankEnd && !zenEnd && !rs.swMarkToBlank) return len;
  CharStarts(line, starts);
  std::size_t k = 0;
  for (;;) {
    const std::size_t e = len - k;  // a character boundary
    if (e >= 2 && starts[e - 2]) {
      std::string_view pair(line.data() + e - 2, 2);
      if (pair == zen || (rs.swMarkToBlank && marks.Contains(pair))) {
        k += 2;
        continue;
      }
    }
    if (e >= 1 && starts[e - 1] && (line[e - 1] == ' ' || line[e - 1] == '\t')) {
      k += 1;
      continue;
    }
    break;
  }
  return len - k;
}

// Where the first byte at or after `from` (at least 1) of text stands that
// is one of `here` and follows one of `before`; text.size() when none does.
// Sixteen bytes at a time, with one compare for each byte of the two sets.
template <std::size_t B, std::size_t H>
std::size_t NextBytePair(std::string_view text, std::size_t from, std::array<unsigned char, B> before,
                         std::array<unsigned char, H> here) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = from;
  const auto in = [](const auto& set, unsigned char c) {
    return std::find(set.begin(), set.end(), c) != set.end();
  };
#if defined(__SSE2__)
  const auto in16 = [](const auto& set, __m128i x) {
    __m128i hit = _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(set[0])));
    for (std::size_t k = 1; k < set.size(); ++k)
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(set[k]))));
    return hit;
  };
  // The smaller set first: most blocks hold none of its bytes, and the other
  // set is not looked for in them.
  for (; i + 16 <= n; i += 16) {
    const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i - 1));
    const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i first = B <= H ? in16(before, prev) : in16(here, cur);
    if (_mm_movemask_epi8(first) == 0) continue;
    const __m128i second = B <= H ? in16(here, cur) : in16(before, prev);
    const int bits = _mm_movemask_epi8(_mm_and_si128(first, second));
    if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(bits)));
  }
#endif
  for (; i < n; ++i)
    if (in(before, s[i - 1]) && in(here, s[i])) return i;
  return n;
}

// Where the first CR at or after `from` of a CR LF text stands whose line
// may end in a blank, a tab or a full-width blank (the byte before it a
// blank, a tab or 0x40); text.size() when none does.
std::size_t NextLineEndAfterBlank(std::string_view text, std::size_t from) {
  // A CR at 0 ends an empty line.
  return NextBytePair<3, 1>(text, from == 0 ? 1 : from, {' ', '\t', 0x40}, {'\r'});
}

// TrimLineEnds without marks or added blanks on a list held as its text:
// only a line whose last byte may be that of a blank can change, and the
// text only shrinks: from one such line to the next, in place.
void TrimBlankEnds(std::string& text, const RunSettings& rs, const PieceSet& marks, std::vector<char>& starts) {
  const std::size_t n = text.size();
  char* const t = text.data();
  std::size_t w = 0, r = 0;  // written up to w; the bytes from r are still to come
  for (std::size_t cr = NextLineEndAfterBlank(text, 0); cr < n; cr = NextLineEndAfterBlank(text, cr + 1)) {
    const void* lf = memrchr(t + r, '\n', cr - r);
    const std::size_t start = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - t) + 1 : r;
    const std::size_t keep = TrimmedLength(std::string_view(t + start, cr - start), rs, marks, starts);
    if (start + keep == cr) continue;
    if (w != r) std::memmove(t + w, t + r, start + keep - r);
    w += start + keep - r;
    r = cr;
  }
  if (w == r) return;
  std::memmove(t + w, t + r, n - r);
  text.resize(w + n - r);
}

}  // namespace

void TrimLineEnds(bool addBlank) {
  const RunSettings& rs = Run();
  // The marks are read only when they become blanks: the empty set is made
  // once (it takes a table of every piece), not at every page.
  static const PieceSet noMarks{std::string_view()};
  std::optional<PieceSet> ownMarks;
  if (rs.swMarkToBlank) ownMarks.emplace(rs.deletedTopString);
  const PieceSet& marks = ownMarks ? *ownMarks : noMarks;
  std::vector<char> starts;
  std::string* text = App().editStrList.HeldTextToEdit();
  if (text && !addBlank && !rs.swMarkToBlank) {
    TrimBlankEnds(*text, rs, marks, starts);
    return;
  }
  EditEachLine([&](std::string_view line, std::string& out) {
    const std::size_t keep = TrimmedLength(line, rs, marks, starts);
    const bool blank = addBlank && keep >= 2;
    if (keep == line.size() && !blank) return false;
    out.assign(line.substr(0, keep));
    if (blank) out += ' ';
    return true;
  });
}

void SetTrimmedLines(std::string_view text, bool collapse) {
  const RunSettings& rs = Run();
  static const PieceSet noMarks{std::string_view()};
  std::vector<char> starts;
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::string out;
  out.reserve(n + 4);
  std::size_t from = 0;     // the text from here on is not yet in out
  std::size_t empties = 0;  // the empty lines just before, with collapse
  bool seenText = false;    // a line with text has come, with collapse
  // The length a line keeps, or npos when it goes: only a line that may end
  // in a blank (its last byte that of a blank, a tab or a full-width blank)
  // is looked at for its trim.
  const auto kept = [&](std::size_t start, std::size_t end) {
    std::size_t keep = end - start;
    if (keep != 0 && (p[end - 1] == ' ' || p[end - 1] == '\t' || p[end - 1] == 0x40))
      keep = TrimmedLength(std::string_view(p + start, keep), rs, noMarks, starts);
    if (!collapse) return keep;
    if (keep != 0) {
      empties = 0;
      seenText = true;
    } else if (++empties > (seenText ? 1u : 2u)) {
      return std::string::npos;
    }
    return keep;
  };
  // A line [start, end) ended by the CR LF at end.
  const auto line = [&](std::size_t start, std::size_t end) {
    const std::size_t keep = kept(start, end);
    if (keep == std::string::npos) {
      out.append(p + from, start - from);
      from = end + 2;
    } else if (start + keep != end) {
      out.append(p + from, start + keep - from);
      from = end;
    }
  };
  std::size_t start = 0;
  for (const char* cr; start < n && (cr = static_cast<const char*>(std::memchr(p + start, '\r', n - start)));) {
    const std::size_t at = static_cast<std::size_t>(cr - p);
    line(start, at);
    start = at + 2;
  }
  // The last line, ended by the end of the text (empty when the text is, or
  // ends in a line end).
  const std::size_t keep = kept(start, n);
  if (keep == std::string::npos) {
    out.append(p + from, start - from);
  } else {
    out.append(p + from, start + keep - from);
    out += "\r\n";
  }
  App().editStrList.AdoptCrLfText(std::move(out));
}

namespace {

// Where the first place at or after `from` of text stands whose two bytes
// are a pair of marks and are repeated at once (the bytes two and three on
// the same); text.size() when none does. Most lines hold none.
std::size_t NextRepeatedMarkPair(std::string_view text, std::size_t from, const PieceSet& marks) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const auto markPairAt = [&](std::size_t i) { return marks.ContainsPair(s[i], s[i + 1]); };
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen places at a time: where a byte equals the byte two on, and so
  // does the byte after it; only those places are asked about the marks.
  for (; i + 19 <= text.size(); i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
    const __m128i twoOn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 2));
    const __m128i threeOn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 3));
    for (auto bits = static_cast<unsigned>(
             _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, twoOn), _mm_cmpeq_epi8(after, threeOn))));
         bits != 0; bits &= bits - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(bits));
      if (markPairAt(at)) return at;
    }
  }
#endif
  for (; i + 4 <= text.size(); ++i)
    if (s[i] == s[i + 2] && s[i + 1] == s[i + 3] && markPairAt(i)) return i;
  return text.size();
}

// Whether two like pairs of bytes of marks stand in a row anywhere in text:
// where none do, no run of a mark is found.
bool HasRepeatedMarkPair(std::string_view text, const PieceSet& marks) {
  return NextRepeatedMarkPair(text, 0, marks) < text.size();
}

// EditEachLine on a list held as its text for a step that changes only lines
// holding a place that next(from) finds (the first at or after from, or
// text.size()): the lines without one are not looked at.
template <class Next, class Edit>
void EditLinesFound(std::string& text, Next&& next, Edit&& edit) {
  const std::string& t = text;
  const std::size_t n = t.size();
  std::string out, line;
  bool changed = false;
  std::size_t copied = 0;  // t before this is in out
  std::size_t lineFrom = 0;  // a line's start: no line before it is left
  for (std::size_t at = next(lineFrom); at < n; at = next(lineFrom)) {
    // The line holding `at`; every line ends in CR LF, and no other CR or
    // LF stands in a line.
    const void* lf = at > lineFrom ? memrchr(t.data() + lineFrom, '\n', at - lineFrom) : nullptr;
    const std::size_t start = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - t.data()) + 1 : lineFrom;
    const auto* cr = static_cast<const char*>(std::memchr(t.data() + start, '\r', n - start));
    const std::size_t end = cr ? static_cast<std::size_t>(cr - t.data()) : n;
    lineFrom = std::min(end + 2, n);
    if (!edit(std::string_view(t).substr(start, end - start), line)) continue;
    if (!changed) out.reserve(n + n / 32 + 16);
    changed = true;
    out.append(t, copied, start - copied);
    out += line;
    copied = end;
  }
  if (!changed) return;
  out.append(t, copied);
  text.swap(out);
}

}  // namespace

void ShortenLineRows() {
  const RunSettings& rs = Run();
  const PieceSet marks(rs.lineString2);
  struct RunInfo {
    std::size_t start, len;
    std::string_view pair;
    std::int64_t cut = 0;
  };
  std::vector<RunInfo> runs;
  const auto shorten = [&](std::string_view line, std::string& out) {
    const std::string_view tv = LeadingBlanksTrimmed(line);
    const std::int64_t L = static_cast<std::int64_t>(tv.size());
    if (L <= 2 * static_cast<std::int64_t>(rs.lineStrLength)) return false;
    if (!HasRepeatedMarkPair(tv, marks)) return false;  // no run of a mark anywhere

    runs.clear();
    std::size_t p = 0;
    while (static_cast<std::int64_t>(p) < L - 2) {
      std::string_view pair = Piece(tv, p, 2);
      if (marks.Contains(pair) && Piece(tv, p + 2, 2) == pair) {
        if (runs.size() == 9) break;  // a tenth run stays as it is
        const std::size_t start = p;
        while (Piece(tv, p + 2, 2) == pair) p += 2;
        runs.push_back({start, p + 2 - start, pair});
      }
      p += platform::SjisCharLen(tv, p);
    }
    if (runs.empty()) return false;

    std::int64_t total = 0;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      total += static_cast<std::int64_t>(runs[i].len);
      if (runs[i].len > runs[longest].len) longest = i;
    }
    const std::int64_t unit = LineUnitLength(runs[longest].pair);
    const std::int64_t rest = L - total;
    const std::int64_t excess = (2 * unit <= rest) ? (total / 2) * 2 : 2 * (L / 2 - unit);

    std::int64_t sum = 0;
    std::size_t maxRun = 0, minRun = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      RunInfo& r = runs[i];
      const std::int64_t len = static_cast<std::int64_t>(r.len);
      r.cut = 2 * ((len * excess / total) / 2);
      if (len <= r.cut) r.cut = len - 2;  // every run keeps at least one pair
      if (r.cut < 0) r.cut = 0;
      sum += r.cut;
      if (r.cut > runs[maxRun].cut) maxRun = i;
      if (r.cut < runs[minRun].cut) minRun = i;
    }
    if (sum < excess && static_cast<std::int64_t>(runs[maxRun].len) - 2 > runs[maxRun].cut) {
      RunInfo& r = runs[maxRun];
      r.cut = std::min<std::int64_t>(r.cut + excess - sum, static_cast<std::int64_t>(r.len) - 2);
    } else if (sum > excess && runs[minRun].cut != sum - excess) {
      RunInfo& r = runs[minRun];
      r.cut = std::max<std::int64_t>(r.cut - (sum - excess), 0);
    }

    out.assign(tv);
    std::size_t shift = 0;
    for (const RunInfo& r : runs) {
      const std::size_t at = r.start - std::min(shift, r.start);
      if (at < out.size()) out.erase(at, static_cast<std::size_t>(r.cut));
      shift += static_cast<std::size_t>(r.cut);
    }
    return true;
  };
  // A list held as its text: only the lines holding a repeated pair of
  // marks are looked at, found over the whole text at once.
  if (std::string* text = App().editStrList.HeldTextToEdit()) {
    EditLinesFound(*text, [&](std::size_t from) { return NextRepeatedMarkPair(*text, from, marks); }, shorten);
    return;
  }
  EditEachLine(shorten);
}

void ReplaceLeadingMarkChar() {
  const PieceSet marks(Run().deletedTopString);
  EditEachLine([&](std::string_view line, std::string& out) {
    const std::string_view t = LeadingBlanksTrimmed(line);
    if (t.size() < 2) return false;
    // The first two bytes: one double-byte character or two single-byte ones.
    if (platform::SjisCharLen(t, 0) == 1 && platform::SjisCharLen(t, 1) == 2) return false;
    if (!marks.Contains(t.substr(0, 2))) return false;
    out.assign(ZenBlank()).append(t.substr(2));
    return true;
  });
}

namespace {

// Where the first line from `from` (at least 1) of a CR LF text begins that
// may begin with a blank, a tab or a full-width blank (the byte after its
// LF a blank, a tab or the first byte of a full-width blank);
// text.size() when none does.
std::size_t NextLineAfterLfWithBlank(std::string_view text, std::size_t from) {
  return NextBytePair<1, 3>(text, from, {'\n'}, {' ', '\t', static_cast<unsigned char>(ZenBlank()[0])});
}

}  // namespace

void RemoveLeadingBlanks(bool keepIndent) {
  const auto edit = [keepIndent](std::string_view line, std::string& out) {
    const std::string_view rest = LeadingBlanksTrimmed(line);
    if (rest.size() == line.size()) return false;
    out.assign(keepIndent ? "  " : "").append(rest);
    return true;
  };
  std::string* text = App().editStrList.HeldTextToEdit();
  if (!text) {
    EditEachLine(edit);
    return;
  }
  // A list held as its text: only the lines that begin with a blank, a tab
  // or the first byte of a full-width blank are looked at, and the text is
  // written anew from the first that changes.
  const std::string& t = *text;
  const std::size_t n = t.size();
  std::string out, line;
  bool changed = false;
  std::size_t copied = 0;  // t before this is in out
  const auto visit = [&](std::size_t start) {
    const std::size_t cr = t.find('\r', start);  // every line ends in CR LF
    if (!edit(std::string_view(t).substr(start, cr - start), line)) return;
    if (!changed) out.reserve(n + n / 32 + 16);
    changed = true;
    out.append(t, copied, start - copied);
    out += line;
    copied = cr;
  };
  if (n == 0) return;
  visit(0);
  for (std::size_t i = NextLineAfterLfWithBlank(t, 1); i < n; i = NextLineAfterLfWithBlank(t, i + 1)) visit(i);
  if (!changed) return;
  out.append(t, copied);
  text->swap(out);
}

namespace {

// Whether byte `at` of a CR LF text begins a character: the second byte of
// a double-byte character is not read as a single-byte one. The line holding
// it is walked from its start (CR and LF are never part of a character).
bool StartsCharacter(std::string_view text, std::size_t at) {
  const std::size_t lf = text.rfind('\n', at);
  std::size_t i = lf == std::string_view::npos ? 0 : lf + 1;
  while (i < at) i += platform::SjisCharLen(text, i);
  return i == at;
}

}  // namespace

namespace {

// The pairs of bytes that stand in "To:" or in "httpmailDateFromSubj", by
// their first byte: the next line's first two bytes are one of them wherever
// it begins with one of those words or a shorter piece of one.
const std::array<std::uint64_t, 1024>& WordStartPairs() {
  static const std::array<std::uint64_t, 1024> pairs = [] {
    std::array<std::uint64_t, 1024> bits{};
    for (const std::string_view word : {std::string_view("To:"), std::string_view("httpmailDateFromSubj")})
      for (std::size_t k = 0; k + 1 < word.size(); ++k) {
        const std::size_t key = static_cast<unsigned char>(word[k]) * 256u + static_cast<unsigned char>(word[k + 1]);
        bits[key >> 6] |= std::uint64_t{1} << (key & 63);
      }
    return bits;
  }();
  return pairs;
}

// The first CR at or after `from` of text; text.size() when none is.
inline std::size_t NextCr(std::string_view text, std::size_t from) {
  const char* const s = text.data();
  const std::size_t n = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8('\r');
  for (; i + 16 <= n; i += 16) {
    const auto bits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), crs)));
    if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(bits));
  }
#endif
  for (; i < n; ++i)
    if (s[i] == '\r') return i;
  return n;
}

}  // namespace

void JoinBrokenLines(bool breakAtBlank) {
  const RunSettings& rs = Run();
  const PieceSet lineStarts(breakAtBlank ? " \t" + rs.returnString1 : rs.returnString1);
  const PieceSet breaks((breakAtBlank ? ZenBlank() + "\r\n" : std::string("\r\n")) + rs.lineString2);
  const PieceSet marks(rs.lineString2);
  const std::array<std::uint64_t, 1024>& wordPairs = WordStartPairs();
  platform::StringList& list = App().editStrList;
  // A list held as its text is changed in place; any other is joined first.
  std::string* held = list.HeldTextToEdit();
  std::string text = held ? std::move(*held) : list.Text();
  const std::string_view tv = text;
  const std::size_t n = text.size();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  // What becomes of the CR LF at i: 0 the lines are joined, 2 the break is
  // kept, 4 it is kept with the empty line after it.
  const auto breakAt = [&](std::size_t i) -> std::size_t {
    // Most breaks are joined, and it shows in the next line's first two
    // bytes and the last two before the break: where they are no paragraph
    // start, break, word or mark, nothing below can keep the break.
    if (i >= 2 && i + 6 <= n) {
      const unsigned char c = s[i + 2], d = s[i + 3];
      // An empty line next: the break stays with it, or goes as the first
      // of three.
      if (c == '\r' && d == '\n') return s[i + 4] == '\r' && s[i + 5] == '\n' ? 0 : 4;
      const std::size_t key = c * 256u + d;
      if (!lineStarts.ContainsByte(c) && !lineStarts.ContainsPair(c, d) && !breaks.ContainsByte(c) &&
          !breaks.ContainsPair(c, d) && !((wordPairs[key >> 6] >> (key & 63)) & 1) &&
          !marks.ContainsPair(s[i - 2], s[i - 1]))
        return 0;
    }
    // The next line's first character, whole: a double-byte one is not
    // taken for its first byte.
    const std::string_view after1 = Piece(tv, i + 2, platform::SjisCharLen(tv, i + 2)), after2 = Piece(tv, i + 2, 2),
                           after3 = Piece(tv, i + 2, 3), after4 = Piece(tv, i + 2, 4);
    const std::string_view before2 = i >= 2 ? tv.substr(i - 2, 2) : std::string_view("0");
    const bool keep = lineStarts.Contains(after1) || breaks.Contains(after2) || OccursIn(after3, "To:") ||
                      OccursIn(after4, "httpmailDateFromSubj") ||
                      (marks.Contains(before2) && StartsCharacter(tv, i - 2));
    if (!keep || after4 == "\r\n\r\n") return 0;  // of three breaks in a row the first goes
    return after2 == "\r\n" ? 4 : 2;
  };
  // Written up to w; the bytes from r on are still to come. CR and LF are
  // never part of a double-byte character.
  std::size_t w = 0, r = 0;
  for (std::size_t i = NextCr(tv, 0); i < n;) {
    if (i + 1 >= n || s[i + 1] != '\n') {  // a lone CR stays
      i = NextCr(tv, i + 1);
      continue;
    }
    const std::size_t kept = breakAt(i);
    if (kept != 0) {
      i = NextCr(tv, i + kept);
      continue;
    }
    if (w != r) std::memmove(text.data() + w, text.data() + r, i - r);
    w += i - r;
    r = i + 2;
    i = NextCr(tv, r);
  }
  if (w != r) {
    std::memmove(text.data() + w, text.data() + r, n - r);
    text.resize(w + n - r);
  }
  if (held) {
    // Still every line ended by CR LF, but for the last when its break went.
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    list.AdoptCrLfText(std::move(text));
    return;
  }
  list.TakeText(std::move(text));
}

namespace {

// CollapseEmptyLines on a list held as its text, in place. Before the first
// line with text the third and later empty lines go; after it, an empty line
// goes when the line before it is empty too: where the text holds LF CR LF
// CR LF, the second CR LF goes. Those places are found sixteen bytes at a
// time (a CR of the text always has its LF).
void CollapseHeldText(std::string& text) {
  char* const t = text.data();
  const std::size_t n = text.size();
  std::size_t empties = 0;  // the empty lines the text begins with
  while (2 * empties < n && t[2 * empties] == '\r') ++empties;
  std::size_t w = 2 * std::min<std::size_t>(empties, 2), r = 2 * empties;
  const auto* s = reinterpret_cast<const unsigned char*>(t);
  // Takes out the CR LF at `at` (>= r): the bytes before it move up.
  const auto drop = [&](std::size_t at) {
    if (w != r) std::memmove(t + w, t + r, at - r);
    w += at - r;
    r = at + 2;
  };
  std::size_t i = r;  // the LF of a place at i
#if defined(__SSE2__)
  const __m128i lfs = _mm_set1_epi8('\n'), crs = _mm_set1_epi8('\r');
  for (; i + 19 <= n; i += 16) {
    const auto load = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)); };
    // Most blocks hold no LF, and the CRs are not looked at in them.
    const __m128i lf = _mm_cmpeq_epi8(load(i), lfs);
    if (_mm_movemask_epi8(lf) == 0) continue;
    const __m128i places =
        _mm_and_si128(lf, _mm_and_si128(_mm_cmpeq_epi8(load(i + 1), crs), _mm_cmpeq_epi8(load(i + 3), crs)));
    for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(places)); bits != 0; bits &= bits - 1)
      drop(i + static_cast<std::size_t>(__builtin_ctz(bits)) + 3);
  }
#endif
  for (; i + 4 < n; ++i)
    if (s[i] == '\n' && s[i + 1] == '\r' && s[i + 3] == '\r') drop(i + 3);
  if (w == r) return;
  std::memmove(t + w, t + r, n - r);
  text.resize(w + n - r);
}

}  // namespace

void CollapseEmptyLines() {
  // Three line ends in a row lose the first: at most two empty lines before
  // the first line with text, at most one after any other line.
  if (std::string* text = App().editStrList.HeldTextToEdit()) {
    CollapseHeldText(*text);
    return;
  }
  std::vector<std::string>& lines = App().editStrList.Lines();
  const bool hasBreaks = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return platform::HasLineEnd(line);
  });
  if (!hasBreaks) {
    std::size_t kept = 0, run = 0;
    bool seenText = false;
    for (std::string& line : lines) {
      if (line.empty()) {
        if (++run > (seenText ? 1u : 2u)) continue;
      } else {
        run = 0;
        seenText = true;
      }
      if (&lines[kept] != &line) lines[kept] = std::move(line);
      ++kept;
    }
    lines.resize(kept);
    return;
  }
  // Lines holding line ends of their own: on the joined text.
  const std::string t = App().editStrList.Text();
  std::string out;
  out.reserve(t.size());
  for (std::size_t from = 0;;) {
    const std::size_t at = t.find("\r\n\r\n\r\n", from);
    if (at == std::string::npos) {
      out.append(t, from);
      break;
    }
    out.append(t, from, at - from);
    from = at + 2;
  }
  App().editStrList.SetText(out);
}

void RemoveEmptyLines() {
  const std::string& zen = ZenBlank();
  const std::string zenLine = zen + "\r\n";
  auto endsWithBreak = [](const std::string& s) {
    return s.size() >= 2 && s[s.size() - 2] == '\r' && s.back() == '\n';
  };
  // A line break followed by a line of one full-width blank: the blank line goes.
  const std::string t = App().editStrList.Text();
  std::string pass1;
  pass1.reserve(t.size());
  for (std::size_t i = 0; i < t.size();) {
    if (t.compare(i, zenLine.size(), zenLine) == 0 && endsWithBreak(pass1)) {
      i += zenLine.size();
      continue;
    }
    pass1.push_back(t[i++]);
  }
  // A line break followed by an empty line: the empty line goes.
  std::string pass2;
  pass2.reserve(pass1.size());
  for (std::size_t i = 0; i < pass1.size();) {
    if (pass1.compare(i, 2, "\r\n") == 0 && endsWithBreak(pass2)) {
      i += 2;
      continue;
    }
    pass2.push_back(pass1[i++]);
  }
  LoadEdit(pass2);
}
