// mixi and BusinessSpace pages: a saved community topic, event or diary page
// read into message records, and the helpers that read one field of a line.
//
// The page kind comes from the beginning of the link address: the site root
// followed by "view_bbs" (topic), "view_event" (event) or "view_diary.pl"
// (diary). The mixi root is mixiRootUrl(); BusinessSpace pages lie under
// businessSpaceRootUrl() or businessSpaceSecureRootUrl() (core/SiteHosts.h).
#pragma once
#include <string>
#include <string_view>

// Read the saved page (path on disk) into App().BBSLogList with "#Title="
// webTitle. False, with nothing touched, when the file does not exist; true
// also when the address names no page kind (the list then holds the title).
bool ParseMixiPages(const std::string& path, const std::string& webTitle, const std::string& url);
bool ParseBusinessSpacePages(const std::string& path, const std::string& webTitle, const std::string& url);

// The text after "<SPAN class=title>" up to "</SPAN>", as plain text.
std::string GetMixiTitle(std::string_view line);
// The text after "<SPAN class=date>" (else "<SPAN class=commentTitleDate>")
// up to "</SPAN>", as plain text.
std::string GetMixiDate(std::string_view line);
// The text after "<SPAN class=senderId>" up to "<SPAN class=deleteTextArea>"
// (else "</SPAN>"), as plain text.
std::string GetMixiCommentNo(std::string_view line);
// The line as plain text less its last 20 bytes (on a character boundary).
std::string GetMixiCommentName(std::string_view line);
