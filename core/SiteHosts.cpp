/*
 * Keeps one process-wide SiteHosts table, built on the first call to Sites(). Every URL is rebuilt
 * from that table on each call, so ResetSites or PointSitesAt changes every address made
 * afterwards.
 */
#include "core/SiteHosts.h"

SiteHosts& Sites() {
  static SiteHosts sites;
  return sites;
}

// References from Sites() stay valid, because the same object gets fresh defaults.
void ResetSites() { Sites() = SiteHosts{}; }

void PointSitesAt(std::string_view host) {
  const std::string h(host);
  SiteHosts& s = Sites();
  for (std::string* role : {&s.forumHost, &s.portalHost, &s.forumTopHost, &s.boardHost, &s.oldBoardHost,
                            &s.nbbinHost, &s.nbbinHost1, &s.nbbinHost2, &s.folomyHost, &s.mixiHost,
                            &s.businessSpaceHost, &s.businessSpaceAltHost})
    *role = h;
}

std::string folomySiteUrl() { return "http://" + Sites().folomyHost + "/"; }
std::string folomyRootUrl() { return "http://" + Sites().folomyHost + "/heart/"; }
std::string folomyTopicListPrefix() {
  return folomyRootUrl() + "?m=pc&a=page_c_topic_list&target_c_commu_id=";
}
std::string mixiRootUrl() { return "http://" + Sites().mixiHost + "/"; }
std::string niftyForumUrl() { return "http://" + Sites().forumHost + "/forum/"; }
std::string niftyForumLoginUrl() { return "http://" + Sites().forumHost + "/forum/login"; }
std::string businessSpaceRootUrl() { return "http://" + Sites().businessSpaceHost + "/sns/"; }
std::string businessSpaceSecureRootUrl() { return "https://" + Sites().businessSpaceHost + "/sns/"; }
std::string businessSpaceAltUrl() { return "http://" + Sites().businessSpaceAltHost + "/"; }
