// The mailer commands and file drops through the main window, as the program
// builds it, with the fake Palm Desktop of the install tests.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Wiring.h"
#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "core/Status.h"
#include "core/EventWait.h"
#include "docbuild/DocumentList.h"
#include "docbuild/DocumentViewer.h"
#include "docbuild/FileCommands.h"
#include "docbuild/Hotsync.h"
#include "importers/MailParser.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "tests/support/FakePalmDesktop.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;

namespace {

// The address a file manager gives a dragged file: its path's bytes
// percent-encoded, whatever encoding its name is in.
QUrl LocalFileUrl(const std::string& path) {
  return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

class MailWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    InstallSubsystemHooks();
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(tmp_.path());
    oldWorkDir_ = workDir;
    workDir = tmp_.path();
    platform::SetClock([] { return platform::EncodeDate(2026, 12, 14) + platform::EncodeTime(9, 0, 0); });
    MailParserHooks().Wait = [](double) {};
    FileHooks().Wait = [](double) {};
    ResetApp();
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
    ConnectMainWindow(*form_);
    form_->show();
  }
  void TearDown() override {
    form_.reset();
    MailParserHooks() = MailParserCalls{};
    FileHooks().Wait = nullptr;
    platform::SetClock({});
    std::filesystem::current_path(oldCwd_);
    workDir = oldWorkDir_;
  }
  int Rows() const { return form_->ListView1()->topLevelItemCount(); }
  // Shows the listed document "book", whose index tree has two entries.
  void ShowIndexedDocument() {
    std::filesystem::create_directories(tmp_.file("pdb"));
    std::filesystem::create_directories(tmp_.file("txt"));
    App().NotForPalm = "2";
    App().fileCopyDir = "1\t1\t" + tmp_.file("pdb") + "\t" + tmp_.file("txt") + "\t0\t\t";
    std::string text = "#!Quarn index 2\r\n6:one\r\n9:two\r\nbook\r\n";
    for (int line = 5; line <= 40; ++line) text += "line " + std::to_string(line) + "\r\n";
    std::filesystem::create_directories(CurrentUserTextFolder());
    WriteFile(CurrentUserTextFolder() + "/book.txt", text);
    WriteFile(tmp_.file("pdb/book.pdb"), "x");
    App().QuarnIndexCheck = "1";
    form_->ShowIndexPanel(true);
    RebuildDocList();
    ASSERT_EQ(Rows(), 1);
    form_->ListView1()->setCurrentItem(form_->ListView1()->topLevelItem(0));
    ASSERT_EQ(form_->TreeView1()->topLevelItemCount(), 2);
  }
  // Drags the files onto the window as the window system delivers it (the
  // drag enters, then it is dropped); whether the window took the enter and
  // the drop.
  std::pair<bool, bool> SendDrop(const std::vector<std::string>& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& p : paths) urls << LocalFileUrl(p);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.get(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.get(), &drop);
    return {enter.isAccepted(), drop.isAccepted()};
  }
  void Drop(const std::vector<std::string>& paths) {
    const auto [entered, dropped] = SendDrop(paths);
    EXPECT_TRUE(entered);
    EXPECT_TRUE(dropped);
  }

  testing_support::FakePalmDesktop palm_{{{3, "Taro", "TaroU"}}};
  testing_support::TempDir tmp_;
  std::filesystem::path oldCwd_;
  std::string oldWorkDir_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(MailWindow, BeckyMailboxBecomesTwoDocumentsAndItsKeysAreSaved) {
  ScriptedDialogs dialogs;
  ASSERT_EQ(App().NotForPalm, "0");
  std::filesystem::create_directories(tmp_.file("mail"));
  WriteFile(tmp_.file("mail/in.mbx"),
            "Date: Sun, 13 Dec 2026 22:00:00 +0900\r\nSubject: first\r\n\r\none\r\n.\r\n"
            "Date: Mon, 14 Dec 2026 08:00:00 +0900\r\nSubject: second\r\n\r\ntwo\r\n.\r\n");
  const int before = Rows();
  dialogs.ExpectOpen({tmp_.file("mail/in.mbx")});
  form_->Item("BeckyB1")->trigger();
  EXPECT_EQ(Rows(), before + 2);
  EXPECT_EQ(StatusText(), App().lastUserNameL + J("へｲﾝｽﾄｰﾙ終了(ﾒｰﾙ数=2)"));
  form_->close();
  form_.reset();
  const std::string ini = ReadFile(tmp_.file("Folivant.ini"));
  EXPECT_NE(ini.find("InternetMailDate2=2026/12/14 08:00:00\r\n"), std::string::npos);
  EXPECT_NE(ini.find("InternetMailFolder2=" + tmp_.file("mail/") + "\r\n"), std::string::npos);
  EXPECT_NE(ini.find("Mailer=Becky!\r\n"), std::string::npos);
}

// A mailer import and files dropped to be installed show the newest document
// they made, but the row chosen before stayed selected: the list named
// another document than the view showed, so 選択文書を削除 deleted the row's
// document while the user read the new one. The new document's row is now
// the one selected, as after a quick install or a log import.
TEST_F(MailWindow, AnImportOrADropSelectsTheRowOfTheDocumentItShows) {
  ScriptedDialogs dialogs;
  ShowIndexedDocument();
  if (HasFatalFailure()) return;
  QTreeWidget* list = form_->ListView1();
  auto selectedRows = [list] {
    std::vector<int> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
  };
  QAction* previous = form_->Item("SpeedButton15");
  QAction* next = form_->Item("SpeedButton14");
  std::filesystem::create_directories(tmp_.file("mail"));
  WriteFile(tmp_.file("mail/in.mbx"),
            "Date: Sun, 13 Dec 2026 22:00:00 +0900\r\nSubject: first\r\n\r\none\r\n.\r\n"
            "Date: Mon, 14 Dec 2026 08:00:00 +0900\r\nSubject: second\r\n\r\nbody two\r\n.\r\n");
  dialogs.ExpectOpen({tmp_.file("mail/in.mbx")});
  form_->Item("BeckyB1")->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(selectedRows(), std::vector<int>{2});
  EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
  EXPECT_NE(form_->RichEdit1()->toPlainText().indexOf("body two"), -1);
  EXPECT_TRUE(previous->isEnabled());
  EXPECT_FALSE(next->isEnabled());
  // The import's summary stays in the status bar.
  EXPECT_EQ(StatusText(), App().lastUserNameL + J("へｲﾝｽﾄｰﾙ終了(ﾒｰﾙ数=2)"));

  // Choose the first row again, then drop two files.
  form_->ListView1()->setCurrentItem(nullptr);
  form_->ListView1()->setCurrentItem(form_->ListView1()->topLevelItem(0));
  QApplication::processEvents();
  ASSERT_EQ(selectedRows(), std::vector<int>{0});
  WriteFile(tmp_.file("a.txt"), "first file\r\n");
  WriteFile(tmp_.file("b.txt"), "second file\r\n");
  Drop({tmp_.file("a.txt"), tmp_.file("b.txt")});
  QApplication::processEvents();
  ASSERT_EQ(Rows(), 5);
  EXPECT_EQ(selectedRows(), std::vector<int>{4});
  EXPECT_NE(form_->RichEdit1()->toPlainText().indexOf("second file"), -1);
  EXPECT_EQ(StatusText(), App().lastUserNameL + J("へｲﾝｽﾄｰﾙ終了(ﾌｧｲﾙ数=2)"));

  // An import that makes nothing leaves the chosen row.
  form_->ListView1()->setCurrentItem(nullptr);
  form_->ListView1()->setCurrentItem(form_->ListView1()->topLevelItem(0));
  QApplication::processEvents();
  WriteFile(tmp_.file("mail/empty.mbx"), "no mail here\r\n");
  dialogs.ExpectOpen({tmp_.file("mail/empty.mbx")});
  form_->Item("BeckyB1")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Rows(), 5);
  EXPECT_EQ(selectedRows(), std::vector<int>{0});
}

// 自動検索 puts its found lines where the document was shown. The index
// tree of that document stayed, with its buttons on, and its entries jumped
// to lines of the found text.
TEST_F(MailWindow, TheAutomaticSearchTakesTheShownDocumentsIndexAway) {
  ScriptedDialogs dialogs;
  ShowIndexedDocument();
  if (HasFatalFailure()) return;
  QTreeWidget* tree = form_->TreeView1();
  auto* next = form_->findChild<QToolButton*>("SpeedButton11");
  auto* last = form_->findChild<QToolButton*>("SpeedButton10");
  ASSERT_TRUE(next->isEnabled());

  WriteFile(tmp_.file("notes.txt"), "1:tokyo\r\n2:osaka\r\n3:tokyo\r\n");
  WriteFile(tmp_.file("accessList.txt"), tmp_.file("notes.txt") + "\r\n");
  WriteFile(tmp_.file("keyword.txt"), "tokyo\r\n");
  form_->Item("Find1")->trigger();
  QApplication::processEvents();
  const std::string found = ReadFile(tmp_.file("maildataList.txt"));
  EXPECT_NE(found.find("1:tokyo\r\n3:tokyo\r\n"), std::string::npos);
  EXPECT_EQ(platform::QToSjis(form_->RichEdit1()->toPlainText(), nullptr, platform::LineEnds::CrLf), found);
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_FALSE(next->isEnabled());
  EXPECT_FALSE(last->isEnabled());
}

// A file dropped to be opened (the drop setting not "0") takes the place of
// the document shown. The index tree of that document stayed, with its
// buttons on, and its entries jumped to lines of the dropped file.
TEST_F(MailWindow, AFileDroppedToBeOpenedTakesTheShownDocumentsIndexAway) {
  ScriptedDialogs dialogs;
  ShowIndexedDocument();
  if (HasFatalFailure()) return;
  QTreeWidget* tree = form_->TreeView1();
  auto* next = form_->findChild<QToolButton*>("SpeedButton11");
  ASSERT_TRUE(next->isEnabled());

  App().dragDrop = "1";
  WriteFile(tmp_.file("dropped.txt"), "dropped 1\r\ndropped 2\r\n");
  Drop({tmp_.file("dropped.txt")});
  QApplication::processEvents();
  EXPECT_EQ(form_->RichEdit1()->toPlainText(), "dropped 1\ndropped 2\n");
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_FALSE(next->isEnabled());
  // The document comes back when its row is chosen again.
  form_->ListView1()->setCurrentItem(nullptr);
  form_->ListView1()->setCurrentItem(form_->ListView1()->topLevelItem(0));
  QApplication::processEvents();
  EXPECT_EQ(tree->topLevelItemCount(), 2);
}

// With "複数ﾒｰﾙを１ﾌｧｲﾙ" the mails of an import become one document, with
// Palm and in the mode that only lists documents. Before, they gathered in a
// list that no import ever made into a document, import after import, while
// the since-date moved past them: they were lost. A combined document that
// cannot be stored keeps the since-date, so the next import brings the mails
// again.
TEST_F(MailWindow, MailsInOneFileBecomeOneDocumentAndMoveTheSinceDateOnlyWithIt) {
  App().MailOption = SetAnsiStrItem(App().MailOption, "1", '\t', 9);
  std::filesystem::create_directories(tmp_.file("mail"));
  WriteFile(tmp_.file("mail/in.mbx"),
            "Date: Sun, 13 Dec 2026 22:00:00 +0900\r\nSubject: first\r\n\r\nbody one\r\n.\r\n"
            "Date: Mon, 14 Dec 2026 08:00:00 +0900\r\nSubject: second\r\n\r\nbody two\r\n.\r\n");
  const std::string since = App().InternetMailDate2;
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(mode);
    App().NotForPalm = mode;
    App().InternetMailDate2 = since;
    // The clock of the fixture names the document.
    const std::string text =
        CurrentUserTextFolder() + "/" + platform::SjisToUtf8(J("受信メール")) + "1214_090000.txt";
    std::filesystem::remove_all(text);
    {
      ScriptedDialogs dialogs;
      std::filesystem::create_directories(text);  // a folder takes the text's place
      dialogs.ExpectOpen({tmp_.file("mail/in.mbx")}).ExpectMessage("1214_090000.txtを保存できませんでした");
      const int before = Rows();
      form_->Item("BeckyB1")->trigger();
      EXPECT_EQ(Rows(), before);
      EXPECT_EQ(App().InternetMailDate2, since);
      EXPECT_TRUE(App().combinedMailList.Empty());
      std::filesystem::remove(text);
    }
    ScriptedDialogs dialogs;
    const int before = Rows();
    dialogs.ExpectOpen({tmp_.file("mail/in.mbx")});
    form_->Item("BeckyB1")->trigger();
    EXPECT_EQ(Rows(), before + 1);
    const std::string stored = platform::SjisToUtf8(ReadFile(text));
    EXPECT_NE(stored.find("body one"), std::string::npos) << stored;
    EXPECT_NE(stored.find("body two"), std::string::npos) << stored;
    EXPECT_EQ(App().InternetMailDate2, "2026/12/14 08:00:00");
    EXPECT_TRUE(App().combinedMailList.Empty());
    EXPECT_EQ(StatusText(), App().lastUserNameL + J("へｲﾝｽﾄｰﾙ終了(ﾒｰﾙ数=2)"));
  }
}

// The gap before a mail install (MailOption item 11 not "1") keeps the window
// alive: its timers tick; a close asked for meanwhile waits for the import,
// and the hourglass goes when the import ends.
TEST_F(MailWindow, TheGapBeforeAMailInstallLetsTimersTickAndHoldsAClose) {
  ScriptedDialogs dialogs;
  MailParserHooks().Wait = nullptr;  // the program's own wait
  ASSERT_NE(FindAnsiStrItem(App().MailOption, '\t', 11), "1");
  std::filesystem::create_directories(tmp_.file("mail"));
  WriteFile(tmp_.file("mail/in.mbx"), "Date: Mon, 14 Dec 2026 08:00:00 +0900\r\nSubject: one\r\n\r\nbody\r\n.\r\n");
  const int before = Rows();
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 1) form_->close();
  });
  timer.start(20);
  dialogs.ExpectOpen({tmp_.file("mail/in.mbx")});
  form_->Item("BeckyB1")->trigger();
  timer.stop();
  EXPECT_GT(ticks, 0) << "no timer ticked while the import waited";
  EXPECT_EQ(Rows(), before + 1);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(form_->isVisible()) << "the window closed inside the import";
  QCoreApplication::processEvents();
  EXPECT_FALSE(form_->isVisible());
}

// A file dropped while the import waits before its next mail is refused: an
// install in that gap took the next mail's subject as its name, and the mail
// became "Document...".
TEST_F(MailWindow, AFileDroppedInTheGapBeforeAMailIsRefused) {
  ScriptedDialogs dialogs;
  MailParserHooks().Wait = nullptr;  // the program's own wait
  std::filesystem::create_directories(tmp_.file("mail"));
  WriteFile(tmp_.file("mail/in.mbx"),
            "Date: Mon, 14 Dec 2026 07:00:00 +0900\r\nSubject: first\r\n\r\none\r\n.\r\n"
            "Date: Mon, 14 Dec 2026 08:00:00 +0900\r\nSubject: second\r\n\r\ntwo\r\n.\r\n");
  WriteFile(tmp_.file("dropped.txt"), "dropped text\r\n");
  const int before = Rows();
  bool dropped = true;
  QTimer::singleShot(50, [&] { dropped = SendDrop({tmp_.file("dropped.txt")}).second; });
  dialogs.ExpectOpen({tmp_.file("mail/in.mbx")});
  form_->Item("BeckyB1")->trigger();
  EXPECT_FALSE(dropped);
  ASSERT_EQ(Rows(), before + 2);
  EXPECT_TRUE(form_->ListView1()->topLevelItem(before)->text(2).startsWith("first"));
  EXPECT_TRUE(form_->ListView1()->topLevelItem(before + 1)->text(2).startsWith("second"));
}

// Each message box meets the end signal (SIGTERM) while it waits for the
// user: the signal asks the window to close, and the box's own event loop
// runs what that queued.
class EndSignalDuringMessages : public ScriptedDialogs {
 public:
  int MessageBox(const std::string& text, const std::string& caption, int flags) override {
    EndFromOutside();
    QCoreApplication::processEvents();
    return ScriptedDialogs::MessageBox(text, caption, flags);
  }
};

// Ended from outside while an import's message waits, the window closes once
// the import has ended: closed in the middle, it stored the settings before
// the import had raised its since-date, so the next import brought the same
// mails again (and the rest of the import ran without its gaps).
TEST_F(MailWindow, AnEndSignalDuringAnImportsMessageClosesAfterTheImport) {
  EndSignalDuringMessages dialogs;
  std::filesystem::create_directories(tmp_.file("mail"));
  WriteFile(tmp_.file("mail/in.mbx"),
            "Date: Sun, 13 Dec 2026 22:00:00 +0900\r\nSubject: first\r\n\r\none\r\n.\r\n"
            "Date: Mon, 14 Dec 2026 08:00:00 +0900\r\nSubject: second\r\n\r\ntwo\r\n.\r\n");
  const int before = Rows();
  dialogs.ExpectOpen({tmp_.file("mail/gone.mbx"), tmp_.file("mail/in.mbx")}).ExpectMessage("gone.mbxが読めません");
  form_->Item("BeckyB1")->trigger();
  EXPECT_TRUE(form_->isVisible()) << "the window closed inside the import";
  EXPECT_EQ(Rows(), before + 2);
  QCoreApplication::processEvents();
  EXPECT_FALSE(form_->isVisible());
  form_.reset();
  EXPECT_NE(ReadFile(tmp_.file("Folivant.ini")).find("InternetMailDate2=2026/12/14 08:00:00\r\n"), std::string::npos);
}

TEST_F(MailWindow, AnEndSignalDuringAQuickInstallsMessageClosesAfterTheInstall) {
  EndSignalDuringMessages dialogs;
  WriteFile(tmp_.file("b.txt"), "second file\r\n");
  std::filesystem::create_directories(tmp_.file("folder.txt"));
  const int before = Rows();
  dialogs.ExpectMessage("folder.txtを読み込めません");
  Drop({tmp_.file("folder.txt"), tmp_.file("b.txt")});
  EXPECT_TRUE(form_->isVisible()) << "the window closed inside the install";
  EXPECT_EQ(Rows(), before + 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(form_->isVisible());
}

// Ended from outside (the session logging out, a shutdown, a kill) when the
// settings file cannot be written (a full disk, a file that may not be
// replaced): the failure goes to the status bar and the error log, where a
// message box waited for a user who was gone and kept the program running.
TEST_F(MailWindow, AnEndSignalWithSettingsThatCannotBeWrittenAsksNothing) {
  ScriptedDialogs dialogs;  // no message expected
  App().Mailer = "changed";
  {
    testing_support::FileSizeLimit limit(512);  // the settings are far longer
    EndFromOutside();
    for (int i = 0; i < 100 && form_->isVisible(); ++i) QCoreApplication::processEvents();
  }
  EXPECT_FALSE(form_->isVisible());
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_FALSE(std::filesystem::exists(tmp_.file("Folivant.ini")));
  EXPECT_NE(ReadFile(tmp_.file("ErrLog.txt")).find(J("設定ファイル Folivant.ini を保存できません。")), std::string::npos);
}

TEST_F(MailWindow, DroppedFilesAreInstalledAndTheClipboardStays) {
  ScriptedDialogs dialogs;
  QGuiApplication::clipboard()->setText("copied elsewhere");
  WriteFile(tmp_.file("a.txt"), "first file\r\n");
  WriteFile(tmp_.file("b.html"), "<html><body>page</body></html>");
  WriteFile(tmp_.file("c.LOG"), "third file\r\n");
  std::filesystem::create_directories(tmp_.file("folder.txt"));
  const int before = Rows();
  dialogs.ExpectMessage("folder.txtを読み込めません");
  Drop({tmp_.file("a.txt"), tmp_.file("b.html"), tmp_.file("folder.txt"), tmp_.file("c.LOG")});
  EXPECT_EQ(Rows(), before + 2);
  EXPECT_EQ(StatusText(), App().lastUserNameL + J("へｲﾝｽﾄｰﾙ終了(ﾌｧｲﾙ数=4)"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "copied elsewhere");

  // With dragDrop "1" only the first file is opened in the editor.
  App().dragDrop = "1";
  Drop({tmp_.file("c.LOG"), tmp_.file("a.txt")});
  QApplication::processEvents();
  EXPECT_EQ(form_->RichEdit1()->toPlainText(), "third file\n");
  EXPECT_EQ(Rows(), before + 2);

  // A file whose name is in Shift_JIS bytes (unpacked from a Windows archive).
  const std::string sjisName = tmp_.file("\x93\xFA\x8BL.txt");
  WriteFile(sjisName, "sjis named\r\n");
  Drop({sjisName});
  QApplication::processEvents();
  EXPECT_EQ(form_->RichEdit1()->toPlainText(), "sjis named\n");
}

// A name in Shift_JIS bytes was read as UTF-8: its Japanese characters were
// lost, and with the file name as document name "表.txt" and "ソ.txt" made
// documents of no name. The name is taken as it stands.
TEST_F(MailWindow, AFileDroppedWithAShiftJisNameNamesItsDocument) {
  ScriptedDialogs dialogs;
  App().installFileName = 1;
  const std::string sjisName = tmp_.file("\x95\x5C\x83\x5C.txt");  // 表ソ
  WriteFile(sjisName, "sjis named\r\n");
  WriteFile(tmp_.file("メモ.txt"), "utf8 named\r\n");
  const int before = Rows();
  Drop({sjisName, tmp_.file("メモ.txt")});
  ASSERT_EQ(Rows(), before + 2);
  EXPECT_EQ(DocList().RowName(before).rfind(J("表ソ"), 0), 0u);
  EXPECT_EQ(DocList().RowName(before + 1).rfind(J("メモ"), 0), 0u);
  EXPECT_EQ(platform::FileNameToSjis("\x95\x5C\x83\x5C.txt"), J("表ソ.txt"));
  EXPECT_EQ(platform::FileNameToSjis("メモ.txt"), J("メモ.txt"));
  EXPECT_EQ(platform::FileNameToSjis("x\xFF.txt"), "x?.txt");  // neither code
}

// A named pipe with a taken extension is not opened: opening it would hold the
// program until something wrote to it. A writer stands by and counts every
// reader that opens a pipe, then lets it go on.
TEST_F(MailWindow, DroppedNamedPipesAreNotOpened) {
  const std::vector<std::string> pipes = {tmp_.file("pipe.txt"), tmp_.file("pipe.html")};
  for (const std::string& p : pipes) ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> readers{0};
  std::thread writer([&] {
    while (!stop) {
      for (const std::string& p : pipes) {
        const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // fails while no reader
        if (fd < 0) continue;
        ++readers;
        (void)!::write(fd, "pipe text\r\n", 11);
        ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  ScriptedDialogs dialogs;
  App().fileExtension = "*.txt;*.html";
  WriteFile(tmp_.file("a.txt"), "first file\r\n");
  const int before = Rows();
  dialogs.ExpectMessage("pipe.txtを読み込めません").ExpectMessage("pipe.htmlを読み込めません");
  Drop({pipes[0], tmp_.file("a.txt"), pipes[1]});
  EXPECT_EQ(Rows(), before + 1);

  App().dragDrop = "1";
  for (const std::string& p : pipes) {
    dialogs.ExpectMessage(std::filesystem::path(p).filename().string() + "を読み込めません");
    Drop({p});
    QApplication::processEvents();
    EXPECT_FALSE(form_->RichEdit1()->toPlainText().contains("pipe text")) << p;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(readers, 0);
  EXPECT_EQ(Rows(), before + 1);
  EXPECT_EQ(dialogs.remaining(), 0u);
}

// Files dropped while an earlier drop waits between its files (the date
// switch is on) are refused. Taken, they were installed inside that wait,
// in the second of the earlier document, whose name they took over.
TEST_F(MailWindow, FilesDroppedDuringTheGapBetweenDroppedFilesAreRefused) {
  ScriptedDialogs dialogs;
  TDateTime now = platform::EncodeDate(2026, 12, 14) + platform::EncodeTime(9, 0, 0);
  platform::SetClock([&] { return now; });
  App().SeikeiList[0] = SetAnsiStrItem(SetAnsiStrItem(App().SeikeiList[0], "1", '\t', 8), "Memo", '\t', 1);
  for (const char* name : {"a.txt", "b.txt", "late.txt"}) WriteFile(tmp_.file(name), std::string(name) + "\r\n");
  const int before = Rows();
  bool refused = false;
  FileHooks().Wait = [&](double seconds) {
    // The window system delivers a drop while the program waits.
    QTimer::singleShot(0, [&] {
      const auto [entered, dropped] = SendDrop({tmp_.file("late.txt")});
      refused = !entered && !dropped;
    });
    WaitProcessingEvents(0.05);
    now += seconds / 86400.0;
  };
  Drop({tmp_.file("a.txt"), tmp_.file("b.txt")});
  EXPECT_TRUE(refused);
  ASSERT_EQ(Rows(), before + 2);
  std::vector<std::string> texts;
  for (int row = before; row < Rows(); ++row) {
    const std::string name = form_->ListView1()->topLevelItem(row)->data(2, Qt::UserRole).toByteArray().toStdString();
    texts.push_back(ReadFile(StoredTextPath(name)));
  }
  EXPECT_NE(texts[0].find("a.txt"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("b.txt"), std::string::npos) << texts[1];
}

TEST_F(MailWindow, OnlyDragsFromOutsideWithLocalFilesAreTaken) {
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(tmp_.file("a.txt").c_str())});
  QMimeData text;
  text.setText("plain text");
  QMimeData web;
  web.setUrls({QUrl("http://example.jp/a.txt")});
  EXPECT_EQ(DroppedLocalFiles(nullptr, &files), (std::vector<std::string>{tmp_.file("a.txt")}));
  // Names that are not UTF-8 (Shift_JIS bytes, Latin-1) and characters that
  // an address encodes keep their bytes.
  for (const std::string& name : {std::string("\x93\xFA\x8BL.txt"), std::string("caf\xE9.txt"), std::string("日記 50%#1.txt")}) {
    QMimeData odd;
    odd.setUrls({LocalFileUrl(tmp_.file(name))});
    EXPECT_EQ(DroppedLocalFiles(nullptr, &odd), (std::vector<std::string>{tmp_.file(name)})) << name;
  }
  EXPECT_TRUE(DroppedLocalFiles(form_->Memo1(), &files).empty());  // dragged inside the program
  EXPECT_TRUE(DroppedLocalFiles(nullptr, &text).empty());
  EXPECT_TRUE(DroppedLocalFiles(nullptr, &web).empty());
  App().patrolBusy = true;
  EXPECT_TRUE(DroppedLocalFiles(nullptr, &files).empty());
  // The views take no drop themselves.
  EXPECT_FALSE(form_->RichEdit1()->acceptDrops());
  EXPECT_FALSE(form_->RichEdit1()->viewport()->acceptDrops());
  EXPECT_TRUE(form_->acceptDrops());
}

}  // namespace
