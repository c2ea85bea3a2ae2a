// The unformatted text of a title as the patrol left it in the work folder
// "02": the title's page and up to three of its link pages, and the search
// range the viewer's send commands compute.
#pragma once
#include <string>

#include "platform/StringList.h"

// On-disk path of the title's page (linkNumber < 0) or of its link page
// numbered linkNumber: "02/" + the title's file name (+ number) + ".txt".
std::string PreFormatPagePath(const std::string& sjisTitle, int linkNumber = -1);

// The line put before link page n (1 to 3).
std::string LinkPageSeparator(int n);

struct PreFormatText {
  bool found = false;            // the title's page exists
  platform::StringList lines;    // its lines, then the link pages shown
  int linkPagesShown = 0;
};
// The page followed by the first three existing link pages among the numbers
// 0 to 999, each after an empty line and its separator.
PreFormatText LoadPreFormatText(const std::string& sjisTitle);

// The search range for a selection that ends on the zero-based line.
inline int SearchRangeFor(int line) { return line + 10; }
// The search range after a second search text on line: raised to line + 10
// when the current range is lower (a range that is not a number counts as 0);
// never lowered.
std::string RaisedSearchRange(const std::string& current, int line);
