// Fetching one address of a web title into a file: a plain HTTP GET with the
// update check, Basic credentials, one retry and the error log, or one of the
// browser routes for sites that need a login form or a real browser; and the
// copy of a local "file:" address. The state the fetch shares with the patrol
// dialog (the HTTP client, the only-updated switch, the two status lines and
// the result code) lives in WebFetcher, which the patrol dialog owns.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "patrol/UpdateCheck.h"
#include "platform/DateTime.h"
#include "platform/Http.h"

// The one cancel flag of a patrol run: cleared when the patrol dialog loads
// its lists, set by its Cancel button; the fetch loops poll it.
extern bool patrolCancelled;

// Result codes of a fetch.
inline constexpr int kFetchDone = 0, kFetchNotUpdated = 10, kFetchFailed = 9999;

// How a title's page is fetched, by its kind code.
struct FetchRoute {
  enum Kind { Plain, ForumLogin, Folomy, Mixi, BusinessSpace, BrowserPage };
  Kind kind = Plain;
  std::string address;    // where the browser navigates (empty on the plain route)
  std::string returnUrl;  // a text the address of the wanted document contains
};
// password is the decoded password. The forum login address carries it: never
// trace or log route.address of that route.
FetchRoute ChooseFetchRoute(std::string_view kind, const std::string& url,
                            const std::string& webOption, const std::string& loginId,
                            const std::string& password);

class WebFetcher;
class TForm12;
// The browser fetch of a page (the hidden browser dialog): navigates to url,
// saves the wanted document's HTML as outFileName and returns 0. Filled at
// start-up by the browser fetch; while it is empty, nothing is fetched and no
// file is written.
using FetchByBrowserHook =
    std::function<int(WebFetcher& owner, const std::string& url, const std::string& returnUrl,
                      const std::string& outFileName, const std::string& loginId,
                      const std::string& loginPassword)>;
void SetFetchByBrowserHook(FetchByBrowserHook hook);

// The pause every new WebFetcher starts with: the default processes events
// for the span from platform::Now() to the time, measured on a steady clock;
// tests install another (an empty function restores the default).
void SetDefaultFetchPause(std::function<void(TDateTime until)> pause);

// Sets the client's proxy from the settings' ProxySet (item 1 host, item 2
// port). No host: no proxy. A host with a port that is no number in 1..65535
// gives false, and every request of the client then fails without going out.
bool ApplyProxySet(platform::HttpClient& client, const std::string& proxySet);

class WebFetcher {
 public:
  WebFetcher();

  // The HTTP component of the patrol dialog.
  platform::HttpClient HTTP2;
  // CheckBox9 "最新更新のみ巡回(&B)": fetch only pages that changed.
  bool CheckBox9 = false;
  // What the web fetch stage prepares for the two status lines: the title
  // being patrolled, and the link page being fetched ("" for a title's page).
  std::string fetchStatusText, fetchDetailText;
  // Set to -9999 by the web fetch stage before each fetch; 0 after a page was
  // written (or the request went to the browser), 9999 for an empty page.
  int fetchErrorCode = 0;
  // The origin (any address of it) whose requests carry the title's Basic
  // credentials; the web fetch stage sets it per title. Empty: the fetched
  // address's own origin.
  std::string credentialOrigin;
  // The address the page of the last fetch came from when redirects led
  // away from the one asked for ("" otherwise), by HTTP or in the browser
  // (which sets it when it saves the page): the page's own links and frames
  // are read from there.
  std::string redirectedTo;
  // The address the links of the page fetched last from address are read
  // from: where redirects led, or address itself.
  const std::string& PageBase(const std::string& address) const {
    return redirectedTo.empty() ? address : redirectedTo;
  }

  // The browser fetch dialog of this patrol: made at its first browser fetch
  // (which sets form12Created and clears the login flags), freed with the
  // patrol. The login flags: that site's login form was sent during its life.
  std::shared_ptr<TForm12> Form12;
  bool form12Created = false;
  bool folomyLoggedIn = false, mixiLoggedIn = false, businessSpaceLoggedIn = false;

  // The patrol dialog's two status lines (CP932); onStatusChange runs after
  // every change (once when both are set together), so the dialog can show
  // them.
  const std::string& StatusBar1() const { return statusBar1_; }
  const std::string& StatusBar2() const { return statusBar2_; }
  // True while onStatusChange runs for the texts that name the page a fetch
  // begins (one such change per page of a run, which a display may show
  // throttled), false for every other change.
  bool PageStatusChange() const { return pageStatusChange_; }
  void SetStatusBar1(const std::string& text);
  void SetStatusBar2(const std::string& text);
  std::function<void()> onStatusChange;

  // The pause between two attempts: returns once the span from
  // platform::Now() to until has passed (see SetDefaultFetchPause).
  std::function<void(TDateTime until)> waitUntil;

  // Fetches url (date macros already expanded) into outFileName (an on-disk
  // path) by the title's kind code, login (the password in its stored form)
  // and web option. 0 fetched (or handed to the browser), 10 not updated,
  // 9999 failed, cancelled or not writable (no file then). When page is
  // given, it gets the text written to outFileName on the plain route, so
  // that the caller need not read the file back; it is emptied on every
  // other way out. With writeLater as well, a page so given is not written:
  // the caller writes it to outFileName before anything reads that file, or
  // lets the next fetch into the same file replace it. Such a page keeps its
  // line ends as they came: StringList::WithCrLfLines gives the text the
  // file is to hold.
  int FetchHttpUrl(const std::string& WebKubun, const std::string& url,
                   const std::string& loginPassword, const std::string& loginId,
                   const std::string& outFileName, const std::string& webOption,
                   std::string* page = nullptr, bool writeLater = false);
  // Copies the local file of a "file:" address into outFileName: 0, or 9999
  // when it cannot be read or written.
  int FetchFileUrl(const std::string& WebKubun, const std::string& url,
                   const std::string& loginPassword, const std::string& loginId,
                   const std::string& outFileName, const std::string& webOption);
  // The Last-Modified date of url from a HEAD request, "yyyy/mm/dd hh:nn:ss"
  // local time, "" when the server sends none or one more than two days ahead
  // of the clock. A failed request gives "" too; response tells them apart.
  std::string GetLastModified(const std::string& url, platform::HttpResult* response = nullptr);

  // The web stage of a patrol run lies between these two: within it, a page
  // found updated and stored counts as updated again for the other titles
  // (and links) that fetch it in the same run, as long as its date has not
  // moved. Fetches outside a run remember nothing of each other.
  void BeginUpdateChecks() {
    updatesInRun_.Clear();
    confirmedSinceTake_.clear();
    entriesBeforeRun_.clear();
    inRun_ = true;
  }
  void EndUpdateChecks() {
    updatesInRun_.Clear();
    confirmedSinceTake_.clear();
    inRun_ = false;
  }
  // The keys of the pages stored as updated in the web stage since the last
  // call (a page file takes those of its page, frames and chained pages).
  std::vector<std::string> TakeConfirmedUpdates() { return std::exchange(confirmedSinceTake_, {}); }
  // Puts the entries of keys back as they were before the web stage, for
  // pages whose document was not made; also after the stage has ended.
  void WithdrawUpdates(const std::vector<std::string>& keys);

  // The browser fetch through the hook; always 0.
  int FetchByBrowser(const std::string& url, const std::string& returnUrl,
                     const std::string& outFileName, const std::string& loginId,
                     const std::string& loginPassword);

  // The retry rule shared with the page check: the lower status line shows
  // the retry ("*" per attempt, after "Web Error" when fetchErrorCode is 0).
  void ShowRetry(int attempts);
  // The two error-log records of a failed request.
  void LogFailure(const std::string& url, const platform::HttpResult& response);
  // A page of url that could not be written to path (on-disk): the lower
  // status line says so, and the error log records it.
  void LogWriteFailure(const std::string& path, const std::string& url);

 private:
  void ShowFetchStatus();
  // The update check of key with date, and the record of a page stored, with
  // what this run found updated (see BeginUpdateChecks).
  UpdateJudgement JudgeInRun(std::string_view key, std::string_view date, bool movedBackIsChange = false);
  void ConfirmInRun(const UpdateJudgement& judgement);
  std::string statusBar1_, statusBar2_;
  bool pageStatusChange_ = false;
  UpdatesInRun updatesInRun_;
  bool inRun_ = false;
  std::vector<std::string> confirmedSinceTake_;
  // The entry of each key confirmed in the stage as it was before (none: no entry).
  std::unordered_map<std::string, std::optional<std::string>> entriesBeforeRun_;
};
