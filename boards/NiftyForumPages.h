// Readers of the three @nifty forum pages that the board discovery fetches:
// a forum's free-board page, the page of all forums and a forum's top page.
// Boards found become three-line board records (title, locator, empty line);
// no line of a record ever holds a TAB, CR or LF.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/StringList.h"

// The free-board page: its board lines (within the free-board comment section
// when the page has one) become records appended to records; the forum's
// caption ("caption=", at most 500 bytes, the last one wins) is returned, ""
// when the page has none.
std::string ParseFreeBoardPage(std::string_view page, std::string_view code, platform::StringList& records);

// The page of all forums: the (code in capitals, caption) pairs of the sections
// whose "url=" line follows their "[code]" line, in page order; codes holding
// "/" are dropped.
std::vector<std::pair<std::string, std::string>> ParseForumListPage(std::string_view page);

// A forum's top page: the board blocks with a name and an accepted board link
// become records appended to records. Only codes beginning with "F" or "f"
// have markers; any other page gives nothing.
void ParseForumTopPage(std::string_view page, std::string_view code, platform::StringList& records);
