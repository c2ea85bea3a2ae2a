#include "core/ViewHooks.h"

#include <QString>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Codec.h"
#include "platform/Sjis.h"

namespace {

struct StandIn {
  std::string editor;
  // The text as it was set, not yet put in the editor's form: a text that is
  // replaced before anyone reads it (each page of a run) is never converted.
  bool unformed = false;
  // The formed text is known to be its own editor form (the form of a text
  // that the editor reads back as it is): set again as it is, it stays formed.
  bool ownForm = false;
  // The formed text is known to hold no half-width kana (its form's walk
  // met none); false when that is not known.
  bool noHalfKana = false;
  std::uint64_t revision = 0;
  // The file the text was last stored in, at which revision.
  std::string storedIn;
  std::uint64_t storedRevision = 0;
  int holds = 0;
  std::string caption;
  std::vector<DocListRow> rows;
};
StandIn& Local() {
  static StandIn s;
  return s;
}
ViewSinks& Sinks() {
  static ViewSinks s;
  return s;
}
EditorSinks& Editor() {
  static EditorSinks s;
  return s;
}

// ---- the editor's round trip ----

// Characters the editor turns into a line break or a blank when it reads its
// text back (no-break space, line and paragraph separators, frame marks).
bool ChangedByEditor(char16_t c) {
  return c == u'\u00A0' || c == u'\u2028' || c == u'\u2029' || c == u'\uFDD0' || c == u'\uFDD1';
}

// Which CP932 characters read back from the editor exactly as they are. A
// text made of them alone needs only its line ends made CR LF.
struct KeptCharacters {
  std::array<bool, 256> single{};
  bool printableAscii = false;  // every byte 0x20-0x7E kept
  // A byte per pair (not a bit): it is read for every double-byte character.
  // It is indexed by the pair's two bytes as they lie in the text, the first
  // in the low eight bits, so that the pair is read with one load.
  std::vector<unsigned char> pair = std::vector<unsigned char>(65536, 0);
  static unsigned Index(unsigned lead, unsigned trail) { return trail << 8 | lead; }
  unsigned char& Pair(unsigned lead, unsigned trail) { return pair[Index(lead, trail)]; }
  unsigned char Pair(unsigned lead, unsigned trail) const { return pair[Index(lead, trail)]; }
  // The pair whose first byte is at p.
  unsigned char PairAt(const unsigned char* p) const {
    std::uint16_t bytes;
    std::memcpy(&bytes, p, 2);
    if constexpr (std::endian::native == std::endian::big) bytes = static_cast<std::uint16_t>(bytes >> 8 | bytes << 8);
    return pair[bytes];
  }
};

// Marks, for each of the `count` characters of `batch` (each followed by LF),
// whether the codec's round trip through Unicode gives it back unchanged and
// the editor shows it as it is. The batch and what comes back are walked side
// by side, character by character.
template <class Mark>
void CheckBatch(const std::string& batch, std::size_t count, Mark mark) {
  const QString unicode = platform::SjisToQ(batch);
  const std::string back = platform::QToSjis(unicode);
  // A character that came back as more than one line, or with none, leaves
  // them all unmarked: the exact path.
  if (static_cast<std::size_t>(std::count(back.begin(), back.end(), '\n')) != count ||
      static_cast<std::size_t>(unicode.count(u'\n')) != count)
    return;
  const char* const sent = batch.data();
  const char* const got = back.data();
  const char16_t* shown = reinterpret_cast<const char16_t*>(unicode.constData());
  std::size_t s = 0, g = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t sentEnd = batch.find('\n', s);
    const std::size_t gotEnd = back.find('\n', g);
    bool kept = sentEnd - s == gotEnd - g && std::memcmp(sent + s, got + g, sentEnd - s) == 0;
    for (; *shown != u'\n'; ++shown) kept = kept && !ChangedByEditor(*shown);
    ++shown;
    if (kept) mark(i);
    s = sentEnd + 1;
    g = gotEnd + 1;
  }
}

// The table: its single bytes read at once, its pairs a row at a time (a
// lead byte with every second byte) when a text first holds a pair of the
// row that is not marked kept. A Japanese text holds a few dozen of the sixty
// lead bytes, and the round trip of a row costs as much as that of any other.
// A pair of a row not read counts as not kept until the row is read.
struct KeptTable {
  KeptCharacters kept;
  std::array<std::atomic<bool>, 256> rowRead{};
  std::mutex m;
};

KeptTable& Table() {
  static KeptTable* const table = [] {
    auto* t = new KeptTable;
    KeptCharacters& k = t->kept;
    std::string batch;
    std::vector<unsigned char> singles;
    for (int b = 0; b < 256; ++b) {
      const auto c = static_cast<unsigned char>(b);
      if (c == '\r' || c == '\n' || platform::IsSjisLead(c)) continue;
      singles.push_back(c);
      batch += static_cast<char>(c);
      batch += '\n';
    }
    CheckBatch(batch, singles.size(), [&](std::size_t i) { k.single[singles[i]] = true; });
    k.printableAscii = std::all_of(k.single.begin() + 0x20, k.single.begin() + 0x7F, [](bool b) { return b; });
    return t;
  }();
  return *table;
}

// Reads the rows of the lead bytes marked in leads that are not read yet, all
// in one round trip, the same way as the single bytes. True when one was read.
bool ReadRows(const std::array<bool, 256>& leads) {
  KeptTable& t = Table();
  const std::lock_guard<std::mutex> lock(t.m);
  std::string batch;
  std::vector<std::uint16_t> pairs;
  std::vector<unsigned char> rows;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    const auto l = static_cast<unsigned char>(lead);
    if (!leads[l] || t.rowRead[l].load(std::memory_order_relaxed) || !platform::IsSjisLead(l)) continue;
    rows.push_back(l);
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!platform::IsSjisPair(l, static_cast<unsigned char>(trail))) continue;
      pairs.push_back(static_cast<std::uint16_t>(lead << 8 | trail));
      batch += static_cast<char>(lead);
      batch += static_cast<char>(trail);
      batch += '\n';
    }
  }
  if (!pairs.empty())
    CheckBatch(batch, pairs.size(), [&](std::size_t i) { t.kept.Pair(pairs[i] >> 8, pairs[i] & 0xFF) = true; });
  for (const unsigned char l : rows) t.rowRead[l].store(true, std::memory_order_release);
  return !rows.empty();
}

// Reads the row of lead when it is not read yet; true when it was read now.
bool ReadRow(unsigned lead) {
  if (lead > 0xFF || Table().rowRead[lead].load(std::memory_order_acquire)) return false;
  std::array<bool, 256> leads{};
  leads[lead] = true;
  return ReadRows(leads);
}

// The table with the rows read so far (FirstChanged reads the others).
const KeptCharacters& Kept() { return Table().kept; }

// The table with all its rows read.
const KeptCharacters& KeptAll() {
  std::array<bool, 256> leads;
  leads.fill(true);
  ReadRows(leads);
  return Table().kept;
}

// The exact path, as the editor does it: to Unicode, line ends and the
// characters the editor changes, and back.
std::string ThroughEditor(std::string_view sjis) { return ViewTextToEditor(platform::SjisToQ(sjis)); }

}  // namespace

QString EditorTextToView(std::string_view sjis) {
  // The line ends change in the conversion's own pass.
  return platform::SjisToQ(sjis, platform::LineEnds::Lf);
}

std::string ViewTextToEditor(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  for (QChar& c : t) {
    const char16_t u = c.unicode();
    if (u == u'\r' || (ChangedByEditor(u) && u != u'\u00A0')) c = u'\n';
    else if (u == u'\u00A0') c = u' ';
  }
  t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return platform::QToSjis(t);
}

bool OneDocumentLine(const QString& line) {
  for (QChar c : line) {
    const char16_t u = c.unicode();
    if (u == u'\r' || u == u'\n' || (ChangedByEditor(u) && u != u'\u00A0')) return false;
  }
  return true;
}

std::optional<std::string> ViewLineToEditor(const QString& line) {
  if (!OneDocumentLine(line)) return std::nullopt;
  return ViewTextToEditor(line);
}

namespace {

// Past the blocks of sixteen bytes from `from` (a character's start) that
// hold printable ASCII and CR LF pairs alone, which the editor reads back as
// they are when it keeps every printable ASCII character: the lines of a
// document mostly are such blocks. A CR LF pair across two blocks counts in
// both; the LF of one whose CR ends the last block passed is passed too.
std::size_t PastAsciiLineBlocks(const unsigned char* s, std::size_t from, std::size_t n) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x1F), above = _mm_set1_epi8(0x7F), crs = _mm_set1_epi8('\r'),
                lfs = _mm_set1_epi8('\n');
  unsigned afterCr = 0;  // the byte before the block is the CR of a CR LF pair
  // The byte after each block is looked at too.
  for (; i + 17 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
    // Bytes 0x80-0xFF are below 0x1F as signed bytes.
    const auto printable = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(x, below), _mm_cmplt_epi8(x, above))));
    const auto cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, crs)));
    const auto lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lfs)));
    const auto lfNext = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, lfs)));
    const unsigned crLf = cr & lfNext;
    if ((printable | crLf | (lf & ((crLf << 1) | afterCr))) != 0xFFFFu) break;
    afterCr = crLf >> 15;
  }
  // The scan goes on after the pair, not at its LF.
  i += afterCr;
#else
  (void)s;
  (void)n;
#endif
  return i;
}

// Where the first character of sjis from `from` (a character's start) stands
// that the editor does not read back as it is; sjis.size() when none does.
// lineEnds is set when a lone CR or LF is passed, halfKana when a half-width
// kana character is.
std::size_t FirstChanged(std::string_view sjis, std::size_t from, const KeptCharacters& kept, bool& lineEnds,
                         bool& halfKana) {
  const auto* s = reinterpret_cast<const unsigned char*>(sjis.data());
  const std::size_t n = sjis.size();
  for (std::size_t i = from; i < n;) {
    const unsigned c = s[i];
    if (platform::IsSjisLead(static_cast<unsigned char>(c))) {
      // Japanese text is mostly double-byte characters one after another:
      // eight at a time while all eight are kept pairs (only a pair of a lead
      // byte and a second byte can be marked kept), then four, then one by one.
      for (; i + 16 <= n; i += 16) {
        const unsigned char* b = s + i;
        if (!(kept.PairAt(b) & kept.PairAt(b + 2) & kept.PairAt(b + 4) & kept.PairAt(b + 6) & kept.PairAt(b + 8) &
              kept.PairAt(b + 10) & kept.PairAt(b + 12) & kept.PairAt(b + 14)))
          break;
      }
      if (i + 8 <= n && (kept.PairAt(s + i) & kept.PairAt(s + i + 2) & kept.PairAt(s + i + 4) & kept.PairAt(s + i + 6)))
        i += 8;
      if (i >= n || !platform::IsSjisLead(s[i])) continue;
      for (unsigned lead = s[i];;) {
        // A pair not marked may be of a row not read yet: read, it is looked at again.
        if (i + 1 >= n || !(kept.Pair(lead, s[i + 1]) || (ReadRow(lead) && kept.Pair(lead, s[i + 1])))) return i;
        i += 2;
        if (i >= n || !platform::IsSjisLead(s[i])) break;
        lead = s[i];
      }
    } else if (c == '\r') {
      if (i + 1 < n && s[i + 1] == '\n') {
        i += 2;
        continue;
      }
      lineEnds = true;
      ++i;
    } else if (c == '\n') {
      lineEnds = true;
      ++i;
    } else if (kept.printableAscii && c >= 0x20 && c < 0x7F) {
      i = platform::PrintableAsciiRunEnd(sjis, PastAsciiLineBlocks(s, i, n));
    } else {
      if (!kept.single[c]) return i;
      halfKana |= c >= 0xA1 && c <= 0xDF;
      ++i;
    }
  }
  return n;
}

// Appends text whose characters the editor keeps, each of its line ends (CR
// LF, lone CR, lone LF) made CR LF.
void AppendKeptText(std::string_view text, std::string& out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    const char* q = p;
    while (q != end && (static_cast<unsigned char>(*q) > '\r' || (*q != '\r' && *q != '\n'))) ++q;
    out.append(p, static_cast<std::size_t>(q - p));
    if (q == end) break;
    out += "\r\n";
    p = *q == '\r' && q + 1 != end && q[1] == '\n' ? q + 2 : q + 1;
  }
}

// Lines with changed characters that lie closer than this are walked as one
// stretch (the kept lines between them as well).
constexpr std::size_t kJoinedRoundTripGap = 4096;

// What the round trip gives back for each character it changes, read off
// one round trip of them all: up to three bytes, packed with their count
// above a flag bit; 0 where it could not be told (the line then takes the
// round trip itself).
struct ChangedForms {
  std::array<std::uint32_t, 256> single{};
  std::vector<std::uint32_t> pair = std::vector<std::uint32_t>(65536, 0);
};

constexpr std::uint32_t kFormKnown = 1u << 31;

const ChangedForms& Changed() {
  static const ChangedForms forms = [] {
    ChangedForms f;
    const KeptCharacters& kept = KeptAll();
    std::string batch;
    std::vector<std::uint32_t*> places;
    for (int b = 0; b < 256; ++b) {
      const auto c = static_cast<unsigned char>(b);
      if (c == '\r' || c == '\n' || platform::IsSjisLead(c) || kept.single[c]) continue;
      batch += static_cast<char>(c);
      batch += '\n';
      places.push_back(&f.single[c]);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead)
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const auto l = static_cast<unsigned char>(lead), t = static_cast<unsigned char>(trail);
        if (!platform::IsSjisPair(l, t) || kept.Pair(l, t)) continue;
        batch += static_cast<char>(l);
        batch += static_cast<char>(t);
        batch += '\n';
        places.push_back(&f.pair[l << 8 | t]);
      }
    // Each character comes back followed by the CR LF of its own LF; a
    // character that came back with a line end of its own leaves them all untold.
    const std::string back = ThroughEditor(batch);
    std::vector<std::string_view> pieces;
    for (std::size_t from = 0, at; (at = back.find("\r\n", from)) != std::string::npos; from = at + 2)
      pieces.push_back(std::string_view(back).substr(from, at - from));
    if (pieces.size() != places.size()) return f;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const std::string_view piece = pieces[i];
      if (piece.size() > 3 || piece.find_first_of("\r\n") != std::string_view::npos) continue;
      std::uint32_t packed = kFormKnown | static_cast<std::uint32_t>(piece.size());
      for (std::size_t k = 0; k < piece.size(); ++k)
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(piece[k])) << (8 * (k + 1));
      *places[i] = packed;
    }
    return f;
  }();
  return forms;
}

char* PutForm(std::uint32_t packed, char* w) {
  const std::size_t n = packed & 0xFF;
  for (std::size_t k = 0; k < n; ++k) *w++ = static_cast<char>((packed >> (8 * (k + 1))) & 0xFF);
  return w;
}

// Appends the editor form of one line (its line end included) by the forms
// of its characters; false, with out as it was, when a character of it has
// no form told.
bool AppendLineByForms(std::string_view line, const KeptCharacters& kept, const ChangedForms& forms,
                       std::string& out) {
  const std::size_t mark = out.size();
  const std::size_t n = line.size();
  // No character gives more than three bytes for its one or two.
  out.resize(mark + 3 * n);
  char* w = out.data() + mark;
  const auto* s = reinterpret_cast<const unsigned char*>(line.data());
  for (std::size_t i = 0; i < n;) {
    const unsigned c = s[i];
    if (c == '\r' || c == '\n') {
      *w++ = '\r';
      *w++ = '\n';
      i += c == '\r' && i + 1 < n && s[i + 1] == '\n' ? 2 : 1;
    } else if (platform::IsSjisLead(static_cast<unsigned char>(c))) {
      const unsigned t = i + 1 < n ? s[i + 1] : 0;
      if (i + 1 < n && kept.Pair(c, t)) {
        *w++ = static_cast<char>(c);
        *w++ = static_cast<char>(t);
      } else if (i + 1 < n && platform::IsSjisPair(static_cast<unsigned char>(c), static_cast<unsigned char>(t)) &&
                 forms.pair[c << 8 | t]) {
        w = PutForm(forms.pair[c << 8 | t], w);
      } else {
        out.resize(mark);
        return false;
      }
      i += 2;
    } else if (kept.single[c]) {
      *w++ = static_cast<char>(c);
      ++i;
    } else if (forms.single[c]) {
      w = PutForm(forms.single[c], w);
      ++i;
    } else {
      out.resize(mark);
      return false;
    }
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return true;
}

// Appends the editor form of whole lines: by the forms of their characters,
// and through the round trip for runs of lines that have a character without one.
void AppendChangedLines(std::string_view text, const KeptCharacters& kept, std::string& out) {
  const ChangedForms& forms = Changed();
  std::size_t pending = 0, at = 0;  // lines [pending, at) wait for the round trip
  while (at < text.size()) {
    const std::size_t lf = text.find('\n', at);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    const std::size_t mark = out.size();
    if (AppendLineByForms(text.substr(at, end - at), kept, forms, out)) {
      if (pending < at) {  // the waiting lines come before this one
        const std::string line = out.substr(mark);
        out.resize(mark);
        out += ThroughEditor(text.substr(pending, at - pending));
        out += line;
      }
      pending = end;
    }
    at = end;
  }
  if (pending < at) out += ThroughEditor(text.substr(pending, at - pending));
}

}  // namespace

namespace {

// EditorFormOf; asIs is set when the text is its own form, noHalfKana when
// the form is known to hold no half-width kana.
std::string FormOf(std::string sjis, bool& asIs, bool& noHalfKana) {
  asIs = false;
  noHalfKana = false;
  // An empty text (the start-up empties the editor) needs no table.
  if (sjis.empty()) {
    noHalfKana = true;
    return sjis;
  }
  const KeptCharacters& kept = Kept();
  bool lineEnds = false;  // a lone CR or LF
  bool halfKana = false;
  const std::size_t n = sjis.size();
  std::size_t changed = FirstChanged(sjis, 0, kept, lineEnds, halfKana);
  if (changed == n) {
    // Every character stays; only line ends may change.
    noHalfKana = !halfKana;
    asIs = !lineEnds;
    if (!lineEnds) return sjis;
    std::string out;
    out.reserve(n + n / 16 + 2);
    AppendKeptText(sjis, out);
    return out;
  }
  // The round trip reads each character on its own, and past a LF no
  // character takes a byte before it. So only the lines that hold a changed
  // character need more than their line ends made CR LF: what the round trip
  // gives for each character, or where one has no form told, the round trip itself.
  const std::string_view text(sjis);
  std::string out;
  out.reserve(n + n / 16 + 2);
  std::size_t done = 0;
  while (changed < n) {
    const std::size_t lf = text.rfind('\n', changed);
    const std::size_t start = lf == std::string_view::npos || lf < done ? done : lf + 1;
    std::size_t end = n;
    for (;;) {
      const std::size_t next = text.find('\n', changed);
      end = next == std::string_view::npos ? n : next + 1;
      changed = FirstChanged(text, end, kept, lineEnds, halfKana);
      if (changed == n) break;
      const std::size_t lineStart = text.rfind('\n', changed) + 1;  // end - 1 holds a LF
      if (lineStart - end >= kJoinedRoundTripGap) break;
    }
    AppendKeptText(text.substr(done, start - done), out);
    AppendChangedLines(text.substr(start, end - start), kept, out);
    done = end;
  }
  AppendKeptText(text.substr(done), out);
  return out;
}

}  // namespace

std::string EditorFormOf(std::string sjis) {
  bool asIs = false, noHalfKana = false;
  return FormOf(std::move(sjis), asIs, noHalfKana);
}

const std::string& EditorText() {
  std::string edited;
  if (Editor().takeEdit && Editor().takeEdit(edited)) {
    Local().editor = std::move(edited);
    Local().unformed = false;
    Local().ownForm = false;
    Local().storedIn.clear();
    Local().noHalfKana = false;
  }
  return EditorBufferText();
}

const std::string& EditorBufferText() {
  StandIn& s = Local();
  if (s.unformed) {
    s.editor = FormOf(std::move(s.editor), s.ownForm, s.noHalfKana);
    s.unformed = false;
  }
  return s.editor;
}

platform::StringList EditorHeadLines(std::size_t n) {
  // The document's line ends are all CR LF.
  const std::string_view text = EditorText();
  std::size_t end = 0;
  for (std::size_t i = 0; i < n && end != std::string_view::npos; ++i) {
    end = text.find("\r\n", end);
    if (end != std::string_view::npos) end += 2;
  }
  platform::StringList lines;
  lines.SetText(text.substr(0, end));
  return lines;
}

void SetEditorText(std::string sjis) {
  StandIn& s = Local();
  // The text the editor holds already, set again (a document opened just
  // after it was made and stored): its form is itself.
  const bool same = !s.unformed && s.ownForm && sjis == s.editor;
  s.editor = std::move(sjis);
  s.unformed = !same;
  s.ownForm = same;
  if (!same) s.noHalfKana = false;
  ++Local().revision;
  if (Editor().changed) Editor().changed();
}

void NoteEditorTextStored(std::string identity) {
  StandIn& s = Local();
  s.storedIn = std::move(identity);
  s.storedRevision = s.revision;
}

bool SetEditorTextAgainIfStored(const std::string& identity) {
  StandIn& s = Local();
  if (identity.empty() || s.storedIn != identity || s.storedRevision != s.revision || s.unformed || !s.ownForm)
    return false;
  // What SetEditorText does with the text it holds already.
  s.storedRevision = ++s.revision;
  if (Editor().changed) Editor().changed();
  return true;
}

std::string ExchangeEditorText(std::string sjis) {
  EditorText();
  std::string old = std::move(Local().editor);
  Local().ownForm = false;
  SetEditorText(std::move(sjis));
  return old;
}

bool EditorTextWithoutHalfKana() { return !Local().unformed && Local().noHalfKana; }

bool EditorTextIsOwnForm() { return !Local().unformed && Local().ownForm; }

bool IsOwnEditorForm(std::string_view sjis) {
  bool lineEnds = false, halfKana = false;
  return FirstChanged(sjis, 0, Kept(), lineEnds, halfKana) == sjis.size() && !lineEnds;
}

std::string ExchangeEditorTextInOwnForm(std::string sjis) {
  EditorText();
  StandIn& s = Local();
  std::string old = std::move(s.editor);
  s.editor = std::move(sjis);
  s.unformed = false;
  s.ownForm = true;
  s.noHalfKana = false;
  ++s.revision;
  if (Editor().changed) Editor().changed();
  return old;
}

std::uint64_t EditorRevision() { return Local().revision; }

EditorViewHold::EditorViewHold() { ++Local().holds; }

EditorViewHold::~EditorViewHold() {
  if (--Local().holds == 0 && Editor().changed) Editor().changed();
}

bool EditorViewHeld() { return Local().holds > 0; }

void SetMainWindowCaption(const std::string& sjis) {
  Local().caption = sjis;
  if (Sinks().setCaption) Sinks().setCaption(sjis);
}

std::string MainWindowCaptionText() { return Local().caption; }

int AddDocListRow(const std::string& name, int image) {
  if (Sinks().addDocListRow) return Sinks().addDocListRow(name, image);
  Local().rows.push_back(DocListRow{name, image, -1});
  return static_cast<int>(Local().rows.size()) - 1;
}

void SetDocListRowSubImage(int row, int image) {
  if (Sinks().setDocListRowSubImage) {
    Sinks().setDocListRowSubImage(row, image);
    return;
  }
  if (row >= 0 && row < static_cast<int>(Local().rows.size())) Local().rows[row].subImage = image;
}

const std::vector<DocListRow>& StandInDocListRows() { return Local().rows; }

void SetBusyCursor(bool busy) {
  if (Sinks().setBusyCursor) Sinks().setBusyCursor(busy);
}

void SetViewSinks(ViewSinks sinks) { Sinks() = std::move(sinks); }

void SetEditorSinks(EditorSinks sinks) { Editor() = std::move(sinks); }

void ResetViewHooks() {
  Sinks() = ViewSinks{};
  const int holds = Local().holds;
  const std::uint64_t revision = Local().revision;
  Local() = StandIn{};
  Local().holds = holds;
  Local().revision = revision + 1;
  if (Editor().changed) Editor().changed();
}
