// Character references: the entity table, the code point texts and the
// reference rule shared by DecodeCharRefs and the converter.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "html/HtmlScan.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "platform/Sjis.h"

namespace {

// The 252 character entity references of HTML 4.01 (HTMLlat1, HTMLsymbol and
// HTMLspecial) with their code points.
constexpr HtmlEntity kEntities[] = {
    {"&quot;", 34}, {"&amp;", 38}, {"&lt;", 60}, {"&gt;", 62}, {"&nbsp;", 160},
    {"&iexcl;", 161}, {"&cent;", 162}, {"&pound;", 163}, {"&curren;", 164}, {"&yen;", 165},
    {"&brvbar;", 166}, {"&sect;", 167}, {"&uml;", 168}, {"&copy;", 169}, {"&ordf;", 170},
    {"&laquo;", 171}, {"&not;", 172}, {"&shy;", 173}, {"&reg;", 174}, {"&macr;", 175},
    {"&deg;", 176}, {"&plusmn;", 177}, {"&sup2;", 178}, {"&sup3;", 179}, {"&acute;", 180},
    {"&micro;", 181}, {"&para;", 182}, {"&middot;", 183}, {"&cedil;", 184}, {"&sup1;", 185},
    {"&ordm;", 186}, {"&raquo;", 187}, {"&frac14;", 188}, {"&frac12;", 189}, {"&frac34;", 190},
    {"&iquest;", 191}, {"&Agrave;", 192}, {"&Aacute;", 193}, {"&Acirc;", 194}, {"&Atilde;", 195},
    {"&Auml;", 196}, {"&Aring;", 197}, {"&AElig;", 198}, {"&Ccedil;", 199}, {"&Egrave;", 200},
    {"&Eacute;", 201}, {"&Ecirc;", 202}, {"&Euml;", 203}, {"&Igrave;", 204}, {"&Iacute;", 205},
    {"&Icirc;", 206}, {"&Iuml;", 207}, {"&ETH;", 208}, {"&Ntilde;", 209}, {"&Ograve;", 210},
    {"&Oacute;", 211}, {"&Ocirc;", 212}, {"&Otilde;", 213}, {"&Ouml;", 214}, {"&times;", 215},
    {"&Oslash;", 216}, {"&Ugrave;", 217}, {"&Uacute;", 218}, {"&Ucirc;", 219}, {"&Uuml;", 220},
    {"&Yacute;", 221}, {"&THORN;", 222}, {"&szlig;", 223}, {"&agrave;", 224}, {"&aacute;", 225},
    {"&acirc;", 226}, {"&atilde;", 227}, {"&auml;", 228}, {"&aring;", 229}, {"&aelig;", 230},
    {"&ccedil;", 231}, {"&egrave;", 232}, {"&eacute;", 233}, {"&ecirc;", 234}, {"&euml;", 235},
    {"&igrave;", 236}, {"&iacute;", 237}, {"&icirc;", 238}, {"&iuml;", 239}, {"&eth;", 240},
    {"&ntilde;", 241}, {"&ograve;", 242}, {"&oacute;", 243}, {"&ocirc;", 244}, {"&otilde;", 245},
    {"&ouml;", 246}, {"&divide;", 247}, {"&oslash;", 248}, {"&ugrave;", 249}, {"&uacute;", 250},
    {"&ucirc;", 251}, {"&uuml;", 252}, {"&yacute;", 253}, {"&thorn;", 254}, {"&yuml;", 255},
    {"&OElig;", 338}, {"&oelig;", 339}, {"&Scaron;", 352}, {"&scaron;", 353}, {"&Yuml;", 376},
    {"&fnof;", 402}, {"&circ;", 710}, {"&tilde;", 732}, {"&Alpha;", 913}, {"&Beta;", 914},
    {"&Gamma;", 915}, {"&Delta;", 916}, {"&Epsilon;", 917}, {"&Zeta;", 918}, {"&Eta;", 919},
    {"&Theta;", 920}, {"&Iota;", 921}, {"&Kappa;", 922}, {"&Lambda;", 923}, {"&Mu;", 924},
    {"&Nu;", 925}, {"&Xi;", 926}, {"&Omicron;", 927}, {"&Pi;", 928}, {"&Rho;", 929},
    {"&Sigma;", 931}, {"&Tau;", 932}, {"&Upsilon;", 933}, {"&Phi;", 934}, {"&Chi;", 935},
    {"&Psi;", 936}, {"&Omega;", 937}, {"&alpha;", 945}, {"&beta;", 946}, {"&gamma;", 947},
    {"&delta;", 948}, {"&epsilon;", 949}, {"&zeta;", 950}, {"&eta;", 951}, {"&theta;", 952},
    {"&iota;", 953}, {"&kappa;", 954}, {"&lambda;", 955}, {"&mu;", 956}, {"&nu;", 957},
    {"&xi;", 958}, {"&omicron;", 959}, {"&pi;", 960}, {"&rho;", 961}, {"&sigmaf;", 962},
    {"&sigma;", 963}, {"&tau;", 964}, {"&upsilon;", 965}, {"&phi;", 966}, {"&chi;", 967},
    {"&psi;", 968}, {"&omega;", 969}, {"&thetasym;", 977}, {"&upsih;", 978}, {"&piv;", 982},
    {"&ensp;", 8194}, {"&emsp;", 8195}, {"&thinsp;", 8201}, {"&zwnj;", 8204}, {"&zwj;", 8205},
    {"&lrm;", 8206}, {"&rlm;", 8207}, {"&ndash;", 8211}, {"&mdash;", 8212}, {"&lsquo;", 8216},
    {"&rsquo;", 8217}, {"&sbquo;", 8218}, {"&ldquo;", 8220}, {"&rdquo;", 8221}, {"&bdquo;", 8222},
    {"&dagger;", 8224}, {"&Dagger;", 8225}, {"&bull;", 8226}, {"&hellip;", 8230}, {"&permil;", 8240},
    {"&prime;", 8242}, {"&Prime;", 8243}, {"&lsaquo;", 8249}, {"&rsaquo;", 8250}, {"&oline;", 8254},
    {"&frasl;", 8260}, {"&euro;", 8364}, {"&image;", 8465}, {"&weierp;", 8472}, {"&real;", 8476},
    {"&trade;", 8482}, {"&alefsym;", 8501}, {"&larr;", 8592}, {"&uarr;", 8593}, {"&rarr;", 8594},
    {"&darr;", 8595}, {"&harr;", 8596}, {"&crarr;", 8629}, {"&lArr;", 8656}, {"&uArr;", 8657},
    {"&rArr;", 8658}, {"&dArr;", 8659}, {"&hArr;", 8660}, {"&forall;", 8704}, {"&part;", 8706},
    {"&exist;", 8707}, {"&empty;", 8709}, {"&nabla;", 8711}, {"&isin;", 8712}, {"&notin;", 8713},
    {"&ni;", 8715}, {"&prod;", 8719}, {"&sum;", 8721}, {"&minus;", 8722}, {"&lowast;", 8727},
    {"&radic;", 8730}, {"&prop;", 8733}, {"&infin;", 8734}, {"&ang;", 8736}, {"&and;", 8743},
    {"&or;", 8744}, {"&cap;", 8745}, {"&cup;", 8746}, {"&int;", 8747}, {"&there4;", 8756},
    {"&sim;", 8764}, {"&cong;", 8773}, {"&asymp;", 8776}, {"&ne;", 8800}, {"&equiv;", 8801},
    {"&le;", 8804}, {"&ge;", 8805}, {"&sub;", 8834}, {"&sup;", 8835}, {"&nsub;", 8836},
    {"&sube;", 8838}, {"&supe;", 8839}, {"&oplus;", 8853}, {"&otimes;", 8855}, {"&perp;", 8869},
    {"&sdot;", 8901}, {"&lceil;", 8968}, {"&rceil;", 8969}, {"&lfloor;", 8970}, {"&rfloor;", 8971},
    {"&lang;", 9001}, {"&rang;", 9002}, {"&loz;", 9674}, {"&spades;", 9824}, {"&clubs;", 9827},
    {"&hearts;", 9829}, {"&diams;", 9830},
};

// Latin letters 256-511 by the letters of their Unicode names; nullptr marks a
// code that has no text of its own.
constexpr const char* kLatinExtended[256] = {
    "A", "a", "A", "a", "A", "a", "C", "c",  // 256
    "C", "c", "C", "c", "C", "c", "D", "d",  // 264
    "D", "d", "E", "e", "E", "e", "E", "e",  // 272
    "E", "e", "E", "e", "G", "g", "G", "g",  // 280
    "G", "g", "G", "g", "H", "h", "H", "h",  // 288
    "I", "i", "I", "i", "I", "i", "I", "i",  // 296
    "I", "i", "IJ", "ij", "J", "j", "K", "k",  // 304
    "kra", "L", "l", "L", "l", "L", "l", "L",  // 312
    "l", "L", "l", "N", "n", "N", "n", "N",  // 320
    "n", "n", "ENG", "eng", "O", "o", "O", "o",  // 328
    "O", "o", "OE", "oe", "R", "r", "R", "r",  // 336
    "R", "r", "S", "s", "S", "s", "S", "s",  // 344
    "S", "s", "T", "t", "T", "t", "T", "t",  // 352
    "U", "u", "U", "u", "U", "u", "U", "u",  // 360
    "U", "u", "U", "u", "W", "w", "Y", "y",  // 368
    "Y", "Z", "z", "Z", "z", "Z", "z", nullptr,  // 376
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 384
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 392
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 400
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 408
    "O", "o", "OI", "oi", nullptr, nullptr, "YR", nullptr,  // 416
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "U",  // 424
    "u", nullptr, nullptr, nullptr, nullptr, "Z", "z", "EZH",  // 432
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 440
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 448
    nullptr, nullptr, nullptr, nullptr, nullptr, "A", "a", "I",  // 456
    "i", "O", "o", "U", "u", "U", "u", "U",  // 464
    "u", "U", "u", "U", "u", nullptr, "A", "a",  // 472
    "A", "a", "AE", "ae", "G", "g", "G", "g",  // 480
    "K", "k", "O", "o", "O", "o", "EZH", "ezh",  // 488
    "J", nullptr, nullptr, nullptr, "G", "g", nullptr, nullptr,  // 496
    nullptr, nullptr, "A", "a", "AE", "ae", "O", "o",  // 504
};

// Codes 160-255, each as the character or characters written for it.
constexpr const char* kLatin1[96] = {
    " ", "!", "￠", "￡", "？", "￥", "：", "§", "″", "C", "a", "《", "┐", "-B18", "R", "~",
    "°", "±", "2", "3", "", "μ", "¶", "・", ",", "1", "°", "》", "1/4", "1/2", "3/4", "？",
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "×", "Φ", "Ｕ", "Ｕ", "Ｕ", "Ｕ", "Y", "P", "B",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "th", "n", "o", "o", "o", "o", "o", "÷", "φ", "u", "u", "u", "u", "y", "p", "y",
};

// The one code above 511 with a text of its own; it is the code of the table's "&hellip;" entry,
// so that reference does not decode to the unknown text.
constexpr std::int32_t kEllipsis = 8230;

struct CodeTexts {
  std::array<std::string, 512> text;
  std::string unknown = "??";
  std::string ellipsis;
  CodeTexts() {
    for (int c = 0; c < 512; ++c) {
      // NUL gets the unknown text too: later steps stop at the first NUL (UpToNul), so a NUL
      // written into output would cut the text short there.
      if (c == 0 || (c >= 128 && c < 160)) {
        // 128-159 are C1 controls; written as bytes they would be Shift_JIS
        // lead bytes that swallow the next character.
        text[c] = unknown;
      } else if (c < 128) {
        // Codes 1-127 are their own byte; for example, 65 gives "A".
        text[c] = std::string(1, static_cast<char>(c));
      } else if (c < 256) {
        // kLatin1 starts at code 160, so 160 takes entry 0 and 255 takes entry 95.
        text[c] = J(kLatin1[c - 160]);
      } else {
        const char* t = kLatinExtended[c - 256];
        text[c] = t ? t : unknown;
      }
    }
    ellipsis = J("…");
  }
};

// Built on first use and shared by CodeText and AppendDecodedRefs; a function-local static is
// initialised once, even with several threads.
const CodeTexts& Texts() {
  static const CodeTexts t;
  return t;
}

std::string_view CodeText(std::int32_t code) {
  const CodeTexts& t = Texts();
  if (code >= 0 && code < 512) return t.text[code];
  if (code == kEllipsis) return t.ellipsis;
  return t.unknown;
}

// The entity table by a hash of the reference's bytes, open addressing in
// twice as many slots as it has entries (a page's references are looked up
// one by one, most of them among the first few).
class EntityIndex {
 public:
  // Each entry goes into the first empty slot found by stepping on from its hash slot. With 252
  // entries in 1024 slots, an empty slot always exists, so both probe loops end. longest_ lets
  // Find reject a longer input before hashing; the longest entry, "&thetasym;", is 10 bytes.
  EntityIndex() {
    for (const HtmlEntity& e : kEntities) {
      const std::string_view ref = e.reference;
      longest_ = std::max(longest_, ref.size());
      std::size_t k = Hash(ref) & kMask;
      while (slots_[k].reference != nullptr) k = (k + 1) & kMask;
      slots_[k] = {e.reference, ref.size(), e.code};
    }
  }
  // References are matched whole, '&' and ';' included, byte for byte and with case: "&amp;" gives
  // 38, while "&AMP;" and "&amp" give 0. Zero means no match, since no entry has code 0.
  std::int32_t Find(std::string_view ref) const {
    // No entry is shorter than 3 bytes, so "&a" is rejected without a lookup.
    if (ref.size() < 3 || ref.size() > longest_) return 0;
    // A probe ends at the first empty slot; a match can only lie before it.
    for (std::size_t k = Hash(ref) & kMask; slots_[k].reference != nullptr; k = (k + 1) & kMask)
      if (slots_[k].size == ref.size() && std::memcmp(slots_[k].reference, ref.data(), ref.size()) == 0)
        return slots_[k].code;
    return 0;
  }

 private:
  // kSlots must be a power of two so that `& kMask` works as the remainder.
  static constexpr std::size_t kSlots = 1024;
  static constexpr std::size_t kMask = kSlots - 1;
  // 32-bit FNV-1a with the standard offset basis and prime. The high bits are then folded down so
  // that the 10 bits kept by kMask depend on them too.
  static std::size_t Hash(std::string_view ref) {
    std::uint32_t h = 2166136261u;
    for (char c : ref) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h ^ (h >> 15);
  }
  struct Slot {
    const char* reference = nullptr;
    std::size_t size = 0;
    std::int32_t code = 0;
  };
  // Value-initialised, so every slot starts with a null reference, which marks it empty.
  std::array<Slot, kSlots> slots_{};
  std::size_t longest_ = 0;
};

const EntityIndex& Entities() {
  static const EntityIndex index;
  return index;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiAlnum(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Caps the digits read after "&#" in both decoders. kMaxReference caps the bytes taken for a named
// reference, counted from '&'.
constexpr std::size_t kMaxDigits = 4500;
constexpr std::size_t kMaxReference = 11;

}  // namespace

std::string CodePointToText(std::int32_t code) { return std::string(CodeText(code)); }

// Takes the reference with its '&' and ';'; returns 0 when the table lacks it.
std::int32_t EntityNameToCode(std::string_view reference) { return Entities().Find(reference); }

std::span<const HtmlEntity> HtmlEntities() { return kEntities; }

namespace html_scan {

void AppendDecodedRefs(std::string_view s, std::string& out, bool markAngles) {
  const CodeTexts& texts = Texts();
  const EntityIndex& entities = Entities();
  // Mirrors CodeText, but the tables are fetched once for the whole loop.
  const auto codeText = [&texts](std::int32_t code) -> std::string_view {
    if (code >= 0 && code < 512) return texts.text[code];
    return code == kEllipsis ? texts.ellipsis : texts.unknown;
  };
  // Only a one-byte '<' or '>' result (codes 60 and 62) is marked. That way tag rules later in the
  // converter do not see it, and UnmarkAngles restores it.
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
      put(codeText(tooBig ? -1 : static_cast<std::int32_t>(value)));
      i = d;
      // A digit is never a trail byte, so d starts a character. A double-byte
      // character there is kept whole instead of losing its lead byte.
      if (d < n && platform::SjisCharLen(s, d) == 1) i = d + 1;
    } else if (j < n && IsAsciiAlnum(s[j])) {
      // The run of letters and digits and an optional ';' form the candidate.
      std::size_t e = j;
      while (e < n && IsAsciiAlnum(s[e])) ++e;
      if (e < n && s[e] == ';') ++e;
      const std::size_t len = std::min(e - a, kMaxReference);
      put(codeText(entities.Find(s.substr(a, len))));
      i = a + len;
    } else {
      // A '&' before a byte that is not '#', a letter or a digit, or at the end, is copied alone;
      // scanning goes on just after it.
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
    // A kMark not followed by kMarkLt or kMarkGt is dropped alone and the byte after it is kept.
    if (m + 1 < s.size() && (s[m + 1] == kMarkLt || s[m + 1] == kMarkGt)) {
      out += s[m + 1] == kMarkLt ? '<' : '>';
      i = m + 2;
    } else {
      i = m + 1;
    }
  }
  return out;
}

}  // namespace html_scan

std::string DecodeCharRefs(std::string_view text, std::string_view /*charset*/) {
  text = html_scan::UpToNul(text);
  // With no '&', or with no ';' anywhere, the text is returned unchanged, so a lone "&#65" stays
  // as it is. One ';' anywhere in the text lets every reference decode under the looser
  // AppendDecodedRefs rule, even references without their own ';'.
  if (text.find('&') == std::string_view::npos || text.find(';') == std::string_view::npos)
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  html_scan::AppendDecodedRefs(text, out, false);
  return out;
}

// Stricter than DecodeCharRefs: a reference must have at least one digit or letter, followed
// directly by ';'. Anything else keeps its '&' and text, so "a&amp;b" gives "a&b" while "a&ampb"
// and "&#;" are unchanged.
std::string DecodeAddressCharRefs(std::string_view address) {
  address = html_scan::UpToNul(address);
  std::string out;
  out.reserve(address.size());
  std::size_t i = 0;
  for (std::size_t a; (a = address.find('&', i)) != std::string_view::npos;) {
    out.append(address.substr(i, a - i));
    i = a + 1;
    std::size_t e = i;
    const bool numeric = e < address.size() && address[e] == '#';
    if (numeric) ++e;
    const std::size_t first = e;
    while (e < address.size() && (numeric ? IsDigit(address[e]) : IsAsciiAlnum(address[e]))) ++e;
    // The kMaxDigits cap applies to names as well as to digit runs.
    if (e == first || e >= address.size() || address[e] != ';' || e - first > kMaxDigits) {
      out += '&';
      continue;
    }
    if (numeric) {
      std::int32_t value = 0;
      for (std::size_t d = first; d < e && value <= 0x10FFFF; ++d) value = value * 10 + (address[d] - '0');
      out.append(CodeText(value <= 0x10FFFF ? value : -1));
    } else {
      // Looked up from '&' through ';', the form the table stores. An unknown name copies '&', and
      // the name follows as plain text on the next pass.
      const std::int32_t code = EntityNameToCode(address.substr(a, e + 1 - a));
      if (code == 0) {
        out += '&';
        continue;
      }
      out.append(CodeText(code));
    }
    i = e + 1;
  }
  // The text after the last '&' is copied as it is.
  out.append(address.substr(i));
  return out;
}
