#include "patrol/WebPatrol.h"

#include <sys/stat.h>

#include <unordered_set>

#include "boards/BoardKinds.h"
#include "boards/NiftyBoardPage.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "docbuild/FileCommands.h"
#include "docbuild/TextFormatter.h"
#include "html/HtmlScan.h"
#include "html/HtmlToText.h"
#include "patrol/DateMacros.h"
#include "patrol/LinkExtraction.h"
#include "patrol/PatrolState.h"
#include "patrol/UrlHelpers.h"
#include "patrol/WebFetch.h"
#include "patrol/WorkFiles.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Http.h"
#include "platform/Sjis.h"

using platform::BeginsNoCase;

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The next "src=" (letters in either case) at or after from, stepping over
// double-byte characters; from is a character boundary.
std::size_t FindSrcAttribute(std::string_view s, std::size_t from) {
  for (std::size_t i = from; i + 4 <= s.size(); i += platform::SjisCharLen(s, i))
    if (BeginsNoCase(s.substr(i), "src") && s[i + 3] == '=') return i;
  return npos;
}

// True when text holds "<FRAME " or "<frame " (either spelling exactly):
// one walk over the places where "<FR" stands in either case.
bool HoldsFrameTag(std::string_view text) {
  for (std::size_t i = html_scan::FindFormStart(text, 0, "<FR"); i != npos;
       i = html_scan::FindFormStart(text, i + 1, "<FR")) {
    const std::string_view at = text.substr(i);
    if (at.starts_with("<FRAME ") || at.starts_with("<frame ")) return true;
  }
  return false;
}

// "<" + FRAME in either case + a blank at i.
bool IsFrameTag(std::string_view s, std::size_t i) {
  return i + 7 <= s.size() && BeginsNoCase(s.substr(i + 1), "frame") && s[i + 6] == ' ';
}

// Writes a file of the fetched pages' folder. A write that fails because
// the folder went away during the run makes it again and writes once more.
bool WriteFetchedPageFile(const std::string& path, std::string_view text) {
  if (platform::WriteFileReplacing(path, text)) return true;
  return mkdir(FetchedPageFolder().c_str(), 0755) == 0 && platform::WriteFileReplacing(path, text);
}

}  // namespace

const std::string& RowItem(const platform::StringList& list, std::size_t row) {
  static const std::string empty;
  return row < list.Count() ? list[row] : empty;
}

void getFrameSrc(PatrolState& dialog, const std::string& urlSite, bool mayHoldFrame) {
  TestLogStr("getFrameSrc(AnsiString urlSite)", "start");
  const std::string_view text = dialog.framePageText;
  if (!mayHoldFrame || !HoldsFrameTag(text)) return;
  const std::string dir = GetUrlDirectory(urlSite);
  const std::string root = GetUrlRoot(urlSite);
  const bool fileSite = BeginsNoCase(urlSite, "file");
  std::unordered_set<std::string> listed(dialog.frameSrcList.begin(), dialog.frameSrcList.end());

  // '<', quotes, '>' and the blank are never trail bytes, so they are found
  // byte by byte.
  std::size_t i = 0;
  while ((i = text.find('<', i)) != npos) {
    if (!IsFrameTag(text, i)) {
      ++i;
      continue;
    }
    const std::size_t src = FindSrcAttribute(text, i + 7);
    if (src == npos) break;
    std::size_t begin = src + 4, end;
    if (begin < text.size() && (text[begin] == '"' || text[begin] == '\'')) {
      ++begin;
      end = text.find(text[begin - 1], begin);
    } else {
      end = text.find_first_of("> ", begin);
    }
    if (end == npos) end = text.size();
    const std::string value(text.substr(begin, end - begin));
    i = end;

    if (value.empty() ? false : (value[0] == ' ' || value[0] == '#' || value.starts_with("mailto"))) continue;
    if (NamesNoPage(value)) continue;  // "about:blank", "javascript:..."
    std::string address;
    if (value.starts_with("//")) {
      address = ResolveSchemeRelativeUrl(urlSite, value);
      if (address.empty() || (BeginsNoCase(address, "file") && !fileSite)) continue;
    } else if (value.starts_with("?")) {
      // A query alone goes to the frameset page itself, as a link's does.
      address = urlSite.substr(0, urlSite.find_first_of("?#")) + value;
    } else if (value.starts_with("/")) {
      address = root + value;
    } else if (BeginsNoCase(value, "http:") || BeginsNoCase(value, "https:") || BeginsNoCase(value, "file:")) {
      // A page on the net never reads a local file through its frames.
      if (BeginsNoCase(value, "file:") && !fileSite) continue;
      address = value;
    } else if (value.starts_with("./")) {
      address = dir + std::string(platform::SjisHead(std::string_view(value).substr(2), 500));
    } else if (value.starts_with("../")) {
      address = ResolveRelativeUrl(dir, value);
    } else {
      address = dir + value;
    }
    if (listed.insert(address).second) dialog.frameSrcList.Add(address);
  }
  TestLogStr("getFrameSrc(AnsiString urlSite)", "end");
}

int FetchIntoTempPage(PatrolState& dialog, const TitleFetch& title, const std::string& address,
                      const std::string& webOption, bool writeLater) {
  const std::string temp = TempPagePath();
  // Every way of this fetch replaces or removes temp.htm: a page left
  // unwritten before it would be written over unread.
  dialog.unwrittenTempPageUrl.clear();
  // The folder is made again in case it went away during the run; a page
  // the HTTP fetch keeps in memory makes it when its write finds it gone.
  const bool http = BeginsNoCase(address, "http");
  if (!(writeLater && http)) mkdir(FetchedPageFolder().c_str(), 0755);
  WebFetcher& f = dialog.fetcher;
  f.fetchErrorCode = -9999;
  f.redirectedTo.clear();
  dialog.tempPageText.clear();
  dialog.tempPageAsItCame = false;
  // The HTTP fetch writes a page over the file of the fetch before (and
  // removes that file when it brings none); every other way starts without it.
  if (http) {
    const int result = f.FetchHttpUrl(title.kind, address, title.loginPassword, title.loginId, temp, webOption,
                                      &dialog.tempPageText, writeLater);
    if (writeLater && !dialog.tempPageText.empty()) {
      dialog.unwrittenTempPageUrl = address;
      dialog.tempPageAsItCame = true;
    }
    return result;
  }
  std::remove(temp.c_str());
  if (BeginsNoCase(address, "file"))
    return f.FetchFileUrl(title.kind, address, title.loginPassword, title.loginId, temp, webOption);
  return kFetchFailed;  // no scheme this stage can read
}

bool WriteUnwrittenTempPage(PatrolState& dialog) {
  if (dialog.unwrittenTempPageUrl.empty()) return true;
  const std::string url = std::move(dialog.unwrittenTempPageUrl);
  dialog.unwrittenTempPageUrl.clear();
  const std::string temp = TempPagePath();
  // From here on the page is read as the file holds it.
  if (dialog.tempPageAsItCame) {
    dialog.tempPageText = platform::StringList::WithCrLfLines(std::move(dialog.tempPageText));
    dialog.tempPageAsItCame = false;
  }
  if (WriteFetchedPageFile(temp, dialog.tempPageText)) return true;
  // A page that cannot be stored: the file of an earlier fetch must not
  // stand in for it.
  if (platform::FileExists(temp)) std::remove(temp.c_str());
  dialog.fetcher.LogWriteFailure(temp, url);
  return false;
}

bool TempPageToText(PatrolState& dialog, int htmlMode, std::string& text, bool* mayHoldFrame) {
  if (mayHoldFrame) *mayHoldFrame = true;
  if (dialog.tempPageText.empty()) return HtmlToText(TempPagePath(), htmlMode, text);
  if (dialog.tempPageAsItCame) return HtmlPageAsItCameToText(dialog.tempPageText, htmlMode, text, mayHoldFrame);
  return HtmlPageToText(dialog.tempPageText, htmlMode, text, mayHoldFrame);
}

bool FetchFailed(const PatrolState& dialog, int result) {
  return dialog.fetcher.fetchErrorCode > 0 || result > 0;
}

void ShowFetchFailure(PatrolState& dialog, const std::string& address) {
  dialog.fetcher.SetStatusBar2(J("接続失敗 - ") + platform::MaskUrlUserInfo(address));
}

void RecordPageFile(PatrolState& dialog, const std::string& path) {
  if (!dialog.fetchedPageFiles.Contains(path)) dialog.fetchedPageFiles.Add(path);
}

bool SavePageFile(PatrolState& dialog, const std::string& path, const std::string& address) {
  return SavePageFile(dialog, path, address, App().editStrList.Text());
}

bool SavePageFile(PatrolState& dialog, const std::string& path, const std::string& address, std::string_view text) {
  std::vector<std::string> keys = dialog.fetcher.TakeConfirmedUpdates();
  if (!WriteFetchedPageFile(path, text)) {
    dialog.fetcher.WithdrawUpdates(keys);
    dialog.fetcher.LogWriteFailure(path, address);
    return false;
  }
  std::vector<std::string>& held = dialog.pageUpdateKeys[path];
  held.insert(held.end(), keys.begin(), keys.end());
  RecordPageFile(dialog, path);
  return true;
}

void AppendFramePages(PatrolState& dialog, const TitleFetch& title, int htmlMode, bool withRule) {
  AppState& a = App();
  const std::string rule(static_cast<std::size_t>(std::max(0, 2 * LineUnitLength(".."))), '.');
  for (std::size_t k = 0; k < dialog.frameSrcList.Count() && k < kMaxFramesPerPage; ++k) {
    if (patrolCancelled) return;
    const std::string address = dialog.frameSrcList[k];
    if (IsBinaryUrl(address)) continue;
    const int result = FetchIntoTempPage(dialog, title, address, "");
    if (result == kFetchNotUpdated) continue;
    if (FetchFailed(dialog, result)) {
      ShowFetchFailure(dialog, address);
      continue;
    }
    const std::string base = dialog.fetcher.PageBase(address);
    if (!HtmlToText(TempPagePath(), htmlMode)) continue;
    dialog.framePageText = a.htmlTextList.Text();
    getFrameSrc(dialog, base);
    for (const std::string& line : a.htmlTextList) a.editStrList.Add(line);
    if (withRule) {
      a.editStrList.Add(rule);
      a.editStrList.Add("<P><P>");
    }
  }
}

namespace {

// Reads the forum top page of an @nifty member board once per run.
bool CollectForumBoards(PatrolState& dialog, const std::string& caption) {
  const std::string key = NiftyForumKey(caption);
  if (dialog.IsForumCollected(key)) return true;
  const std::string address = NiftyForumTopUrl(caption);
  const platform::HttpResult page = dialog.fetcher.HTTP2.Get(address);
  if (!page.ok) {
    dialog.fetcher.LogFailure(address, page);
    ShowFetchFailure(dialog, address);
    return false;
  }
  // A top page that names EUC-JP, UTF-8 or ISO-2022-JP is read in Shift_JIS,
  // as its boards are: the link marker and the dates are Shift_JIS text.
  const std::string body =
      PageInShiftJis(page.body.substr(0, std::min(page.body.size(), page.body.find('\0'))));
  CollectBoardLinks(key, address, body);
  dialog.collectedForumList.Add(key);
  return true;
}

// One pass of a title over one of its list pages: the page, its frames and
// its saved file into App().editStrList; base gets the address its links are
// read from. False when the title is skipped.
bool FetchTitlePage(PatrolState& dialog, const TitleFetch& title, const std::string& caption,
                    const std::string& address, bool offline, std::string& base) {
  base = address;
  AppState& a = App();
  WebFetcher& f = dialog.fetcher;
  const std::string pagePath = TitlePagePath(caption);
  if (offline) {
    if (!platform::IsRegularFile(pagePath) || IsBinaryPageFile(pagePath)) return false;
    f.SetStatusBar1(f.fetchStatusText);
    f.SetStatusBar2(f.fetchDetailText);
    if (!a.editStrList.LoadFromFile(pagePath)) return false;
    RecordPageFile(dialog, pagePath);
    base = StoredPageBase(pagePath, address);
    return true;
  }
  if (IsBinaryUrl(address)) return false;
  if (IsNiftyMemberBoard(title.kind) && !CollectForumBoards(dialog, caption)) return false;
  const int result = FetchIntoTempPage(dialog, title, address, title.webOption);
  if (result == kFetchNotUpdated) {
    dialog.notUpdatedTitleList.Add(caption);
    return false;
  }
  if (FetchFailed(dialog, result)) {
    ShowFetchFailure(dialog, address);
    return false;
  }
  base = f.PageBase(address);
  if (!HtmlToText(TempPagePath(), 2)) return false;
  a.editStrList = a.htmlTextList;
  dialog.framePageText = a.htmlTextList.Text();
  dialog.frameSrcList.Clear();
  getFrameSrc(dialog, base);
  AppendFramePages(dialog, title, 2, true);
  // Cancelled among its frames: the page without them is not stored over
  // the whole one of an earlier run.
  if (patrolCancelled) return false;
  if (!SavePageFile(dialog, pagePath, address)) return false;
  RememberPageBase(pagePath, address, base);
  return true;
}

// The request for the first-level link collector of row i.
SubLinkRequest LinkRequest(const PatrolState& d, std::size_t i, const std::string& pageUrl,
                           const std::string& charset, bool continuation) {
  const AppState& a = App();
  const std::string& kind = RowItem(d.webKindList, i);
  SubLinkRequest r;
  r.pageUrl = pageUrl;
  r.linkScope = RowItem(d.webLinkScopeList, i);
  r.linkUrlFilter = RowItem(d.webLinkUrlFilterList, i);
  r.titleName = RowItem(d.webTitleList, i);
  r.linkTextFilter = RowItem(d.webLinkTextFilterList, i);
  r.linkTextRegex = RowItem(d.webLinkTextRegexList, i);
  r.charset = charset;
  r.linkRangeStart = RowItem(d.webLinkRangeStartList, i);
  r.linkRangeEnd = RowItem(d.webLinkRangeEndList, i);
  r.linkSpecialStart = RowItem(d.webLinkSpecialStartList, i);
  r.linkSpecialEnd = RowItem(d.webLinkSpecialEndList, i);
  r.logOption = kind == "folomy" ? a.folomyOption
                : kind == "mixi" ? a.mixiOption
                : kind == "BusinessSpace" ? a.BusinessSpaceOption
                                          : std::string();
  r.continuation = continuation;
  return r;
}

// The pages recorded since the first `from` entries go out of this run, and
// so do their update checks and those of pages fetched but not yet stored.
void ForgetPagesSince(PatrolState& dialog, std::size_t from) {
  dialog.fetcher.WithdrawUpdates(dialog.fetcher.TakeConfirmedUpdates());
  while (dialog.fetchedPageFiles.Count() > from) {
    const std::size_t last = dialog.fetchedPageFiles.Count() - 1;
    dialog.WithdrawPageUpdates(dialog.fetchedPageFiles[last]);
    dialog.fetchedPageFiles.Delete(last);
  }
}

// One checked row: its list pages (a continuation page makes another pass),
// then its link pages.
void PatrolTitle(PatrolState& dialog, std::size_t i, int& n, bool offline) {
  AppState& a = App();
  WebFetcher& f = dialog.fetcher;
  LinkLists& links = dialog.links;
  // A title that Cancel reaches before all its pages are in is not made
  // from what came so far: its document of an earlier run stays, and the
  // next patrol takes it whole.
  struct CancelledTitle {
    PatrolState& dialog;
    std::size_t from;
    ~CancelledTitle() {
      if (patrolCancelled) ForgetPagesSince(dialog, from);
    }
  } cancelled{dialog, dialog.fetchedPageFiles.Count()};
  const std::string& caption = RowItem(dialog.webTitleList, i);
  const TitleFetch title{RowItem(dialog.webKindList, i), RowItem(dialog.webLoginPasswordList, i),
                         RowItem(dialog.webLoginIdList, i), RowItem(dialog.webOptionList, i)};
  const bool follow = RowItem(dialog.webFollowLinksList, i) == "1";
  links.ClearLinks();
  links.subURLList1.Clear();
  dialog.linkPageTextList.Clear();

  std::string continuation;
  std::unordered_set<std::string> listPages;
  std::string charset;
  for (int pass = 1;; ++pass) {
    std::string address = continuation.empty() ? RowItem(dialog.webUrlList, i) : continuation;
    if (continuation.empty()) ++n;
    f.fetchStatusText =
        "(" + std::to_string(n) + "/" + std::to_string(dialog.countCheckedWeb()) + ")" + caption + J("を巡回中");
    f.fetchDetailText.clear();
    if (FindAnsiStrItem(RowItem(dialog.webWeekdayList, i), '\t', dialog.todayWeekday) == "0") return;
    const std::optional<std::string> expanded = ExpandDateMacros(address);
    if (!expanded) {
      ShowFetchFailure(dialog, address);
      platform::HttpResult bad;
      bad.error = J("日付マクロが正しくありません");
      f.LogFailure(address, bad);
      return;
    }
    address = *expanded;
    listPages.insert(address);
    if (pass == 1) f.credentialOrigin = address;  // the title's login goes to its own site only
    std::string base;
    if (!FetchTitlePage(dialog, title, caption, address, offline, base)) {
      // A title that fails on a later list page is not formatted from its
      // first, and its first is not taken as seen.
      if (pass > 1) {
        const std::string pagePath = TitlePagePath(caption);
        const int at = dialog.fetchedPageFiles.IndexOf(pagePath);
        if (at >= 0) dialog.fetchedPageFiles.Delete(static_cast<std::size_t>(at));
        dialog.WithdrawPageUpdates(pagePath);
      }
      return;
    }
    const std::string& encoding = RowItem(dialog.webEncodingList, i);
    charset = encoding.empty() || encoding == J("自動") ? AutoPageCharset(a.editStrList.Text()) : encoding;
    if (!follow) break;
    const std::string next = ExtractSubLinks(links, LinkRequest(dialog, i, base, charset, pass > 1));
    if (next.empty()) break;
    if (offline || pass >= kMaxListPagePasses || listPages.count(next) || patrolCancelled) {
      // The passes end here: the links gathered so far are the title's.
      links.subAllURLList.Add(links.pendingLinkUrls);
      links.subAllURLtitleList.Add(links.pendingLinkTitles);
      break;
    }
    continuation = next;
  }
  FetchLinkPages(dialog, i, n, offline, charset);
}

}  // namespace

bool PatrolWeb(PatrolState& dialog, bool offline) {
  WebFetcher& f = dialog.fetcher;
  const auto end = [&f](bool result) {
    f.SetStatusBar1(J("接続終了"));
    f.SetStatusBar2("");
    return result;
  };
  dialog.linkPageTextList.Clear();
  dialog.pageUpdateKeys.clear();
  dialog.failedLinkPages.clear();
  f.BeginUpdateChecks();
  struct EndChecks {
    WebFetcher& f;
    ~EndChecks() { f.EndUpdateChecks(); }
  } endChecks{f};
  // Cancel ends a request that is waiting, not only the loops between requests.
  f.HTTP2.SetCancelFlag(&patrolCancelled);
  // Offline, the stored pages are read and nothing goes out: the proxy
  // setting does not matter.
  if (!offline && !ApplyProxySet(f.HTTP2, App().ProxySet)) {
    const std::string& message = J("Proxy設定のポート番号が正しくありません。");
    f.SetStatusBar1(J("接続終了"));
    f.SetStatusBar2(message);
    ShowStatus(message);
    return false;
  }
  if (dialog.webTitleList.Empty() || dialog.countCheckedWeb() == 0) return end(false);
  int n = 0;
  for (std::size_t i = 0; i < dialog.webTitleList.Count(); ++i) {
    if (patrolCancelled) break;
    if (i >= dialog.webChecked.size() || !dialog.webChecked[i]) continue;
    PatrolTitle(dialog, i, n, offline);
  }
  f.credentialOrigin.clear();
  return end(true);
}
