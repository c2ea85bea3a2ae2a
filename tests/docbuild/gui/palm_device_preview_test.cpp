// The Palm device dialog and the Palm-screen preview, offscreen.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QPlainTextEdit>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "docbuild/PalmPreview.h"
#include "docbuild/PalmDeviceDialog.h"
#include "platform/Codec.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

using testing_support::ScriptedDialogs;

namespace {
// A copy option of 27 items: 1..6 as given, 7..27 "x7".."x27".
std::string CopyOption(const std::string& first6) {
  std::string o = first6;
  for (int i = 7; i <= 27; ++i) o = SetAnsiStrItem(o, "x" + std::to_string(i), '\t', i);
  return o;
}
std::string Items(const std::string& o, int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += FindAnsiStrItem(o, '\t', i) + "|";
  return s;
}
template <class T>
T* Find(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(name);
  EXPECT_TRUE(c) << name;
  return c;
}
}  // namespace

TEST(PalmDeviceDialog, WritesOnlyItsSixItems) {
  GuiApp();
  struct Case {
    const char* radio;
    bool check1;
    int answer;
    std::string mode, items1to6;
  } cases[] = {
      // No device: the .pdb copy goes off even with a folder.
      {"RadioButton2", true, platform::IDYES, "1", "0|1|/p|/t|0||"},
      // Copy-folder mode: the .pdb copy is always on.
      {"RadioButton3", false, platform::IDYES, "2", "1|1|/p|/t|0||"},
      {"RadioButton1", true, platform::IDYES, "0", "1|1|/p|/t|0||"},
      // No keeps everything.
      {"RadioButton3", true, platform::IDNO, "0", "0|0|old|old|1|old|"},
  };
  for (const Case& c : cases) {
    ResetApp();
    App().NotForPalm = "0";
    App().fileCopyDir = CopyOption("0\t0\told\told\t1\told\t");
    const std::string tail = Items(App().fileCopyDir, 7, 27);
    TFormPalmDevice f;
    f.SetChoice(LoadPalmDeviceChoice());
    f.RadioGroup1Click();
    Find<QRadioButton>(f, c.radio)->setChecked(true);
    Find<QCheckBox>(f, "CheckBox1")->setChecked(c.check1);
    Find<QCheckBox>(f, "CheckBox2")->setChecked(true);
    Find<QCheckBox>(f, "CheckBox3")->setChecked(true);
    Find<QLineEdit>(f, "Edit1")->setText("/p");
    Find<QLineEdit>(f, "Edit2")->setText("/t");
    Find<QLineEdit>(f, "Edit3")->setText("");  // checked with no folder: flag "0"
    ScriptedDialogs d;
    d.ExpectMessage(c.mode == "0" && c.answer == platform::IDYES ? "Palm Desktopがｲﾝｽﾄｰﾙしてある必要があります。"
                                                                 : "以降、Palmﾃﾞﾊﾞｲｽへのｲﾝｽﾄｰﾙ機能を使用しません。",
                    c.answer);
    Find<QPushButton>(f, "Button1")->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(App().NotForPalm, c.mode) << c.radio;
    EXPECT_EQ(Items(App().fileCopyDir, 1, 6), c.items1to6) << c.radio;
    EXPECT_EQ(Items(App().fileCopyDir, 7, 27), tail);
  }
}

// A folder pasted with a TAB or its line end would split its item of the
// option string and shift every item after it (the iPod, PDF and JPEG
// settings); a line break would also cut the settings line. They are left out.
TEST(PalmDeviceDialog, APastedTabOrLineEndStaysOutOfTheOptionString) {
  GuiApp();
  ResetApp();
  App().NotForPalm = "2";
  App().fileCopyDir = CopyOption("1\t1\t/p\t/t\t1\t/h\t");
  const std::string tail = Items(App().fileCopyDir, 7, 27);
  TFormPalmDevice f;
  f.SetChoice(LoadPalmDeviceChoice());
  f.RadioGroup1Click();
  Find<QLineEdit>(f, "Edit1")->setText("/pdb\tcopies");
  Find<QLineEdit>(f, "Edit2")->setText("/txt\r\n");
  Find<QLineEdit>(f, "Edit3")->setText("\n");  // nothing but a line end: no folder
  ScriptedDialogs d;
  d.ExpectMessage("以降、Palmﾃﾞﾊﾞｲｽへのｲﾝｽﾄｰﾙ機能を使用しません。", platform::IDYES);
  Find<QPushButton>(f, "Button1")->click();
  EXPECT_EQ(Items(App().fileCopyDir, 1, 6), "1|1|/pdbcopies|/txt|0||");
  EXPECT_EQ(Items(App().fileCopyDir, 7, 27), tail);
  EXPECT_EQ(App().fileCopyDir.find_first_of("\r\n"), std::string::npos);
}

// The settings are CP932: a folder with a character that has none (Müller)
// would be stored as another folder ("M?ller"). OK refuses it and the
// dialog stays open; a Japanese folder name is stored as it is.
TEST(PalmDeviceDialog, AFolderWithoutACp932NameIsNotStoredAsAnotherFolder) {
  GuiApp();
  ResetApp();
  App().NotForPalm = "2";
  App().fileCopyDir = CopyOption("1\t1\t/p\t/t\t0\t\t");
  const std::string before = App().fileCopyDir;
  TFormPalmDevice f;
  f.SetChoice(LoadPalmDeviceChoice());
  f.RadioGroup1Click();
  f.show();
  for (const char* box : {"Edit1", "Edit2", "Edit3"}) {
    Find<QLineEdit>(f, box)->setText(QString::fromUtf8("/data/Müller"));
    ScriptedDialogs d;
    d.ExpectMessage("には設定ファイルに保存できない文字が含まれています。");
    Find<QPushButton>(f, "Button1")->click();
    EXPECT_TRUE(f.isVisible()) << box;
    EXPECT_EQ(App().fileCopyDir, before) << box;
    Find<QLineEdit>(f, box)->setText(QString::fromUtf8("/data/表ソ"));
  }
  ScriptedDialogs d;
  d.ExpectMessage("以降、Palmﾃﾞﾊﾞｲｽへのｲﾝｽﾄｰﾙ機能を使用しません。", platform::IDYES);
  Find<QPushButton>(f, "Button1")->click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(Items(App().fileCopyDir, 3, 4), J("/data/表ソ|/data/表ソ|"));
  EXPECT_EQ(FindAnsiStrItem(App().fileCopyDir, '\t', 6), J("/data/表ソ"));
}

// Folders chosen with the browse buttons whose names came from another
// system: a Mac's (a voiced kana as the kana and a combining mark) is kept
// with the kana composed, one in Shift_JIS bytes (unpacked from a Windows
// archive, "表示" with a 0x5C second byte) as its bytes stand; the chooser
// opened again starts in the folder on disk. A folder Shift_JIS cannot hold
// even so is still refused. A folder pasted as a Mac names it is kept as a
// chosen one.
TEST(PalmDeviceDialog, FoldersNamedOnAnotherSystemAreKeptAsTheyRead) {
  GuiApp();
  ResetApp();
  testing_support::TempDir dir;
  const std::string mac = dir.file("\xE3\x82\xBF\xE3\x82\x99\xE3\x82\xA6\xE3\x83\xB3");  // ダウン taken apart
  const std::string windows = dir.file("\x95\x5C\x8E\xA6");                                 // 表示
  for (const std::string& d : {mac, windows}) std::filesystem::create_directory(d);
  App().NotForPalm = "2";
  App().fileCopyDir = CopyOption("1\t1\t/p\t/t\t1\t/h\t");
  struct Recording : ScriptedDialogs {
    std::vector<std::string> started;
    std::string ChooseFolder(const std::string& title, const std::string& start) override {
      started.push_back(start);
      return ScriptedDialogs::ChooseFolder(title, start);
    }
  } d;
  d.ExpectFolder(mac).ExpectFolder(windows).ExpectFolder(dir.file("M\xC3\xBCller"));
  TFormPalmDevice f;
  f.SetChoice(LoadPalmDeviceChoice());
  f.RadioGroup1Click();
  f.show();
  Find<QPushButton>(f, "Button3")->click();
  Find<QPushButton>(f, "Button4")->click();
  Find<QPushButton>(f, "Button5")->click();
  EXPECT_EQ(Find<QLineEdit>(f, "Edit1")->text(), QString::fromStdString(dir.file("ダウン")));
  d.ExpectMessage("には設定ファイルに保存できない文字が含まれています。");
  Find<QPushButton>(f, "Button1")->click();
  EXPECT_TRUE(f.isVisible()) << "Müller is refused";
  Find<QLineEdit>(f, "Edit3")->setText(QString::fromStdString(mac));  // pasted as a file manager shows it
  d.ExpectFolder("");
  Find<QPushButton>(f, "Button3")->click();  // cancelled: the box keeps its folder
  EXPECT_EQ(d.started.back(), mac);
  d.ExpectMessage("以降、Palmﾃﾞﾊﾞｲｽへのｲﾝｽﾄｰﾙ機能を使用しません。", platform::IDYES);
  Find<QPushButton>(f, "Button1")->click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(Items(App().fileCopyDir, 3, 4),
            platform::Utf8ToSjis(dir.file("ダウン")) + "|" + platform::Utf8ToSjis(dir.path()) + "/\x95\x5C\x8E\xA6|");
  EXPECT_EQ(FindAnsiStrItem(App().fileCopyDir, '\t', 6), platform::Utf8ToSjis(dir.file("ダウン")));
  EXPECT_EQ(d.remaining(), 0u);
}

TEST(PalmDeviceDialog, GroupsFollowTheModeAndTheirCheckBoxes) {
  GuiApp();
  ResetApp();
  App().NotForPalm = "2";
  App().fileCopyDir = "1\t0\t/p\t\t0\t\t";
  TFormPalmDevice f;
  f.SetChoice(LoadPalmDeviceChoice());
  f.RadioGroup1Click();
  EXPECT_FALSE(Find<QWidget>(f, "GroupBox1")->isHidden());
  EXPECT_TRUE(Find<QLineEdit>(f, "Edit1")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(f, "Edit2")->isEnabled());
  Find<QCheckBox>(f, "CheckBox1")->setChecked(false);
  for (const char* n : {"Label1", "Edit1", "Button3"}) EXPECT_FALSE(Find<QWidget>(f, n)->isEnabled()) << n;
  Find<QRadioButton>(f, "RadioButton2")->setChecked(true);
  EXPECT_TRUE(Find<QWidget>(f, "GroupBox1")->isHidden());
  EXPECT_FALSE(Find<QWidget>(f, "GroupBox2")->isHidden());
  EXPECT_FALSE(Find<QWidget>(f, "GroupBox3")->isHidden());
  Find<QPushButton>(f, "Button2")->click();
  EXPECT_EQ(f.result(), QDialog::Rejected);
  EXPECT_EQ(App().NotForPalm, "2");
}

TEST(Preview, OpensWithTheStoredFontAndToggles) {
  GuiApp();
  ResetApp();
  App().unit3Font = 1;
  TForm3 f(QString("本文\nline"), QFont("IPAGothic", 10));
  f.show();
  auto* edit = Find<QPlainTextEdit>(f, "RichEdit1");
  EXPECT_EQ(edit->toPlainText(), QString("本文\nline"));
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(f.windowTitle(), QString("表示確認 - ﾌｫﾝﾄ大"));
  EXPECT_EQ(edit->font().pointSize(), 16);
  EXPECT_TRUE(Find<QAction>(f, "L1")->isChecked());
  Find<QAction>(f, "S1")->trigger();
  EXPECT_EQ(f.windowTitle(), QString("表示確認 - ﾌｫﾝﾄ小"));
  EXPECT_EQ(edit->font().pointSize(), 12);
  EXPECT_EQ(App().unit3Font, 0);
  EXPECT_FALSE(Find<QAction>(f, "L1")->isChecked());
  Find<QAction>(f, "Close1")->trigger();
  EXPECT_FALSE(f.isVisible());

  TForm3 empty{QString(), QFont()};
  empty.show();
  EXPECT_TRUE(Find<QPlainTextEdit>(empty, "RichEdit1")->toPlainText().isEmpty());
  EXPECT_EQ(Find<QPlainTextEdit>(empty, "RichEdit1")->font().pointSize(), 12);
}

// Shown again (back from being minimised), the preview keeps its text, the
// place the reader scrolled to and the font chosen since: it was loaded anew
// from the top with the stored font.
TEST(Preview, ShownAgainKeepsItsPlace) {
  GuiApp();
  ResetApp();
  App().unit3Font = 0;
  QString text;
  for (int i = 0; i < 400; ++i) text += QString::number(i) + QStringLiteral(" ソ表示能ﾊﾝｶｸ\\テスト|\n");
  TForm3 f(text, QFont("IPAGothic", 10));
  f.show();
  auto* edit = Find<QPlainTextEdit>(f, "RichEdit1");
  QScrollBar* bar = edit->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  Find<QAction>(f, "L1")->trigger();
  const int place = bar->value();
  ASSERT_GT(place, 0);
  f.hide();
  f.show();
  EXPECT_EQ(bar->value(), place);
  EXPECT_EQ(edit->font().pointSize(), 16);
  EXPECT_EQ(f.windowTitle(), QString("表示確認 - ﾌｫﾝﾄ大"));
  EXPECT_EQ(edit->toPlainText(), text);
}

// A line that cannot be broken at a word (a data file, a packed script)
// froze the preview for minutes while it was laid out: such a text is
// wrapped anywhere. Text with blanks or Japanese keeps the word wrap.
TEST(Preview, ATextWithARunThatCannotBreakIsWrappedAnywhere) {
  GuiApp();
  ResetApp();
  const QString run(kLongestUnbrokenRun + 1, QChar('0'));
  const QString fits(kLongestUnbrokenRun, QChar('0'));
  QString japanese;
  for (int i = 0; i < 3000; ++i) japanese += QStringLiteral("本日は晴天なり。");
  const struct {
    const char* what;
    QString text;
    QTextOption::WrapMode mode;
  } cases[] = {
      {"a run too long", QStringLiteral("abc def\n") + run + QStringLiteral("\nghi"), QTextOption::WrapAnywhere},
      {"a run that fits", fits + QStringLiteral(" ") + fits, QTextOption::WrapAtWordBoundaryOrAnywhere},
      {"a long Japanese line", japanese, QTextOption::WrapAtWordBoundaryOrAnywhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TForm3 f(c.text, QFont("IPAGothic", 10));
    f.show();
    auto* edit = Find<QPlainTextEdit>(f, "RichEdit1");
    EXPECT_EQ(edit->wordWrapMode(), c.mode);
    EXPECT_EQ(edit->toPlainText(), c.text);
  }
}

// A line of megabytes (a page kept on one line) was laid out whole, in all
// its wrapped rows, before the preview was drawn: a minute and more for tens
// of megabytes. Such a line is shown cut with a note of what is left out, as
// the main editor shows it; a line as long as the limit and the lines after
// it are shown as they are.
TEST(Preview, ALineTooLongToLayOutQuicklyIsShownCutWithANote) {
  GuiApp();
  ResetApp();
  const QString unit = QStringLiteral("<a href=\"http://example.jp/\">吾輩は猫である。名前はまだ無い。</a> ");
  QString huge;
  while (huge.size() < 250000) huge += unit;
  const QString fits = huge.left(200000);
  TForm3 f(huge + "\n" + fits + "\nlast", QFont("IPAGothic", 10));
  f.show();
  const QString note = QString::fromUtf8("…（長すぎる行のため、ここから先の%1文字は表示していません）").arg(huge.size() - 200000);
  EXPECT_TRUE(Find<QPlainTextEdit>(f, "RichEdit1")->toPlainText() == fits + note + "\n" + fits + "\nlast");
}
