// Web patrols started from the main window's menu against a loopback server:
// the patrol dialog opens, every title is chosen and the run button pressed;
// the documents are read from the user folder.
#include <gtest/gtest.h>

#include <QPushButton>
#include <map>
#include <mutex>

#include "core/SiteHosts.h"
#include "tests/docbuild/InstallFixture.h"
#include "patrol/WebFetch.h"
#include "platform/DiskName.h"
#include "tests/app/gui/UserFlowsFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/net/TestServers.h"

using testing_support::ReadFile;

namespace {

class WebPatrolFlow : public UserFlows {
 protected:
  void SetUp() override {
    UserFlows::SetUp();
    SetDefaultFetchPause([](TDateTime) {});
    srv_.server().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++asked_[req.target];
      auto p = pages_.find(req.target);
      if (p == pages_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(p->second, "text/html");
    });
    srv_.Start();
    PointSitesAt("127.0.0.1:" + std::to_string(srv_.port()));
  }
  void TearDown() override {
    srv_.Stop();
    ResetSites();
    SetDefaultFetchPause({});
    UserFlows::TearDown();
  }
  void Serve(const std::string& target, const std::string& body) { pages_[target] = body; }
  int Asked(const std::string& target) {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_[target];
  }
  // A web title that follows its links, with the section headings of saveMode.
  void Register(const std::string& name, const std::string& path, const std::string& saveMode) {
    std::string rec = MakeTitle(name, {{30, "1"}, {31, srv_.Url(path)}, {32, "1"}, {53, saveMode}});
    for (int day = 40; day <= 46; ++day) rec = SetAnsiStrItem(rec, "1", '\t', day);
    App().SeikeiList.Add(rec);
  }
  // The web patrol from its menu command, every title checked.
  void PatrolAll() {
    ModalDialogRunner() = [](QDialog& dialog) {
      dialog.show();
      dialog.findChild<QPushButton*>("Button2")->click();  // すべて選択
      dialog.findChild<QPushButton*>("Button1")->click();  // 実行
    };
    Trigger("WebW1");
    ModalDialogRunner() = nullptr;
  }
  std::string Document(const std::string& name) const {
    return ReadFile(WorkFile("USER/" + platform::DiskFileName(name, ".txt")));
  }
  std::string Url(const std::string& path) const { return srv_.Url(path); }

 private:
  testing_support::TestHttpServer srv_;
  std::mutex mutex_;
  std::map<std::string, std::string> pages_;
  std::map<std::string, int> asked_;
};

std::string Html(const std::string& head, const std::string& body) {
  return "<html><head>" + head + "</head><body>" + body + "</body></html>\n";
}
std::string A(const std::string& href, const std::string& text) {
  return "<a href=\"" + href + "\">" + text + "</a>\n";
}

// A CGI frameset that names its frames by query, and a menu frame whose link
// text holds a TAB reference: the frames come from the frameset's own page
// (before, from its folder: "/f/?mode=menu"), and each link section keeps its
// own text (before, the link after the TAB took the text of the one before).
TEST_F(WebPatrolFlow, QueryFramesAndLinkTextsWithATab) {
  Serve("/f/index.cgi", Html("", "<FRAMESET cols=2><FRAME src=\"?mode=menu\"><FRAME src=\"?mode=main\"></FRAMESET>"));
  Serve("/f/index.cgi?mode=menu",
        Html("", "MENU FRAME" + A("a.html", "Art&#9;one") + A("b.html", "Art two")));
  Serve("/f/index.cgi?mode=main", Html("", "MAIN FRAME"));
  Serve("/f/?mode=menu", Html("", "FOLDER MENU"));
  Serve("/f/?mode=main", Html("", "FOLDER MAIN"));
  Serve("/f/a.html", Html("", "ARTICLE ONE"));
  Serve("/f/b.html", Html("", "ARTICLE TWO"));
  testing_support::ScriptedDialogs dialogs;
  Start();
  Register("Frames", "/f/index.cgi", "1");
  PatrolAll();
  const std::string doc = Document("Frames");
  const std::string rule(30, '=');
  for (const std::string& part : {std::string("MENU FRAME"), std::string("MAIN FRAME"),
                                  rule + "\r\nArtone\r\n" + Url("/f/a.html") + "\r\n\r\nARTICLE ONE",
                                  rule + "\r\nArt two\r\n" + Url("/f/b.html") + "\r\n\r\nARTICLE TWO"})
    EXPECT_NE(doc.find(part), std::string::npos) << part << "\n" << doc;
  EXPECT_EQ(doc.find("FOLDER"), std::string::npos) << doc;
  EXPECT_EQ(Asked("/f/?mode=menu"), 0);
  EXPECT_EQ(Asked("/f/index.cgi?mode=menu"), 1);
  Close();
}

// Link pages whose TITLE is written over several lines, with references:
// each section heading, and its index entry, is the whole title.
TEST_F(WebPatrolFlow, PageTitlesOverSeveralLinesMakeWholeHeadings) {
  Serve("/t/top.html", Html("", "TOP" + A("n.html", "N") + A("m.html", "M")));
  Serve("/t/n.html", Html("<title>\r\n\tNews &amp; Notes\r\n</title>", "NEWS TEXT"));
  Serve("/t/m.html", Html("<title>" + J("お知らせ") + "</title>", "NOTICE TEXT"));
  testing_support::ScriptedDialogs dialogs;
  Start();
  Register("Titled", "/t/top.html", "2");
  PatrolAll();
  const std::string doc = Document("Titled");
  const std::string rule(30, '=');
  EXPECT_TRUE(doc.starts_with("#!Quarn index 3\r\n")) << doc;
  for (const std::string& part :
       {std::string(":News & Notes\r\n"), std::string(":") + J("お知らせ") + "\r\n",
        rule + "\r\nNews & Notes\r\n" + Url("/t/n.html") + "\r\n\r\n",
        rule + "\r\n" + J("お知らせ") + "\r\n" + Url("/t/m.html") + "\r\n\r\n"})
    EXPECT_NE(doc.find(part), std::string::npos) << part << "\n" << platform::SjisToUtf8(doc);
  EXPECT_EQ(doc.find("NoTitle"), std::string::npos) << doc;
  EXPECT_EQ(doc.find("&amp;"), std::string::npos) << doc;
  Close();
}

}  // namespace
