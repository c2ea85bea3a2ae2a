// Whole patrol runs with the web switch on against a loopback server: the
// fetch stage saves the pages, the format stage turns this run's pages into
// documents (stored as text, no Palm device).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "boards/CommunityRecords.h"
#include "boards/InstallDateRun.h"
#include "core/SiteHosts.h"
#include "patrol/BoardRoutes.h"
#include "patrol/BrowserFetch.h"
#include "patrol/BrowserFetchDialog.h"
#include "patrol/PatrolRun.h"
#include "patrol/PatrolTargets.h"
#include "patrol/WebPatrol.h"
#include "platform/Codec.h"
#include "tests/boards/BoardsTestUtil.h"
#include "platform/BrowserPage.h"
#include "tests/patrol/FormatTestUtil.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/net/TestServers.h"

namespace fs = std::filesystem;
using format_test::Fields;
using testing_support::ReadFile;

namespace {

// The real browser fetch for the length of a test: the browser profile's
// folder (one per process) and a time-out far above what a fetch takes on a
// loaded machine.
class RealBrowserFetch {
 public:
  RealBrowserFetch() {
    GuiApp();
    static testing_support::TempDir storage;
    platform::SetBrowserStorageFolder(storage.path() + "/BrowserData");
    SetFetchByBrowserHook(&FetchByBrowser);
    SetBrowserFetchTimeout(300);
  }
  ~RealBrowserFetch() { SetFetchByBrowserHook({}); }
  RealBrowserFetch(const RealBrowserFetch&) = delete;
  RealBrowserFetch& operator=(const RealBrowserFetch&) = delete;
};

// A run's world: the format fixture's work folder and dialog state, a server
// that serves `pages` by path ("{U}" in a body is the server's address; other
// paths get 404) and counts what it was asked for.
class PatrolWorld : public format_test::FormatFixture {
 public:
  PatrolWorld() {
    srv_.server().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      // A page is found by its path and query first, then by its path.
      ++counts_[req.target];
      if (req.target != req.path) ++counts_[req.path];
      if (refuseClient && req.get_header_value("User-Agent").find("Indy") != std::string::npos) {
        res.status = 500;
        res.set_content("busy", "text/html");
        return;
      }
      if (const auto r = redirects.find(req.target); r != redirects.end()) {
        res.set_redirect(r->second, 301);
        return;
      }
      if (cookieChecked.count(req.path) && req.get_header_value("Cookie").find("visited=1") == std::string::npos) {
        res.set_header("Set-Cookie", "visited=1; Path=/");
        res.set_redirect(req.target, 302);
        return;
      }
      auto p = pages.find(req.target);
      if (p == pages.end()) p = pages.find(req.path);
      if (p == pages.end()) {
        res.status = 404;
        return;
      }
      std::string body = p->second;
      for (std::size_t at; (at = body.find("{U}")) != std::string::npos;) body.replace(at, 3, srv_.Url(""));
      res.set_content(body, "text/html");
      if (const auto date = lastModifiedOf.find(req.path); date != lastModifiedOf.end())
        res.set_header("Last-Modified", date->second);
      else if (!lastModified.empty())
        res.set_header("Last-Modified", lastModified);
    });
    srv_.Start();
    PointSitesAt("127.0.0.1:" + std::to_string(srv_.port()));
    saved_ = Stages();
    Stages() = PatrolStages{};
    Stages().PatrolWeb = &PatrolWeb;
    Stages().FormatWebPages = &FormatWebPages;
    patrolCancelled = false;
    Fresh();
  }
  ~PatrolWorld() {
    srv_.Stop();
    Stages() = saved_;
    ResetSites();
  }

  // A new patrol dialog for the next run (its lists and working lists).
  void Fresh() {
    run_.emplace();
    onlyUpdated_ = offline_ = false;
    PatrolState& s = *run_;
    s.webPatrol = true;
    s.todayWeekday = 1;
    s.fetcher.HTTP2.SetLimits(testing_support::LoopbackLimits(120000));
    s.fetcher.waitUntil = [](TDateTime) {};
  }
  void Register(const std::string& title, const std::string& kind, const std::string& path, Fields fields = {}) {
    std::string rec = MakeTitle(title, fields);
    rec = SetAnsiStrItem(rec, kind, '\t', 30);
    rec = SetAnsiStrItem(rec, srv_.Url(path), '\t', 31);
    for (int day = 40; day <= 46; ++day) rec = SetAnsiStrItem(rec, "1", '\t', day);
    App().SeikeiList.Add(rec);
  }
  // The patrol dialog loads its rows from the titles, every web row checked,
  // the web switch on and the others off, and runs.
  void Patrol() {
    PatrolState& s = *run_;
    LoadPatrolTargets(s);
    s.webChecked.assign(s.webTitleList.Count(), true);
    s.webPatrol = true;
    s.mailReception = s.filePatrol = s.hangUp = false;
    s.fetcher.CheckBox9 = onlyUpdated_;
    s.offline = offline_;
    RunPatrol(s, PatrolRunView{}, false);
  }
  void OnlyUpdated() { onlyUpdated_ = true; }
  void Offline() { offline_ = true; }
  int Count(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_[path];
  }
  std::string Url(const std::string& path) const { return srv_.Url(path); }

  std::map<std::string, std::string> pages;
  std::map<std::string, std::string> redirects;  // path and query -> the Location of a 301
  // Paths that set a cookie and send the client back to themselves until it comes.
  std::set<std::string> cookieChecked;
  bool refuseClient = false;  // every page answers 500 to the program's HTTP client
  std::string lastModified;  // sent with every page when set
  std::map<std::string, std::string> lastModifiedOf;  // by path, in place of lastModified

 private:
  testing_support::TestHttpServer srv_;
  std::mutex mutex_;
  std::map<std::string, int> counts_;
  PatrolStages saved_;
  std::optional<PatrolState> run_;  // the dialog of the current run
  bool onlyUpdated_ = false;
  bool offline_ = false;
};

std::string Html(const std::string& body) { return "<html><body>" + body + "</body></html>\n"; }
std::string A(const std::string& href, const std::string& text) {
  return "<a href=\"" + href + "\">" + text + "</a>\n";
}

// The lines of text in order, each found after the one before.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& p : parts) {
    const std::size_t found = text.find(p, at);
    ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << p << "\n" << text;
    at = found + p.size();
  }
}

TEST(PatrolEndToEnd, WebTitlesBecomeDocumentsAndAFailedTitleInstallsNothingLater) {
  PatrolWorld w;
  w.pages = {
      // Frames naming each other, the links in the first frame.
      {"/top.html", Html("<FRAME src=\"a.htm\"><FRAME src=\"b.htm\">")},
      {"/a.htm", Html("before[[FRAME A (xjunkx) text]]after" + A("l1.html", "L1") + A("l2.html", "L2") +
                      "<FRAME src=\"b.htm\">")},
      {"/b.htm", Html("FRAME B<FRAME src=\"a.htm\">")},
      // l1 starts a second-level chain; l2 has a delete range.
      {"/l1.html", Html("page one" + A("l1b.html", "next"))},
      {"/l1b.html", Html("CHAIN B")},
      {"/l2.html", Html("page two DELgoneEND kept")},
      {"/list.html", Html("plain page")},
  };
  w.Register("Frames", "1", "/top.html",
             {{32, "1"}, {53, "1"}, {82, "1"}, {9, "[["}, {10, "]]"}, {15, "(x"}, {16, "x)"}, {37, "DEL"},
              {38, "END"}, {99, "next"}});
  w.Register("Plain", "1", "/list.html");
  w.Register("Gone", "1", "/missing.html");
  w.Patrol();

  std::vector<std::string> names;
  for (const DocListRow& row : StandInDocListRows()) names.push_back(row.name);
  EXPECT_EQ(names, std::vector<std::string>({"Frames", "Plain"}));
  const std::string frames = w.Stored("Frames");
  const std::string rule(30, '=');
  EXPECT_TRUE(frames.starts_with("#!Quarn index 3\r\n")) << frames;
  ExpectInOrder(frames, {w.Url("/top.html") + "\r\n\r\n", "FRAME A  text\r\n",
                         rule + "\r\nL2\r\n" + w.Url("/l2.html") + "\r\n\r\n", "page two  kept",
                         rule + "\r\nL1\r\n" + w.Url("/l1.html") + "\r\n\r\n", "page one", "CHAIN B"});
  EXPECT_EQ(frames.find("FRAME B"), std::string::npos);  // after the cut-out end
  // "02": the converted page and each link page before cut-out; "02F" the page.
  EXPECT_NE(ReadFile(PreFormatPath("Frames")).find("before[[FRAME A (xjunkx) text]]after"), std::string::npos);
  EXPECT_NE(ReadFile(PreFormatPath("Frames", 1)).find("page two DELgoneEND kept"), std::string::npos);
  EXPECT_NE(ReadFile(ConvertedPagePath("Frames")).find("FRAME B"), std::string::npos);
  EXPECT_FALSE(fs::exists(ConvertedPagePath("Gone")));
  for (const char* path : {"/top.html", "/a.htm", "/b.htm", "/l1.html", "/l1b.html", "/l2.html"})
    EXPECT_EQ(w.Count(path), 1) << path;

  // The next run: the page that worked now fails; its earlier files stay in
  // "01", yet nothing is installed for it.
  fs::remove(w.fx.Path("USER/Frames.txt"));
  fs::remove(w.fx.Path("USER/Plain.txt"));
  w.pages.erase("/top.html");
  w.Fresh();
  w.Patrol();
  EXPECT_TRUE(fs::exists(TitlePagePath("Frames")));
  EXPECT_FALSE(fs::exists(w.fx.Path("USER/Frames.txt")));
  EXPECT_TRUE(fs::exists(w.fx.Path("USER/Plain.txt")));
}

// A site that sets a cookie and sends the visitor back to the page, on the
// title's page and on its link pages: the pages come with the cookie, once
// each, and the document holds them all.
TEST(PatrolEndToEnd, PagesOfASiteThatChecksItsCookieComeThrough) {
  PatrolWorld w;
  w.pages = {{"/c/top.html", Html("TOP PAGE" + A("a.html", "A"))}, {"/c/a.html", Html("PAGE A")}};
  w.cookieChecked = {"/c/top.html", "/c/a.html"};
  w.Register("Cookie", "1", "/c/top.html", {{32, "1"}, {53, "1"}});
  w.Patrol();
  ExpectInOrder(w.Stored("Cookie"), {"TOP PAGE", "A\r\n" + w.Url("/c/a.html"), "PAGE A"});
  EXPECT_EQ(w.Count("/c/top.html"), 2);
  EXPECT_EQ(w.Count("/c/a.html"), 1);
  EXPECT_FALSE(fs::exists(w.fx.Path("ErrLog.txt")));
}

// Links whose query joins its parts with "&#038;" (as many blog pages write
// them) are asked for with the whole query.
TEST(PatrolEndToEnd, LinksWithAReferenceForTheirAmpersandKeepTheirQuery) {
  PatrolWorld w;
  w.pages = {{"/blog/", Html(A("?p=7&#038;page=2", "Second") + A("/blog/?p=8&#38;c=1#more", "Third"))},
             {"/blog/?p=7&page=2", Html("SECOND PAGE")},
             {"/blog/?p=8&c=1", Html("THIRD PAGE")}};
  w.Register("Blog", "1", "/blog/", {{32, "1"}, {53, "1"}});
  w.Patrol();
  ExpectInOrder(w.Stored("Blog"), {"SECOND PAGE", "THIRD PAGE"});
  EXPECT_EQ(w.Count("/blog/?p=7&page=2"), 1);
  EXPECT_EQ(w.Count("/blog/?p=8&c=1"), 1);
  EXPECT_FALSE(fs::exists(w.fx.Path("ErrLog.txt")));
}

// A linked page whose "next" link has its address wrapped over two lines in
// the page's source (as editors wrap long anchors), or an unquoted address
// with a line break after it: the chain goes on to that page, as a browser
// reads the address. Before, the address was asked for with its line break
// and the whole link was left out.
TEST(PatrolEndToEnd, NextLinksWrittenOverTwoLinesAreFollowed) {
  PatrolWorld w;
  w.pages = {{"/w/top.html", Html(A("one.html", "One"))},
             {"/w/one.html", Html("PAGE ONE<a href=\"one-\r\npage2.html\">next</a>")},
             {"/w/one-page2.html", Html("PAGE TWO<a href=\"one-\npage3.html\">next</a>")},
             {"/w/one-page3.html", Html("PAGE THREE<a href=one-page4.html\r\nclass=n>next</a>")},
             {"/w/one-page4.html", Html("PAGE FOUR")}};
  w.Register("Wrapped", "1", "/w/top.html", {{32, "1"}, {53, "1"}, {99, "next"}});
  w.Patrol();
  ExpectInOrder(w.Stored("Wrapped"), {w.Url("/w/one.html") + "\r\n\r\nPAGE ONE", "PAGE TWO", "PAGE THREE", "PAGE FOUR"});
  for (const char* path : {"/w/one-page2.html", "/w/one-page3.html", "/w/one-page4.html"})
    EXPECT_EQ(w.Count(path), 1) << path;
}

// A Shift_JIS page whose links include script, mail and placeholder links,
// a "//host" link, a "?query" link and texts of half-width kana: only the real
// pages are asked for, and each section carries its link text.
TEST(PatrolEndToEnd, OnlyRealPagesAreFollowedUnderTheirLinkTexts) {
  PatrolWorld w;
  const std::string otherHost = w.Url("/d/other.html").substr(std::string("http:").size());
  w.pages = {
      {"/d/list.cgi",
       Html("<head><meta charset=\"Shift_JIS\"></head>" + A("javascript:void(0)", "Js") + A("MAILTO:a@b", "Mail") +
            A(otherHost, J("ﾄｯﾌﾟ")) + A("?page=2", J("ﾆｭｰｽ")) + "<FRAME src=\"about:blank\">")},
      {"/d/list.cgi?page=2", Html("PAGE TWO")},
      {"/d/other.html", Html("OTHER")},
  };
  w.Register("Cgi", "1", "/d/list.cgi", {{32, "1"}, {53, "1"}});
  w.Patrol();
  EXPECT_EQ(w.Count("/d/list.cgi?page=2"), 1);
  EXPECT_EQ(w.Count("/d/other.html"), 1);
  for (const char* path : {"/d/javascript:void(0)", "/d/MAILTO:a@b", "/d/about:blank", "/d/", "/d/?page=2"})
    EXPECT_EQ(w.Count(path), 0) << path;
  ExpectInOrder(w.Stored("Cgi"), {J("トップ") + "\r\n" + w.Url("/d/other.html"), "OTHER",
                                  J("ニュース") + "\r\n" + w.Url("/d/list.cgi?page=2"), "PAGE TWO"});
}

// With only-updated on, a page whose document was not made (its page file or
// its text could not be written) is not yet taken as seen: the next patrol
// fetches it and its link page again and makes the document, and the one
// after passes over them.
TEST(PatrolEndToEnd, OnlyUpdatedPagesComeAgainUntilTheirDocumentIsMade) {
  PatrolWorld w;
  w.pages = {{"/p.html", Html("PAGE TEXT" + A("l.html", "L"))}, {"/l.html", Html("LINK TEXT")}};
  w.lastModified = "Mon, 10 Jan 2011 12:00:00 GMT";
  w.Register("Page", "1", "/p.html", {{32, "1"}});
  const std::string text = w.fx.Path("USER/Page.txt");
  const struct {
    const char* what;
    std::string blocked;  // a folder takes this file's place
    const char* message;
  } faults[] = {
      {"the text cannot be stored", text, "Page.txtを保存できませんでした。"},
      {"the page file cannot be written", TitlePagePath("Page"), nullptr},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.what);
    fs::remove_all(text);
    fs::remove_all(fault.blocked);
    fs::create_directories(fault.blocked);
    {
      testing_support::ScriptedDialogs dialogs;
      if (fault.message) dialogs.ExpectMessage(fault.message);
      w.Fresh();
      w.OnlyUpdated();
      w.Patrol();
    }
    fs::remove_all(fault.blocked);
    EXPECT_FALSE(fs::exists(text));
    w.Fresh();
    w.OnlyUpdated();
    w.Patrol();
    ExpectInOrder(w.Stored("Page"), {"PAGE TEXT", "LINK TEXT"});
    // Seen now: the next patrol passes over the page.
    fs::remove(text);
    w.Fresh();
    w.OnlyUpdated();
    w.Patrol();
    EXPECT_FALSE(fs::exists(text));
    // Back to unseen for the next fault.
    App().lastModifiedList.Clear();
  }
}

// A page fetched in a run whose file is gone before the format stage (its
// work folder removed meanwhile) is named in the error log: a link page
// leaves its section out; a title page makes no document, and the next
// patrol takes it again under only-updated.
TEST(PatrolEndToEnd, APageWhoseFileWentAwayIsLoggedAndComesAgain) {
  PatrolWorld w;
  w.pages = {{"/p.html", Html("PAGE TEXT" + A("l.html", "L"))}, {"/l.html", Html("LINK TEXT")}};
  w.lastModified = "Mon, 10 Jan 2011 12:00:00 GMT";
  w.Register("Page", "1", "/p.html", {{32, "1"}});
  const std::string linkPage = LinkPagePath(w.Url("/l.html"));
  for (const std::string& gone : {linkPage, FetchedPageFolder()}) {
    SCOPED_TRACE(gone);
    fs::remove(w.fx.Path("USER/Page.txt"));
    fs::remove(w.fx.Path("ErrLog.txt"));
    App().lastModifiedList.Clear();
    Stages().PatrolWeb = [&gone](PatrolState& s, bool offline) {
      const bool ran = PatrolWeb(s, offline);
      fs::remove_all(gone);
      return ran;
    };
    w.Fresh();
    w.OnlyUpdated();
    w.Patrol();
    const std::string log = ReadFile(w.fx.Path("ErrLog.txt"));
    const std::string page = gone == linkPage ? linkPage : TitlePagePath("Page");
    EXPECT_NE(log.find(platform::Utf8ToSjis(page) + J("を読み込めません。")), std::string::npos) << log;
    EXPECT_EQ(w.Stored("Page").find("LINK TEXT"), std::string::npos);
    EXPECT_EQ(w.Stored("Page").find("PAGE TEXT") != std::string::npos, gone == linkPage);
  }
  Stages().PatrolWeb = &PatrolWeb;
  w.Fresh();
  w.OnlyUpdated();
  w.Patrol();
  ExpectInOrder(w.Stored("Page"), {"PAGE TEXT", "LINK TEXT"});
}

// The same for a title whose second list page failed: its first is not
// formatted alone, nor passed over at the next patrol.
TEST(PatrolEndToEnd, OnlyUpdatedListPagesComeAgainAfterALaterOneFailed) {
  PatrolWorld w;
  w.pages = {{"/s.cgi?x=1", Html("FIRST LIST" + A("{U}/s.cgi?x=1&direc=1&page=2", "more"))}};
  w.lastModified = "Mon, 10 Jan 2011 12:00:00 GMT";
  w.Register("List", "1", "/s.cgi?x=1", {{32, "1"}});
  w.OnlyUpdated();
  w.Patrol();
  EXPECT_EQ(w.Stored("List"), "");
  w.pages["/s.cgi?x=1&direc=1&page=2"] = Html("SECOND LIST");
  w.Fresh();
  w.OnlyUpdated();
  w.Patrol();
  EXPECT_NE(w.Stored("List"), "");
}

// With only-updated on, articles followed by their "next" links: a new
// article whose next one is unchanged makes its section, from its own page,
// and is taken as seen. Before, the unchanged page ended the chain as a
// failure: the new article was left out of the document and, its date kept,
// never came again.
TEST(PatrolEndToEnd, OnlyUpdatedChainsEndAtAnUnchangedPageAndKeepTheNewOnes) {
  PatrolWorld w;
  const char* d1 = "Mon, 10 Jan 2011 12:00:00 GMT";
  const char* d2 = "Wed, 02 Feb 2011 12:00:00 GMT";
  w.pages = {{"/b/list.html", Html(A("a1.html", "First"))}, {"/b/a1.html", Html("FIRST ARTICLE")}};
  w.lastModified = d1;
  w.Register("Blog", "1", "/b/list.html", {{32, "1"}, {99, "next"}});
  w.OnlyUpdated();
  w.Patrol();
  ExpectInOrder(w.Stored("Blog"), {"First", "FIRST ARTICLE"});

  // The list and a new article change; the article it leads on to does not.
  w.pages["/b/list.html"] = Html(A("a2.html", "Second") + A("a1.html", "First"));
  w.pages["/b/a2.html"] = Html("SECOND ARTICLE" + A("a1.html", "next"));
  w.lastModifiedOf = {{"/b/list.html", d2}, {"/b/a2.html", d2}};
  fs::remove(w.fx.Path("USER/Blog.txt"));
  w.Fresh();
  w.OnlyUpdated();
  w.Patrol();
  const std::string doc = w.Stored("Blog");
  ExpectInOrder(doc, {std::string(30, '=') + "\r\n" + w.Url("/b/a2.html") + "\r\n\r\n", "SECOND ARTICLE"});
  EXPECT_EQ(doc.find("FIRST ARTICLE"), std::string::npos) << doc;

  // Nothing changed since: nothing is made.
  fs::remove(w.fx.Path("USER/Blog.txt"));
  w.Fresh();
  w.OnlyUpdated();
  w.Patrol();
  EXPECT_EQ(w.Stored("Blog"), "");
}

// A list page in Shift_JIS whose articles are in UTF-8, each leading on to
// the next by "次へ": each article is searched for that link in its own
// code. Before, the articles were read in the list page's code, the link's
// text never matched, and the chain stopped at the first article.
TEST(PatrolEndToEnd, SecondLevelLinksAreReadInTheCodeOfTheirOwnPage) {
  PatrolWorld w;
  const auto utf8 = [](const std::string& body) {
    return "<html><head><meta charset=\"UTF-8\"></head><body>" + body + "</body></html>\n";
  };
  w.pages = {
      {"/s/list.html", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>"
                       "<body>" + A("a1.html", J("記事")) + "</body></html>\n"},
      {"/s/a1.html", utf8("FIRST " + A("a2.html", "次へ"))},
      {"/s/a2.html", utf8("SECOND " + A("a3.html", "次へ"))},
      {"/s/a3.html", utf8("THIRD")},
  };
  w.Register("Mixed", "1", "/s/list.html", {{32, "1"}, {99, J("次へ")}});
  w.Patrol();
  EXPECT_EQ(w.Count("/s/a3.html"), 1);
  ExpectInOrder(w.Stored("Mixed"), {J("記事"), "FIRST", "SECOND", "THIRD"});
}

// A site's top page registered without its last "/" ("http://host"): its
// frames and the links that name a page alone are pages of the site's top
// folder. Before, the name went straight after the host ("http://hosta.html"),
// another host, and neither was fetched.
TEST(PatrolEndToEnd, FramesAndLinksOfATopPageAddressedWithoutItsSlash) {
  PatrolWorld w;
  w.pages = {{"/", Html("HOME" + A("a.html", "A") + "<FRAME src=\"f.html\">")},
             {"/a.html", Html("PAGE A")},
             {"/f.html", Html("FRAME F")}};
  std::string site = w.Url("/");
  site.pop_back();
  w.Register("Top", "1", "/", {{32, "1"}});
  std::string& record = App().SeikeiList[App().SeikeiList.Count() - 1];
  record = SetAnsiStrItem(record, site, '\t', 31);
  w.Patrol();
  ExpectInOrder(w.Stored("Top"), {site + "\r\n\r\n", "HOME", "FRAME F", w.Url("/a.html") + "\r\n\r\n", "PAGE A"});
  EXPECT_EQ(w.Count("/f.html"), 1);
  EXPECT_EQ(w.Count("/a.html"), 1);
}

// A table of contents whose links point into its chapters: each chapter is
// fetched once and makes one section; places in the contents page itself make
// none.
TEST(PatrolEndToEnd, LinksIntoOnePageFetchItOnce) {
  PatrolWorld w;
  std::string toc = A("index.html#top", J("目次")) + A("#intro", "Intro");
  for (const char* part : {"_a", "_b", "_c", "_d"}) toc += A(std::string("pr01.ja.html#") + part, part);
  toc += A("pr01.ja.html", "Chapter") + A("pr02.ja.html#x", "Two");
  w.pages = {
      {"/doc/index.html", Html(toc)},
      {"/doc/pr01.ja.html", Html("CHAPTER ONE TEXT")},
      {"/doc/pr02.ja.html", Html("CHAPTER TWO TEXT")},
  };
  w.Register("Manual", "1", "/doc/index.html", {{32, "1"}});
  w.Patrol();
  EXPECT_EQ(w.Count("/doc/index.html"), 1);
  EXPECT_EQ(w.Count("/doc/pr01.ja.html"), 1);
  EXPECT_EQ(w.Count("/doc/pr02.ja.html"), 1);
  const std::string doc = w.Stored("Manual");
  const auto copies = [&](const std::string& part) {
    int n = 0;
    for (std::size_t at = doc.find(part); at != std::string::npos; at = doc.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(copies("CHAPTER ONE TEXT"), 1) << doc;
  EXPECT_EQ(copies("CHAPTER TWO TEXT"), 1) << doc;
  EXPECT_EQ(copies(std::string(30, '=')), 2) << doc;  // one section per chapter
  EXPECT_EQ(doc.find("#_"), std::string::npos) << doc;
}

// The top page of an @nifty forum with one board link and its date.
std::string ForumTop(const std::string& date) {
  return Html(J("<!-- ↓リンクタグ↓ -->") + "<a href=\"{U}/forum/FTEST/board1\">B1</a><!-- DAT B -->" + J(date.c_str()) +
              "<!-- DAT E -->");
}
std::string BoardMessage(const std::string& no, const std::string& title, const std::string& date,
                         const std::string& body) {
  return "<!-- NO B -->" + no + "<!-- NO E --><!-- PNO=  --><!-- TI B -->" + title +
         "<!-- TI E --><!-- REF B -->r<!-- REF E --><!-- NN B -->" + J("太郎") + "<!-- NN E --><!-- DAT B -->" +
         J(date.c_str()) + "<!-- DAT E --><!-- CON B -->" + body + "<!-- CON E -->\n";
}

// A member board whose top page lies on the forum host, and an RSS feed: the
// thread text and the feed's blocks become documents; with only-updated on,
// the board is fetched again once its date on the top page changed.
TEST(PatrolEndToEnd, BoardAndFeedTitles) {
  PatrolWorld w;
  const char* d1 = "2024年03月10日(日)    12時34分";
  const char* d2 = "2024年03月11日(月)    08時05分";
  w.pages = {
      {"/forum/FTEST/top.go", ForumTop(d1)},
      {"/forum/FTEST/board1", Html(BoardMessage("1", "Hello", d1, "first body") +
                                   BoardMessage("2", "Re", d2, "second body"))},
      {"/feed.xml",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss version=\"2.0\"><channel><title>F</title>"
       "<item><title>Item one</title><link>http://x/1</link><description>First item</description>"
       "<pubDate>Sun, 10 Mar 2024 12:00:00 +0900</pubDate></item>"
       "<item><title>Item two</title><link>http://x/2</link><description>Second item</description>"
       "<pubDate>Mon, 11 Mar 2024 12:00:00 +0900</pubDate></item></channel></rss>\n"},
  };
  App().NifWebOption = "0\t0\t0\t0\t";
  App().rssOption = "0\t0\t0\t";
  w.Register("FTEST_board1", "no:", "/forum/FTEST/board1");
  w.Register("Feed", "RSS", "/feed.xml");
  w.OnlyUpdated();
  w.Patrol();

  const std::string board = w.Stored("FTEST_board1");
  // The thread text of the records, not the page.
  ExpectInOrder(board, {w.Url("/forum/FTEST/board1") + "\r\n\r\n", "1. Hello", "first body"});
  EXPECT_NE(board.find("second body"), std::string::npos);
  EXPECT_EQ(board.find("<!--"), std::string::npos);
  const std::string feed = w.Stored("Feed");
  ExpectInOrder(feed, {w.Url("/feed.xml") + "\r\n\r\n", J("■") + "Item", "http://x/", J("■") + "Item"});
  EXPECT_NE(feed.find("First item"), std::string::npos);
  EXPECT_EQ(w.Count("/forum/FTEST/top.go"), 1);
  EXPECT_EQ(w.Count("/forum/FTEST/board1"), 1);

  // Only updated pages: the same date on the top page keeps the board...
  fs::remove(w.fx.Path("USER/FTEST_board1.txt"));
  w.Fresh();
  w.OnlyUpdated();
  w.Patrol();
  EXPECT_EQ(w.Count("/forum/FTEST/top.go"), 2);
  EXPECT_EQ(w.Count("/forum/FTEST/board1"), 1);
  EXPECT_FALSE(fs::exists(w.fx.Path("USER/FTEST_board1.txt")));
  // ...a new one fetches it again and makes its document.
  w.pages["/forum/FTEST/top.go"] = ForumTop(d2);
  w.Fresh();
  w.OnlyUpdated();
  w.Patrol();
  EXPECT_EQ(w.Count("/forum/FTEST/board1"), 2);
  EXPECT_NE(w.Stored("FTEST_board1").find("second body"), std::string::npos);
}

// A feed's install date moves only with its document: a text that cannot be
// stored, a failed fetch and a feed cut short before its items leave it, and
// the next patrol gives the items once.
TEST(PatrolEndToEnd, FeedInstallDateMovesOnlyWithItsDocument) {
  PatrolWorld w;
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>F</title>";
  const std::string items =
      "<item><title>Item one</title><link>http://x/1</link><pubDate>Mon, 10 Jan 2011 12:00:00 +0900</pubDate></item>"
      "<item><title>Item two</title><link>http://x/2</link><pubDate>Tue, 11 Jan 2011 12:00:00 +0900</pubDate></item>";
  const std::string feed = head + items + "</channel></rss>\n";
  App().rssOption = "1\t0\t0\t";
  App().rssInstallDate = "2011/01/01 00:00:00";
  w.Register("Feed", "RSS", "/feed.xml");
  const std::string text = w.fx.Path("USER/Feed.txt");
  struct Step {
    const char* what;
    std::optional<std::string> page;  // none: 404
    bool textBlocked;
    const char* dateAfter;
  } steps[] = {
      {"the text cannot be stored", feed, true, "2011/01/01 00:00:00"},
      {"the fetch fails", std::nullopt, false, "2011/01/01 00:00:00"},
      {"cut short before the items", head, false, "2011/01/01 00:00:00"},
      {"made", feed, false, "2011/01/11 12:00:00"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.page) w.pages["/feed.xml"] = *step.page;
    else w.pages.erase("/feed.xml");
    fs::remove_all(text);
    if (step.textBlocked) fs::create_directories(text);  // a folder takes the text's place
    testing_support::ScriptedDialogs dialogs;
    if (step.textBlocked) dialogs.ExpectMessage("Feed.txtを保存できませんでした。");
    w.Fresh();
    w.Patrol();
    EXPECT_EQ(App().rssInstallDate, step.dateAfter);
  }
  const std::string stored = w.Stored("Feed");
  ExpectInOrder(stored, {J("■") + "Item one", J("■") + "Item two"});
  EXPECT_EQ(stored.find("Item one", stored.find("Item two")), std::string::npos);  // each once
}

// A feed cut off by its server (a generator that stopped halfway, with the
// page's date already sent) gives its whole items, and the next patrol,
// "only updated" pages though it is and the date the same, fetches it again
// and gives the items after the cut.
TEST(PatrolEndToEnd, FeedCutOffComesWholeNextTime) {
  PatrolWorld w;
  const std::string feed =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>F</title>"
      "<item><title>Item three</title><pubDate>Thu, 13 Jan 2011 12:00:00 +0900</pubDate></item>"
      "<item><title>Item two</title><pubDate>Wed, 12 Jan 2011 12:00:00 +0900</pubDate></item>"
      "<item><title>Item one</title><pubDate>Tue, 11 Jan 2011 12:00:00 +0900</pubDate></item>"
      "</channel></rss>\n";
  App().rssOption = "1\t0\t0\t";
  App().rssInstallDate = "2011/01/01 00:00:00";
  w.lastModified = "Thu, 13 Jan 2011 03:00:00 GMT";
  w.Register("Feed", "RSS", "/feed.xml");
  w.pages["/feed.xml"] = feed.substr(0, feed.find("<item><title>Item two"));
  w.OnlyUpdated();
  w.Patrol();
  const std::string first = w.Stored("Feed");
  EXPECT_NE(first.find("Item three"), std::string::npos);
  EXPECT_EQ(App().rssInstallDate, "2011/01/01 00:00:00");
  EXPECT_NE(ReadFile(w.fx.Path("ErrLog.txt")).find("Feed\r\n" + J("受信が途中で切れました") + "\r\n" + w.Url("/feed.xml")),
            std::string::npos);

  w.pages["/feed.xml"] = feed;
  w.Fresh();
  w.OnlyUpdated();
  w.Patrol();
  ExpectInOrder(w.Stored("Feed"), {"Item three", "Item two", "Item one"});
  EXPECT_EQ(App().rssInstallDate, "2011/01/13 12:00:00");
}

// An @nifty board page cut off inside a message (the server stopped
// halfway, the board's date on the top page already moved) leaves the
// board's since-date where it was and says so in ErrLog.txt; the next
// patrol, "only updated" pages and the same date though it is, fetches the
// board again and gives the messages after the cut.
TEST(PatrolEndToEnd, BoardPageCutOffComesWholeNextTime) {
  PatrolWorld w;
  const char* d1 = "2011年01月10日(月)    12時34分";
  const char* d2 = "2011年01月11日(火)    08時05分";
  const std::string board = Html(BoardMessage("3", "Third", d2, "third body") +
                                 BoardMessage("2", "Second", d1, "second body whole") +
                                 BoardMessage("1", "First", d1, "first body"));
  w.pages = {{"/forum/FTEST/top.go", ForumTop(d2)},
             {"/forum/FTEST/board1", board.substr(0, board.find("whole"))}};
  App().NifWebOption = "1\t0\t0\t0\t";
  App().NifWebInstallDate = "2011/01/01 00:00:00";
  w.Register("FTEST_board1", "no:", "/forum/FTEST/board1");
  w.OnlyUpdated();
  w.Patrol();
  EXPECT_NE(w.Stored("FTEST_board1").find("third body"), std::string::npos);
  EXPECT_EQ(App().NifWebInstallDate, "2011/01/01 00:00:00");
  EXPECT_NE(ReadFile(w.fx.Path("ErrLog.txt"))
                .find("FTEST_board1\r\n" + J("受信が途中で切れました") + "\r\n" + w.Url("/forum/FTEST/board1")),
            std::string::npos);

  w.pages["/forum/FTEST/board1"] = board;
  w.Fresh();
  w.OnlyUpdated();
  w.Patrol();
  EXPECT_EQ(w.Count("/forum/FTEST/board1"), 2);
  ExpectInOrder(w.Stored("FTEST_board1"), {"third body", "second body whole", "first body"});
  EXPECT_EQ(App().NifWebInstallDate, "2011/01/11 08:05:00");
}

// A "B" title goes through the real browser fetch; its page is formatted as
// HTML like any other.
TEST(PatrolEndToEnd, BrowserTitle) {
  const RealBrowserFetch browser;
  PatrolWorld w;
  w.pages = {{"/b.html", Html("seen by the browser")}};
  w.Register("Browsed", "B", "/b.html");
  w.Patrol();
  EXPECT_EQ(w.Count("/b.html"), 1);
  ExpectInOrder(w.Stored("Browsed"), {w.Url("/b.html") + "\r\n\r\n", "seen by the browser"});
}

// Browser titles whose addresses redirect into their folders: the links and
// frames of the page the browser saved are read from where it led, as for
// the HTTP fetch. Before, they were read from the address asked for, and the
// pages of the folder above were stored in their place.
TEST(PatrolEndToEnd, LinksAndFramesOfABrowserPageAreReadFromWhereItLed) {
  const RealBrowserFetch browser;
  PatrolWorld w;
  w.pages = {
      {"/news/", Html(A("a.html", "A"))},
      {"/news/a.html", Html("NEWS A")}, {"/a.html", Html("ROOT A")},
      {"/fs/", "<html><frameset cols=\"50%,50%\"><frame src=\"f.html\"><frame src=\"g.html\"></frameset></html>"},
      {"/fs/f.html", Html("FOLDER F")}, {"/f.html", Html("ROOT F")},
      {"/fs/g.html", Html("FOLDER G")}, {"/g.html", Html("ROOT G")},
  };
  w.redirects = {{"/news", "/news/"}, {"/fs", "/fs/"}};
  w.Register("News", "B", "/news", {{32, "1"}, {53, "1"}});
  w.Register("Frames", "B", "/fs");
  w.Patrol();
  ExpectInOrder(w.Stored("News"), {"A\r\n" + w.Url("/news/a.html"), "NEWS A"});
  ExpectInOrder(w.Stored("Frames"), {"FOLDER F", "FOLDER G"});
  for (const char* path : {"/a.html", "/f.html", "/g.html"}) EXPECT_EQ(w.Count(path), 0) << path;
}

// Browser titles that follow links to second-level pages: the chain of
// "next" pages is appended to its link page, and under the overwrite switch
// the page behind the link stands in for it. Before, a browser fetch left
// the fetch's error code as it was before the fetch, so no second-level link
// of a browser title was ever followed.
TEST(PatrolEndToEnd, SecondLevelLinksOfBrowserTitlesAreFollowed) {
  const RealBrowserFetch browser;
  PatrolWorld w;
  w.pages = {
      // A UTF-8 page: the browser saves it in Shift_JIS under its meta charset.
      {"/c/list.html", Html("<meta charset=\"utf-8\">" + A("l1.html", "記事一"))},
      {"/c/l1.html", Html("LINK PAGE" + A("l1b.html", "next"))},
      {"/c/l1b.html", Html("CHAIN B" + A("l1c.html", "next"))},
      {"/c/l1c.html", Html("CHAIN C")},
      {"/o/list.html", Html(A("l1.html", "L1"))},
      {"/o/l1.html", Html("SUMMARY" + A("full.html", "next"))},
      {"/o/full.html", Html("FULL TEXT")},
  };
  w.Register("Chain", "B", "/c/list.html", {{32, "1"}, {53, "1"}, {99, "next"}});
  w.Register("Overwrite", "B", "/o/list.html", {{32, "1"}, {53, "1"}, {99, "next"}, {101, "1"}});
  w.Patrol();
  ExpectInOrder(w.Stored("Chain"), {J("記事一") + "\r\n" + w.Url("/c/l1.html"), "LINK PAGE", "CHAIN B", "CHAIN C"});
  const std::string overwritten = w.Stored("Overwrite");
  ExpectInOrder(overwritten, {"L1\r\n" + w.Url("/o/l1.html"), "FULL TEXT"});
  EXPECT_EQ(overwritten.find("SUMMARY"), std::string::npos);
  for (const char* path : {"/c/l1.html", "/c/l1b.html", "/c/l1c.html", "/o/l1.html", "/o/full.html"})
    EXPECT_EQ(w.Count(path), 1) << path;
}

// A site that answers 500 to the program's own HTTP client, its title's
// address written with lower-case escapes: the title page, its link pages,
// a frame of a link page and a second-level page all come through the
// browser, each asked for once by each. Before, the browser named each page
// with upper-case escapes, which was taken for another document: every fetch
// waited for its time-out and the title made nothing.
TEST(PatrolEndToEnd, PagesAnswering500ComeThroughTheBrowserWithTheirLinks) {
  const RealBrowserFetch browser;
  PatrolWorld w;
  ResetSites();  // no community site here: its pages are saved on any document
  w.refuseClient = true;
  w.pages = {
      {"/表/list.html", Html(A("l1.html", "L1") + A("l2.html", "L2"))},
      {"/表/l1.html", Html("LINK ONE" + A("l1b.html", "next"))},
      {"/表/l1b.html", Html("CHAIN B")},
      {"/表/l2.html", "<html><frameset cols=\"50%,50%\"><frame src=\"f.html\"></frameset></html>"},
      {"/表/f.html", Html("FRAME F")},
  };
  w.Register("Busy", "1", "/%e8%a1%a8/list.html", {{32, "1"}, {53, "1"}, {99, "next"}});
  w.Patrol();
  ExpectInOrder(w.Stored("Busy"), {w.Url("/%e8%a1%a8/list.html") + "\r\n\r\n",
                                   "L1\r\n" + w.Url("/%e8%a1%a8/l1.html"), "LINK ONE", "CHAIN B",
                                   "L2\r\n" + w.Url("/%e8%a1%a8/l2.html"), "FRAME F"});
  for (const char* path : {"/表/list.html", "/表/l1.html", "/表/l1b.html", "/表/l2.html"})
    EXPECT_EQ(w.Count(path), 2) << path;
  EXPECT_EQ(w.Count("/表/f.html"), 3);  // the browser also loads it inside its frameset
}

// A title with a web option whose site answers 500 to the program's own
// client: the browser fetches the page with the option. Before, it went to
// the address without the option and the document held that other page.
TEST(PatrolEndToEnd, APageAnswering500ComesThroughTheBrowserWithItsWebOption) {
  const RealBrowserFetch browser;
  PatrolWorld w;
  ResetSites();
  w.refuseClient = true;
  w.pages = {{"/list.html", Html("EVERY CATEGORY")}, {"/list.html?cat=3", Html("CATEGORY THREE")}};
  w.Register("Cat", "1", "/list.html", {{62, "?cat=3"}});
  w.Patrol();
  const std::string stored = w.Stored("Cat");
  EXPECT_NE(stored.find("CATEGORY THREE"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("EVERY CATEGORY"), std::string::npos) << stored;
}

// What the browser route would store for url: the loopback server's page,
// written to out when it answers 200.
void FetchFromLoopback(const std::string& url, const std::string& out) {
  httplib::Client client("127.0.0.1", std::stoi(url.substr(url.rfind(':') + 1)));
  const std::string target = url.substr(url.find('/', url.find("//") + 2));
  if (auto res = client.Get(target); res && res->status == 200) testing_support::WriteFile(out, res->body);
}

// A folomy title: its topic list through the browser route (a stand-in that
// fetches from the loopback server and notes the login it was given), the
// topics read whole ("&all=1") and handed to the topic reader.
TEST(PatrolEndToEnd, FolomyTitleWithItsTopics) {
  PatrolWorld w;
  std::vector<std::string> logins;
  SetFetchByBrowserHook([&](WebFetcher&, const std::string& url, const std::string&, const std::string& out,
                            const std::string& id, const std::string&) {
    logins.push_back(id);
    FetchFromLoopback(url, out);
    return 0;
  });
  std::vector<std::string> readerUrls;
  Readers().folomy = [&](const std::string& path, const std::string& title, const std::string& url) {
    readerUrls.push_back(url);
    const std::string page = ReadFile(path);
    if (page.empty()) return false;
    const std::string body = page.substr(page.find("TOPIC"), 7);
    boards_test::FillList({{"0", "2008/02/01 10:00:00", "", title, "", {body + " opening"}, url},
                           {"1", "2008/02/02 10:00:00", "0", "Re", "", {body + " comment"}, url}},
                          title);
    return true;
  };
  const std::string list = "/heart/?m=pc&a=page_c_topic_list&target_c_commu_id=5";
  const std::string topic = "/heart/?m=pc&a=page_c_topic&target_c_commu_topic_id=";
  w.pages = {{list, Html(A("{U}/heart/?m=pc&amp;a=page_c_topic&amp;target_c_commu_topic_id=1", "First") +
                         A("{U}/heart/?m=pc&amp;a=page_c_topic&amp;target_c_commu_topic_id=2", "Second"))},
             {topic + "1&all=1", Html("TOPIC-1")},
             {topic + "2&all=1", Html("TOPIC-2")}};
  App().folomyOption = "0\t0\t0\t0\t0\t0\t1\t0\t0\t";
  App().folomyInstallDate = "2008/01/01 00:00:00";
  w.Register("FoloClub", "folomy", list, {{32, "1"}, {60, "member"}});
  w.Patrol();
  SetFetchByBrowserHook({});
  Readers() = {};

  EXPECT_EQ(w.Count(topic + "1&all=1"), 1);
  EXPECT_EQ(w.Count(topic + "2&all=1"), 1);
  EXPECT_EQ(readerUrls, std::vector<std::string>({w.Url(topic + "1&all=1"), w.Url(topic + "2&all=1")}));
  EXPECT_EQ(logins, std::vector<std::string>(3, "member"));
  ASSERT_EQ(StandInDocListRows().size(), 1u);
  const std::string text = w.Stored("FoloClub");
  ExpectInOrder(text, {w.Url(list) + "\r\n\r\n"});
  for (const char* part : {"TOPIC-1 opening", "TOPIC-1 comment", "TOPIC-2 opening", "TOPIC-2 comment"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_EQ(App().folomyInstallDate, "2008/02/02 10:00:00");
}

// A folomy topic whose page does not come (the site answers 404) while a
// newer topic does: the install date stays, and the next patrol, with the
// page back, brings the failed topic's messages. Before, the newer topic
// carried the date past them and they never came.
TEST(PatrolEndToEnd, AFolomyTopicThatFailedComesAtTheNextPatrol) {
  PatrolWorld w;
  SetFetchByBrowserHook([&](WebFetcher&, const std::string& url, const std::string&, const std::string& out,
                            const std::string&, const std::string&) {
    FetchFromLoopback(url, out);
    return 0;
  });
  Readers().folomy = [&](const std::string& path, const std::string& title, const std::string& url) {
    const std::string page = ReadFile(path);
    if (page.empty()) return false;
    const std::string body = page.substr(page.find("TOPIC"), 7);
    const std::string day = body == "TOPIC-1" ? "2008/02/01" : "2008/02/05";
    boards_test::FillList({{"0", day + " 10:00:00", "", title, "", {body + " opening"}, url},
                           {"1", day + " 11:00:00", "0", "Re", "", {body + " comment"}, url}},
                          title);
    return true;
  };
  const std::string list = "/heart/?m=pc&a=page_c_topic_list&target_c_commu_id=5";
  const std::string topic = "/heart/?m=pc&a=page_c_topic&target_c_commu_topic_id=";
  w.pages = {{list, Html(A("{U}/heart/?m=pc&amp;a=page_c_topic&amp;target_c_commu_topic_id=1", "First") +
                         A("{U}/heart/?m=pc&amp;a=page_c_topic&amp;target_c_commu_topic_id=2", "Second"))},
             {topic + "2&all=1", Html("TOPIC-2")}};
  App().folomyOption = "1\t0\t0\t0\t0\t0\t0\t0\t0\t";
  App().folomyInstallDate = "2008/01/15 00:00:00";
  w.Register("FoloClub", "folomy", list, {{32, "1"}});
  w.Patrol();
  EXPECT_EQ(w.Count(topic + "1&all=1"), 1);
  EXPECT_NE(w.Stored("FoloClub").find("TOPIC-2 comment"), std::string::npos);
  EXPECT_EQ(App().folomyInstallDate, "2008/01/15 00:00:00");

  w.pages[topic + "1&all=1"] = Html("TOPIC-1");
  w.Fresh();
  w.Patrol();
  SetFetchByBrowserHook({});
  Readers() = {};
  const std::string text = w.Stored("FoloClub");
  for (const char* part : {"TOPIC-1 opening", "TOPIC-1 comment"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  EXPECT_EQ(App().folomyInstallDate, "2008/02/05 11:00:00");
}

}  // namespace

// Link addresses whose page-file names come out the same once the characters
// a file name cannot hold are taken out ("/2008/1/12.html" and
// "/2008/11/2.html"), or once the name is cut to its longest: each section
// holds its own page, and a page that failed takes no other link's page.
TEST(PatrolEndToEnd, LinksWhosePageFileNamesMeetKeepTheirOwnPages) {
  PatrolWorld w;
  const std::string longName = std::string(300, 'q') + ".html";
  w.pages = {
      {"/news/index.html", Html(A("2008/1/12.html", "Jan") + A("2008/11/2.html", "Nov") + A(longName + "?id=1", "L1") +
                                A(longName + "?id=2", "L2") + A("a b.html", "Gone") + A("ab.html", "AB"))},
      {"/news/2008/1/12.html", Html("JANUARY TWELVE")},
      {"/news/2008/11/2.html", Html("NOVEMBER TWO")},
      {"/news/" + longName + "?id=1", Html("LONG ONE")},
      {"/news/" + longName + "?id=2", Html("LONG TWO")},
      {"/news/ab.html", Html("PAGE AB")},
  };
  w.Register("News", "1", "/news/index.html", {{32, "1"}});
  w.Patrol();
  const std::string doc = w.Stored("News");
  for (const char* text : {"JANUARY TWELVE", "NOVEMBER TWO", "LONG ONE", "LONG TWO", "PAGE AB"}) {
    std::size_t n = 0;
    for (std::size_t at = doc.find(text); at != std::string::npos; at = doc.find(text, at + 1)) ++n;
    EXPECT_EQ(n, 1u) << text << "\n" << doc;
  }
  ExpectInOrder(doc, {"JANUARY TWELVE", "NOVEMBER TWO", "LONG ONE", "LONG TWO", "PAGE AB"});
}

// A title whose address redirects into a folder (as a server does for a
// folder named without its "/"), and a link page moved to another folder:
// their links and frames are read from where the redirects led, as a browser
// reads them.
TEST(PatrolEndToEnd, LinksAndFramesOfARedirectedPageAreReadFromWhereItLed) {
  PatrolWorld w;
  w.pages = {
      {"/news/", Html(A("a.html", "A") + A("moved.html", "M") + "<FRAME src=\"f.html\">")},
      {"/news/a.html", Html("NEWS A")}, {"/a.html", Html("ROOT A")},
      {"/news/f.html", Html("NEWS F")}, {"/f.html", Html("ROOT F")},
      // Its "next" link is the page itself, where the redirect led.
      {"/arch/m.html", Html("ARCH M<FRAME src=\"mf.html\">" + A("m.html", "next"))},
      {"/arch/mf.html", Html("ARCH MF")}, {"/news/mf.html", Html("NEWS MF")},
  };
  w.redirects = {{"/news", "/news/"}, {"/news/moved.html", "/arch/m.html"}};
  w.Register("News", "1", "/news", {{32, "1"}, {53, "1"}, {99, "next"}});
  w.Patrol();
  const std::string doc = w.Stored("News");
  ExpectInOrder(doc, {"NEWS F", "A\r\n" + w.Url("/news/a.html"), "NEWS A", "M\r\n" + w.Url("/news/moved.html"),
                      "ARCH M", "ARCH MF"});
  for (const char* wrong : {"ROOT A", "ROOT F", "NEWS MF"}) EXPECT_EQ(doc.find(wrong), std::string::npos) << wrong;
  for (const char* path : {"/a.html", "/f.html", "/news/mf.html"}) EXPECT_EQ(w.Count(path), 0) << path;
  EXPECT_EQ(w.Count("/arch/m.html"), 1);
  EXPECT_EQ(doc.find("ARCH M", doc.find("ARCH M") + 1), doc.find("ARCH MF")) << doc;  // the page once
}

// Pages in the Japanese codes that the converter has to tell apart by their
// bytes: an EUC-JP page with JIS X 0212 characters (SS3), and a short UTF-8
// page whose only kanji include one of the IBM extension. Each comes over as
// its text, the characters Shift_JIS holds kept (髙, 德) and the others (ü)
// read "?"; before, each was read as Shift_JIS and stored garbled throughout.
TEST(PatrolEndToEnd, EucJpWithJisX0212AndShortUtf8PagesComeOverAsTheirText) {
  PatrolWorld w;
  const std::string euc = platform::ConvertEncoding("髙橋さんとMüllerさんの日本語の文章です。", "UTF-8", "EUC-JP-MS");
  ASSERT_NE(euc.find("\x8F\xF4\xFB"), std::string::npos);  // 髙 by SS3
  w.pages = {
      {"/euc.html", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\"></head>"
                    "<body><p>" + euc + "</p></body></html>\n"},
      {"/utf8.html", "<html><head><meta charset=\"utf-8\"></head><body><p>德川家康の話</p></body></html>\n"},
  };
  w.Register("Euc", "1", "/euc.html");
  w.Register("Utf8", "1", "/utf8.html");
  w.Patrol();
  EXPECT_NE(w.Stored("Euc").find(platform::Utf8ToSjis("髙橋さんとM?llerさんの日本語の文章です。")), std::string::npos)
      << w.Stored("Euc");
  EXPECT_NE(w.Stored("Utf8").find(platform::Utf8ToSjis("德川家康の話")), std::string::npos) << w.Stored("Utf8");
}

// Pages whose head names other charsets beside their own (for a style sheet,
// or in an old declaration left in a comment), and a UTF-8 page
// that spells its charset "utf8": each comes over as its text. Before, the
// first two were read as Shift_JIS and the last was not converted at all,
// and every Japanese character of their documents was garbled.
TEST(PatrolEndToEnd, PagesAreReadInTheCharsetTheirMetaTagNames) {
  PatrolWorld w;
  const std::string text = "日本語の記事です。";
  const std::string euc = platform::ConvertEncoding(text, "UTF-8", "EUC-JP-MS");
  w.pages = {
      {"/style.html", "<html><head><meta charset=\"UTF-8\"><title>t</title>"
                      "<link rel=\"stylesheet\" href=\"site.css\" charset=\"Shift_JIS\">"
                      "</head><body><p>" + text + "</p></body></html>\n"},
      {"/comment.html", "<html><head><!-- <meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"> -->"
                        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">"
                        "</head><body><p>" + euc + "</p></body></html>\n"},
      {"/utf8.html", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf8\"></head>"
                     "<body><p>" + text + "</p></body></html>\n"},
  };
  w.Register("Style", "1", "/style.html");
  w.Register("Comment", "1", "/comment.html");
  w.Register("Utf8", "1", "/utf8.html");
  w.Patrol();
  for (const char* title : {"Style", "Comment", "Utf8"})
    EXPECT_NE(w.Stored(title).find(platform::Utf8ToSjis(text)), std::string::npos) << title << ": " << w.Stored(title);
}

// Under "自動" a page's byte order mark decides its code before its meta
// tag: a UTF-8 page whose meta tag still names Shift_JIS (a site converted
// with its head left as it was), as a title's page and as a link page, and
// pages in UTF-16 with the mark (both byte orders) or opening with "<" and
// a NUL byte, whose meta tag names UTF-16, and a feed in UTF-16. A title whose code is set by hand
// is read as it says. Before, the UTF-8 title page was left as it came, every
// character garbled, a link page lost its mark when cut to its HTML part and
// was left to the code guess ("Caf辿" for "Café"), and the UTF-16 pages
// and feed were cut at their first NUL byte: no document, and no word why.
TEST(PatrolEndToEnd, AByteOrderMarkDecidesThePageCodeUnderAuto) {
  PatrolWorld w;
  const std::string text = "日本語の記事です。";
  const std::string sjisHead =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>";
  const std::string marked = "\xEF\xBB\xBF" + sjisHead + "<body><p>" + text + "</p></body></html>\n";
  const std::string utf16 = "<html><head><meta charset=\"utf-16\"></head><body><p>" + text + "</p></body></html>\n";
  w.pages = {
      {"/marked.html", marked},
      {"/list.html", sjisHead + "<body>" + A("linked.html", "LINK") + "</body></html>\n"},
      // A link page whose only letter past ASCII is an accented one, which
      // the code guess took for half of an EUC-JP character.
      {"/linked.html", "\xEF\xBB\xBF" + sjisHead + "<body><p>Caf\xC3\xA9 au lait</p></body></html>\n"},
      {"/le.html", "\xFF\xFE" + platform::ConvertEncoding(utf16, "UTF-8", "UTF-16LE")},
      {"/be.html", "\xFE\xFF" + platform::ConvertEncoding(utf16, "UTF-8", "UTF-16BE")},
      {"/bare.html", platform::ConvertEncoding(utf16, "UTF-8", "UTF-16LE")},
      {"/feed.xml", "\xFF\xFE" + platform::ConvertEncoding(
                                     "<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss version=\"2.0\"><channel>"
                                     "<title>F</title><item><title>" + text + "</title><link>http://x/1</link>"
                                     "<pubDate>Sun, 10 Mar 2024 12:00:00 +0900</pubDate></item></channel></rss>\n",
                                     "UTF-8", "UTF-16LE")},
  };
  App().rssOption = "0\t0\t0\t";
  w.Register("Marked", "1", "/marked.html", {{59, J("自動")}});
  w.Register("Linked", "1", "/list.html", {{32, "1"}});
  w.Register("Le", "1", "/le.html");
  w.Register("Be", "1", "/be.html");
  w.Register("Bare", "1", "/bare.html");
  w.Register("ByHand", "1", "/marked.html", {{59, "shift_jis"}});
  w.Register("Feed", "RSS", "/feed.xml");
  w.Patrol();
  const std::string sjis = platform::Utf8ToSjis(text);
  for (const char* title : {"Marked", "Le", "Be", "Bare", "Feed"})
    EXPECT_NE(w.Stored(title).find(sjis), std::string::npos) << title << ": " << w.Stored(title);
  ExpectInOrder(w.Stored("Linked"), {"LINK", "Caf? au lait"});
  ASSERT_FALSE(w.Stored("ByHand").empty());
  EXPECT_EQ(w.Stored("ByHand").find(sjis), std::string::npos) << w.Stored("ByHand");
}

// UTF-8 pages whose head names another code where browsers do not take it:
// a meta tag naming UTF-16 or "unicode" (a page saved as UTF-8 by a tool that
// kept its head), read as UTF-8 as browsers read it, and a Shift_JIS
// declaration left inside a comment with no other, passed by as browsers
// pass it, and EUC-JP and ISO-2022-JP under other names pages spell them
// with. The names pages spell Shift_JIS with still leave a Shift_JIS page as
// it is. Before, all but those were left unconverted or read as Shift_JIS,
// every character garbled.
TEST(PatrolEndToEnd, HeadsNamingUtf16OrACommentedCodeDoNotGarbleUtf8Pages) {
  PatrolWorld w;
  const std::string text = "日本語の記事です。";
  const auto page = [&](const std::string& head, const std::string& body) {
    return "<html><head>" + head + "</head><body><p>" + body + "</p></body></html>\n";
  };
  w.pages = {
      {"/utf16.html", page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\">", text)},
      {"/unicode.html", page("<meta charset=\"unicode\">", text)},
      {"/comment.html", page("<!-- <meta charset=\"Shift_JIS\"> --><title>t</title>", text)},
  };
  // Other spellings of EUC-JP and ISO-2022-JP.
  const std::string euc = platform::ConvertEncoding(text, "UTF-8", "EUC-JP-MS");
  const std::vector<std::pair<std::string, std::string>> named = {
      {"euc_jp", euc}, {"eucJP", euc}, {"csEUCPkdFmtJapanese", euc},
      {"csISO2022JP", platform::ConvertEncoding(text, "UTF-8", "ISO-2022-JP")}};
  for (std::size_t k = 0; k < named.size(); ++k)
    w.pages["/named" + std::to_string(k) + ".html"] = page("<meta charset=\"" + named[k].first + "\">", named[k].second);
  const std::vector<std::string> sjisNames = {"x-sjis", "windows-31j", "cp932", "shift-jis", "MS_Kanji",
                                              "csShiftJIS", "\"Shift_JIS\""};
  for (std::size_t k = 0; k < sjisNames.size(); ++k)
    w.pages["/sjis" + std::to_string(k) + ".html"] =
        page("<meta http-equiv=\"Content-Type\" content='text/html; charset=" + sjisNames[k] + "'>",
             J(text.c_str()));
  w.Register("Utf16", "1", "/utf16.html");
  w.Register("Unicode", "1", "/unicode.html");
  w.Register("Comment", "1", "/comment.html");
  for (std::size_t k = 0; k < sjisNames.size(); ++k)
    w.Register("Sjis" + std::to_string(k), "1", "/sjis" + std::to_string(k) + ".html");
  for (std::size_t k = 0; k < named.size(); ++k)
    w.Register("Named" + std::to_string(k), "1", "/named" + std::to_string(k) + ".html");
  w.Patrol();
  const std::string sjis = platform::Utf8ToSjis(text);
  for (const char* title : {"Utf16", "Unicode", "Comment"})
    EXPECT_NE(w.Stored(title).find(sjis), std::string::npos) << title << ": " << w.Stored(title);
  for (std::size_t k = 0; k < sjisNames.size(); ++k)
    EXPECT_NE(w.Stored("Sjis" + std::to_string(k)).find(sjis), std::string::npos) << sjisNames[k];
  for (std::size_t k = 0; k < named.size(); ++k)
    EXPECT_NE(w.Stored("Named" + std::to_string(k)).find(sjis), std::string::npos) << named[k].first;
}

// @nifty board pages that name EUC-JP or UTF-8 as their charset: the thread
// text comes over in Shift_JIS (titles, dates and bodies, "ソ" and "表" with
// their '\' trail bytes too), as a Shift_JIS page is read, whether it names
// no charset or, saved by the browser, still names its own. Before, such
// pages were read as Shift_JIS and every message was garbled.
TEST(PatrolEndToEnd, BoardPagesInEucJpAndUtf8ComeOverAsTheirText) {
  PatrolWorld w;
  const char* d1 = "2024年03月10日(日)    12時34分";
  const std::string message = "<!-- NO B -->1<!-- NO E --><!-- PNO=  --><!-- TI B -->題名ソ<!-- TI E -->"
                              "<!-- NN B -->名前<!-- NN E --><!-- DAT B -->2024年03月10日(日)    12時34分"
                              "<!-- DAT E --><!-- CON B -->本文ソ表&amp;ｶﾅ<!-- CON E -->";
  const auto page = [&](const std::string& charset, const std::string& body) {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset +
           "\"></head><body>" + body + "</body></html>\n";
  };
  w.pages = {
      {"/forum/FTEST/top.go", ForumTop(d1)},
      {"/forum/FTEST/utf", page("UTF-8", message)},
      {"/forum/FTEST/euc", page("EUC-JP", platform::ConvertEncoding(message, "UTF-8", "EUC-JP-MS"))},
      {"/forum/FTEST/sjis", Html(J(message.c_str()))},
      // as the hidden browser saves a member board: in Shift_JIS, the page's
      // own charset left in its head
      {"/forum/FTEST/saved", page("EUC-JP", J(message.c_str()))},
  };
  App().NifWebOption = "0\t0\t0\t0\t";
  for (const char* name : {"utf", "euc", "sjis", "saved"})
    w.Register(std::string("FTEST_") + name, "no:", std::string("/forum/FTEST/") + name);
  w.Patrol();
  for (const char* name : {"utf", "euc", "sjis", "saved"})
    ExpectInOrder(w.Stored(std::string("FTEST_") + name), {J("1. 題名ソ"), J(d1), J("名前"), J("本文ソ表&カナ")});

  // A top page in UTF-8 gives its boards' dates too: with only updated pages,
  // a board whose date stayed is not fetched again.
  w.pages["/forum/FTEST/top.go"] = page("UTF-8", "<!-- ↓リンクタグ↓ --><a href=\"{U}/forum/FTEST/utf\">B</a><!-- DAT B -->" +
                                                    std::string(d1) + "<!-- DAT E -->");
  for (int run = 0; run < 2; ++run) {
    w.Fresh();
    w.OnlyUpdated();
    w.Patrol();
  }
  EXPECT_EQ(w.Count("/forum/FTEST/utf"), 2);
}

// A mixi community and a folomy topic patrolled through the real browser: the engine writes the
// pages it saves with its tags in small letters and every value quoted, and
// the topic's messages still make the document. Before, no marker of the
// topic reader matched such a page and every topic gave "no message".
TEST(PatrolEndToEnd, MixiTopicsSavedByTheBrowserMakeTheirMessages) {
  const RealBrowserFetch browser;
  PatrolWorld w;
  const std::string head = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
                           "</head><body>\n";
  w.pages = {
      {"/list_bbs.pl", Html(A("view_bbs.pl?id=7&comm_id=1", J("話題")))},
      {"/view_bbs.pl", head + J("<DL>\n"
                                "<DT class=\"bbsTitle clearfix\"><SPAN class=date>2007年04月07日 12:34</SPAN>"
                                "<SPAN class=title>話題ソ表</SPAN></DT>\n"
                                "<DT><A href=\"show_friend.pl?id=5\">太郎</A></DT>\n"
                                "<DD>最初の<WBR>本文</DD>\n"
                                "<DT class=\"commentDate clearfix\"><SPAN class=senderId>1</SPAN>"
                                "<SPAN class=date>2007年04月07日 13:00</SPAN></DT>\n"
                                "<DT><A href=\"show_friend.pl?id=6\">次郎</A></DT>\n"
                                "<DD>コメントです</DD>\n"
                                "</DL>\n</body></html>\n")},
  };
  // A folomy topic: its date and member lines are read by their places.
  const std::string list = "/heart/?m=pc&a=page_c_topic_list&target_c_commu_id=5";
  const std::string topic = "/heart/?m=pc&a=page_c_topic_detail&target_c_commu_topic_id=9&all=1";
  w.pages[list] = Html(A("{U}/heart/?m=pc&amp;a=page_c_topic_detail&amp;target_c_commu_topic_id=9", J("集い")));
  w.pages[topic] =
      head + J("<DIV class=padding_s>2007年04月07日(土)12:34</DIV>\n"
               "<DIV class=padding_s>&nbsp;<A href=\"./?m=pc&amp;a=page_f_home&amp;target_c_member_id=11\">花子</A>"
               "</DIV>\n"
               "<DIV class=\"padding_s lh_120\">最初の話</DIV>\n"
               "<DIV class=padding_s><SPAN class=b_b>12</SPAN>X<A href=\"x.html\">コメント題</A></DIV>\n"
               "<DIV class=padding_s>2007年04月08日(日)09:00</DIV>\n"
               "<DIV class=padding_s>&nbsp;<A href=\"./?m=pc&amp;a=page_f_home&amp;target_c_member_id=12\">次郎</A>"
               "</DIV>\n"
               "<DIV class=\"padding_s lh_150\">返事です</DIV>\n</body></html>\n");
  App().mixiOption = "0\t0\t0\t0\t0\t0\t0\t0\t0\t";  // every message, no login
  App().folomyOption = App().mixiOption;
  App().SeikeiList.Add(MixiTitleLine(MixiPage::Community, "MixiClub", "1", "", "", platform::Now()));
  App().SeikeiList.Add(FolomyTitleLine("FoloClub", "5", platform::Now()));
  w.Patrol();
  EXPECT_EQ(w.Count("/view_bbs.pl"), 1);
  ExpectInOrder(w.Stored("MixiClub"),
                {J("【TOP】話題ソ表"), J("太郎"), J("最初の本文"), J("1. 次郎"), J("コメントです")});
  EXPECT_EQ(w.Count(topic), 1);
  ExpectInOrder(w.Stored("FoloClub"), {J("0. 集い"), J("2007年04月07日12:34"), J("花子"), J("最初の話"), J("12. コメント題"),
                                       J("2007年04月08日09:00"), J("次郎"), J("返事です")});
}

// A title whose address redirects (here a folder named without its "/"):
// an offline run reads the stored page's links from where the redirect led,
// as the run that fetched it did, and so finds their stored pages. Before,
// they were read against the address asked for, and the document made
// offline lost every link section.
TEST(PatrolEndToEnd, AnOfflineRunReadsTheLinksOfARedirectedPageFromWhereItLed) {
  PatrolWorld w;
  w.pages = {{"/news/", Html(A("a.html", "A") + A("b.html", "B"))},
             {"/news/a.html", Html("NEWS A")},
             {"/news/b.html", Html("NEWS B")},
             {"/plain/", Html(A("c.html", "C"))},
             {"/plain/c.html", Html("PLAIN C")}};
  w.redirects = {{"/news", "/news/"}};
  w.Register("News", "1", "/news", {{32, "1"}, {53, "1"}});
  w.Register("Plain", "1", "/plain/", {{32, "1"}, {53, "1"}});
  w.Patrol();
  const std::vector<std::string> news = {w.Url("/news") + "\r\n\r\n", "A\r\n" + w.Url("/news/a.html"), "NEWS A",
                                         "B\r\n" + w.Url("/news/b.html"), "NEWS B"};
  const std::vector<std::string> plain = {"C\r\n" + w.Url("/plain/c.html"), "PLAIN C"};
  ExpectInOrder(w.Stored("News"), news);
  ExpectInOrder(w.Stored("Plain"), plain);
  for (const char* title : {"USER/News.txt", "USER/Plain.txt"}) fs::remove(w.fx.Path(title));

  w.Fresh();
  w.Offline();
  w.Patrol();
  ExpectInOrder(w.Stored("News"), news);
  ExpectInOrder(w.Stored("Plain"), plain);
  EXPECT_EQ(w.Count("/news/a.html"), 1);
  EXPECT_EQ(w.Count("/news"), 1);

  // Its address changed since: the stored page is read against the new one.
  std::string& record = App().SeikeiList[0];
  record = SetAnsiStrItem(record, w.Url("/other/"), '\t', 31);
  fs::remove(w.fx.Path("USER/News.txt"));
  w.Fresh();
  w.Offline();
  w.Patrol();
  EXPECT_EQ(w.Stored("News").find("NEWS A"), std::string::npos);
}
