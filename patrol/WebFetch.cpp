#include "patrol/WebFetch.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <thread>

#include "boards/BoardKinds.h"
#include "boards/Messages.h"
#include "core/EventWait.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "core/Status.h"
#include "html/HtmlToText.h"
#include "patrol/UpdateCheck.h"
#include "patrol/UrlHelpers.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"
#include "platform/StringList.h"
#include "platform/DiskName.h"
#include "titles/MailAccounts.h"

bool patrolCancelled = false;

namespace {

constexpr TDateTime kSecond = 1.0 / 86400.0;

FetchByBrowserHook& BrowserHook() {
  static FetchByBrowserHook hook;
  return hook;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool LowerStartsWithAny(std::string_view kind, std::initializer_list<std::string_view> prefixes) {
  const std::string lower = platform::SjisToLowerAscii(kind);
  for (std::string_view p : prefixes)
    if (StartsWith(lower, p)) return true;
  return false;
}

// The span is read off the clock once and then measured on the steady clock:
// a clock set back during the pause does not stretch it.
void DefaultWait(TDateTime until) {
  const double seconds = (until - platform::Now()) * 86400.0;
  if (!(seconds > 0)) return;
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
  while (std::chrono::steady_clock::now() < end) {
    if (QCoreApplication::instance())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::function<void(TDateTime)>& DefaultPause() {
  static std::function<void(TDateTime)> pause;
  return pause;
}

// The page buffer: the body up to its first zero byte, every line ended by
// CR LF unless its line ends are to stay as they came.
std::string PageText(std::string body, bool lineEndsAsTheyCame = false) {
  body = Utf16PageAsUtf8(std::move(body));
  const std::size_t nul = body.find('\0');
  if (nul != std::string::npos) body.resize(nul);
  if (lineEndsAsTheyCame) return body;
  return platform::StringList::WithCrLfLines(std::move(body));
}

void RemoveFile(const std::string& path) {
  if (platform::FileExists(path)) std::remove(path.c_str());
}

}  // namespace

FetchRoute ChooseFetchRoute(std::string_view kind, const std::string& url,
                            const std::string& webOption, const std::string& loginId,
                            const std::string& password) {
  FetchRoute r;
  const bool thirdC = kind.size() >= 3 && kind[2] == 'C';
  const bool browser = thirdC || LowerStartsWithAny(kind, {"ns:", "ns1:", "ns2:"}) ||
                       StartsWith(kind, "folomy") || StartsWith(kind, "mixi") ||
                       LowerStartsWithAny(kind, {"b"});
  if (!browser) return r;
  const auto forumLogin = [&] {
    r.kind = FetchRoute::ForumLogin;
    r.address = niftyForumLoginUrl() + "?attest_id=" + UrlEncode(loginId) +
                "&attest_pass=" + UrlEncode(password) + "&RETURL=" + UrlEncode(url + webOption) +
                "&method_type=GET";
    r.returnUrl = url + webOption;
  };
  if (StartsWith(kind, "N2") || LowerStartsWithAny(kind, {"ns:", "ns1:", "ns2:"})) {
    forumLogin();
  } else if (StartsWith(kind, "folomy")) {
    r.kind = FetchRoute::Folomy;
    r.address = url + webOption;
  } else if (StartsWith(kind, "mixi")) {
    r.kind = FetchRoute::Mixi;
    r.address = url + webOption;
  } else if (StartsWith(kind, "BusinessSpace")) {
    r.kind = FetchRoute::BusinessSpace;
    r.address = url + webOption;
  } else if (StartsWith(kind, "B")) {
    r.kind = FetchRoute::BrowserPage;
    r.address = url;
    r.returnUrl = webOption;
  } else if (thirdC) {
    // Other kinds with "C" as third character are closed boards: the forum login.
    forumLogin();
  } else {
    // A lower-case "b...": a browser page.
    r.kind = FetchRoute::BrowserPage;
    r.address = url;
    r.returnUrl = webOption;
  }
  return r;
}

void SetFetchByBrowserHook(FetchByBrowserHook hook) { BrowserHook() = std::move(hook); }

bool ApplyProxySet(platform::HttpClient& client, const std::string& proxySet) {
  const ProxyFields p = ReadProxySet(proxySet);
  if (p.server.empty()) {
    client.SetProxy({}, 0);
    return true;
  }
  const int port = PortBoxNumber(p.port);
  client.SetProxy(p.server, port);
  return IsPortNumber(port);
}

void SetDefaultFetchPause(std::function<void(TDateTime until)> pause) { DefaultPause() = std::move(pause); }

WebFetcher::WebFetcher() : waitUntil(DefaultPause() ? DefaultPause() : DefaultWait) {}

void WebFetcher::SetStatusBar1(const std::string& text) {
  statusBar1_ = text;
  if (onStatusChange) onStatusChange();
}

void WebFetcher::SetStatusBar2(const std::string& text) {
  statusBar2_ = text;
  if (onStatusChange) onStatusChange();
}

void WebFetcher::ShowFetchStatus() {
  // Both lines change at once, before anything is shown: one notice for the two.
  statusBar1_ = fetchStatusText;
  statusBar2_ = fetchDetailText;
  if (onStatusChange) {
    pageStatusChange_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{pageStatusChange_};
    onStatusChange();
  }
  ShowPassingStatus(fetchStatusText + " " + fetchDetailText);
}

void WebFetcher::ShowRetry(int attempts) {
  const std::string stars(static_cast<std::size_t>(attempts), '*');
  SetStatusBar2(fetchErrorCode != 0 ? statusBar2_ + stars : "Web Error" + stars);
}

void WebFetcher::LogFailure(const std::string& url, const platform::HttpResult& response) {
  const std::string shown = platform::MaskUrlUserInfo(url);
  WriteErrLog(statusBar1_, statusBar2_, shown);
  WriteErrLog(J("接続失敗しました"), response.Describe(), shown);
  TestLogStr(shown, response.Describe());
}

void WebFetcher::LogWriteFailure(const std::string& path, const std::string& url) {
  const std::string text = platform::DiskPathToSjis(path) + J("に書き込めません。");
  SetStatusBar2(text);
  WriteErrLog(statusBar1_, text, platform::MaskUrlUserInfo(url));
}

int WebFetcher::FetchByBrowser(const std::string& url, const std::string& returnUrl,
                               const std::string& outFileName, const std::string& loginId,
                               const std::string& loginPassword) {
  // The browser saves the page into a folder that may have gone during the
  // run (a page fetched here makes it again only when its write fails).
  if (const std::size_t slash = outFileName.rfind('/'); slash != std::string::npos && slash > 0)
    ::mkdir(outFileName.substr(0, slash).c_str(), 0755);
  if (BrowserHook()) BrowserHook()(*this, url, returnUrl, outFileName, loginId, loginPassword);
  return 0;
}

UpdateJudgement WebFetcher::JudgeInRun(std::string_view key, std::string_view date, bool movedBackIsChange) {
  // Stored earlier in this run for another title: news to this one as well.
  return updatesInRun_.Judge(key, date, movedBackIsChange);
}

void WebFetcher::ConfirmInRun(const UpdateJudgement& judgement) {
  if (!inRun_) {
    ConfirmUpdated(judgement);
    return;
  }
  if (judgement.Writes()) {
    if (!entriesBeforeRun_.count(judgement.key))
      entriesBeforeRun_.emplace(judgement.key, StoredUpdateEntry(judgement.key));
    confirmedSinceTake_.push_back(judgement.key);
  }
  updatesInRun_.Confirm(judgement);
}

void WebFetcher::WithdrawUpdates(const std::vector<std::string>& keys) {
  for (const std::string& key : keys)
    if (const auto before = entriesBeforeRun_.find(key); before != entriesBeforeRun_.end())
      RestoreUpdateEntry(key, before->second);
}

std::string WebFetcher::GetLastModified(const std::string& url, platform::HttpResult* response) {
  platform::HttpResult r = HTTP2.Head(url);
  std::string date;
  if (r.ok && r.hasLastModified) date = FormatLastModified(static_cast<std::time_t>(r.lastModified));
  // A date ahead of the clock by more than boards and feeds allow (a server's
  // clock far off) is none: stored, it would make the page's later true dates
  // look older and pass its next change over.
  if (date.size() != 19 || !MayRaiseInstallDate(ParseDateText(date), platform::Now())) date.clear();
  if (response) *response = std::move(r);
  return date;
}

int WebFetcher::FetchHttpUrl(const std::string& WebKubun, const std::string& rawUrl,
                             const std::string& loginPassword, const std::string& loginId,
                             const std::string& outFileName, const std::string& webOption,
                             std::string* page, bool writeLater) {
  if (page) page->clear();
  redirectedTo.clear();
  // The trace's texts are made only when it is written.
  if (debugMode) TestLogStr("url", platform::MaskUrlUserInfo(rawUrl));
  const std::string url = DecodeAddressCharRefs(rawUrl);
  if (debugMode) {
    TestLogStr("url", platform::MaskUrlUserInfo(url));
    TestLogStr("outFileName", platform::Utf8ToSjis(outFileName));
    TestLogStr("WebKubun", WebKubun);
  }
  const std::string password = ScramblePassword(true, loginPassword);

  const FetchRoute route = ChooseFetchRoute(WebKubun, url, webOption, loginId, password);
  if (route.kind != FetchRoute::Plain) {
    UpdateJudgement judgement;
    if (CheckBox9) {
      judgement = JudgeInRun(url, GetNiftyPageDate(url));
      if (!judgement.updated) {
        RemoveFile(outFileName);
        return kFetchNotUpdated;
      }
    }
    ShowFetchStatus();
    RemoveFile(outFileName);
    FetchByBrowser(route.address, route.returnUrl, outFileName, loginId, loginPassword);
    // Handed to the browser: as after a page written here, the caller goes on
    // to the page's second-level links (a page the browser did not save is
    // found missing there).
    fetchErrorCode = 0;
    // The forum's login address (which carries the password) stands for the
    // board page itself: its links are read from the title's address.
    if (route.kind == FetchRoute::ForumLogin) redirectedTo.clear();
    if (CheckBox9 && platform::FileExists(outFileName)) ConfirmInRun(judgement);
    return kFetchDone;
  }

  // The title's credentials go with this fetch's requests only.
  HTTP2.SetCredentials(loginId, password, credentialOrigin.empty() ? url : credentialOrigin);
  struct CredentialGuard {
    platform::HttpClient& c;
    ~CredentialGuard() { c.ClearCredentials(); }
  } guard{HTTP2};

  const std::string request = url + webOption;
  if (debugMode) TestLogStr("url+webOption", platform::MaskUrlUserInfo(request));
  int attempts = 0;
  int result = kFetchFailed;
  for (;;) {
    // The file of an earlier fetch is gone on every way out of an attempt but
    // a page written over it in place.
    if (patrolCancelled) {
      RemoveFile(outFileName);
      return kFetchFailed;
    }
    const TDateTime start = platform::Now();
    ++attempts;

    bool failed = false;
    platform::HttpResult failure;
    UpdateJudgement judgement;
    // The bars name this page before the update check asks the server: a
    // check that hangs or fails is told (and logged) under its own title,
    // not under the page before it.
    ShowFetchStatus();
    if (CheckBox9) {
      if (IsNiftyBoardKind(WebKubun)) {
        judgement = JudgeInRun(url, GetNiftyPageDate(url));
      } else {
        const std::string date = GetLastModified(request, &failure);
        // A server that takes no HEAD request (405, 501) says nothing of the
        // page: it has no date to go by and is fetched, as a page without
        // Last-Modified is.
        const bool headRefused = failure.failure == platform::HttpFailure::Status &&
                                 (failure.code == 405 || failure.code == 501);
        if (!failure.ok && !headRefused)
          failed = true;
        else
          // A Last-Modified that moved back is a change: the page was put
          // back to an earlier version, as a site restored from a backup is.
          judgement = JudgeInRun(request, date, true);
      }
      if (!failed && !judgement.updated) {
        RemoveFile(outFileName);
        return kFetchNotUpdated;
      }
    }
    if (!failed) {
      platform::HttpResult response = HTTP2.Get(request);
      if (!response.ok) {
        failed = true;
        failure = std::move(response);
      } else {
        const bool kept = writeLater && page;
        std::string text = PageText(std::move(response.body), kept);
        if (!text.empty()) {
          if (!kept && !platform::WriteFileReplacing(outFileName, text)) {
            // A good page that cannot be stored: the file of an earlier fetch
            // must not stand in for it, and fetching again stores no more.
            RemoveFile(outFileName);
            LogWriteFailure(outFileName, url);
            return kFetchFailed;
          }
          fetchErrorCode = 0;
          result = kFetchDone;
          ConfirmInRun(judgement);
          if (page) *page = std::move(text);
          // The address sent is the request encoded, and encoding an address
          // sent changes nothing: one equal to the request needs no encoding.
          if (response.url != request && response.url != platform::EncodeUnsafeUrlBytes(request))
            redirectedTo = response.url;
        } else {
          RemoveFile(outFileName);
          fetchErrorCode = kFetchFailed;
          result = kFetchFailed;
        }
      }
    }
    if (failed) {
      RemoveFile(outFileName);
      // Cancel pressed during the request: no error of the server, no retry.
      if (failure.failure == platform::HttpFailure::Cancelled) return kFetchFailed;
      if (failure.code == 500) {
        fetchErrorCode = 0;
        result = kFetchDone;
        // The page asked for is the one with the title's web option: the
        // browser goes there, not to the address without it.
        FetchByBrowser(request, request, outFileName, loginId, loginPassword);
        if (platform::FileExists(outFileName)) ConfirmInRun(judgement);
      } else {
        result = kFetchFailed;
        LogFailure(url, failure);
      }
    }
    TestLogInt("ret", result);

    if (result == kFetchDone && fetchErrorCode == 0) return kFetchDone;
    if (attempts >= 2) return result;
    ShowRetry(attempts);
    if (platform::Now() - start > 60 * kSecond) return kFetchFailed;
    waitUntil(platform::Now() + PauseLeft(start, 2.0) * kSecond);
  }
}

int WebFetcher::FetchFileUrl(const std::string&, const std::string& url, const std::string&,
                             const std::string&, const std::string& outFileName,
                             const std::string&) {
  // file:///home/a.htm -> /home/a.htm: from the first "/" at or after the 8th byte.
  const std::size_t slash = url.size() > 7 ? url.find('/', 7) : std::string::npos;
  if (slash == std::string::npos) return kFetchFailed;
  const std::string path = platform::SjisToUtf8(url.substr(slash));
  // A link to a file is that file; folders, devices and pipes are no page.
  if (!platform::FileExists(path)) return kFetchFailed;
  platform::StringList lines;
  if (!lines.LoadFromFile(path) || !platform::WriteFileReplacing(outFileName, lines.Text())) return kFetchFailed;
  return kFetchDone;
}
