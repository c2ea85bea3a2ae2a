/*
 * Decides, for each document a browser fetch finishes, whether to save it, keep waiting or give
 * up, and builds the login address, form body and wait of the three community sites. The site
 * roots come from the site table through CurrentBrowserSiteRoots and are passed in, so the save
 * rules can be checked against any set of roots. The trace masking and the fetch time-out are kept
 * here too; the time-out is one file-level value that the dialog reads when it starts its timer.
 */
#include "patrol/BrowserFetch.h"

#include "core/SiteHosts.h"
#include "patrol/UrlHelpers.h"
#include "platform/Http.h"

namespace {

// An empty part never matches, so an empty root or return address does not make every address
// match.
bool Contains(const std::string& text, const std::string& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}
// Only one trailing slash is dropped, so an address that names the folomy root without its final
// slash still counts as a folomy page.
std::string WithoutFinalSlash(std::string s) {
  if (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

BrowserSiteRoots CurrentBrowserSiteRoots() {
  return {folomyRootUrl(), mixiRootUrl(), businessSpaceRootUrl(), businessSpaceSecureRootUrl()};
}

bool IsBrowserSitePage(const std::string& url, const BrowserSiteRoots& roots) {
  return Contains(url, WithoutFinalSlash(roots.folomyRoot)) || Contains(url, roots.mixiRoot) ||
         Contains(url, roots.businessSpaceRoot);
}

BrowserSaveDecision DecideBrowserSave(const std::string& url, const std::string& returnUrl,
                                      const std::string& docUrl, int count,
                                      const BrowserSiteRoots& roots,
                                      const std::vector<std::string>& frameUrls) {
  // The page reports its addresses as they were sent: with the bytes of
  // Japanese characters percent-encoded.
  const std::string sentReturnUrl = platform::EncodeUnsafeUrlBytes(returnUrl);
  // An empty returnUrl never matches here, because Contains rejects an empty part; that case is
  // handled by the returnUrl.empty() rule below.
  const auto names = [&](const std::string& address) {
    return Contains(address, returnUrl) || Contains(address, sentReturnUrl);
  };
  bool wanted = names(docUrl);
  // Any frame that names the return address makes the document wanted, even when the top document
  // does not.
  for (const std::string& frame : frameUrls) wanted = wanted || names(frame);
  const std::string folomy = WithoutFinalSlash(roots.folomyRoot);
  // On a login site page the count never leads to GiveUp: the document is saved when wanted or
  // when it lies under a site root, and otherwise the fetch waits until the time-out.
  if (IsBrowserSitePage(url, roots)) {
    if (wanted || Contains(docUrl, folomy) ||
        Contains(docUrl, roots.mixiRoot) || Contains(docUrl, roots.businessSpaceSecureRoot))
      return BrowserSaveDecision::Save;
    return BrowserSaveDecision::Wait;
  }
  if (wanted) return BrowserSaveDecision::Save;
  // The engine names the document in its own spelling of the address asked
  // for: "%e8" as "%E8", the host in lower case, without ":80" or "/./".
  if (docUrl == url || platform::CanonicalUrl(docUrl) == platform::CanonicalUrl(url))
    return BrowserSaveDecision::Save;
  // With no return address, the first finished document of a page that is not a site page is
  // taken, whatever its address.
  if (returnUrl.empty()) return BrowserSaveDecision::Save;
  // Example: with a return address that never appears, documents one to ten wait and the eleventh
  // gives up.
  if (count > 10) return BrowserSaveDecision::GiveUp;
  return BrowserSaveDecision::Wait;
}

BrowserLoginSite BrowserLoginSiteOf(const std::string& url) {
  if (StartsWith(url, folomyRootUrl())) return BrowserLoginSite::Folomy;
  if (StartsWith(url, mixiRootUrl())) return BrowserLoginSite::Mixi;
  if (StartsWith(url, businessSpaceRootUrl())) return BrowserLoginSite::BusinessSpace;
  return BrowserLoginSite::None;
}

std::string BrowserLoginUrl(BrowserLoginSite site) {
  switch (site) {
    case BrowserLoginSite::Folomy: return folomyRootUrl();
    case BrowserLoginSite::Mixi: return mixiRootUrl() + "login.pl";
    case BrowserLoginSite::BusinessSpace: return businessSpaceRootUrl() + "index.php";
    case BrowserLoginSite::None: break;
  }
  return {};
}

std::string BrowserLoginPostData(BrowserLoginSite site, const std::string& loginId,
                                 const std::string& password) {
  switch (site) {
    case BrowserLoginSite::Folomy:
      return "m=pc&a=do_o_login&username=" + UrlEncode(loginId) + "&password=" +
             UrlEncode(password) + "&is_save=1";
    case BrowserLoginSite::Mixi:
      return "next_url=/home.pl&email=" + UrlEncode(loginId) + "&password=" +
             UrlEncode(password) + "&sticky=1";
    case BrowserLoginSite::BusinessSpace:
      return "userid=" + UrlEncode(loginId) + "&passwd=" + UrlEncode(password);
    case BrowserLoginSite::None: break;
  }
  return {};
}

// Example: "5" gives 5, "75" gives 59, "123" gives 59 by its length before any conversion, and
// "-3" or "" give 10. The length test keeps stoi away from long digit strings.
int BrowserLoginWaitSeconds(const std::string& item) {
  if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) return 10;
  if (item.size() > 2) return 59;
  const int n = std::stoi(item);
  return n >= 60 ? 59 : n;
}

std::string BrowserTraceUrl(const std::string& url) {
  static const std::string key = "attest_pass=";
  std::string shown = platform::MaskUrlUserInfo(url);
  // Each occurrence is masked. The search resumes after the key, and "***" holds no key, so the
  // loop ends.
  for (std::size_t at = shown.find(key); at != std::string::npos;
       at = shown.find(key, at + key.size())) {
    const std::size_t value = at + key.size();
    const std::size_t end = shown.find_first_of("&#", value);
    // The value runs to the next & or #, or to the end of the address; an empty value also becomes
    // ***.
    shown.replace(value, (end == std::string::npos ? shown.size() : end) - value, "***");
  }
  return shown;
}

namespace {
// Read and written only through the two functions below, and stored as given.
int timeoutSeconds = 120;
}

int BrowserFetchTimeout() { return timeoutSeconds; }
void SetBrowserFetchTimeout(int seconds) { timeoutSeconds = seconds; }
