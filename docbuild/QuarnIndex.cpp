/*
 * Reads the index block at the top of a document text into entries, finds which line an index line
 * points at, and finds which text lines one section spans. Numbers pass a strict digit check
 * before std::stoi, so it never sees a non-number or an overflow. Positions from PosOf are
 * 1-based, with 0 for none.
 */
#include "docbuild/QuarnIndex.h"

#include <algorithm>
#include <string_view>

#include "core/Helpers.h"

namespace {
bool WholeNumber(const std::string& s, int& out) {
  if (s.empty()) return false;
  std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  // At most nine digits keep std::stoi within int, since 999999999 fits. A sign alone or an empty
  // string fails.
  if (i == s.size() || s.size() - i > 9) return false;
  for (std::size_t j = i; j < s.size(); ++j)
    if (s[j] < '0' || s[j] > '9') return false;
  out = std::stoi(s);
  return true;
}

std::string Trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}
}  // namespace

std::vector<QuarnIndexEntry> ParseQuarnIndex(const platform::StringList& lines, QuarnHeadings headings) {
  std::vector<QuarnIndexEntry> entries;
  if (lines.Empty() || PosOf("#!Quarn index", lines[0]) != 1) return entries;
  int count = 0;
  if (!WholeNumber(Trimmed(SubStr(lines[0], 15, 5)), count) || count <= 0) return entries;
  count = std::min(count, 2000);
  for (int k = 1; k <= count && k < static_cast<int>(lines.Count()); ++k) {
    const std::string& line = lines[k];
    const int p = PosOf(":", line);
    QuarnIndexEntry e;
    // E.g. "12:Intro": p is 3, the number part is "12" and the heading "Intro". With no colon the
    // whole line is tried as a number and the heading is empty.
    const std::string before = p > 0 ? line.substr(0, p - 1) : line;
    int number = 0;
    if (p > 0 && WholeNumber(before, number)) e.line = number;
    const std::string_view heading = p > 0 ? std::string_view(line).substr(p) : std::string_view();
    // The tree's cut keeps every character.
    e.caption = std::string(headings == QuarnHeadings::Whole ? heading : CutShiftJisHead(heading, 200));
    entries.push_back(std::move(e));
  }
  return entries;
}

std::optional<int> IndexEntryTarget(const platform::StringList& lines, int k) {
  if (k < 0 || static_cast<int>(lines.Count()) <= k) return std::nullopt;
  const std::string& line = lines[k];
  const int p = PosOf(":", line);
  int number = 0;
  if (!WholeNumber(p > 0 ? line.substr(0, p - 1) : line, number)) return std::nullopt;
  return number;
}

std::pair<int, int> QuarnSectionLines(const std::vector<QuarnIndexEntry>& entries, int k, int lineCount) {
  const int n = static_cast<int>(entries.size());
  if (k < 1 || k > n || entries[k - 1].line < 1) return {1, 0};
  int end = lineCount;
  for (int j = k; j < n; ++j)
    if (entries[j].line >= 1) {
      end = entries[j].line - 1;
      break;
    }
  return {entries[k - 1].line, std::min(end, lineCount)};
}
