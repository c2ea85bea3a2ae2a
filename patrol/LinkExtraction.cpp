#include "patrol/LinkExtraction.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "core/Status.h"
#include "html/HtmlToText.h"
#include "patrol/UrlHelpers.h"
#include "platform/Codec.h"
#include "platform/Nkf.h"
#include "platform/Regex.h"
#include "platform/Sjis.h"

using platform::BeginsNoCase;
using platform::LowerAscii;

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool Begins(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool Contains(std::string_view s, std::string_view part) { return platform::SjisFind(s, part) != npos; }

std::string_view WithoutFragment(std::string_view url) { return url.substr(0, FragmentStart(url)); }

// The code of the page's own bytes, in which its range markers are looked
// for: 'E' EUC-JP or 'W' UTF-8 for a page the converter reads by its guess
// (as its link texts are read), 'S' for every other page: one in Shift_JIS,
// one the converter leaves as it is, and one of 7-bit bytes alone (ASCII, or
// ISO-2022-JP, whose markers are looked for as they are).
char PageBytesCode(std::string_view text, const std::string& charset, char guessed) {
  if (charset != "euc-jp" && charset != "utf-8" && !charset.empty()) return 'S';
  if (platform::AsciiRunEnd(text, 0) == text.size()) return 'S';
  return guessed == 'E' || guessed == 'W' ? guessed : 'S';
}

// A marker typed in Shift_JIS, in the code of the page's bytes.
std::string InPageBytesCode(const std::string& marker, char code) {
  if (code == 'S' || platform::AsciiRunEnd(marker, 0) == marker.size()) return marker;
  return platform::ConvertEncoding(marker, "CP932", code == 'W' ? "UTF-8" : "EUC-JP-MS");
}

// The part of the page that the range markers frame. In an EUC-JP or UTF-8
// page the markers are found byte for byte: read as Shift_JIS pairs, the
// bytes before a marker could take its first byte.
std::string_view ScannedText(std::string_view text, const std::string& start, const std::string& end, char code) {
  const auto find = [&](const std::string& marker) {
    return code == 'S' ? platform::SjisFind(text, marker) : text.find(marker);
  };
  const std::size_t p1 = start.empty() ? npos : find(start);
  const std::size_t p2 = end.empty() ? npos : find(end);
  if (!start.empty() && !end.empty()) {
    if (p1 == npos || p2 == npos) return text;
    return p2 < p1 ? std::string_view() : text.substr(p1, p2 - p1);
  }
  if (!start.empty()) return p1 == npos ? text : text.substr(p1);
  if (!end.empty()) return p2 == npos ? text : text.substr(0, p2);
  return text;
}

// The comment dates of a folomy topic list, in page order.
std::vector<std::string> FolomyDates(const platform::StringList& lines) {
  const std::string& latest = J("<!-- コメント最新日時 Start -->");
  const std::string iconLine =
      "<DIV class=padding_s><IMG class=\"icon icon_1\" style=\"WIDTH: 14px; HEIGHT: 14px\"";
  const std::string& ellipsis = J("…");
  std::vector<std::string> dates;
  for (const std::string& line : lines) {
    if (Contains(line, latest)) {
      dates.push_back(SubStr(line, 79, 20));
    } else if (Begins(line, iconLine)) {
      const std::string plain = StripAllTags(line);
      const std::size_t p = platform::SjisFind(plain, ellipsis);
      if (p != npos) dates.push_back(plain.substr(p + ellipsis.size(), 14));
    }
  }
  return dates;
}

// The parts of an address filter split at ";": every part before a ";", and
// the part after the last one when it is not empty. Empty without ";".
std::vector<std::string> UrlFilterParts(std::string_view filter) {
  std::vector<std::string> parts;
  if (filter.find(';') == npos) return parts;
  std::size_t from = 0;
  for (std::size_t semi; (semi = filter.find(';', from)) != npos; from = semi + 1)
    parts.emplace_back(filter.substr(from, semi - from));
  if (from < filter.size()) parts.emplace_back(filter.substr(from));
  return parts;
}

// The text without the blanks before and after it (a blank is never the
// second byte of a double-byte character).
std::string_view WithoutOuterBlanks(std::string_view t) {
  const std::size_t first = t.find_first_not_of(' ');
  if (first == npos) return {};
  return t.substr(first, t.find_last_not_of(' ') + 1 - first);
}

// "<a" in either case followed by a blank or ">", or "<ahref" letters in any
// case. A linked page is searched for its second-level link as it came, not
// joined into lines as list pages are: there a line break or a TAB after
// "<a" also stands for the blank before the anchor's attributes.
bool IsAnchorStart(std::string_view s, std::size_t i) {
  if (i + 2 < s.size() && LowerAscii(s[i + 1]) == 'a') {
    const char c = s[i + 2];
    if (c == ' ' || c == '>' || c == '\r' || c == '\n' || c == '\t') return true;
  }
  return BeginsNoCase(s.substr(i + 1), "ahref");
}

// One past the end of the anchor element at i: through the ">" after the
// first "</a" or "</A", or the end of the text.
std::size_t AnchorEnd(std::string_view s, std::size_t i) {
  for (std::size_t p = s.find("</", i + 1); p != npos; p = s.find("</", p + 2)) {
    if (p + 2 < s.size() && LowerAscii(s[p + 2]) == 'a') {
      const std::size_t close = s.find('>', p + 3);
      return close == npos ? s.size() : close + 1;
    }
  }
  return s.size();
}

// One collector call: the page, its bases and the strings it builds.
class Collector {
 public:
  Collector(LinkLists& lists, const SubLinkRequest& r) : lists_(lists), r_(r) {}
  std::string Run();

 private:
  void SetPage(std::string url) {
    pageUrl_ = std::move(url);
    dirUrl_ = GetUrlDirectory(pageUrl_);
    rootUrl_ = GetUrlRoot(pageUrl_);
    nextPagePrefix_ = pageUrl_ + "&direc=1&page=";
  }
  std::string Resolve(const std::string& href) const;
  bool InScope(const std::string& href, std::string_view element);
  bool NewFolomyTopic(std::string& href);
  std::string SpecialRewrite(const std::string& href) const;
  void TakeAnchor(std::string_view element);

  LinkLists& lists_;
  const SubLinkRequest& r_;
  std::string pageUrl_, dirUrl_, rootUrl_, nextPagePrefix_;
  bool fileScheme_ = false;  // the page itself is a "file:" page
  // The converter's input code for the page's bytes, and for link texts once
  // read by the page's charset: a short text (half-width kana alone look like
  // EUC-JP) is read by the code of the whole page.
  char pageCode_ = 'S', textCode_ = 'S';
  std::string ElementInShiftJis(std::string_view element) const {
    return ConvertToShiftJis(element, r_.charset, pageCode_);
  }
  std::string folomyRoot_, folomyTopicList_, mixiRoot_;
  std::vector<std::string> filterParts_;
  std::unique_ptr<platform::Regex> textRegex_;
  std::vector<std::string> folomyDates_;
  std::size_t folomyDateIndex_ = 0;
  std::unordered_set<std::string> folomyLinks_;
  std::string urlItems_, textItems_;
  std::string nextPage_, secondLevelLink_;
};

std::string Collector::Resolve(const std::string& href) const {
  // "//host/path" keeps the page's scheme; "?query" goes to the page itself.
  if (Begins(href, "//")) return ResolveSchemeRelativeUrl(pageUrl_, href);
  if (href[0] == '?') return pageUrl_.substr(0, pageUrl_.find_first_of("?#")) + href;
  if (href[0] == '/') return rootUrl_ + href;
  if (href.find('/') == npos) return dirUrl_ + href;
  if (Begins(href, "./")) return dirUrl_ + href.substr(2);
  if (Begins(href, "../")) return ResolveRelativeUrl(dirUrl_, href);
  // A local file only from a local page: a remote page must not make the
  // patrol read local files.
  if (BeginsNoCase(href, "file:")) return fileScheme_ ? href : std::string();
  // A folder whose name begins with "http" ("httpdocs/a.html") is no address.
  if (!BeginsNoCase(href, "http:") && !BeginsNoCase(href, "https:")) return dirUrl_ + href;
  return href;
}

bool Collector::InScope(const std::string& href, std::string_view element) {
  const std::string& scope = r_.linkScope;
  if (scope.empty() || scope == "0") return Contains(href, dirUrl_);
  if (scope == "1") return Contains(href, rootUrl_);
  if (scope == "3" && !r_.linkUrlFilter.empty()) {
    if (filterParts_.empty()) return Contains(href, r_.linkUrlFilter);
    for (const std::string& part : filterParts_)
      if (Contains(href, part)) return true;
    return false;
  }
  if (scope == "4" && !r_.linkTextFilter.empty()) {
    // Converted before the tags go: in ISO-2022-JP, '<' and '>' are bytes of
    // characters too.
    const std::string t = DecodeCharRefs(StripLineBreaksAndTags(ElementInShiftJis(element)));
    // The text also as the page shows it: the blanks that indent an anchor
    // written over several lines are no part of it.
    const std::string_view shown = WithoutOuterBlanks(t);
    if (r_.linkTextRegex == "1") {
      if (!textRegex_) textRegex_ = std::make_unique<platform::Regex>(r_.linkTextFilter);
      return textRegex_->Matches(t) || (shown.size() != t.size() && textRegex_->Matches(shown));
    }
    return t == r_.linkTextFilter || shown == r_.linkTextFilter;
  }
  return true;
}

// Folomy topics: each distinct topic once, paired by order with the page's
// comment dates; a topic whose date is not new is dropped.
bool Collector::NewFolomyTopic(std::string& href) {
  href = UnescapeAmp(href);
  if (!folomyLinks_.insert(href).second) return false;
  if (folomyDates_.empty() || folomyDateIndex_ >= folomyDates_.size()) return true;
  const std::string& date = folomyDates_[folomyDateIndex_++];
  return IsNewMessage(LogOption(r_.logOption), NewestMesDate(App().folomyInstallDate), MessageDate(date),
                      MessageNo("1"));
}

// A link without text, rewritten by the special markers onto the folder.
std::string Collector::SpecialRewrite(const std::string& href) const {
  const std::string& start = r_.linkSpecialStart;
  const std::string& end = r_.linkSpecialEnd;
  auto upToEnd = [&](const std::string& s) {
    const std::size_t e = platform::SjisFind(s, end);
    return e == npos ? std::string() : s.substr(0, e);
  };
  auto afterStart = [&] {
    const std::size_t p = platform::SjisFind(href, start);
    const int from = (p == npos ? 0 : static_cast<int>(p) + 1) + static_cast<int>(start.size());
    return SubStr(href, from, static_cast<int>(href.size()));
  };
  if (!start.empty() && !end.empty()) return dirUrl_ + upToEnd(afterStart());
  if (!start.empty()) return dirUrl_ + afterStart();
  return dirUrl_ + upToEnd(href);
}

void Collector::TakeAnchor(std::string_view element) {
  std::string href = ExtractHref(element);
  // An address wrapped over lines in the page's source is one address, as
  // browsers read it: a linked page is read as fetched, and its "next" link
  // was asked for with the line break and failed. A TAB or line break would
  // also split the tab-separated lists the format stage reads back.
  std::erase_if(href, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
  if (href.empty() || href[0] == ' ' || href[0] == '#' || Begins(href, "mailto") || NamesNoPage(href)) return;
  href = Resolve(href);
  if (href.empty()) return;

  const std::string u = UnescapeAmp(href);
  if (Begins(u, nextPagePrefix_) ||
      (Begins(u, folomyTopicList_) && u.find("direc=1&page=", 1) != npos))
    nextPage_ = u;

  if (Begins(href, mixiRoot_) && (Contains(href, "#comment") || Contains(href, "#write"))) return;
  // Addresses that differ only in their fragment are one page, and a place
  // in the page itself is no page to follow.
  if (const std::size_t hash = FragmentStart(href); hash != npos) {
    href.resize(hash);
    if (href == WithoutFragment(pageUrl_) || href == WithoutFragment(r_.pageUrl)) return;
  }
  if (!InScope(href, element)) return;
  if (Begins(href, folomyRoot_) && !NewFolomyTopic(href)) return;

  std::string text = DecodeCharRefs(ConvertToShiftJis(StripLineBreaksAndTags(ElementInShiftJis(element)), "", textCode_));
  // A TAB decoded from "&#9;" would split the text in the tab-separated lists
  // the format stage reads back, and shift the text of every later link.
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
  const bool listed = IsListedLink(lists_, href);
  if (!text.empty() && r_.secondLevel) {
    secondLevelLink_ = href;
  } else if (!text.empty() && !listed) {
    urlItems_.append(href).push_back('\t');
    textItems_.append(text).push_back('\t');
    lists_.AddLink(std::move(href), std::move(text));
  } else if (!listed && !r_.secondLevel && (!r_.linkSpecialStart.empty() || !r_.linkSpecialEnd.empty())) {
    std::string rewritten = SpecialRewrite(href);
    urlItems_.append(rewritten).push_back('\t');
    textItems_ += '\t';
    lists_.AddLink(std::move(rewritten), "NoTitle");
  }
}

std::string Collector::Run() {
  folomyRoot_ = folomyRootUrl();
  folomyTopicList_ = folomyTopicListPrefix();
  mixiRoot_ = mixiRootUrl();
  fileScheme_ = BeginsNoCase(r_.pageUrl, "file:");
  SetPage(r_.pageUrl);
  const platform::StringList& page = App().editStrList;
  const std::string text = page.Text();
  pageCode_ = platform::NkfInputCode(text);
  const bool sjisNamed = r_.charset == "shift_jis" || r_.charset == "x-sjis";
  textCode_ = ConvertsToShiftJis(r_.charset) || sjisNamed ? 'S' : pageCode_;
  // Markers typed in Shift_JIS match an EUC-JP or UTF-8 page in its code.
  const char bytesCode = PageBytesCode(text, r_.charset, pageCode_);
  const std::string_view s = ScannedText(text, InPageBytesCode(r_.linkRangeStart, bytesCode),
                                         InPageBytesCode(r_.linkRangeEnd, bytesCode), bytesCode);
  const bool folomyFilter = Begins(r_.linkUrlFilter, folomyRoot_);
  if (folomyFilter) folomyDates_ = FolomyDates(page);

  if (r_.secondLevel) {
    // starts empty
  } else if (r_.continuation) {
    urlItems_ = lists_.pendingLinkUrls;
    textItems_ = lists_.pendingLinkTitles;
  } else {
    lists_.ClearLinks();
    urlItems_ = r_.titleName + '\t';
    textItems_ = r_.titleName + '\t';
  }
  if (!folomyFilter) filterParts_ = UrlFilterParts(r_.linkUrlFilter);

  static constexpr std::string_view kFrame = "<$$FRAME$$";
  std::size_t i = 0;
  while (i + 9 < s.size()) {
    // '<' is never a trail byte: every '<' starts a character.
    const void* lt = std::memchr(s.data() + i, '<', s.size() - 9 - i);
    if (!lt) break;
    i = static_cast<std::size_t>(static_cast<const char*>(lt) - s.data());
    if (s.compare(i, kFrame.size(), kFrame) == 0) {
      std::size_t j = i + kFrame.size();
      while (j < s.size() && s[j] != '$') {
        const std::size_t n = platform::SjisCharLen(s, j);
        if (j + n < s.size() && s[j + n] == '>') break;
        j += n;
      }
      const std::string address(s.substr(i + kFrame.size(), j - i - kFrame.size()));
      if (!BeginsNoCase(address, "file:") || fileScheme_) SetPage(address);
      i = j;
    } else if (IsAnchorStart(s, i)) {
      const std::size_t end = AnchorEnd(s, i);
      TakeAnchor(s.substr(i, end - i));
      i = end;
    } else {
      ++i;
    }
  }

  lists_.pendingLinkUrls = urlItems_;
  lists_.pendingLinkTitles = textItems_;
  if (!r_.secondLevel && nextPage_.empty()) {
    lists_.subAllURLList.Add(urlItems_);
    lists_.subAllURLtitleList.Add(textItems_);
  }
  if (Begins(r_.linkUrlFilter, mixiRoot_)) {
    if (debugMode) {
      std::size_t m = 0;
      for (const std::string& line : page)
        if (Begins(line, "<DT class=\"bbsTitle clearfix\">")) ++m;
      for (std::size_t k = 0; k < m && k < lists_.subURLList().Count(); ++k) {
        TestLogStr("subURLList->Strings[" + std::to_string(k) + "]", lists_.subURLList()[k]);
        TestLogStr("subURLtitleList->Strings[" + std::to_string(k) + "]", lists_.subURLtitleList()[k]);
      }
    }
    for (std::size_t k = lists_.subURLList().Count(); k-- > 0;)
      if (lists_.subURLList()[k].empty()) lists_.RemoveLinkAt(k);
  }
  return r_.secondLevel ? secondLevelLink_ : nextPage_;
}

// A whole decimal number of at most 18 digits.
bool ReadNumber(std::string_view s, long long& out) {
  if (s.empty() || s.size() > 18) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

}  // namespace

bool LinkLists::Contains(std::string_view url) const {
  return positions_.Find(url, [&](std::size_t i) { return urls_[i] == url; });
}

void LinkLists::AddLink(std::string url, std::string title) {
  positions_.Add(url, urls_.Count());
  urls_.Add(std::move(url));
  titles_.Add(std::move(title));
}

void LinkLists::RemoveLinkAt(std::size_t index) {
  if (index >= urls_.Count()) return;
  urls_.Delete(index);
  if (index < titles_.Count()) titles_.Delete(index);
  Reindex();
}

void LinkLists::Reindex() {
  positions_.Clear();
  for (std::size_t i = 0; i < urls_.Count(); ++i) positions_.Add(urls_[i], i);
}

void LinkLists::ClearLinks() {
  urls_.Clear();
  titles_.Clear();
  positions_.Clear();
}

std::string ExtractSubLinks(LinkLists& lists, const SubLinkRequest& request) {
  return Collector(lists, request).Run();
}

std::string UnescapeAmp(std::string_view address) {
  std::string out;
  out.reserve(address.size());
  for (std::size_t amp; (amp = address.find("&amp;")) != npos; address.remove_prefix(amp + 5)) {
    out.append(address.substr(0, amp));
    out.push_back('&');
  }
  out.append(address);
  return out;
}

bool IsListedLink(const LinkLists& lists, std::string_view address) {
  if (lists.subURLList().Empty()) return false;
  return address.empty() || lists.Contains(address);
}

int SelectLinksByNumbers(LinkLists& lists, std::string_view numbers) {
  // Digits, "-", "," and blanks typed in full width, as a Japanese input
  // method writes them, are read as their half-width forms.
  std::string text = ToHalfWidth(numbers);
  std::erase(text, ' ');
  int count = 0;
  const long long links = static_cast<long long>(lists.subURLList1.Count());
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view part = rest.substr(0, comma);
    rest = comma == npos ? std::string_view() : rest.substr(comma + 1);
    const std::size_t dash = part.find('-');
    long long a = 0, b = 0;
    if (!ReadNumber(part.substr(0, dash), a)) continue;
    if (dash == npos)
      b = a;
    else if (!ReadNumber(part.substr(dash + 1), b))
      continue;
    for (long long k = a - 1; k < b && k > -1 && k < links; ++k) {
      lists.subURLList1[static_cast<std::size_t>(k)] = "1";
      ++count;
    }
  }
  return count;
}

void RestoreTitleLinks(LinkLists& lists, std::string_view titleName) {
  lists.ClearLinks();
  TestLogInt("subAllURLList->Count", static_cast<std::int32_t>(lists.subAllURLList.Count()));
  const platform::StringList& all = lists.subAllURLList;
  std::size_t line = 0;
  while (line < all.Count() && FindAnsiStrItem(all[line], '\t', 1) != titleName) ++line;
  if (line == all.Count()) return;
  auto items = [](std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t from = 0;;) {
      const std::size_t tab = s.find('\t', from);
      out.push_back(s.substr(from, tab == npos ? npos : tab - from));
      if (tab == npos) return out;
      from = tab + 1;
    }
  };
  const std::vector<std::string_view> urls = items(all[line]);
  const std::vector<std::string_view> texts =
      line < lists.subAllURLtitleList.Count() ? items(lists.subAllURLtitleList[line]) : std::vector<std::string_view>{};
  const std::string folomyRoot = folomyRootUrl();
  for (std::size_t j = 1; j < urls.size() && !urls[j].empty(); ++j) {
    std::string url(urls[j]);
    if (Begins(url, folomyRoot)) url = UnescapeAmp(url) + "&all=1";
    if (j == 1) TestLogStr("20070221subURL", url);
    std::string text = j < texts.size() ? std::string(texts[j]) : std::string();
    TestLogStr("subURLtitleList", text);
    lists.AddLink(std::move(url), std::move(text));
  }
}
