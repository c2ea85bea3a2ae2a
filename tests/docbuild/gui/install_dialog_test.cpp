#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "docbuild/InstallDialog.h"
#include "tests/docbuild/InstallFixture.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "ui_InstallDialog.h"

namespace {
struct Snapshot {
  RunSettings rs;
  std::string title;
  int tab;
  bool operator==(const Snapshot& o) const {
    return rs.swJoinLines == o.rs.swJoinLines && rs.swLeadBlanks == o.rs.swLeadBlanks &&
           rs.swBreakAtLeadBlank == o.rs.swBreakAtLeadBlank && rs.swRemoveEmptyLines == o.rs.swRemoveEmptyLines &&
           rs.swShortenRows == o.rs.swShortenRows && rs.swAddDate == o.rs.swAddDate &&
           rs.swIndex == o.rs.swIndex && rs.swNoHeader == o.rs.swNoHeader && rs.formatOnly == o.rs.formatOnly &&
           rs.installOnly == o.rs.installOnly && title == o.title && tab == o.tab;
  }
};
Snapshot Take() { return {::Run(), App().currentTitle, ::Run().tabWidth}; }

void TwoTitles(InstallFixture&) {
  App().SeikeiList[0] =
      MakeTitle("Memo", {{2, "0"}, {3, "0"}, {4, "1"}, {5, "1"}, {6, "1"}, {8, "1"}, {19, "1"}, {20, "6"}, {21, "KEY"}});
  App().SeikeiList.Add(MakeTitle("Other", {{2, "1"}, {3, "1"}}));
  SetEditorText("Body\r\n");
}

// The dialog on the two titles, prepared and shown, as the install command
// opens it.
struct ShownDialog {
  bool app = (GuiApp(), true);
  InstallFixture fx;
  bool titles = (TwoTitles(fx), true);
  InstallDialogModel m;
  bool prepared = (m.PrepareInstallDialog(), true);
  TForm1 f{m};
  ShownDialog() { f.show(); }
};
}  // namespace

TEST(Form1, ShownOrNotTheSettingsAreTheSame) {
  GuiApp();
  Snapshot hidden, shown;
  {
    InstallFixture fx;
    TwoTitles(fx);
    InstallDialogModel m;
    m.PrepareInstallDialog();
    m.Button1Click();
    hidden = Take();
  }
  {
    ShownDialog d;
    TForm1& f = d.f;
    EXPECT_EQ(f.windowTitle(), QString("ｲﾝｽﾄｰﾙ設定"));
    EXPECT_FALSE(f.findChild<QPushButton*>("Button3")->isEnabled());  // activation disables it
    EXPECT_FALSE(f.findChild<QCheckBox*>("CheckBox4")->isChecked());  // depends on CheckBox3
    EXPECT_TRUE(f.findChild<QCheckBox*>("CheckBox14")->isChecked());
    EXPECT_TRUE(f.findChild<QLabel*>("Label2")->isVisible());
    f.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    shown = Take();
  }
  EXPECT_TRUE(hidden == shown);
  EXPECT_EQ(hidden.tab, 6);
  EXPECT_EQ(hidden.rs.formatOnly, 0);
}

TEST(Form1, ButtonsSetTheOutcome) {
  GuiApp();
  struct Case {
    const char* button;
    int formatOnly, installOnly;
    bool respect;
  };
  for (const Case& c : {Case{"Button1", 0, 0, true}, Case{"Button4", 1, 0, true}, Case{"Button5", 0, 1, false},
                        Case{"Button2", 1, 1, true}}) {
    SCOPED_TRACE(c.button);
    ShownDialog d;
    TForm1& f = d.f;
    f.findChild<QPushButton*>(c.button)->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(::Run().formatOnly, c.formatOnly);
    EXPECT_EQ(::Run().installOnly, c.installOnly);
    EXPECT_EQ(App().respectNoInstall, c.respect);
  }
}

TEST(Form1, ClicksRunTheRulesAndSaveWritesTheTitle) {
  ShownDialog d;
  TForm1& f = d.f;
  InstallDialogModel& m = d.m;
  auto* box3 = f.findChild<QCheckBox*>("CheckBox3");
  auto* box4 = f.findChild<QCheckBox*>("CheckBox4");
  EXPECT_FALSE(box4->isEnabled());
  box3->click();
  EXPECT_TRUE(box4->isEnabled());
  EXPECT_TRUE(f.findChild<QPushButton*>("Button3")->isEnabled());
  f.findChild<QPushButton*>("Button3")->click();
  EXPECT_EQ(FindAnsiStrItem(App().SeikeiList[0] + "\n", '\t', 3), "1");
  EXPECT_TRUE(f.isVisible());  // saving keeps the dialog open
  // Choosing another title loads its switches and disables the save button.
  auto* titles = f.findChild<QComboBox*>("ComboBox2");
  titles->setCurrentIndex(1);
  emit titles->activated(1);
  EXPECT_EQ(App().currentTitle, "Other");
  EXPECT_TRUE(f.findChild<QCheckBox*>("CheckBox1")->isChecked());
  EXPECT_FALSE(f.findChild<QPushButton*>("Button3")->isEnabled());
  // A TAB width that is no number shows the message and keeps the dialog open, cancelled.
  f.ui()->Edit1->setText("x");
  m.s.edit1 = "x";
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("'x' は有効な整数値ではありません。");
  f.findChild<QPushButton*>("Button1")->click();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(::Run().installOnly, 1);
}

// Characters typed into the middle of the title box stay where they are
// typed. Before, every key put the caret back at the end, so "XY" typed after
// "Me" of "Memo" gave "MeXmoY" and the document took that name.
TEST(Form1, TypingInsideTheTitleKeepsTheCaretWhereItWas) {
  ShownDialog d;
  TForm1& f = d.f;
  f.activateWindow();
  QApplication::processEvents();
  QLineEdit* title = f.findChild<QComboBox*>("ComboBox2")->lineEdit();
  ASSERT_EQ(title->text(), "Memo");
  title->setFocus();
  title->setCursorPosition(2);
  for (const char* key : {"X", "Y"}) {
    QKeyEvent press(QEvent::KeyPress, key[0] == 'X' ? Qt::Key_X : Qt::Key_Y, Qt::NoModifier, key);
    QApplication::sendEvent(title, &press);
  }
  EXPECT_EQ(title->text(), "MeXYmo");
  EXPECT_EQ(title->cursorPosition(), 4);
  f.findChild<QPushButton*>("Button4")->click();
  EXPECT_EQ(App().currentTitle, "MeXYmo");
}

namespace {
void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
  }
}
}  // namespace

// The user whose name the user box shows gets the document. Before, a user
// picked from the list and then typed over still got it: "Hana" picked and
// "Nobody" typed installed for Hana, "Taro" typed after "Hana" too.
TEST(Form1, ANameTypedIntoTheUserBoxChoosesThatUserOrNone) {
  struct Case {
    const char* typed;  // nullptr: nothing typed
    const char* name;
    const char* dir;
  };
  for (const Case& c : {Case{"Nobody", "Taro", "TaroU"}, Case{"Taro", "Taro", "TaroU"},
                        Case{nullptr, "Hana", "HanaU"}}) {
    ShownDialog d;
    TForm1& f = d.f;
    f.activateWindow();
    QApplication::processEvents();
    QComboBox* users = f.findChild<QComboBox*>("ComboBox1");
    ASSERT_EQ(users->currentText(), "Taro");
    users->setCurrentIndex(1);
    emit users->activated(1);
    // Typed over the choice.
    if (c.typed) {
      TypeInto(users->lineEdit(), c.typed);
      EXPECT_EQ(users->currentText(), c.typed);
    }
    f.findChild<QPushButton*>("Button4")->click();  // 整形のみ
    EXPECT_EQ(App().lastUserNameL, c.name) << c.name;
    EXPECT_EQ(App().currentUserDir, c.dir) << c.name;
  }
}

// A title or user typed into the boxes stays as typed. Before, "Me" was
// completed to the title "Memo": Enter loaded Memo's switches and the
// document took its name; "Ha" left with Tab showed the user "Hana", who did
// not get the document.
TEST(Form1, TypedTitleAndUserAreNotCompletedFromTheList) {
  ShownDialog d;
  TForm1& f = d.f;
  f.activateWindow();
  QApplication::processEvents();
  QComboBox* title = f.findChild<QComboBox*>("ComboBox2");
  QComboBox* users = f.findChild<QComboBox*>("ComboBox1");
  TypeInto(title->lineEdit(), "Me");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(title->lineEdit(), &enter);
  EXPECT_EQ(title->currentText(), "Me");
  TypeInto(users->lineEdit(), "Ha");
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(users->lineEdit(), &tab);
  EXPECT_EQ(users->currentText(), "Ha");
  f.findChild<QPushButton*>("Button4")->click();  // 整形のみ
  EXPECT_EQ(App().currentTitle, "Me");
  EXPECT_EQ(App().lastUserNameL, "Taro");
}

// The up-down beside the TAB width steps from the width typed into its box:
// 15 typed and the up arrow give 16. Before, it stepped from the width it
// showed before (4 up to 5), and the document's TABs became 5 blanks.
TEST(Form1, TheTabWidthUpDownStepsFromTheTypedWidth) {
  ShownDialog d;
  TForm1& f = d.f;
  f.activateWindow();
  QApplication::processEvents();
  ASSERT_TRUE(f.ui()->Edit1->isEnabled());  // the title's TAB switch is on
  TypeInto(f.ui()->Edit1, "15");
  f.ui()->UpDown1->stepUp();
  EXPECT_EQ(f.ui()->Edit1->text(), "16");
  TypeInto(f.ui()->Edit1, "30");  // beyond the range: steps from its end
  f.ui()->UpDown1->stepDown();
  EXPECT_EQ(f.ui()->Edit1->text(), "19");
  f.findChild<QPushButton*>("Button4")->click();
  EXPECT_EQ(::Run().tabWidth, 19);
}
