// The program used as a user uses it: the main window built as the program
// builds it, in a fresh work folder, driven through its menu commands with
// scripted dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QPushButton>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QDateTime>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/Wiring.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/EventWait.h"
#include "core/Globals.h"
#include "core/MainForm.h"
#include "core/Status.h"
#include "titles/TitleRecord.h"
#include "docbuild/FileCommands.h"
#include "docbuild/InstallPipeline.h"
#include "docbuild/InstallDialog.h"
#include "importers/MailParser.h"
#include "patrol/PatrolDialog.h"
#include "platform/Codec.h"
#include "platform/DiskName.h"
#include "platform/Registry.h"
#include "tests/app/gui/UserFlowsFixture.h"
#include "tests/docbuild/PalmDocReference.h"
#include "tests/patrol/net/Pop3Fixture.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "titles/TitleDialogOpeners.h"
#include "titles/TitleDialog.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A Japanese text with "■" headings (UTF-8).
const char kText[] =
    "■第一章　はじめに\n"
    "吾輩は猫である。名前はまだ無い。\n"
    "どこで生れたかとんと見当がつかぬ。\n"
    "■第二章　つづき\n"
    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\n";


}  // namespace

TEST_F(UserFlows, PastedTextQuickInstalledIsListedStoredViewedAndDeleted) {
  ScriptedDialogs dialogs;
  Start();
  EXPECT_EQ(App().NotForPalm, "1");
  // Without a Palm the user picks the copy-folder mode and a .pdb folder in
  // the settings (in mode "1" no .pdb is made at all).
  const std::string pdbDir = UsePdbCopyFolder();

  QGuiApplication::clipboard()->setText(U(kText));
  Trigger("Q1");
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  const std::string F = App().docNameList[0];
  QTreeWidgetItem* row = List()->topLevelItem(0);
  EXPECT_EQ(row->text(2).toStdString(), platform::SjisToUtf8(F));
  EXPECT_NE(row->data(0, Qt::UserRole).toInt(), -1) << "no icon";

  const std::string txtName = platform::DiskFileName(F, ".txt");
  const std::string stored = WorkFile("USER/" + txtName);
  ASSERT_TRUE(fs::exists(stored)) << stored;
  EXPECT_TRUE(fs::exists(WorkFile("02F/" + txtName)));
  const std::string storedText = ReadFile(stored);
  EXPECT_NE(storedText.find(J("吾輩は猫である。")), std::string::npos);

  const std::string pdb = pdbDir + "/" + platform::DiskFileName(F, ".pdb");
  ASSERT_TRUE(fs::exists(pdb)) << pdb;
  const std::string decoded = palmdoc_ref::DecodeText(palmdoc_ref::ParsePdb(ReadFile(pdb)));
  EXPECT_NE(decoded.find(J("どこで生れたかとんと見当がつかぬ。")), std::string::npos);

  // Selecting the row shows the stored text with its index.
  Editor()->clear();
  SelectRow(0);
  EXPECT_TRUE(ShownText().contains(U("名前はまだ無い")));

  // Deleting the row removes its files.
  dialogs.ExpectMessage("", platform::IDYES);
  SelectRow(0);
  Trigger("D4");
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_FALSE(fs::exists(stored));
  EXPECT_FALSE(fs::exists(pdb));
  Close();
}

// Two texts quick-installed from the clipboard one right after the other in
// a fresh data folder, whose first title puts the date after the name: each
// keeps a document of its own, though both builds began within one second.
TEST_F(UserFlows, TwoQuickInstallsInARowWithTheDateStampKeepBothDocuments) {
  ScriptedDialogs dialogs;
  Start();
  const std::string pdbDir = UsePdbCopyFolder();
  TDateTime now = platform::EncodeDate(2011, 2, 3) + platform::EncodeTime(4, 5, 6, 500);
  platform::SetClock([&] { return now; });
  bool held = false;
  FileHooks().Wait = [&](double s) {
    held = EventWaitRunning();  // a close asked for now waits for the build
    now += s / 86400.0;
  };
  for (const char* text : {"最初の文書です。\n", "次の文書です。\n"}) {
    QGuiApplication::clipboard()->setText(U(text));
    Trigger("Q1");
  }
  platform::SetClock({});
  EXPECT_TRUE(held);
  EXPECT_FALSE(EventWaitRunning());
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  const std::string first = App().docNameList[0], second = App().docNameList[1];
  EXPECT_EQ(first, "Document0203_040506");
  EXPECT_EQ(second, "Document0203_040507");
  EXPECT_NE(ReadFile(WorkFile("USER/" + platform::DiskFileName(first, ".txt"))).find(J("最初の文書")),
            std::string::npos);
  EXPECT_NE(ReadFile(WorkFile("USER/" + platform::DiskFileName(second, ".txt"))).find(J("次の文書")),
            std::string::npos);
  EXPECT_TRUE(fs::exists(pdbDir + "/" + platform::DiskFileName(first, ".pdb")));
  EXPECT_TRUE(fs::exists(pdbDir + "/" + platform::DiskFileName(second, ".pdb")));
  Close();
}

TEST_F(UserFlows, HtmlFilesOpenAsPlainTextInTheEditor) {
  const std::string sjisHtml = dir_.file("sjis.html");
  WriteFile(sjisHtml, J("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
                        "<title>題名</title></head><body><h1>見出し表示</h1><p>本文は日本語です。</p></body></html>\r\n"));
  const std::string utf8Html = dir_.file("utf8.htm");
  WriteFile(utf8Html,
            "<html><head><meta charset=\"UTF-8\"><title>t</title></head>"
            "<body><p>ユニコードの本文&amp;記号</p><p>二段落目</p></body></html>\n");
  ScriptedDialogs dialogs;
  Start();

  dialogs.ExpectOpen({sjisHtml});
  Trigger("OpenItem");
  EXPECT_TRUE(ShownText().contains(U("見出し表示")));
  EXPECT_TRUE(ShownText().contains(U("本文は日本語です。")));
  EXPECT_FALSE(ShownText().contains("<p>"));

  dialogs.ExpectOpen({utf8Html});
  Trigger("OpenItem");
  const QString text = ShownText();
  EXPECT_TRUE(text.contains(U("ユニコードの本文&記号"))) << text.toStdString();
  EXPECT_TRUE(text.contains(U("二段落目")));
  EXPECT_FALSE(text.contains(U("見出し表示")));
  Close();
}

namespace {
// The text of the formatting test: a cut-out range between two marks.
const char kCutText[] =
    "前置きの行\n"
    "<<開始>>\n"
    "■見出し一\n"
    "残す本文一\n"
    "■見出し二\n"
    "残す本文二\n"
    "<<終了>>\n"
    "後書きの行\n";
}  // namespace

TEST_F(UserFlows, TitleRegisteredInTheDialogFormatsTheBuiltDocumentAndEverythingComesBack) {
  const std::string note = dir_.file("note.txt");
  WriteFile(note, J("メモの本文\r\n"));
  ScriptedDialogs dialogs;
  Start();
  // The copy-folder mode: the list is the .pdb folder's, also after a restart.
  const std::string pdbDir = UsePdbCopyFolder();
  const std::size_t titlesBefore = App().SeikeiList.Count();

  // A recent file.
  dialogs.ExpectOpen({note});
  Trigger("OpenItem");
  ASSERT_TRUE(ShownText().contains(U("メモの本文")));

  // A new title with a cut-out range and an index keyword.
  TitleDialogHooks().runModal = [](TForm2& f) {
    f.show();
    f.findChild<QLineEdit*>("Edit1")->setText(U("切抜き"));
    f.findChild<QLineEdit*>("Edit2")->setText(U("<<開始>>"));
    f.findChild<QLineEdit*>("Edit3")->setText(U("<<終了>>"));
    f.findChild<QRadioButton*>("RadioGroup2_0")->click();  // index by keyword
    f.findChild<QLineEdit*>("Edit5")->setText(U("■"));
    f.findChild<QPushButton*>("Button1")->click();
    f.findChild<QPushButton*>("Button4")->click();
  };
  Trigger("S4");
  ASSERT_EQ(App().SeikeiList.Count(), titlesBefore + 1);

  // The install dialog on that title.
  std::string chosen;
  SetInstallDialogRunner([&chosen](InstallDialogModel& model) {
    TForm1 f(model);
    f.show();
    QComboBox* titles = f.findChild<QComboBox*>("ComboBox2");
    const int at = titles->findText(U("切抜き"));
    ASSERT_GE(at, 0);
    titles->setCurrentIndex(at);
    emit titles->activated(at);
    chosen = App().currentTitle;
    f.findChild<QPushButton*>("Button1")->click();
  });
  TypeIntoEditor(U(kCutText));
  Trigger("I1");
  EXPECT_EQ(chosen, J("切抜き"));
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  const std::string F = App().docNameList[0];
  const std::string stored = ReadFile(WorkFile("USER/" + platform::DiskFileName(F, ".txt")));
  EXPECT_NE(stored.find(J("残す本文一")), std::string::npos);
  EXPECT_EQ(stored.find(J("前置きの行")), std::string::npos) << "the cut-out range was not applied";
  EXPECT_EQ(stored.find(J("後書きの行")), std::string::npos);
  EXPECT_EQ(stored.rfind("#!Quarn index", 0), 0u) << "no index from the keyword:\n" << platform::SjisToUtf8(stored);
  EXPECT_NE(stored.find(J("見出し二")), std::string::npos);
  // The viewer shows it with its index tree.
  Editor()->clear();
  SelectRow(0);
  EXPECT_TRUE(ShownText().contains(U("残す本文二")));
  EXPECT_GT(form_->TreeView1()->topLevelItemCount(), 0) << "no index tree";

  // Closing writes the settings; the next start shows the same.
  Close();
  const std::string ini = ReadFile(WorkFile("Folivant.ini"));
  EXPECT_NE(ini.find(J("切抜き")), std::string::npos);
  EXPECT_NE(ini.find(note), std::string::npos) << "the recent file is not stored";

  ResetApp();
  Start();
  ASSERT_EQ(App().SeikeiList.Count(), titlesBefore + 1);
  EXPECT_EQ(FindAnsiStrItem(App().SeikeiList[titlesBefore], '\t', 1), J("切抜き"));
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  EXPECT_EQ(List()->topLevelItem(0)->text(2).toStdString(), platform::SjisToUtf8(F));
  ASSERT_GE(App().recentFileList.Count(), 1u);
  EXPECT_EQ(App().recentFileList[0], platform::Utf8ToSjis(note));
  Close();
}

// Copy-folder mode: a title of 90 Japanese characters (over 255 bytes on disk
// in UTF-8, with the date stamp) and a UTF-8 text file opened through the file
// menu both end as a .pdb holding their Shift_JIS text.
TEST_F(UserFlows, LongJapaneseTitleAndUtf8FileBothGiveTheirPdb) {
  ScriptedDialogs dialogs;
  Start();
  const std::string pdbDir = UsePdbCopyFolder();
  std::string title;
  for (int i = 0; i < 90; ++i) title += J(i % 3 ? "長" : "題");
  App().SeikeiList.Add(NewTitleRecord(title, platform::Now()).Compose());

  auto decodedPdb = [&](const std::string& F) {
    const std::string pdb = pdbDir + "/" + platform::DiskFileName(F, ".pdb");
    EXPECT_TRUE(fs::exists(pdb)) << pdb;
    return palmdoc_ref::DecodeText(palmdoc_ref::ParsePdb(ReadFile(pdb)));
  };

  SetInstallDialogRunner([&](InstallDialogModel& model) {
    TForm1 f(model);
    f.show();
    QComboBox* titles = f.findChild<QComboBox*>("ComboBox2");
    const int at = titles->findText(QString::fromStdString(platform::SjisToUtf8(title)));
    ASSERT_GE(at, 0);
    titles->setCurrentIndex(at);
    emit titles->activated(at);
    f.findChild<QCheckBox*>("CheckBox7")->setChecked(true);  // 日時を付加する
    f.findChild<QPushButton*>("Button1")->click();           // 全実行
  });
  TypeIntoEditor(U("長い題の本文です。\n"));
  Trigger("I1");
  ASSERT_EQ(App().docNameList.Count(), 1u) << platform::SjisToUtf8(StatusText());
  EXPECT_EQ(App().docNameList[0].rfind(title, 0), 0u) << "the document is named after the title";
  EXPECT_NE(decodedPdb(App().docNameList[0]).find(J("長い題の本文です。")), std::string::npos);

  // A UTF-8 text file through ﾌｧｲﾙを開く, then built.
  const std::string utf8 = dir_.file("note.txt");
  WriteFile(utf8, "Debian リファレンスの本文\n二行目\n");
  dialogs.ExpectOpen({utf8});
  Trigger("OpenItem");
  EXPECT_TRUE(ShownText().contains(U("Debian リファレンスの本文")));
  SetInstallDialogRunner([](InstallDialogModel& model) {
    TForm1 f(model);
    f.show();
    f.findChild<QPushButton*>("Button1")->click();
  });
  Trigger("I1");
  SetInstallDialogRunner(nullptr);
  ASSERT_EQ(App().docNameList.Count(), 2u);
  EXPECT_NE(decodedPdb(App().docNameList[1]).find(J("Debian リファレンスの本文")), std::string::npos);
  Close();
}

// A file opened in the editor and changed there by the user: the install
// that follows formats the changed text, and the unformatted copy holds it.
TEST_F(UserFlows, AnEditInTheEditorIsWhatTheNextInstallFormats) {
  const std::string note = dir_.file("note.txt");
  WriteFile(note, J("一行目の本文\r\n二行目の本文\r\n"));
  ScriptedDialogs dialogs;
  Start();
  const std::string pdbDir = UsePdbCopyFolder();
  dialogs.ExpectOpen({note});
  Trigger("OpenItem");
  ASSERT_TRUE(ShownText().contains(U("二行目の本文")));

  // The user replaces a word and adds a line at the end.
  ASSERT_TRUE(Editor()->find(U("二行目")));
  Editor()->insertPlainText(U("直した行"));
  Editor()->moveCursor(QTextCursor::End);
  Editor()->insertPlainText(U("足した行"));

  SetInstallDialogRunner([](InstallDialogModel& model) {
    TForm1 f(model);
    f.show();
    f.findChild<QPushButton*>("Button1")->click();  // 全実行
  });
  Trigger("I1");
  ASSERT_EQ(App().docNameList.Count(), 1u);
  const std::string txtName = platform::DiskFileName(App().docNameList[0], ".txt");
  EXPECT_EQ(ReadFile(WorkFile("02F/" + txtName)), J("一行目の本文\r\n直した行の本文\r\n足した行\r\n"));
  const std::string formatted = ReadFile(WorkFile("USER/" + txtName));
  EXPECT_NE(formatted.find(J("直した行の本文")), std::string::npos) << platform::SjisToUtf8(formatted);
  EXPECT_NE(formatted.find(J("足した行")), std::string::npos);
  EXPECT_EQ(formatted.find(J("二行目")), std::string::npos);
  Close();
}

// Starting and closing the program without a browser title never loads the
// browser engine, nor makes the shared GL context it could ask for: both
// wait for the first browser fetch.
TEST_F(UserFlows, TheBrowserEngineIsNotLoadedWithoutABrowserFetch) {
  auto engineLoaded = [] {
    return ReadFile("/proc/self/maps").find("libQt6WebEngineCore") != std::string::npos;
  };
  ASSERT_FALSE(engineLoaded());
  Start();
  Close();
  EXPECT_FALSE(engineLoaded());
  EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);
}

// Carries the net label too: a POP3 server on 127.0.0.1 refuses the login.
TEST_F(UserFlows, MailPatrolByHandWithARefusedPop3LoginSaysWhyInOneMessage) {
  pop3_test::ScriptedPop3 server;
  server.AddMail("id1", "Subject: one\r\n\r\nbody\r\n");
  server.SetFault(pop3_test::ScriptedPop3::Fault::LoginRefused);
  ScriptedDialogs dialogs;
  Start();
  App().mailAccountList.Clear();
  App().mailAccountList.Add("test\t127.0.0.1\t" + std::to_string(server.port()) + "\ttaro\t" +
                            ScramblePassword(false, "wrong") + "\t1");
  dialogs.ExpectMessage("127.0.0.1とのメール受信に失敗しました。\nユーザーIDかパスワードが違います。");
  PatrolByHand("M7");
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(Form4, nullptr);
  EXPECT_EQ(List()->topLevelItemCount(), 0);
}

// Carries the net label too: the server stops answering in the middle of the
// third mail and the user closes the patrol dialog.
TEST_F(UserFlows, ClosingThePatrolDialogDuringAStalledPop3MailEndsTheReceptionAtOnce) {
  pop3_test::ScriptedPop3 server;
  for (int i = 1; i <= 3; ++i)
    server.AddMail("id" + std::to_string(i),
                   "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toStdString() +
                       "\r\nSubject: mail " + std::to_string(i) + "\r\n\r\nbody " + std::to_string(i) + "\r\n" +
                       std::string(500, 'x') + "\r\n");
  server.SetFault(pop3_test::ScriptedPop3::Fault::StallInRetr, 3);
  ScriptedDialogs dialogs;  // no message: a cancel is no failure
  MailParserHooks().Wait = [](double) {};
  struct Restore {
    ~Restore() { MailParserHooks() = MailParserCalls{}; }
  } restore;
  Start();
  App().mailAccountList.Clear();
  App().mailAccountList.Add("test\t127.0.0.1\t" + std::to_string(server.port()) + "\ttaro\t" +
                            ScramblePassword(false, "secret") + "\t1");
  QTimer closer;
  closer.setInterval(20);
  ModalDialogRunner() = [&](QDialog& dialog) {
    dialog.show();
    QObject::connect(&closer, &QTimer::timeout, [&] {
      const std::vector<std::string> commands = server.Commands();
      if (std::find(commands.begin(), commands.end(), "RETR 3") == commands.end()) return;
      closer.stop();
      dialog.close();  // the close box: cancel
    });
    closer.start();
    dialog.findChild<QPushButton*>("Button1")->click();
  };
  Trigger("M7");
  ModalDialogRunner() = nullptr;
  EXPECT_FALSE(closer.isActive());
  EXPECT_EQ(Form4, nullptr);
  EXPECT_TRUE(dialogs.shown().empty());
  // The two mails before the stall are stored and their IDs kept.
  EXPECT_EQ(App().messageIdList.Lines(), std::vector<std::string>({"id1", "id2"}));
  const std::string received = ReadFile(WorkFile("01/ReceivedMail.txt"));
  EXPECT_NE(received.find("body 2"), std::string::npos);
  EXPECT_EQ(received.find("body 3"), std::string::npos);
  EXPECT_EQ(List()->topLevelItemCount(), 2);  // and installed
}

// 設定ﾌｧｲﾙ: a settings file of another device mode, and back. The menus, the
// tool bar and the list's mark column follow each mode at once.
TEST_F(UserFlows, AnotherSettingsFileOfAnotherModeAndBackShowsEachModesCommands) {
  ScriptedDialogs dialogs;
  Start();
  ASSERT_EQ(App().NotForPalm, "1");
  const QList<QAction*> bar = form_->ToolBar1()->actions();
  EXPECT_FALSE(form_->Item("SpeedButton1")->isVisible());
  EXPECT_EQ(List()->columnWidth(0), 1);
  const std::string pdbOnly = WorkFile("pdb.ini");
  WriteFile(pdbOnly, "Version=0.43\r\nNotForPalm=2\r\n");

  dialogs.ExpectOpen({pdbOnly});
  Trigger("I4");
  ASSERT_EQ(App().NotForPalm, "2");
  for (const char* n : {"SpeedButton1", "SpeedButton7", "K6", "K7", "I1"})
    EXPECT_TRUE(form_->Item(n)->isVisible()) << n;
  EXPECT_FALSE(form_->Item("U1")->isVisible());
  EXPECT_EQ(form_->Item("K7")->text(), U("選択文書のPDBﾌｧｲﾙ削除(&P)"));
  EXPECT_EQ(List()->columnWidth(0), 15);

  dialogs.ExpectOpen({WorkFile("Folivant.ini")});
  Trigger("I4");
  ASSERT_EQ(App().NotForPalm, "1");
  for (const char* n : {"SpeedButton1", "SpeedButton7", "K6", "K7", "I1", "U1"})
    EXPECT_FALSE(form_->Item(n)->isVisible()) << n;
  EXPECT_EQ(form_->ToolBar1()->actions(), bar);
  EXPECT_EQ(List()->columnWidth(0), 1);
  EXPECT_TRUE(dialogs.shown().empty());
  Close();
}

// 設定ﾌｧｲﾙ: the timed patrols are those of the file in use. The file before
// had none; the one chosen patrols its checked title at 7:30, and going back
// ends them.
TEST_F(UserFlows, AnotherSettingsFileBringsItsOwnTimedPatrols) {
  ScriptedDialogs dialogs;
  Start();
  ASSERT_FALSE(form_->Timer3()->isActive());
  TitleRecord timed = NewTitleRecord("Morning", 46000.0);
  timed.patrolHour = "7";
  timed.patrolMinute = "30";
  TitleRecord other = NewTitleRecord("Evening", 46000.0);
  other.patrolHour = "19";
  other.patrolMinute = "0";
  const std::string scheduled = WorkFile("timed.ini");
  WriteFile(scheduled, "Version=0.43\r\nSeikei=" + timed.Compose() + "\r\nSeikei=" + other.Compose() +
                           "\r\nKidouOption=0\t2\t\t\t\r\nCheckedWeb=1\tMorning\t\r\n");

  dialogs.ExpectOpen({scheduled});
  Trigger("I4");
  EXPECT_EQ(App().scheduleList.Lines(), std::vector<std::string>{"7:30"});
  EXPECT_TRUE(form_->Timer3()->isActive());

  dialogs.ExpectOpen({WorkFile("Folivant.ini")});
  Trigger("I4");
  EXPECT_TRUE(App().scheduleList.Empty());
  EXPECT_FALSE(form_->Timer3()->isActive());
  EXPECT_TRUE(dialogs.shown().empty());
  Close();
}

// 設定ﾌｧｲﾙ: the index panel and the iPod, PDF and Pocket PC commands follow
// the options of the file chosen, and of the file gone back to.
TEST_F(UserFlows, AnotherSettingsFileShowsItsIndexPanelAndTransferCommands) {
  ScriptedDialogs dialogs;
  Start();
  QWidget* panel = form_->findChild<QWidget*>("Panel1");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->isVisible());
  ASSERT_FALSE(form_->Item("SpeedButton18")->isEnabled());
  std::string copy = "0\t0\t\t\t0\t\t0\t0\t0\t0\t0\t0\t0\t1\t0\t0\t1\t0\t0\t0\t0\t0\t0\t0\t0\t1\t";
  const std::string transfers = WorkFile("transfers.ini");
  WriteFile(transfers, "Version=0.43\r\nQuarnIndexCheck=0\r\nfileCopyDir=" + copy + "\r\n");

  dialogs.ExpectOpen({transfers});
  Trigger("I4");
  EXPECT_FALSE(panel->isVisible());
  for (const char* n : {"SpeedButton18", "iPodI1", "SpeedButton17", "T8"})
    EXPECT_TRUE(form_->Item(n)->isEnabled()) << n;

  dialogs.ExpectOpen({WorkFile("Folivant.ini")});
  Trigger("I4");
  EXPECT_TRUE(panel->isVisible());
  for (const char* n : {"SpeedButton18", "iPodI1", "SpeedButton17", "T8"})
    EXPECT_FALSE(form_->Item(n)->isEnabled()) << n;
  EXPECT_TRUE(dialogs.shown().empty());
  Close();
}

// ライン行の長さ: the rule line under a document's header is as long as the
// rule length stored in the common settings, at once, and as that of another
// settings file chosen; so are the rule lines the formatter knows.
TEST_F(UserFlows, TheHeaderRuleLineFollowsTheStoredRuleLengthAtOnce) {
  ScriptedDialogs dialogs;
  Start();
  // The third line of the stored text of a pasted document quick-installed.
  auto headerRule = [this]() -> std::string {
    QGuiApplication::clipboard()->setText(U(kText));
    Trigger("Q1");
    const platform::StringList& names = App().docNameList;
    if (names.Empty()) return "no document";
    platform::StringList lines;
    lines.SetText(ReadFile(WorkFile("USER/" + platform::DiskFileName(names[names.Count() - 1], ".txt"))));
    return lines.Count() > 2 ? lines[2] : "no header";
  };
  auto rule = [](int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += J("─");
    return r;
  };
  EXPECT_EQ(headerRule(), rule(15));

  TitleDialogHooks().runModal = [](TForm2& f) {
    f.show();
    f.findChild<QLineEdit*>("Edit10")->setText("4");
    f.findChild<QPushButton*>("Button4")->click();  // 閉じる
  };
  Trigger("T1");
  ASSERT_EQ(App().lineStrLength, 4);
  EXPECT_EQ(App().ruleLineList[0], J("●●●●"));
  EXPECT_EQ(headerRule(), rule(4));

  const std::string other = WorkFile("other.ini");
  WriteFile(other, "Version=0.43\r\nlineString2=" + J("━") + "==\r\nlineStrLength=6\r\n");
  dialogs.ExpectOpen({other});
  Trigger("I4");
  EXPECT_EQ(App().ruleLineList.Lines(), (std::vector<std::string>{J("━━━━━━"), "============"}));
  EXPECT_EQ(headerRule(), rule(6));
  Close();
}

// Two days of use. Day one: started with the start-up options, where the
// patrol at start-up is chosen; a quick install of pasted text; a mail
// reception by hand of unread mail only. Day two: started with the options
// again, now also quitting after the patrol: the start-up patrol receives
// only the new mail, the program closes and the IDs of all three are stored.
TEST_F(UserFlows, TwoDaysOfStartUpPatrolQuickInstallAndUnreadPop3MailKeepTheirState) {
  pop3_test::ScriptedPop3 server;
  const std::string date = QDateTime::currentDateTime().toString(Qt::RFC2822Date).toStdString();
  const auto mail = [&](const char* subject) {
    return "Date: " + date + "\r\nSubject: " + subject + "\r\n\r\nbody of " + subject + "\r\n";
  };
  server.AddMail("id1", mail("first"));
  server.AddMail("id2", mail("second"));
  ScriptedDialogs dialogs;  // no message all along
  const auto startWithOptions = [&](const char* box) {
    ModalDialogRunner() = [box](QDialog& dialog) {
      dialog.show();
      dialog.findChild<QCheckBox*>(box)->setChecked(true);
      dialog.findChild<QPushButton*>("Button1")->click();
    };
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant", "1"});
    ConnectMainWindow(*form_);
    form_->resize(800, 600);
    form_->show();
    QApplication::processEvents();
    ModalDialogRunner() = nullptr;
  };
  const auto rows = [&] {
    std::vector<std::string> names;
    for (int i = 0; i < List()->topLevelItemCount(); ++i)
      names.push_back(List()->topLevelItem(i)->text(2).toStdString());
    return names;
  };
  const auto files = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(WorkFile("USER"))) names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
  };

  startWithOptions("CheckBox1");
  ASSERT_TRUE(form_->startupDone());
  EXPECT_EQ(FindAnsiStrItem(App().KidouOption, '\t', 1), "1");
  App().mailAccountList.Clear();
  App().mailAccountList.Add("test\t127.0.0.1\t" + std::to_string(server.port()) + "\ttaro\t" +
                            ScramblePassword(false, "secret") + "\t1");
  QGuiApplication::clipboard()->setText(U(kText));
  Trigger("Q1");
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  ModalDialogRunner() = [](QDialog& dialog) {
    dialog.show();
    dialog.findChild<QCheckBox*>("CheckBox8")->setChecked(true);  // 未読のみ受信
    dialog.findChild<QPushButton*>("Button1")->click();
  };
  Trigger("M7");
  ModalDialogRunner() = nullptr;
  std::vector<std::string> day1 = rows();
  ASSERT_EQ(day1.size(), 3u);
  std::sort(day1.begin(), day1.end());
  EXPECT_EQ(files(), day1);
  Close();

  server.AddMail("id3", mail("third"));
  server.ClearCommands();
  ResetApp();
  startWithOptions("CheckBox2");
  // The start-up patrol ran and the program closed after it.
  for (int i = 0; i < 60000 && form_->isVisible(); ++i) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  ASSERT_FALSE(form_->isVisible());
  const std::vector<std::string> commands = server.Commands();
  EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](const std::string& c) { return c.rfind("RETR", 0) == 0; }),
            1);
  EXPECT_NE(std::find(commands.begin(), commands.end(), "RETR 3"), commands.end());
  const std::string ini = ReadFile(WorkFile("Folivant.ini"));
  for (const char* id : {"messageId=id1\r\n", "messageId=id2\r\n", "messageId=id3\r\n"})
    EXPECT_NE(ini.find(id), std::string::npos) << id;
  std::vector<std::string> day2 = rows();
  ASSERT_EQ(day2.size(), 4u);
  std::sort(day2.begin(), day2.end());
  EXPECT_EQ(files(), day2);
  EXPECT_TRUE(dialogs.shown().empty());
  form_.reset();
}
