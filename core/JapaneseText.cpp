// Charset names, conversion to Shift_JIS, and half-/full-width kana.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/Helpers.h"
#include "platform/Codec.h"
#include "platform/Kana.h"
#include "platform/Nkf.h"
#include "platform/SjisBlocks.h"
#include "platform/Utf8.h"

std::string DetectCharsetName(std::string_view text) {
  const std::string lower = platform::SjisToLowerAscii(text);
  static const std::pair<const char*, const char*> kNames[] = {
      {"x-sjis", "x-sjis"},     {"shift_jis", "shift_jis"},     {"euc-jp", "euc-jp"},
      {"x-euc-jp", "euc-jp"},   {"iso-2022-jp", "iso-2022-jp"}, {"utf-8", "utf-8"}};
  for (auto [needle, name] : kNames)
    if (PosOf(needle, lower) > 0) return name;
  // "utf8", a name of UTF-8 that browsers and mailers take, where a charset
  // is named: the page was left as it came, every character garbled.
  for (const char* needle : {"charset=utf8", "charset=\"utf8", "charset='utf8"})
    if (PosOf(needle, lower) > 0) return "utf-8";
  if (PosOf("charset=", lower) > 0) return "unknown";
  return {};
}

namespace {

#if defined(FOLIVANT_SJIS_BLOCKS)
// Whether one of the 64 bytes at p is 0x80 or above.
inline bool HighByteIn64(const unsigned char* p) {
  const auto at = [p](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)); };
  return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(at(0), at(1)), _mm_or_si128(at(2), at(3)))) != 0;
}
#endif

// The end of the run of bytes below 0x80 from `from`, as platform::AsciiRunEnd
// gives it, 64 bytes at a time.
std::size_t AsciiEnd(std::string_view s, std::size_t from) {
  std::size_t i = from;
#if defined(FOLIVANT_SJIS_BLOCKS)
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  while (i + 64 <= s.size() && !HighByteIn64(p + i)) i += 64;
#endif
  return platform::AsciiRunEnd(s, i);
}

// Text the converter gives back as it is: 7-bit bytes without the shift and
// escape codes of JIS, and no "=?" that could open an encoded word.
bool PassesConverterUnchanged(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(FOLIVANT_SJIS_BLOCKS)
  // Sixteen bytes at a time, each with the byte after it for "=?".
  const __m128i shiftOut = _mm_set1_epi8(0x0E), shiftIn = _mm_set1_epi8(0x0F), escape = _mm_set1_epi8(0x1B),
                equals = _mm_set1_epi8('='), question = _mm_set1_epi8('?');
  for (; i + 17 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const __m128i codes = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, shiftOut), _mm_cmpeq_epi8(x, shiftIn)),
                                       _mm_or_si128(_mm_cmpeq_epi8(x, escape),
                                                    _mm_and_si128(_mm_cmpeq_epi8(x, equals),
                                                                  _mm_cmpeq_epi8(next, question))));
    // The top bit of a byte from 0x80 up, or of a byte found above.
    if (_mm_movemask_epi8(_mm_or_si128(x, codes)) != 0) return false;
  }
#endif
  for (; i < n; ++i) {
    const unsigned char c = p[i];
    if (c >= 0x80 || c == 0x0E || c == 0x0F || c == 0x1B) return false;
    if (c == '=' && i + 1 < n && p[i + 1] == '?') return false;
  }
  return true;
}

}  // namespace

std::string ConvertToShiftJis(std::string_view text, std::string_view charsetName) {
  return ConvertToShiftJis(text, charsetName, '\0');
}

namespace {

// The converter's option for a charset name; nullptr for the names whose
// text is left as it is.
const char* ConverterOption(std::string_view charsetName) {
  if (charsetName == "euc-jp" || charsetName == "utf-8" || charsetName.empty()) return "-s";
  if (charsetName == "iso-2022-jp" || charsetName == "mime") return "-sm";
  return nullptr;
}

}  // namespace

bool ConvertsToShiftJis(std::string_view charsetName) { return ConverterOption(charsetName) != nullptr; }

namespace {

// How a text reads in one code ('W' UTF-8, 'E' EUC-JP, 'S' Shift_JIS): the
// characters past ASCII that it holds in that code, and the bytes past ASCII
// that begin none (a character cut in two, a stray byte).
struct CodeFit {
  std::size_t chars = 0, stray = 0;
};

CodeFit FitIn(std::string_view text, char code) {
  CodeFit fit;
  const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
  const auto full = [](unsigned char c) { return c >= 0xA1 && c <= 0xFE; };
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      i = platform::AsciiRunEnd(text, i);
      continue;
    }
    const unsigned char b = at(i);
    std::size_t len = 0;
    if (code == 'W') {
      const std::size_t n = platform::Utf8LeadLength(b);
      len = n;
      for (std::size_t k = 1; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80) len = 0;
    } else if (code == 'S') {
      len = b >= 0xA1 && b <= 0xDF ? 1 : IsShiftJisPair(b, at(i + 1)) ? 2 : 0;
    } else if (b == 0x8E) {
      len = at(i + 1) >= 0xA1 && at(i + 1) <= 0xDF ? 2 : 0;
    } else if (b == 0x8F) {
      len = full(at(i + 1)) && full(at(i + 2)) ? 3 : 0;
    } else if (full(b)) {
      len = full(at(i + 1)) ? 2 : 0;
    }
    if (len == 0) {
      ++fit.stray;
      ++i;
    } else {
      ++fit.chars;
      i += len;
    }
  }
  return fit;
}

// The code a text is read in when its charset names UTF-8 or EUC-JP; '\0'
// for the converter's own recognition. A text of that code with a character
// cut in two somewhere (a heading cut by bytes on a page, a file or page that
// ends inside a character) is no longer one the recognition can take for it,
// and it took the whole text for Shift_JIS instead: the named code is kept
// when all but a few of the text's bytes read in it. A text that reads whole
// in its named code is left to the recognition, as before. (Where the
// recognition takes the text for its named code, that code is given to the
// converter, which then need not recognise it a second time.)
char NamedCodeOfDamagedText(std::string_view text, std::string_view charsetName) {
  const char named = charsetName == "utf-8" ? 'W' : charsetName == "euc-jp" ? 'E' : '\0';
  if (named == '\0') return '\0';
  if (platform::NkfInputCode(text) == named) return named;
  const CodeFit fit = FitIn(text, named);
  constexpr std::size_t kFewestChars = 8, kCharsPerStray = 8;
  return fit.stray > 0 && fit.chars >= kFewestChars && fit.stray * kCharsPerStray <= fit.chars ? named : '\0';
}

}  // namespace

bool ReadsWholeIn(std::string_view text, char code) {
  const CodeFit fit = FitIn(text, code);
  return fit.chars > 0 && fit.stray == 0;
}

std::string ConvertToShiftJis(std::string_view text, std::string_view charsetName, char inputCode) {
  const char* const base = ConverterOption(charsetName);
  if (!base) return std::string(text);
  const bool unchanged = PassesConverterUnchanged(text);
  if (inputCode == '\0' && !unchanged) inputCode = NamedCodeOfDamagedText(text, charsetName);
  std::string option = base;
  if (inputCode != '\0') option += inputCode;
  platform::SetNkfOption(option);
  if (unchanged) return std::string(text);
  return platform::NkfConvert(text);
}

std::string ConvertTakenToShiftJis(std::string text, std::string_view charsetName) {
  const char* const base = ConverterOption(charsetName);
  if (!base) return text;
  if (!PassesConverterUnchanged(text)) return ConvertToShiftJis(text, charsetName, '\0');
  // The converter's option is set as for any text it gives back as it is.
  platform::SetNkfOption(base);
  return text;
}

bool LooksLikeShiftJis(std::string_view text) {
  int pairs = 0;
  for (std::size_t pos = 0; pos + 2 < text.size();) {
    if (IsShiftJisPair(static_cast<unsigned char>(text[pos]), static_cast<unsigned char>(text[pos + 1]))) {
      if (++pairs >= 5) return true;
      pos += 2;
    } else if (static_cast<unsigned char>(text[pos]) < 0x80) {
      pos = AsciiEnd(text, pos);  // no pair begins in ASCII
    } else {
      ++pos;
    }
  }
  return false;
}

namespace {

bool HasJisEscape(std::string_view t) {
  for (std::size_t i = 0; i + 2 < t.size(); ++i)
    if (t[i] == '\x1B' && (t[i + 1] == '$' || (t[i + 1] == '(' && (t[i + 2] == 'J' || t[i + 2] == 'I'))))
      return true;
  return false;
}

// Well-formed UTF-8 holding at least one character past ASCII.
bool IsUtf8WithMultibyte(std::string_view t) {
  bool multibyte = false;
  return platform::IsWellFormedUtf8(t, &multibyte) && multibyte;
}

// The length of a text that is well-formed UTF-8, holding at least eight
// characters past ASCII, up to a character cut at its very end (a file read
// while it is being written, which a program writing in blocks leaves inside
// a character): the bytes before the cut character. npos for any other text.
std::size_t Utf8LengthBeforeCutEnd(std::string_view t) {
  constexpr std::size_t kFewestChars = 8;
  const auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80; };
  // The last character begins at most three continuation bytes from the end.
  std::size_t lead = t.size();
  while (lead > 0 && t.size() - lead < 3 && continuation(lead - 1)) --lead;
  if (lead == 0) return std::string_view::npos;
  --lead;
  // It is cut when its lead byte asks for more bytes than are left.
  if (platform::Utf8LeadLength(static_cast<unsigned char>(t[lead])) <= t.size() - lead) return std::string_view::npos;
  const CodeFit before = FitIn(t.substr(0, lead), 'W');
  return before.stray == 0 && before.chars >= kFewestChars ? lead : std::string_view::npos;
}

// The UTF-8 form of a text in UTF-16 that starts with its byte order mark
// (FF FE little-endian, FE FF big-endian), the mark left out; false for any
// other text. A lone surrogate, or a last byte without its pair, reads "?".
bool Utf16WithMarkToUtf8(std::string_view t, std::string& out) {
  if (t.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(t[0]), b1 = static_cast<unsigned char>(t[1]);
  const char* code = b0 == 0xFF && b1 == 0xFE ? "UTF-16LE" : b0 == 0xFE && b1 == 0xFF ? "UTF-16BE" : nullptr;
  if (!code) return false;
  out = platform::ConvertEncoding(t.substr(2), code, "UTF-8");
  return true;
}

}  // namespace

std::string PlainTextToShiftJis(std::string_view bytes) {
  // UTF-16 (as a Windows editor saves "Unicode" text) is known by its mark.
  if (std::string utf8; Utf16WithMarkToUtf8(bytes, utf8)) {
    platform::SetNkfOption("-sW");
    return platform::NkfConvert(utf8);
  }
  // A UTF-8 text that ends inside its last character no longer reads as
  // UTF-8 whole, and the recognition took all of it for another code: it is
  // read as UTF-8, the cut character left out.
  if (const std::size_t whole = Utf8LengthBeforeCutEnd(bytes); whole != std::string_view::npos) {
    platform::SetNkfOption("-sW");
    return platform::NkfConvert(bytes.substr(0, whole));
  }
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (HasJisEscape(bytes) || IsUtf8WithMultibyte(bytes) || (!ascii && !platform::NkfReadsAsShiftJis(bytes))) {
    platform::SetNkfOption("-s");
    return platform::NkfConvert(bytes);
  }
  return std::string(bytes);
}

std::string RecordFileToShiftJis(std::string_view bytes, std::size_t* unmapped) {
  if (unmapped) *unmapped = 0;
  std::string utf8;
  if (!Utf16WithMarkToUtf8(bytes, utf8)) {
    std::string_view text = bytes;
    const bool mark = text.starts_with("\xEF\xBB\xBF");
    if (mark) text.remove_prefix(3);
    // Shift_JIS text almost never reads whole as UTF-8: its kana and most of
    // its kanji begin with a byte UTF-8 only continues with.
    if (!(mark ? platform::IsWellFormedUtf8(text) : IsUtf8WithMultibyte(text))) return std::string(text);
    utf8.assign(text);
  }
  return platform::Utf8ToSjis(utf8, unmapped);
}

namespace {

// Byte position of the first half-width kana character; the size when none.
// A kana byte (0xA1-0xDF) can also be the second byte of a pair: long texts
// are looked at 64 bytes at a time, the pairs found with bit masks.
std::size_t FirstHalfKana(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(FOLIVANT_SJIS_BLOCKS)
  platform::SecondBytes seconds;
  // The first kana byte of a block that is no second byte, as a bit.
  const auto kanaIn = [&seconds](const unsigned char* block) {
    return platform::BytesInRange64(block, 0xA1, 0xDF) & ~seconds.Next(platform::LeadBytes64(block));
  };
  for (; i + 64 <= n; i += 64) {
    // A block of bytes below 0x80 holds no kana and leads no pair.
    if (!HighByteIn64(p + i)) {
      seconds.Next(0);
      continue;
    }
    if (const std::uint64_t hit = kanaIn(p + i)) return i + static_cast<std::size_t>(__builtin_ctzll(hit));
  }
  // The rest (a short line is all rest) as one more block, filled up with
  // NUL bytes, which are neither kana nor lead bytes.
  if (i < n) {
    unsigned char rest[64] = {};
    std::memcpy(rest, p + i, n - i);
    if (const std::uint64_t hit = kanaIn(rest)) return i + static_cast<std::size_t>(__builtin_ctzll(hit));
  }
  return n;
#else
  while (i < n) {
    const auto c = p[i];
    if (c < 0x80) {  // single bytes that are neither kana nor lead bytes
      i = platform::AsciiRunEnd(text, i);
      continue;
    }
    if (platform::IsHalfKana(c)) break;
    i += platform::SjisCharLen(text, i);
  }
  return i;
#endif
}

}  // namespace

bool HasHalfWidthKana(std::string_view text) { return FirstHalfKana(text) < text.size(); }

std::string HankakuKanaToZenkaku(std::string_view text) {
  // The characters before the first half-width kana are copied as they are.
  const std::size_t first = FirstHalfKana(text);
  if (first == text.size()) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  out.append(text.substr(0, first));
  auto put = [&](std::uint16_t code) {
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  };
  // From one kana to the next, the characters between are copied as a run.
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
    // i starts a character: a byte of the kana range there is the next kana
    // itself (kana often come in runs).
    if (i < text.size() && static_cast<unsigned char>(text[i]) >= 0xA1 &&
        static_cast<unsigned char>(text[i]) <= 0xDF)
      continue;
    const std::size_t next = i + FirstHalfKana(text.substr(i));
    out.append(text.substr(i, next - i));
    i = next;
  }
  return out;
}

void HankakuKanaToZenkakuInPlace(std::string& text) {
  if (FirstHalfKana(text) < text.size()) text = HankakuKanaToZenkaku(std::string_view(text));
}

std::string ToZenkakuKana(std::string_view text) { return HankakuKanaToZenkaku(text); }

namespace {

// Full-width CP932 code -> its half-width form: one byte, or two (a kana and
// its voiced mark) as first << 8 | second; 0 when it has none.
struct HalfWidthTable {
  std::array<std::uint16_t, 0x10000> map{};
  HalfWidthTable() {
    auto set = [&](std::uint16_t code, std::string half) {
      map[code] = half.size() == 1 ? static_cast<unsigned char>(half[0])
                                   : static_cast<std::uint16_t>(static_cast<unsigned char>(half[0]) << 8 |
                                                                static_cast<unsigned char>(half[1]));
    };
    set(0x8140, " ");
    // The full-width forms of the ASCII symbols, letters and digits.
    static const std::pair<std::uint16_t, char> kSymbols[] = {
        {0x8149, '!'}, {0xFA57, '"'}, {0x8194, '#'}, {0x8190, '$'}, {0x8193, '%'},
        {0x8195, '&'}, {0xFA56, '\''}, {0x8169, '('}, {0x816A, ')'}, {0x8196, '*'},
        {0x817B, '+'}, {0x8143, ','}, {0x817C, '-'}, {0x8144, '.'}, {0x815E, '/'},
        {0x8146, ':'}, {0x8147, ';'}, {0x8183, '<'}, {0x8181, '='}, {0x8184, '>'},
        {0x8148, '?'}, {0x8197, '@'}, {0x816D, '['}, {0x815F, '\\'}, {0x816E, ']'},
        {0x814F, '^'}, {0x8151, '_'}, {0x814D, '`'}, {0x816F, '{'}, {0x8162, '|'},
        {0x8170, '}'}, {0x8160, '~'}, {0x818F, '\\'}};
    for (auto [code, c] : kSymbols) set(code, std::string(1, c));
    for (int k = 0; k < 10; ++k) set(static_cast<std::uint16_t>(0x824F + k), std::string(1, static_cast<char>('0' + k)));
    for (int k = 0; k < 26; ++k) {
      set(static_cast<std::uint16_t>(0x8260 + k), std::string(1, static_cast<char>('A' + k)));
      set(static_cast<std::uint16_t>(0x8281 + k), std::string(1, static_cast<char>('a' + k)));
    }
    // Katakana and their punctuation: the inverse of the kana table.
    for (unsigned k = 0xA1; k <= 0xDF; ++k) {
      const auto kana = static_cast<unsigned char>(k);
      set(platform::FullKanaCode(kana), std::string(1, static_cast<char>(kana)));
      for (unsigned char mark : {static_cast<unsigned char>(0xDE), static_cast<unsigned char>(0xDF)})
        if (std::uint16_t merged = platform::MergedKanaCode(kana, mark))
          set(merged, std::string{static_cast<char>(kana), static_cast<char>(mark)});
    }
  }
};

}  // namespace

std::string ToHalfWidth(std::string_view text) {
  static const HalfWidthTable table;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = platform::SjisCharLen(text, i);
    if (len == 2) {
      const auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(text[i]) << 8 |
                                                   static_cast<unsigned char>(text[i + 1]));
      const std::uint16_t half = table.map[code];
      if (half > 0xFF) out.push_back(static_cast<char>(half >> 8));
      if (half)
        out.push_back(static_cast<char>(half & 0xFF));
      else
        out.append(text.substr(i, 2));
    } else {
      out.push_back(text[i]);
    }
    i += len;
  }
  return out;
}
