// @nifty forum boards on the web: the saved board page read into message
// records, the forum top page's address, and the board dates of a top page
// kept in niftyDateList for the patrol's update check.
#pragma once
#include <string>
#include <string_view>

// Reads the saved board page (path on disk) into App().BBSLogList: "#Title="
// and the page file's base name (as CP932), then one record per message cut
// out at the page's comment markers. False, with nothing touched, when the
// file does not exist. cutOff, when given, tells whether the page ended
// inside a marked part (a page cut off by its server): the part runs to the
// end of the page and the messages after the cut are missing.
bool ParseNiftyBoardPage(const std::string& path, bool* cutOff = nullptr);

// The forum code of a member board's title: the name before its first "_"
// (looked for on character boundaries), the whole name when it has none.
std::string NiftyForumKey(std::string_view titleName);
// "http://" forumTopHost "/forum/" NiftyForumKey(titleName) "/top.go".
std::string NiftyForumTopUrl(std::string_view titleName);

// Takes each board link of a forum top page with the date shown beside it
// into App().niftyDateList as link TAB date. An entry of the same link is
// replaced, so a fresh top page gives the board's new date. Only the page
// text is read.
void CollectBoardLinks(std::string_view forumCode, std::string_view url, std::string_view page);
