// Readers of the three @nifty forum pages that the board discovery fetches:
// a forum's free-board page, the page of all forums and a forum's top page.
// Boards found become three-line board records (title, locator, empty line);
// no line of a record ever holds a TAB, CR or LF.
#pragma once
#include <functional>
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

namespace platform {
class HttpClient;
}

// The forum client: redirects not followed (a 3xx is a failed GET), the proxy
// of items 1 and 2 of the settings' proxy field when both are set. Returns ""
// or, for a proxy port outside 1..65535 (every GET then fails), the status
// text that says so.
std::string SetUpForumClient(platform::HttpClient& http, const std::string& proxySet);

// The forum code as one path segment: letters, digits and "-._~" as they
// stand, every other byte percent-encoded.
std::string ForumCodeInPath(std::string_view code);

// The top page of a forum: "F..." on the forum top host, "f..." on the portal
// host; "" for any other code (no top page).
std::string ForumTopPageUrl(std::string_view code);

// The free-board page in its three address forms, in order, until one GET
// succeeds; its board records are appended to records and a caption found is
// handed to addForum (code, caption). 0 when a page text came, else 9999.
using AddForumFn = std::function<bool(const std::string& code, const std::string& name)>;
int FetchFreeBoardPage(platform::HttpClient& http, std::string_view code, platform::StringList& records,
                       const AddForumFn& addForum);
// One GET of the page of all forums; its forums go into forums in page order.
// 0 when a page text came, else 9999.
int FetchForumListPage(platform::HttpClient& http, std::vector<std::pair<std::string, std::string>>& forums);
// One GET of a forum's top page; its board records are appended to records.
void FetchForumTopPage(platform::HttpClient& http, const std::string& url, std::string_view code,
                       platform::StringList& records);
