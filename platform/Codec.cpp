#include "platform/Codec.h"

#include <iconv.h>


#include "platform/LostCharacters.h"
#include "platform/Sjis.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Appends converted bytes to a text, changing the line ends on the way. A CR
// LF split between two appends stays one line end.
class LineEndWriter {
 public:
  LineEndWriter(std::string& out, LineEnds ends) : out_(out), ends_(ends) {}

  void Append(const char* p, std::size_t n) {
    if (ends_ == LineEnds::Keep) {
      out_.append(p, n);
      return;
    }
    const char* const end = p + n;
    const char* const eol = ends_ == LineEnds::Lf ? "\n" : "\r\n";
    while (p != end) {
      if (afterCr_ && *p == '\n') ++p;  // the LF of a CR LF already written
      afterCr_ = false;
      const char* q = p;
      while (q != end && (static_cast<unsigned char>(*q) > '\r' || (*q != '\r' && *q != '\n'))) ++q;
      out_.append(p, static_cast<std::size_t>(q - p));
      if (q == end) break;
      out_.append(eol);
      afterCr_ = *q == '\r';
      p = q + 1;
    }
  }

 private:
  std::string& out_;
  const LineEnds ends_;
  bool afterCr_ = false;
};

// Conversion descriptors kept open for the pairs a thread used last. Opening
// one looks the pair up and may load its modules; the C library unloads a
// module soon after its last descriptor closes, so a text that switches
// between charsets (a mailbox, a run of pages) would load them again and
// again. A descriptor taken from here is handed back in its initial state.
class DescriptorCache {
 public:
  ~DescriptorCache() {
    for (Entry& e : entries_) iconv_close(e.cd);
  }

  iconv_t Take(const char* from, const char* to) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].from == from && entries_[i].to == to) {
        iconv_t cd = entries_[i].cd;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return cd;
      }
    }
    return iconv_open(to, from);
  }

  void Give(const char* from, const char* to, iconv_t cd) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (entries_.size() == kKept) {
      iconv_close(entries_.front().cd);
      entries_.erase(entries_.begin());
    }
    try {
      entries_.push_back({from, to, cd});
    } catch (const std::bad_alloc&) {
      iconv_close(cd);  // not kept when memory runs out; the next use opens one
    }
  }

 private:
  struct Entry {
    std::string from, to;
    iconv_t cd;
  };
  static constexpr std::size_t kKept = 8;
  std::vector<Entry> entries_;  // the most recently used last
};

thread_local DescriptorCache descriptors;

// The code point of the UTF-8 character that ends at text[end], passing
// over tag characters (which iconv passes over without a word); 0 when no
// whole character ends there.
std::uint32_t CodePointBefore(std::string_view text, std::size_t end) {
  for (;;) {
    std::size_t start = end;
    while (start > 0 && end - start < 3 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return 0;
    --start;
    std::uint32_t cp = 0;
    if (Utf8CodePointAt(text, start, cp) != end - start) return 0;
    if (cp < 0xE0020 || cp > 0xE007F) return cp;
    end = start;
  }
}

// Whether an encoding name is CP932 or UTF-8, which write each ASCII byte as
// it stands, as iconv converts them.
bool WritesAsciiAsItStands(const char* name) {
  for (const char* known : {"CP932", "WINDOWS-31J", "UTF-8", "UTF8"}) {
    const char* a = name;
    const char* b = known;
    while (*a && *b && AsciiToUpper(*a) == *b) ++a, ++b;
    if (!*a && !*b) return true;
  }
  return false;
}

}  // namespace

// lostRule: whether a conversion from UTF-8 to CP932 makes of a character
// CP932 has not what LostCharacters makes of it, else one "?" each.
static std::string Convert(std::string_view in, const char* from, const char* to, std::size_t* unmapped,
                           LineEnds ends, bool lostRule) {
  std::size_t bad = 0;
  std::string out;
  LineEndWriter writer(out, ends);
  // Text all in ASCII between these two (file names, numbers, keys, most of
  // the short texts converted one by one) is copied without the library.
  if (AsciiRunEnd(in, 0) == in.size() && WritesAsciiAsItStands(from) && WritesAsciiAsItStands(to)) {
    if (unmapped) *unmapped = 0;
    out.reserve(in.size());
    writer.Append(in.data(), in.size());
    return out;
  }
  iconv_t cd = descriptors.Take(from, to);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (unmapped) *unmapped = 0;
    out.reserve(in.size());
    writer.Append(in.data(), in.size());
    return out;
  }
  // Memory running out on the way (a text too large for the machine) ends
  // the conversion with the descriptor closed, not lost.
  struct CloseUnlessGiven {
    iconv_t cd;
    bool given = false;
    ~CloseUnlessGiven() {
      if (!given) iconv_close(cd);
    }
  } taken{cd};
  // Room for the usual growth (a double-byte character takes three bytes in
  // UTF-8); room never written costs nothing. The text grows when it needs more.
  out.reserve(in.size() + in.size() / 2 + 16);
  // A character that cannot be converted is skipped whole, so it gives one "?".
  const std::string fromName = SjisToUpperAscii(from);
  const bool fromSjis = fromName == "CP932" || fromName == "WINDOWS-31J";
  const bool fromUtf8 = fromName == "UTF-8" || fromName == "UTF8";
  const bool fromUtf16 = fromName.rfind("UTF-16", 0) == 0;
  const std::string toName = SjisToUpperAscii(to);
  const bool toSjis = lostRule && fromUtf8 && (toName == "CP932" || toName == "WINDOWS-31J");
  const bool toUtf8 = toName == "UTF-8" || toName == "UTF8";
  // What a character CP932 has not becomes, with what follows it: the rule
  // the code converter keeps too.
  LostCharacters lost;
  class Output final : public LostCharacterOutput {
   public:
    Output(std::string& out, LineEndWriter& writer, iconv_t cd) : out_(out), writer_(writer), cd_(cd) {}
    std::string_view Text() const override { return out_; }
    void CutTo(std::size_t size) override { out_.resize(size); }
    void Write(std::string_view bytes) override { writer_.Append(bytes.data(), bytes.size()); }
    // Through the conversion's own descriptor, which is asked only between
    // two calls, in its initial state (UTF-8 to CP932 keeps no other), and
    // is left so.
    std::string Cp932Of(char32_t cp) override {
      char utf8[4];
      const std::size_t n = EncodeUtf8(cp, utf8);
      if (n == 0) return {};
      char bytes[8];
      char* src = utf8;
      char* dst = bytes;
      std::size_t srcLeft = n, dstLeft = sizeof bytes;
      if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return {};
      }
      return std::string(bytes, static_cast<std::size_t>(dst - bytes));
    }

   private:
    std::string& out_;
    LineEndWriter& writer_;
    iconv_t cd_;
  } output(out, writer, cd);
  char chunk[32768];
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  // How much input one call is given. The C library converts between two
  // charsets through UCS-4 in steps, and a call that stops at a character the
  // last step refuses has had the first step convert everything it was given,
  // up to some thousands of characters, for nothing. So after a refused
  // character the conversion goes on in a short piece, which doubles with
  // each piece that converts whole: what is thrown away stays within what
  // was converted since the last refusal.
  constexpr std::size_t kShortPiece = 8;
  std::size_t piece = srcLeft;
  while (srcLeft > 0) {
    char* dst = chunk;
    std::size_t dstLeft = sizeof chunk;
    const std::size_t given = piece < srcLeft ? piece : srcLeft;
    std::size_t givenLeft = given;
    const std::size_t r = iconv(cd, &src, &givenLeft, &dst, &dstLeft);
    const int error = errno;
    srcLeft -= given - givenLeft;
    writer.Append(chunk, static_cast<std::size_t>(dst - chunk));
    if (r != static_cast<std::size_t>(-1)) {
      if (piece < srcLeft) piece *= 2;
      continue;
    }
    if (error == E2BIG) continue;
    // A piece that ends within a character: the next one takes it whole.
    if (error == EINVAL && givenLeft < srcLeft) {
      piece *= 2;
      continue;
    }
    // EILSEQ or EINVAL: skip one input character and emit "?".
    piece = kShortPiece;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::uint32_t cp = 0;
    const std::size_t len = toSjis ? Utf8CodePointAt(std::string_view(src, srcLeft), 0, cp) : 0;
    if (len != 0) {
      // The character before it, when the conversion wrote it since.
      if (out.size() != lost.End()) lost.Wrote(CodePointBefore(in, static_cast<std::size_t>(src - in.data())), out.size());
      if (!lost.Absorbs(cp, out.size())) bad += lost.Take(cp, output);
      src += len;
      srcLeft -= len;
      // The character a joiner ties to a "?" goes with it, even one CP932 has.
      std::uint32_t next = 0;
      std::size_t more = 0;
      while (lost.Joining(out.size()) && (more = Utf8CodePointAt(std::string_view(src, srcLeft), 0, next)) != 0 &&
             next >= 0x80 && lost.Absorbs(next, out.size())) {
        src += more;
        srcLeft -= more;
      }
      continue;
    }
    // A character of several bytes (EUC-KR, GB18030, UTF-16 or -32) or read
    // in a shift state (ISO-2022-KR, UTF-7) that the target has not: where
    // it ends the library alone knows, and a shift state goes with the
    // reset. The text goes to UTF-8 first, which has every character, and
    // from there, where each character is skipped whole.
    if (!fromSjis && !fromUtf8 && !toUtf8) {
      taken.given = true;
      descriptors.Give(from, to, cd);
      std::size_t badIn = 0, badOut = 0;
      const std::string utf8 = Convert(in, from, "UTF-8", &badIn, LineEnds::Keep, lostRule);
      std::string whole = Convert(utf8, "UTF-8", to, &badOut, ends, false);
      if (unmapped) *unmapped = badIn + badOut;
      return whole;
    }
    std::size_t skip = 1;
    if (fromSjis && srcLeft >= 2 &&
        IsSjisPair(static_cast<unsigned char>(src[0]), static_cast<unsigned char>(src[1])))
      skip = 2;
    else if (fromUtf16 && srcLeft >= 2)
      skip = 2;  // a whole unit (a lone surrogate), so the next stays in step
    else if (fromUtf8) {
      unsigned char c = static_cast<unsigned char>(src[0]);
      std::size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      while (skip < want && skip < srcLeft &&
             (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80)
        ++skip;
    }
    src += skip;
    srcLeft -= skip;
    writer.Append("?", 1);
    lost.WroteLost(out.size());
    ++bad;
  }
  // Flush any shift state.
  for (;;) {
    char* dst = chunk;
    std::size_t dstLeft = sizeof chunk;
    const std::size_t r = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    const int error = errno;
    writer.Append(chunk, static_cast<std::size_t>(dst - chunk));
    if (r == static_cast<std::size_t>(-1) && error == E2BIG) continue;
    break;
  }
  taken.given = true;
  descriptors.Give(from, to, cd);
  if (unmapped) *unmapped = bad;
  return out;
}

std::string ConvertEncoding(std::string_view in, const char* from, const char* to, std::size_t* unmapped,
                            LineEnds ends) {
  return Convert(in, from, to, unmapped, ends, true);
}

bool CanConvertToSjis(const std::string& from) {
  iconv_t cd = descriptors.Take(from.c_str(), "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  descriptors.Give(from.c_str(), "CP932", cd);  // the conversion that follows takes it
  return true;
}

std::string SjisToUtf8(std::string_view sjis, std::size_t* unmapped) {
  return ConvertEncoding(sjis, "CP932", "UTF-8", unmapped);
}

std::string Utf8ToSjis(std::string_view utf8, std::size_t* unmapped) {
  return ConvertEncoding(utf8, "UTF-8", "CP932", unmapped);
}

std::string FileNameToSjis(std::string_view name, std::size_t* unmapped) {
  std::size_t lost = 0;
  if (!unmapped) unmapped = &lost;
  if (!IsWellFormedUtf8(name)) {
    SjisToUtf8(name, unmapped);
    if (*unmapped == 0) return std::string(name);
    return Utf8ToSjis(name, unmapped);
  }
  std::string sjis = Utf8ToSjis(name, unmapped);
  if (*unmapped == 0) return sjis;
  // A name written on a Mac keeps a voiced kana as the kana and a combining
  // mark, which CP932 has not: composed, it is the kana CP932 has.
  const QByteArray composed =
      QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).normalized(QString::NormalizationForm_C).toUtf8();
  std::size_t left = 0;
  std::string whole = Utf8ToSjis(std::string_view(composed.constData(), static_cast<std::size_t>(composed.size())), &left);
  if (left >= *unmapped) return sjis;
  *unmapped = left;
  return whole;
}

namespace {

// CP932 to UTF-16 as the library converts each character on its own, read
// off the library once. kNoUnit marks a byte or pair the table does not
// hold: the library refuses it, or gives what the table does not keep (more
// than one character, a character past the first plane, a surrogate, a byte
// order mark, U+FFFE or U+FFFF).
constexpr char16_t kNoUnit = 0xFFFF;

struct Cp932Units {
  std::array<char16_t, 256> single;
  std::array<bool, 256> lead{};  // the library waits for a second byte after it
  std::vector<char16_t> pair = std::vector<char16_t>(65536, kNoUnit);  // lead << 8 | second byte
  // 0x00-0x7F read as U+0000-U+007F, and no other byte or pair reads as a CR
  // or LF. Without it the table is not used.
  bool asciiAsItStands = false;
  Cp932Units() { single.fill(kNoUnit); }
};

// The one character of UTF-8 text as a unit the table keeps; kNoUnit when the
// text is not one such character.
char16_t UnitOf(std::string_view utf8) {
  std::uint32_t cp = 0;
  if (utf8.empty() || Utf8CodePointAt(utf8, 0, cp) != utf8.size()) return kNoUnit;
  if (cp > 0xFFFD || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF) return kNoUnit;
  return static_cast<char16_t>(cp);
}

// Converts each item of batch through cd, the items lying one after another,
// item k at [starts[k], starts[k + 1]) and ending in a LF, in as few calls as
// the library allows: a call runs up to the item it refuses, and the next goes
// on after that item. take(k, output) is called for each item of a run whose
// output splits into one piece and its LF for each item converted whole; a
// run that does not split so is left out.
template <class Take>
void ConvertEachItem(iconv_t cd, std::string& batch, const std::vector<std::size_t>& starts,
                     std::size_t outPerByte, Take take) {
  const std::size_t items = starts.size() - 1;
  std::string converted(outPerByte * batch.size(), '\0');
  std::vector<std::string_view> pieces;
  for (std::size_t first = 0; first < items;) {
    char* src = batch.data() + starts[first];
    std::size_t srcLeft = batch.size() - starts[first];
    char* dst = converted.data();
    std::size_t dstLeft = converted.size();
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const auto stop = static_cast<std::size_t>(src - batch.data());
    // The items converted whole with their LF; the one it stopped at is refused.
    std::size_t whole = first;
    while (whole < items && starts[whole + 1] <= stop) ++whole;
    const std::string_view got(converted.data(), static_cast<std::size_t>(dst - converted.data()));
    pieces.clear();
    std::size_t from = 0;
    for (std::size_t at; pieces.size() < whole - first && (at = got.find('\n', from)) != std::string_view::npos;
         from = at + 1)
      pieces.push_back(got.substr(from, at - from));
    if (stop == starts[whole] && pieces.size() == whole - first && from == got.size())
      for (std::size_t k = first; k < whole; ++k) take(k, pieces[k - first]);
    first = whole + (r == static_cast<std::size_t>(-1) ? 1 : 0);
    if (r != static_cast<std::size_t>(-1)) break;
  }
}

Cp932Units ReadCp932Units() {
  Cp932Units t;
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return t;  // nothing held: the library's own path throughout
  char out[16];
  // Each byte alone: a character, a lead byte (the library asks for more) or refused.
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char* src = &in;
    char* dst = out;
    std::size_t srcLeft = 1, dstLeft = sizeof out;
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    const int error = errno;
    if (r != static_cast<std::size_t>(-1) && srcLeft == 0)
      t.single[b] = UnitOf(std::string_view(out, static_cast<std::size_t>(dst - out)));
    else if (r == static_cast<std::size_t>(-1) && error == EINVAL && dst == out)
      t.lead[b] = true;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  bool ascii = true;
  for (int b = 0; b < 0x80; ++b) ascii = ascii && t.single[b] == b;
  if (!ascii) {
    iconv_close(cd);
    return t;
  }
  // The pairs, each followed by a LF, in one call up to each pair the library
  // refuses and on after it. A run of pairs whose output does not split into
  // one character and its LF for each leaves them all out of the table.
  std::string batch;
  std::vector<std::uint16_t> pairs;
  for (int lead = 0; lead < 256; ++lead) {
    if (!t.lead[lead]) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      pairs.push_back(static_cast<std::uint16_t>(lead << 8 | trail));
      batch += static_cast<char>(lead);
      batch += static_cast<char>(trail);
      batch += '\n';
    }
  }
  std::vector<std::size_t> starts(pairs.size() + 1);
  for (std::size_t k = 0; k < starts.size(); ++k) starts[k] = 3 * k;
  ConvertEachItem(cd, batch, starts, 4,
                  [&](std::size_t k, std::string_view one) { t.pair[pairs[k]] = UnitOf(one); });
  iconv_close(cd);
  // The line ends are read from ASCII alone.
  for (int b = 0x80; b < 256; ++b)
    if (t.single[b] == u'\r' || t.single[b] == u'\n') t.single[b] = kNoUnit;
  for (char16_t& u : t.pair)
    if (u == u'\r' || u == u'\n') u = kNoUnit;
  t.asciiAsItStands = true;
  return t;
}

// Set once a table has been read: reading one costs about what the library
// takes for 50 KB of text, which shorter texts (captions, status texts,
// names, a short document) do not repay. They go through the library until a
// long text has read it.
constexpr std::size_t kTableRepaidFrom = 64 * 1024;
std::atomic<bool> unitsRead{false}, bytesRead{false};

// The table that read makes, read on first use; readFlag is set once it is.
template <typename Table, Table (*read)()>
const Table& ReadOnce(std::atomic<bool>& readFlag) {
  static const Table table = [&readFlag] {
    Table t = read();
    readFlag.store(true, std::memory_order_release);
    return t;
  }();
  return table;
}

const Cp932Units& Cp932Table() { return ReadOnce<Cp932Units, ReadCp932Units>(unitsRead); }

}  // namespace

std::optional<QString> SjisToQByTable(std::string_view sjis, LineEnds ends) {
  const Cp932Units& t = Cp932Table();
  if (!t.asciiAsItStands) return std::nullopt;
  if (sjis.empty()) return QString();
  const auto* const start = reinterpret_cast<const unsigned char*>(sjis.data());
  const unsigned char* p = start;
  const unsigned char* const end = p + sjis.size();
  // One unit at most for each byte, and one more for each line end made CR LF.
  std::size_t room = sjis.size();
  if (ends == LineEnds::CrLf)
    room += static_cast<std::size_t>(std::count_if(p, end, [](unsigned char c) { return c == '\r' || c == '\n'; }));
  QString out(static_cast<qsizetype>(room), Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
  char16_t* w = begin;
  const bool* const lead = t.lead.data();
  const char16_t* const pair = t.pair.data();
  const char16_t* const single = t.single.data();
  const unsigned char* const last = end - 1;
  while (p != end) {
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      if (c > '\r' || (c != '\r' && c != '\n') || ends == LineEnds::Keep) {
        *w++ = static_cast<char16_t>(c);
        continue;
      }
      // A line end, changed as the library's writer changes it. Only the
      // byte 0x0D reads as a CR, and no pair ends in it.
      if (c == '\n' && p - 1 != start && p[-2] == '\r') continue;  // the LF of a CR LF already written
      if (ends == LineEnds::CrLf) *w++ = u'\r';
      *w++ = u'\n';
      continue;
    }
    // Double-byte characters mostly come one after another.
    while (lead[*p]) {
      if (p == last) return std::nullopt;
      const char16_t u = pair[static_cast<unsigned>(*p) << 8 | p[1]];
      if (u == kNoUnit) return std::nullopt;
      *w++ = u;
      p += 2;
      if (p == end) break;
    }
    if (p == end || *p < 0x80 || lead[*p]) continue;
    const char16_t u = single[*p++];
    if (u == kNoUnit) return std::nullopt;
    *w++ = u;
  }
  out.resize(static_cast<qsizetype>(w - begin));
  return out;
}

QString SjisToQ(std::string_view sjis, LineEnds ends) {
  if (sjis.size() >= kTableRepaidFrom || unitsRead.load(std::memory_order_acquire))
    if (std::optional<QString> q = SjisToQByTable(sjis, ends)) return std::move(*q);
  std::string u = ConvertEncoding(sjis, "CP932", "UTF-8", nullptr, ends);
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

QString SjisToMenuText(std::string_view sjis) { return SjisToQ(sjis).replace(QLatin1Char('&'), QStringLiteral("&&")); }

namespace {

// UTF-16 to CP932 as the library converts each character on its own, for the
// characters the library reads CP932 as (and a few more that text typed or
// pasted often holds), read off the library once. A unit stands for one byte
// (below 0x100) or for a pair (lead << 8 | second byte); kNoBytes where the
// table does not hold the unit: the library refuses it, gives more than two
// bytes or a byte 0x0D or 0x0A for it, or it is a surrogate.
constexpr std::uint16_t kNoBytes = 0xFFFF;

struct Cp932Bytes {
  std::vector<std::uint16_t> of = std::vector<std::uint16_t>(65536, kNoBytes);
  bool asciiAsItStands = false;  // U+0000-U+007F are the bytes 0x00-0x7F
};

Cp932Bytes ReadCp932Bytes() {
  Cp932Bytes t;
  const Cp932Units& units = Cp932Table();
  if (!units.asciiAsItStands) return t;
  std::vector<bool> wanted(65536, false);
  for (char16_t u : units.single) wanted[u] = true;
  for (char16_t u : units.pair) wanted[u] = true;
  // Forms of these that CP932 text does not read as: the yen and overline
  // signs, the wave dash, the double vertical line, the minus sign, the cent,
  // pound and not signs.
  for (char16_t u : {u'\u00A5', u'\u203E', u'\u301C', u'\u2016', u'\u2212', u'\u00A2', u'\u00A3', u'\u00AC'}) wanted[u] = true;
  wanted[kNoUnit] = false;
  for (unsigned u = 0; u < 0x80; ++u) wanted[u] = false;  // ASCII as it stands, checked
  for (unsigned u = 0xD800; u < 0xE000; ++u) wanted[u] = false;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return t;
  // ASCII in one call: each byte as it stands.
  {
    char ascii[128], out[256];
    for (int b = 0; b < 128; ++b) ascii[b] = static_cast<char>(b);
    char* src = ascii;
    char* dst = out;
    std::size_t srcLeft = sizeof ascii, dstLeft = sizeof out;
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (r == static_cast<std::size_t>(-1) || dst - out != 128 || std::memcmp(ascii, out, 128) != 0) {
      iconv_close(cd);
      return t;
    }
  }
  // The others each followed by a LF, as the pairs of the other way.
  std::string batch;
  std::vector<char16_t> codes;
  std::vector<std::size_t> starts;  // where each code's bytes start in the batch
  for (unsigned u = 0; u < 65536; ++u) {
    if (!wanted[u]) continue;
    codes.push_back(static_cast<char16_t>(u));
    starts.push_back(batch.size());
    char utf8[4];
    batch.append(utf8, EncodeUtf8(u, utf8));
    batch += '\n';
  }
  starts.push_back(batch.size());
  ConvertEachItem(cd, batch, starts, 2, [&](std::size_t k, std::string_view one) {
    const auto b0 = one.empty() ? 0u : static_cast<unsigned char>(one[0]);
    const auto b1 = one.size() < 2 ? 0u : static_cast<unsigned char>(one[1]);
    if (one.size() == 1 && b0 != '\r' && b0 != '\n')
      t.of[codes[k]] = static_cast<std::uint16_t>(b0);
    else if (one.size() == 2 && b0 >= 0x80 && b0 != 0xFF && b1 != '\r' && b1 != '\n')
      t.of[codes[k]] = static_cast<std::uint16_t>(b0 << 8 | b1);
  });
  iconv_close(cd);
  for (unsigned u = 0; u < 0x80; ++u) t.of[u] = static_cast<std::uint16_t>(u);
  t.asciiAsItStands = true;
  return t;
}

const Cp932Bytes& Cp932BytesTable() { return ReadOnce<Cp932Bytes, ReadCp932Bytes>(bytesRead); }

}  // namespace

std::optional<std::string> QToSjisByTable(const QString& text, LineEnds ends) {
  const Cp932Bytes& t = Cp932BytesTable();
  if (!t.asciiAsItStands) return std::nullopt;
  const auto* const start = reinterpret_cast<const char16_t*>(text.constData());
  const char16_t* const end = start + text.size();
  // Two bytes at most for each unit, a line end made CR LF included.
  std::string out(2 * static_cast<std::size_t>(text.size()), '\0');
  char* w = out.data();
  const std::uint16_t* const of = t.of.data();
  for (const char16_t* p = start; p != end; ++p) {
    const char16_t u = *p;
    if (u < 0x80) {
      if (u > u'\r' || (u != u'\r' && u != u'\n') || ends == LineEnds::Keep) {
        *w++ = static_cast<char>(u);
        continue;
      }
      // A line end, changed as the library's writer changes it: only U+000D
      // gives the byte 0x0D, and no pair ends in it.
      if (u == u'\n' && p != start && p[-1] == u'\r') continue;  // the LF of a CR LF already written
      if (ends == LineEnds::CrLf) *w++ = '\r';
      *w++ = '\n';
      continue;
    }
    const std::uint16_t b = of[u];
    if (b == kNoBytes) return std::nullopt;
    if (b >= 0x100) *w++ = static_cast<char>(b >> 8);
    *w++ = static_cast<char>(b & 0xFF);
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

std::string QToSjis(const QString& text, std::size_t* unmapped, LineEnds ends) {
  if (static_cast<std::size_t>(text.size()) >= kTableRepaidFrom / 2 || bytesRead.load(std::memory_order_acquire))
    if (std::optional<std::string> sjis = QToSjisByTable(text, ends)) {
      if (unmapped) *unmapped = 0;
      return std::move(*sjis);
    }
  QByteArray u = text.toUtf8();
  return ConvertEncoding(std::string_view(u.constData(), static_cast<std::size_t>(u.size())), "UTF-8",
                         "CP932", unmapped, ends);
}

}  // namespace platform

const std::string& J(const char* utf8) {
  static std::mutex m;
  static std::unordered_map<std::string, std::string> cache;
  std::lock_guard<std::mutex> lock(m);
  auto it = cache.find(utf8);
  if (it == cache.end()) it = cache.emplace(utf8, platform::Utf8ToSjis(utf8)).first;
  return it->second;
}
