/*
 * Expands the date macros on one working day number: the shift macros move it and write its day,
 * and then the fixed macros write parts of the final date. ReplaceEach drives each macro over the
 * text with a callback that may take in text after the macro. IsBinaryUrl is a separate,
 * case-sensitive search for extensions.
 */
#include "patrol/DateMacros.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "platform/DateTime.h"
#include "platform/Sjis.h"

namespace {

std::string TwoDigits(int v) {
  char buf[8];
  // Example: 2025 gives "25" and 7 gives "07".
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

// A whole number in the 32-bit range: an optional sign, then digits only.
bool ReadWholeNumber(std::string_view s, long long& out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Ten digits reach at most 9999999999, which fits in long long, so from_chars cannot overflow
  // and the final range test decides.
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  long long v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  out = negative ? -v : v;
  return out >= INT32_MIN && out <= INT32_MAX;
}

// Replaces every occurrence of macro, first occurrence first, by what
// make(end, out) gives; make may move end past the macro to take more text,
// and returns false to stop with an error.
template <class Make>
bool ReplaceEach(std::string& text, std::string_view macro, Make make) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t found = platform::SjisFind(std::string_view(text).substr(from), macro);
    if (found == std::string::npos) return true;
    const std::size_t p = from + found;
    std::size_t end = p + macro.size();
    std::string replacement;
    if (!make(end, replacement)) return false;
    text.replace(p, end - p, replacement);
    // The search resumes after the replacement, so text that a replacement brings in is never
    // expanded again.
    from = p + replacement.size();
  }
}

}  // namespace

std::optional<std::string> ExpandDateMacros(std::string_view input) {
  std::string text(input);
  // Every macro starts with &, so text without one comes back unchanged and the clock is not read.
  if (text.find('&') == std::string::npos) return text;
  const platform::DateParts now = platform::DecodeDateTime(platform::Now());
  long long day = static_cast<long long>(platform::EncodeDate(now.year, now.month, now.day));
  const long long first = static_cast<long long>(platform::EncodeDate(1, 1, 1));
  const long long last = static_cast<long long>(platform::EncodeDate(9999, 12, 31));
  auto parts = [&] { return platform::DecodeDateTime(static_cast<TDateTime>(day)); };

  for (int sign : {-1, +1}) {
    const std::string macro = sign < 0 ? "&DD-" : "&DD+";
    const bool ok = ReplaceEach(text, macro, [&](std::size_t& end, std::string& out) {
      const std::size_t close = text.find('&', end);
      long long n = 0;
      if (close == std::string::npos || !ReadWholeNumber(std::string_view(text).substr(end, close - end), n))
        return false;
      // Shifts add up across macros: on the 3rd of a month, "&DD-5&" writes the day five days
      // earlier, and a later "&DD+5&" moves back and writes 03.
      const long long shifted = day + sign * n;
      if (shifted < first || shifted > last) return false;
      day = shifted;
      // end moves past the closing &, so the number and its & are replaced along with the macro.
      end = close + 1;
      out = TwoDigits(parts().day);
      return true;
    });
    if (!ok) return std::nullopt;
  }
  const platform::DateParts d = parts();
  char year[8];
  std::snprintf(year, sizeof year, "%04d", d.year);
  const std::pair<const char*, std::string> fixed[] = {
      {"&YYYY&", year}, {"&YY&", TwoDigits(d.year)}, {"&MM&", TwoDigits(d.month)}, {"&DD&", TwoDigits(d.day)}};
  // These use the date reached after all the shifts, or today's date when there were none. Their
  // results are ignored because the callback never fails.
  for (const auto& [macro, value] : fixed)
    ReplaceEach(text, macro, [&](std::size_t&, std::string& out) {
      out = value;
      return true;
    });
  return text;
}

bool IsBinaryUrl(std::string_view url) {
  static const char* const kExtensions[] = {".exe", ".EXE", ".lzh", ".LZH", ".zip", ".ZIP",
                                            ".prc", ".PRC", ".mme", ".MME", ".pdb", ".PDB"};
  for (const char* ext : kExtensions)
    if (platform::SjisFind(url, ext) != std::string_view::npos) return true;
  return false;
}
