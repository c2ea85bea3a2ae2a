/*
 * Locates and reads the unformatted text that the patrol leaves in the work folder "02", and
 * computes the search range the viewer sends. LoadPreFormatText reads the title's page, then
 * probes link numbers 0 to 999 in order. It appends the first three existing link pages, each
 * after an empty line and a numbered separator. RaisedSearchRange parses the current range
 * strictly and only ever raises it.
 */
#include "titles/PreFormatText.h"

#include <charconv>

#include "core/Helpers.h"
#include "core/Globals.h"
#include "platform/Codec.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"

std::string PreFormatPagePath(const std::string& sjisTitle, int linkNumber) {
  std::string name = deleteFileNameString(sjisTitle);
  // A negative number means the page itself. Link 5 of "abc" becomes "abc5" before DiskFileName
  // adds ".txt".
  if (linkNumber >= 0) name += std::to_string(linkNumber);
  return platform::JoinPath(platform::JoinPath(workDir, "02"), platform::DiskFileName(name, ".txt"));
}

std::string LinkPageSeparator(int n) {
  return std::string(22, '*') + J("以下リンク先(") + std::to_string(n) + ")" + std::string(21, '*');
}

PreFormatText LoadPreFormatText(const std::string& sjisTitle) {
  PreFormatText out;
  const std::string page = PreFormatPagePath(sjisTitle);
  if (!platform::FileExists(page)) return out;
  out.found = true;
  out.lines.LoadFromFile(page);
  int n = 1;
  // n is the next separator number. The loop ends once a third page is added (n reaches 4) or
  // after number 999, so gaps are skipped. If only 0 and 7 exist, they get separators 1 and 2, and
  // linkPagesShown is 2.
  for (int i = 0; n <= 3 && i < 1000; ++i) {
    const std::string link = PreFormatPagePath(sjisTitle, i);
    if (!platform::FileExists(link)) continue;
    platform::StringList linkLines;
    linkLines.LoadFromFile(link);
    out.lines.Add("");
    out.lines.Add(LinkPageSeparator(n));
    for (std::string& l : linkLines) out.lines.Add(std::move(l));
    ++n;
  }
  out.linkPagesShown = n - 1;
  return out;
}

std::string RaisedSearchRange(const std::string& current, int line) {
  int value = 0;
  const char* first = current.data();
  const char* last = current.data() + current.size();
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) value = 0;
  const int wanted = SearchRangeFor(line);
  return value < wanted ? std::to_string(wanted) : current;
}
