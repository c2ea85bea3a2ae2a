/*
 * Turns mail text into Shift_JIS lines and NIFTY-style log headers. ExtractMultipartText reads
 * App().editStrList as line views. MultipartText finds the top boundary, and ReduceParts splits
 * the body at the boundary lines. ReducePart reads each part's header, recurses into nested
 * multipart, and turns other text parts into lines: the body is joined, decoded with
 * DecodeTransferEncoding and converted through the MailCharset that ReadMailCharset chose. The two
 * date parsers feed ParseNiftyMailHeader, which appends four lines per mail to App().mailLogList.
 */
#include "importers/MailHeaders.h"

#include "platform/DigitValues.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "platform/Sjis.h"

namespace {

// Nested multipart parts are reduced this many levels deep; deeper ones add nothing.
constexpr int kMaxPartDepth = 5;

// Case-sensitive prefix test that rejects on the first byte before the full compare. Unlike
// HeaderStartsWith, an empty key never matches.
bool StartsWith(std::string_view line, std::string_view key) {
  return !key.empty() && line.size() >= key.size() && line[0] == key[0] && line.compare(0, key.size(), key) == 0;
}

// The sign is taken off by hand because from_chars rejects a leading '+'. A lone sign or a value
// out of int range gives nullopt. For example, "-12" reads 12 and returns -12.
std::optional<int> Number(std::string_view s) {
  if (!IsNumberString(s)) return std::nullopt;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return negative ? -v : v;
}

// Date plus time; an impossible date gives fallback, an impossible time midnight.
TDateTime Combine(int year, int month, int day, int hour, int minute, int second, TDateTime fallback) {
  TDateTime date = 0, time = 0;
  if (!platform::TryEncodeDate(year, month, day, date)) return fallback;
  if (!platform::TryEncodeTime(hour, minute, second, 0, time)) time = 0;
  return date + time;
}

// The date every parser falls back to when it cannot read a date.
TDateTime DefaultDate() { return platform::EncodeDate(1900, 1, 1); }

template <class Lines>
std::size_t HeaderEnd(const Lines& lines, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i)
    if (lines[i].empty()) return i;
  return end;
}

template <class Lines>
std::string BoundaryOf(const Lines& header) {
  // The value is cut from the original line at the offset found in the lowered copy, so the
  // boundary keeps its case. For example, `Content-Type: multipart/mixed; boundary="Ab"` gives Ab.
  // An unquoted value stops at ';', a blank or a tab, and an unclosed quote gives empty (no
  // boundary).
  for (std::string_view line : header) {
    if (line.empty()) break;
    if (!HeaderStartsWith(line, "Content-Type:")) continue;
    const std::string lower = platform::SjisToLowerAscii(line);
    const std::size_t at = lower.find("boundary=");
    if (at == std::string::npos) continue;
    std::string_view value = line.substr(at + 9);
    if (!value.empty() && value[0] == '"') {
      const std::size_t close = value.find('"', 1);
      return close == std::string_view::npos ? std::string() : std::string(value.substr(1, close - 1));
    }
    return std::string(value.substr(0, value.find_first_of("; \t")));
  }
  return {};
}

}  // namespace

std::string MultipartBoundary(const std::vector<std::string>& header) { return BoundaryOf(header); }

// The result points either into text or into buffer, so it is valid only while the one it came
// from lives and is unchanged.
std::string_view MailLineViews::Joined(std::size_t begin, std::size_t end, std::string& buffer) const {
  if (begin >= end) return {};
  // Where each line is followed by CR LF in text and the next line starts
  // right after it, the run is one piece of text.
  const auto inText = [this](const char* p) {
    // std::less_equal gives a total order over pointers, so lines that lie outside text can be
    // tested without undefined comparisons.
    return std::less_equal<const char*>()(text.data(), p) && std::less_equal<const char*>()(p, text.data() + text.size());
  };
  bool standing = !text.empty() && inText(lines[begin].data());
  for (std::size_t i = begin; standing && i < end; ++i) {
    const char* after = lines[i].data() + lines[i].size();
    standing = inText(after) && text.data() + text.size() - after >= 2 && after[0] == '\r' && after[1] == '\n' &&
               (i + 1 == end || lines[i + 1].data() == after + 2);
  }
  // The view reaches past the last line to include its CR LF, matching what the copy below
  // appends.
  if (standing) {
    const char* first = lines[begin].data();
    return std::string_view(first, static_cast<std::size_t>(lines[end - 1].data() + lines[end - 1].size() + 2 - first));
  }
  std::size_t n = 0;
  for (std::size_t i = begin; i < end; ++i) n += lines[i].size() + 2;
  buffer.clear();
  buffer.reserve(n);
  for (std::size_t i = begin; i < end; ++i) buffer.append(lines[i]).append("\r\n");
  return buffer;
}

namespace {

// A line starting with a blank or tab is appended, blank kept, to the line before it. A
// continuation with nothing before it stays a line of its own.
std::vector<std::string> UnfoldedCopy(const std::vector<std::string_view>& lines, std::size_t begin, std::size_t end) {
  std::vector<std::string> out;
  for (std::size_t i = begin; i < end; ++i) {
    const std::string_view line = lines[i];
    if (!out.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) out.back() += line;
    else out.emplace_back(line);
  }
  return out;
}

// Appends the lines of text as a list would hold them, each followed by CR LF.
void AddLines(std::string_view text, std::string& out) {
  if (platform::StringList::IsCrLfText(text)) out.append(text);
  else out += platform::StringList::WithCrLfLines(std::string(text));
}

std::size_t ReduceParts(const MailLineViews& mail, std::size_t begin, std::size_t end, const std::string& boundary,
                        int depth, std::string& out);

// One part: its header (unfolded) names type, transfer encoding and charset;
// its body becomes text lines in out.
void ReducePart(const MailLineViews& mail, std::size_t begin, std::size_t end, int depth, std::string& out) {
  const std::vector<std::string_view>& lines = mail.lines;
  const std::size_t h = HeaderEnd(lines, begin, end);
  const std::vector<std::string> header = UnfoldedCopy(lines, begin, h);
  // The type is found by substring in the lowered line. A Content-Type naming anything else (an
  // image, say) leaves None, and the part adds nothing.
  enum class Type { None, Plain, Html, Multi } type = Type::None;
  std::string encoding, joined;
  bool typed = false;
  for (const std::string& line : header) {
    // The unfolded header is rejoined so that ReadMailCharset sees every parameter.
    joined += line;
    joined += "\r\n";
    const std::string lower = platform::SjisToLowerAscii(line);
    if (lower.find("content-type:") != std::string::npos) {
      typed = true;
      if (lower.find("text/plain") != std::string::npos) type = Type::Plain;
      else if (lower.find("text/html") != std::string::npos) type = Type::Html;
      else if (lower.find("multipart/") != std::string::npos) type = Type::Multi;
    }
    // 26 is the length of "Content-Transfer-Encoding:". The lowered value keeps its leading blank,
    // which TransferEncodingOf's substring search ignores.
    if (HeaderStartsWith(line, "Content-Transfer-Encoding:")) encoding = lower.substr(26);
  }
  // A part that names no type is plain text, as MIME has it.
  if (!typed) type = Type::Plain;
  // The body starts after the blank line. A part with no blank line has an empty body.
  const std::size_t bodyBegin = h < end ? h + 1 : end;
  if (type == Type::Multi) {
    const std::string inner = MultipartBoundary(header);
    // Parts nested deeper than kMaxPartDepth, or with no boundary of their own, are dropped.
    if (depth < kMaxPartDepth && !inner.empty()) ReduceParts(mail, bodyBegin, end, inner, depth + 1, out);
    return;
  }
  if (type == Type::None) return;
  std::string buffer;
  const std::string_view body = mail.Joined(bodyBegin, end, buffer);
  const MailCharset charset = ReadMailCharset(joined);
  // The transfer encoding is undone first, then the bytes go to Shift_JIS in the declared charset.
  const std::string text = charset.Convert(DecodeTransferEncoding(body, encoding));
  if (type == Type::Plain) AddLines(text, out);
  else AddLines(HtmlToPlainText(text, 0, 76, charset.name), out);
}

// The parts between the lines that open the boundary; returns how many such
// lines there were. A last part that no closing line ("--boundary--") ends,
// as in a mail cut short, runs to the end.
std::size_t ReduceParts(const MailLineViews& mail, std::size_t begin, std::size_t end, const std::string& boundary,
                        int depth, std::string& out) {
  // The closing line also starts with open, so it counts as a boundary line and ends the part
  // before it. For "--b", p1, "--b", p2, "--b--" the count is 3, p1 and p2 are reduced, and
  // nothing follows the close. Without "--b--" the count is 2 and p2 runs to end.
  const std::string open = "--" + boundary;
  const std::string close = open + "--";
  std::size_t count = 0, last = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (!StartsWith(mail.lines[i], open)) continue;
    if (count > 0) ReducePart(mail, last + 1, i, depth, out);
    last = i;
    ++count;
  }
  if (count > 0 && !StartsWith(mail.lines[last], close)) ReducePart(mail, last + 1, end, depth, out);
  return count;
}

}  // namespace

// ASCII-only case folding, so Shift_JIS bytes compare exactly. An empty key matches any line.
bool HeaderStartsWith(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    char a = line[i], b = key[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// For example, "aあb" with n = 3 gives "aあ", while "あいう" with n = 3 gives only "あ" (2 bytes).
std::string CutOnCharBoundary(std::string_view text, std::size_t n) {
  if (text.size() <= n) return std::string(text);
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t len = platform::SjisCharLen(text, end);
    if (end + len > n) break;
    end += len;
  }
  return std::string(text.substr(0, end));
}

// Unfolds in place, and only up to the first empty line. w is the write index, and a continuation
// line joins the last line written.
void UnfoldHeaderLines(platform::StringList& list) {
  std::vector<std::string>& lines = list.Lines();
  std::size_t w = 0, i = 0;
  for (; i < lines.size() && !lines[i].empty(); ++i) {
    if (w > 0 && (lines[i][0] == ' ' || lines[i][0] == '\t')) lines[w - 1] += lines[i];
    else if (w++ != i) lines[w - 1] = std::move(lines[i]);
  }
  // Nothing was folded, so the body needs no moving.
  if (w == i) return;
  for (; i < lines.size(); ++i) lines[w++] = std::move(lines[i]);
  lines.resize(w);
}

// nullopt when the top header names no boundary or no boundary line follows, leaving the caller's
// text as it was.
std::optional<std::string> MultipartText(const MailLineViews& mail) {
  const std::size_t h = HeaderEnd(mail.lines, 0, mail.lines.size());
  const std::string boundary = BoundaryOf(std::span(mail.lines.data(), h));
  if (boundary.empty()) return std::nullopt;
  std::string out;
  if (ReduceParts(mail, h, mail.lines.size(), boundary, 0, out) == 0) return std::nullopt;
  return out;
}

// The views point into the list's own strings. SetText runs only once the whole text is built, so
// they never dangle while in use. mail.text stays empty, so Joined always copies.
bool ExtractMultipartText() {
  platform::StringList& list = App().editStrList;
  MailLineViews mail;
  mail.lines.assign(list.Lines().begin(), list.Lines().end());
  std::optional<std::string> text = MultipartText(mail);
  if (!text) return false;
  list.SetText(*text);
  return true;
}

namespace {

// Only lowercase letters are accepted, because the name is checked after lowering.
bool IsCharsetNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':' ||
         c == '+';
}

// The value of the first "charset=" parameter in lower case, without quotes;
// "" when there is none. A value holding bytes that no charset name has
// comes back as "?", which names no charset.
std::string DeclaredCharset(std::string_view header) {
  // Names of more than 40 bytes, or names followed by a byte other than a quote, ';', blank or
  // line end, give "?". For example, `charset=utf-8;` gives utf-8, while `charset=x@y` gives "?".
  const std::string lower = platform::SjisToLowerAscii(header);
  std::size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  at += 8;
  if (at < lower.size() && (lower[at] == '"' || lower[at] == '\'')) ++at;
  std::size_t end = at;
  while (end < lower.size() && end - at <= 40 && IsCharsetNameByte(lower[end])) ++end;
  if (end == at) return {};
  if (end - at > 40 || (end < lower.size() && std::string_view("\"'; \t\r\n").find(lower[end]) == std::string_view::npos))
    return "?";
  return lower.substr(at, end - at);
}

}  // namespace

// c.name starts as whatever DetectCharsetName reports for the whole header. Declared Japanese
// names are mapped to the four names ConvertToShiftJis handles. Other declared names that can be
// converted go to iconvName.
MailCharset ReadMailCharset(std::string_view header) {
  MailCharset c;
  c.name = DetectCharsetName(header);
  const std::string declared = DeclaredCharset(header);
  // "charset=" with no name says nothing: the text is read as undeclared text.
  if (declared.empty()) {
    if (c.name == "unknown") c.name.clear();
    return c;
  }
  std::string japanese = DetectCharsetName(declared);
  // Other names of the Japanese charsets stay with the converter too (glibc's
  // own Shift_JIS would lose characters that CP932 has).
  static const std::string_view kSjisNames[] = {"shift-jis", "sjis", "cp932", "windows-31j", "ms932",
                                                "x-ms-cp932", "ms_kanji", "csshiftjis"};
  static const std::string_view kEucNames[] = {"eucjp", "x-eucjp", "eucjp-ms", "euc-jp-ms", "cseucpkdfmtjapanese"};
  if (std::find(std::begin(kSjisNames), std::end(kSjisNames), declared) != std::end(kSjisNames)) japanese = "shift_jis";
  if (std::find(std::begin(kEucNames), std::end(kEucNames), declared) != std::end(kEucNames)) japanese = "euc-jp";
  // These names are converted by ConvertToShiftJis through name, with iconvName left empty.
  if (japanese == "x-sjis" || japanese == "shift_jis" || japanese == "euc-jp" || japanese == "iso-2022-jp") {
    c.name = japanese;
    return c;
  }
  // us-ascii, "?" and names with no converter end with an empty name.
  if (declared != "us-ascii" && declared != "?" && platform::CanConvertToSjis(declared)) {
    c.iconvName = declared;
    return c;
  }
  c.name.clear();
  return c;
}

// With no iconvName the text goes through ConvertToShiftJis by name. Otherwise it goes through
// iconv into CP932, and the count of unmapped characters is logged, clamped to the int32 range.
std::string MailCharset::Convert(std::string_view text) const {
  if (iconvName.empty()) return ConvertToShiftJis(text, name);
  // A byte-order mark that starts a UTF-8 text is no character of it.
  if ((iconvName == "utf-8" || iconvName == "utf8") && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t unmapped = 0;
  std::string out = platform::ConvertEncoding(text, iconvName.c_str(), "CP932", &unmapped);
  if (unmapped > 0) TestLogInt(iconvName + " unmapped", static_cast<std::int32_t>(std::min<std::size_t>(unmapped, INT32_MAX)));
  return out;
}

std::string DecodeBase64(std::string_view text) {
  // Each byte's digit value put where it stands in a group of four (the
  // first digit the highest six bits of 24), or the high bit for a byte that
  // is no digit: a group of four digits is read with one OR and one test.
  constexpr std::uint32_t kNoDigit = 0x80000000u;
  static const auto kPlaced = [] {
    std::array<std::array<std::uint32_t, 256>, 4> t{};
    for (int c = 0; c < 256; ++c) {
      const int v = platform::Base64DigitValue(static_cast<char>(c));
      for (int k = 0; k < 4; ++k)
        t[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] =
            v < 0 ? kNoDigit : static_cast<std::uint32_t>(v) << (18 - 6 * k);
    }
    return t;
  }();
  // Room for three bytes per four input bytes, plus three for a short last group. For example, 5
  // input bytes get 6.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  char* const o = out.data();
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = 0;
  std::uint32_t bits = 0;
  int count = 0;
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    // Four digits at once where a group starts with them; '=' and the bytes
    // skipped (line ends) are no digits.
    if (count == 0) {
      // The fast path runs only on group boundaries (count == 0) and stops at the first group
      // holding '=' or a line end. Those bytes are then taken one at a time below.
      for (; i + 4 <= size; i += 4) {
        const std::uint32_t v = kPlaced[0][s[i]] | kPlaced[1][s[i + 1]] | kPlaced[2][s[i + 2]] | kPlaced[3][s[i + 3]];
        if (v & kNoDigit) break;
        o[n] = static_cast<char>(v >> 16);
        o[n + 1] = static_cast<char>(v >> 8);
        o[n + 2] = static_cast<char>(v);
        n += 3;
      }
      if (i >= size) break;
    }
    const unsigned char ch = s[i++];
    if (ch == '=') break;
    // The table for position 3 holds the digit's value unshifted, so it can be shifted into bits
    // one digit at a time.
    const std::uint32_t v = kPlaced[3][ch];
    if (v & kNoDigit) continue;
    bits = (bits << 6) | v;
    if (++count == 4) {
      o[n++] = static_cast<char>(bits >> 16);
      o[n++] = static_cast<char>(bits >> 8);
      o[n++] = static_cast<char>(bits);
      bits = 0;
      count = 0;
    }
  }
  // Leftover digits hold 12 or 18 bits, which give one or two bytes. A single leftover digit gives
  // nothing. For example, "TWE=": the fast path stops, then T, W and E leave count 3 and give the
  // two bytes "Ma".
  if (count == 2) o[n++] = static_cast<char>(bits >> 4);
  if (count == 3) {
    o[n++] = static_cast<char>(bits >> 10);
    o[n++] = static_cast<char>(bits >> 2);
  }
  out.resize(n);
  return out;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  static const auto kHex = [] {
    std::array<signed char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = static_cast<signed char>(platform::HexDigitValue(static_cast<char>(c)));
    return t;
  }();
  // Each byte gives at most one: the text is written in place of a copy as long.
  std::string out(text.size(), '\0');
  char* w = out.data();
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    if (*p != '=') {
      *w++ = *p++;
      continue;
    }
    // "=" and two hex digits: the byte they spell.
    if (end - p > 2) {
      const int high = kHex[static_cast<unsigned char>(p[1])], low = kHex[static_cast<unsigned char>(p[2])];
      if (high >= 0 && low >= 0) {
        *w++ = static_cast<char>(high * 16 + low);
        p += 3;
        continue;
      }
    }
    // A soft line break: "=" at the end of a line (blanks may stand before the break).
    const char* j = p + 1;
    while (j != end && (*j == ' ' || *j == '\t')) ++j;
    // For example, "=\r\n", "= \n" and a final "=" are all removed.
    if (j == end || *j == '\r' || *j == '\n') {
      if (j != end && *j == '\r') ++j;
      if (j != end && *j == '\n') ++j;
      p = j;
      continue;
    }
    *w++ = '=';
    ++p;
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

namespace {

enum class TransferEncoding { None, Base64, QuotedPrintable };

// Matched by substring, so a value with blanks around it is still recognised.
TransferEncoding TransferEncodingOf(std::string_view encoding) {
  const std::string lower = platform::SjisToLowerAscii(encoding);
  if (lower.find("base64") != std::string::npos) return TransferEncoding::Base64;
  if (lower.find("quoted-printable") != std::string::npos) return TransferEncoding::QuotedPrintable;
  return TransferEncoding::None;
}

}  // namespace

bool DecodesTransferEncoding(std::string_view encoding) {
  return TransferEncodingOf(encoding) != TransferEncoding::None;
}

std::string DecodeTransferEncoding(std::string_view body, std::string_view encoding) {
  switch (TransferEncodingOf(encoding)) {
    case TransferEncoding::Base64: return DecodeBase64(body);
    case TransferEncoding::QuotedPrintable: return DecodeQuotedPrintable(body);
    default: return std::string(body);
  }
}

// The date is the text between the first comma and the next comma or line end. For example, "Date:
// Mon, 3 Feb 97 10:20:30 +0900" gives " 3 Feb 97 10:20:30 +0900".
TDateTime ParseRfc822Date(std::string_view lineIn) {
  const TDateTime fallback = DefaultDate();
  std::string line(lineIn);
  line += '\n';
  std::string part;
  if (const std::size_t c1 = line.find(','); c1 != std::string::npos) {
    const std::size_t c2 = line.find_first_of(",\n", c1 + 1);
    part = line.substr(c1 + 1, c2 - c1 - 1);
  }
  if (part.empty()) {
    // Without a comma, the text is read from column 6, just after "Date:".
    part = SubStr(line, 6, 100);
    if (!part.empty() && part.back() == '\n') part.pop_back();
    if (part.empty()) return fallback;
  }
  // One leading blank is kept, so that item 1 is empty and the day, month, year and time are items
  // 2 to 5.
  if (part[0] != ' ') part.insert(part.begin(), ' ');
  for (std::size_t blanks : {4u, 3u, 2u}) {
    if (part.compare(0, blanks, std::string(blanks, ' ')) == 0) {
      part.erase(0, blanks - 1);
      if (part.size() > 100) part.resize(100);
      break;
    }
  }
  auto field = [&](int n) { return FindAnsiStrItem(part, ' ', n); };
  const std::optional<int> y = Number(field(4));
  if (!y) return fallback;
  int year = *y;
  // Two-digit years: 97 reads as 1997 and 03 as 2003.
  if (year < 50) year += 2000;
  else if (year < 100) year += 1900;
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // An unknown month name reads as January.
  int month = 1;
  const std::string name = field(3);
  for (int m = 0; m < 12; ++m)
    if (name == kMonths[m]) month = m + 1;
  const std::optional<int> day = Number(field(2));
  // Without a day, the first of the month at midnight is used.
  if (!day) return Combine(year, month, 1, 0, 0, 0, fallback);
  const std::string time = field(5);
  int hms[3] = {0, 0, 0};
  // Reads "hh:mm:ss" at columns 1, 4 and 7, and stops at the first field that is not a number. The
  // example above gives 1997-02-03 10:20:30.
  for (int k = 0; k < 3; ++k) {
    const std::optional<int> v = Number(SubStr(time, 1 + 3 * k, 2));
    if (!v) break;
    hms[k] = *v;
  }
  return Combine(year, month, *day, hms[0], hms[1], hms[2], fallback);
}

TDateTime ParseNotesPostedDate(std::string_view line) {
  int v[6] = {1900, 1, 1, 0, 0, 0};
  int starts[6];
  int width = 4;
  bool shortYear = false;
  auto at = [&](int col) { return SubStr(line, col, 1) == "/"; };
  // Slashes at columns 18 and 21 match "yyyy/mm/dd" from column 14, with the time at 25, 28 and
  // 31. Slashes at 16 and 19 match "yy/mm/dd" from column 14.
  if (at(18) && at(21)) {
    const int s[6] = {14, 19, 22, 25, 28, 31};
    std::copy(s, s + 6, starts);
  } else if (at(16) && at(19)) {
    const int s[6] = {14, 17, 20, 23, 26, 29};
    std::copy(s, s + 6, starts);
    width = 2;
    shortYear = true;
  } else {
    return DefaultDate();
  }
  // A field that does not read keeps its default from 1900-01-01 00:00:00. A two-digit year below
  // 50 is counted in the 2000s.
  for (int k = 0; k < 6; ++k) {
    const std::optional<int> n = Number(SubStr(line, starts[k], k == 0 ? width : 2));
    if (!n) continue;
    v[k] = *n;
    if (k == 0 && shortYear) v[0] += v[0] < 50 ? 2000 : (v[0] < 100 ? 1900 : 0);
  }
  return Combine(v[0], v[1], v[2], v[3], v[4], v[5], DefaultDate());
}

void ParseNiftyMailHeader(int number, std::string_view dateLine, std::string_view fromLine,
                          std::string_view subjectLine) {
  // A Notes summary reads its own date form.
  const TDateTime date = StartsWith(dateLine, "PostedDate:") ? ParseNotesPostedDate(dateLine)
                                                              : ParseRfc822Date(dateLine);
  // The sender is text from column 6 up to before "<". For example, "From: Taro <t@x>" gives "
  // Taro ", which is then cut to 35 bytes on a character boundary and padded to 35 so the date
  // column lines up.
  std::string sender = SubStr(fromLine, 6, static_cast<int>(fromLine.size()));
  if (const int lt = PosOf("<", sender); lt > 0) sender.resize(static_cast<std::size_t>(lt - 1));
  sender = CutOnCharBoundary(sender, 35);
  sender.resize(35, ' ');
  // Numbers below 10 get a leading blank to keep a width of two.
  const std::string num = number < 10 ? " " + std::to_string(number) : std::to_string(number);
  platform::StringList& log = App().mailLogList;
  log.Add("");
  log.Add(num + "    INET GATE        " + sender + platform::FormatDateTime("yyyy/mm/dd hh:nn", date));
  // The subject after "Subject: "; written without the blank, its first
  // character is kept whole rather than cut in half.
  std::size_t from = 0;
  // "Subject: " is 9 bytes. For example, with "Subject:あ" the double-byte character would end at
  // byte 10, so the loop stops at byte 8.
  while (from < subjectLine.size() && from + platform::SjisCharLen(subjectLine, from) <= 9)
    from += platform::SjisCharLen(subjectLine, from);
  log.Add(J("      題名：") + std::string(subjectLine.substr(from)));
  log.Add("");
}
