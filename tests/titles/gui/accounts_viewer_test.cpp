// The accounts and proxy dialog, the pre-format viewer over the title dialog,
// the start-up option dialog and the settings commands of the main window,
// driven offscreen.
#include <gtest/gtest.h>

#include <tuple>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>

#include "tests/support/GuiApp.h"
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidget>
#include <filesystem>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "core/MainHooks.h"
#include "core/Settings.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "platform/DialogRunner.h"
#include "titles/TitleDialogOpeners.h"
#include "titles/MailAccounts.h"
#include "titles/StartupOptionsDialog.h"
#include "titles/PreFormatText.h"
#include "titles/SettingsFileCommands.h"
#include "titles/TitleRecord.h"
#include "titles/TitleDialog.h"
#include "titles/AccountsDialog.h"
#include "titles/PreFormatViewer.h"

using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WorkDirScope;
using testing_support::WriteFile;

namespace {

std::string Item(const std::string& s, int n) { return FindAnsiStrItem(s + "\n", '\t', n); }

template <class T>
T* W(QWidget& f, const char* name) {
  T* w = f.findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}
QLineEdit* Ed(QWidget& f, const char* n) { return W<QLineEdit>(f, n); }
void Click(QWidget& f, const char* n) { W<QPushButton>(f, n)->click(); }
void Pick(QWidget& f, const char* combo, int i) {
  QComboBox* c = W<QComboBox>(f, combo);
  c->setCurrentIndex(i);
  emit c->activated(i);
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    ResetApp();
    ResetViewHooks();
    ModalDialogRunner() = {};
  }
  void TearDown() override { ModalDialogRunner() = {}; }
};

// ---- TForm5 ----

class AccountsDialog : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    App().mailAccountList.Add(ComposeAccount({"A", "pop.a", "110", "ua", "pa", true}));
    App().mailAccountList.Add(ComposeAccount({"B", "pop.b", "995", "ub", "", false}));
  }
};

TEST_F(AccountsDialog, ShowsTheFirstAccountWithItsPasswordMasked) {
  TForm5 f;
  f.ShowOnlyTab(true);
  f.show();
  EXPECT_EQ(W<QComboBox>(f, "ComboBox1")->count(), 2);
  EXPECT_EQ(W<QComboBox>(f, "ComboBox1")->currentText(), "A");
  EXPECT_EQ(Ed(f, "Edit22")->text(), "pop.a");
  EXPECT_EQ(Ed(f, "Edit25")->text(), "pa");
  EXPECT_EQ(Ed(f, "Edit25")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Ed(f, "Edit4")->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(W<QCheckBox>(f, "CheckBox27")->isChecked());
  Pick(f, "ComboBox1", 1);
  EXPECT_EQ(Ed(f, "Edit23")->text(), "995");
  EXPECT_FALSE(W<QCheckBox>(f, "CheckBox27")->isChecked());
  EXPECT_EQ(currentAccountIndex, 1);
  f.close();
}

TEST_F(AccountsDialog, DuplicateNameIsRefusedAndAlwaysUseMovesToTheRegisteredAccount) {
  TForm5 f;
  f.ShowOnlyTab(true);
  f.show();
  Pick(f, "ComboBox1", 1);
  {
    // B renamed to A: refused, nothing stored.
    ScriptedDialogs d;
    d.ExpectMessage("ｱｶｳﾝﾄが重複しています。");
    W<QComboBox>(f, "ComboBox1")->setEditText("A");
    Click(f, "Button1");
  }
  EXPECT_EQ(f.accountEditList().list(), App().mailAccountList);

  // B under its own name, always used: A loses the flag.
  W<QComboBox>(f, "ComboBox1")->setEditText("B");
  W<QCheckBox>(f, "CheckBox27")->setChecked(true);
  Click(f, "Button1");
  EXPECT_EQ(W<QStatusBar>(f, "StatusBar1")->currentMessage(), "Bを登録しました。");
  EXPECT_EQ(Item(f.accountEditList().list()[0], 6), "0");
  EXPECT_EQ(Item(f.accountEditList().list()[1], 6), "1");
  // Unticked again: no account is always used.
  W<QCheckBox>(f, "CheckBox27")->setChecked(false);
  Click(f, "Button1");
  EXPECT_EQ(Item(f.accountEditList().list()[1], 6), "0");
  // Nothing reaches the settings before the dialog closes.
  EXPECT_EQ(Item(App().mailAccountList[0], 6), "1");
  Click(f, "Button4");
  ASSERT_EQ(App().mailAccountList.Count(), 2u);
  EXPECT_EQ(Item(App().mailAccountList[0], 6), "0");
  EXPECT_EQ(Item(App().mailAccountList[1], 6), "0");
}

TEST_F(AccountsDialog, NewAccountWithEmptyPasswordGivesSixItems) {
  TForm5 f;
  f.ShowOnlyTab(true);
  f.show();
  Click(f, "Button6");
  EXPECT_EQ(W<QComboBox>(f, "ComboBox1")->currentIndex(), 2);
  EXPECT_EQ(Ed(f, "Edit23")->text(), "110");
  EXPECT_EQ(Ed(f, "Edit22")->text(), "");
  W<QComboBox>(f, "ComboBox1")->setEditText("C");
  Ed(f, "Edit22")->setText("pop.c");
  Ed(f, "Edit24")->setText("uc");
  Click(f, "Button1");
  f.close();
  ASSERT_EQ(App().mailAccountList.Count(), 3u);
  EXPECT_EQ(App().mailAccountList[2], "C\tpop.c\t110\tuc\t\t0");
}

TEST_F(AccountsDialog, UnregisteredNewAccountAndEscLeaveTheListAsItWas) {
  const platform::StringList before = App().mailAccountList;
  TForm5 f;
  f.ShowOnlyTab(true);
  f.show();
  Click(f, "Button6");
  Ed(f, "Edit22")->setText("typed but not registered");
  f.reject();  // Esc takes the close path
  EXPECT_EQ(App().mailAccountList, before);
}

// Enter typed in a box presses no button: before, it pressed 新規作成, which
// emptied the boxes and dropped what had been typed into them.
TEST_F(AccountsDialog, EnterInABoxKeepsWhatWasTyped) {
  for (const bool mailTab : {true, false}) {
    SCOPED_TRACE(mailTab ? "mail" : "proxy");
    TForm5 f;
    f.ShowOnlyTab(mailTab);
    f.show();
    QApplication::processEvents();
    QLineEdit* box = Ed(f, mailTab ? "Edit22" : "Edit1");
    box->setFocus();
    box->setText("typed.example.net");
    ScriptedDialogs d;  // no message expected
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(box->text(), "typed.example.net");
    EXPECT_EQ(W<QComboBox>(f, "ComboBox1")->count(), 2);
    EXPECT_EQ(W<QComboBox>(f, "ComboBox1")->currentText(), "A");
    EXPECT_EQ(Ed(f, "Edit22")->text(), mailTab ? "typed.example.net" : "pop.a");
    EXPECT_EQ(f.accountEditList().list().Count(), 2u);
    EXPECT_TRUE(f.isVisible());
    f.close();
  }
}

TEST_F(AccountsDialog, DeleteAsksAndNeverDeletesTheLastAccount) {
  TForm5 f;
  f.ShowOnlyTab(true);
  f.show();
  Pick(f, "ComboBox1", 1);
  {
    ScriptedDialogs d;
    d.ExpectMessage("Bを削除します。", platform::IDCANCEL);
    Click(f, "Button7");
  }
  EXPECT_EQ(f.accountEditList().list().Count(), 2u);
  {
    ScriptedDialogs d;
    d.ExpectMessage("Bを削除します。", platform::IDOK).ExpectMessage("Aを削除します。", platform::IDOK);
    Click(f, "Button7");
    EXPECT_EQ(W<QComboBox>(f, "ComboBox1")->count(), 1);
    EXPECT_EQ(Ed(f, "Edit22")->text(), "pop.a");
    Click(f, "Button7");  // the only account: asked, kept
  }
  EXPECT_EQ(f.accountEditList().list().Count(), 1u);
  f.close();
  EXPECT_EQ(App().mailAccountList.Count(), 1u);
}

TEST_F(AccountsDialog, ProxyTabStoresAtOnceWithEmptyIdAndPassword) {
  App().ProxySet = "old\t1\tid\t" + ScramblePassword(false, "pw");
  TForm5 f;
  f.ShowOnlyTab(false);
  f.show();
  EXPECT_EQ(Ed(f, "Edit1")->text(), "old");
  EXPECT_EQ(Ed(f, "Edit4")->text(), "pw");
  Ed(f, "Edit1")->setText("srv");
  Ed(f, "Edit2")->setText("port");
  Ed(f, "Edit3")->clear();
  Ed(f, "Edit4")->clear();
  Click(f, "Button1");
  EXPECT_EQ(App().ProxySet, "srv\tport\t\t");
  EXPECT_EQ(W<QStatusBar>(f, "StatusBar1")->currentMessage(), "Proxy設定を登録しました。");
  f.close();
}

// A server, user or password with a character that has no CP932 form would be
// stored with "?" for it and every reception would fail: it is refused with a
// message (a password is not shown) and the stored account stays.
TEST_F(AccountsDialog, AServerUserOrPasswordWithoutACp932FormIsRefused) {
  const platform::StringList before = App().mailAccountList;
  const std::string proxy = App().ProxySet;
  {
    TForm5 f;
    f.ShowOnlyTab(true);
    f.show();
    ScriptedDialogs d;
    d.ExpectMessage("サーバー pop.m?ller.de には設定ファイルに保存できない文字が含まれています。")
        .ExpectMessage("パスワードには設定ファイルに保存できない文字が含まれています。");
    Ed(f, "Edit22")->setText(QString::fromUtf8("pop.müller.de"));
    Click(f, "Button1");
    Ed(f, "Edit22")->setText("pop.a");
    Ed(f, "Edit25")->setText(QString::fromUtf8("pässwort"));
    Click(f, "Button1");
    for (const std::string& text : d.shown()) EXPECT_EQ(text.find("sswort"), std::string::npos) << text;
    f.close();
  }
  EXPECT_EQ(App().mailAccountList.Text(), before.Text());
  {
    TForm5 f;
    f.ShowOnlyTab(false);
    f.show();
    ScriptedDialogs d;
    d.ExpectMessage("Proxyサーバー proxy.caf? には");
    Ed(f, "Edit1")->setText(QString::fromUtf8("proxy.café"));
    Click(f, "Button1");
    f.close();
  }
  EXPECT_EQ(App().ProxySet, proxy);
}

TEST_F(AccountsDialog, WithNoAccountTheFieldsAreEmptyAndRegisteringAppends) {
  App().mailAccountList.Clear();
  TForm5 f;
  f.ShowOnlyTab(true);
  f.show();
  EXPECT_EQ(Ed(f, "Edit22")->text(), "");
  W<QComboBox>(f, "ComboBox1")->setEditText("Z");
  Click(f, "Button1");
  f.close();
  ASSERT_EQ(App().mailAccountList.Count(), 1u);
  EXPECT_EQ(Item(App().mailAccountList[0], 1), "Z");
}

// An account whose name box is empty (a new one, or one whose name was
// cleared) is refused with a message: it would be dropped at close after
// being reported as registered.
TEST_F(AccountsDialog, AnEmptyNameIsRefusedAndNothingIsLost) {
  TForm5 f;
  f.ShowOnlyTab(true);
  f.show();
  {
    ScriptedDialogs d;
    d.ExpectMessage("ｱｶｳﾝﾄ名がありません。");
    W<QComboBox>(f, "ComboBox1")->setEditText("\t");  // a TAB, as pasted
    Click(f, "Button1");
    Click(f, "Button6");
    Ed(f, "Edit22")->setText("pop.c");
    d.ExpectMessage("ｱｶｳﾝﾄ名がありません。");
    Click(f, "Button1");
  }
  EXPECT_EQ(W<QStatusBar>(f, "StatusBar1")->currentMessage(), "");
  f.close();
  ASSERT_EQ(App().mailAccountList.Count(), 2u);
  EXPECT_EQ(Item(App().mailAccountList[0], 1), "A");
  EXPECT_EQ(Item(App().mailAccountList[0], 2), "pop.a");
}

// A name typed key by key into the account box stays as typed, also when an
// account's name begins with it. Before, the box completed "Mail" to "Mail10":
// Enter or Tab then showed Mail10, and the boxes typed next were registered
// over Mail10's server, user ID and password.
TEST_F(AccountsDialog, ANameTypedForANewAccountStaysAsTypedAndLeavesTheOthers) {
  App().mailAccountList.Add(ComposeAccount({"Mail10", "pop.ten", "110", "u10", "p10", false}));
  const std::string mail10 = App().mailAccountList[2];
  const auto typeKeys = [](QWidget* box, const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(box, &press);
    }
  };
  for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Tab}) {
    SCOPED_TRACE(end == Qt::Key_Return ? "Enter" : "Tab");
    TForm5 f;
    f.ShowOnlyTab(true);
    f.show();
    QApplication::processEvents();
    Click(f, "Button6");
    QComboBox* name = W<QComboBox>(f, "ComboBox1");
    name->lineEdit()->setFocus();
    typeKeys(name->lineEdit(), "Mail");
    QKeyEvent key(QEvent::KeyPress, end, Qt::NoModifier);
    QApplication::sendEvent(name->lineEdit(), &key);
    QApplication::processEvents();
    EXPECT_EQ(name->currentText(), "Mail");
    EXPECT_EQ(name->currentIndex(), 3);
    EXPECT_EQ(Ed(f, "Edit22")->text(), "");
    Ed(f, "Edit22")->setText("pop.new");
    Ed(f, "Edit24")->setText("unew");
    Ed(f, "Edit25")->setText("pnew");
    {
      ScriptedDialogs d;  // no message expected
      Click(f, "Button1");
    }
    EXPECT_EQ(W<QStatusBar>(f, "StatusBar1")->currentMessage(), "Mailを登録しました。");
    f.close();
    ASSERT_EQ(App().mailAccountList.Count(), 4u);
    EXPECT_EQ(App().mailAccountList[2], mail10);
    EXPECT_EQ(App().mailAccountList[3], ComposeAccount({"Mail", "pop.new", "110", "unew", "pnew", false}));
    App().mailAccountList.Delete(3);
  }
}

// ---- TForm8 over the title dialog ----

class PreFormatViewer : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    scope_ = std::make_unique<WorkDirScope>(dir_.path());
    std::filesystem::create_directory(dir_.file("02"));
    App().SeikeiList.Add(NewTitleRecord("abc", 38000.0).Compose());
    App().SeikeiList.Add(NewTitleRecord("new", 38000.0).Compose());
    titleDialogMode = 2;
    selItemTextForm4.clear();
    dialog_ = std::make_unique<TForm2>();
    dialog_->FormShow();
  }
  void TearDown() override {
    dialog_.reset();
    scope_.reset();
    GuiTest::TearDown();
  }
  // Opens the viewer on title row `row`, runs `drive` while it is shown.
  void Open(int row, std::function<void(TForm8&)> drive) {
    Pick(*dialog_, "ComboBox2", row);
    bool shown = false;
    ModalDialogRunner() = [&](QDialog& d) {
      shown = true;
      auto& v = static_cast<TForm8&>(d);
      EXPECT_EQ(Form8, &v);
      drive(v);
      v.close();
    };
    OpenPreFormatViewer(*dialog_);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Form8, nullptr);
  }
  static void Select(TForm8& v, int line, int from, int length) {
    QPlainTextEdit* e = v.ui() ? v.findChild<QPlainTextEdit*>("RichEdit1") : nullptr;
    QTextCursor c(e->document()->findBlockByNumber(line));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, from);
    c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, length);
    e->setTextCursor(c);
  }
  static QAction* A(TForm8& v, const char* name) { return v.findChild<QAction*>(name); }
  // Chooses a send item the way the user does: its menu opens first.
  static void Choose(TForm8& v, const char* name) {
    v.Edit1Click();
    v.PopupMenu1Popup();
    A(v, name)->trigger();
  }

  TempDir dir_;
  std::unique_ptr<WorkDirScope> scope_;
  std::unique_ptr<TForm2> dialog_;
};

TEST_F(PreFormatViewer, LinkPagesZeroTwoAndFiveShowAsOneToThree) {
  WriteFile(PreFormatPagePath("abc"), J("見出し") + "\r\nbody\r\n");
  for (int i : {0, 2, 5, 6}) WriteFile(PreFormatPagePath("abc", i), "link" + std::to_string(i) + "\r\n");
  W<QStatusBar>(*dialog_, "StatusBar1")->showMessage("old");
  Open(0, [&](TForm8& v) {
    EXPECT_EQ(v.windowTitle(), "整形前文書 - abc");
    const QString text = v.findChild<QPlainTextEdit*>("RichEdit1")->toPlainText();
    const QString sep = QString(22, '*') + "以下リンク先(%1)" + QString(21, '*');
    EXPECT_EQ(text, "見出し\nbody\n\n" + sep.arg(1) + "\nlink0\n\n" + sep.arg(2) + "\nlink2\n\n" + sep.arg(3) +
                        "\nlink5");
    EXPECT_EQ(v.findChild<QPlainTextEdit*>("RichEdit1")->textCursor().position(), 0);
  });
  EXPECT_EQ(W<QStatusBar>(*dialog_, "StatusBar1")->currentMessage(), "");
}

TEST_F(PreFormatViewer, FirstLineSelectionSetsTheSearchRangeTo10) {
  WriteFile(PreFormatPagePath("abc"), "alpha beta\r\ngamma\r\ndelta\r\nepsilon\r\n");
  Open(0, [&](TForm8& v) {
    Select(v, 0, 6, 4);
    Choose(v, "N6");
    EXPECT_EQ(Ed(*dialog_, "Edit6")->text(), "beta");
    EXPECT_EQ(Ed(*dialog_, "Edit7")->text(), "10");
    // Search text 2 on line 3 raises the range to 13 ...
    Select(v, 3, 0, 7);
    Choose(v, "N107");
    EXPECT_EQ(Ed(*dialog_, "Edit26")->text(), "epsilon");
    EXPECT_EQ(Ed(*dialog_, "Edit7")->text(), "13");
    // ... but never lowers it.
    Ed(*dialog_, "Edit7")->setText("50");
    Select(v, 1, 0, 5);
    Choose(v, "N7");
    EXPECT_EQ(Ed(*dialog_, "Edit26")->text(), "gamma");
    EXPECT_EQ(Ed(*dialog_, "Edit7")->text(), "50");
  });
}

TEST_F(PreFormatViewer, EachSendItemFillsItsBoxAndRunsFromBothMenus) {
  WriteFile(PreFormatPagePath("abc"), "0123456789\r\nnext\r\n");
  const std::pair<const char*, const char*> pairs[] = {{"N1", "N1011"}, {"N2", "N102"},  {"N4", "N71"},
                                                       {"N5", "N81"},   {"N11", "N111"}, {"N12", "N17"},
                                                       {"N13", "N18"},  {"N14", "N19"}};
  const char* boxes[] = {"Edit2", "Edit3", "Edit8", "Edit9", "Edit18", "Edit19", "Edit20", "Edit21"};
  Open(0, [&](TForm8& v) {
    for (int i = 0; i < 8; ++i) {
      Select(v, 0, i, 1);
      Choose(v, pairs[i].first);
      EXPECT_EQ(Ed(*dialog_, boxes[i])->text(), QString::number(i)) << pairs[i].first;
      Select(v, 0, i, 2);
      Choose(v, pairs[i].second);
      EXPECT_EQ(Ed(*dialog_, boxes[i])->text(), QString::number(i) + QString::number(i + 1)) << pairs[i].second;
    }
    // A selection over a line break keeps it.
    Select(v, 0, 8, 3);
    Choose(v, "N1");
    EXPECT_EQ(Ed(*dialog_, "Edit2")->text(), "89\r\n");
  });
}

TEST_F(PreFormatViewer, SendItemsFollowTheSelectionInBothMenus) {
  WriteFile(PreFormatPagePath("abc"), "text\r\n");
  const char* mainItems[] = {"N6", "N7", "N1", "N2", "N4", "N5", "N9", "N11", "N12", "N13", "N14"};
  const char* popupItems[] = {"N106", "N107", "N1011", "N102", "N71", "N81", "N109", "N111", "N17", "N18", "N19"};
  Open(0, [&](TForm8& v) {
    for (const char* n : mainItems) EXPECT_FALSE(A(v, n)->isEnabled()) << n;  // as designed
    for (const char* n : popupItems) EXPECT_TRUE(A(v, n)->isEnabled()) << n;
    v.Edit1Click();
    v.PopupMenu1Popup();
    for (const char* n : popupItems) EXPECT_FALSE(A(v, n)->isEnabled()) << n;
    Select(v, 0, 0, 1);
    v.Edit1Click();
    v.PopupMenu1Popup();
    for (const char* n : mainItems) EXPECT_TRUE(A(v, n)->isEnabled()) << n;
    for (const char* n : popupItems) EXPECT_TRUE(A(v, n)->isEnabled()) << n;
    EXPECT_EQ(A(v, "N6")->text(), "検索文字列１");
    EXPECT_EQ(A(v, "N106")->text(), "検索文字列1");
  });
}

// A page line wider than the view can place (tens of megabytes without a line
// break: past the view's largest position its characters were drawn over one
// another, and laying it out held the window for minutes) is shown up to that
// width with a note of what is left out, the other lines whole and in their
// own rows; so is such a line in a file opened in the viewer. Here a large
// font makes the width come after fewer characters.
TEST_F(PreFormatViewer, ALineTooWideToPlaceIsShownCutWithANote) {
  std::string wide;
  for (int i = 0; i < 200 * 1024; ++i) wide += J("表") + "\x83\x7C";  // trail bytes '\\' and '|'
  WriteFile(PreFormatPagePath("abc"), J("頭") + "\r\n" + wide + "\r\n" + J("終") + "\r\n");
  WriteFile(PreFormatPagePath("abc", 0), "link\r\n");
  WriteFile(dir_.file("02/one.txt"), wide);
  const QString whole = platform::SjisToQ(wide);
  TForm8 v(dialog_.get());
  QPlainTextEdit* view = v.findChild<QPlainTextEdit*>("RichEdit1");
  QFont font = view->font();
  font.setPixelSize(300);
  view->setFont(font);
  const auto expectCut = [&](const QString& shown) {
    EXPECT_LT(shown.size(), whole.size() / 2);
    const qsizetype kept = shown.indexOf(QString::fromUtf8("…（長すぎる行のため、ここから先の"));
    ASSERT_GT(kept, 1000);
    EXPECT_TRUE(whole.startsWith(shown.left(kept)));
    EXPECT_TRUE(shown.endsWith(QString::fromUtf8("の%1文字は表示していません）").arg(whole.size() - kept)));
  };
  v.ShowTitle("abc", nullptr);
  QTextDocument* doc = view->document();
  ASSERT_EQ(doc->blockCount(), 6);
  EXPECT_EQ(doc->findBlockByNumber(0).text(), QString::fromUtf8("頭"));
  expectCut(doc->findBlockByNumber(1).text());
  EXPECT_EQ(doc->findBlockByNumber(2).text(), QString::fromUtf8("終"));
  EXPECT_EQ(doc->findBlockByNumber(5).text(), "link");

  ScriptedDialogs d;
  d.ExpectOpen({dir_.file("02/one.txt")});
  v.Open1Click();
  ASSERT_EQ(doc->blockCount(), 1);
  expectCut(view->toPlainText());
}

TEST_F(PreFormatViewer, MissingPageOpensEmptyAndNoTitleOpensNothing) {
  Open(1, [&](TForm8& v) {
    EXPECT_EQ(v.windowTitle(), "整形前文書 - ファイルがありません。");
    EXPECT_TRUE(v.findChild<QPlainTextEdit*>("RichEdit1")->toPlainText().isEmpty());
  });
  EXPECT_EQ(W<QStatusBar>(*dialog_, "StatusBar1")->currentMessage(), "ファイルがありません。");

  W<QComboBox>(*dialog_, "ComboBox2")->setCurrentIndex(-1);
  ModalDialogRunner() = [](QDialog&) { FAIL() << "viewer shown without a title"; };
  OpenPreFormatViewer(*dialog_);
}

TEST_F(PreFormatViewer, GeometryIsStoredAtCloseAndTakenAtTheNextOpening) {
  WriteFile(PreFormatPagePath("abc"), "x\r\n");
  debugMode = true;  // restored by the work-folder scope
  Open(0, [&](TForm8& v) {
    EXPECT_EQ(v.size(), QSize(544, 375));
    v.move(31, 42);
    v.resize(600, 400);
  });
  EXPECT_EQ(App().size_F8, "31\t42\t600\t400");
  EXPECT_NE(ReadFile(dir_.file("TestLog.txt")).find("MainForm->size_F8=31\t42\t600\t400"), std::string::npos);
  Open(0, [&](TForm8& v) {
    EXPECT_EQ(v.pos(), QPoint(31, 42));
    EXPECT_EQ(v.size(), QSize(600, 400));
  });
  // A hand-edited value that is no number falls back to the designed size.
  App().size_F8 = "a\tb\tc\td";
  Open(0, [&](TForm8& v) { EXPECT_EQ(v.size(), QSize(544, 375)); });
  // Bounds whose title bar lies above the screen come back onto it.
  App().size_F8 = "-5\t-40\t600\t400";
  Open(0, [&](TForm8& v) {
    const QRect area = v.screen()->availableGeometry();
    EXPECT_EQ(v.pos(), area.topLeft());
    EXPECT_EQ(v.size(), QSize(600, 400));
  });
}

TEST_F(PreFormatViewer, OpenReplacesTheTextWithoutLinkPages) {
  WriteFile(PreFormatPagePath("abc"), "page\r\n");
  WriteFile(PreFormatPagePath("abc", 0), "link\r\n");
  WriteFile(dir_.file("02/other.txt"), J("他の文書") + "\r\n");
  Open(0, [&](TForm8& v) {
    {
      ScriptedDialogs d;
      d.ExpectOpen({});
      A(v, "Open1")->trigger();
      EXPECT_EQ(v.windowTitle(), "整形前文書 - abc");
    }
    ScriptedDialogs d;
    d.ExpectOpen({dir_.file("02/other.txt")});
    A(v, "Open1")->trigger();
    EXPECT_EQ(v.windowTitle(), "整形前文書 - other.txt");
    EXPECT_EQ(v.findChild<QPlainTextEdit*>("RichEdit1")->toPlainText(), "他の文書");
  });
}

TEST_F(PreFormatViewer, APageOfOneLongLineShowsWholeAndItsSelectionsAreSent) {
  // A minified page: one line of markup and Japanese text, with no line break.
  std::string line;
  while (line.size() < 200000) line += "<td><a href=\"/x\">" + J("吾輩は猫である") + "</a></td>";
  const std::string tail = J("名前はまだ無い");
  WriteFile(PreFormatPagePath("abc"), line + tail);
  WriteFile(PreFormatPagePath("abc", 0), "link\r\n");
  Open(0, [&](TForm8& v) {
    auto* edit = v.findChild<QPlainTextEdit*>("RichEdit1");
    const QString sep = QString(22, '*') + "以下リンク先(1)" + QString(21, '*');
    EXPECT_EQ(edit->toPlainText(), platform::SjisToQ(line + tail) + "\n\n" + sep + "\nlink");
    v.show();
    QApplication::processEvents();
    // Made wider and narrower, as the user drags its edge: the line is not
    // laid out again, and the scroll bar still reaches its end.
    int relayouts = 0;
    QObject::connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::update, &v,
                     [&] { ++relayouts; });
    for (int width : {800, 400}) {
      v.resize(width, v.height());
      QApplication::processEvents();
    }
    EXPECT_EQ(relayouts, 0);
    EXPECT_GT(edit->horizontalScrollBar()->maximum(), 100000);
    // The end of the long line goes into the search box, the range from its line.
    QTextCursor c(edit->document());
    c.setPosition(edit->document()->firstBlock().length() - 1 - 7);
    c.setPosition(edit->document()->firstBlock().length() - 1, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    Choose(v, "N6");
    EXPECT_EQ(Ed(*dialog_, "Edit6")->text(), "名前はまだ無い");
    EXPECT_EQ(Ed(*dialog_, "Edit7")->text(), "10");
  });
}

// The text to send is chosen with the keyboard too: the caret moves with the
// arrows and Shift selects, as in the other text boxes; before, keys only
// scrolled, so without a mouse nothing could be sent.
TEST_F(PreFormatViewer, TextIsSelectedWithTheKeyboardAndSent) {
  WriteFile(PreFormatPagePath("abc"), J("見出し") + "\r\n" + J("開始ここから本文") + "\r\n");
  Open(0, [&](TForm8& v) {
    auto* edit = v.findChild<QPlainTextEdit*>("RichEdit1");
    const auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
      QKeyEvent k(QEvent::KeyPress, key, mods);
      QApplication::sendEvent(edit, &k);
    };
    press(Qt::Key_Down);
    for (int i = 0; i < 6; ++i) press(Qt::Key_Right, Qt::ShiftModifier);
    Choose(v, "N1");
    EXPECT_EQ(Ed(*dialog_, "Edit2")->text(), "開始ここから");
    press(Qt::Key_End, Qt::ShiftModifier);
    Choose(v, "N102");
    EXPECT_EQ(Ed(*dialog_, "Edit3")->text(), "開始ここから本文");
    EXPECT_EQ(edit->toPlainText(), "見出し\n開始ここから本文") << "the text itself stays read-only";
    press(Qt::Key_X);
    EXPECT_EQ(edit->toPlainText(), "見出し\n開始ここから本文");
  });
}

// ---- start-up option dialog ----

TEST_F(GuiTest, StartupOptionDialogStoresBothChoices) {
  App().KidouOption = "0\t1\t08\t15\t";
  App().WebMailOption = "1\t1";
  bool patrol = false, quit = true;
  ModalDialogRunner() = [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Folivant ｵﾌﾟｼｮﾝ確認");
    EXPECT_FALSE(W<QCheckBox>(d, "CheckBox1")->isChecked());
    EXPECT_TRUE(W<QCheckBox>(d, "CheckBox2")->isChecked());
    W<QCheckBox>(d, "CheckBox1")->setChecked(true);
    W<QCheckBox>(d, "CheckBox2")->setChecked(false);
    Click(d, "Button1");
  };
  ShowStartupOptionDialog(patrol, quit);
  EXPECT_TRUE(patrol);
  EXPECT_FALSE(quit);
  EXPECT_EQ(App().KidouOption, "1\t1\t08\t15\t");
  EXPECT_EQ(App().WebMailOption, "1\t1\t\t\t0");
}

// ---- main-window commands ----

class MainCommands : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Hooks() = MainHooks{};
    scope_ = std::make_unique<WorkDirScope>(dir_.path());
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
    ConnectSettingsCommands(*form_);
  }
  void TearDown() override {
    form_.reset();
    Hooks() = MainHooks{};
    SettingsHooks() = SettingsCommandHooks{};
    scope_.reset();
    GuiTest::TearDown();
  }
  TempDir dir_;
  std::unique_ptr<WorkDirScope> scope_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(MainCommands, AnotherSettingsFileShowsTheNewTitlesAndCaption) {
  AppState& a = App();
  const std::string other = dir_.file("second.ini");
  SetDefaultSettings();
  a.settingsFilePath = other;
  a.SeikeiList.Clear();
  a.SeikeiList.Add(NewTitleRecord("Second title", 38000.0).Compose());
  a.lastUserNameL = "Bob";
  a.NotForPalm = "0";
  ASSERT_TRUE(SaveSettings());
  a.settingsFilePath = dir_.file("Folivant.ini");
  a.SeikeiList.Clear();
  a.SeikeiList.Add(NewTitleRecord("First title", 38000.0).Compose());
  // The Palm Desktop and users the start-up found.
  a.palmDesktopDir = dir_.path();
  for (auto [name, folder, id] : {std::tuple{"Ann", "AnnDir", "1"}, std::tuple{"Bob", "BobDir", "2"}}) {
    a.palmUserNameList.Add(name);
    a.palmUserDirList.Add(folder);
    a.palmUserIdList.Add(id);
  }
  SetEditorText("shown text");
  QApplication::processEvents();
  ASSERT_EQ(form_->RichEdit1()->toPlainText(), "shown text");
  form_->TreeView1()->addTopLevelItem(new QTreeWidgetItem(QStringList{"entry"}));

  ScriptedDialogs d;
  d.ExpectOpen({other});
  form_->Item("I4")->trigger();
  EXPECT_NE(ReadFile(dir_.file("Folivant.ini")).find("First title"), std::string::npos);
  EXPECT_EQ(form_->windowTitle(), "second - Bob");
  EXPECT_EQ(a.currentUserDir, "BobDir") << "the caption's user is the current user";
  QApplication::processEvents();
  EXPECT_TRUE(form_->RichEdit1()->toPlainText().isEmpty());
  EXPECT_EQ(form_->TreeView1()->topLevelItemCount(), 0);

  // The title dialog now lists the titles of the chosen file.
  titleDialogMode = 2;
  selItemTextForm4.clear();
  TForm2 titles;
  titles.FormShow();
  QComboBox* box = W<QComboBox>(titles, "ComboBox2");
  ASSERT_EQ(box->count(), 1);
  EXPECT_EQ(box->itemText(0), "Second title");
}

TEST_F(MainCommands, AccountAndProxyItemsOpenOneTabEach) {
  int runs = 0;
  ModalDialogRunner() = [&](QDialog& d) {
    ++runs;
    auto* pages = W<QTabWidget>(d, "PageControl1");
    const bool mailShown = pages->isTabVisible(pages->indexOf(W<QWidget>(d, "TabSheet1")));
    const bool proxyShown = pages->isTabVisible(pages->indexOf(W<QWidget>(d, "TabSheet2")));
    if (runs == 1) {
      EXPECT_EQ(d.windowTitle(), "設定 - メール受信");
      EXPECT_TRUE(mailShown);
      EXPECT_FALSE(proxyShown);
    } else {
      EXPECT_EQ(d.windowTitle(), "設定 - Proxy設定");
      EXPECT_FALSE(mailShown);
      EXPECT_TRUE(proxyShown);
    }
    d.close();
  };
  form_->Item("J1")->trigger();
  form_->Item("ProxyP1")->trigger();
  EXPECT_EQ(runs, 2);
}

TEST_F(MainCommands, SettingsMenuShowsTheIndexPanelStateAndUserAndMixiCommandsOpenTheirDialogs) {
  QMenu* menu = form_->findChild<QMenu*>("S3");
  App().QuarnIndexCheck = "1";
  emit menu->aboutToShow();
  EXPECT_TRUE(form_->Item("QuarnIndexI1")->isChecked());
  App().QuarnIndexCheck = "0";
  emit menu->aboutToShow();
  EXPECT_FALSE(form_->Item("QuarnIndexI1")->isChecked());

  App().mixiIdPassWord = "id\t" + ScramblePassword(false, "pw");
  MixiAccount mixi;
  SettingsHooks().showMixiRegistration = [&](QWidget* owner, const MixiAccount& m) {
    EXPECT_EQ(owner, form_.get());
    mixi = m;
  };
  form_->Item("mixiM2")->trigger();
  EXPECT_EQ(mixi.id, "id");
  EXPECT_EQ(mixi.password, "pw");

  // The Palm user dialog opens beside the main window; the list is rebuilt after.
  bool rebuilt = false;
  Hooks().RebuildDocList = [&] { rebuilt = true; };
  form_->move(100, 80);
  ModalDialogRunner() = [&](QDialog& d) {
    EXPECT_EQ(d.pos(), QPoint(120, 100));
    EXPECT_FALSE(rebuilt);
    d.reject();
  };
  form_->Item("S5")->trigger();
  EXPECT_TRUE(rebuilt);
}

}  // namespace
