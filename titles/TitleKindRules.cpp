#include "titles/TitleKindRules.h"

#include <array>
#include <charconv>

#include "core/Helpers.h"
#include "platform/Codec.h"

bool IsFileKind(std::string_view code) {
  return code == "F" || code == "FC" || code == "FN" || code == "FNC";
}

// The kinds whose titles are patrolled from an address. The browser kind is
// one of them: its page is read through the browser, from its address and
// option, and its days, time, login and links count as for the others.
bool IsWebKind(std::string_view code) {
  static const std::array<std::string_view, 20> kWeb = {
      "1",     "B",      "W",         "TV",     "ns:",       "no:",       "open:",
      "semiopen:", "close:", "no1:",  "ns1:",   "open1:",    "semiopen1:", "close1:",
      "no2:",  "ns2:",   "folomy",    "RSS",    "mixi",      "BusinessSpace"};
  for (auto w : kWeb)
    if (code == w) return true;
  return false;
}

static bool StartsWith(std::string_view text, const std::string& prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsLoginKindName(std::string_view name) {
  return StartsWith(name, J("Web-@nifty")) || StartsWith(name, J("Web-folomy")) ||
         StartsWith(name, J("Web-mixi")) || StartsWith(name, J("Web-BusinessSpace"));
}

bool LoginFieldsByUrlRule(std::string_view url, std::string_view kindText) {
  return StartsWith(url, "https:") || StartsWith(kindText, J("Web-@nifty")) ||
         StartsWith(kindText, J("Web-folomy"));
}

KindClass ClassOfKind(std::string_view code) {
  if (IsWebKind(code)) return KindClass::Web;
  if (IsFileKind(code)) return KindClass::File;
  return KindClass::Other;
}

int KindRowForCode(const platform::StringList& kinds, std::string_view code) {
  if (code.empty() || code == "0") return 0;
  for (std::size_t i = 1; i < kinds.Count(); ++i)
    if (FindAnsiStrItem(kinds[i], '\t', 2) == code) return static_cast<int>(i);
  return -1;
}

bool ParseIntText(std::string_view text, int& value) {
  if (text.empty()) return false;
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') return false;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return ec == std::errc() && p == digits.data() + digits.size();
}
