// The link step of the web fetch stage: which collected links a title
// follows, and the fetch of each chosen link page with its frames and its
// second-level pages.
#include <unordered_set>

#include "core/AppState.h"
#include "core/Status.h"
#include "docbuild/FileCommands.h"
#include "html/HtmlToText.h"
#include "patrol/DateMacros.h"
#include "patrol/LinkExtraction.h"
#include "patrol/PatrolState.h"
#include "patrol/WebFetch.h"
#include "patrol/WebPatrol.h"
#include "patrol/WorkFiles.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

namespace {

bool BeginsHttp(const std::string& address) { return platform::SjisToLowerAscii(address.substr(0, 4)) == "http"; }

// Every flag "0", then the title's selection; the number of selected links
// shown as j in the progress text.
int SelectLinks(LinkLists& links, const std::string& linkSelect, const std::string& linkNumbers) {
  const std::size_t count = links.subURLList().Count();
  links.subURLList1.Clear();
  for (std::size_t k = 0; k < count; ++k) links.subURLList1.Add(linkSelect.empty() || linkSelect == "0" ? "1" : "0");
  if (linkSelect == "1" && !linkNumbers.empty()) return SelectLinksByNumbers(links, linkNumbers);
  return static_cast<int>(count);
}

// folomy topics are read whole: "&all=1" after the address.
void RewriteFolomyLinks(LinkLists& links) {
  const platform::StringList urls = links.subURLList(), texts = links.subURLtitleList();
  links.ClearLinks();
  for (std::size_t k = 0; k < urls.Count(); ++k) links.AddLink(UnescapeAmp(urls[k]) + "&all=1", texts[k]);
}

// The second-level link of the page held in App().editStrList: the last link
// whose text passes the title's filter, resolved against the link address.
// Under the automatic encoding the page is read by the charset it names
// itself, as the format stage reads it (a site's linked pages need not be in
// the code of its list page); one that names none, by the list page's.
std::string SecondLevelLink(PatrolState& d, std::size_t i, const std::string& linkUrl, const std::string& charset) {
  SubLinkRequest r;
  r.pageUrl = linkUrl;
  r.linkScope = "4";
  r.linkTextFilter = RowItem(d.webSubLinkTextList, i);
  r.linkTextRegex = RowItem(d.webSubLinkRegexList, i);
  const std::string& encoding = RowItem(d.webEncodingList, i);
  const std::string own = encoding.empty() || encoding == J("自動") ? AutoPageCharset(App().editStrList.Text()) : "";
  r.charset = own.empty() ? charset : own;
  r.titleName = RowItem(d.webTitleList, i);
  r.secondLevel = true;
  return ExtractSubLinks(d.links, r);
}

// The second level of a fetched link page (in temp.htm): the page behind the
// matching link replaces it (overwrite), or the pages of the chain of
// matching links are appended to it, up to a page found unchanged. Their
// links are read from base, the address the link page came from. The result
// of the last fetch.
int FollowSecondLevel(PatrolState& d, std::size_t i, const TitleFetch& title, const std::string& linkUrl,
                      const std::string& base, const std::string& charset, int result) {
  AppState& a = App();
  const std::string temp = TempPagePath();
  TestLogStr("tempFileName1", platform::Utf8ToSjis(temp));
  if (!platform::IsRegularFile(temp) || !a.editStrList.LoadFromFile(temp)) return result;
  std::string found = SecondLevelLink(d, i, base, charset);
  if (RowItem(d.webSubLinkOverwriteList, i) == "1") {
    if (found.empty()) return result;
    return FetchIntoTempPage(d, title, found, title.webOption);
  }
  // The chain's fetches write temp.htm and it is written again with the
  // collected pages: it is read from the file from here on.
  d.tempPageText.clear();
  d.tempPageAsItCame = false;
  platform::StringList collected = a.editStrList;
  std::unordered_set<std::string> fetched{linkUrl, base};
  for (int pages = 0; !found.empty() && !fetched.count(found) && pages < kMaxChainPages; ++pages) {
    if (patrolCancelled) return kFetchFailed;
    d.fetcher.fetchErrorCode = -9999;
    const int got =
        d.fetcher.FetchHttpUrl(title.kind, found, title.loginPassword, title.loginId, temp, title.webOption);
    // With only updated pages, an unchanged page ends the chain: the pages
    // before it are the link's, which would otherwise be lost though its
    // own page was taken as seen.
    if (got == kFetchNotUpdated) break;
    result = got;
    if (d.fetcher.fetchErrorCode != 0 || result != 0) break;  // a failure drops the whole link
    if (!a.editStrList.LoadFromFile(temp)) return kFetchFailed;
    for (const std::string& line : a.editStrList) collected.Add(line);
    fetched.insert(found);
    found = SecondLevelLink(d, i, base, charset);
  }
  if (!platform::WriteFileReplacing(temp, collected.Text())) return kFetchFailed;
  return result;
}

// A link page another title of the run failed to bring may come for this one.
void NoteLinkPageSaved(PatrolState& d, const std::string& pagePath, bool saved) {
  if (saved)
    d.failedLinkPages.erase(pagePath);
  else
    d.failedLinkPages.insert(pagePath);
}

}  // namespace

void FetchLinkPages(PatrolState& d, std::size_t i, int n, bool offline, const std::string& charset) {
  AppState& a = App();
  WebFetcher& f = d.fetcher;
  LinkLists& links = d.links;
  const int j = SelectLinks(links, RowItem(d.webLinkSelectList, i), RowItem(d.webLinkNumbersList, i));
  const TitleFetch title{RowItem(d.webKindList, i), RowItem(d.webLoginPasswordList, i), RowItem(d.webLoginIdList, i),
                         RowItem(d.webOptionList, i)};
  if (title.kind == "folomy") RewriteFolomyLinks(links);
  if (RowItem(d.webFollowLinksList, i) != "1") return;

  // Each link page is kept in memory while it is turned into its page file;
  // temp.htm is written when something reads it and, with the last page, on
  // the way out.
  struct LastPageWriter {
    PatrolState& d;
    // Also on the way out of a failure (memory running out): a failure of
    // this write then must not end the program; the next fetch replaces it.
    ~LastPageWriter() {
      try {
        WriteUnwrittenTempPage(d);
      } catch (...) {
      }
    }
  } lastPage{d};
  const std::size_t count = links.subURLList().Count();
  const bool backwards = RowItem(d.webLinkOrderList, i) == "1";
  const std::string& caption = RowItem(d.webTitleList, i);
  int k = 0;
  for (std::size_t step = 0; step < count; ++step) {
    if (patrolCancelled) return;
    const std::size_t at = backwards ? count - 1 - step : step;
    if (RowItem(links.subURLList1, at) != "1") continue;
    const std::string url = links.subURLList()[at];
    ++k;
    f.fetchStatusText = "(" + std::to_string(n) + "/" + std::to_string(d.countCheckedWeb()) + ")" + caption;
    f.fetchDetailText = "(" + std::to_string(k) + "/" + std::to_string(j) + ")" + links.subURLtitleList()[at];
    const std::string pagePath = d.LinkPageFile(url);
    if (offline) {
      if (!platform::IsRegularFile(pagePath) || IsBinaryPageFile(pagePath)) continue;
      f.SetStatusBar1(f.fetchStatusText);
      f.SetStatusBar2(f.fetchDetailText);
      RecordPageFile(d, pagePath);
      continue;
    }
    if (IsBinaryUrl(url)) continue;
    int result = FetchIntoTempPage(d, title, url, title.webOption, true);
    const std::string base = f.PageBase(url);
    if (BeginsHttp(url) && !RowItem(d.webSubLinkTextList, i).empty() && f.fetchErrorCode == 0 && result == 0)
      result = WriteUnwrittenTempPage(d) ? FollowSecondLevel(d, i, title, url, base, charset, result) : kFetchFailed;
    if (result == kFetchNotUpdated) continue;
    if (FetchFailed(d, result)) {
      ShowFetchFailure(d, url);
      d.failedLinkPages.insert(pagePath);
      continue;
    }
    // The page's text goes to its file as it is, unless frame pages are
    // added to it in App().editStrList.
    bool mayHoldFrame = true;
    if (!TempPageToText(d, 0, d.framePageText, &mayHoldFrame)) {
      d.failedLinkPages.insert(pagePath);
      continue;
    }
    d.frameSrcList.Clear();
    getFrameSrc(d, base, mayHoldFrame);
    if (d.frameSrcList.Empty()) {
      NoteLinkPageSaved(d, pagePath, SavePageFile(d, pagePath, url, d.framePageText));
      continue;
    }
    WriteUnwrittenTempPage(d);
    a.editStrList.SetText(d.framePageText);
    AppendFramePages(d, title, 0, false);
    // Cancelled among its frames: the stored page of an earlier run stays.
    if (patrolCancelled) return;
    NoteLinkPageSaved(d, pagePath, SavePageFile(d, pagePath, url));
  }
}
