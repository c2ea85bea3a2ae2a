#include "patrol/BrowserFetch.h"

#include "core/SiteHosts.h"
#include "patrol/UrlHelpers.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}
std::string WithoutFinalSlash(std::string s) {
  if (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

BrowserSiteRoots CurrentBrowserSiteRoots() {
  return {folomyRootUrl(), mixiRootUrl(), businessSpaceRootUrl(), businessSpaceSecureRootUrl()};
}

BrowserSaveDecision DecideBrowserSave(const std::string& url, const std::string& returnUrl,
                                      const std::string& docUrl, int count,
                                      const BrowserSiteRoots& roots) {
  const std::string folomy = WithoutFinalSlash(roots.folomyRoot);
  if (Contains(url, folomy) || Contains(url, roots.mixiRoot) ||
      Contains(url, roots.businessSpaceRoot)) {
    if (Contains(docUrl, returnUrl) || Contains(docUrl, folomy) ||
        Contains(docUrl, roots.mixiRoot) || Contains(docUrl, roots.businessSpaceSecureRoot))
      return BrowserSaveDecision::Save;
    return BrowserSaveDecision::Wait;
  }
  if (Contains(docUrl, returnUrl)) return BrowserSaveDecision::Save;
  if (docUrl == url) return BrowserSaveDecision::Save;
  if (returnUrl.empty()) return BrowserSaveDecision::Save;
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

int BrowserLoginWaitSeconds(const std::string& item) {
  if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) return 10;
  if (item.size() > 2) return 59;
  const int n = std::stoi(item);
  return n >= 60 ? 59 : n;
}
