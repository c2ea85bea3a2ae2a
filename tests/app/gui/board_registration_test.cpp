// Community titles registered through the main window as the program wires
// it: the mixi registration dialog of the title menu, and the folomy template
// of the debug menu registered through the template dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <vector>

#include "boards/MixiCommunityDialog.h"
#include "core/Helpers.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "tests/app/gui/ScriptedWindowFixture.h"
#include "tests/boards/CommunityGolden.h"
#include "tests/support/ScriptedDialogs.h"
#include "titles/PasswordDialog.h"
#include "titles/TemplateDialog.h"
#include "ui_MixiCommunityDialog.h"
#include "ui_PasswordDialog.h"
#include "ui_TemplateDialog.h"

using community_golden::Tabs;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;

namespace {

// Widget texts are QStrings, while these literals are UTF-8 bytes, so each expected text is
// converted before it is compared.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Registration tests on the scripted main window, with the clock held still so every registered
// title carries a date the expected records can spell out.
class BoardRegistration : public ScriptedWindowTest {
 protected:
  void SetUp() override {
    ScriptedWindowTest::SetUp();
    // The fixed moment is the one date_ writes out; any record compared against community_golden
    // depends on the two agreeing.
    platform::SetClock([] { return platform::EncodeDate(2024, 3, 9) + platform::EncodeTime(7, 5, 2); });
  }
  void TearDown() override {
    // The clock is released before the base fixture restores the folder, work directory and debug
    // flag, undoing SetUp in reverse order.
    platform::SetClock({});
    ScriptedWindowTest::TearDown();
  }

  // The date text the expected records hold for the fixed clock.
  const std::string date_ = "2024/03/09 07:05:02";
};

// Gives the designer widgets of the dialog a script was handed; the failure message names the
// dialog's class when another dialog came instead.
Ui::TForm9& Mixi(QDialog& d) {
  auto* f = qobject_cast<TForm9*>(&d);
  EXPECT_NE(f, nullptr) << d.metaObject()->className();
  return *f->ui();
}

// Escape is sent as a key press to the dialog, so it is the dialog's own key handling that closes
// it, not a call to close().
void PressEscape(QWidget& w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&w, &press);
}

TEST_F(BoardRegistration, MixiDialogRegistersCommunitiesAndDiariesThatSurviveARestart) {
  ScriptedDialogs dialogs;
  Start();
  // The stored account is the login, the scrambled password and a closing tab; the dialog is
  // expected to open with both boxes filled from it.
  App().mixiIdPassWord = "me\t" + ScramblePassword(false, "secret-pw") + "\t";
  // New titles are appended after the existing ones, so before + n is the index of the n-th
  // registration in this test.
  const std::size_t before = App().SeikeiList.Count();
  const std::string root = mixiRootUrl();
  // Builds the expected record: name, root + page + id as the URL, the fixed date, the login and
  // the password.
  auto golden = [&](const char* name, const std::string& path, const std::string& id, const char* pw) {
    return community_golden::Mixi(J(name), root + path + id, date_, "me", pw);
  };

  Next([&](QDialog& d) {
    Ui::TForm9& ui = Mixi(d);
    EXPECT_EQ(d.windowTitle(), U("mixiｺﾐｭﾆﾃｨ新規登録"));
    EXPECT_EQ(d.size(), QSize(452, 355));
    EXPECT_EQ(ui.Label2->text(), U("URL ： ") + QString::fromStdString(root) + "view_community.pl?id=");
    EXPECT_EQ(ui.Label6->text(), U("URL ： ") + QString::fromStdString(root) + "list_diary.pl?id=");
    EXPECT_EQ(ui.Edit3->text(), "me");
    EXPECT_EQ(ui.Edit4->text(), "secret-pw");
    EXPECT_EQ(ui.Edit4->echoMode(), QLineEdit::Password);
    // Neither register button is enabled before an id has been typed into its group.
    EXPECT_FALSE(ui.Button1->isEnabled());
    EXPECT_FALSE(ui.Button3->isEnabled());

    ui.Edit2->setText("1");
    EXPECT_TRUE(ui.Button1->isEnabled());
    EXPECT_FALSE(ui.Button3->isEnabled());
    ui.Edit1->setText(U("テスト"));
    ui.Edit2->setText("12345");
    ui.Button1->click();
    ASSERT_EQ(App().SeikeiList.Count(), before + 1);
    // The stored URL uses list_bbs.pl although the label shows view_community.pl.
    EXPECT_EQ(App().SeikeiList[before], golden("テスト", "list_bbs.pl?id=", "12345", "secret-pw"));
    EXPECT_EQ(Tabs(App().SeikeiList[before]), 98);
    // A registration disables its button until the id box changes again.
    EXPECT_FALSE(ui.Button1->isEnabled());

    // Changing the id away and back re-enables the button, and registering the same id again
    // appends an identical second record.
    ui.Edit2->setText("1234");
    EXPECT_TRUE(ui.Button1->isEnabled());
    ui.Edit2->setText("12345");
    ui.Button1->click();
    ASSERT_EQ(App().SeikeiList.Count(), before + 2);
    EXPECT_EQ(App().SeikeiList[before + 1], App().SeikeiList[before]);

    ui.Edit6->setText("777");
    ui.Button3->click();
    EXPECT_EQ(App().SeikeiList[before + 2], golden("○○さんの日記", "list_diary.pl?id=", "777", "secret-pw"));
    EXPECT_FALSE(ui.Button3->isEnabled());

    // Tabs and line breaks in the name are dropped, so field 1 reads "ABC" and the record keeps
    // its 98 tabs; a kept tab would shift every later field.
    ui.Edit1->setText(U("A\tB\nC"));  // pasted breaks
    ui.Button1->click();
    EXPECT_EQ(App().SeikeiList.Count(), before + 4);
    EXPECT_EQ(FindAnsiStrItem(App().SeikeiList[before + 3], '\t', 1), "ABC");
    EXPECT_EQ(Tabs(App().SeikeiList[before + 3]), 98);
    PressEscape(d);
  });
  Trigger("mixiM2");
  EXPECT_EQ(App().SeikeiList.Count(), before + 4) << "closing keeps what was registered";
  EXPECT_EQ(App().mixiIdPassWord, "me\t" + ScramblePassword(false, "secret-pw") + "\t");

  Close();
  // The settings file is read after Close, since closing is what writes it.
  const std::string ini = ReadFile(tmp_.file("Folivant.ini"));
  EXPECT_EQ(ini.find("secret-pw"), std::string::npos) << "the password is stored scrambled";
  Start();
  ASSERT_EQ(App().SeikeiList.Count(), before + 4);
  EXPECT_EQ(FindAnsiStrItem(App().SeikeiList[before], '\t', 1), J("テスト"));
  // Field 30 holds the kind of the title and field 31 its URL.
  EXPECT_EQ(FindAnsiStrItem(App().SeikeiList[before], '\t', 30), "mixi");
  EXPECT_EQ(FindAnsiStrItem(App().SeikeiList[before + 2], '\t', 31), root + "list_diary.pl?id=777");

  // A stored account opens filled; clearing the boxes stores an empty login.
  Next([&](QDialog& d) {
    Ui::TForm9& ui = Mixi(d);
    EXPECT_EQ(ui.Edit4->text(), "secret-pw");
    // With both boxes cleared, the diary registered next stores an empty login in field 60 and the
    // account becomes "\t\t".
    ui.Edit3->clear();
    ui.Edit4->clear();
    ui.Edit6->setText("8");
    ui.Button3->click();
    ui.Button2->click();
  });
  Trigger("mixiM2");
  EXPECT_EQ(App().mixiIdPassWord, "\t\t");
  EXPECT_EQ(FindAnsiStrItem(App().SeikeiList.Lines().back(), '\t', 60), "");
}

// Tab follows the dialog's layout: the login, the community's name and id,
// "ｺﾐｭﾆﾃｨ登録" once a change has enabled it, then the diary group.
TEST_F(BoardRegistration, MixiDialogTabOrderFollowsTheLayout) {
  ScriptedDialogs dialogs;
  Start();
  Next([](QDialog& d) {
    Ui::TForm9& ui = Mixi(d);
    ASSERT_FALSE(ui.Button1->isEnabled());
    ui.Edit2->setFocus();
    // The key carries the text "1", so the box receives it as typing; setText would skip the
    // keyboard path being checked.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
    QApplication::sendEvent(ui.Edit2, &key);
    ASSERT_EQ(ui.Edit2->text(), "1");
    ASSERT_TRUE(ui.Button1->isEnabled());
    // The chain Tab walks, from the first box round to it again.
    std::vector<QWidget*> chain;
    QWidget* w = ui.Edit3;
    // Only enabled, visible widgets that accept Tab are kept; the cap of 50 ends the walk if the
    // chain never comes back to Edit3.
    do {
      if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) chain.push_back(w);
      w = w->nextInFocusChain();
    } while (w != ui.Edit3 && chain.size() < 50);
    const std::vector<QWidget*> expected = {ui.Edit3, ui.Edit4, ui.Edit1,   ui.Edit2, ui.Button1,
                                            ui.Edit5, ui.Edit6, ui.Button2};
    EXPECT_EQ(chain, expected);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Tab from the id box lands on the register button only because the typed id enabled it.
    QApplication::sendEvent(ui.Edit2, &tab);
    EXPECT_EQ(d.focusWidget(), ui.Button1);
    d.close();
  });
  Trigger("mixiM2");
}

TEST_F(BoardRegistration, MixiDialogWithTheDefaultAccountOpensEmptyAndClosingChangesNothing) {
  ScriptedDialogs dialogs;
  Start();
  // The empty account: no login, no password.
  App().mixiIdPassWord = "\t\t";
  const std::size_t before = App().SeikeiList.Count();
  Next([](QDialog& d) {
    Ui::TForm9& ui = Mixi(d);
    ASSERT_NE(d.focusWidget(), nullptr);
    EXPECT_EQ(d.focusWidget(), ui.Edit3) << "the focus starts on the first input";
    EXPECT_TRUE(ui.Edit3->text().isEmpty());
    EXPECT_TRUE(ui.Edit4->text().isEmpty());
    EXPECT_EQ(ui.Edit5->text(), U("○○さんの日記"));
    d.close();  // the close box
  });
  Trigger("mixiM2");
  EXPECT_EQ(App().SeikeiList.Count(), before);
  EXPECT_EQ(App().mixiIdPassWord, "\t\t");
}

// Typing only the id enables the button; a name left empty, or only TABs and
// line breaks pasted, registers no nameless title and stores no login.
TEST_F(BoardRegistration, MixiDialogRefusesANamelessCommunityOrDiary) {
  ScriptedDialogs dialogs;
  // Messages are expected in this order: the empty name, the name of only breaks, then the empty
  // diary name.
  dialogs.ExpectMessage("ｺﾐｭﾆﾃｨ名称がありません。")
      .ExpectMessage("ｺﾐｭﾆﾃｨ名称がありません。")
      .ExpectMessage("日記名称がありません。");
  Start();
  App().mixiIdPassWord = "\t\t";
  const std::size_t before = App().SeikeiList.Count();
  Next([&](QDialog& d) {
    Ui::TForm9& ui = Mixi(d);
    ui.Edit3->setText("me");
    ui.Edit2->setText("12345");
    ui.Button1->click();
    // A name of only a tab, CR and LF counts as empty once the breaks are dropped.
    ui.Edit1->setText(U("\t\r\n"));
    ui.Button1->click();
    EXPECT_TRUE(ui.Button1->isEnabled()) << "the name can still be typed and registered";
    ui.Edit5->clear();
    ui.Edit6->setText("777");
    ui.Button3->click();
    EXPECT_TRUE(ui.Button3->isEnabled());
    // No registration succeeded, so the login "me" typed into Edit3 was not stored either.
    EXPECT_EQ(App().SeikeiList.Count(), before);
    EXPECT_EQ(App().mixiIdPassWord, "\t\t");

    ui.Edit1->setText(U("テスト"));
    ui.Button1->click();
    ASSERT_EQ(App().SeikeiList.Count(), before + 1);
    EXPECT_EQ(FindAnsiStrItem(App().SeikeiList[before], '\t', 1), J("テスト"));
    d.close();
  });
  Trigger("mixiM2");
  EXPECT_EQ(dialogs.remaining(), 0u);
}

// An id, login or password with a character Shift_JIS cannot hold would be
// stored with "?" for it: it is refused with a message (a password is not
// shown), nothing is registered and the stored login stays.
TEST_F(BoardRegistration, MixiDialogRefusesAnIdLoginOrPasswordWithoutAShiftJisForm) {
  ScriptedDialogs dialogs;
  // The id and the login are shown with "?" in place of the character; the password message names
  // no value.
  dialogs.ExpectMessage("URL 12?3 には設定ファイルに保存できない文字が含まれています。")
      .ExpectMessage("ID m?ller には設定ファイルに保存できない文字が含まれています。")
      .ExpectMessage("パスワードには設定ファイルに保存できない文字が含まれています。");
  Start();
  App().mixiIdPassWord = "me\t" + ScramblePassword(false, "pw") + "\t";
  const std::string account = App().mixiIdPassWord;
  const std::size_t before = App().SeikeiList.Count();
  Next([&](QDialog& d) {
    Ui::TForm9& ui = Mixi(d);
    ui.Edit1->setText(U("テスト"));
    ui.Edit2->setText(U("12ü3"));
    ui.Button1->click();
    ui.Edit2->setText("123");
    ui.Edit3->setText(U("müller"));
    ui.Button1->click();
    ui.Edit3->setText("me");
    ui.Edit4->setText(U("pässwort"));
    ui.Edit6->setText("7");
    ui.Button3->click();
    EXPECT_TRUE(ui.Button1->isEnabled());
    EXPECT_TRUE(ui.Button3->isEnabled());
    EXPECT_EQ(App().SeikeiList.Count(), before);
    // The stored account is the one set before the dialog opened.
    EXPECT_EQ(App().mixiIdPassWord, account);
    d.close();
  });
  Trigger("mixiM2");
  EXPECT_EQ(dialogs.remaining(), 0u);
  // No message may show any part of the refused password.
  for (const std::string& text : dialogs.shown()) EXPECT_EQ(text.find("sswort"), std::string::npos) << text;
}

TEST_F(BoardRegistration, FolomyTemplateOfTheDebugMenuRegistersWithTheStoredFolomyAccount) {
  ScriptedDialogs dialogs;
  // The debug switch makes the debug menu, and with it item D5, visible.
  Start({"folivant", "debug"});
  ASSERT_TRUE(form_->Item("D5")->isVisible());
  App().folomyIdPassWord = "fid\t" + ScramblePassword(false, "fpw") + "\t";
  std::filesystem::create_directories(tmp_.file("USER"));
  // A community list in the USER folder; folomy1 turns it into folomy.tpl and reports one record.
  WriteFile(tmp_.file("USER/folomy_会議室.txt"),
            J("＜フォーラム名＞") + "\r\n\r\n[Book]\r\n" + J("　読書会") +
                "<./?m=pc&a=page_c_home&target_c_commu_id=42>\r\n");
  dialogs.ExpectMessage("件数：1");
  Trigger("folomy1");
  // The name is the section name lowered and joined to the community name with "_", and the id is
  // taken from target_c_commu_id.
  ASSERT_EQ(ReadFile(tmp_.file("folomy.tpl")),
            "Seikei=" + community_golden::Folomy(J("book_読書会"), "42", date_) + "\r\n");

  const std::size_t before = App().SeikeiList.Count();
  Next([&](QDialog& d) {
    auto* t = qobject_cast<TFormTemplate*>(&d);
    ASSERT_NE(t, nullptr);
    Ui::TFormTemplate* ui = t->ui();
    const int index = ui->ComboBox1->findText("folomy.tpl");
    ASSERT_GE(index, 0);
    ui->ComboBox1->setCurrentIndex(index);
    // setCurrentIndex emits no activated signal, so it is emitted by hand as a user's pick would.
    emit ui->ComboBox1->activated(index);
    ASSERT_EQ(ui->ListView1->topLevelItemCount(), 1);
    ui->ListView1->topLevelItem(0)->setSelected(true);
    // Queued before Button1 is clicked because the password dialog opens inside that click and
    // takes the next script from the front of the queue.
    Next([](QDialog& account) {
      auto* p = qobject_cast<TFormPasswordSet*>(&account);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->windowTitle(), U("ID ﾊﾟｽﾜｰﾄﾞ区分：folomy"));
      EXPECT_EQ(p->ui()->Edit1->text(), "fid");
      // Accepting keeps the stored login, which the new title then carries in field 60.
      p->ui()->Button1->click();
    });
    ui->Button1->click();
    ui->Button3->click();
  });
  Trigger("T4");
  ASSERT_EQ(App().SeikeiList.Count(), before + 1);
  const std::string& title = App().SeikeiList[before];
  EXPECT_EQ(FindAnsiStrItem(title, '\t', 1), J("book_読書会"));
  EXPECT_EQ(FindAnsiStrItem(title, '\t', 30), "folomy");
  EXPECT_EQ(FindAnsiStrItem(title, '\t', 60), "fid");
  // ScramblePassword with true reverses the stored field back to the password that was scrambled
  // with false.
  EXPECT_EQ(ScramblePassword(true, FindAnsiStrItem(title, '\t', 61)), "fpw");
}

}  // namespace
