#include "platform/StringList.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/FileIo.h"

namespace platform {

void StringList::SplitText() const {
  std::size_t n = 0;
  ForEachCrLfLine(text_, [this, &n](std::string_view line) {
    if (n < lines_.size())
      lines_[n].assign(line);
    else
      lines_.emplace_back(line);
    ++n;
  });
  lines_.resize(n);
  asText_ = false;
  std::string().swap(text_);
}

void StringList::ReserveText(std::size_t n) {
  if (!asText_ && lines_.empty()) asText_ = true;
  if (asText_) text_.reserve(n);
}

void StringList::Clear() {
  lines_.clear();
  text_.clear();
  asText_ = false;
}

void StringList::Add(std::string line) {
  if (asText_ && !HasLineEnd(line)) {
    text_ += line;
    text_ += "\r\n";
    return;
  }
  Lines().push_back(std::move(line));
}

void StringList::AddLinesOf(const StringList& other) {
  if (this == &other) {
    const StringList copy = other;
    AddLinesOf(copy);
    return;
  }
  // Lines of their own with line ends in them keep this a list of lines.
  const bool asText = (asText_ || lines_.empty()) &&
                      (other.asText_ || std::none_of(other.lines_.begin(), other.lines_.end(),
                                                     [](const std::string& l) { return HasLineEnd(l); }));
  if (asText) {
    if (!asText_) {
      lines_.clear();
      text_.clear();
      asText_ = true;
    }
    other.AppendText(text_);
    return;
  }
  const std::vector<std::string>& add = other.Lines();
  std::vector<std::string>& lines = Lines();
  lines.insert(lines.end(), add.begin(), add.end());
}

void StringList::Insert(std::size_t index, std::string line) {
  if (asText_ && index == 0 && !HasLineEnd(line)) {
    line += "\r\n";
    text_.insert(0, line);
    return;
  }
  std::vector<std::string>& lines_ = Lines();
  if (index > lines_.size()) index = lines_.size();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void StringList::Insert(std::size_t index, std::vector<std::string> lines) {
  // Put in one move, however long the list after them is.
  if (asText_ && index == 0 && std::none_of(lines.begin(), lines.end(), HasLineEnd)) {
    std::string head;
    for (const std::string& line : lines) head.append(line).append("\r\n");
    text_.insert(0, head);
    return;
  }
  std::vector<std::string>& lines_ = Lines();
  if (index > lines_.size()) index = lines_.size();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
}

void StringList::Delete(std::size_t index) {
  std::vector<std::string>& lines_ = Lines();
  if (index < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

int StringList::IndexOf(std::string_view line) const {
  const std::vector<std::string>& lines_ = Lines();
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == line) return static_cast<int>(i);
  return -1;
}

void StringList::Sort() { std::sort(begin(), end()); }

std::string StringList::Text() const {
  if (asText_) return text_;
  std::string out;
  AppendText(out);
  return out;
}

std::string StringList::ReleaseText() {
  std::string out = asText_ ? std::move(text_) : Text();
  Clear();
  return out;
}

std::string_view StringList::TextIn(std::string& scratch) const {
  if (asText_) return text_;
  scratch = Text();
  return scratch;
}

void StringList::AppendText(std::string& out) const {
  if (asText_) {
    out += text_;
    return;
  }
  std::size_t n = out.size();
  for (const auto& l : lines_) n += l.size() + 2;
  // Appending again and again grows the text by doubling, not by each piece.
  if (n > out.capacity()) out.reserve(std::max(n, 2 * out.capacity()));
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
}

void StringList::SetText(std::string_view text) {
  // Held as text until a line is wanted; the lines held keep their storage
  // for that split.
  if (IsCrLfText(text)) {
    text_.assign(text.data(), text.size());
  } else {
    std::string normal = WithCrLfLines(std::string(text));
    text_.swap(normal);
  }
  asText_ = true;
}

void StringList::TakeText(std::string&& text) {
  text_ = WithCrLfLines(std::move(text));
  asText_ = true;
}

namespace {

// The CR and LF bytes of sixteen bytes, one bit each.
#if defined(__SSE2__)
inline unsigned LineEndBits(__m128i x) {
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\n')))));
}
#endif

// Just past the last LF of the first `at` bytes of p; 0 when they hold none.
std::size_t LinesEndBefore(const char* p, std::size_t at) {
  if (at == 0) return 0;  // an empty text may have no storage at all
  const void* lf = memrchr(p, '\n', at);
  return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) + 1 : 0;
}

// How far text is already in CR LF form: the end of its last line (just past
// its LF) before the first line end that is not a CR LF (a lone CR or a lone
// LF), or of its last line when it has no such line end.
std::size_t CrLfLinesEnd(std::string_view text) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool afterCr = false;  // whether the byte before p[i] is a CR
#if defined(__SSE2__)
  // An LF stands exactly where the byte before is a CR: sixty-four bytes at
  // a time (a page holds few line ends), then sixteen.
  const __m128i crs = _mm_set1_epi8('\r'), lfs = _mm_set1_epi8('\n');
  const auto bits = [&](std::size_t at, __m128i of) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), of))));
  };
  for (; i + 64 <= n; i += 64) {
    const std::uint64_t cr = bits(i, crs) | bits(i + 16, crs) << 16 | bits(i + 32, crs) << 32 | bits(i + 48, crs) << 48;
    const std::uint64_t lf = bits(i, lfs) | bits(i + 16, lfs) << 16 | bits(i + 32, lfs) << 32 | bits(i + 48, lfs) << 48;
    const std::uint64_t wrong = ((cr << 1) | (afterCr ? 1u : 0u)) ^ lf;
    if (wrong != 0) return LinesEndBefore(p, i + static_cast<std::size_t>(__builtin_ctzll(wrong)));
    afterCr = (cr >> 63) != 0;
  }
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, crs)));
    const unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lfs)));
    const unsigned wrong = (((cr << 1) | (afterCr ? 1u : 0u)) & 0xFFFFu) ^ lf;
    if (wrong != 0) return LinesEndBefore(p, i + static_cast<std::size_t>(__builtin_ctz(wrong)));
    afterCr = (cr >> 15) != 0;
  }
#endif
  for (; i < n; ++i) {
    if (afterCr != (p[i] == '\n')) return LinesEndBefore(p, i);
    afterCr = p[i] == '\r';
  }
  // A CR at the very end has no LF after it either.
  return LinesEndBefore(p, n);
}

}  // namespace

bool StringList::IsCrLfText(std::string_view text) { return CrLfLinesEnd(text) == text.size(); }

void StringList::AdoptCrLfText(std::string&& text) {
  assert(IsCrLfText(text));
  text_ = std::move(text);
  asText_ = true;
}

namespace {

// Room for the text WithCrLfLines writes, kept from one call to the next up
// to a size: a new buffer would be made, and zeroed, for every text.
char* LineEndRoom(std::size_t bytes, std::unique_ptr<char[]>& once) {
  constexpr std::size_t kKeptRoom = 1u << 20;
  static thread_local std::unique_ptr<char[]> kept;
  static thread_local std::size_t keptBytes = 0;
  if (bytes > kKeptRoom) {
    once.reset(new char[bytes]);
    return once.get();
  }
  if (keptBytes < bytes) {
    kept.reset(new char[bytes]);
    keptBytes = bytes;
  }
  return kept.get();
}

// Copies p[k, n) to o with each line end (CR LF, a lone CR or a lone LF)
// made CR LF, the bytes between line ends sixteen at a time: o has room for
// twice the bytes and a block stored whole past their end. Gives the end of
// what it wrote.
char* CopyWithCrLfLineEnds(const char* p, std::size_t k, std::size_t n, char* o) {
  const auto lineEndAt = [&] {
    *o++ = '\r';
    *o++ = '\n';
    k += p[k] == '\r' && k + 1 < n && p[k + 1] == '\n' ? 2 : 1;
  };
#if defined(__SSE2__)
  while (k + 16 <= n) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), x);
    const unsigned bits = LineEndBits(x);
    if (bits == 0) {
      o += 16;
      k += 16;
      continue;
    }
    const std::size_t before = static_cast<std::size_t>(__builtin_ctz(bits));
    o += before;
    k += before;
    lineEndAt();
  }
#endif
  while (k < n) {
    if (p[k] == '\r' || p[k] == '\n')
      lineEndAt();
    else
      *o++ = p[k++];
  }
  return o;
}

}  // namespace

std::string StringList::WithCrLfLines(std::string text) {
  const std::size_t n = text.size();
  const std::size_t plain = CrLfLinesEnd(text);
  // Already every line end a CR LF and the last line ended: nothing to copy.
  if (plain == n) return text;
  const char* const p = text.data();
  if (!std::memchr(p + plain, '\r', n - plain) && !std::memchr(p + plain, '\n', n - plain)) {
    // Only the last line lacks its line end.
    text.append("\r\n");
    return text;
  }
  // From the first line that is not so on, each line end (CR LF, a lone CR
  // or a lone LF) becomes a CR LF and a last line without one gets one. A
  // byte becomes two at most: the result is written into room for that
  // (and for a block stored whole past its end), the bytes between line
  // ends copied sixteen at a time, and then copied back into the text's own
  // storage, which a page read for this has room for.
  std::unique_ptr<char[]> once;
  char* const room = LineEndRoom(n + (n - plain) + 2 + 16, once);
  char* o = CopyWithCrLfLineEnds(p, plain, n, room + plain);
  // A last line without a line end gets one.
  if (p[n - 1] != '\r' && p[n - 1] != '\n') {
    *o++ = '\r';
    *o++ = '\n';
  }
  // The lines before the first one changed stay where they are.
  text.replace(plain, n - plain, room + plain, static_cast<std::size_t>(o - room) - plain);
  return text;
}

void StringList::AppendCrLfLineEnds(std::string_view text, std::string& out) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  // The lines already in CR LF form go out as they stand. From the first
  // line that is not so on, a byte becomes two at most: the rest is written
  // into the room kept from one text to the next (room for that and for a
  // block stored whole past its end, not zeroed for each text), the bytes
  // between line ends copied sixteen at a time, and appended from there.
  const std::size_t plain = CrLfLinesEnd(text);
  out.append(p, plain);
  if (plain == n) return;
  std::unique_ptr<char[]> once;
  char* const room = LineEndRoom(2 * (n - plain) + 16, once);
  char* const o = CopyWithCrLfLineEnds(p, plain, n, room);
  out.append(room, static_cast<std::size_t>(o - room));
}

bool StringList::LoadFromFile(const std::string& path) {
  auto data = ReadWholeFile(path);
  if (!data) {
    Clear();
    return false;
  }
  // The lines held keep their storage for the split, when one comes.
  text_ = WithCrLfLines(std::move(*data));
  asText_ = true;
  return true;
}

bool StringList::SaveToFile(const std::string& path, unsigned mode) const {
  if (asText_) return WriteFileAtomic(path, text_, mode);
  return WriteFileAtomic(path, Text(), mode);
}

}  // namespace platform
