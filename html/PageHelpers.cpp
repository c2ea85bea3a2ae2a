// Small HTML page helpers: reading a page file clean, the title, the charset,
// table rules, text replacement and tag removal.
#include "core/Helpers.h"
#include "html/HtmlScan.h"
#include "html/HtmlToText.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

using namespace html_scan;

namespace {

inline bool KeptControl(unsigned char c) {
  return c == '\t' || c == '\n' || c == 0x0B || c == '\r' || c == 0x1B;
}

std::string DropControlBytes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t run = 0;  // start of the bytes kept since the last dropped one
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 || KeptControl(c)) continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
  }
  out.append(s.data() + run, s.size() - run);
  return out;
}

std::string RemoveScripts(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  for (std::size_t at; (at = FindForm(s, i, "<SCRIPT")) != npos; i = PastEndTag(s, at + 7, "</SCRIPT"))
    out.append(s.data() + i, at - i);
  out.append(s.data() + i, s.size() - i);
  return out;
}

// Only the content of each <HTML ...> ... </HTML> part.
std::string KeepHtmlElements(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  for (;;) {
    std::size_t h = FindForm(s, i, "<HTML");
    if (h == npos) break;
    std::size_t g = FindByte(s, h + 5, '>');
    if (g == npos) break;  // an unfinished <HTML tag ends the text
    std::size_t from = g + 1;
    std::size_t e = FindForm(s, from, "</HTML>");
    if (e == npos) {
      out.append(s.data() + from, s.size() - from);
      break;
    }
    out.append(s.data() + from, e - from);
    i = e + 7;
  }
  return out;
}

// Inside every tag CR, LF and TAB go and runs of blanks become one blank.
// Text and tags with nothing to take out are copied in runs.
std::string JoinTagLines(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const std::size_t n = s.size();
  std::size_t copied = 0;  // s[copied, i) goes out as it stands
  std::size_t i = 0;
  while (i < n) {
    const std::size_t lt = FindByte(s, i, '<');
    if (lt == npos) break;
    std::size_t k = lt + 1;
    while (k < n && s[k] != '>') {
      const char c = s[k];
      if (c == '\r' || c == '\n' || c == '\t' || (c == ' ' && k + 1 < n && s[k + 1] == ' ')) break;
      ++k;
    }
    if (k >= n || s[k] == '>') {
      i = k + 1;
      continue;
    }
    out.append(s.data() + copied, k - copied);
    bool lastBlank = s[k - 1] == ' ';
    for (; k < n && s[k] != '>'; ++k) {
      const char c = s[k];
      if (c == '\r' || c == '\n' || c == '\t') continue;
      if (c == ' ' && lastBlank) continue;
      lastBlank = c == ' ';
      out += c;
    }
    if (k < n) {
      out += '>';
      ++k;
    }
    copied = i = k;
  }
  out.append(s.data() + copied, n - copied);
  return out;
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string ReadHtmlFileClean(const std::string& path, std::int32_t mode) {
  std::optional<std::string> data = platform::ReadWholeFile(path);
  if (!data) return {};
  return CleanHtmlBytes(*data, mode);
}

std::string CleanHtmlBytes(std::string_view bytes, std::int32_t mode) {
  if (bytes.empty()) return {};
  std::string t = DropControlBytes(bytes);
  t = RemoveScripts(t);
  if (mode != 2) t = KeepHtmlElements(t);
  return JoinTagLines(t);
}

std::string GetHtmlTitle(std::string_view html) {
  html = UpToNul(html);
  std::size_t t = FindForm(html, 0, "<TITLE");
  if (t == npos) return {};
  std::size_t g = FindByte(html, t + 6, '>');
  if (g == npos) return {};
  std::size_t from = g + 1;
  std::size_t e = FindForm(html, from, "</TITLE>");
  return std::string(html.substr(from, (e == npos ? html.size() : e) - from));
}

std::string GetHtmlCharset(std::string_view html) {
  html = UpToNul(html);
  std::string_view part;
  if (html.find("<html") != npos || html.find("<HTML") != npos) {
    std::size_t h = FindForm(html, 0, "<HEAD");
    if (h != npos) {
      std::size_t e = FindForm(html, h, "</HEAD");
      part = e == npos ? html.substr(h) : html.substr(h, e + 6 - h);
    }
  } else if (html.find("<?xml") != npos || html.find("<?XML") != npos) {
    std::size_t x = FindForm(html, 0, "<?XML");
    std::size_t e = html.find("?>", x);
    part = e == npos ? html.substr(x) : html.substr(x, e + 2 - x);
  }
  std::string lower = AsciiLower(part);
  if (lower.find("charset") == npos) return {};
  return DetectCharsetName(lower);
}

std::string AddTableRules(std::string_view text, std::string_view trFlag,
                          std::string_view tableFlag) {
  text = UpToNul(text);
  const bool rows = trFlag == "1";
  const bool tables = tableFlag == "1";
  if (!rows && !tables) return std::string(text);
  static const std::string rule = "<br>" + std::string(70, '-');
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  return ScanTags(text, out, [&](std::size_t i) -> std::size_t {
    if (rows && FormAt(text, i, "</TR>")) {
      out += rule;
      return i + 5;
    }
    if (tables && FormAt(text, i, "</TABLE>")) {
      out += rule;
      return i + 8;
    }
    return npos;
  });
}

std::string ReplaceAllText(std::string_view text, std::string_view searchText,
                           std::string_view replaceText) {
  text = UpToNul(text);
  searchText = UpToNul(searchText);
  replaceText = UpToNul(replaceText);
  if (searchText.empty()) return std::string(text);
  // Matches start on character boundaries only, so that a search text never
  // takes the trail byte of one character and the lead byte of the next.
  return platform::SjisReplaceAll(text, searchText, replaceText);
}

std::string RemoveWbrTags(std::string_view text) {
  text = UpToNul(text);
  std::string out;
  out.reserve(text.size());
  return ScanTags(text, out, [&](std::size_t i) -> std::size_t {
    return FormAt(text, i, "<WBR>") ? i + 5 : npos;
  });
}

std::string StripAllTags(std::string_view text) {
  text = UpToNul(text);
  std::string out;
  out.reserve(text.size());
  AppendWithoutTags(text, out);
  return out;
}
