// The rules of the browser fetch of a page: which finished document is the
// wanted one, and the login forms of the community sites.
#pragma once
#include <string>
#include <vector>

// What to do with a finished document.
enum class BrowserSaveDecision { Save, Wait, GiveUp };

struct BrowserSiteRoots {
  std::string folomyRoot, mixiRoot, businessSpaceRoot, businessSpaceSecureRoot;
};
// The roots of the site table in force.
BrowserSiteRoots CurrentBrowserSiteRoots();

// The save rules: url navigated to, returnUrl (empty: any document), the
// finished document's address and how many documents finished so far. The
// returnUrl test also looks at the addresses of the document's frames.
BrowserSaveDecision DecideBrowserSave(const std::string& url, const std::string& returnUrl,
                                      const std::string& docUrl, int count,
                                      const BrowserSiteRoots& roots,
                                      const std::vector<std::string>& frameUrls = {});
// True when url is a page of one of the login sites (they have no document
// limit).
bool IsBrowserSitePage(const std::string& url, const BrowserSiteRoots& roots);

enum class BrowserLoginSite { None, Folomy, Mixi, BusinessSpace };
BrowserLoginSite BrowserLoginSiteOf(const std::string& url);
// The login form's address and body of a site (password decoded).
std::string BrowserLoginUrl(BrowserLoginSite site);
std::string BrowserLoginPostData(BrowserLoginSite site, const std::string& loginId,
                                 const std::string& password);
// Item 8 of a site option as the login wait: a whole number 0..59; another
// text reads as 10, 60 or more as 59.
int BrowserLoginWaitSeconds(const std::string& item);

// An address as the debug trace shows it: the forum login's password
// (attest_pass) and any user information read "***".
std::string BrowserTraceUrl(const std::string& url);

// The longest one browser fetch may take, from the dialog's activation to
// its end, in seconds (default 120); then it ends as Cancel does, so an
// unattended patrol cannot hang on a page.
int BrowserFetchTimeout();
void SetBrowserFetchTimeout(int seconds);
