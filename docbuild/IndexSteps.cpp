#include "docbuild/IndexSteps.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/LogDates.h"
#include "core/Status.h"
#include "docbuild/RunSettings.h"
#include "platform/Codec.h"
#include "platform/Regex.h"
#include "platform/Sjis.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Lines = std::vector<std::string>;

struct Heading {
  std::size_t line;  // document line, from 0
  std::string text;
};

bool BeginsWith(std::string_view line, std::string_view key) {
  return !key.empty() && line.substr(0, key.size()) == key;
}

// Up to `length` bytes of `line` from 1-based byte `pos`, in whole characters.
// A position inside a double-byte character starts after it.
std::string WholeCharsFrom(std::string_view line, long long pos, long long length) {
  if (pos < 1 || length <= 0 || static_cast<std::size_t>(pos) > line.size()) return {};
  std::size_t at = 0;
  const std::size_t want = static_cast<std::size_t>(pos - 1);
  while (at < want) at += platform::SjisCharLen(line, at);
  if (at >= line.size()) return {};
  std::string_view rest = line.substr(at);
  std::size_t end = 0;
  while (end < rest.size()) {
    std::size_t n = platform::SjisCharLen(rest, end);
    if (end + n > static_cast<std::size_t>(length)) break;
    end += n;
  }
  return std::string(rest.substr(0, end));
}

std::optional<long long> Number(std::string_view s) {
  if (!IsNumberString(s)) return std::nullopt;
  bool neg = s[0] == '-';
  if (s[0] == '+' || s[0] == '-') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  long long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return neg ? -v : v;
}

std::string_view Cols(std::string_view text, int start, int length) {
  if (start < 1 || static_cast<std::size_t>(start) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

// The QuarnIndex block for the headings of a document: a top entry headed
// `topTitle` when the first heading is not on the first line.
Lines MakeIndexBlock(const std::vector<Heading>& headings, const std::string& topTitle) {
  Lines block;
  const bool top = !headings.empty() && headings.front().line != 0;
  const std::size_t count = headings.size() + (top ? 1 : 0);
  block.reserve(count + 1);
  block.push_back(J("#!Quarn index ") + std::to_string(count));
  if (top) block.push_back(std::to_string(count + 2) + ":" + topTitle);
  for (const Heading& h : headings) block.push_back(std::to_string(h.line + count + 2) + ":" + h.text);
  return block;
}

// Puts the block in front of the document lines and makes them the edit list.
void PutInFront(Lines block, Lines& doc) {
  block.reserve(block.size() + doc.size());
  for (std::string& l : doc) block.push_back(std::move(l));
  App().editStrList.Lines() = std::move(block);
}

void ClearIndexLists() {
  App().indexHeadingList.Clear();
  App().indexLineList.Clear();
}

void NoteHeadings(const std::vector<Heading>& headings, const Lines& block) {
  for (const Heading& h : headings) App().indexHeadingList.Add(h.text);
  for (const std::string& l : block) App().indexLineList.Add(l);
}

}  // namespace

std::string RenumberIndexEntry(std::string_view entry, long long newLine) {
  std::size_t colon = entry.find(':');
  std::string text = colon == std::string_view::npos ? std::string() : std::string(entry.substr(colon + 1));
  return std::to_string(newLine) + ":" + CutShiftJisString(text, 999);
}

long long IndexEntryLine(std::string_view entry) {
  std::string_view digits = entry.substr(0, entry.find(':'));
  long long v = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  return v;
}

void ConvertSpecialChars() {
  const RunSettings& rs = Run();
  if (!rs.swZenToHan && !rs.swTabToSpaces) return;
  std::string text = App().editStrList.Text();
  if (rs.swZenToHan) text = ToHalfWidth(text);
  ShowStatus(J("特殊文字変換処理中・・・・"));
  if (rs.swTabToSpaces) {
    const std::size_t width = rs.tabWidth > 0 ? static_cast<std::size_t>(rs.tabWidth) : 0;
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
      if (c == '\t')
        out.append(width, ' ');
      else
        out.push_back(c);
    }
    text = std::move(out);
  }
  App().editStrList.SetText(text);
}

void NiftyCommentTree(TDateTime since) {
  AppState& app = App();
  ClearIndexLists();
  ShowStatus(J("Nifty コメントツリー処理中・・・・"));
  Lines& lines = app.editStrList.Lines();
  if (lines.empty()) return;

  auto kindsOf = [](const Lines& ls) {
    std::vector<signed char> kinds(ls.size());
    for (std::size_t i = 0; i < ls.size(); ++i) kinds[i] = static_cast<signed char>(ClassifyNiftyLogLine(ls[i]));
    return kinds;
  };
  auto isEntry = [](int kind) { return kind >= 1 && kind <= 5; };

  // Date filter.
  if (since != 0) {
    const std::vector<signed char> kinds = kindsOf(lines);
    std::vector<char> old(lines.size(), 0);
    bool any = false;
    for (std::size_t s = 0; s < lines.size(); ++s) {
      if (kinds[s] != 1 && kinds[s] != 2) continue;
      std::size_t end = s + 1;
      while (end < lines.size() && !isEntry(kinds[end])) ++end;
      if (s + 1 >= lines.size()) continue;  // no date line: kept
      std::optional<TDateTime> date = ParseNiftyMessageDate(lines[s + 1]);
      if (!date) continue;  // unreadable date: kept
      if (*date <= since) {
        for (std::size_t i = s; i < end; ++i) old[i] = 1;
        any = true;
      } else if (*date > app.tNewestForumDateTime) {
        app.tNewestForumDateTime = *date;
      }
    }
    if (any) {
      Lines kept;
      kept.reserve(lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (!old[i]) kept.push_back(std::move(lines[i]));
      lines = std::move(kept);
    }
  }

  // Entries of the remaining text; entry 0 holds the lines before the first one.
  struct Entry {
    std::size_t start, end;
    long long number, ref;
    std::size_t board;
  };
  const std::vector<signed char> kinds = kindsOf(lines);
  std::vector<Entry> entries;
  entries.push_back({0, 0, 0, 0, 0});
  std::size_t board = 0;
  for (std::size_t s = 0; s < lines.size(); ++s) {
    const int kind = kinds[s];
    if (!isEntry(kind)) continue;
    Entry e{s, 0, -1, 0, board};
    if (kind == 1 || kind == 2) {
      e.number = Number(Cols(lines[s], 1, kind == 1 ? 5 : 3)).value_or(0);
      if (s + 1 < lines.size()) e.ref = Number(Cols(lines[s + 1], 24, kind == 1 ? 5 : 3)).value_or(0);
    } else {
      e.board = ++board;
    }
    entries.push_back(e);
  }
  for (std::size_t k = 0; k + 1 < entries.size(); ++k) entries[k].end = entries[k + 1].start;
  {
    // The last entry stops at the terminal prompt. A text without message
    // headers (a forum document already made from a log) stays whole: its
    // lines that begin with "＞" are quotes, not the prompt, and a board
    // heading in it (the next board read in the same connection, or a repost
    // notice quoting one) is a line of the message before it.
    Entry& last = entries.back();
    const std::string& prompt = J("＞");
    last.end = lines.size();
    const bool hasMessages = std::any_of(kinds.begin(), kinds.end(), [](signed char k) { return k == 1 || k == 2; });
    for (std::size_t i = last.start; hasMessages && i < lines.size(); ++i)
      if (BeginsWith(lines[i], prompt)) {
        last.end = i;
        break;
      }
  }

  // Order board by board: each entry, then the not yet placed replies to it.
  std::vector<char> placed(entries.size(), 0);
  std::vector<std::size_t> order;
  order.reserve(entries.size());
  for (std::size_t bs = 0; bs < entries.size();) {
    std::size_t be = bs + 1;
    while (be < entries.size() && entries[be].board == entries[bs].board) ++be;
    std::unordered_map<long long, std::vector<std::size_t>> replies;
    for (std::size_t k = bs; k < be; ++k) replies[entries[k].ref].push_back(k);
    for (std::size_t k = bs; k < be; ++k) {
      if (!placed[k]) {
        placed[k] = 1;
        order.push_back(k);
      }
      auto it = replies.find(entries[k].number);
      if (it == replies.end()) continue;
      for (std::size_t r : it->second)
        if (r > k && !placed[r]) {
          placed[r] = 1;
          order.push_back(r);
        }
      replies.erase(it);
    }
    bs = be;
  }

  Lines result;
  result.reserve(lines.size());
  for (std::size_t k : order)
    for (std::size_t i = entries[k].start; i < entries[k].end; ++i) result.push_back(std::move(lines[i]));
  if (!result.empty()) lines = std::move(result);
}

void BuildForumLogIndex() {
  ClearIndexLists();
  ShowStatus(J("Quarn Index処理中・・・・"));
  Lines& lines = App().editStrList.Lines();
  std::vector<Heading> headings;
  for (std::size_t j = 0; j < lines.size() && headings.size() < kMaxIndexHeadings; ++j) {
    static const int kFrom[8] = {0, 40, 39, 1, 3, 3, 1, 3};
    const int kind = ClassifyNiftyLogLine(lines[j]);
    if (kind < 1 || kind > 7) continue;
    headings.push_back({j, WholeCharsFrom(lines[j], kFrom[kind], 40)});
  }
  if (lines.empty()) return;
  Lines block = MakeIndexBlock(headings, "Header");
  NoteHeadings(headings, block);
  PutInFront(std::move(block), lines);
  ClearIndexLists();
}

namespace {

// A marker line of a document held as its text: where it stands, its line
// number and what the line becomes.
struct MarkerLine {
  std::size_t from, to;  // the line's bytes, its CR LF not included
  std::string line;
};

// The set bits of a 16-bit mask, counted in the code itself: without the
// processor's own count in the build, the compiler's would be a call.
inline unsigned BitsIn16(unsigned v) {
  v = v - ((v >> 1) & 0x5555u);
  v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
  v = (v + (v >> 4)) & 0x0F0Fu;
  return (v + (v >> 8)) & 0x1Fu;
}

// Calls f(start, number) for each line of a CR LF text that begins with key
// (two bytes or more), in order, as long as f returns true: the line
// breaks followed by the key's first two bytes are found sixteen bytes at a
// time, and counted on the way.
template <class F>
void ForEachLineStartingWith(std::string_view text, std::string_view key, F&& f) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  if (text.substr(0, key.size()) == key && !f(std::size_t{0}, std::size_t{0})) return;
  const auto startsKey = [&](std::size_t at) { return text.compare(at, key.size(), key) == 0; };
  std::size_t line = 0;  // the line breaks before i
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lfs = _mm_set1_epi8('\n'), k0 = _mm_set1_epi8(key[0]), k1 = _mm_set1_epi8(key[1]);
  for (; i + 18 <= n; i += 16) {
    const auto load = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)); };
    const unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(i), lfs)));
    if (lf == 0) continue;
    unsigned hits = lf & static_cast<unsigned>(_mm_movemask_epi8(
                             _mm_and_si128(_mm_cmpeq_epi8(load(i + 1), k0), _mm_cmpeq_epi8(load(i + 2), k1))));
    for (; hits != 0; hits &= hits - 1) {
      const unsigned b = static_cast<unsigned>(__builtin_ctz(hits));
      const std::size_t at = i + b + 1;
      if (!startsKey(at)) continue;
      if (!f(at, line + static_cast<std::size_t>(BitsIn16(lf & ((2u << b) - 1))))) return;
    }
    // Lines are mostly longer than a block: one line break in it is told
    // without counting its bits.
    line += (lf & (lf - 1)) == 0 ? 1 : static_cast<std::size_t>(BitsIn16(lf));
  }
#endif
  for (; i < n; ++i) {
    if (s[i] != '\n') continue;
    ++line;
    if (startsKey(i + 1) && !f(i + 1, line)) return;
  }
}

// BuildMarkerIndex on a list held as its text, each heading from its own
// marker line: the marker lines are found by a search for the marker, the
// lines counted only up to them, and the text is written once, after the
// block and the head lines (lines without line ends or the marker that stand
// before the text in the document).
bool BuildMarkerIndexOnText(std::string& text, const std::string& title, const Lines& head = {},
                            const std::function<bool(std::string_view)>& lineCheck = {}) {
  const RunSettings& rs = Run();
  const std::string& marker = rs.indexKeyword;
  std::vector<Heading> headings;
  std::vector<MarkerLine> changed;
  ForEachLineStartingWith(text, marker, [&](std::size_t found, std::size_t textLine) {
    const std::size_t line = head.size() + textLine;
    const std::size_t end = text.find('\r', found);
    const std::string_view whole = std::string_view(text).substr(found, end - found);
    std::string heading = WholeCharsFrom(whole, static_cast<long long>(rs.indexColumn) + 6, 100);
    changed.push_back({found, end, rs.indexPrefix + WholeCharsFrom(whole, 7, 100)});
    if (heading.empty()) heading = "NoTitle";
    headings.push_back({line, std::move(heading)});
    return headings.size() < kMaxIndexHeadings;
  });
  const Lines block = MakeIndexBlock(headings, title);
  NoteHeadings(headings, block);
  std::size_t size = text.size();
  for (const std::string& l : block) size += l.size() + 2;
  for (const std::string& l : head) size += l.size() + 2;
  for (const MarkerLine& m : changed) size += m.line.size();
  std::string out;
  out.reserve(size);
  for (const std::string& l : block) out.append(l).append("\r\n");
  for (const std::string& l : head) out.append(l).append("\r\n");
  std::size_t copied = 0;
  for (const MarkerLine& m : changed) {
    out.append(text, copied, m.from - copied).append(m.line);
    copied = m.to;
  }
  out.append(text, copied);
  text.swap(out);
  if (!lineCheck) return true;
  const auto passes = [&](const std::string& line) { return lineCheck(line + "\r\n"); };
  return std::all_of(block.begin(), block.end(), passes) && std::all_of(head.begin(), head.end(), passes) &&
         std::all_of(changed.begin(), changed.end(), [&](const MarkerLine& m) { return passes(m.line); });
}

}  // namespace

namespace {

void SetMarkerIndexSettings() {
  RunSettings& rs = Run();
  rs.indexKeyword = J("■Qu■");
  rs.indexColumnBase = 1;
  rs.indexLength = 100;
}

}  // namespace

bool MarkerIndexTakesHead(const std::vector<std::string>& head, const std::string& title) {
  const RunSettings& rs = Run();
  const std::string* text = App().editStrList.HeldText();
  const std::string& marker = J("■Qu■");
  return text && !text->empty() && rs.indexLineOffset == 0 && !platform::HasLineEnd(rs.indexPrefix) &&
         !platform::HasLineEnd(title) && std::none_of(head.begin(), head.end(), [&](const std::string& line) {
           return platform::HasLineEnd(line) || BeginsWith(line, marker);
         });
}

bool BuildMarkerIndexWithHead(const std::string& title, const std::vector<std::string>& head,
                              const std::function<bool(std::string_view)>& lineCheck) {
  ClearIndexLists();
  ShowStatus(J("Quarn Index処理中・・・・"));
  SetMarkerIndexSettings();
  const bool passed = BuildMarkerIndexOnText(*App().editStrList.HeldTextToEdit(), title, head, lineCheck);
  ClearIndexLists();
  return passed;
}

void BuildMarkerIndex(const std::string& title) {
  ClearIndexLists();
  if (App().editStrList.Empty()) return;
  ShowStatus(J("Quarn Index処理中・・・・"));
  SetMarkerIndexSettings();
  RunSettings& rs = Run();
  // A text whose headings come from their own lines, and whose lines stay
  // lines, is worked on as it is held.
  std::string* text = App().editStrList.HeldTextToEdit();
  if (text && rs.indexLineOffset == 0 && !platform::HasLineEnd(rs.indexPrefix) && !platform::HasLineEnd(title)) {
    BuildMarkerIndexOnText(*text, title);
    ClearIndexLists();
    return;
  }
  Lines& lines = App().editStrList.Lines();
  const std::string& marker = rs.indexKeyword;
  const long long count = static_cast<long long>(lines.size());
  std::vector<Heading> headings;
  for (std::size_t j = 0; j < lines.size() && headings.size() < kMaxIndexHeadings; ++j) {
    if (!BeginsWith(lines[j], marker)) continue;
    const long long src = static_cast<long long>(j) + rs.indexLineOffset;
    std::string heading;
    if (src >= 0 && src < count) {
      std::string& line = lines[static_cast<std::size_t>(src)];
      heading = WholeCharsFrom(line, static_cast<long long>(rs.indexColumn) + 6, 100);
      line = rs.indexPrefix + WholeCharsFrom(line, 7, 100);
    }
    if (heading.empty()) heading = "NoTitle";
    headings.push_back({j, std::move(heading)});
  }
  Lines block = MakeIndexBlock(headings, title);
  NoteHeadings(headings, block);
  PutInFront(std::move(block), lines);
  ClearIndexLists();
}

void BuildKeywordIndex(const std::string& title) {
  ClearIndexLists();
  Lines& lines = App().editStrList.Lines();
  if (lines.empty()) return;
  ShowStatus(J("Quarn Index処理中・・・・"));
  const RunSettings& rs = Run();
  std::unique_ptr<platform::Regex> regex;
  // An empty keyword names no heading, as a pattern as well as a plain text
  // (an empty pattern would match every line).
  if (rs.indexRegex && !rs.indexKeyword.empty()) regex = std::make_unique<platform::Regex>(rs.indexKeyword);
  const long long count = static_cast<long long>(lines.size());
  std::vector<Heading> headings;
  for (std::size_t j = 0; j < lines.size() && headings.size() < kMaxIndexHeadings; ++j) {
    long long start = 0, length = 0;
    if (regex) {
      const platform::RegexMatch m = regex->Find(lines[j]);
      start = m.start;
      length = m.length;
    } else {
      start = PosOf(rs.indexKeyword, lines[j]);
      length = static_cast<long long>(rs.indexKeyword.size());
    }
    if (start <= 0) continue;
    const long long src = static_cast<long long>(j) + rs.indexLineOffset;
    std::string heading;
    if (src >= 0 && src < count) {
      std::string& line = lines[static_cast<std::size_t>(src)];
      const long long from = rs.indexColumnBase == 0 ? rs.indexColumn : rs.indexColumn + start + length - 1;
      heading = RemoveSpacesIfPadded(WholeCharsFrom(line, from, rs.indexLength));
      line = rs.indexPrefix + line;
    }
    headings.push_back({j, std::move(heading)});
  }
  Lines block = MakeIndexBlock(headings, title);

  // Section limit: the first or the last indexCount sections (0 or less: all).
  const long long c = static_cast<long long>(block.size()) - 1;
  const long long n = rs.indexCount;
  auto line = [&](long long k) { return IndexEntryLine(block[static_cast<std::size_t>(k)]); };  // entry Ek
  if (n > 0 && rs.indexCountMode == "1" && c > n + 1) {
    const long long keep = line(n + 2) - line(1);
    Lines limited;
    limited.push_back(J("#!Quarn index ") + std::to_string(n + 1));
    for (long long k = 1; k <= n + 1; ++k) limited.push_back(RenumberIndexEntry(block[static_cast<std::size_t>(k)], line(k) - c + n + 1));
    block = std::move(limited);
    if (keep >= 0 && keep < count) lines.resize(static_cast<std::size_t>(keep));
  } else if (n > 0 && rs.indexCountMode == "2" && c > n && c >= 2) {
    const long long top = line(2) - line(1);
    const long long first = c - n + 1;
    Lines limited;
    limited.push_back(J("#!Quarn index ") + std::to_string(n + 1));
    limited.push_back(RenumberIndexEntry(block[1], n + 3));
    long long newLine = n + 3 + top;
    for (long long k = first; k <= c; ++k) {
      if (k > first) newLine += line(k) - line(k - 1);
      limited.push_back(RenumberIndexEntry(block[static_cast<std::size_t>(k)], newLine));
    }
    // Keep the first `top` lines and everything from E(first)'s section on.
    const long long from = line(first) - c - 2;
    if (top >= 0 && top <= from && from <= count) {
      lines.erase(lines.begin() + top, lines.begin() + from);
    }
    block = std::move(limited);
  }
  NoteHeadings(headings, block);
  PutInFront(std::move(block), lines);
  ClearIndexLists();
}
