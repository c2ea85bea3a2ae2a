// The document list, the viewer and the File commands on the main window,
// offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTimer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QWheelEvent>
#include <chrono>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <memory>
#include <new>

#include "core/AppState.h"
#include "core/EditorView.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/MainForm.h"
#include "core/MainHooks.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/DocCommands.h"
#include "docbuild/DocumentList.h"
#include "docbuild/DocumentViewer.h"
#include "docbuild/FileCommands.h"
#include "docbuild/Hotsync.h"
#include "docbuild/InstallPipeline.h"
#include "docbuild/InstallSettings.h"
#include "platform/Codec.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Clipboard data that counts the reads of its text.
class CountingText : public QMimeData {
 public:
  mutable int reads = 0;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (mimeType == "text/plain") ++reads;
    return QMimeData::retrieveData(mimeType, type);
  }
};

class DocListGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    static bool installed = false;
    if (!installed) {
      InstallDocumentListHooks();
      installed = true;
    }
    ResetApp();
    Hooks() = MainHooks{};
    oldCwd_ = fs::current_path();
    fs::current_path(dir_.path());
    QGuiApplication::clipboard()->clear();
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
    form_->resize(640, 480);
    form_->show();
    FileHooks().Wait = [](double) {};
  }
  void TearDown() override {
    form_.reset();
    Hooks() = MainHooks{};
    fs::current_path(oldCwd_);
  }
  std::string Path(const std::string& rel) const { return dir_.file(rel); }
  // Opens text as the listed document "book" with the index panel shown.
  void OpenIndexedBook(const std::string& text) {
    WriteFile(Path("USER/book.txt"), text);
    WriteFile(Path("pdb/book.pdb"), "x");
    App().QuarnIndexCheck = "1";
    form_->ShowIndexPanel(true);
    Hooks().RebuildDocList();
    ASSERT_EQ(List()->topLevelItemCount(), 1);
    TreeDocList(List()).SelectRow(0);
  }
  QTreeWidget* List() const { return form_->ListView1(); }
  QPlainTextEdit* Editor() const { return form_->RichEdit1(); }
  // What the editor shows once control has returned to the event loop.
  QString ShownText() const {
    QApplication::processEvents();
    return Editor()->toPlainText();
  }
  int SelectedRow() const {
    const auto sel = List()->selectedItems();
    return sel.size() == 1 ? List()->indexOfTopLevelItem(sel[0]) : -1;
  }
  // Copy-folder mode with the .pdb and .txt copies on.
  void CopyFolderMode() {
    fs::create_directories(Path("pdb"));
    fs::create_directories(Path("txt"));
    App().NotForPalm = "2";
    App().fileCopyDir = "1\t1\t" + Path("pdb") + "\t" + Path("txt") + "\t0\t\t";
  }
  void QuickInstallThree() {
    fs::create_directories(Path("in"));
    std::vector<std::string> files;
    for (const char* n : {"one", "two", "three"}) {
      files.push_back(Path(std::string("in/") + n + ".txt"));
      WriteFile(files.back(), std::string("text of ") + n + "\r\n");
    }
    App().installFileName = 1;
    ScriptedDialogs d;
    d.ExpectOpen(files);
    form_->Item("N14")->trigger();
  }

  TempDir dir_;
  fs::path oldCwd_;
  std::unique_ptr<TMainForm> form_;
};

}  // namespace

TEST_F(DocListGuiTest, QuickInstallOfThreeFilesGivesThreeRowsWithIcons) {
  CopyFolderMode();
  QuickInstallThree();
  ASSERT_EQ(List()->topLevelItemCount(), 3);
  const char* names[] = {"one", "two", "three"};
  for (int i = 0; i < 3; ++i) {
    QTreeWidgetItem* row = List()->topLevelItem(i);
    // The sample title adds the date to the name.
    EXPECT_TRUE(row->text(2).startsWith(names[i])) << row->text(2).toStdString();
    EXPECT_EQ(row->data(0, Qt::UserRole).toInt(), 1) << i;  // .pdb made in the copy folder
    EXPECT_EQ(row->data(1, Qt::UserRole).toInt(), 2) << i;  // text copy present
    EXPECT_FALSE(row->text(0).isEmpty());
  }
  EXPECT_EQ(App().docNameList.Count(), 3u);
  EXPECT_EQ(SelectedRow(), 2);
  EXPECT_TRUE(ShownText().contains("text of three"));
  EXPECT_FALSE(form_->Item("SpeedButton14")->isEnabled());
  EXPECT_TRUE(form_->Item("SpeedButton15")->isEnabled());
  form_->Item("SpeedButton15")->trigger();
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_TRUE(ShownText().contains("text of two"));
  EXPECT_TRUE(form_->Item("SpeedButton14")->isEnabled());
}

// The document just made is shown again from the text the editor holds, as
// the file holds it; a stored text put in its place since (another program
// saving it) is read.
TEST_F(DocListGuiTest, TheDocumentJustMadeOpensAsStoredAndATextPutInItsPlaceIsRead) {
  CopyFolderMode();
  QuickInstallThree();
  ASSERT_EQ(SelectedRow(), 2);
  const std::string stored = StoredTextPath(TreeDocList(List()).RowName(2));
  const std::string made = EditorText();
  ASSERT_EQ(ReadFile(stored), made);
  List()->clearSelection();
  TreeDocList(List()).SelectRow(2);
  EXPECT_EQ(EditorText(), made);
  EXPECT_TRUE(ShownText().contains("text of three"));

  std::string changed = made;
  changed.replace(changed.find("text of three"), 13, "text of THREE");
  WriteFile(stored + ".new", changed);
  fs::rename(stored + ".new", stored);
  List()->clearSelection();
  TreeDocList(List()).SelectRow(2);
  EXPECT_EQ(EditorText(), changed);
  EXPECT_TRUE(ShownText().contains("text of THREE"));
}

// The pause that keeps the date stamps of quick-installed files apart lets
// the window's timers run and its paints through, as the waits between
// installed mails do.
TEST_F(DocListGuiTest, ThePauseBetweenQuickInstalledFilesKeepsTheWindowAlive) {
  FileHooks().Wait = nullptr;  // the program's own pause
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(100);
  QuickInstallThree();
  EXPECT_EQ(List()->topLevelItemCount(), 3);
  EXPECT_GE(ticks, 10);  // two pauses of about two seconds each
}

// Closing the install dialog without a build leaves the text that was in
// the editor. It was replaced by the last document of the list, so a text
// typed or pasted after 画面消去 was lost.
TEST_F(DocListGuiTest, TheInstallDialogClosedWithoutABuildKeepsTheText) {
  CopyFolderMode();
  QuickInstallThree();
  ASSERT_EQ(SelectedRow(), 2);
  const QString typed = QString::fromUtf8("書きかけのメモ\n二行目");
  SetInstallDialogRunner([](InstallDialogModel& m) { m.Button2Click(); });  // 閉じる
  const QString pasted = QString::fromUtf8("貼る文");
  // ｲﾝｽﾄｰﾙ設定, 貼付け+ｲﾝｽﾄｰﾙ設定 (at the caret) and 消去+貼付+ｲﾝｽﾄｰﾙ設定.
  const struct {
    const char* command;
    bool typedStays, pastedShown;
  } cases[] = {{"I1", true, false}, {"H1", true, true}, {"L2", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    form_->Item("S1")->trigger();  // 画面消去
    QApplication::processEvents();
    Editor()->setFocus();
    Editor()->insertPlainText(typed);
    QGuiApplication::clipboard()->setText(pasted);
    form_->Item(c.command)->trigger();
    const QString shown = ShownText();
    EXPECT_FALSE(shown.contains("text of three"));
    EXPECT_EQ(shown.contains(typed), c.typedStays) << shown.toStdString();
    EXPECT_EQ(shown.contains(pasted), c.pastedShown) << shown.toStdString();
  }
  EXPECT_EQ(List()->topLevelItemCount(), 3);
  // A build shows the new document from the list, as before.
  SetInstallDialogRunner([](InstallDialogModel& m) { m.Button1Click(); });
  form_->Item("I1")->trigger();
  SetInstallDialogRunner({});
  EXPECT_EQ(List()->topLevelItemCount(), 4);
  EXPECT_EQ(SelectedRow(), 3);
  EXPECT_TRUE(ShownText().contains(pasted));
}

// A build that makes no document (its text cannot be stored: a full or
// read-only disk) leaves the text the user typed in the editor. The last
// document of the list was opened over it, so the text was lost.
TEST_F(DocListGuiTest, AFailedBuildKeepsTheTypedText) {
  CopyFolderMode();
  QuickInstallThree();
  ASSERT_EQ(List()->topLevelItemCount(), 3);
  // The stored texts' folder cannot be written: a file takes its place.
  fs::rename(Path("USER"), Path("USER.kept"));
  WriteFile(Path("USER"), "x");
  const QString typed = QString::fromUtf8("書きかけのメモ\n二行目");
  for (const char* command : {"I1", "SpeedButton7"}) {
    SCOPED_TRACE(command);
    form_->Item("S1")->trigger();  // 画面消去
    QApplication::processEvents();
    Editor()->setFocus();
    Editor()->insertPlainText(typed);
    QGuiApplication::clipboard()->setText(typed);
    SetInstallDialogRunner([](InstallDialogModel& m) { m.Button1Click(); });  // 全実行
    {
      ScriptedDialogs d;
      d.ExpectMessage(".txtを保存できませんでした。");
      form_->Item(command)->trigger();
    }
    SetInstallDialogRunner({});
    EXPECT_EQ(List()->topLevelItemCount(), 3);
    EXPECT_TRUE(ShownText().contains(typed)) << ShownText().toStdString();
  }
}

TEST_F(DocListGuiTest, DeletingTheMiddleRowSelectsTheNext) {
  CopyFolderMode();
  QuickInstallThree();
  ASSERT_EQ(List()->topLevelItemCount(), 3);
  TreeDocList(List()).SelectRow(1);
  EXPECT_TRUE(ShownText().contains("text of two"));
  {
    ScriptedDialogs d;
    d.ExpectMessage("選択した文書を削除します。", platform::IDYES);
    form_->Item("D4")->trigger();
  }
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_TRUE(List()->topLevelItem(1)->text(2).startsWith("three"));
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_TRUE(ShownText().contains("text of three"));
  for (const char* folder : {"pdb", "txt", "USER"})
    for (const auto& e : fs::directory_iterator(Path(folder)))
      EXPECT_NE(e.path().filename().string().rfind("two", 0), 0u) << e.path();
}

// A document whose name was cut with a hash to fit the disk is listed again
// from its file name after a restart, and its text still opens.
TEST_F(DocListGuiTest, ARowReadBackFromACutLongNameShowsItsText) {
  CopyFolderMode();
  std::string name;
  for (int i = 0; i < 120; ++i) name += J("あ");
  const std::string folder = CurrentUserTextFolder();
  fs::create_directories(folder);
  WriteFile(Path("pdb/" + platform::DiskFileName(name, ".pdb")), "x");
  WriteFile(platform::JoinPath(folder, platform::DiskFileName(name, ".txt")), "long named text\r\n");
  RebuildDocList();
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  TreeDocList(List()).SelectRow(0);
  EXPECT_TRUE(ShownText().contains("long named text"));
}

// Stored texts named as the program never names them (another program's
// ".memo.txt" beside the program's "_memo.txt", a bare ".txt", an extension
// in mixed case, two names whose accented letter Shift_JIS has not, both
// listed as "caf?") each open from their own row.
TEST_F(DocListGuiTest, EachRowOpensTheTextItWasListedFrom) {
  App().NotForPalm = "1";
  App().fileCopyDir = "0\t0\t\t\t0\t\t";
  const std::vector<std::string> names = {".memo.txt", "_memo.txt", ".txt", "Mixed.Txt", "caf\xC3\xA9.txt",
                                          "caf\xC3\xA8.txt"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    WriteFile(Path("USER/" + names[i]), "text of " + std::to_string(i) + "\r\n");
    fs::last_write_time(Path("USER/" + names[i]), fs::file_time_type(std::chrono::seconds(1'600'000'000 + i)));
  }
  RebuildDocList();
  ASSERT_EQ(List()->topLevelItemCount(), static_cast<int>(names.size()));
  ScriptedDialogs noMessage;
  for (std::size_t i = 0; i < names.size(); ++i) {
    TreeDocList(List()).SelectRow(static_cast<int>(i));
    EXPECT_TRUE(ShownText().contains(QString::fromStdString("text of " + std::to_string(i)))) << names[i];
    EXPECT_EQ(StatusText(), platform::Utf8ToSjis(Path("USER/" + names[i]))) << names[i];
  }
}

// A text copy folder a Mac named (a voiced kana as the kana and a combining
// mark) is kept with the kana composed: the document opened from it shows
// its path in the status bar as the folder is kept, not with a "?" for the
// mark.
TEST_F(DocListGuiTest, ADocumentOpenedFromAFolderNamedOnAMacShowsItsPathAsKept) {
  const std::string folder = Path("\xE3\x83\x86\xE3\x82\x99\xE3\x83\xBC\xE3\x82\xBF");  // デ taken apart, ータ
  fs::create_directories(folder);
  WriteFile(folder + "/book.txt", "mac folder text\r\n");
  const std::string kept = platform::Utf8ToSjis(Path("データ"));
  App().NotForPalm = "1";
  App().fileCopyDir = "0\t1\t\t" + kept + "\t0\t\t";
  RebuildDocList();
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  TreeDocList(List()).SelectRow(0);
  EXPECT_TRUE(ShownText().contains("mac folder text"));
  EXPECT_EQ(StatusText(), kept + "/book.txt");
}

TEST_F(DocListGuiTest, QuarnIndexDocumentShowsItsTreeAndJumps) {
  CopyFolderMode();
  std::string text = "#!Quarn index 3\r\n6:" + J("第一章") + "\r\n12:second\r\n20:third\r\n";
  for (int line = 5; line <= 80; ++line) {
    if (line == 6) text += J("第一章") + "\r\n";
    else if (line == 12) text += "second\r\n";
    else if (line == 20) text += "third mail ab@x.jp\r\n";
    else text += "line " + std::to_string(line) + "\r\n";
  }
  ASSERT_NO_FATAL_FAILURE(OpenIndexedBook(text));

  QTreeWidget* tree = form_->TreeView1();
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QString("第一章"));
  QApplication::processEvents();
  QTextDocument* doc = Editor()->document();
  // The format the editor draws a character with (line 1-based, column 0-based).
  auto drawnWith = [&](int line, int column) {
    QTextCharFormat f;
    for (const QTextLayout::FormatRange& r : doc->findBlockByNumber(line - 1).layout()->formats())
      if (column >= r.start && column < r.start + r.length) f = r.format;
    return f;
  };
  auto boldLine = [&](int line) { return drawnWith(line, 1).fontWeight() == QFont::Bold; };
  EXPECT_TRUE(boldLine(6));
  EXPECT_TRUE(boldLine(12));
  EXPECT_TRUE(boldLine(20));
  EXPECT_FALSE(boldLine(7));
  DocumentViewer& v = MainDocCommands()->viewer();
  EXPECT_EQ(v.FirstVisibleLine(), 5);

  // The last entry, then the first again.
  auto* last = form_->findChild<QToolButton*>("SpeedButton10");
  auto* first = form_->findChild<QToolButton*>("SpeedButton13");
  EXPECT_TRUE(last->isEnabled());
  EXPECT_FALSE(first->isEnabled());
  last->click();
  EXPECT_EQ(v.FirstVisibleLine(), 19);
  EXPECT_FALSE(last->isEnabled());
  EXPECT_TRUE(first->isEnabled());
  first->click();
  EXPECT_EQ(v.FirstVisibleLine(), 5);

  // The address on line 20 is a link, drawn blue and underlined, and a double
  // click on it opens it as a mail address; plain text beside it is none.
  const int column = static_cast<int>(QString("third mail a").size());
  EXPECT_TRUE(drawnWith(20, column).fontUnderline());
  EXPECT_EQ(drawnWith(20, column).foreground().color(), QColor(0, 0, 255));
  EXPECT_TRUE(drawnWith(20, column).fontWeight() == QFont::Bold);
  EXPECT_FALSE(drawnWith(20, 2).fontUnderline());
  auto pointAt = [&](int line, int col) {
    QTextCursor c(doc->findBlockByNumber(line - 1));
    c.setPosition(c.position() + col);
    const QRect caret = Editor()->cursorRect(c);
    return QPoint(caret.x() + 2, caret.center().y());
  };
  EXPECT_EQ(v.LinkAt(pointAt(20, column)), "ab@x.jp");
  EXPECT_EQ(v.LinkAt(pointAt(20, 2)), "");
  std::vector<std::string> opened;
  DocumentViewer::SetUrlOpener([&](const std::string& target) { opened.push_back(target); });
  for (int col : {2, column}) {
    const QPointF at = pointAt(20, col);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, Editor()->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Editor()->viewport(), &dbl);
  }
  DocumentViewer::SetUrlOpener({});
  EXPECT_EQ(opened, std::vector<std::string>{"mailto:ab@x.jp"});

  // Clearing the view empties the tree and disables the buttons.
  form_->Item("S1")->trigger();
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_TRUE(ShownText().isEmpty());
  EXPECT_FALSE(last->isEnabled());
}

// A jump through the index and a paste after keys typed read the editor
// itself: the edit is not taken into the document (a whole-text conversion,
// tenths of a second in a long one) until a command needs the whole text,
// and neither is lost. An index entry edited in the editor is followed, and
// a line the editor holds as two of the document reads as the document has it.
TEST_F(DocListGuiTest, AJumpOrAPasteAfterTypingFollowsTheEditWithoutTakingItIn) {
  CopyFolderMode();
  std::string text = "#!Quarn index 2\r\n5:" + J("第一章") + "\r\n30:second\r\n";
  for (int line = 4; line <= 200; ++line) text += "line " + std::to_string(line) + "\r\n";
  ASSERT_NO_FATAL_FAILURE(OpenIndexedBook(text));
  QApplication::processEvents();
  ASSERT_TRUE(form_->RichEdit1View()->ShowsDocument());
  ASSERT_EQ(form_->TreeView1()->topLevelItemCount(), 2);
  DocumentViewer& v = MainDocCommands()->viewer();
  auto* last = form_->findChild<QToolButton*>("SpeedButton10");
  auto* first = form_->findChild<QToolButton*>("SpeedButton13");
  QTextDocument* doc = Editor()->document();
  auto typeAt = [&](int block, int column, int key, const QString& typed) {
    QTextCursor c(doc->findBlockByNumber(block));
    c.setPosition(c.position() + column);
    Editor()->setTextCursor(c);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QApplication::sendEvent(Editor(), &press);
    QApplication::processEvents();
  };
  const std::string stored = EditorBufferText();

  typeAt(40, 0, Qt::Key_X, "x");
  last->click();
  EXPECT_EQ(v.FirstVisibleLine(), 29);
  // The second entry typed over in the editor: "30" becomes "50".
  typeAt(2, 0, Qt::Key_5, "5");
  typeAt(2, 1, Qt::Key_Delete, "");
  first->click();
  last->click();
  EXPECT_EQ(v.FirstVisibleLine(), 49);
  QGuiApplication::clipboard()->setText(QString::fromUtf16(u"貼付"));
  typeAt(45, 0, Qt::Key_Y, "y");
  form_->Item("P1")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(EditorBufferText() == stored) << "the edit was taken into the document";

  // The document then holds every edit.
  const std::string& edited = EditorText();
  EXPECT_NE(edited.find("\r\n50:second\r\n"), std::string::npos);
  EXPECT_NE(edited.find("\r\nxline 41\r\n"), std::string::npos);
  EXPECT_NE(edited.find("\r\ny" + J("貼付") + "line 46\r\n"), std::string::npos);

  // A line separator typed into the first entry makes it two lines of the
  // document: the second entry is then the line that holds "5:".
  first->click();
  QTextCursor c(doc->findBlockByNumber(1));
  c.insertText(QString(QChar(0x2028)));
  QApplication::processEvents();
  last->click();
  EXPECT_EQ(v.FirstVisibleLine(), 4);
}

// A long document: only its link lines are coloured, found past double-byte
// characters whose second byte is '@'; a line the user edits is coloured
// anew, and a link edited away loses its colour.
TEST_F(DocListGuiTest, LinksOfALongDocumentAndOfAnEditAreColoured) {
  CopyFolderMode();
  std::string text;
  for (int line = 1; line <= 6000; ++line) {
    if (line == 3000) text += "see http://example.jp/a for more\r\n";
    else if (line == 5999) text += J("表ソ") + "ab@x.jp\r\n";
    else if (line == 4000) text += J("ァ") + "no address " + J("ァ") + "x.jp\r\n";  // 0x83 0x40: no '@'
    else text += "plain line " + std::to_string(line) + "\r\n";
  }
  WriteFile(Path("USER/long.txt"), text);
  WriteFile(Path("pdb/long.pdb"), "x");
  Hooks().RebuildDocList();
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  TreeDocList(List()).SelectRow(0);
  for (int i = 0; i < 100000 && !form_->RichEdit1View()->ShowsDocument(); ++i) QApplication::processEvents();
  ASSERT_TRUE(form_->RichEdit1View()->ShowsDocument());
  QTextDocument* doc = Editor()->document();
  ASSERT_EQ(doc->blockCount(), 6001);
  auto underlined = [&](int line, int column) {
    for (const QTextLayout::FormatRange& r : doc->findBlockByNumber(line - 1).layout()->formats())
      if (column >= r.start && column < r.start + r.length) return r.format.fontUnderline();
    return false;
  };
  EXPECT_TRUE(underlined(3000, 6));
  EXPECT_FALSE(underlined(3000, 2));
  EXPECT_TRUE(underlined(5999, 3));
  EXPECT_FALSE(underlined(4000, 5));
  EXPECT_FALSE(underlined(2, 0));

  // The user types an address into a plain line, and edits the link away.
  QTextCursor c(doc->findBlockByNumber(9));
  c.movePosition(QTextCursor::EndOfBlock);
  c.insertText(" https://typed.jp");
  EXPECT_TRUE(underlined(10, static_cast<int>(QString("plain line 10 h").size())));
  QTextCursor link(doc->findBlockByNumber(2999));
  link.setPosition(link.position() + 4);
  link.setPosition(link.position() + 4, QTextCursor::KeepAnchor);
  link.insertText("web");
  EXPECT_FALSE(underlined(3000, 6));
}

TEST_F(DocListGuiTest, SaveAllFromTheMenu) {
  CopyFolderMode();
  QuickInstallThree();
  const std::string out = Path("all.txt");
  {
    ScriptedDialogs d;
    d.ExpectSave(out);
    form_->Item("Z1")->trigger();
  }
  const std::string all = ReadFile(out);
  const auto one = all.find("text of one"), three = all.find("text of three");
  EXPECT_NE(one, std::string::npos);
  EXPECT_NE(three, std::string::npos);
  EXPECT_LT(one, three);
  EXPECT_EQ(all.rfind("$$", 0), 0u);
}

// A name chosen to save to that is a link (a memo kept in a synced folder,
// reached from the home folder): the file it leads to takes the text, and
// the link stays. Both save commands.
TEST_F(DocListGuiTest, SavingToALinkWritesTheFileItLeadsTo) {
  CopyFolderMode();
  QuickInstallThree();
  ASSERT_TRUE(ShownText().contains("text of three"));
  for (const char* command : {"SaveItem", "Z1"}) {
    SCOPED_TRACE(command);
    const std::string kept = Path(std::string("synced/") + command + ".txt");
    const std::string link = Path(std::string(command) + "-memo.txt");
    fs::create_directories(Path("synced"));
    WriteFile(kept, "old text\r\n");
    fs::create_symlink(kept, link);
    {
      ScriptedDialogs d;
      d.ExpectSave(link);
      form_->Item(command)->trigger();
    }
    EXPECT_TRUE(fs::is_symlink(link));
    const std::string saved = ReadFile(kept);
    EXPECT_NE(saved.find("text of three"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("old text"), std::string::npos);
    for (const auto& e : fs::directory_iterator(Path("synced")))
      EXPECT_NE(e.path().extension(), ".tmp") << "a temporary file was left";
  }
}

// The viewer filters the events of the editor, the index tree and the list.
// When the window goes, the editor may go before the others: their last
// events must not reach for it. Its memory is spoilt once it has gone, so
// that any use of it would fail at once.
TEST(DocumentViewerLifetime, TheEditorGoingFirstIsNeverUsedAgain) {
  GuiApp();
  ResetViewHooks();
  auto window = std::make_unique<QWidget>();
  alignas(QPlainTextEdit) unsigned char storage[sizeof(QPlainTextEdit)];
  auto* editor = new (storage) QPlainTextEdit(window.get());
  auto* tree = new QTreeWidget(window.get());
  auto* list = new QTreeWidget(window.get());
  QToolButton* buttons[4];
  for (QToolButton*& b : buttons) b = new QToolButton(window.get());
  auto view = std::make_unique<EditorView>(editor);
  ViewerWidgets w;
  w.view = view.get();
  w.tree = tree;
  w.list = list;
  w.last = buttons[0];
  w.next = buttons[1];
  w.previous = buttons[2];
  w.first = buttons[3];
  DocumentViewer viewer(w);
  window->show();
  QApplication::processEvents();

  editor->~QPlainTextEdit();
  std::memset(storage, 0xA5, sizeof storage);
  for (QWidget* target : {static_cast<QWidget*>(tree), static_cast<QWidget*>(list)}) {
    QEvent user(QEvent::User);
    QApplication::sendEvent(target, &user);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(target, &space);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(target, &release);
  }
  window.reset();  // the tree and the list go while the viewer still filters them
  EXPECT_EQ(viewer.LinkAt(QPoint(1, 1)), "");
  EXPECT_EQ(viewer.FirstVisibleLine(), 0);
}

// The command states only ask whether the clipboard holds text; the quick
// install reads its text once and builds the document from it.
TEST_F(DocListGuiTest, QuickInstallReadsTheClipboardOnce) {
  CopyFolderMode();
  form_->Item("SpeedButton7")->setVisible(true);  // as a window started in this mode shows it
  auto* clip = new CountingText;
  clip->setText("clipboard text\nsecond line");
  QGuiApplication::clipboard()->setMimeData(clip);
  form_->UpdateEditState();
  EXPECT_TRUE(form_->Item("SpeedButton7")->isEnabled());
  EXPECT_EQ(clip->reads, 0);
  form_->Item("SpeedButton7")->trigger();
  EXPECT_EQ(clip->reads, 1);
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  EXPECT_TRUE(ShownText().contains("clipboard text"));
  EXPECT_EQ(clip->reads, 1);
}

// A line of very many links (a large file without line breaks) colours its
// first thousand only: the editor's layout of a line grows with the square of
// its coloured stretches and would hold the window for minutes. The other
// lines are coloured as ever.
TEST_F(DocListGuiTest, ALineOfVeryManyLinksColoursItsFirstThousand) {
  CopyFolderMode();
  std::string many;
  for (int k = 0; k < 1500; ++k) many += "http://e.jp/p ";
  WriteFile(Path("USER/many.txt"), many + "\r\nsee http://x.jp/q\r\n");
  WriteFile(Path("pdb/many.pdb"), "x");
  Hooks().RebuildDocList();
  TreeDocList(List()).SelectRow(0);
  for (int i = 0; i < 100000 && !form_->RichEdit1View()->ShowsDocument(); ++i) QApplication::processEvents();
  ASSERT_TRUE(form_->RichEdit1View()->ShowsDocument());
  QTextDocument* doc = Editor()->document();
  auto underlined = [&](int line, int column) {
    for (const QTextLayout::FormatRange& r : doc->findBlockByNumber(line - 1).layout()->formats())
      if (column >= r.start && column < r.start + r.length) return r.format.fontUnderline();
    return false;
  };
  EXPECT_TRUE(underlined(1, 2));
  EXPECT_TRUE(underlined(1, 14 * 999 + 2));
  EXPECT_FALSE(underlined(1, 14 * 1000 + 2));
  EXPECT_FALSE(underlined(1, 14 * 1499 + 2));
  EXPECT_TRUE(underlined(2, 6));
}

// Space on the index pages the editor down, Shift+Space up; letting the key
// go leaves the page where it went.
TEST_F(DocListGuiTest, SpaceOnTheIndexPagesTheText) {
  CopyFolderMode();
  std::string text = "#!Quarn index 2\r\n10:" + J("表ソ") + "\r\n400:end\r\n";
  for (int line = 4; line <= 400; ++line) text += (line == 10 ? J("表ソ") : "line " + std::to_string(line)) + "\r\n";
  WriteFile(Path("USER/paged.txt"), text);
  WriteFile(Path("pdb/paged.pdb"), "x");
  App().QuarnIndexCheck = "1";
  form_->ShowIndexPanel(true);
  Hooks().RebuildDocList();
  TreeDocList(List()).SelectRow(0);
  QApplication::processEvents();
  DocumentViewer& v = MainDocCommands()->viewer();
  QTreeWidget* tree = form_->TreeView1();
  ASSERT_EQ(v.FirstVisibleLine(), 9);
  const auto press = [&](Qt::KeyboardModifiers mods) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, mods, " ");
    QApplication::sendEvent(tree, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, mods, " ");
    QApplication::sendEvent(tree, &up);
    if (mods & Qt::ShiftModifier) {
      QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
      QApplication::sendEvent(tree, &shiftUp);
    }
    QApplication::processEvents();
    return v.FirstVisibleLine();
  };
  const int paged = press(Qt::NoModifier);
  EXPECT_GT(paged, 15);
  const int twice = press(Qt::NoModifier);
  EXPECT_GT(twice, paged);
  const int back = press(Qt::ShiftModifier);
  EXPECT_LT(back, twice);
  EXPECT_GT(back, 9);
  // Another key let go on the index still shows its heading.
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(tree, &up);
  EXPECT_EQ(v.FirstVisibleLine(), 9);
}

// Ctrl+C with the focus on the document list or the index leaves the
// clipboard as it was: the lists' own copy put the focused row's mark (or
// nothing) there in place of the text the user had copied, also right after
// すべて選択 had selected the document, which the list's focus did not copy.
TEST_F(DocListGuiTest, CtrlCOnTheListOrTheIndexLeavesTheClipboard) {
  CopyFolderMode();
  WriteFile(Path("USER/indexed.txt"), "#!Quarn index 1\r\n3:" + J("見出し") + "\r\n" + J("見出し") + "\r\nbody\r\n");
  WriteFile(Path("pdb/indexed.pdb"), "x");
  App().QuarnIndexCheck = "1";
  form_->ShowIndexPanel(true);
  Hooks().RebuildDocList();
  TreeDocList(List()).SelectRow(0);
  QApplication::processEvents();
  ASSERT_GT(form_->TreeView1()->topLevelItemCount(), 0);
  form_->Item("SelectAll1")->trigger();
  for (QWidget* w : {static_cast<QWidget*>(List()), static_cast<QWidget*>(form_->TreeView1())}) {
    SCOPED_TRACE(w->objectName().toStdString());
    QGuiApplication::clipboard()->setText(QString::fromUtf8("コピーした記事"));
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "\x03");
    QApplication::sendEvent(w, &copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("コピーした記事"));
  }
}

// Names the user gives (the own mailer's name, the two font names) are shown
// in their menu items as they are: an "&" in one is no item letter.
TEST_F(DocListGuiTest, AnAmpersandInAMailerOrFontNameShowsInItsMenuItem) {
  App().MyMailer = "Mail&News\t0\t1\t.\tmbx\t\n";
  App().Font0 = "128\tA&B Gothic\t10";
  App().Font1 = "128\tA&B Gothic\t10";
  App().Font2 = "0\tC&D Mono\t9";
  form_->ApplyFonts();
  form_->File1Click();
  EXPECT_EQ(form_->Item("M8")->text(), "Mail&&News(&M)...");
  EXPECT_EQ(QKeySequence::mnemonic(form_->Item("M8")->text()), QKeySequence(Qt::ALT | Qt::Key_M));
  auto* edit = form_->findChild<QMenu*>("Edit1");
  ASSERT_NE(edit, nullptr);
  emit edit->aboutToShow();
  for (const char* n : {"font11", "font12"}) {
    EXPECT_EQ(form_->Item(n)->text(), "A&&B Gothic") << n;
    EXPECT_TRUE(form_->Item(n)->isChecked()) << n;
  }
  for (const char* n : {"font21", "font22"}) EXPECT_EQ(form_->Item(n)->text(), "C&&D Mono") << n;
}

// A row whose stored text was removed from the disk while another document
// was shown opens an empty view: the index of the document before goes, and
// its buttons with it.
TEST_F(DocListGuiTest, ARowWhoseTextIsGoneLeavesTheIndexButtonsOff) {
  CopyFolderMode();
  WriteFile(Path("USER/a.txt"), "#!Quarn index 2\r\n4:one\r\n5:two\r\none\r\ntwo\r\n");
  WriteFile(Path("pdb/a.pdb"), "x");
  WriteFile(Path("USER/b.txt"), "removed later\r\n");
  WriteFile(Path("pdb/b.pdb"), "x");
  App().QuarnIndexCheck = "1";
  form_->ShowIndexPanel(true);
  Hooks().RebuildDocList();
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  const int a = List()->topLevelItem(0)->text(2).startsWith("a") ? 0 : 1;
  TreeDocList(List()).SelectRow(a);
  ASSERT_EQ(form_->TreeView1()->topLevelItemCount(), 2);
  const char* buttons[] = {"SpeedButton10", "SpeedButton11", "SpeedButton12", "SpeedButton13"};
  EXPECT_TRUE(form_->findChild<QToolButton*>("SpeedButton10")->isEnabled());

  fs::remove(Path("USER/b.txt"));
  {
    // A row of .pdb files need have no stored text: no box.
    ScriptedDialogs none;
    TreeDocList(List()).SelectRow(1 - a);
    EXPECT_TRUE(none.shown().empty());
  }
  EXPECT_TRUE(ShownText().isEmpty());
  EXPECT_EQ(form_->TreeView1()->topLevelItemCount(), 0);
  for (const char* b : buttons) EXPECT_FALSE(form_->findChild<QToolButton*>(b)->isEnabled()) << b;
}

// The Palm document list lists the .pdb files of its folder, among them ones
// with no stored text (queued for the handheld by another program or by
// hand). Such a row, the first one at start-up or one chosen later, opens an
// empty view with an empty status bar and no box, and puts nothing in the
// error log during an automatic run; the rows with a text show it.
TEST_F(DocListGuiTest, APalmDocumentRowWithoutAStoredTextOpensAnEmptyViewWithoutAWord) {
  form_.reset();
  fs::create_directories(Path("pdb"));
  fs::create_directories(Path("USER"));
  WriteFile(Path("Folivant.ini"), "Version=0.43\r\nNotForPalm=2\r\nfileCopyDir=1\t0\t" + Path("pdb") + "\t\t0\t\t\r\n");
  WriteFile(Path("pdb/queued.pdb"), "x");
  WriteFile(Path("pdb/b.pdb"), "x");
  WriteFile(Path("USER/b.txt"), "text of b");
  // The queued one is the oldest: the first row, opened at start-up.
  fs::last_write_time(Path("pdb/queued.pdb"), fs::last_write_time(Path("pdb/b.pdb")) - std::chrono::hours(1));
  {
    ScriptedDialogs none;  // no box may come up
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
    form_->resize(640, 480);
    form_->show();
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    ASSERT_EQ(SelectedRow(), 0);
    ASSERT_TRUE(List()->topLevelItem(0)->text(2).startsWith("queued"));
    EXPECT_TRUE(ShownText().isEmpty());
    TreeDocList(List()).SelectRow(1);
    EXPECT_EQ(ShownText(), "text of b");
    TreeDocList(List()).SelectRow(0);
    EXPECT_TRUE(ShownText().isEmpty());
    EXPECT_EQ(StatusText(), "");
    App().automaticRun = true;
    TreeDocList(List()).SelectRow(1);
    TreeDocList(List()).SelectRow(0);
    App().automaticRun = false;
    EXPECT_TRUE(none.shown().empty());
  }
  EXPECT_FALSE(fs::exists(Path("ErrLog.txt")));
  EXPECT_TRUE(fs::exists(Path("pdb/queued.pdb")));
}

// The hand shown over a link goes with its text: over the plain text of the
// next document (or an emptied view) the mouse shows the text cursor again.
TEST_F(DocListGuiTest, TheLinkHandGoesWithItsText) {
  CopyFolderMode();
  WriteFile(Path("USER/a.txt"), "see http://example.jp/abc here\r\n");
  WriteFile(Path("pdb/a.pdb"), "x");
  WriteFile(Path("USER/b.txt"), "plain text only\r\n");
  WriteFile(Path("pdb/b.pdb"), "x");
  Hooks().RebuildDocList();
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  const int a = List()->topLevelItem(0)->text(2).startsWith("a") ? 0 : 1;
  QWidget* viewport = Editor()->viewport();
  const auto moveTo = [&](int column) {
    ShownText();
    QTextCursor c(Editor()->document());
    c.setPosition(column);
    const QRect caret = Editor()->cursorRect(c);
    const QPoint at(caret.x() + 2, caret.center().y());
    QMouseEvent m(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &m);
    return viewport->cursor().shape();
  };
  for (const char* command : {"next", "S1"}) {
    TreeDocList(List()).SelectRow(a);
    ASSERT_EQ(moveTo(8), Qt::PointingHandCursor) << command;
    if (std::string(command) == "S1") form_->Item("S1")->trigger();
    else TreeDocList(List()).SelectRow(1 - a);
    EXPECT_EQ(moveTo(2), Qt::IBeamCursor) << command;
  }
}

// A long document is shown from its start while the rest is taken in. The
// user who scrolls it meanwhile keeps the place scrolled to when the rest
// has come; a heading chosen on the index after that is still shown.
TEST_F(DocListGuiTest, AScrollWhileALongDocumentComesInIsKept) {
  CopyFolderMode();
  std::string text = "#!Quarn index 2\r\n4:" + J("表ソ") + "\r\n250000:end\r\n";
  for (int line = 4; line <= 250000; ++line)
    text += (line == 4 ? J("表ソ") : line == 250000 ? std::string("end") : "line " + std::to_string(line)) + "\r\n";
  WriteFile(Path("USER/long.txt"), text);
  WriteFile(Path("pdb/long.pdb"), "x");
  App().QuarnIndexCheck = "1";
  form_->ShowIndexPanel(true);
  Hooks().RebuildDocList();
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  DocumentViewer& v = MainDocCommands()->viewer();
  QWidget* viewport = Editor()->viewport();
  const auto comeIn = [&] {
    for (int i = 0; i < 100000 && !form_->RichEdit1View()->ShowsDocument(); ++i) QApplication::processEvents();
    ASSERT_TRUE(form_->RichEdit1View()->ShowsDocument());
  };
  for (const bool choose : {false, true}) {
    form_->Item("S1")->trigger();
    TreeDocList(List()).SelectRow(0);
    QApplication::processEvents();
    ASSERT_TRUE(form_->RichEdit1View()->Filling()) << "the text is not long enough to be taken in in parts";
    // The wheel turned down over the start of the text.
    const QPoint at(viewport->width() / 2, viewport->height() / 2);
    for (int turn = 0; turn < 10; ++turn) {
      QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(viewport, &wheel);
    }
    // (The viewer answers for the text as a whole once it is in.)
    const int scrolled = Editor()->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 10);
    if (choose) form_->findChild<QToolButton*>("SpeedButton10")->click();
    comeIn();
    if (choose) EXPECT_GT(v.FirstVisibleLine(), 240000);
    else EXPECT_EQ(v.FirstVisibleLine(), scrolled);
  }
}

namespace {
// The dialogs as the user meets them: a message box runs the window's events
// while it is open, as a modal box does.
class ModalDialogs : public ScriptedDialogs {
 public:
  int MessageBox(const std::string& text, const std::string& caption, int flags) override {
    const int answer = ScriptedDialogs::MessageBox(text, caption, flags);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    return answer;
  }
};
}  // namespace

// A document too large for the memory left (a huge text on a small machine,
// or under ulimit -v) is told once: not in a second box over the first, nor
// again at every click or key in the editor. The stored text stays as it was.
TEST_F(DocListGuiTest, ADocumentTooLargeForMemoryIsToldOnce) {
  CopyFolderMode();
  std::string text;
  const std::size_t size = std::size_t{8} << 20;
  text.reserve(size + 64);
  for (int line = 0; text.size() < size; ++line)
    text += "line " + std::to_string(line) + " http://host.example/page" + std::to_string(line % 97) + "\r\n";
  WriteFile(Path("USER/big.txt"), text);
  WriteFile(Path("pdb/big.pdb"), "x");
  Hooks().RebuildDocList();
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  // Memory runs out at each step of the opening in turn: the file's read, the
  // viewer's work, the editor's taking in of the text.
  for (int given = 0; given <= 8; ++given) {
    SCOPED_TRACE(given);
    List()->clearSelection();
    SetEditorText("");
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    ModalDialogs d;
    d.ExpectMessage("メモリを確保できませんでした。");
    // Allocations of the document's size fail after `given` of them.
    testing_support::LargeAllocationsFail fail(std::size_t{256} << 10, given);
    TreeDocList(List()).SelectRow(0);
    for (int i = 0; i < 200; ++i) QApplication::processEvents();
    QWidget* viewport = Editor()->viewport();
    const QPoint at(viewport->width() / 2, viewport->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(Editor(), &key);
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
    if (fail.refused() == 0) continue;  // nothing of that size was left to fail
    EXPECT_EQ(d.shown().size(), 1u);
    EXPECT_FALSE(form_->RichEdit1View()->Filling());
    EXPECT_FALSE(Editor()->isReadOnly());
  }
  EXPECT_EQ(ReadFile(Path("USER/big.txt")), text);
}

// A long list (its vertical scroll bar shown) in a window made narrower, as
// when the window is cut to a small or scaled screen, keeps its columns
// within the list: before, they were worked out from the list's inside
// before the resize and a horizontal scroll bar came up under the names.
TEST_F(DocListGuiTest, ANarrowedLongListShowsNoHorizontalScrollBar) {
  fs::create_directories(Path("USER"));
  for (int i = 0; i < 60; ++i) WriteFile(Path("USER/doc" + std::to_string(i) + ".txt"), "x\r\n");
  Hooks().RebuildDocList();
  ASSERT_EQ(List()->topLevelItemCount(), 60);
  for (int width : {600, 560, 420, 640, 380}) {
    SCOPED_TRACE(width);
    form_->resize(width, 480);
    QApplication::processEvents();
    ASSERT_TRUE(List()->verticalScrollBar()->isVisible());
    int columns = 0;
    for (int c = 0; c < List()->columnCount(); ++c) columns += List()->columnWidth(c);
    EXPECT_LE(columns, List()->viewport()->width());
    EXPECT_FALSE(List()->horizontalScrollBar()->isVisible());
  }
}

// The end of a patrol or an import lists the documents again (the last one
// shown) and then sets every row's marks. With many documents that must not
// lay each row out anew: the rows are all one line high, so a changed mark
// costs the list no measuring. Before, each of the thousands of changed marks
// measured its row and placed it by summing the rows above it, and a patrol
// of one page with 20,000 documents listed stood still for seconds after it.
TEST_F(DocListGuiTest, MarkingTheRowsOfALongListAfterARunMeasuresNoRowByRow) {
  // Counts the rows the list measures.
  class CountingDelegate : public QStyledItemDelegate {
   public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable int measured = 0;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
      ++measured;
      return QStyledItemDelegate::sizeHint(option, index);
    }
  };
  CopyFolderMode();
  constexpr int kDocs = 1500;
  for (int i = 0; i < kDocs; ++i) {
    const std::string name = "doc" + std::to_string(i);
    WriteFile(Path("pdb/" + name + ".pdb"), "x");
    WriteFile(Path("txt/" + name + ".txt"), "x\r\n");
  }
  Hooks().RebuildDocList();
  ASSERT_EQ(List()->topLevelItemCount(), kDocs);
  auto* counting = new CountingDelegate(List());
  List()->setItemDelegate(counting);
  // As a run ends: the rows listed again, the last one shown, then marked.
  RemoveDuplicateDocs();
  QApplication::processEvents();
  const int before = counting->measured;
  RefreshDocListIcons();
  const int measured = counting->measured - before;
  for (int i : {0, kDocs / 2, kDocs - 1}) {
    EXPECT_EQ(List()->topLevelItem(i)->data(0, Qt::UserRole).toInt(), 1) << i;
    EXPECT_EQ(List()->topLevelItem(i)->data(1, Qt::UserRole).toInt(), 2) << i;
  }
  EXPECT_EQ(SelectedRow(), kDocs - 1);
  // The first row may be measured again for the height all rows share.
  EXPECT_LT(measured, 20);
  // The rows are drawn as before, one line each.
  QApplication::processEvents();
  const int height = List()->visualItemRect(List()->topLevelItem(kDocs - 1)).height();
  EXPECT_GE(height, List()->fontMetrics().height());
  EXPECT_EQ(List()->visualItemRect(List()->topLevelItem(kDocs - 2)).height(), height);
}

// A stored text that is there but cannot be read (a loop of links, no file
// descriptor left, a read error) is told, in a box and in the status bar with
// the system's reason, not shown as an empty document: at start-up, when the
// first document is shown, as when a row is chosen. The file stays as it is
// and is read once it can be. An automatic run is told in the error log,
// with no box.
TEST_F(DocListGuiTest, AStoredTextThatCannotBeReadIsToldNotShownEmpty) {
  form_.reset();
  fs::create_directories(Path("pdb"));
  fs::create_directories(Path("USER"));
  WriteFile(Path("Folivant.ini"), "Version=0.43\r\nNotForPalm=2\r\nfileCopyDir=1\t0\t" + Path("pdb") + "\t\t0\t\t\r\n");
  WriteFile(Path("pdb/a.pdb"), "x");
  fs::create_symlink("a.txt", Path("USER/a.txt"));  // a link to itself: the first row
  WriteFile(Path("pdb/b.pdb"), "x");
  WriteFile(Path("USER/b.txt"), "text of b");
  const std::string loop = std::strerror(ELOOP);
  {
    ScriptedDialogs d;
    d.ExpectMessage("a.txt を読み込めません。\n" + loop + "。\n文書はそのまま残っています。");
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
    form_->resize(640, 480);
    form_->show();
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    ASSERT_EQ(SelectedRow(), 0);
    EXPECT_TRUE(ShownText().isEmpty());
    EXPECT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.remaining(), 0u);
  }
  FileHooks().Wait = [](double) {};
  const int a = 0, b = 1;
  {
    ScriptedDialogs d;
    d.ExpectMessage("b.txt を読み込めません。\n開いているファイルが多すぎます。\n文書はそのまま残っています。");
    testing::internal::CaptureStderr();
    testing_support::NoFreeDescriptors noDescriptors;
    ASSERT_TRUE(noDescriptors.ok());
    TreeDocList(List()).SelectRow(b);
    noDescriptors.End();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("b.txt を読み込めません（開いているファイルが多すぎます）"), std::string::npos) << err;
    EXPECT_TRUE(ShownText().isEmpty());
    EXPECT_NE(StatusText().find(J("b.txt を読み込めません。(開いているファイルが多すぎます)")), std::string::npos);
    EXPECT_EQ(d.remaining(), 0u);
  }
  {
    ScriptedDialogs none;  // no box may come up
    App().automaticRun = true;
    TreeDocList(List()).SelectRow(a);
    App().automaticRun = false;
    EXPECT_TRUE(none.shown().empty());
    const std::string log = ReadFile(Path("ErrLog.txt"));
    EXPECT_NE(log.find(J("a.txt を読み込めません。")), std::string::npos) << log;
  }
  // With descriptors again the row chosen again shows its text.
  TreeDocList(List()).SelectRow(b);
  EXPECT_EQ(ShownText(), "text of b");
  EXPECT_TRUE(fs::is_symlink(Path("USER/a.txt")));
  EXPECT_EQ(ReadFile(Path("USER/b.txt")), "text of b");
}

// A row whose stored text has gone (removed by another program while this one
// runs) is told in a box and in the status bar with the system's reason, not
// shown as an empty document, and not said to be kept. The row's mark of a
// text copy goes with the file; the row itself, the other documents and the
// files left stay as they are. An automatic run puts it in the error log,
// with no box.
TEST_F(DocListGuiTest, ARowWhoseTextIsGoneIsToldAndLosesItsMark) {
  fs::create_directories(Path("txt"));
  App().NotForPalm = "1";
  App().fileCopyDir = "0\t1\t\t" + Path("txt") + "\t0\t\t";
  WriteFile(Path("txt/a.txt"), "text of a\r\n");
  WriteFile(Path("txt/b.txt"), "text of b\r\n");
  Hooks().RebuildDocList();
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  const int b = List()->topLevelItem(0)->text(2).startsWith("b") ? 0 : 1;
  TreeDocList rows(List());
  rows.SelectRow(1 - b);
  ASSERT_EQ(ShownText(), "text of a\n");
  ASSERT_EQ(rows.RowSubImage(b), 2);

  fs::remove(Path("txt/b.txt"));
  const std::string gone = std::strerror(ENOENT);
  {
    ScriptedDialogs d;
    d.ExpectMessage("b.txt を読み込めません。\n" + gone + "。");
    rows.SelectRow(b);
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.shown()[0].find("残っています"), std::string::npos) << d.shown()[0];
    EXPECT_EQ(d.remaining(), 0u);
  }
  EXPECT_TRUE(ShownText().isEmpty());
  EXPECT_NE(StatusText().find(J("b.txt を読み込めません。(") + platform::Utf8ToSjis(gone) + ")"), std::string::npos);
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(rows.RowSubImage(b), -1);
  EXPECT_EQ(rows.RowSubImage(1 - b), 2);
  {
    ScriptedDialogs none;  // no box may come up
    rows.SelectRow(1 - b);
    App().automaticRun = true;
    rows.SelectRow(b);
    App().automaticRun = false;
    EXPECT_TRUE(none.shown().empty());
  }
  const std::string log = ReadFile(Path("ErrLog.txt"));
  EXPECT_NE(log.find(J("b.txt を読み込めません。")), std::string::npos) << log;
  EXPECT_EQ(ReadFile(Path("txt/a.txt")), "text of a\r\n");
  EXPECT_FALSE(fs::exists(Path("txt/b.txt")));
}
