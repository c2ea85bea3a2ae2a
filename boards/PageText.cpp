/*
 * Text helpers for board pages: HTML to plain text at the app's line width, removal of line
 * breaks, and cutting a span up to a closing marker. It also respells tags with capital names and
 * dumps the board log list in debug mode. The functions stand alone and share only App() and the
 * globals workDir and debugMode, read at each call.
 */
#include "boards/PageText.h"

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "docbuild/DocCommands.h"
#include "docbuild/DocumentViewer.h"
#include "html/HtmlToText.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

namespace boards_page {

std::string ToPlain(std::string_view html) { return HtmlToPlainText(html, 0, App().lineStrLength, "shift_jis"); }

// CR and LF bytes never occur inside a Shift_JIS double-byte character, so dropping them byte by
// byte cannot split one.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

void ClearMainView() {
  if (DocCommands* d = MainDocCommands()) d->viewer().ClearView();
}

// An empty result covers several cases: from past the end, no close within window bytes of from,
// or close right at from. Example: s "<b>abc</b>", from 3 and close "</b>" give "abc".
std::string_view CutUpTo(std::string_view s, std::size_t from, std::string_view close, std::size_t window) {
  if (from > s.size()) return {};
  // from stands right after an ASCII marker: a character boundary.
  const std::string_view tail = s.substr(from, window);
  const std::size_t at = platform::SjisFind(tail, close);
  if (at == std::string_view::npos) return {};
  return tail.substr(0, at);
}

std::string_view BetweenGtAnd(std::string_view s, std::string_view close) {
  const std::size_t gt = s.find('>');
  // Without a '>' the cut starts at the beginning of s.
  return CutUpTo(s, gt == std::string_view::npos ? 0 : gt + 1, close);
}

namespace {

bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
bool IsNameByte(char c) { return IsSmall(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char Capital(char c) { return IsSmall(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// A value of letters, digits, '_' and '-' only: written without quotes.
bool IsOneWord(std::string_view value) {
  if (value.empty()) return false;
  for (char c : value)
    if (!IsNameByte(c) && c != '_' && c != '-') return false;
  return true;
}

// A style value with the property name of each declaration in capitals.
// Only a name of ASCII letters, '-' and blanks is touched: ';' and ':' are
// never part of a double-byte character.
std::string StyleInCapitals(std::string_view style) {
  // Example: "color:red; font-size:2px" becomes "COLOR:red; FONT-SIZE:2px". A declaration without
  // ':', or with a digit in its name, is copied unchanged.
  std::string out;
  out.reserve(style.size());
  std::size_t from = 0;
  // Using <= lets the text after the last ';' be handled once even when it is empty, so a trailing
  // ';' is kept.
  while (from <= style.size()) {
    const std::size_t semi = style.find(';', from);
    const std::size_t end = semi == std::string_view::npos ? style.size() : semi;
    std::string_view declaration = style.substr(from, end - from);
    const std::size_t colon = declaration.find(':');
    std::string_view name = declaration.substr(0, colon == std::string_view::npos ? 0 : colon);
    bool plain = true;
    for (char c : name)
      if (!IsSmall(c) && !(c >= 'A' && c <= 'Z') && c != '-' && c != ' ' && c != '\t') plain = false;
    if (!plain) name = {};
    for (char c : name) out += Capital(c);
    out.append(declaration.substr(name.size()));
    if (semi == std::string_view::npos) break;
    out += ';';
    from = semi + 1;
  }
  return out;
}

}  // namespace

// Tag names in small letters go to capitals and attribute names stay as written. Double-quoted
// one-word values lose their quotes, style values get capital property names, and comments are
// copied whole. Example: <a href="x1" title="a b"> becomes <A href=x1 title="a b">. The closing
// '>' is copied by the next search for '<' or by the final append.
std::string InSiteSpelling(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  std::size_t i = 0;
  const std::size_t n = line.size();
  // '<', '>', '"', '=' and blanks are never part of a double-byte character.
  while (i < n) {
    const std::size_t lt = line.find('<', i);
    if (lt == std::string_view::npos) break;
    out.append(line.substr(i, lt - i));
    i = lt;
    if (line.substr(lt, 4) == "<!--") {
      const std::size_t end = line.find("-->", lt + 4);
      i = end == std::string_view::npos ? n : end + 3;
      out.append(line.substr(lt, i - lt));
      continue;
    }
    std::size_t k = lt + 1;
    if (k < n && line[k] == '/') ++k;
    // A '<' not followed by a small letter (after an optional '/'), as in "<P>" or "<!DOCTYPE", is
    // copied alone. Scanning resumes right after it.
    if (k >= n || !IsSmall(line[k])) {
      out += '<';
      ++i;
      continue;
    }
    // A tag in small letters: its name in capitals, then its attributes.
    out.append(line.substr(lt, k - lt));
    for (; k < n && IsNameByte(line[k]); ++k) out += Capital(line[k]);
    while (k < n && line[k] != '>') {
      const char c = line[k];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/') {
        out += c;
        ++k;
        continue;
      }
      // An attribute: its name, and its value when '=' follows.
      const std::size_t nameAt = k;
      while (k < n && line[k] != '=' && line[k] != '>' && line[k] != ' ' && line[k] != '\t' && line[k] != '/' &&
             line[k] != '\r' && line[k] != '\n')
        ++k;
      const std::string_view name = line.substr(nameAt, k - nameAt);
      out.append(name);
      // An attribute without '=', such as "checked", is copied and the scan moves on.
      if (k >= n || line[k] != '=') continue;
      out += '=';
      ++k;
      if (k >= n || line[k] != '"') continue;  // a value not in double quotes stays as it is
      const std::size_t close = line.find('"', k + 1);
      // An unclosed quote copies the rest of the line and ends the tag.
      if (close == std::string_view::npos) {
        out.append(line.substr(k));
        k = n;
        break;
      }
      const std::string_view value = line.substr(k + 1, close - k - 1);
      if (IsOneWord(value))
        out.append(value);
      else if (name == "style")
        out.append("\"" + StyleInCapitals(value) + "\"");
      else
        out.append(line.substr(k, close + 1 - k));
      k = close + 1;
    }
    i = k;
  }
  out.append(line.substr(std::min(i, n)));
  return out;
}

// Writes nothing unless debugMode is set. The file goes under workDir, named "BBSLogList" plus the
// title after deleteFileNameString.
void SaveDebugList(const std::string& title) {
  if (!debugMode) return;
  App().BBSLogList.SaveToFile(
      platform::JoinPath(workDir, platform::DiskFileName("BBSLogList" + deleteFileNameString(title), ".txt")));
}

}  // namespace boards_page
