// The list of @nifty forums of the board discovery: one line per forum, the
// code, one TAB and the name (CP932; the name may be empty).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/StringList.h"

// The forums the program carries: 142 pairs of a code ("F" and 2 to 7 of
// A-Z, 0-9) and a name, merged into the list at every show in this order.
const std::vector<std::pair<std::string, std::string>>& BuiltInForumList();

// Merges one forum: a line of the same code keeps a name it has, one without
// a name is moved to the end with the name given; a new code is appended.
// True when the code was already listed.
bool AddForumEntry(platform::StringList& forumList, const std::string& code, const std::string& name);

// Sorts the lines by a fixed rule: bytes compared with ASCII letters folded to
// capitals, then as they stand (never the locale's order).
void SortForumList(platform::StringList& forumList);
