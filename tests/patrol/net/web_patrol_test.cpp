// The web fetch stage against a loopback server: which pages it asks for,
// which page files it leaves for the format stage, and what it does with bad
// pages.
#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "docbuild/RunSettings.h"
#include "patrol/PatrolState.h"
#include "patrol/WebPatrol.h"
#include "patrol/WorkFiles.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "tests/support/GuiApp.h"
#include "tests/support/TestSupport.h"
#include "tests/support/net/TestServers.h"

using testing_support::ReadFile;
using testing_support::TestHttpServer;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// The settings of one web title, as the patrol dialog lists them.
struct Title {
  std::string name = "t", url = "/", kind = "1", follow = "0";
  std::string linkSelect{}, linkNumbers{}, linkOrder{}, subLinkText{}, subLinkOverwrite{};
  std::string weekdays = "1\t1\t1\t1\t1\t1\t1";
};

// A run of the stage: a work folder, a server that serves `pages` (path ->
// body; "{U}" in a body stands for the server's address; a path that is not
// listed gets 404), and the dialog state.
class Patrol {
 public:
  explicit Patrol(std::map<std::string, std::string> pages) : pages_(std::move(pages)) {
    ResetApp();
    ResetRun();
    patrolCancelled = false;
    fs::create_directories(dir_.file("01"));
    srv_.server().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      // Pages are told apart by path, and by their "page" value.
      std::string key = req.path;
      if (req.has_param("page")) key += "?page=" + req.get_param_value("page");
      std::function<void()> hook;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (req.method == "HEAD") key = "HEAD " + key;
        const std::string path = req.method == "HEAD" ? "HEAD " + req.path : req.path;
        ++counts_[path];
        if (key != path) ++counts_[key];
        order_.push_back(key);
        auth_[req.path] = req.get_header_value("Authorization");
        if (auto h = hooks_.find(req.path); h != hooks_.end()) hook = h->second;
      }
      if (hook) hook();
      auto p = pages_.find(key);
      if (p == pages_.end()) p = pages_.find(req.path);
      if (p == pages_.end() && req.path.starts_with("/any/")) p = pages_.find("/any/");
      if (p == pages_.end()) {
        res.status = 404;
        return;
      }
      if (!lastModified_.empty()) res.set_header("Last-Modified", lastModified_);
      std::string body = p->second;
      for (std::size_t at; (at = body.find("{U}")) != std::string::npos;) body.replace(at, 3, Base());
      for (std::size_t at; (at = body.find("{OTHER}")) != std::string::npos;) body.replace(at, 7, other_);
      // {SELF}: the address this page was asked for.
      for (std::size_t at; (at = body.find("{SELF}")) != std::string::npos;) body.replace(at, 6, Base() + req.target);
      res.set_content(body, "text/html");
    });
    srv_.Start();
    PointSitesAt("127.0.0.1:" + std::to_string(srv_.port()));
    state.fetcher.HTTP2.SetLimits(testing_support::LoopbackLimits(120000));
    state.fetcher.waitUntil = [](TDateTime) {};
    state.fetcher.onStatusChange = [this] { statusLines2.push_back(state.fetcher.StatusBar2()); };
    state.todayWeekday = 1;
  }
  ~Patrol() {
    srv_.Stop();
    ResetSites();
    patrolCancelled = false;
  }

  std::string Base() const { return srv_.Url(""); }
  // An address on the server ("/x" -> "http://127.0.0.1:port/x"); other
  // addresses stay.
  std::string Url(const std::string& path) const { return path.starts_with("/") ? srv_.Url(path) : path; }

  void Add(const Title& t) {
    PatrolState& s = state;
    s.webTitleList.Add(t.name);
    s.webKindList.Add(t.kind);
    s.webUrlList.Add(Url(t.url));
    s.webFollowLinksList.Add(t.follow);
    for (platform::StringList* l :
         {&s.webLinkScopeList, &s.webLinkUrlFilterList, &s.webLinkTextFilterList, &s.webLinkTextRegexList,
          &s.webEncodingList, &s.webLinkRangeStartList, &s.webLinkRangeEndList, &s.webLinkSpecialStartList,
          &s.webLinkSpecialEndList, &s.webSubLinkRegexList, &s.webLoginIdList, &s.webLoginPasswordList,
          &s.webOptionList, &s.webTitleIndexList})
      l->Add("");
    s.webLinkSelectList.Add(t.linkSelect);
    s.webLinkNumbersList.Add(t.linkNumbers);
    s.webLinkOrderList.Add(t.linkOrder);
    s.webSubLinkTextList.Add(t.subLinkText);
    s.webSubLinkOverwriteList.Add(t.subLinkOverwrite);
    s.webWeekdayList.Add(t.weekdays);
    s.webChecked.push_back(true);
  }
  bool Run(bool offline = false) { return PatrolWeb(state, offline); }

  int Count(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto c = counts_.find(key);
    return c == counts_.end() ? 0 : c->second;
  }
  int Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(order_.size());
  }
  // The paths asked for, in order.
  std::vector<std::string> Order() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_;
  }
  int CountUnder(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& c : counts_)
      if (c.first.starts_with(prefix)) n += c.second;
    return n;
  }
  // The Authorization header of the last request for path.
  std::string AuthOf(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto a = auth_.find(path);
    return a == auth_.end() ? "-" : a->second;
  }
  void OnRequest(const std::string& key, std::function<void()> hook) { hooks_[key] = std::move(hook); }
  void SetOther(std::string base) { other_ = std::move(base); }
  void SetLastModified(std::string date) { lastModified_ = std::move(date); }

  bool Recorded(const std::string& path) const { return state.fetchedPageFiles.IndexOf(path) >= 0; }
  std::string TitlePage(const std::string& name = "t") const { return ReadFile(TitlePagePath(name)); }
  std::string LinkPage(const std::string& path) const { return ReadFile(LinkPagePath(Url(path))); }
  bool LinkRecorded(const std::string& path) const { return Recorded(LinkPagePath(Url(path))); }
  bool Saw(const std::string& text) const {
    for (const std::string& l : statusLines2)
      if (l == text) return true;
    return false;
  }

  PatrolState state;
  std::vector<std::string> statusLines2;

 private:
  testing_support::TempDir dir_;
  testing_support::WorkDirScope scope_{dir_.path()};
  std::map<std::string, std::string> pages_;
  TestHttpServer srv_;
  mutable std::mutex mutex_;
  std::map<std::string, int> counts_;
  std::vector<std::string> order_;
  std::map<std::string, std::string> auth_;
  std::map<std::string, std::function<void()>> hooks_;
  std::string lastModified_;
  std::string other_;
};

std::string Html(const std::string& body) { return "<html><body>" + body + "</body></html>\n"; }
std::string A(const std::string& href, const std::string& text) {
  return "<a href=\"" + href + "\">" + text + "</a>\n";
}

// What one case expects: the request count of each listed path, and a check
// of what the run left.
struct Case {
  const char* name;
  std::map<std::string, std::string> pages;
  std::vector<Title> titles;
  std::map<std::string, int> requests;
  std::function<void(Patrol&)> check;
  std::function<void(Patrol&)> before{};
  bool offline = false;
};

const std::string kFolomyList = "/heart/";

TEST(WebPatrol, FetchCases) {
  const std::string dots(30, '.');
  const Title linkTitle{.url = "/", .follow = "1"};
  Title chain = linkTitle;
  chain.subLinkText = "next";
  Title overwrite = chain;
  overwrite.subLinkOverwrite = "1";
  Title numbersEmpty = linkTitle;
  numbersEmpty.linkSelect = "1";
  Title member1{.name = "FX_one", .url = "/b1", .kind = "no:"}, member2{.name = "FX_two", .url = "/b2", .kind = "no:"};
  // (No link selected: only the list pages are asked for.)
  Title folomyList{.url = "/heart/?m=pc&a=page_c_topic_list&target_c_commu_id=5&direc=1&page=1", .follow = "1",
                   .linkSelect = "1"};
  Title selfContinuing{.url = "/s?x=1", .follow = "1", .linkSelect = "1"};
  Title notToday{.weekdays = "0\t1\t1\t1\t1\t1\t1"};

  const std::vector<Case> cases = {
      {"FrameTagsInMixedCaseOnlyFindNone",
       {{"/", Html("<Frame src=\"f.htm\">")}, {"/f.htm", Html("F")}},
       {Title{}},
       {{"/", 1}, {"/f.htm", 0}},
       [](Patrol& p) { EXPECT_TRUE(p.Recorded(TitlePagePath("t"))); }},
      {"NestedFramesNamingEachOtherAreEachFetchedOnce",
       {{"/", Html("<FRAME src=\"a.htm\">")},
        {"/a.htm", Html("AAA<frame SRC='b.htm'>")},
        {"/b.htm", Html("BBB<FRAME src=\"/a.htm\"><FRAME src=\"{U}/\">")}},
       {Title{}},
       {{"/", 2}, {"/a.htm", 1}, {"/b.htm", 1}},
       [&](Patrol& p) {
         const std::string page = p.TitlePage();
         const std::size_t a = page.find("AAA"), b = page.find("BBB");
         ASSERT_NE(a, std::string::npos);
         ASSERT_NE(b, std::string::npos);
         EXPECT_LT(a, b);
         EXPECT_NE(page.find("\r\n" + dots + "\r\n<P><P>\r\n", a), std::string::npos);
         EXPECT_EQ(page.find(dots + "."), std::string::npos);
       }},
      {"FileFrameOfAWebPageIsNotRead",
       {{"/", Html("<FRAME src=\"file:///{LOCAL}\"><FRAME src=\"x.htm\">")}, {"/x.htm", Html("X")}},
       {Title{}},
       {{"/x.htm", 1}},
       [](Patrol& p) {
         EXPECT_EQ(p.TitlePage().find("LOCALSECRET"), std::string::npos);
         EXPECT_EQ(p.state.frameSrcList.Count(), 1u);
       }},
      {"LinkPagesKeepTheirTextAndTakeTheirFramesWithoutARule",
       {{"/", Html(A("l1", "L1") + A("l2", "L2"))},
        {"/l1", Html("ONE<FRAME src=\"f.htm\">")},
        {"/f.htm", Html("FRAMED")},
        {"/l2", "<html>\n<body>TWO</body>\r\n</html>\n"}},
       {linkTitle},
       {{"/l1", 1}, {"/f.htm", 1}, {"/l2", 1}},
       [&](Patrol& p) {
         const std::string one = p.LinkPage("/l1");
         ASSERT_NE(one.find("ONE"), std::string::npos);
         EXPECT_LT(one.find("ONE"), one.find("FRAMED"));
         EXPECT_EQ(one.find(dots), std::string::npos);
         EXPECT_EQ(p.LinkPage("/l2"), "\r\n<body>TWO</body>\r\n");
         // The page of the last fetch stays in temp.htm as it came, in CR LF lines.
         EXPECT_EQ(ReadFile(TempPagePath()), "<html>\r\n<body>TWO</body>\r\n</html>\r\n");
       }},
      {"ContinuationCycleEnds",
       {{kFolomyList + "?page=1", Html(A("{U}/heart/?m=pc&a=page_c_topic_list&target_c_commu_id=5&direc=1&page=2", "2"))},
        {kFolomyList + "?page=2", Html(A("{U}/heart/?m=pc&a=page_c_topic_list&target_c_commu_id=5&direc=1&page=1", "1"))}},
       {folomyList},
       {{kFolomyList + "?page=1", 1}, {kFolomyList + "?page=2", 1}},
       [](Patrol& p) { EXPECT_EQ(p.state.links.subAllURLList.Count(), 1u); }},
      {"ContinuationPassesStopAfterTheBound",
       {{"/s", Html(A("{SELF}&direc=1&page=2", "more"))}},
       {selfContinuing},
       {{"/s", kMaxListPagePasses}},
       [](Patrol& p) { EXPECT_EQ(p.state.links.subAllURLList.Count(), 1u); }},
      {"SecondLevelChainStopsAtAPageNamingItself",
       {{"/", Html(A("l1", "L1"))}, {"/l1", Html("ONE" + A("l1", "next"))}},
       {chain},
       {{"/l1", 1}},
       [](Patrol& p) { EXPECT_NE(p.LinkPage("/l1").find("ONE"), std::string::npos); }},
      {"SecondLevelChainStopsWithoutAMatch",
       {{"/", Html(A("l1", "L1"))}, {"/l1", Html("ONE" + A("l2", "other"))}},
       {chain},
       {{"/l1", 1}, {"/l2", 0}},
       [](Patrol& p) { EXPECT_TRUE(p.LinkRecorded("/l1")); }},
      {"SecondLevelChainFollowsAndStopsOnAToBToA",
       {{"/", Html(A("l1", "L1"))}, {"/l1", Html("ONE" + A("l2", "next"))}, {"/l2", Html("TWO" + A("l1", "next"))}},
       {chain},
       {{"/l1", 1}, {"/l2", 1}},
       [](Patrol& p) {
         const std::string page = p.LinkPage("/l1");
         ASSERT_NE(page.find("ONE"), std::string::npos);
         ASSERT_NE(page.find("TWO"), std::string::npos);
         EXPECT_LT(page.find("ONE"), page.find("TWO"));
         EXPECT_EQ(p.LinkPage("/l2"), "");
       }},
      {"SecondLevelChainWithAFailedFetchDropsTheLink",
       {{"/", Html(A("l1", "L1"))}, {"/l1", Html("ONE" + A("gone", "next"))}},
       {chain},
       {{"/l1", 1}},
       [](Patrol& p) {
         EXPECT_FALSE(p.LinkRecorded("/l1"));
         EXPECT_TRUE(p.Saw(J("接続失敗 - ") + p.Url("/l1")));
       }},
      {"OverwriteWithoutAMatchKeepsTheLinkPage",
       {{"/", Html(A("l1", "L1") + A("l3", "L3"))},
        {"/l1", Html("ONE" + A("l2", "other"))},
        {"/l3", Html("THREE" + A("l4", "next"))},
        {"/l4", Html("FOUR")}},
       {overwrite},
       {{"/l1", 1}, {"/l2", 0}, {"/l4", 1}},
       [](Patrol& p) {
         EXPECT_NE(p.LinkPage("/l1").find("ONE"), std::string::npos);
         EXPECT_NE(p.LinkPage("/l3").find("FOUR"), std::string::npos);
         EXPECT_EQ(p.LinkPage("/l3").find("THREE"), std::string::npos);
       }},
      {"SelectionOneWithEmptyNumbersFetchesNoLink",
       {{"/", Html(A("l1", "L1") + A("l2", "L2"))}, {"/l1", Html("1")}, {"/l2", Html("2")}},
       {numbersEmpty},
       {{"/", 1}, {"/l1", 0}, {"/l2", 0}},
       [](Patrol& p) {
         EXPECT_EQ(p.state.links.subURLList().Count(), 2u);
         EXPECT_EQ(p.state.links.subURLList1.IndexOf("1"), -1);
       }},
      {"TwoMemberBoardsOfOneForumReadItsTopPageOnce",
       {{"/forum/FX/top.go", Html("top")}, {"/b1", Html("b1")}, {"/b2", Html("b2")}},
       {member1, member2},
       {{"/forum/FX/top.go", 1}, {"/b1", 1}, {"/b2", 1}},
       [](Patrol& p) { EXPECT_EQ(p.state.collectedForumList.Count(), 1u); }},
      {"WeekdayOffSkipsTheTitle", {{"/", Html("x")}}, {notToday}, {{"/", 0}},
       [](Patrol& p) { EXPECT_TRUE(p.state.fetchedPageFiles.Empty()); }},
      {"OfflineReadsTheFilesOfFolder01",
       {},
       {linkTitle},
       {},
       [](Patrol& p) {
         EXPECT_EQ(p.Requests(), 0);
         EXPECT_TRUE(p.Recorded(TitlePagePath("t")));
         EXPECT_TRUE(p.LinkRecorded("/l1"));
         EXPECT_FALSE(p.LinkRecorded("/l2"));  // its file is missing
         EXPECT_EQ(p.state.links.subAllURLList.Count(), 1u);
       },
       [](Patrol& p) {
         WriteFile(TitlePagePath("t"),
                   Html(A(p.Url("/l1"), "L1") + A(p.Url("/l2"), "L2") + A(p.Url("/&direc=1&page=2"), "more")));
         WriteFile(LinkPagePath(p.Url("/l1")), Html("ONE"));
       },
       true},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir local;
    std::map<std::string, std::string> pages = c.pages;
    for (auto& [path, body] : pages) {
      for (std::size_t at; (at = body.find("{LOCAL}")) != std::string::npos;)
        body.replace(at, 7, local.file("secret.htm").substr(1));
    }
    WriteFile(local.file("secret.htm"), Html("LOCALSECRET"));
    Patrol p(pages);
    for (const Title& t : c.titles) p.Add(t);
    if (c.before) c.before(p);
    EXPECT_TRUE(p.Run(c.offline));
    for (const auto& [path, n] : c.requests) EXPECT_EQ(p.Count(path), n) << path;
    if (c.check) c.check(p);
    EXPECT_EQ(p.state.fetcher.StatusBar1(), J("接続終了"));
  }
}

TEST(WebPatrol, NotUpdatedTitleIsListedAndLeavesNoPageOfThisRun) {
  Patrol p({{"/", Html("x")}});
  p.SetLastModified("Sat, 01 Mar 2008 03:04:05 GMT");
  p.Add(Title{});
  p.state.fetcher.CheckBox9 = true;
  EXPECT_TRUE(p.Run());
  EXPECT_TRUE(p.Recorded(TitlePagePath("t")));
  // The next run finds the same date: no GET, and the page file of the first
  // run is not this run's.
  p.state.fetchedPageFiles.Clear();
  EXPECT_TRUE(p.Run());
  EXPECT_EQ(p.Count("/"), 1);
  EXPECT_EQ(p.Count("HEAD /"), 2);
  EXPECT_EQ(p.state.notUpdatedTitleList.Lines(), std::vector<std::string>{"t"});
  EXPECT_TRUE(p.state.fetchedPageFiles.Empty());
  EXPECT_FALSE(p.Saw(J("接続失敗 - ") + p.Url("/")));
}

// Two titles on one page (say, with different cut-outs or link filters): a
// change of the page is news to both, not only to the first one patrolled.
TEST(WebPatrol, TitlesSharingAPageAreBothUpdatedByItsChange) {
  Patrol p({{"/", Html(A("l.htm", "L"))}, {"/l.htm", Html("LINK")}});
  p.SetLastModified("Sat, 01 Mar 2008 03:04:05 GMT");
  p.Add(Title{.name = "a", .follow = "1"});
  p.Add(Title{.name = "b", .follow = "1"});
  p.state.fetcher.CheckBox9 = true;
  EXPECT_TRUE(p.Run());
  EXPECT_TRUE(p.state.notUpdatedTitleList.Empty());
  for (const char* name : {"a", "b"}) EXPECT_TRUE(p.Recorded(TitlePagePath(name))) << name;
  EXPECT_TRUE(p.LinkRecorded("/l.htm"));
  EXPECT_EQ(p.Count("/"), 2);
  EXPECT_EQ(p.Count("/l.htm"), 2);
  // The next run: the page has not changed since, for either title.
  p.state.fetchedPageFiles.Clear();
  EXPECT_TRUE(p.Run());
  EXPECT_EQ(p.state.notUpdatedTitleList.Lines(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p.Count("/"), 2);
  EXPECT_TRUE(p.state.fetchedPageFiles.Empty());
}

TEST(WebPatrol, FailedOrSkippedTitlesAreNotTakenFromAnEarlierRunsFile) {
  Patrol p({{"/ok", Html("OK")}});
  const std::vector<Title> titles = {
      {.name = "missing", .url = "/missing"},
      {.name = "scheme", .url = "ftp://h/x"},
      {.name = "macro", .url = "/p&DD-x&"},
      {.name = "binary", .url = "/a.zip"},
      {.name = "ok", .url = "/ok"},
  };
  for (const Title& t : titles) {
    p.Add(t);
    WriteFile(TitlePagePath(t.name), Html("OLD"));
  }
  EXPECT_TRUE(p.Run());
  EXPECT_EQ(p.state.fetchedPageFiles.Lines(), std::vector<std::string>{TitlePagePath("ok")});
  EXPECT_TRUE(p.Saw(J("接続失敗 - ") + p.Url("/missing")));
  EXPECT_TRUE(p.Saw(J("接続失敗 - ftp://h/x")));
  EXPECT_TRUE(p.Saw(J("接続失敗 - ") + p.Url("/p&DD-x&")));
  EXPECT_EQ(p.Count("/a.zip"), 0);
  // The title whose date macro cannot be read says why in the error log, as
  // a page that failed does.
  const std::string log = ReadFile(platform::JoinPath(workDir, "ErrLog.txt"));
  const std::size_t macro = log.find(J("日付マクロが正しくありません"));
  ASSERT_NE(macro, std::string::npos) << log;
  EXPECT_NE(log.find(p.Url("/p&DD-x&")), std::string::npos);
}

TEST(WebPatrol, AProxyPortThatIsNoNumberEndsTheStageWithoutAFetchOnlineOnly) {
  Patrol p({{"/", Html("x")}});
  p.Add(Title{});
  App().ProxySet = "127.0.0.1\tabc\t\t";
  EXPECT_FALSE(p.Run());
  EXPECT_EQ(p.Requests(), 0);
  EXPECT_EQ(p.state.fetcher.StatusBar1(), J("接続終了"));
  EXPECT_EQ(p.state.fetcher.StatusBar2(), J("Proxy設定のポート番号が正しくありません。"));
  EXPECT_TRUE(p.state.fetchedPageFiles.Empty());

  // Offline mode connects to nothing: the pages stored before are read as
  // with any proxy setting.
  WriteFile(TitlePagePath("t"), Html("stored"));
  EXPECT_TRUE(p.Run(true));
  EXPECT_EQ(p.Requests(), 0);
  EXPECT_EQ(p.state.fetchedPageFiles.Lines(), std::vector<std::string>{TitlePagePath("t")});
  EXPECT_EQ(p.state.fetcher.StatusBar2(), "");
}

// The pages stored in a data folder whose path names a file kind the patrol
// passes by ("….zip", "….pdb") are pages like any other: offline they are
// read, as the format stage takes them.
TEST(WebPatrol, OfflineReadsThePagesOfADataFolderNamedLikeAnArchive) {
  Patrol p({});
  testing_support::TempDir data;
  const std::string folder = data.file("Palm.pdb");
  fs::create_directories(folder + "/01");
  testing_support::WorkDirScope scope(folder);
  p.Add(Title{.url = "/", .follow = "1"});
  WriteFile(TitlePagePath("t"), Html(A(p.Url("/l1"), "L1")));
  WriteFile(LinkPagePath(p.Url("/l1")), Html("ONE"));
  EXPECT_TRUE(p.Run(true));
  EXPECT_EQ(p.Requests(), 0);
  EXPECT_TRUE(p.Recorded(TitlePagePath("t")));
  EXPECT_TRUE(p.LinkRecorded("/l1"));
}

TEST(WebPatrol, TheTitlesLoginGoesToItsOwnSiteOnly) {
  Patrol p({{"/", Html("<FRAME src=\"{OTHER}/f.htm\"><FRAME src=\"g.htm\">")}, {"/f.htm", Html("F")}, {"/g.htm", Html("G")}});
  p.Add(Title{});
  p.state.webLoginIdList[0] = "id";
  p.state.webLoginPasswordList[0] = ScramblePassword(false, "pw");
  // The same server under another host name is another site.
  p.SetOther("http://localhost:" + p.Base().substr(p.Base().rfind(':') + 1));
  EXPECT_TRUE(p.Run());
  EXPECT_NE(p.AuthOf("/"), "");
  EXPECT_EQ(p.AuthOf("/g.htm"), p.AuthOf("/"));
  EXPECT_EQ(p.AuthOf("/f.htm"), "");
}

TEST(WebPatrol, LinkOrderAndCancel) {
  const std::map<std::string, std::string> pages = {
      {"/", Html(A("l1", "L1") + A("l2", "L2") + A("l3", "L3"))},
      {"/l1", Html("1")}, {"/l2", Html("2")}, {"/l3", Html("3")}, {"/next", Html("N")}};
  {
    Patrol p(pages);
    p.Add(Title{.follow = "1", .linkSelect = "1", .linkNumbers = "1,3", .linkOrder = "1"});
    EXPECT_TRUE(p.Run());
    EXPECT_EQ(p.Order(), (std::vector<std::string>{"/", "/l3", "/l1"}));
    EXPECT_EQ(p.state.fetcher.StatusBar2(), "");
  }
  {
    // Cancel pressed as the first link page's fetch begins: neither that
    // link nor anything after it is asked for, and the title, left without
    // its link pages, has no page of this run.
    Patrol p(pages);
    p.Add(Title{.follow = "1"});
    p.Add(Title{.name = "second", .url = "/next"});
    p.state.fetcher.onStatusChange = [&p] {
      if (p.state.fetcher.StatusBar2() == "(1/3)L1") patrolCancelled = true;
    };
    EXPECT_TRUE(p.Run());
    EXPECT_EQ(p.Order(), (std::vector<std::string>{"/"}));
    // The title lacks its link pages: nothing of it is this run's.
    EXPECT_TRUE(p.state.fetchedPageFiles.Empty());
    EXPECT_FALSE(p.LinkRecorded("/l2"));
    EXPECT_EQ(p.state.fetcher.StatusBar1(), J("接続終了"));
  }
}

TEST(WebPatrol, CancelEndsAStalledRequestAtOnceWithoutAnErrorRecord) {
  GuiApp();  // the request's wait runs the events, where Cancel is pressed
  Patrol p({{"/", Html(A("l1", "L1") + A("l2", "L2"))}, {"/l1", Html("1")}, {"/l2", Html("2")}, {"/next", Html("N")}});
  // The first link page's server says nothing until the test ends.
  std::atomic<bool> asked{false}, release{false};
  p.OnRequest("/l1", [&] {
    asked = true;
    for (int i = 0; i < 60000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  p.Add(Title{.follow = "1"});
  p.Add(Title{.name = "second", .url = "/next"});
  QTimer press;
  press.setInterval(10);
  QObject::connect(&press, &QTimer::timeout, [&] { patrolCancelled = patrolCancelled || asked; });
  press.start();
  EXPECT_TRUE(p.Run());
  press.stop();
  release = true;
  // The stalled page was asked for once, with no retry; the stall limit
  // (30 s) never ended it, or its time-out would be in the error log.
  EXPECT_EQ(p.Order(), (std::vector<std::string>{"/", "/l1"}));
  EXPECT_FALSE(p.Recorded(TitlePagePath("t")));
  EXPECT_FALSE(p.LinkRecorded("/l1"));
  EXPECT_FALSE(fs::exists(platform::JoinPath(workDir, "ErrLog.txt")));
  EXPECT_EQ(p.state.fetcher.StatusBar1(), J("接続終了"));
}

// Cancel pressed while a title's pages are still coming (its link pages,
// the frames of its page or of a link page) leaves that title as the run
// before made it: none of its pages is this run's, so the format stage
// does not make its document from what came so far, the stored pages of
// the earlier run are not written over with pages that lack their frames,
// and with only updated pages its dates go back, so that the next patrol
// takes it whole. Titles done before the cancel keep their pages.
TEST(WebPatrol, ATitleCancelledBeforeItsPagesAreAllInIsNotThisRuns) {
  const std::map<std::string, std::string> pages = {
      {"/done", Html("DONE")},
      {"/", Html(A("l1", "L1") + A("l2", "L2") + A("l3", "L3"))},
      {"/l1", Html("1")}, {"/l2", Html("2")}, {"/l3", Html("3")},
      {"/framed", Html("<FRAME src=\"f1.htm\"><FRAME src=\"f2.htm\">")},
      {"/f1.htm", Html("F1")}, {"/f2.htm", Html("F2")},
      {"/lf", Html(A("fl", "FL"))},
      {"/fl", Html("<FRAME src=\"f1.htm\"><FRAME src=\"f2.htm\">")}};
  struct Step {
    const char* name;
    Title title;
    const char* cancelAt;  // the request during which Cancel is pressed
  };
  const Step steps[] = {
      {"link page", {.follow = "1"}, "/l2"},
      {"frame of the page", {.url = "/framed"}, "/f1.htm"},
      {"frame of a link page", {.url = "/lf", .follow = "1"}, "/f1.htm"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Patrol p(pages);
    p.SetLastModified("Sat, 01 Mar 2008 03:04:05 GMT");
    p.Add(Title{.name = "done", .url = "/done"});
    p.Add(step.title);
    p.state.fetcher.CheckBox9 = true;
    const std::string earlier = Html("EARLIER");
    WriteFile(TitlePagePath("t"), earlier);
    WriteFile(LinkPagePath(p.Url("/fl")), earlier);
    p.OnRequest(step.cancelAt, [] { patrolCancelled = true; });
    EXPECT_TRUE(p.Run());
    EXPECT_EQ(p.state.fetchedPageFiles.Lines(), std::vector<std::string>{TitlePagePath("done")});
    EXPECT_EQ(p.Count("/l3"), 0);
    if (step.title.url == "/framed") {
      EXPECT_EQ(p.TitlePage(), earlier);
    }
    EXPECT_EQ(p.LinkPage("/fl"), earlier);
    // The next patrol finds the cancelled title's page new, the done one's not.
    p.OnRequest(step.cancelAt, {});
    patrolCancelled = false;
    p.state.fetchedPageFiles.Clear();
    EXPECT_TRUE(p.Run());
    EXPECT_EQ(p.state.notUpdatedTitleList.Lines(), std::vector<std::string>{"done"});
    EXPECT_TRUE(p.Recorded(TitlePagePath("t")));
  }
}

TEST(WebPatrol, PagesThatCannotBeWrittenAreLoggedAndNotRecorded) {
  Patrol p({{"/a", Html("A")}, {"/b", Html("B")}, {"/c", Html("C")}});
  p.Add(Title{.name = "a", .url = "/a"});
  p.Add(Title{.name = "b", .url = "/b"});
  p.Add(Title{.name = "c", .url = "/c"});
  // a: a folder stands at its page file's name. b: its fetch finds a file
  // in place of the work folder "01", so not even temp.htm can be written.
  fs::create_directories(TitlePagePath("a"));
  p.OnRequest("/b", [] {
    fs::remove_all(FetchedPageFolder());
    WriteFile(FetchedPageFolder(), "not a folder");
  });
  // c: the folder is back by the time its page comes, which is stored as usual.
  p.OnRequest("/c", [] {
    fs::remove(FetchedPageFolder());
    fs::create_directories(FetchedPageFolder());
  });
  EXPECT_TRUE(p.Run());
  EXPECT_EQ(p.state.fetchedPageFiles.Lines(), std::vector<std::string>{TitlePagePath("c")});
  EXPECT_EQ(p.Count("/b"), 1);  // fetching again stores no more
  const std::string log = ReadFile(platform::JoinPath(workDir, "ErrLog.txt"));
  for (const auto& [path, url] : {std::pair{TitlePagePath("a"), p.Url("/a")}, std::pair{TempPagePath(), p.Url("/b")}})
    EXPECT_NE(log.find(platform::Utf8ToSjis(path) + J("に書き込めません。") + "\r\n" + url), std::string::npos) << log;
  EXPECT_EQ(log.find(p.Url("/c")), std::string::npos);
}

// The folder of the fetched pages removed while a link page is asked for
// (the first or the last): that page, the pages after it and temp.htm are
// written into it made again.
TEST(WebPatrol, LinkPagesAreStoredWhenTheirFolderWentAwayDuringARequest) {
  for (const std::string gone : {"/l1", "/l3"}) {
    SCOPED_TRACE(gone);
    Patrol p({{"/", Html(A("l1", "L1") + A("l2", "L2") + A("l3", "L3"))},
              {"/l1", Html("ONE")},
              {"/l2", Html("TWO")},
              {"/l3", "<html>\n<body>THREE</body>\n</html>\n"}});
    p.Add(Title{.url = "/", .follow = "1"});
    p.OnRequest(gone, [] { fs::remove_all(FetchedPageFolder()); });
    EXPECT_TRUE(p.Run());
    for (const char* link : {"/l1", "/l2", "/l3"}) EXPECT_TRUE(p.LinkRecorded(link)) << link;
    EXPECT_EQ(p.LinkPage("/l1").find("ONE") != std::string::npos, gone == "/l1");
    EXPECT_EQ(p.LinkPage("/l3"), "\r\n<body>THREE</body>\r\n");
    EXPECT_EQ(ReadFile(TempPagePath()), "<html>\r\n<body>THREE</body>\r\n</html>\r\n");
    EXPECT_FALSE(fs::exists(platform::JoinPath(workDir, "ErrLog.txt")));
  }
}

TEST(WebPatrol, LinkPagesLeaveTheLastInTempHtmOrLogThatItCannotBeWritten) {
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked);
    Patrol p({{"/", Html(A("l1", "L1") + A("l2", "L2") + A("l3", "L3"))},
              {"/l1", Html("ONE")},
              {"/l2", Html("TWO")},
              {"/l3", "<html>\n<body>THREE</body>\n</html>\n"}});
    p.Add(Title{.url = "/", .follow = "1"});
    // A folder that is not empty stands at temp.htm by the time the last page comes.
    if (blocked)
      p.OnRequest("/l3", [] {
        fs::remove(TempPagePath());
        fs::create_directories(platform::JoinPath(TempPagePath(), "x"));
      });
    EXPECT_TRUE(p.Run());
    for (const char* link : {"/l1", "/l2", "/l3"}) EXPECT_TRUE(p.LinkRecorded(link)) << link;
    EXPECT_EQ(p.LinkPage("/l3"), "\r\n<body>THREE</body>\r\n");
    const std::string log = ReadFile(platform::JoinPath(workDir, "ErrLog.txt"));
    const std::string failure = platform::Utf8ToSjis(TempPagePath()) + J("に書き込めません。") + "\r\n" + p.Url("/l3");
    if (blocked) {
      EXPECT_TRUE(fs::is_directory(TempPagePath()));
      EXPECT_NE(log.find(failure), std::string::npos) << log;
    } else {
      EXPECT_EQ(ReadFile(TempPagePath()), "<html>\r\n<body>THREE</body>\r\n</html>\r\n");
      EXPECT_EQ(log.find(failure), std::string::npos) << log;
    }
  }
}

TEST(WebPatrol, BadPagesSkipOnlyTheirTitleOrLink) {
  const std::string longLink = "/any/" + std::string(5000, 'x');
  std::string manyFrames;
  for (int i = 0; i < 10000; ++i) manyFrames += "<FRAME src=\"/any/m" + std::to_string(i) + "\">";
  std::string binary;
  for (int i = 255; i >= 0; --i) binary += static_cast<char>(i);
  std::string large = "<html><body>";
  for (int i = 0; i < 40000; ++i) large += "<p>" + std::string(90, 'a') + "\n";
  large += "<FRAME src=\"/any/last\"></body></html>";
  Patrol p({{"/unclosed", "<html><FRAME src=\"/any/u.htm"},
            {"/quotes", "<html><FRAME src='/any/q1.htm\"><FRAME src=\"/any/q2.htm'></html>"},
            {"/many", "<html>" + manyFrames + "</html>"},
            {"/binary", binary},
            {"/empty", ""},
            {"/nul", std::string("<html><body>AB\0CD</body></html>\n", 32)},
            {"/large", large},
            {"/long", Html(A(longLink, "long"))},
            {"/removed", Html("R")},
            {"/after", Html("AFTER")},
            {"/any/", Html("frame")}});
  for (const char* name : {"removed", "unclosed", "quotes", "many", "binary", "empty", "nul", "large", "long", "after"})
    p.Add(Title{.name = name, .url = std::string("/") + name, .follow = std::string(name) == "long" ? "1" : "0"});
  p.OnRequest("/removed", [] { fs::remove_all(FetchedPageFolder()); });
  EXPECT_TRUE(p.Run());
  EXPECT_EQ(p.CountUnder("/any/m"), static_cast<int>(kMaxFramesPerPage));
  EXPECT_EQ(p.Count("/any/last"), 1);
  EXPECT_EQ(p.Count(longLink), 1);
  for (const char* name : {"unclosed", "quotes", "many", "binary", "nul", "large", "long", "after"})
    EXPECT_TRUE(p.Recorded(TitlePagePath(name))) << name;
  for (const char* name : {"empty", "removed"}) EXPECT_FALSE(p.Recorded(TitlePagePath(name))) << name;
  EXPECT_TRUE(p.Recorded(LinkPagePath(p.Url(longLink))));
  EXPECT_NE(p.TitlePage("nul").find("AB"), std::string::npos);
  EXPECT_EQ(p.TitlePage("nul").find("CD"), std::string::npos);
  EXPECT_NE(p.TitlePage("after").find("AFTER"), std::string::npos);
}

}  // namespace
