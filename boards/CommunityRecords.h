// The title records of community boards registered in one step: a mixi
// community or diary (98 fields) and a folomy community (96 fields). Both are
// patrolled every day, follow the topic links of their list page and index
// the document by its message headings.
#pragma once
#include <string>

#include "platform/DateTime.h"

enum class MixiPage { Community, Diary };

// The page of a mixi registration: the community's topic list or the member's
// diary list, after the site root ("list_bbs.pl?id=" or "list_diary.pl?id=").
const char* MixiListPath(MixiPage page);

// The mixi title line (without "Seikei="): field 1 name, field 31 the site
// root, the list path and id, field 57 now as "yyyy/mm/dd hh:nn:ss", fields 60
// and 61 the login ID and the password scrambled. Texts are CP932; TAB, CR and
// LF are removed from every field.
std::string MixiTitleLine(MixiPage page, const std::string& name, const std::string& id,
                          const std::string& loginId, const std::string& password, TDateTime now);

// The folomy title line (without "Seikei="): field 1 title, field 31 the topic
// list of community id, field 57 now, field 60 "?" (the template dialog asks
// for the stored folomy account).
std::string FolomyTitleLine(const std::string& title, const std::string& id, TDateTime now);
