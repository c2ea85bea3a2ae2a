#include "platform/Nkf.h"

#include "platform/DigitValues.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Codec.h"
#include "platform/Kana.h"
#include "platform/LostCharacters.h"
#include "platform/Utf8.h"

namespace platform {

std::span<const std::pair<std::uint16_t, std::uint16_t>> JisFlavouredCodes() {
  static constexpr std::pair<std::uint16_t, std::uint16_t> kCodes[] = {
      {0x00A5, 0x818F}, {0x00A6, 0xFA55}, {0x00AF, 0x8150}, {0x00B8, 0x8143},
      {0x2014, 0x815C}, {0x203E, 0x8150}, {0x301C, 0x8160}, {0x2016, 0x8161},
      {0x2212, 0x817C}, {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00AC, 0x81CA}};
  return kCodes;
}

namespace {

// ---------------------------------------------------------------- tables

struct Tables {
  // Unicode BMP -> CP932 double-byte code (lead byte high); 0 = none.
  std::array<std::uint16_t, 0x10000> fromUnicode{};
  // CP932 double-byte code -> Unicode; 0 = not a character.
  std::array<std::uint16_t, 0x10000> toUnicode{};
};

bool IsLead(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(unsigned c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Decodes one UTF-8 character at s[i]; returns its length (0 when invalid).
std::size_t DecodeUtf8(const unsigned char* s, std::size_t n, std::size_t i, std::uint32_t& cp) {
  unsigned c = s[i];
  std::size_t len;
  std::uint32_t v;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    v = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    v = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    v = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > n) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    unsigned t = s[i + k];
    if ((t & 0xC0) != 0x80) return 0;
    v = (v << 6) | (t & 0x3F);
  }
  if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
      (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  cp = v;
  return len;
}

std::unique_ptr<Tables> BuildTables() {
  auto t = std::make_unique<Tables>();
  // Every double-byte code, one per line, through the CP932 codec once.
  std::vector<std::uint16_t> codes;
  std::string buf;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrail(trail)) continue;
      codes.push_back(static_cast<std::uint16_t>(lead << 8 | trail));
      buf.push_back(static_cast<char>(lead));
      buf.push_back(static_cast<char>(trail));
      buf.push_back('\n');
    }
  }
  const std::string utf8 = ConvertEncoding(buf, "CP932", "UTF-8");
  const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t pos = 0;
  for (std::uint16_t code : codes) {
    std::size_t eol = utf8.find('\n', pos);
    if (eol == std::string::npos) break;
    std::uint32_t cp = 0;
    if (DecodeUtf8(u, eol, pos, cp) == eol - pos && cp < 0x10000 && cp >= 0x80)
      t->toUnicode[code] = static_cast<std::uint16_t>(cp);
    pos = eol + 1;
  }
  // Reverse map. The first code of a character wins, except that the IBM
  // extension (0xFA-0xFC) is preferred to its NEC-selected copy (0xED-0xEE).
  auto add = [&](unsigned lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
      std::uint16_t cp = t->toUnicode[code];
      if (cp && !t->fromUnicode[cp]) t->fromUnicode[cp] = code;
    }
  };
  for (unsigned lead = 0x81; lead <= 0x9F; ++lead) add(lead);
  for (unsigned lead = 0xE0; lead <= 0xEC; ++lead) add(lead);
  for (unsigned lead = 0xEF; lead <= 0xFC; ++lead) add(lead);
  add(0xED);
  add(0xEE);
  for (auto [cp, code] : JisFlavouredCodes()) t->fromUnicode[cp] = code;
  for (std::uint16_t cp = 0xF8F0; cp <= 0xF8F3; ++cp) t->fromUnicode[cp] = 0;
  return t;
}

const Tables& T() {
  static std::once_flag once;
  static std::unique_ptr<Tables> tables;
  std::call_once(once, [] { tables = BuildTables(); });
  return *tables;
}

// JIS X 0212 in EUC-JP (SS3, row byte, column byte; 0xA1-0xFE each) -> the
// CP932 code of the same character; 0 when CP932 has none. Most of the set
// (accented Latin letters, rarer kanji) has none; the IBM extension, some
// symbols and the second half of the user-defined area do. Built on first use.
std::uint16_t X0212Code(unsigned row, unsigned col) {
  static std::once_flag once;
  static std::unique_ptr<std::array<std::uint16_t, 94 * 94>> codes;
  std::call_once(once, [] {
    codes = std::make_unique<std::array<std::uint16_t, 94 * 94>>();
    // Every code, one per line, through the EUC-JP (Windows flavour) codec once.
    std::string buf;
    for (unsigned r = 0xA1; r <= 0xFE; ++r) {
      for (unsigned c = 0xA1; c <= 0xFE; ++c) {
        buf.push_back('\x8F');
        buf.push_back(static_cast<char>(r));
        buf.push_back(static_cast<char>(c));
        buf.push_back('\n');
      }
    }
    const std::string utf8 = ConvertEncoding(buf, "EUC-JP-MS", "UTF-8");
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    const Tables& t = T();
    // The set holds the IBM extension: a character that CP932 also has in the
    // NEC rows (Roman numerals, a few signs) keeps its IBM code.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ibm;  // code point, IBM code
    for (unsigned code = 0xFA40; code <= 0xFCFC; ++code)
      if (std::uint16_t cp = t.toUnicode[code]) ibm.emplace_back(cp, static_cast<std::uint16_t>(code));
    std::sort(ibm.begin(), ibm.end());
    std::size_t pos = 0;
    for (std::size_t k = 0; k < codes->size(); ++k) {
      const std::size_t eol = utf8.find('\n', pos);
      if (eol == std::string::npos) break;
      std::uint32_t cp = 0;
      if (DecodeUtf8(u, eol, pos, cp) == eol - pos && cp < 0x10000) {
        const auto it = std::lower_bound(ibm.begin(), ibm.end(), std::pair<std::uint16_t, std::uint16_t>(cp, 0));
        (*codes)[k] = it != ibm.end() && it->first == cp ? it->second : t.fromUnicode[cp];
      }
      pos = eol + 1;
    }
  });
  return (*codes)[(row - 0xA1) * 94 + (col - 0xA1)];
}

// JIS X 0208 row/column bytes (0x21-0x7E each) -> Shift_JIS code.
inline std::uint16_t JisToSjis(unsigned c1, unsigned c2) {
  unsigned s1 = ((c1 + 1) >> 1) + (c1 <= 0x5E ? 0x70 : 0xB0);
  unsigned s2 = c2 + ((c1 & 1) ? (c2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
  return static_cast<std::uint16_t>(s1 << 8 | s2);
}

// Shift_JIS code -> EUC row byte (0xA1...), for scoring.
inline unsigned SjisEucRow(std::uint16_t code) {
  unsigned l = code >> 8, t = code & 0xFF;
  unsigned row = (l <= 0x9F ? (l - 0x70) : (l - 0xB0)) * 2 - (t < 0x9F ? 1 : 0);
  return row | 0x80;
}

// NEC-selected IBM codes come out as the IBM extension, as the reference does.
inline std::uint16_t NormalizeOut(const Tables& t, std::uint16_t code) {
  unsigned l = code >> 8;
  if (l == 0xED || l == 0xEE) {
    std::uint16_t cp = t.toUnicode[code];
    if (cp && t.fromUnicode[cp]) return t.fromUnicode[cp];
  }
  return code;
}

// ---------------------------------------------------------------- guessing

enum class Code { Euc, Sjis, Utf8, Latin1 };

// Scores of doubtful characters; a lower total is the likelier code.
// A JIS X 0212 character (EUC-JP's three-byte form) is doubted more than the
// Windows extensions and less than a code that is no character at all.
constexpr int kScoreL2 = 1, kScoreKana = 2, kScoreDepend = 4, kScoreCp932 = 8, kScoreX0212 = 16,
              kScoreNoExist = 32, kScoreInit = 64, kScoreError = 128;

int ScoreEucRow(unsigned c2) {
  static constexpr int a0[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, kScoreDepend, kScoreDepend,
                                 kScoreDepend, kScoreDepend, kScoreDepend, kScoreDepend,
                                 kScoreNoExist};
  static constexpr int f0[16] = {kScoreL2, kScoreL2, kScoreL2, kScoreL2, kScoreL2,
                                 kScoreDepend, kScoreNoExist, kScoreNoExist, kScoreDepend,
                                 kScoreDepend, kScoreDepend, kScoreDepend, kScoreDepend,
                                 kScoreNoExist, kScoreNoExist, kScoreError};
  if ((c2 & 0x70) == 0x20) return a0[c2 & 0x0F];
  if ((c2 & 0x70) == 0x70) return f0[c2 & 0x0F];
  if ((c2 & 0x70) >= 0x50) return kScoreL2;
  return 0;
}

int ScoreSjisCode(const Tables& t, std::uint16_t code) {
  if (!t.toUnicode[code]) return kScoreNoExist;
  unsigned l = code >> 8;
  if (l >= 0xF0) return kScoreDepend;
  return ScoreEucRow(SjisEucRow(code));
}

struct Candidate {
  Code code;
  int stat = 0;  // -1 out, 0 between characters, >0 inside one
  int score = kScoreInit;
  unsigned buf[4] = {};
  int n = 0;
};

void Disable(Candidate& c) {
  c.stat = -1;
  c.score |= kScoreError;
}

void Feed(const Tables& t, Candidate& c, int b) {
  if (c.stat < 0) return;
  switch (c.code) {
    case Code::Euc:
      if (c.stat == 0) {
        if (b < 0 || b <= 0x7F) return;
        if (b == 0x8E || (b >= 0xA1 && b <= 0xFE)) {
          c.stat = 1;
          c.buf[0] = static_cast<unsigned>(b);
        } else if (b == 0x8F) {
          // SS3: a JIS X 0212 character, two more bytes
          c.stat = 2;
          c.buf[0] = static_cast<unsigned>(b);
        } else {
          Disable(c);
        }
      } else if (b >= 0xA1 && b <= 0xFE) {
        unsigned c2 = c.buf[0];
        if (c.stat == 2) {
          c.stat = 1;
          return;
        }
        if (c2 == 0x8F) {
          c.score |= kScoreX0212;
        } else if (c2 == 0x8E) {
          c.score |= kScoreKana;
        } else {
          std::uint16_t s = JisToSjis(c2 & 0x7F, static_cast<unsigned>(b) & 0x7F);
          c.score |= t.toUnicode[s] ? ScoreEucRow(c2) : kScoreNoExist;
        }
        c.stat = 0;
      } else {
        Disable(c);
      }
      return;
    case Code::Sjis:
      if (c.stat == 0) {
        if (b < 0 || b <= 0x7F) return;
        if (b >= 0xA1 && b <= 0xDF) {
          c.score |= kScoreKana;
        } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) {
          c.stat = 1;
          c.buf[0] = static_cast<unsigned>(b);
        } else if (b >= 0xFA && b <= 0xFC) {
          c.stat = 2;
          c.buf[0] = static_cast<unsigned>(b);
        } else {
          Disable(c);
        }
      } else if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC)) {
        std::uint16_t code = static_cast<std::uint16_t>(c.buf[0] << 8 | static_cast<unsigned>(b));
        c.score |= c.stat == 2 ? kScoreCp932 : ScoreSjisCode(t, code);
        c.stat = 0;
      } else {
        Disable(c);
      }
      return;
    case Code::Utf8:
      if (c.stat == 0) {
        if (b < 0 || b <= 0x7F) return;
        int more = (b >= 0xC0 && b <= 0xDF) ? 1 : (b >= 0xE0 && b <= 0xEF) ? 2
                 : (b >= 0xF0 && b <= 0xF4) ? 3 : 0;
        if (!more) {
          Disable(c);
          return;
        }
        c.stat = more;
        c.n = 0;
        c.buf[c.n++] = static_cast<unsigned>(b);
      } else if (b >= 0x80 && b <= 0xBF) {
        c.buf[c.n++] = static_cast<unsigned>(b);
        if (--c.stat > 0) return;
        unsigned char bytes[4];
        for (int k = 0; k < c.n; ++k) bytes[k] = static_cast<unsigned char>(c.buf[k]);
        std::uint32_t cp = 0;
        if (!DecodeUtf8(bytes, static_cast<std::size_t>(c.n), 0, cp)) {
          c.score |= kScoreNoExist;
        } else if (cp == 0xFEFF) {
          // a byte-order mark says nothing
        } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
          c.score |= kScoreKana;
        } else if (cp >= 0x10000 || !t.fromUnicode[cp]) {
          c.score |= kScoreNoExist;
        } else {
          std::uint16_t code = t.fromUnicode[cp];
          // The IBM extension (德, ⅰ) is doubted no more than half-width kana:
          // were it doubted as much as the NEC symbols, a short text holding
          // one would mostly be taken for Shift_JIS.
          c.score |= (code >> 8) >= 0xFA ? kScoreKana : ScoreSjisCode(t, code);
        }
        c.stat = 0;
      } else {
        Disable(c);
      }
      return;
    case Code::Latin1:
      return;
  }
}

struct Guesser {
  const Tables& t;
  Candidate cands[3] = {{Code::Euc}, {Code::Sjis}, {Code::Utf8}};
  bool decided = false;
  Code result = Code::Euc;

  // One byte (or -1 for the end of the text).
  void Step(int b) {
    bool busy = false;
    Candidate* only = nullptr;
    int alive = 0;
    for (auto& c : cands) {
      Feed(t, c, b);
      if (c.stat > 0) busy = true;
      if (c.stat == 0) {
        ++alive;
        only = &c;
      }
    }
    if (busy || alive > 1) return;
    if (alive == 1) {
      decided = true;
      result = only->code;
    } else if (b <= 0x7F) {
      for (auto& c : cands) {
        c.stat = 0;
        c.score = kScoreInit;
      }
    }
  }

  // True when an ASCII byte would change nothing: no candidate is inside a
  // character and at least two are still in the race.
  bool AsciiChangesNothing() const {
    int alive = 0;
    for (const auto& c : cands) {
      if (c.stat > 0) return false;
      if (c.stat == 0) ++alive;
    }
    return alive > 1;
  }

  // The bytes of a text until the code is decided; runs of ASCII that change
  // nothing are stepped over whole.
  void Scan(std::string_view text, bool* high = nullptr) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n && !decided;) {
      if (s[i] < 0x80 && AsciiChangesNothing()) {
        while (i < n && s[i] < 0x80) ++i;
        continue;
      }
      if (high && s[i] >= 0x80) *high = true;
      Step(s[i++]);
    }
  }

  Code Finish() {
    if (!decided) Step(-1);
    if (decided) return result;
    const Candidate* best = &cands[0];
    for (const auto& c : cands)
      if (c.score < best->score) best = &c;
    return best->code;
  }
};

// ---------------------------------------------------------------- output

struct Out final : LostCharacterOutput {
  explicit Out(const Tables& tables) : t(tables) {}

  const Tables& t;
  std::string s;
  int pending = -1;  // a half-width kana that may still take a voiced mark
  // What a character CP932 has not becomes, with what follows it. The
  // encoded words of a mail and the text between them are one text to it.
  LostCharacters lost;

  std::string_view Text() const override { return s; }
  bool Settled() const override { return pending < 0; }
  void CutTo(std::size_t size) override { s.resize(size); }
  void Write(std::string_view bytes) override {
    Flush();
    s.append(bytes);
  }
  std::string Cp932Of(char32_t cp) override {
    if (cp < 0x80) return std::string(1, static_cast<char>(cp));
    if (cp >= 0xFF61 && cp <= 0xFF9F) {  // half-width kana come out full-width
      const std::uint16_t wide = FullKanaCode(static_cast<unsigned char>(cp - 0xFF61 + 0xA1));
      return {static_cast<char>(wide >> 8), static_cast<char>(wide & 0xFF)};
    }
    const std::uint16_t code = cp < 0x10000 ? t.fromUnicode[cp] : 0;
    if (code == 0) return {};
    if (code < 0x100) return std::string(1, static_cast<char>(code));
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  }

  void Put16(std::uint16_t code) {
    s.push_back(static_cast<char>(code >> 8));
    s.push_back(static_cast<char>(code & 0xFF));
  }
  void Flush() {
    if (pending >= 0) {
      Put16(FullKanaCode(static_cast<unsigned char>(pending)));
      pending = -1;
    }
  }
  void Byte(char c) {
    if (pending >= 0) Flush();
    s.push_back(c);
  }
  void Bytes(const unsigned char* p, std::size_t n) {
    if (pending >= 0) Flush();
    s.append(reinterpret_cast<const char*>(p), n);
  }
  void Code16(std::uint16_t code) {
    if (pending >= 0) Flush();
    Put16(code);
  }
  void Kana(unsigned char k) {
    if (pending >= 0) {
      const auto prev = static_cast<unsigned char>(pending);
      pending = -1;
      if (std::uint16_t m = MergedKanaCode(prev, k)) {
        Put16(m);
        return;
      }
      Put16(FullKanaCode(prev));
    }
    if (k == 0xB3 || (k >= 0xB6 && k <= 0xC4) || (k >= 0xCA && k <= 0xCE))
      pending = k;
    else
      Put16(FullKanaCode(k));
  }
};

// ---------------------------------------------------------------- decoding

enum class JisMode { Ascii, Kanji, Kana, X0212, Other };

struct Decoder {
  const Tables& t;
  Out& out;
  JisMode mode = JisMode::Ascii;
  bool shiftOut = false;

  void Mapped(std::uint32_t cp, std::uint16_t code) {
    out.Flush();
    out.Put16(code);
    out.lost.Wrote(cp, out.s.size());
  }

  // One character of UTF-8 input.
  void Utf8Char(std::uint32_t cp) {
    if (out.lost.Absorbs(cp, out.pending < 0 ? out.s.size() : std::string::npos)) return;
    if (cp >= 0xFF61 && cp <= 0xFF9F) {
      out.Kana(static_cast<unsigned char>(cp - 0xFF61 + 0xA1));
      if (out.pending < 0) out.lost.Wrote(cp, out.s.size());  // written, widened
      return;
    }
    if (cp < 0x10000 && t.fromUnicode[cp]) {
      Mapped(cp, t.fromUnicode[cp]);
      return;
    }
    if (out.pending >= 0 && (cp == 0x3099 || cp == 0x309A)) {
      out.Kana(cp == 0x3099 ? 0xDE : 0xDF);  // the marks of a half-width kana
      return;
    }
    out.lost.Take(cp, out);
  }

  // Length of a recognised escape sequence at s[i] (setting the mode), 0 if none.
  std::size_t Escape(const unsigned char* s, std::size_t n, std::size_t i) {
    auto at = [&](std::size_t k) -> int { return i + k < n ? s[i + k] : -1; };
    int a = at(1), b = at(2), c = at(3);
    if (a == '$') {
      if (b == '@' || b == 'B') {
        mode = JisMode::Kanji;
        return 3;
      }
      if (b == '(' && (c == '@' || c == 'B' || c == 'O' || c == 'Q')) {
        mode = JisMode::Kanji;
        return 4;
      }
      if (b == '(' && c == 'D') {
        mode = JisMode::X0212;
        return 4;
      }
      if (b == '(' && c >= 0x40 && c <= 0x7E) {
        mode = JisMode::Other;
        return 4;
      }
      if (b == 'A') {
        mode = JisMode::Other;
        return 3;
      }
    } else if (a == '(') {
      if (b == 'B' || b == 'J' || b == 'H') {
        mode = JisMode::Ascii;
        return 3;
      }
      if (b == 'I') {
        mode = JisMode::Kana;
        return 3;
      }
    } else if (a == '&' && b == '@') {
      return 3;
    }
    return 0;
  }

  void Run(std::string_view text, Code code) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
      const unsigned c = s[i];
      if (c < 0x80) {
        if (mode == JisMode::Ascii && !shiftOut && c > 0x1B) {
          std::size_t j = i + 1;
          while (j < n && s[j] > 0x1B && s[j] < 0x80) ++j;
          out.Bytes(s + i, j - i);
          out.lost.Wrote(s[j - 1], out.s.size());
          i = j;
          continue;
        }
        if (c == 0x1B) {
          if (std::size_t len = Escape(s, n, i)) {
            i += len;
            continue;
          }
        } else if (c == 0x0E) {
          shiftOut = true;
          ++i;
          continue;
        } else if (c == 0x0F) {
          shiftOut = false;
          ++i;
          continue;
        } else if (c >= 0x21 && c <= 0x7E) {
          if (mode == JisMode::Kanji || mode == JisMode::X0212 || mode == JisMode::Other) {
            if (i + 1 < n && s[i + 1] >= 0x21 && s[i + 1] <= 0x7E) {
              if (mode == JisMode::Kanji) {
                out.Code16(NormalizeOut(t, JisToSjis(c, s[i + 1])));
              } else if (mode == JisMode::X0212) {
                if (const std::uint16_t code = X0212Code(c | 0x80, s[i + 1] | 0x80u))
                  out.Code16(code);
                else
                  out.Byte('?');
              } else {
                out.Byte('?');  // a character of a set CP932 has not
              }
              i += 2;
            } else {
              ++i;
            }
            continue;
          }
          if ((mode == JisMode::Kana || shiftOut) && c <= 0x5F) {
            out.Kana(static_cast<unsigned char>(c + 0x80));
            ++i;
            continue;
          }
        }
        out.Byte(static_cast<char>(c));
        ++i;
        continue;
      }
      // 8-bit bytes.
      switch (code) {
        case Code::Sjis:
          if (IsLead(c) && i + 1 < n && IsTrail(s[i + 1])) {
            out.Code16(NormalizeOut(t, static_cast<std::uint16_t>(c << 8 | s[i + 1])));
            i += 2;
          } else {
            if (IsHalfKana(static_cast<unsigned char>(c))) out.Kana(static_cast<unsigned char>(c));
            ++i;
          }
          break;
        case Code::Euc:
          if (c >= 0xA1 && c <= 0xFE && i + 1 < n && s[i + 1] >= 0xA1 && s[i + 1] != 0xFF) {
            out.Code16(NormalizeOut(t, JisToSjis(c & 0x7F, s[i + 1] & 0x7F)));
            i += 2;
          } else if (c == 0x8E && i + 1 < n && IsHalfKana(s[i + 1])) {
            out.Kana(s[i + 1]);
            i += 2;
          } else if (c == 0x8F && i + 2 < n && s[i + 1] >= 0xA1 && s[i + 1] != 0xFF &&
                     s[i + 2] >= 0xA1 && s[i + 2] != 0xFF) {
            if (const std::uint16_t code = X0212Code(s[i + 1], s[i + 2]))
              out.Code16(code);
            else
              out.Byte('?');
            i += 3;
          } else {
            ++i;
          }
          break;
        case Code::Utf8: {
          std::uint32_t cp = 0;
          std::size_t len = DecodeUtf8(s, n, i, cp);
          if (!len) {
            ++i;
            break;
          }
          i += len;
          Utf8Char(cp);
          break;
        }
        case Code::Latin1:
          if (t.fromUnicode[c])
            out.Code16(t.fromUnicode[c]);
          else if (c == 0xA0)
            out.Byte(' ');
          else if (c > 0xA0)
            out.Byte('?');
          ++i;
          break;
      }
    }
  }
};

// ---------------------------------------------------------------- MIME

struct Segment {
  std::string_view plain;  // undecoded text, or
  std::string decoded;     // the bytes of an encoded-word
  bool mime = false;
  Code code = Code::Euc;
  bool jis = false;  // ISO-2022-JP word: 8-bit bytes follow the guessed code
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The code of a MIME charset name; false when it is not one we decode.
bool CharsetCode(std::string_view name, Code& code, bool& jis) {
  jis = false;
  if (EqualNoCase(name, "iso-2022-jp") || EqualNoCase(name, "iso-2022-jp-1") ||
      EqualNoCase(name, "iso-2022-jp-2") || EqualNoCase(name, "iso-2022-jp-3") ||
      EqualNoCase(name, "x-iso2022jp") || EqualNoCase(name, "us-ascii")) {
    jis = true;
    code = Code::Euc;
    return true;
  }
  if (EqualNoCase(name, "shift_jis") || EqualNoCase(name, "x-sjis") ||
      EqualNoCase(name, "shift-jis") || EqualNoCase(name, "cp932") ||
      EqualNoCase(name, "windows-31j")) {
    code = Code::Sjis;
    return true;
  }
  if (EqualNoCase(name, "euc-jp") || EqualNoCase(name, "x-euc-jp")) {
    code = Code::Euc;
    return true;
  }
  if (EqualNoCase(name, "utf-8")) {
    code = Code::Utf8;
    return true;
  }
  if (EqualNoCase(name, "iso-8859-1")) {
    code = Code::Latin1;
    return true;
  }
  return false;
}


// The next "?=" and the next byte that no Q-encoded text holds, at or after
// a position. The words are tried from left to right, so the positions asked
// for only grow: an answer stays good until the position passes it, and a
// text full of word openers is read once, not once per opener.
class WordEnds {
 public:
  explicit WordEnds(std::string_view text) : text_(text) {}
  std::size_t Close(std::size_t from) { return Next(from, close_, [this](std::size_t at) { return text_.find("?=", at); }); }
  std::size_t NotQ(std::size_t from) {
    return Next(from, notQ_, [this](std::size_t at) {
      for (; at < text_.size(); ++at)
        if (text_[at] <= ' ' || static_cast<unsigned char>(text_[at]) >= 0x7F) return at;
      return std::string_view::npos;
    });
  }

 private:
  struct Found {
    std::size_t from = 0, at = 0;
    bool known = false;
  };
  template <class Search>
  std::size_t Next(std::size_t from, Found& f, Search&& search) {
    if (!f.known || from < f.from || (f.at != std::string_view::npos && from > f.at)) f = {from, search(from), true};
    return f.at;
  }
  std::string_view text_;
  Found close_, notQ_;
};

// Parses an encoded-word at text[i] ("=?" already seen there). On success
// fills seg and returns the word's length; 0 when it is no valid word.
std::size_t ParseWord(std::string_view text, std::size_t i, Segment& seg, WordEnds& ends) {
  std::size_t p = i + 2;
  std::size_t q = text.find('?', p);
  if (q == std::string_view::npos || q == p || q - p > 40) return 0;
  std::string_view charset = text.substr(p, q - p);
  for (char c : charset)
    if (c <= ' ' || c == '=' || static_cast<unsigned char>(c) >= 0x80) return 0;
  if (q + 2 >= text.size() || text[q + 2] != '?') return 0;
  char enc = Lower(text[q + 1]);
  if (enc != 'b' && enc != 'q') return 0;
  std::size_t start = q + 3;
  std::size_t end = ends.Close(start);
  if (end == std::string_view::npos) return 0;
  std::string_view body = text.substr(start, end - start);
  Code code;
  bool jis;
  if (!CharsetCode(charset, code, jis)) return 0;
  std::string out;
  if (enc == 'b') {
    unsigned acc = 0;
    int bits = 0;
    bool pad = false;
    for (char c : body) {
      if (c == '=') {
        pad = true;
        continue;
      }
      int v = Base64DigitValue(c);
      if (v < 0 || pad) return 0;
      acc = (acc << 6) | static_cast<unsigned>(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out.push_back(static_cast<char>((acc >> bits) & 0xFF));
      }
    }
  } else {
    if (const std::size_t bad = ends.NotQ(start); bad != std::string_view::npos && bad < end) return 0;
    for (std::size_t k = 0; k < body.size(); ++k) {
      char c = body[k];
      if (c == '_') {
        out.push_back(' ');
      } else if (c == '=' && k + 2 < body.size() && HexDigitValue(body[k + 1]) >= 0 &&
                 HexDigitValue(body[k + 2]) >= 0) {
        out.push_back(static_cast<char>(HexDigitValue(body[k + 1]) * 16 + HexDigitValue(body[k + 2])));
        k += 2;
      } else {
        out.push_back(c);
      }
    }
  }
  seg.mime = true;
  seg.decoded = std::move(out);
  seg.code = code;
  seg.jis = jis;
  return end + 2 - i;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<Segment> Split(std::string_view text) {
  std::vector<Segment> segs;
  std::size_t from = 0;  // start of pending plain text
  std::size_t i = text.find("=?");
  bool lastWasWord = false;
  WordEnds ends(text);
  while (i != std::string_view::npos) {
    Segment seg;
    std::size_t len = ParseWord(text, i, seg, ends);
    if (!len) {
      i = text.find("=?", i + 1);
      continue;
    }
    std::string_view gap = text.substr(from, i - from);
    bool blankGap = true;
    for (char c : gap)
      if (!IsBlank(c)) blankGap = false;
    const bool joined = lastWasWord && blankGap;
    if (!gap.empty() && !joined) {
      Segment p;
      p.plain = gap;
      segs.push_back(std::move(p));
    }
    // Words in a row of one 8-bit charset are read as one text: a mailer that
    // cuts its text into words by bytes can split a character between two of
    // them. (A JIS word starts in ASCII, whatever the word before it left.)
    if (joined && !seg.jis && segs.back().mime && !segs.back().jis && segs.back().code == seg.code)
      segs.back().decoded += seg.decoded;
    else
      segs.push_back(std::move(seg));
    lastWasWord = true;
    from = i + len;
    i = text.find("=?", from);
  }
  if (from < text.size()) {
    Segment p;
    p.plain = text.substr(from);
    segs.push_back(std::move(p));
  }
  return segs;
}

std::mutex& OptionMutex() {
  static std::mutex m;
  return m;
}
std::string& OptionText() {
  static std::string s = "-s";
  return s;
}

}  // namespace

void SetNkfOption(std::string_view option) {
  std::lock_guard<std::mutex> lock(OptionMutex());
  OptionText() = std::string(option);
}

std::string NkfOption() {
  std::lock_guard<std::mutex> lock(OptionMutex());
  return OptionText();
}

bool NkfReadsAsShiftJis(std::string_view input) {
  Guesser g{T()};
  bool high = false;
  g.Scan(input, &high);
  return high && g.Finish() == Code::Sjis;
}

char NkfInputCode(std::string_view input) {
  Guesser g{T()};
  for (const auto& seg : Split(input)) {
    if (g.decided) break;
    if (!seg.mime) g.Scan(seg.plain);
  }
  switch (g.Finish()) {
    case Code::Utf8: return 'W';
    case Code::Sjis: return 'S';
    default: return 'E';
  }
}

std::string NkfConvert(std::string_view input) {
  const Tables& t = T();
  std::vector<Segment> segs = Split(input);

  // An input code named in the option ("-sW" UTF-8, "-sE" EUC-JP, "-sS"
  // Shift_JIS) replaces the guess.
  const std::string option = NkfOption();
  Guesser g{t};
  if (option.find('W') != std::string::npos) g.decided = true, g.result = Code::Utf8;
  else if (option.find('E') != std::string::npos) g.decided = true, g.result = Code::Euc;
  else if (option.find('S') != std::string::npos) g.decided = true, g.result = Code::Sjis;
  for (const auto& seg : segs) {
    if (g.decided) break;
    if (seg.mime) continue;
    g.Scan(seg.plain);
  }
  const Code guessed = g.Finish();

  Out out(t);
  out.s.reserve(input.size() + input.size() / 2 + 16);
  Decoder plain{t, out};
  for (const auto& seg : segs) {
    if (!seg.mime) {
      plain.Run(seg.plain, guessed);
    } else {
      Decoder word{t, out};
      word.Run(seg.decoded, seg.jis ? guessed : seg.code);
    }
  }
  out.Flush();
  return std::move(out.s);
}

}  // namespace platform
