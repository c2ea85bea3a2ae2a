// The rules of the browser fetch of a page: which finished document is the
// wanted one, and the login forms of the community sites.
#pragma once
#include <string>

// What to do with a finished document.
enum class BrowserSaveDecision { Save, Wait, GiveUp };

struct BrowserSiteRoots {
  std::string folomyRoot, mixiRoot, businessSpaceRoot, businessSpaceSecureRoot;
};
// The roots of the site table in force.
BrowserSiteRoots CurrentBrowserSiteRoots();

// The save rules: url navigated to, returnUrl (empty: any document), the
// finished document's address and how many documents finished so far.
BrowserSaveDecision DecideBrowserSave(const std::string& url, const std::string& returnUrl,
                                      const std::string& docUrl, int count,
                                      const BrowserSiteRoots& roots);

enum class BrowserLoginSite { None, Folomy, Mixi, BusinessSpace };
BrowserLoginSite BrowserLoginSiteOf(const std::string& url);
// The login form's address and body of a site (password decoded).
std::string BrowserLoginUrl(BrowserLoginSite site);
std::string BrowserLoginPostData(BrowserLoginSite site, const std::string& loginId,
                                 const std::string& password);
// Item 8 of a site option as the login wait: a whole number 0..59; another
// text reads as 10, 60 or more as 59.
int BrowserLoginWaitSeconds(const std::string& item);
