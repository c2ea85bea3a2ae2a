// The main window offscreen: start-up, shut-down and the command glue.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include "tests/support/GuiApp.h"
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <tuple>
#include <memory>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/MainForm.h"
#include "core/MainHooks.h"
#include "core/Settings.h"
#include "core/Status.h"
#include "platform/Codec.h"
#include "platform/PalmDesktop.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A fresh state, a temporary work folder as the current directory, and the
// settings file written from lines (UTF-8, turned into CP932).
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    ResetApp();
    Hooks() = MainHooks{};
    oldCwd_ = fs::current_path();
    fs::current_path(dir_.path());
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override {
    form_.reset();
    Hooks() = MainHooks{};
    fs::current_path(oldCwd_);
    debugMode = false;
  }
  void WriteSettings(const std::string& utf8Lines) {
    std::string text;
    for (char c : platform::Utf8ToSjis(utf8Lines)) {
      if (c == '\n') text += '\r';
      text += c;
    }
    WriteFile(dir_.file("Folivant.ini"), text);
  }
  TMainForm& Start(std::vector<std::string> args = {"folivant"}) {
    form_ = std::make_unique<TMainForm>(std::move(args));
    form_->show();
    return *form_;
  }
  bool Exists(const std::string& name) const { return fs::exists(dir_.file(name)); }
  QAction* Item(const char* name) const { return form_->Item(name); }
  // A Palm Desktop in the temporary folder with the one user "Taro".
  void UseOnePalmUser() {
    Hooks().GetPalmDesktopPath = [&] { return dir_.file("palm"); };
    Hooks().LoadPalmUsers = [](auto&, platform::StringList& n, platform::StringList& d, platform::StringList& i) {
      n = platform::StringList({"Taro"});
      d = n;
      i = platform::StringList({"1"});
      return 0;
    };
  }

  TempDir dir_;
  fs::path oldCwd_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(MainFormTest, StartInEmptyFolderAndCloseCleansUpAndWritesSettings) {
  ScriptedDialogs dialogs;
  TMainForm& f = Start();
  EXPECT_TRUE(f.startupDone());
  EXPECT_EQ(f.windowTitle(), "Folivant");
  EXPECT_EQ(workDir, fs::current_path().string());
  for (const char* sub : {"01", "02", "02F", "03", "USER"}) EXPECT_TRUE(Exists(sub)) << sub;
  // No Palm Desktop: the device mode falls back to "1".
  EXPECT_EQ(App().NotForPalm, "1");
  EXPECT_EQ(App().installDir, workDir + "/USER");
  ASSERT_EQ(App().SeikeiList.Count(), 3u);
  EXPECT_EQ(App().SeikeiList[0].rfind("Document\t", 0), 0u);
  EXPECT_EQ(App().titleKindList.Count(), 23u);
  EXPECT_EQ(App().mailAccountList.Count(), 1u);
  EXPECT_FALSE(f.Timer3()->isActive());
  EXPECT_FALSE(f.Memo1()->isVisibleTo(&f));
  EXPECT_FALSE(Item("D5")->isVisible());

  WriteFile(dir_.file("01/page.html"), "x");
  WriteFile(dir_.file("left.tmp"), "x");
  WriteFile(dir_.file("LEFT2.TMP"), "x");
  WriteFile(dir_.file("mail.so-2022-jp"), "x");
  WriteFile(dir_.file("keep.txt"), "x");
  EXPECT_TRUE(f.close());
  for (const char* gone : {"01", "02", "02F", "03", "left.tmp", "LEFT2.TMP", "mail.so-2022-jp"})
    EXPECT_FALSE(Exists(gone)) << gone;
  EXPECT_TRUE(Exists("keep.txt"));
  EXPECT_TRUE(Exists("USER"));
  const std::string ini = ReadFile(dir_.file("Folivant.ini"));
  EXPECT_NE(ini.find("Seikei=Document\t"), std::string::npos);
  EXPECT_NE(ini.find("Version=0.43\r\n"), std::string::npos);
  EXPECT_NE(ini.find("size_F="), std::string::npos);
  EXPECT_EQ(StatusText(), J("終了処理中・・・・"));
}

// A start in a data folder that was removed after the shell went into it is
// told at once, naming the folder, not first at the close; no other folder
// is taken for it, so nothing is made or emptied elsewhere.
TEST_F(MainFormTest, AStartInARemovedDataFolderIsToldAtOnce) {
  const std::string data = dir_.file("data");
  fs::create_directory(data);
  fs::current_path(data);
  fs::remove(data);
  fs::create_directory(dir_.file("01"));
  WriteFile(dir_.file("01/keep.html"), "x");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("フォルダ " + data + " が見つかりません。\nこのフォルダには設定も文書も保存できません。");
  TMainForm& f = Start();
  EXPECT_TRUE(f.startupDone());
  EXPECT_EQ(dialogs.shown().size(), 1u);
  dialogs.ExpectMessage("設定ファイル Folivant.ini を保存できません。");
  EXPECT_TRUE(f.close());
  EXPECT_FALSE(fs::exists(data));
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(dir_.path())) left.push_back(e.path().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{dir_.file("01"), dir_.file("01/keep.html")}));
}

TEST_F(MainFormTest, DebugModeKeepsWorkFilesAndWritesTrace) {
  ScriptedDialogs dialogs;
  TMainForm& f = Start({"folivant", "debug"});
  EXPECT_TRUE(debugMode);
  EXPECT_TRUE(f.Memo1()->isVisibleTo(&f));
  EXPECT_TRUE(Item("D5")->isVisible());
  // The trace of the program path went to the log view before TestLog.txt
  // was emptied; the file starts after it.
  EXPECT_TRUE(f.Memo1()->toPlainText().contains("ParamStr(1)=debug"));
  const std::string log = ReadFile(dir_.file("TestLog.txt"));
  EXPECT_EQ(log.find("ParamStr(0)"), std::string::npos);
  EXPECT_NE(log.find("NewVersion=0.43"), std::string::npos);
  EXPECT_NE(log.find("lastModifiedList->Count=0"), std::string::npos);

  WriteFile(dir_.file("x.tmp"), "x");
  WriteFile(dir_.file("01/page.html"), "x");
  f.close();
  EXPECT_TRUE(Exists("x.tmp"));
  EXPECT_TRUE(Exists("01/page.html"));
  EXPECT_TRUE(Exists("Folivant.ini"));
}

TEST_F(MainFormTest, Timer3ArmedOnlyForScheduleModes) {
  struct Case {
    const char* kidou;
    bool armed;
  };
  for (const Case& c : {Case{"0\t1\t", true}, Case{"0\t2\t", true}, Case{"0\t4\t", true}, Case{"0\t3\t", false},
                        Case{"0\t0\t", false}, Case{"0\t", false}}) {
    ScriptedDialogs dialogs;
    ResetApp();
    WriteSettings(std::string("Version=0.43\nKidouOption=") + c.kidou + "\n");
    TMainForm& f = Start();
    EXPECT_EQ(f.Timer3()->isActive(), c.armed) << c.kidou;
    EXPECT_EQ(f.Timer3()->interval(), 1000);
    f.close();
  }
}

TEST_F(MainFormTest, MissingCopyFolderIsReportedAndTempCreated) {
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("PDBファイルのコピー先フォルダ /no/such/folder が見つかりません。");
  WriteSettings("Version=0.43\nfileCopyDir=1\t0\t/no/such/folder\t\t\n");
  Start();
  EXPECT_TRUE(Exists("TEMP"));
  EXPECT_EQ(App().fileCopyDir.substr(0, 2), "1\t");
}

// A copy folder a Mac named (ダウン as タ, a combining mark, ウン) is kept
// with its kana composed; the start finds it as it is named on disk.
TEST_F(MainFormTest, ACopyFolderNamedOnAMacIsFoundAtTheStart) {
  ScriptedDialogs dialogs;
  fs::create_directory(dir_.file("\xE3\x82\xBF\xE3\x82\x99\xE3\x82\xA6\xE3\x83\xB3"));
  const std::string kept = dir_.file("ダウン");  // written to the settings in Shift_JIS
  WriteSettings("Version=0.43\nfileCopyDir=1\t1\t" + kept + "\t" + kept + "\t1\t" + kept + "\t\n");
  Start();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_FALSE(Exists("TEMP"));
}

// Temporary files of rewrites that a killed run left in the folders the
// program writes go at the next start; those of a process that lives stay.
TEST_F(MainFormTest, StartRemovesTemporaryFilesThatAKilledRunLeft) {
  ScriptedDialogs dialogs;
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  const std::string gone = ".fv" + std::to_string(child) + "-42-0.tmp", live = ".fv1-42-0.tmp";
  // The mail logs and the iPod lie in folders a Mac named (ダウン, イド with
  // their voiced kana as the kana and a combining mark), kept composed.
  const std::string copies = dir_.file("copies"),
                    logs = dir_.file("\xE3\x82\xBF\xE3\x82\x99\xE3\x82\xA6\xE3\x83\xB3");
  // Files are also copied to the iPod (its top and "FVN"), to the folder the
  // PDF files are sent to and to the PocketPC folders.
  const std::string ipod = dir_.file("\xE3\x82\xA4\xE3\x83\x88\xE3\x82\x99"), pdfTarget = dir_.file("reader");
  const std::string keptLogs = dir_.file("ダウン"), keptIpod = dir_.file("イド");
  const std::string pocket = dir_.file("PocketPC/My Documents"), pocketJpg = dir_.file("PocketPC/Pictures");
  // The settings file may be a link to one kept elsewhere, where it is written.
  const std::string synced = dir_.file("synced");
  const std::vector<std::string> folders{dir_.path(), dir_.file("USER"), copies, logs,      ipod,
                                         ipod + "/FVN", pdfTarget,      pocket, pocketJpg, synced};
  for (const std::string& folder : folders) {
    fs::create_directories(folder);
    WriteFile(folder + "/" + gone, "half a file");
    WriteFile(folder + "/" + live, "in use");
  }
  std::string copyDir = "1\t0\t" + copies + "\t";
  for (int item = 4; item <= 27; ++item)
    copyDir += std::string(item == 13 ? "\\My Documents" : item == 18 ? keptIpod : item == 21 ? "\\pictures"
                           : item == 27 ? pdfTarget : "") + "\t";
  WriteSettings("Version=0.43\nNotForPalm=2\nfileCopyDir=" + copyDir + "\n" +
                "MailOption=0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1\t" + keptLogs + "\t\n");
  fs::rename(dir_.file("Folivant.ini"), synced + "/Folivant.ini");
  fs::create_symlink(synced + "/Folivant.ini", dir_.file("Folivant.ini"));
  Start();
  for (const std::string& folder : folders) {
    EXPECT_FALSE(fs::exists(folder + "/" + gone)) << folder;
    EXPECT_TRUE(fs::exists(folder + "/" + live)) << folder;
  }
}

TEST_F(MainFormTest, SampleTitlesImportedAndBadTemplateIgnored) {
  {
    ScriptedDialogs dialogs;
    WriteFile(dir_.file("Template.tpl"),
              platform::Utf8ToSjis("Seikei=天気予報_東京都・千代田区\t1\t\r\nSeikei=Other\t1\t\r\n"));
    Start();
    ASSERT_EQ(App().SeikeiList.Count(), 4u);
    EXPECT_EQ(App().CheckedWeb, platform::Utf8ToSjis("1\t天気予報_東京都・千代田区\t"));
    form_->close();
    form_.reset();
  }
  // A Template.tpl that cannot be read: the start-up goes on with the defaults.
  ScriptedDialogs dialogs;
  ResetApp();
  fs::remove(dir_.file("Folivant.ini"));
  fs::remove(dir_.file("Template.tpl"));
  fs::create_directory(dir_.file("Template.tpl"));
  TMainForm& f = Start();
  EXPECT_TRUE(f.startupDone());
  EXPECT_EQ(App().SeikeiList.Count(), 3u);
  EXPECT_TRUE(Exists("01"));
}

TEST_F(MainFormTest, PalmUsersChosenAndCaptionShowsUser) {
  ScriptedDialogs dialogs;
  const std::string palm = dir_.file("palm");
  fs::create_directories(palm + "/Hanako/Install");
  Hooks().GetPalmDesktopPath = [&] { return palm; };
  Hooks().LoadPalmUsers = [](const std::string& file, platform::StringList& n, platform::StringList& d,
                             platform::StringList& i) {
    EXPECT_EQ(fs::path(file).filename(), "users.dat");
    n = platform::StringList({"Taro", "Hanako"});
    d = platform::StringList({"Taro", "Hanako"});
    i = platform::StringList({"11", "x"});  // a damaged ID reads as 0
    return 0;
  };
  WriteSettings("Version=0.43\nlastUserNameL=Hanako\n");
  TMainForm& f = Start();
  EXPECT_EQ(f.windowTitle(), "Folivant - Hanako");
  EXPECT_EQ(App().currentUserDir, "Hanako");
  EXPECT_EQ(App().currentUserId, 0);
  EXPECT_EQ(App().installDir, palm + "/Hanako/Install");
  EXPECT_TRUE(Exists("Taro"));
  EXPECT_TRUE(Exists("Hanako"));
  EXPECT_FALSE(Exists("USER"));
}

TEST_F(MainFormTest, UserFolderThatWouldLeaveThePalmFolderGetsASafeName) {
  ScriptedDialogs dialogs;
  const std::string palm = dir_.file("palm");
  fs::create_directories(palm);
  Hooks().GetPalmDesktopPath = [&] { return palm; };
  Hooks().LoadPalmUsers = [](const std::string&, platform::StringList& n, platform::StringList& d,
                             platform::StringList& i) {
    n = platform::StringList({"Evil"});
    d = platform::StringList({".."});
    i = platform::StringList({"7"});
    return 0;
  };
  WriteSettings("Version=0.43\nlastUserNameL=Evil\n");
  Start();
  EXPECT_EQ(App().currentUserDir, "..");
  EXPECT_EQ(App().installDir, palm + "/" + platform::PalmUserFolderOnDisk("..") + "/Install");
  EXPECT_NE(platform::PalmUserFolderOnDisk(".."), "..");
}

TEST_F(MainFormTest, PalmQuestionYesClosesAfterStartupReturns) {
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Palm Desktopが見つかりません。", platform::IDYES);
  Hooks().GetPalmDesktopPath = [&] { return dir_.file("palm"); };
  Hooks().LoadPalmUsers = [](auto&, auto&, auto&, auto&) { return -1; };
  TMainForm& f = Start();
  EXPECT_TRUE(f.isVisible());  // the close waits for the start-up to return
  EXPECT_FALSE(Exists("01"));  // the rest of the start-up did not run
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(Exists("Folivant.ini"));
}

TEST_F(MainFormTest, PalmQuestionNoGoesOnWithoutPalm) {
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Palm Desktopが見つかりません。", platform::IDNO);
  Hooks().GetPalmDesktopPath = [&] { return dir_.file("palm"); };
  Hooks().LoadPalmUsers = [](auto&, auto&, auto&, auto&) { return -1; };
  TMainForm& f = Start();
  EXPECT_EQ(App().NotForPalm, "1");
  EXPECT_EQ(App().currentUserDir, "USER");
  EXPECT_EQ(f.windowTitle(), "Folivant");
  EXPECT_TRUE(Exists("USER"));
}

TEST_F(MainFormTest, QuitAfterStartupPatrolIsQueued) {
  ScriptedDialogs dialogs;
  WriteSettings("Version=0.43\nKidouOption=1\t2\t\nWebMailOption=0\t0\t0\t0\t1\t\n");
  int patrols = 0;
  Hooks().RunAutomaticPatrol = [&] {
    ++patrols;
    EXPECT_TRUE(App().quitAfterPatrol);
    RequestMainClose();
  };
  TMainForm& f = Start();
  EXPECT_EQ(patrols, 1);
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.Timer3()->isActive());  // the rest of the start-up ran
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(Exists("01"));
}

// A JPEG page counter of a lone sign (typed into the settings, or a damaged
// file) is no number: the start-up goes on to its end without a message.
TEST_F(MainFormTest, ACounterOfALoneSignDoesNotCutTheStartupShort) {
  for (const char* sign : {"-", "+"}) {
    ScriptedDialogs dialogs;
    ResetApp();
    WriteSettings(std::string("Version=0.43\nKidouOption=0\t1\t\njpgOption=320\t240\t10\tＭＳ ゴシック\t0\t1\t0\tDSC\t3\t") +
                  sign + "\t0\tFILE\t3\t" + sign + "\t4\t0\t0\t\n");
    TMainForm& f = Start();
    EXPECT_TRUE(f.Timer3()->isActive()) << sign;  // the rest of the start-up ran
    EXPECT_TRUE(dialogs.shown().empty()) << sign;
    EXPECT_TRUE(f.close());
  }
}

// The JPEG counters start from the start numbers as stored, also past the
// 32-bit range; one that holds no number leaves its counter at 0.
TEST_F(MainFormTest, JpegCountersStartFromTheStoredStartNumbers) {
  const struct {
    const char *folder, *file;
    std::int64_t folderCounter, fileCounter;
  } cases[] = {{"2147483648", "-5", 2147483648LL, -5}, {"99999999999999999999", "１２", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    ScriptedDialogs dialogs;
    ResetApp();
    WriteSettings(std::string("Version=0.43\njpgOption=320\t240\t10\tＭＳ ゴシック\t0\t1\t0\tDSC\t3\t") + c.folder +
                  "\t0\tFILE\t3\t" + c.file + "\t4\t0\t0\t\n");
    TMainForm& f = Start();
    EXPECT_EQ(App().jpgFolderRenban, c.folderCounter);
    EXPECT_EQ(App().jpgFileRenban, c.fileCounter);
    EXPECT_TRUE(f.close());
  }
}

// Commands are found by name as a search of the window finds them, also
// when items are made, renamed or deleted after the first look-up.
TEST_F(MainFormTest, ItemFindsWhatASearchOfTheWindowFinds) {
  ScriptedDialogs dialogs;
  TMainForm& f = Start();
  for (QAction* a : f.findChildren<QAction*>()) {
    if (a->objectName().isEmpty()) continue;
    EXPECT_EQ(f.Item(a->objectName()), f.findChild<QAction*>(a->objectName())) << a->objectName().toStdString();
  }
  for (QMenu* m : f.findChildren<QMenu*>()) {
    if (m->objectName().isEmpty() || f.findChild<QAction*>(m->objectName())) continue;
    EXPECT_EQ(f.Item(m->objectName()), m->menuAction()) << m->objectName().toStdString();
  }
  EXPECT_EQ(f.Item("NoSuchItem"), nullptr);

  auto* later = new QAction(f.PopupMenu1());
  later->setObjectName("MadeLater");
  EXPECT_EQ(f.Item("MadeLater"), later);
  later->setObjectName("RenamedLater");
  EXPECT_EQ(f.Item("MadeLater"), nullptr);
  EXPECT_EQ(f.Item("RenamedLater"), later);
  delete later;
  EXPECT_EQ(f.Item("RenamedLater"), nullptr);

  // A known item deleted and made again under its name is the new one.
  QAction* old = Item("K6");
  ASSERT_NE(old, nullptr);
  QObject* parent = old->parent();
  delete old;
  EXPECT_EQ(Item("K6"), nullptr);
  auto* again = new QAction(parent);
  again->setObjectName("K6");
  EXPECT_EQ(Item("K6"), again);
  auto* menu = new QMenu(&f);
  menu->setObjectName("MenuMadeLater");
  EXPECT_EQ(f.Item("MenuMadeLater"), menu->menuAction());
}

// The editor's default font is asked for as the installed font its name maps
// to: the same face as the name gives. In a Japanese session the toolkit lists
// that font by its Japanese name ("IPAゴシック"); the test runs itself again in
// such a session.
TEST_F(MainFormTest, EditorFontIsTheFaceItsNameMapsTo) {
  if (!std::getenv("FOLIVANT_TEST_JAPANESE_SESSION") && QFontDatabase::hasFamily(QStringLiteral("IPAGothic"))) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    const std::string command = std::string("env -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8 FOLIVANT_TEST_JAPANESE_SESSION=1 "
                                            "QT_QPA_PLATFORM=offscreen '") +
                                self + "' --gtest_filter=MainFormTest.EditorFontIsTheFaceItsNameMapsTo >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "in a Japanese session";
  }
  ScriptedDialogs dialogs;
  TMainForm& f = Start();
  QFont byName(QStringLiteral("ＭＳ ゴシック"));
  byName.setPointSize(10);
  const QFont editor = f.RichEdit1()->font();
  EXPECT_EQ(QFontInfo(editor).family(), QFontInfo(byName).family());
  EXPECT_EQ(editor.pointSize(), 10);
  if (QFontDatabase::hasFamily(QStringLiteral("IPAGothic"))) {
    // Asked for by a name the installed face has (in a Japanese session not
    // the one the session lists it by), never by the missing one.
    EXPECT_NE(editor.family(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_TRUE(QFontDatabase::hasFamily(editor.family())) << editor.family().toStdString();
    EXPECT_TRUE(QFontDatabase::families().contains(QFontInfo(editor).family()));
  } else {
    EXPECT_EQ(editor.family(), QStringLiteral("ＭＳ ゴシック"));
  }
  EXPECT_EQ(f.TreeView1()->font(), editor);
}

// A font name that is itself installed is that font, though it is mapped to
// another for systems without it (a user who put the Windows font "MS Gothic"
// on the system sees it, not the stand-in it is mapped to).
TEST_F(MainFormTest, AnInstalledFontIsNotTakenForItsStandIn) {
  if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")) || !QFontDatabase::hasFamily(QStringLiteral("IPAGothic")))
    GTEST_SKIP() << "needs DejaVu Sans and IPAGothic";
  ScriptedDialogs dialogs;
  QFont::insertSubstitution(QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic"));
  struct Removed {
    ~Removed() { QFont::removeSubstitutions(QStringLiteral("DejaVu Sans")); }
  } removed;
  WriteSettings("Version=0.43\nFont0=0\tDejaVu Sans\t11\n");
  TMainForm& f = Start();
  EXPECT_EQ(QFontInfo(f.RichEdit1()->font()).family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(f.RichEdit1()->font().pointSize(), 11);
}

// A copy of a TrueType font named as a Windows Japanese font is: its family
// and full names in English (language 0x0409) and in Japanese (0x0411) on
// the Windows platform. Empty when the font cannot be read.
QByteArray RenamedFont(const QString& path, const QString& english, const QString& japanese) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray raw = file.readAll();
  auto u16 = [](const QByteArray& b, qsizetype at) {
    return static_cast<quint16>((static_cast<quint8>(b[at]) << 8) | static_cast<quint8>(b[at + 1]));
  };
  auto u32 = [&](const QByteArray& b, qsizetype at) { return (quint32{u16(b, at)} << 16) | u16(b, at + 2); };
  auto put16 = [](QByteArray& b, quint32 v) { b.append(char(v >> 8)).append(char(v)); };
  auto put32 = [&](QByteArray& b, quint32 v) { put16(b, v >> 16), put16(b, v & 0xFFFF); };
  if (raw.size() < 12) return {};
  const int count = u16(raw, 4);
  if (raw.size() < 12 + 16 * count) return {};
  std::map<QByteArray, QByteArray> tables;
  for (int i = 0; i < count; ++i) {
    const qsizetype at = 12 + 16 * i;
    const quint32 offset = u32(raw, at + 8), length = u32(raw, at + 12);
    if (offset + qsizetype{length} > raw.size()) return {};
    tables[raw.mid(at, 4)] = raw.mid(offset, length);
  }
  if (!tables.count("name") || !tables.count("head")) return {};
  // The names other than the family's are kept.
  const QByteArray& old = tables["name"];
  struct Record {
    quint16 platform, encoding, language, id;
    QByteArray text;
  };
  std::vector<Record> records;
  const int names = u16(old, 2), strings = u16(old, 4);
  for (int i = 0; i < names; ++i) {
    const qsizetype at = 6 + 12 * i;
    const quint16 id = u16(old, at + 6);
    if (id == 1 || id == 3 || id == 4 || id == 6 || id == 16 || id == 17) continue;
    records.push_back({u16(old, at), u16(old, at + 2), u16(old, at + 4), id,
                       old.mid(strings + u16(old, at + 10), u16(old, at + 8))});
  }
  auto utf16 = [](const QString& s) {
    QByteArray b;
    for (QChar c : s) b.append(char(c.unicode() >> 8)).append(char(c.unicode()));
    return b;
  };
  for (const auto& [language, family] : {std::pair{quint16{0x409}, english}, std::pair{quint16{0x411}, japanese}})
    for (quint16 id : {1, 4}) records.push_back({3, 1, language, id, utf16(family)});
  records.push_back({3, 1, 0x409, 6, utf16(QString(english).remove(' '))});
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return std::tie(a.platform, a.encoding, a.language, a.id) < std::tie(b.platform, b.encoding, b.language, b.id);
  });
  QByteArray name, text;
  put16(name, 0), put16(name, records.size()), put16(name, 6 + 12 * records.size());
  for (const Record& r : records) {
    put16(name, r.platform), put16(name, r.encoding), put16(name, r.language), put16(name, r.id);
    put16(name, r.text.size()), put16(name, text.size());
    text += r.text;
  }
  tables["name"] = name + text;
  QByteArray font, body;
  put32(font, u32(raw, 0)), put16(font, tables.size());
  int log2 = 0;
  while ((2u << log2) <= tables.size()) ++log2;
  put16(font, 16 << log2), put16(font, log2), put16(font, tables.size() * 16 - (16 << log2));
  const qsizetype start = 12 + 16 * qsizetype(tables.size());
  for (auto& [tag, data] : tables) {
    QByteArray padded = data;
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4) sum += u32(padded, i);
    font += tag;
    put32(font, sum), put32(font, start + body.size()), put32(font, data.size());
    body += padded;
  }
  return font + body;
}

// A user who put the Windows font on the system (named "MS Gothic" in
// English and "ＭＳ ゴシック" in Japanese) sees the editor and the index in it
// under the default name "ＭＳ ゴシック", not in the stand-in the name is
// mapped to for systems without it, also when the window is the first to ask
// for a font since the list of installed fonts changed; the stored name stays
// the one the settings hold.
TEST_F(MainFormTest, AWindowsFontIsFoundByItsJapaneseName) {
  if (QFontDatabase::hasFamily(QStringLiteral("MS Gothic")) || !QFontDatabase::hasFamily(QStringLiteral("IPAGothic")))
    GTEST_SKIP() << "needs IPAGothic, and no MS Gothic installed";
  QString source;
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
                           "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf"})
    if (QFile::exists(QString::fromUtf8(path))) source = QString::fromUtf8(path);
  const QByteArray renamed =
      source.isEmpty() ? QByteArray() : RenamedFont(source, QStringLiteral("MS Gothic"), QStringLiteral("ＭＳ ゴシック"));
  if (renamed.isEmpty()) GTEST_SKIP() << "no DejaVu Sans font file found";
  const QString path = QString::fromStdString(dir_.file("msgothic.ttf"));
  {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(renamed);
  }
  ScriptedDialogs dialogs;
  const int id = QFontDatabase::addApplicationFont(path);
  ASSERT_GE(id, 0);
  struct Removed {
    int id;
    ~Removed() { QFontDatabase::removeApplicationFont(id); }
  } removed{id};
  TMainForm& f = Start();
  EXPECT_EQ(QFontInfo(f.RichEdit1()->font()).family(), QStringLiteral("MS Gothic"));
  EXPECT_EQ(f.RichEdit1()->font().pointSize(), 10);
  EXPECT_EQ(f.TreeView1()->font(), f.RichEdit1()->font());
  EXPECT_EQ(platform::SjisToUtf8(App().Font0), "128\tＭＳ ゴシック\t10");
}

// The index's headings are drawn teal, also the first heading of a window
// that started with an empty index.
TEST_F(MainFormTest, IndexHeadingsAreTeal) {
  ScriptedDialogs dialogs;
  TMainForm& f = Start();
  QTreeWidget* tree = f.TreeView1();
  ASSERT_TRUE(tree->isVisible());
  const auto tealPixels = [&] {
    QApplication::processEvents();
    const QImage image = tree->viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == QColor(0x00, 0x80, 0x80);
    return n;
  };
  EXPECT_EQ(tealPixels(), 0);
  new QTreeWidgetItem(tree, QStringList{QStringLiteral("■■■■")});
  EXPECT_GT(tealPixels(), 20);
  new QTreeWidgetItem(tree, QStringList{QStringLiteral("■■■■")});
  tree->clear();
  new QTreeWidgetItem(tree, QStringList{QStringLiteral("■■")});
  EXPECT_GT(tealPixels(), 10);
}

TEST_F(MainFormTest, UpdateEditStateMatrix) {
  ScriptedDialogs dialogs;
  WriteSettings("Version=0.43\nNotForPalm=2\n");  // every edit command shown
  TMainForm& f = Start();
  auto enabled = [&](const char* n) { return Item(n)->isEnabled(); };

  // Empty editor, text in the clipboard.
  QGuiApplication::clipboard()->setText("clip");
  f.UpdateEditState();
  for (const char* n : {"SpeedButton4", "SpeedButton5", "SpeedButton7"}) EXPECT_TRUE(enabled(n)) << n;
  for (const char* n : {"SpeedButton2", "SpeedButton3", "Copy1", "Cut2", "SaveBtn", "SaveItem", "SpeedButton1", "I1",
                        "S2", "Z1", "D4", "N21", "K6", "K7", "T6", "Undo1"})
    EXPECT_FALSE(enabled(n)) << n;

  // Text with a selection, empty clipboard.
  QGuiApplication::clipboard()->clear();
  QApplication::processEvents();  // the editor shows the document
  f.RichEdit1()->insertPlainText("line one\nline two");
  f.RichEdit1()->selectAll();
  f.UpdateEditState();
  for (const char* n : {"SpeedButton1", "SaveBtn", "SaveItem", "SelectAll1", "S1", "I1", "SelectAll2", "S2", "I2",
                        "SpeedButton2", "SpeedButton3", "Cut1", "Copy1", "Cut2", "Copy2"})
    EXPECT_TRUE(enabled(n)) << n;
  for (const char* n : {"SpeedButton4", "SpeedButton5", "SpeedButton7"}) EXPECT_FALSE(enabled(n)) << n;

  // The document list: one row, then a selected row, then two rows.
  auto* row = new QTreeWidgetItem(f.ListView1(), QStringList{"", "", "a"});
  f.UpdateEditState();
  EXPECT_FALSE(enabled("Z1"));
  EXPECT_FALSE(enabled("D4"));
  EXPECT_FALSE(enabled("T6")) << "no row to open the title of";
  row->setSelected(true);
  for (const char* n : {"D4", "N21", "K6", "K7", "T6"}) EXPECT_TRUE(enabled(n)) << n;
  new QTreeWidgetItem(f.ListView1(), QStringList{"", "", "b"});
  f.UpdateEditState();
  EXPECT_TRUE(enabled("Z1"));
}

// Text copied while the window waits (in another program) enables the
// paste commands at once, and emptying the clipboard disables them.
TEST_F(MainFormTest, PasteCommandsFollowTheClipboard) {
  ScriptedDialogs dialogs;
  WriteSettings("Version=0.43\nNotForPalm=2\n");
  Start();
  const char* paste[] = {"SpeedButton4", "SpeedButton5", "SpeedButton7"};
  QGuiApplication::clipboard()->clear();
  QApplication::processEvents();
  for (const char* n : paste) EXPECT_FALSE(Item(n)->isEnabled()) << n;
  QGuiApplication::clipboard()->setText(QString::fromUtf8("コピーした本文"));
  QApplication::processEvents();
  for (const char* n : paste) EXPECT_TRUE(Item(n)->isEnabled()) << n;
  QGuiApplication::clipboard()->clear();
  QApplication::processEvents();
  for (const char* n : paste) EXPECT_FALSE(Item(n)->isEnabled()) << n;
}

TEST_F(MainFormTest, ApplyDeviceModeForEachMode) {
  const char* palmOnly[] = {"SpeedButton1", "SpeedButton5", "SpeedButton7", "SpeedButton6", "ToolButton4",
                            "ToolButton5", "U1", "K1", "I1", "H1", "L2", "Q1", "K2", "I2", "H2", "L1",
                            "N9", "K3", "N11", "K4", "N24", "K7", "K6"};
  {
    // "0" with a Palm user: nothing hidden.
    ScriptedDialogs dialogs;
    UseOnePalmUser();
    TMainForm& f = Start();
    EXPECT_EQ(App().NotForPalm, "0");
    for (const char* n : palmOnly) EXPECT_TRUE(Item(n)->isVisible()) << n;
    EXPECT_EQ(Item("K6")->text(), "予約解除(&K)");
    EXPECT_EQ(f.ListView1()->columnWidth(0), 15);
    f.close();
    form_.reset();
    Hooks() = MainHooks{};
  }
  {
    ScriptedDialogs dialogs;
    ResetApp();
    WriteSettings("Version=0.43\nNotForPalm=2\n");
    Start();
    EXPECT_FALSE(Item("U1")->isVisible());
    EXPECT_FALSE(Item("K1")->isVisible());
    EXPECT_TRUE(Item("SpeedButton7")->isVisible());
    EXPECT_EQ(Item("K6")->text(), "PDB削除(&P)");
    EXPECT_EQ(Item("K7")->text(), "選択文書のPDBﾌｧｲﾙ削除(&P)");
    form_->close();
    form_.reset();
  }
  ScriptedDialogs dialogs;
  ResetApp();
  WriteSettings("Version=0.43\nNotForPalm=1\n");
  TMainForm& f = Start();
  for (const char* n : palmOnly) EXPECT_FALSE(Item(n)->isVisible()) << n;
  EXPECT_EQ(f.ListView1()->columnWidth(0), 1);
  // The next and previous document buttons take the install button's place.
  const QList<QAction*> bar = f.ToolBar1()->actions();
  const auto pos = [&](const char* n) { return bar.indexOf(Item(n)); };
  EXPECT_EQ(pos("SpeedButton14"), pos("SpeedButton1") - 1);
  EXPECT_EQ(pos("SpeedButton15"), pos("SpeedButton1") - 2);
  EXPECT_LT(pos("SpeedButton15"), pos("SpeedButton2"));
}

// Another settings file brings another mode while the window is up: going
// back to Palm mode shows the user menu, the install commands and the tool
// bar as they were, and the captions of the .pdb-only mode go back.
TEST_F(MainFormTest, ApplyDeviceModeUndoesTheModeBefore) {
  ScriptedDialogs dialogs;
  UseOnePalmUser();
  TMainForm& f = Start();
  ASSERT_EQ(App().NotForPalm, "0");
  const QList<QAction*> first = f.ToolBar1()->actions();
  std::vector<std::pair<QAction*, bool>> shown;
  for (QAction* a : f.findChildren<QAction*>()) shown.emplace_back(a, a->isVisible());
  const QString k6 = Item("K6")->text(), k7 = Item("K7")->text();
  for (const char* mode : {"1", "0", "2", "0", "2", "1", "0"}) {
    App().NotForPalm = mode;
    f.ApplyDeviceMode();
  }
  EXPECT_EQ(f.ToolBar1()->actions(), first);
  for (const auto& [a, visible] : shown) EXPECT_EQ(a->isVisible(), visible) << a->objectName().toStdString();
  EXPECT_EQ(Item("K6")->text(), k6);
  EXPECT_EQ(Item("K7")->text(), k7);
  EXPECT_TRUE(Item("U1")->isVisible());
  EXPECT_TRUE(Item("SpeedButton1")->isVisible());

  // And from there into the .pdb-only mode as a start-up in it shows it.
  App().NotForPalm = "2";
  f.ApplyDeviceMode();
  EXPECT_FALSE(Item("U1")->isVisible());
  EXPECT_TRUE(Item("SpeedButton1")->isVisible());
  EXPECT_EQ(Item("K6")->text(), "PDB削除(&P)");
  EXPECT_EQ(f.ToolBar1()->actions(), first);
}

TEST_F(MainFormTest, RecentSubmenusShowAtMostFiveEntries) {
  ScriptedDialogs dialogs;
  WriteSettings(
      "Version=0.43\nFile=/d/a.txt\nFile=/d/b&c.txt\nFile=/d/c.txt\n"
      "Folder=/f1\nFolder=/f2\nFolder=/f3\nFolder=/f4\nFolder=/f5\nFolder=/f6\n"
      "MyMailer=Sylpheed\t0\t1\t.\tmbx\t\n");
  TMainForm& f = Start();
  f.File1Click();
  EXPECT_TRUE(Item("OpenItem")->isVisible());
  EXPECT_EQ(Item("OpenItem")->text(), "新規(&N)...");
  EXPECT_EQ(Item("submenu011")->text(), "/d/a.txt");
  EXPECT_EQ(Item("submenu021")->text(), "/d/b&&c.txt");
  EXPECT_EQ(Item("submenu021")->data().toByteArray().toStdString(), "/d/b&c.txt");
  EXPECT_TRUE(Item("submenu031")->isVisible());
  EXPECT_FALSE(Item("submenu041")->isVisible());
  EXPECT_FALSE(Item("submenu051")->isVisible());
  for (const char* n : {"sub111", "sub121", "sub131", "sub141", "sub151"}) EXPECT_TRUE(Item(n)->isVisible()) << n;
  EXPECT_EQ(Item("sub151")->text(), "/f5");
  EXPECT_EQ(Item("M8")->text(), "Sylpheed(&M)...");
}

TEST_F(MainFormTest, FontSwitchByCharset) {
  ScriptedDialogs dialogs;
  WriteSettings("Version=0.43\nFont0=0\tCourier New\t10\nFont1=128\tＭＳ ゴシック\t12\nFont2=0\tCourier New\t9\n");
  TMainForm& f = Start();
  EXPECT_EQ(f.font0().charset, 0);
  EXPECT_EQ(f.RichEdit1()->font().pointSize(), 10);

  EXPECT_EQ(f.PickFontByCharset(128).size, 12);
  EXPECT_EQ(App().Font0, platform::Utf8ToSjis("128\tＭＳ ゴシック\t12"));
  EXPECT_EQ(f.RichEdit1()->font().pointSize(), 12);
  EXPECT_EQ(QFontInfo(f.RichEdit1()->font()).family(), QFontInfo(QFont(QStringLiteral("ＭＳ ゴシック"), 12)).family());

  // font0 now has charset 128 and font1 as well: an ANSI text takes font2.
  f.PickFontByCharset(0);
  EXPECT_EQ(App().Font0, "0\tCourier New\t9");
  EXPECT_EQ(f.TreeView1()->font().pointSize(), 9);
  // Already in use: nothing changes.
  f.PickFontByCharset(0);
  EXPECT_EQ(App().Font0, "0\tCourier New\t9");
}

TEST_F(MainFormTest, EmptyFont0AppliesNoFont) {
  ScriptedDialogs dialogs;
  WriteSettings("Version=0.43\nFont0=\nFont1=0\tCourier New\t20\n");
  TMainForm& f = Start();
  EXPECT_NE(f.RichEdit1()->font().pointSize(), 20);
  EXPECT_EQ(f.font1().size, 10);  // not read either
}

TEST_F(MainFormTest, HelpCommandsShowNotFoundMessages) {
  ScriptedDialogs dialogs;
  TMainForm& f = Start();
  dialogs.ExpectMessage("FOLIVANT.CHMが見つかりません。");
  dialogs.ExpectMessage("HHCTRL.OCXが見つかりません");
  f.Help2Click();
  f.ShowHtmlHelp(&f, 10);
}

// A help file that is there but that no viewer opens (none is set up for
// it, as here) is not told as missing.
TEST_F(MainFormTest, AHelpFileNoViewerOpensIsToldAsNotOpened) {
  ScriptedDialogs dialogs;
  TMainForm& f = Start();
  WriteFile(dir_.file("Folivant.chm"), "x");
  dialogs.ExpectMessage(dir_.file("Folivant.chm") + "が開けません。");
  f.Help2Click();
}

TEST_F(MainFormTest, StatusBarShowsStatusTextAndHints) {
  ScriptedDialogs dialogs;
  TMainForm& f = Start();
  ShowStatus(J("整形開始・・・・"));
  EXPECT_EQ(f.StatusBar()->currentMessage(), "整形開始・・・・");
  // The text before a count that changes is converted once and the count
  // added after it: the bar shows each text whole, whatever ends its last
  // character past ASCII (a trail byte that is ASCII, a half-width kana, a
  // lone lead byte, a pair CP932 has no character for).
  const std::string texts[] = {
      "(1/2)" + J("ニュース  ﾘﾝｸ先を整形中(") + "1/300)",
      "(1/2)" + J("ニュース  ﾘﾝｸ先を整形中(") + "2/300)",
      "(1/2)" + J("ニュース  ﾘﾝｸ先を整形中1(") + "2/300)",
      J("表") + "\\|12",  // 0x95 0x5C, then ASCII
      J("ｶﾅ") + "7",
      "a\x81" "7",
      "a\x85\x40" "7",
      "step 12",
      "",
  };
  for (const std::string& text : texts) {
    ShowStatus(text);
    EXPECT_EQ(f.StatusBar()->currentMessage(), platform::SjisToQ(text)) << text;
  }
  f.DisplayHint("次文書|次の文書を選択します。");
  EXPECT_EQ(f.StatusBar()->currentMessage(), "次の文書を選択します。");
  f.DisplayHint("no bar");
  EXPECT_EQ(StatusText(), "no bar");
  // Texts with a counter at their end, converted without it once: the bar
  // shows each as the codec reads it whole, again after the texts kept were
  // let go.
  const std::vector<std::string> rounds = {
      J("(1/2)題  ﾘﾝｸ先を整形中(5/300)"), J("(1/2)題  ﾘﾝｸ先を整形中(6/300)"), "(3/5)", "12", J("ﾘﾝｸ1"),
      J("表") + "(7/9)", std::string("a\x82") + "(1/2)", std::string("\x82") + "1", std::string("a\x82"),
      J("ソ") + "/1", ""};
  for (int round = 0; round < 300; ++round)
    for (const std::string& text : rounds) {
      ShowStatus((round % 3 ? "" : "x" + std::to_string(round)) + text + (round % 2 ? std::to_string(round) : ""));
      ASSERT_EQ(f.StatusBar()->currentMessage(), platform::SjisToQ(StatusText())) << round << " " << text;
    }
}

// Long work sets many status texts without returning to the event loop: the
// bar is painted at most once per 100 ms of it, and shows the last text.
TEST_F(MainFormTest, StatusTextsOfLongWorkArePaintedAtMostEvery100ms) {
  ScriptedDialogs dialogs;
  TMainForm& f = Start();
  QApplication::processEvents();
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  f.StatusBar()->installEventFilter(&counter);
  // Texts until the bar has been painted three times (the bound only ends a
  // run that never paints): three paints take at least 200 ms of texts.
  QElapsedTimer clock;
  clock.start();
  int steps = 0;
  while (counter.paints < 3 && clock.elapsed() < 120000) ShowStatus("step " + std::to_string(++steps));
  const qint64 elapsed = clock.elapsed();
  ASSERT_GE(counter.paints, 3) << steps << " texts in " << elapsed << " ms";
  EXPECT_LE(counter.paints, elapsed / 100 + 1) << steps << " texts in " << elapsed << " ms";
  EXPECT_EQ(f.StatusBar()->currentMessage(), QString::fromStdString("step " + std::to_string(steps)));
  f.StatusBar()->removeEventFilter(&counter);
}

// Texts that soon pass (the pages a run fetches) reach the bar at most every
// 100 ms and the last of them always; StatusText() has each at once.
TEST_F(MainFormTest, PassingStatusTextsReachTheBarAtMostEvery100msTheLastAlways) {
  ScriptedDialogs dialogs;
  TMainForm& f = Start();
  int taken = 0;
  QObject::connect(f.StatusBar(), &QStatusBar::messageChanged, [&taken] { ++taken; });
  const auto waitFor = [&](const QString& text) {
    QElapsedTimer clock;
    clock.start();
    while (f.StatusBar()->currentMessage() != text && clock.elapsed() < 120000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    return f.StatusBar()->currentMessage();
  };
  // The clock starts before the first text: the span of each text shown
  // lies within what it measures, however long a paint takes.
  QElapsedTimer clock;
  clock.start();
  ShowStatus("start");
  int pages = 0;
  while (pages < 200 || clock.elapsed() < 250) {
    ShowPassingStatus("page " + std::to_string(++pages));
    ASSERT_EQ(StatusText(), "page " + std::to_string(pages));
  }
  const qint64 elapsed = clock.elapsed();
  EXPECT_LE(taken, elapsed / 100 + 2) << pages << " texts in " << elapsed << " ms";
  EXPECT_EQ(waitFor(QString::fromStdString("page " + std::to_string(pages))),
            QString::fromStdString("page " + std::to_string(pages)));
}

TEST_F(MainFormTest, TransferCommandsFollowFileCopyDir) {
  ScriptedDialogs dialogs;
  std::string items;
  for (int i = 1; i <= 27; ++i) items += std::string(i == 17 || i == 22 ? "1" : "0") + "\t";
  WriteSettings("Version=0.43\nfileCopyDir=" + items + "\n");
  Start();
  EXPECT_TRUE(Item("iPodI1")->isEnabled());
  EXPECT_TRUE(Item("SpeedButton18")->isEnabled());
  EXPECT_TRUE(Item("PocketPC1")->isEnabled());
  EXPECT_TRUE(Item("SpeedButton17")->isEnabled());
  EXPECT_FALSE(Item("T8")->isEnabled());
  EXPECT_TRUE(Exists("iPod/FVN") || !Exists("iPod"));  // one level only; iPod itself is not made
}

TEST_F(MainFormTest, EveryWriteOfTheSettingsTakesTheWindowBoundsOfThatMoment) {
  // Also a write before another settings file is read, not only the one at exit.
  ScriptedDialogs dialogs;
  TMainForm& f = Start();
  f.resize(640, 420);
  ASSERT_TRUE(SaveSettings());
  const std::string ini = ReadFile(dir_.file("Folivant.ini"));
  const std::size_t at = ini.find("\r\nsize_F=");
  ASSERT_NE(at, std::string::npos);
  const std::string line = ini.substr(at + 2, ini.find("\r\n", at + 2) - at - 2);
  EXPECT_NE(line.find("\t640\t420"), std::string::npos) << line;
  EXPECT_EQ(ini.find("\r\nsize_S=\r\n"), std::string::npos);
}

// A window saved with its frame above the top of the screen comes back with
// its title bar on the screen, cut to the screen where it is larger, with
// room for its frame's borders beside it.
TEST_F(MainFormTest, RestoredWindowHasItsTitleBarOnTheScreen) {
  ScriptedDialogs dialogs;
  WriteSettings("Version=0.43\nsize_F=-1\t-20\t1000\t720\n");
  TMainForm& f = Start();
  ASSERT_NE(f.screen(), nullptr);
  const QRect area = f.screen()->availableGeometry();
  const QRect frame = f.frameGeometry();
  EXPECT_GE(frame.top(), area.top());
  EXPECT_GE(frame.left(), area.left());
  EXPECT_EQ(f.width(), std::min(1000, area.width() - 2 * platform::kFrameBorder));
  EXPECT_EQ(f.height(), std::min(720, area.height()));
}

// A window stored on a taller screen comes back no taller than the screen and
// lies on it whole: before, its title bar was on the screen, so it kept its
// height and its status bar and the bottom of the document list lay below the
// screen's edge.
TEST_F(MainFormTest, AWindowTallerThanTheScreenComesBackOnItWhole) {
  ScriptedDialogs dialogs;
  WriteSettings("Version=0.43\nsize_F=20\t10\t600\t3000\n");
  TMainForm& f = Start();
  ASSERT_NE(f.screen(), nullptr);
  const QRect area = f.screen()->availableGeometry();
  EXPECT_EQ(f.width(), 600);
  EXPECT_LT(f.height(), area.height());
  EXPECT_GE(f.frameGeometry().top(), area.top());
  EXPECT_LE(f.geometry().bottom(), area.bottom());
}

// An index panel width wider than the window (a hand-edited or damaged
// settings file) no longer widens the window: a width of 3000 made the window
// 3072 pixels wide, its editor, caption and close box off the screen and no
// way to make it narrower, and the close stored that width again.
TEST_F(MainFormTest, AStoredIndexPanelWidthNeverWidensTheWindow) {
  ScriptedDialogs dialogs;
  WriteSettings("Version=0.43\nsize_F=10\t10\t600\t400\nsize_T=0\t0\t3000\t100\n");
  TMainForm& f = Start();
  QCoreApplication::processEvents();  // the layouts take their sizes
  auto* panel = f.findChild<QWidget*>("Panel1");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(f.width(), 600);
  EXPECT_LE(panel->width(), 300);
  ASSERT_TRUE(SaveSettings());
  const std::string ini = ReadFile(dir_.file("Folivant.ini"));
  EXPECT_NE(ini.find("\r\nsize_F=10\t10\t600\t400\r\n"), std::string::npos) << ini.substr(ini.find("size_F="));
  form_.reset();

  // A width that fits is taken as stored.
  WriteSettings("Version=0.43\nsize_F=10\t10\t600\t400\nsize_T=0\t0\t220\t100\n");
  TMainForm& g = Start();
  QCoreApplication::processEvents();
  EXPECT_EQ(g.findChild<QWidget*>("Panel1")->width(), 220);
  EXPECT_EQ(g.width(), 600);
  form_.reset();

  // A maximized window has the screen's width to share.
  WriteSettings("Version=0.43\nsize_F=10\t10\t600\t400\t1\nsize_T=0\t0\t350\t100\n");
  TMainForm& h = Start();
  QCoreApplication::processEvents();
  ASSERT_GE(h.screen()->availableGeometry().width(), 700);
  EXPECT_EQ(h.findChild<QWidget*>("Panel1")->width(), 350);
}

// In the File menu "P" reaches "pdfﾌｧｲﾙ転送(&P)" although the items before it
// that carry the same letter are disabled.
TEST_F(MainFormTest, FileMenuAcceleratorPassesDisabledItemsBy) {
  ScriptedDialogs dialogs;
  std::string copy;
  for (int item = 1; item <= 27; ++item) copy += std::string(item == 26 ? "1" : "0") + "\t";
  WriteSettings("Version=0.43\nNotForPalm=2\nfileCopyDir=" + copy + "\n");
  TMainForm& f = Start();
  auto* file = f.findChild<QMenu*>("File1");
  ASSERT_NE(file, nullptr);
  file->popup(QPoint(0, 0));
  ASSERT_TRUE(file->isVisible());
  ASSERT_TRUE(Item("K7")->isVisible());
  EXPECT_FALSE(Item("K7")->isEnabled()) << "no document selected";
  EXPECT_FALSE(f.findChild<QMenu*>("PocketPC1")->menuAction()->isEnabled());
  QAction* pdf = f.findChild<QMenu*>("T8")->menuAction();
  ASSERT_TRUE(pdf->isEnabled());
  for (int press = 0; press < 2; ++press) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, "p");
    QApplication::sendEvent(file, &key);
    EXPECT_EQ(file->activeAction(), pdf) << "press " << press + 1;
  }
  file->close();
}

TEST_F(MainFormTest, ClosingBeforeStartupWritesNothing) {
  ScriptedDialogs dialogs;
  WriteSettings("Version=0.43\nMailer=keep\n");
  const std::string before = ReadFile(dir_.file("Folivant.ini"));
  {
    TMainForm f({"folivant"});
    f.close();
  }
  EXPECT_EQ(ReadFile(dir_.file("Folivant.ini")), before);
}

TEST_F(MainFormTest, OptionDialogOnlyWhenFirstArgumentHoldsOne) {
  struct Case {
    std::vector<std::string> args;
    bool shown;
  };
  for (const Case& c : {Case{{"folivant", "-1"}, true}, Case{{"folivant", "x"}, false}, Case{{"folivant"}, false},
                        Case{{"folivant", "a", "1"}, false}}) {
    ScriptedDialogs dialogs;
    ResetApp();
    WriteSettings("Version=0.43\nKidouOption=1\t0\t\n");
    int shown = 0;
    Hooks().ShowOptionSet = [&](bool& patrol, bool& quit) {
      ++shown;
      EXPECT_TRUE(patrol);
      EXPECT_FALSE(quit);
      patrol = false;  // the user unticks the start-up patrol
    };
    int patrols = 0;
    Hooks().RunAutomaticPatrol = [&] { ++patrols; };
    Start(c.args);
    EXPECT_EQ(shown, c.shown ? 1 : 0) << c.args.size();
    EXPECT_EQ(patrols, c.shown ? 0 : 1);
    form_->close();
    form_.reset();
  }
}

}  // namespace

// The index buttons keep their whole hint: the short part as the tool tip,
// the rest (index name and description) as the status tip.
TEST_F(MainFormTest, IndexButtonsCarryTheirThreePartHints) {
  ScriptedDialogs dialogs;
  TMainForm& f = Start();
  const std::pair<const char*, const char*> hints[] = {
      {"SpeedButton10", "最後|最後のｲﾝﾃﾞｯｸｽ|最後のインデックスを表示します。"},
      {"SpeedButton11", "次|次ｲﾝﾃﾞｯｸｽ|次のインデックスを表示します。"},
      {"SpeedButton12", "前|前ｲﾝﾃﾞｯｸｽ|前のインデックスを表示します。"},
      {"SpeedButton13", "最初|最初のｲﾝﾃﾞｯｸｽ|最初のインデックスを表示します。"},
  };
  for (const auto& [name, hint] : hints) {
    const QWidget* button = f.findChild<QWidget*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->toolTip() + "|" + button->statusTip(), QString::fromUtf8(hint)) << name;
  }
}
