// The @nifty forum board command of the title menu, through the main window
// as the program wires it, against a loopback server: the discovery dialog
// over a dial-up line, the template dialog that follows, and the account a
// members-only board asks for when it is registered.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <map>

#include "boards/NiftyForumDialog.h"
#include "boards/NiftyForumTemplate.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/app/gui/ScriptedWindowFixture.h"
#include "tests/support/FakeConnection.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/net/TestServers.h"
#include "titles/PasswordDialog.h"
#include "titles/TemplateDialog.h"
#include "ui_NiftyForumDialog.h"
#include "ui_PasswordDialog.h"
#include "ui_TemplateDialog.h"

using testing_support::FakeConnection;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TestHttpServer;

namespace {

// Turns a UTF-8 literal into a QString, so widget texts holding Japanese characters can be
// compared with it.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Casts the dialog given to a script to the forum dialog and returns its generated form; when
// another dialog is shown, the failure names the class that actually came up.
Ui::TSetNifTitle& Forums(QDialog& d) {
  auto* f = qobject_cast<TSetNifTitle*>(&d);
  EXPECT_NE(f, nullptr) << d.metaObject()->className();
  return *f->ui();
}

// Reads the status bar through the Shift-JIS codec, so the message compares with the byte strings
// built with J.
std::string Status(Ui::TSetNifTitle& ui) { return platform::QToSjis(ui.StatusBar1->currentMessage()); }

// Enters a code and presses Button2, as a user adds a forum; the first test expects Edit1 to be
// empty afterwards.
void TypeCode(Ui::TSetNifTitle& ui, const char* code) {
  ui.Edit1->setText(code);
  ui.Button2->click();
}

// Clears the selection first, so each call leaves exactly the given rows selected. Every code must
// match one row. An empty list selects nothing, and the LAN test relies on that to disable
// Button1.
void Select(Ui::TSetNifTitle& ui, std::initializer_list<const char*> codes) {
  ui.ListView1->clearSelection();
  for (const char* code : codes) {
    const auto rows = ui.ListView1->findItems(code, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << code;
    rows.front()->setSelected(true);
  }
}

// Serves pages_ from the loopback server. The tests fill pages_ after SetUp and still expect those
// pages to be fetched.
class ForumDiscoveryFlow : public ScriptedWindowTest {
 protected:
  void SetUp() override {
    ScriptedWindowTest::SetUp();
    testing_support::ServePages(srv_, pages_);
    srv_.Start();
    // Sends the site hosts to the loopback port. TearDown restores them with ResetSites after the
    // base fixture's own teardown.
    PointSitesAt("127.0.0.1:" + std::to_string(srv_.port()));
  }
  void TearDown() override {
    ScriptedWindowTest::TearDown();
    ResetSites();
  }

  // Decides the connection kind each test sees: DialUp here, Lan in the second test. The test then
  // reads hungUp to count the hang-ups.
  FakeConnection line_;
  TestHttpServer srv_;
  std::map<std::string, std::string> pages_;
};

TEST_F(ForumDiscoveryFlow, DiscoveredBoardsAreRegisteredThroughTheTemplateDialogWithTheAccount) {
  ScriptedDialogs dialogs;
  line_.DialUp();
  // "FABC" has a free-board page with a members-only board; "fsub" has none
  // and its boards come from its top page.
  pages_["/fabc/cm_freeboard.html"] = "<!--CM_FREEBOARD_START\nns:B1 room\ncaption=Abc\nCM_FREEBOARD_END-->\n";
  pages_["/forum/fsub/"] = "<td rowspan=\"2\" width=\"50\"><font color=\"#ff0000\">" + J("囲碁") +
                           "</font><a href=\"http://{host}/mes/a/B2\"></table>";
  Start();
  // The two new titles are appended after the existing ones, at indices before and before+1.
  const std::size_t before = App().SeikeiList.Count();

  // Scripts run in the order their dialogs are shown; this first one drives the discovery dialog.
  Next([&](QDialog& d) {
    Ui::TSetNifTitle& ui = Forums(d);
    EXPECT_EQ(d.windowTitle(), U("@niftyﾌｫｰﾗﾑ掲示板情報取得"));
    EXPECT_TRUE(ui.CheckBox2->isEnabled());
    TypeCode(ui, "FABC");
    EXPECT_EQ(Status(ui), "FABC" + J("を新規登録しました。"));
    // The second entry of the same code is refused, and the list keeps one row for it.
    TypeCode(ui, "fsub");
    TypeCode(ui, "fsub");
    EXPECT_EQ(Status(ui), "fsub" + J("は既に登録済みです。"));
    EXPECT_EQ(ui.ListView1->findItems("fsub", Qt::MatchExactly).size(), 1);
    EXPECT_TRUE(ui.Edit1->text().isEmpty());

    EXPECT_FALSE(ui.Button1->isEnabled());
    Select(ui, {"FABC", "fsub"});
    ASSERT_TRUE(ui.Button1->isEnabled());
    ASSERT_TRUE(ui.CheckBox1->isEnabled());
    // On the dial-up line this box can be used; with it checked, the run ends with exactly one
    // hang-up.
    ui.CheckBox1->setChecked(true);
    EXPECT_EQ(ui.Button1->text(), U("取得する(&E)"));
    ui.Button1->click();  // the run closes the dialog
  });
  Next([&](QDialog& d) {
    auto* t = qobject_cast<TFormTemplate*>(&d);
    ASSERT_NE(t, nullptr) << d.metaObject()->className();
    Ui::TFormTemplate* ui = t->ui();
    // The template dialog opens on NiftyForum1.tpl. Each title is named from the upper-cased code,
    // "_" and the board name.
    EXPECT_EQ(ui->ComboBox1->currentText(), "NiftyForum1.tpl");
    EXPECT_EQ(d.windowTitle(), U("ﾃﾝﾌﾟﾚｰﾄ - NiftyForum1.tpl - 2件"));
    ASSERT_EQ(ui->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(ui->ListView1->topLevelItem(0)->text(0), "FABC_room");
    EXPECT_EQ(ui->ListView1->topLevelItem(1)->text(0), U("FSUB_囲碁"));
    ui->ListView1->topLevelItem(0)->setSelected(true);
    ui->ListView1->topLevelItem(1)->setSelected(true);
    // Only the members-only board asks for the account.
    Next([](QDialog& account) {
      auto* p = qobject_cast<TFormPasswordSet*>(&account);
      ASSERT_NE(p, nullptr) << account.metaObject()->className();
      EXPECT_EQ(p->ui()->Label1->text(), U("「FABC_room」へ登録します。"));
      p->ui()->Edit1->setText("member");
      p->ui()->Edit2->setText("pw-1");
      p->ui()->Button1->click();
    });
    ui->Button1->click();
    EXPECT_EQ(ui->Panel2->text(), U("2個のﾀｲﾄﾙを登録しました"));
    ui->Button3->click();
  });
  Trigger("niftyN3");

  // Two forums were fetched, and the line was hung up once after the run.
  EXPECT_EQ(niftyFetchCount, 2);
  EXPECT_EQ(line_.hungUp.size(), 1u);
  // FABC was found on its free-board page, so its top page was never asked for.
  EXPECT_EQ(srv_.CountOf("GET", "/fabc/cm_freeboard.html"), 1u);
  EXPECT_EQ(srv_.CountOf("GET", "/forum/FABC/top.go"), 0u);
  EXPECT_EQ(srv_.CountOf("GET", "/forum/fsub/"), 1u);
  // Each board is written as its name, its address and a blank line, all ending in CRLF. The
  // members-only board keeps "ns:B1" as its address.
  EXPECT_EQ(ReadFile(ForumListResultPath()), "FABC_room\r\nns:B1\r\n\r\nFSUB_" + J("囲碁") + "\r\nhttp://" +
                                                 Sites().boardHost + "/mes/a/B2\r\n\r\n");
  const std::string forums = ReadFile(ForumTitlePath());
  // The forum title file holds the code, a tab and the caption of the page, with an empty caption
  // for fsub.
  EXPECT_NE(forums.find("FABC\tAbc\r\n"), std::string::npos) << "the page's caption is kept";
  EXPECT_NE(forums.find("fsub\t\r\n"), std::string::npos);

  ASSERT_EQ(App().SeikeiList.Count(), before + 2);
  const std::string& members = App().SeikeiList[before];
  EXPECT_EQ(FindAnsiStrItem(members, '\t', 1), "FABC_room");
  // Field 30 marks the board as members-only ("ns:") or open ("no:"). Field 31 rebuilds B1 into a
  // mes_s/cf_wrent address. Fields 60 and 61 hold the user and the scrambled password, which
  // ScramblePassword(true, ...) turns back into "pw-1".
  EXPECT_EQ(FindAnsiStrItem(members, '\t', 30), "ns:");
  EXPECT_EQ(FindAnsiStrItem(members, '\t', 31), "http://" + Sites().boardHost + "/mes_s/cf_wrent/B1");
  EXPECT_EQ(FindAnsiStrItem(members, '\t', 60), "member");
  EXPECT_EQ(ScramblePassword(true, FindAnsiStrItem(members, '\t', 61)), "pw-1");
  EXPECT_NE(FindAnsiStrItem(members, '\t', 61), "pw-1") << "the password is stored scrambled";
  const std::string& open = App().SeikeiList[before + 1];
  EXPECT_EQ(FindAnsiStrItem(open, '\t', 30), "no:");
  EXPECT_EQ(FindAnsiStrItem(open, '\t', 60), "");
  EXPECT_EQ(FindAnsiStrItem(open, '\t', 61), "");
}

// Over a LAN, CheckBox2 is disabled and nothing is hung up. A run with no forum sends no request,
// yet it still writes both files, empty.
TEST_F(ForumDiscoveryFlow, OnALanNothingHangsUpAndARunOverNoForumOpensNoTemplateDialog) {
  ScriptedDialogs dialogs;
  line_.Lan();
  testing_support::WriteFile(NiftyForumTemplatePath(), "Seikei=old\t\r\n");
  Start();
  Next([&](QDialog& d) {
    Ui::TSetNifTitle& ui = Forums(d);
    EXPECT_FALSE(ui.CheckBox2->isEnabled());
    Select(ui, {"FGEN001"});
    EXPECT_TRUE(ui.Button1->isEnabled());
    EXPECT_FALSE(ui.CheckBox1->isEnabled());
    ui.CheckBox1->setChecked(true);  // checked but unusable
    Select(ui, {});
    EXPECT_FALSE(ui.Button1->isEnabled());
    // Forced on, so the run starts with an empty selection.
    ui.Button1->setEnabled(true);  // a run with nothing selected
    ui.Button1->click();
  });
  Trigger("niftyN3");  // no template dialog follows: no script is queued for one
  EXPECT_EQ(niftyFetchCount, 0);
  EXPECT_TRUE(line_.hungUp.empty());
  EXPECT_TRUE(srv_.Requests().empty());
  // The result file exists even though no board was found.
  ASSERT_TRUE(platform::FileExists(ForumListResultPath()));
  EXPECT_EQ(ReadFile(ForumListResultPath()), "");
  // The old template line is gone: the empty run overwrites the file.
  EXPECT_EQ(ReadFile(NiftyForumTemplatePath()), "");
}

}  // namespace
