// The page existence check from the main window's debug menu, against a
// loopback server, with scripted questions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>

#include "app/Wiring.h"
#include "core/AppState.h"
#include "core/MainForm.h"
#include "core/SiteHosts.h"
#include "core/Status.h"
#include "patrol/WebFetch.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "tests/support/net/TestServers.h"

using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TestHttpServer;
using testing_support::WriteFile;

namespace {

// A template line: "Seikei=" name, fields 2..30 empty, 31 the address, 62 the option.
std::string Line(const std::string& name, const std::string& address, const std::string& option = "") {
  std::string line = "Seikei=" + name + "\t";
  for (int f = 2; f <= 101; ++f) line += (f == 31 ? address : f == 62 ? option : std::string()) + "\t";
  return line;
}

class PageCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    InstallSubsystemHooks();
    ResetApp();
    clock_ = platform::EncodeDate(2008, 3, 1) + platform::EncodeTime(12, 0, 0);
    platform::SetClock([this] { return clock_; });
    SetDefaultFetchPause([this](TDateTime until) {
      ++pauses_;
      clock_ = until;
    });
    srv_.server().Get("/ok.htm", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("fine", "text/html");
    });
    srv_.server().Get("/d2008.htm", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("dated", "text/html");
    });
    srv_.server().Get("/gone.htm", [this](const httplib::Request& req, httplib::Response& res) {
      version_ = req.version;
      res.status = 404;
    });
    srv_.Start();
    // The site hosts name the same server by another name: their lines must stay unrequested.
    PointSitesAt("localhost:" + std::to_string(srv_.port()));
  }
  void TearDown() override {
    SetDefaultFetchPause({});
    platform::SetClock({});
    ResetSites();
  }
  void RunCheck() {
    TMainForm form({"folivant"});
    ConnectMainWindow(form);
    QAction* item = form.Item("WebPageCheckW1");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  int ErrLogRecords() const {
    const std::string log = ReadFile(dir_.file("ErrLog.txt"));
    int n = 0;
    for (std::size_t p = log.find(std::string(33, '-')); p != std::string::npos; p = log.find(std::string(33, '-'), p + 1))
      ++n;
    return n;
  }
  std::string Tpl() const { return dir_.file("Template.tpl"); }

  testing_support::TempDir dir_;
  testing_support::WorkDirScope scope_{dir_.path()};
  TDateTime clock_ = 0;
  int pauses_ = 0;
  std::string version_;
  TestHttpServer srv_;
};

}  // namespace

TEST_F(PageCheck, FailingPagesAreOfferedForDeletionOncePerLine) {
  const std::string gone = srv_.Url("/gone.htm");
  const std::vector<std::string> lines = {
      Line(J("良い頁"), srv_.Url("/ok.htm")),
      Line(J("消えた頁"), gone),
      Line("secure", "https://127.0.0.1:1/x.htm"),
      Line("forum", niftyForumUrl() + "gone.htm"),
      Line("mixi", mixiRootUrl() + "gone.htm"),
      Line("file", "file:///etc/hostname"),
      Line("empty", ""),
      Line("again", gone),
      Line("dated", srv_.Url("/d&YYYY&.htm")),
  };
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  WriteFile(Tpl(), text);

  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("消えた頁\n" + gone + "\nを削除します。", platform::IDYES);
  dialogs.ExpectMessage("again\n" + gone + "\nを削除します。", platform::IDNO);
  RunCheck();

  EXPECT_EQ(srv_.CountOf("GET", "/gone.htm"), 4u);
  EXPECT_EQ(srv_.CountOf("GET", "/ok.htm"), 1u);
  EXPECT_EQ(srv_.CountOf("GET", "/d2008.htm"), 1u);
  EXPECT_EQ(srv_.Requests().size(), 6u);  // https, site, file and empty lines unrequested
  EXPECT_EQ(version_, "HTTP/1.0");
  EXPECT_EQ(ErrLogRecords(), 8);
  EXPECT_EQ(pauses_, 2);
  std::string expected;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (i != 1) expected += lines[i] + "\r\n";
  EXPECT_EQ(ReadFile(Tpl()), expected);
}

TEST_F(PageCheck, NoToEveryQuestionRewritesTheSameLines) {
  const std::string text = Line("a", srv_.Url("/gone.htm")) + "\r\n" + Line("b", srv_.Url("/ok.htm")) + "\n";
  WriteFile(Tpl(), text);
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("a\n", platform::IDNO);
  RunCheck();
  EXPECT_EQ(ErrLogRecords(), 4);
  EXPECT_EQ(ReadFile(Tpl()), Line("a", srv_.Url("/gone.htm")) + "\r\n" + Line("b", srv_.Url("/ok.htm")) + "\r\n");
}

TEST_F(PageCheck, NothingToCheckLeavesTheFileAndAMissingOrBadTemplateIsHandled) {
  const std::string text = Line("s", "https://x/") + "\n" + Line("f", "file:///x") + "\n";
  WriteFile(Tpl(), text);
  {
    ScriptedDialogs dialogs;
    RunCheck();
  }
  EXPECT_EQ(ReadFile(Tpl()), text);  // not rewritten
  EXPECT_TRUE(srv_.Requests().empty());

  // A bad date macro fails its line without a request.
  WriteFile(Tpl(), Line("m", srv_.Url("/x&DD-z&.htm")) + "\r\n");
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("m\n", platform::IDYES);
    RunCheck();
  }
  EXPECT_EQ(ReadFile(Tpl()), "");
  EXPECT_TRUE(srv_.Requests().empty());

  // A binary template: no crash, its lines kept or checked.
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) & 0xff);
  WriteFile(Tpl(), binary);
  {
    ScriptedDialogs dialogs;
    RunCheck();
  }

  std::remove(Tpl().c_str());
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Template.tplが見つかりません。");
  RunCheck();
}

// A page that answers "200 OK" and then fails (its body cut short of its
// Content-Length, as a script that counts characters for bytes sends it) is
// there: no retry, no error-log record, no question. Before, it was logged
// twice over and offered for deletion.
TEST_F(PageCheck, APageThatAnswered200OkIsThereThoughItsBodyFailed) {
  testing_support::RawTcpServer cutShort([](testing_support::RawTcpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100\r\n\r\n<html>short");
  });
  const std::string text = Line("cut", cutShort.Url("/cut.htm")) + "\r\n";
  WriteFile(Tpl(), text);
  ScriptedDialogs dialogs;
  RunCheck();
  EXPECT_EQ(cutShort.connections(), 1);
  EXPECT_EQ(ErrLogRecords(), 0);
  EXPECT_EQ(pauses_, 0);
  EXPECT_EQ(ReadFile(Tpl()), text);
}

// A template file kept elsewhere through a link is checked and takes the
// deletions where the link leads, and the link stays; one made read-only keeps
// its text and the failed save is told. Before, a linked template was "not
// found", and a read-only one was replaced by a writable one without its line.
TEST_F(PageCheck, ALinkedTemplateIsWrittenWhereItLeadsAndAReadOnlyOneIsKept) {
  const std::string gone = Line("gone", srv_.Url("/gone.htm")) + "\r\n";
  const std::string ok = Line("ok", srv_.Url("/ok.htm")) + "\r\n";
  const std::string kept = dir_.file("shared.tpl");
  WriteFile(kept, gone + ok);
  ASSERT_EQ(::symlink(kept.c_str(), Tpl().c_str()), 0);
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("gone\n", platform::IDYES);
    RunCheck();
  }
  struct stat st {};
  ASSERT_EQ(::lstat(Tpl().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(kept), ok);

  ASSERT_EQ(::unlink(Tpl().c_str()), 0);
  WriteFile(Tpl(), gone + ok);
  ASSERT_EQ(::chmod(Tpl().c_str(), 0444), 0);
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("gone\n", platform::IDYES).ExpectMessage("Template.tplを書き込めませんでした。");
    RunCheck();
  }
  EXPECT_EQ(ReadFile(Tpl()), gone + ok);
  ASSERT_EQ(::stat(Tpl().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
}
