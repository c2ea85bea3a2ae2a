// The hosts of the community sites, forums and board services that the patrol,
// the board readers and the board discovery talk to, in one table. The program
// uses the built-in hosts; tests point every role at 127.0.0.1 (a host may
// carry ":port").
#pragma once
#include <string>
#include <string_view>

struct SiteHosts {
  std::string forumHost = "forum.nifty.com";        // @nifty forums: login, free boards, all forums
  std::string portalHost = "www.nifty.com";         // third free-board form; forum tops "f..."
  std::string forumTopHost = "forum.nifty.com";     // forum tops "F..."
  std::string boardHost = "bbs.nifty.com";          // @nifty board pages ("/mes/", "/mes_s/")
  std::string oldBoardHost = "bbs.forum.nifty.com"; // the former board host, rewritten to boardHost
  std::string nbbinHost = "nbbin.nifty.com";        // board pages "/nbbin/", "/nbbin_s/"
  std::string nbbinHost1 = "nbbin1.nifty.com";
  std::string nbbinHost2 = "nbbin2.nifty.com";
  std::string folomyHost = "www.folomy.jp";
  std::string mixiHost = "mixi.jp";
  std::string businessSpaceHost = "www.businessspace.jp";
  std::string businessSpaceAltHost = "businessspace.jp";  // the second BusinessSpace host
};

// The table in force (process-wide).
SiteHosts& Sites();
// Back to the built-in hosts.
void ResetSites();
// Every role to one host, such as "127.0.0.1:8080" (tests).
void PointSitesAt(std::string_view host);

// Addresses built on the table: "http://" (or "https://"), the host, a fixed path.
std::string folomySiteUrl();               // http://folomy/
std::string folomyRootUrl();               // http://folomy/heart/
std::string folomyTopicListPrefix();       // folomyRootUrl + "?m=pc&a=page_c_topic_list&target_c_commu_id="
std::string mixiRootUrl();                 // http://mixi/
std::string niftyForumUrl();               // http://forum/forum/
std::string niftyForumLoginUrl();          // http://forum/forum/login
std::string businessSpaceRootUrl();        // http://businessSpace/sns/
std::string businessSpaceSecureRootUrl();  // https://businessSpace/sns/
// BusinessSpace page kinds: either root followed by "view_bbs" (topic),
// "view_event" (event) or "view_diary.pl" (diary), as on mixi after mixiRootUrl.
std::string businessSpaceAltUrl();         // http://businessSpaceAlt/
