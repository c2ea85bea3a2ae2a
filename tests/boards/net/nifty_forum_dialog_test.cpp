// The @nifty forum discovery dialog against a loopback server: the run over the
// selected forums writes the board records and the template file, hangs up a
// dial-up line once and closes; the forum list keeps what it knows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <set>

#include "boards/NiftyForumDialog.h"
#include "boards/NiftyForumList.h"
#include "boards/NiftyForumTemplate.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/support/FakeConnection.h"
#include "tests/support/GuiApp.h"
#include "tests/support/TestSupport.h"
#include "tests/support/net/TestServers.h"
#include "platform/DialogRunner.h"
#include "ui_NiftyForumDialog.h"

using testing_support::ReadFile;
using testing_support::ServePages;
using testing_support::TempDir;
using testing_support::TestHttpServer;
using testing_support::WriteFile;

namespace {

class ForumDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    ResetApp();
    line_.DialUp();
    ServePages(srv_, pages_);
  }
  void Start() {
    srv_.Start();
    PointSitesAt("127.0.0.1:" + std::to_string(srv_.port()));
  }
  void TearDown() override {
    ModalDialogRunner() = nullptr;
    ResetSites();
    ResetApp();
  }
  static void Select(TSetNifTitle& d, const std::set<QString>& codes) {
    QTreeWidget* view = d.ui()->ListView1;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
      view->topLevelItem(i)->setSelected(codes.count(view->topLevelItem(i)->text(0)) > 0);
  }
  static std::string Status(TSetNifTitle& d) { return platform::QToSjis(d.ui()->StatusBar1->currentMessage()); }

  TempDir dir_;
  testing_support::WorkDirScope scope_{dir_.path()};
  testing_support::FakeConnection line_;
  TestHttpServer srv_;
  std::map<std::string, std::string> pages_;
};

TEST(ForumList, BuiltInListHasItsFormAndMergingKeepsKnownNames) {
  const auto& list = BuiltInForumList();
  ASSERT_EQ(list.size(), 142u);
  std::set<std::string> codes, names;
  for (const auto& [code, name] : list) {
    EXPECT_TRUE(code.size() >= 3 && code.size() <= 8 && code[0] == 'F') << code;
    for (char c : code.substr(1)) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << code;
    EXPECT_FALSE(name.empty());
    codes.insert(code);
    names.insert(name);
  }
  EXPECT_EQ(codes.size(), 142u);
  EXPECT_EQ(names.size(), 141u);

  platform::StringList forums({"FB\t", "fa\tkept", "FC"});
  EXPECT_TRUE(AddForumEntry(forums, "FB", "named"));
  EXPECT_TRUE(AddForumEntry(forums, "fa", "other"));
  EXPECT_FALSE(AddForumEntry(forums, "FD", ""));
  EXPECT_EQ(forums.Lines(), (std::vector<std::string>{"fa\tkept", "FC", "FB\tnamed", "FD\t"}));
  SortForumList(forums);
  EXPECT_EQ(forums.Lines(), (std::vector<std::string>{"fa\tkept", "FB\tnamed", "FC", "FD\t"}));
}

TEST_F(ForumDialog, RunOverAnUpperAndALowerForumWritesBothFilesHangsUpOnceAndCloses) {
  pages_["/fwebkk/cm_freeboard/fabc/cm_freeboard.html"] =
      "<!--CM_FREEBOARD_START\nns:B1 room\ncaption=x\nCM_FREEBOARD_END-->\ncaption=outside\n";
  pages_["/forum/fsub/"] = "<td rowspan=\"2\" width=\"50\"><font color=\"#ff0000\">" + J("囲碁") +
                           "</font><a href=\"http://{host}/mes/a/B2\"></table>";
  Start();
  WriteFile(ForumTitlePath(), "FABC\t\r\nfsub\t" + J("囲碁ﾌｫｰﾗﾑ") + "\r\n");

  TSetNifTitle d;
  ASSERT_TRUE(d.ui()->CheckBox2->isEnabled());
  Select(d, {"FABC", "fsub"});
  ASSERT_TRUE(d.ui()->Button1->isEnabled());
  d.ui()->CheckBox1->setChecked(true);
  d.ui()->Button1->click();

  EXPECT_EQ(niftyFetchCount, 2);
  EXPECT_EQ(line_.hungUp.size(), 1u);
  EXPECT_EQ(ReadFile(ForumListResultPath()),
            "FABC_room\r\nns:B1\r\n\r\nFSUB_" + J("囲碁") + "\r\nhttp://" + Sites().boardHost + "/mes/a/B2\r\n\r\n");
  platform::StringList tpl;
  tpl.SetText(ReadFile(NiftyForumTemplatePath()));
  ASSERT_EQ(tpl.Count(), 2u);
  EXPECT_EQ(FindAnsiStrItem(tpl[0], '\t', 60), "?");
  EXPECT_EQ(Status(d), J("自動作成終了しました。"));
  EXPECT_TRUE(d.isHidden());
  // The forum list is saved at the close, with the caption the page gave.
  EXPECT_NE(ReadFile(ForumTitlePath()).find("FABC\tx\r\n"), std::string::npos);
}

TEST_F(ForumDialog, OnALanNoHangUpAndAnEmptyRunWritesEmptyFiles) {
  line_.Lan();
  Start();
  TSetNifTitle d;
  EXPECT_FALSE(d.ui()->CheckBox2->isEnabled());
  Select(d, {"FGEN001"});
  EXPECT_TRUE(d.ui()->Button1->isEnabled());
  EXPECT_FALSE(d.ui()->CheckBox1->isEnabled());
  Select(d, {});
  EXPECT_FALSE(d.ui()->Button1->isEnabled());
  d.Button1Click();  // as if still enabled
  EXPECT_EQ(niftyFetchCount, 0);
  EXPECT_TRUE(line_.hungUp.empty());
  EXPECT_TRUE(platform::FileExists(ForumListResultPath()));
  EXPECT_EQ(ReadFile(ForumListResultPath()), "");
  EXPECT_EQ(ReadFile(NiftyForumTemplatePath()), "");
}

TEST_F(ForumDialog, AProxyThatCannotBeSetUpStopsTheRunAndKeepsTheLastTemplates) {
  pages_["/fgen001/cm_freeboard.html"] = "<!--CM_FREEBOARD_START\nno:B1 room\nCM_FREEBOARD_END-->\n";
  Start();
  App().ProxySet = "127.0.0.1\t8O80\t\t";  // a letter O typed for a zero
  WriteFile(NiftyForumTemplatePath(), "Seikei=old\r\n");
  TSetNifTitle d;
  d.show();
  Select(d, {"FGEN001"});
  d.ui()->CheckBox1->setChecked(true);
  d.ui()->Button1->click();

  // The reason stays in view in the open dialog; nothing was asked for and
  // the templates of the last run are still there to register.
  EXPECT_FALSE(d.isHidden());
  EXPECT_EQ(Status(d), J("ﾌﾟﾛｷｼのﾎﾟｰﾄ番号が正しくありません。"));
  EXPECT_EQ(niftyFetchCount, 0);
  EXPECT_TRUE(srv_.Requests().empty());
  EXPECT_FALSE(platform::FileExists(ForumListResultPath()));
  EXPECT_EQ(ReadFile(NiftyForumTemplatePath()), "Seikei=old\r\n");
  EXPECT_EQ(line_.hungUp.size(), 1u);
  EXPECT_TRUE(d.ui()->Button1->isEnabled());

  // Mended, the same dialog runs.
  App().ProxySet.clear();
  d.ui()->Button1->click();
  EXPECT_EQ(niftyFetchCount, 1);
  EXPECT_EQ(ReadFile(ForumListResultPath()), "FGEN001_room\r\nno:B1\r\n\r\n");
  EXPECT_TRUE(d.isHidden());
}

// Boards found but not written as templates: the reason stays in view in the
// open dialog, and the count handed back opens no template dialog on the
// templates an earlier run left.
TEST_F(ForumDialog, TemplatesThatCannotBeWrittenKeepTheDialogOpenWithTheReason) {
  pages_["/fgen001/cm_freeboard.html"] = "<!--CM_FREEBOARD_START\nno:B1 room\nCM_FREEBOARD_END-->\n";
  Start();
  for (const std::string& blocked : {NiftyForumTemplatePath(), ForumListResultPath()}) {
    SCOPED_TRACE(blocked);
    std::remove(blocked.c_str());
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);  // a folder in the file's place
    TSetNifTitle d;
    d.show();
    Select(d, {"FGEN001"});
    d.ui()->Button1->click();
    EXPECT_FALSE(d.isHidden());
    EXPECT_EQ(Status(d), platform::Utf8ToSjis(blocked) + J("を保存できませんでした。"));
    EXPECT_EQ(niftyFetchCount, 0);
    EXPECT_TRUE(d.ui()->Button1->isEnabled());
    d.ui()->Button3->click();
    EXPECT_TRUE(d.isHidden());
    ASSERT_EQ(rmdir(blocked.c_str()), 0);
  }
}

TEST_F(ForumDialog, CodesTypedByHandAreAddedOnceAndSavedAtOnce) {
  TSetNifTitle d;
  d.ui()->Edit1->setText("FNEW1");
  ASSERT_TRUE(d.ui()->Button2->isEnabled());
  d.ui()->Button2->click();
  EXPECT_EQ(Status(d), "FNEW1" + J("を新規登録しました。"));
  EXPECT_NE(ReadFile(ForumTitlePath()).find("FNEW1\t\r\n"), std::string::npos);
  EXPECT_EQ(d.ui()->Edit1->text(), "");
  d.ui()->Edit1->setText("FNEW1");
  d.ui()->Button2->click();
  EXPECT_EQ(Status(d), "FNEW1" + J("は既に登録済みです。"));
  EXPECT_EQ(d.ui()->ListView1->findItems("FNEW1", Qt::MatchExactly).size(), 1);
  EXPECT_EQ(d.ui()->ListView1->columnCount(), 2);
  // Esc closes through the same path and saves the list.
  std::remove(ForumTitlePath().c_str());
  static_cast<QDialog&>(d).reject();
  EXPECT_TRUE(platform::FileExists(ForumTitlePath()));
}

// A stored list that cannot be read (another owner's file, a failing disk)
// is never written over with the built-in forums alone: neither a code added
// by hand, which is not reported as registered, nor the close.
TEST_F(ForumDialog, AListThatCannotBeReadIsNotWrittenOver) {
  ASSERT_EQ(symlink("/proc/self/mem", ForumTitlePath().c_str()), 0);  // a file whose reading fails
  const std::string unreadable = platform::Utf8ToSjis(ForumTitlePath()) + J("を読めませんでした。");
  {
    TSetNifTitle d;
    EXPECT_EQ(Status(d), unreadable);
    d.ui()->Edit1->setText("FNEW1");
    d.ui()->Button2->click();
    EXPECT_EQ(Status(d), unreadable);
    static_cast<QDialog&>(d).reject();
  }
  struct stat st {};
  ASSERT_EQ(lstat(ForumTitlePath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // A list that cannot be written (here a folder in its place) says so.
  ASSERT_EQ(unlink(ForumTitlePath().c_str()), 0);
  ASSERT_EQ(mkdir(ForumTitlePath().c_str(), 0755), 0);
  TSetNifTitle d;
  d.ui()->Edit1->setText("FNEW1");
  d.ui()->Button2->click();
  EXPECT_EQ(Status(d), platform::Utf8ToSjis(ForumTitlePath()) + J("を保存できませんでした。"));
}

// A list an editor saved in UTF-8 (with its byte-order mark) shows its codes
// and names as written, and the close writes it back whole in Shift_JIS,
// never the built-in forums beside the editor's lines in another code.
TEST_F(ForumDialog, AListSavedInUtf8IsReadAndWrittenBackInShiftJis) {
  WriteFile(ForumTitlePath(), "\xEF\xBB\xBF" "FUSER01\t自作フォーラム\r\nFUSER02\t\r\n");
  {
    TSetNifTitle d;
    const auto rows = d.ui()->ListView1->findItems("FUSER01", Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front()->text(1), QString::fromUtf8("自作フォーラム"));
    EXPECT_EQ(d.ui()->ListView1->findItems("FUSER02", Qt::MatchExactly).size(), 1);
    static_cast<QDialog&>(d).reject();
  }
  const std::string saved = ReadFile(ForumTitlePath());
  EXPECT_EQ(saved.find("\xEF\xBB\xBF"), std::string::npos);
  EXPECT_NE(saved.find("FUSER01\t" + J("自作フォーラム") + "\r\n"), std::string::npos);
  EXPECT_NE(saved.find("FGEN001\t" + BuiltInForumList()[0].second + "\r\n"), std::string::npos);
}

TEST_F(ForumDialog, RefreshMergesTheForumsOfThePageOfAllForums) {
  pages_["/fwebkk/cm_freeboard/cm_freeboard_all.html"] = "[fzz9]\ncaption=zz\nurl=u\n[FGEN001]\ncaption=new\nurl=u\n";
  Start();
  TSetNifTitle d;
  d.ui()->Button4->click();
  d.ui()->Button4->click();
  EXPECT_EQ(d.ui()->ListView1->findItems("FZZ9", Qt::MatchExactly).size(), 1);
  EXPECT_EQ(d.forumList().IndexOf("FZZ9\tzz") >= 0, true);
  EXPECT_EQ(d.forumList().IndexOf("FGEN001\t" + BuiltInForumList()[0].second) >= 0, true);
  EXPECT_EQ(Status(d), "");
}

}  // namespace
