// Link following of a web title: the collector that reads a fetched page's
// anchors into the title's link lists, and its companions. The link lists
// belong to the patrol run; the patrol dialog owns one LinkLists and hands it
// to every call.
#pragma once
#include <string>
#include <string_view>

#include "platform/StringList.h"
#include "platform/TextPositions.h"

class LinkLists {
 public:
  // The links of the title being fetched and their texts, index-aligned
  // (subURLList, subURLtitleList).
  const platform::StringList& subURLList() const { return urls_; }
  const platform::StringList& subURLtitleList() const { return titles_; }
  void AddLink(std::string url, std::string title);
  void RemoveLinkAt(std::size_t index);
  void ClearLinks();
  // True when url is one of subURLList (exact comparison).
  bool Contains(std::string_view url) const;

  // Selection flags "0"/"1", one per link (filled by the caller).
  platform::StringList subURLList1;
  // One line per title of the run: the title name, a TAB, then each link (or
  // its text) followed by a TAB.
  platform::StringList subAllURLList, subAllURLtitleList;
  // The TAB-joined links and texts gathered for the current title over its
  // list pages.
  std::string pendingLinkUrls, pendingLinkTitles;

 private:
  platform::StringList urls_, titles_;
  // The position of each link in urls_ by its address.
  platform::TextPositions positions_;
  void Reindex();
};

// The arguments of one collector call (the title's link settings).
struct SubLinkRequest {
  std::string pageUrl;         // the page's address
  std::string linkScope;       // "" or "0" same folder, "1" same site, "3" address filter, "4" text filter
  std::string linkUrlFilter;   // address filter, parts split by ";"
  std::string titleName;
  std::string linkTextFilter;  // text filter of scope "4"
  std::string linkTextRegex;   // "1": linkTextFilter is a regular expression
  std::string charset;         // the page's charset name
  std::string linkRangeStart, linkRangeEnd;      // the part of the page to scan
  std::string linkSpecialStart, linkSpecialEnd;  // rewrite of links without text
  std::string logOption;       // the community site's option string (folomy topics)
  bool continuation = false;   // a further list page of the same title
  bool secondLevel = false;    // pick one link of a linked page
};

// Scans the page held in editStrList. First level: records the kept links in
// lists and returns the address of the next list page ("" when none, after
// which the title's line is in subAllURLList). Second level: returns the
// last link whose text passes the text filter, and records nothing.
std::string ExtractSubLinks(LinkLists& lists, const SubLinkRequest& request);

// Every "&amp;" (lower case) turned back into "&".
std::string UnescapeAmp(std::string_view address);

// False while subURLList is empty; else true for an empty address or one in
// subURLList.
bool IsListedLink(const LinkLists& lists, std::string_view address);

// Marks the links named by numbers ("1-3,6", blanks ignored, 1-based) in
// subURLList1 and returns how many marks were set; a part that is no whole
// number or range of them is skipped.
int SelectLinksByNumbers(LinkLists& lists, std::string_view numbers);

// Refills subURLList and subURLtitleList from the title's line of
// subAllURLList and subAllURLtitleList (folomy topics get "&all=1").
void RestoreTitleLinks(LinkLists& lists, std::string_view titleName);
