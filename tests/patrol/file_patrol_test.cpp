// The file step of a patrol on real files: routing by kind through the
// install pipeline and the importers, the weekday switch, the only-updated
// check and paths that name no readable file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <tuple>

#include "docbuild/FileCommands.h"
#include "importers/CmnLog.h"
#include "importers/TerminalLog.h"
#include "patrol/FilePatrol.h"
#include "tests/docbuild/InstallFixture.h"
#include "tests/importers/LogImportFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

class FilePatrolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    patrolCancelled = false;
    Stages() = {};
    Stages().ImportTerminalLogs = [this](int kind, const std::string& path, const std::string& title) {
      if (path == throwingPath) throw std::runtime_error("log broken");
      imports.push_back(std::to_string(kind) + "|" + path + "|" + title);
      return unreadable.count(path) == 0;
    };
    Stages().ImportCmnLogs = [this](const std::string& path, const std::string& title) {
      imports.push_back("cmn|" + path + "|" + title);
      return true;
    };
    FileHooks().ClearView = [this] { ++viewCleared; };
    state.fetcher.onStatusChange = [this] {
      const std::string& bar = state.fetcher.StatusBar1();
      if (!bar.empty() && (progress.empty() || progress.back() != bar)) progress.push_back(bar);
    };
    state.todayWeekday = 5;  // the fixture's clock: Thursday 2011/02/03
  }
  void TearDown() override {
    Stages() = {};
    FileHooks() = {};
    patrolCancelled = false;
  }
  // A file title with its row in the file list; returns the row.
  std::size_t AddRow(const std::string& name, const std::string& kind, const std::string& path,
                     bool checked = true, const std::string& weekdays = "1\t1\t1\t1\t1\t1\t1") {
    App().SeikeiList.Add(MakeTitle(name, {{30, kind}, {31, platform::Utf8ToSjis(path)}}));
    return AddRowFor(std::to_string(App().SeikeiList.Count() - 1), name, checked, weekdays);
  }
  std::size_t AddRowFor(const std::string& index, const std::string& name, bool checked = true,
                        const std::string& weekdays = "1\t1\t1\t1\t1\t1\t1") {
    state.fileTitleIndexList.Add(index);
    state.fileTitleList.Add(name);
    state.fileWeekdayList.Add(weekdays);
    state.fileChecked.push_back(checked);
    return state.fileChecked.size() - 1;
  }
  std::string File(const std::string& name, const std::string& text = "line one\r\nline two\r\n") {
    const std::string path = fx.Path(name);
    WriteFile(path, text);
    return path;
  }

  InstallFixture fx;
  PatrolState state;
  std::vector<std::string> imports;
  std::vector<std::string> progress;
  std::string throwingPath;
  std::set<std::string> unreadable;  // the terminal-log importer answers false for these
  int viewCleared = 0;
};

TEST_F(FilePatrolTest, EachKindGoesItsWay) {
  const std::string a = File("a.txt", "alpha text\r\n"), b = File("b.log"), c = File("c.log"), d = File("d.cmt");
  const std::string e = File("e.html", "<html><body><p>page text</p></body></html>");
  const std::string longName(3000, 'L');
  AddRow("Alpha", "F", a);
  AddRow("Beta", "FN", b);
  AddRow("Gamma", "FNC", c);
  AddRow("Delta", "FC", d);
  AddRow(longName, "X", e);  // any other kind is a plain file
  AddRow("Off", "FN", b, false);

  EXPECT_TRUE(PatrolFiles(state));
  EXPECT_EQ(imports, (std::vector<std::string>{"2|" + b + "|Beta", "4|" + c + "|Gamma", "cmn|" + d + "|Delta"}));
  ASSERT_TRUE(fs::exists(fx.PdbPath("Alpha")));
  EXPECT_NE(ReadFile(fx.Path("TaroU/Alpha.txt")).find("alpha text"), std::string::npos);
  std::string longTxt;  // under a cut name
  for (const auto& entry : fs::directory_iterator(fx.Path("TaroU")))
    if (entry.path().filename().string().starts_with("LLLL")) longTxt = ReadFile(entry.path());
  EXPECT_NE(longTxt.find("page text"), std::string::npos);
  EXPECT_EQ(progress.front(), J("(1/5)Alphaを巡回中"));
  EXPECT_EQ(state.fetcher.StatusBar1(), J("File巡回終了"));
  EXPECT_EQ(StatusText(), J("File巡回終了"));
  EXPECT_EQ(viewCleared, 1);
}

// A file title whose file was named on a Mac ("ダ" as "タ" and a combining
// mark) is kept with the name composed, and a log unpacked from a Windows
// archive into a folder "表示" keeps that folder's Shift_JIS bytes: both files
// are found, also by the only-updated check.
TEST_F(FilePatrolTest, FilesNamedOnOtherSystemsAreFound) {
  fs::create_directories(fx.Path("\x95\x5C\x8E\xA6"));
  const std::string mac = File("\xE3\x82\xBF\xE3\x82\x99\xE3\x83\xA1.txt", "mac text\r\n");  // ダメ.txt
  const std::string win = File("\x95\x5C\x8E\xA6/a.log");
  App().SeikeiList.Add(MakeTitle("Mac", {{30, "F"}, {31, platform::Utf8ToSjis(fx.Path("")) + J("ダメ.txt")}}));
  AddRowFor(std::to_string(App().SeikeiList.Count() - 1), "Mac");
  App().SeikeiList.Add(MakeTitle("Win", {{30, "FN"}, {31, platform::Utf8ToSjis(fx.Path("")) + "\x95\x5C\x8E\xA6/a.log"}}));
  AddRowFor(std::to_string(App().SeikeiList.Count() - 1), "Win");
  for (const bool onlyUpdated : {false, true}) {
    SCOPED_TRACE(onlyUpdated);
    imports.clear();
    fs::remove(fx.PdbPath("Mac"));
    state.fileOnlyUpdated = onlyUpdated;
    EXPECT_TRUE(PatrolFiles(state));
    EXPECT_EQ(imports, (std::vector<std::string>{"2|" + win + "|Win"}));
    ASSERT_TRUE(fs::exists(fx.PdbPath("Mac")));
    EXPECT_NE(ReadFile(fx.Path("TaroU/Mac.txt")).find("mac text"), std::string::npos);
  }
}

// The files of file titles were put first in the File menu's recent files,
// as if opened by hand: timed patrols of a few logs pushed out the files the
// user had opened, and the settings kept the patrol's files in their place.
TEST_F(FilePatrolTest, ThePatrolsFilesAreNotRecentFiles) {
  App().recentFileList.Add("/home/taro/opened.txt");
  const std::string a = File("a.txt", "alpha text\r\n");
  const std::string e = File("e.html", "<html><body><p>page text</p></body></html>");
  AddRow("Alpha", "F", a);
  AddRow("Page", "F", e);
  EXPECT_TRUE(PatrolFiles(state));
  ASSERT_TRUE(fs::exists(fx.PdbPath("Alpha")));
  ASSERT_TRUE(fs::exists(fx.PdbPath("Page")));
  EXPECT_EQ(App().recentFileList.Lines(), std::vector<std::string>{"/home/taro/opened.txt"});
}

TEST_F(FilePatrolTest, EmptyOrUncheckedListInstallsNothing) {
  EXPECT_FALSE(PatrolFiles(state));
  AddRow("Beta", "FN", File("b.log"), false);
  EXPECT_FALSE(PatrolFiles(state));
  EXPECT_TRUE(imports.empty());
  EXPECT_EQ(viewCleared, 2);
  EXPECT_EQ(StatusText(), J("File巡回終了"));
}

// A row off for today still counts, so the next row shows 2 of 2.
TEST_F(FilePatrolTest, SkippedWeekdayStillRaisesTheCounter) {
  AddRow("Rest", "FN", File("r.log"), true, "1\t1\t1\t1\t0\t1\t1");
  AddRow("Work", "FN", File("w.log"));
  PatrolFiles(state);
  EXPECT_EQ(progress, (std::vector<std::string>{J("(1/2)Restを巡回中"), J("(2/2)Workを巡回中"), J("File巡回終了")}));
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_NE(imports[0].find("|Work"), std::string::npos);
}

// Two unchanged files are left out and the changed one is taken; a row whose
// import failed is taken again the next time.
TEST_F(FilePatrolTest, OnlyUpdatedTakesChangedFilesAndRetriesFailedOnes) {
  state.fileOnlyUpdated = true;
  const std::string p1 = File("1.log"), p2 = File("2.log"), p3 = File("3.log");
  AddRow("One", "FN", p1);
  AddRow("Two", "FN", p2);
  AddRow("Three", "FN", p3);
  throwingPath = p3;
  PatrolFiles(state);
  EXPECT_EQ(imports.size(), 2u);

  throwingPath.clear();
  imports.clear();
  PatrolFiles(state);
  ASSERT_EQ(imports.size(), 1u) << "the failed row was not recorded as seen";
  EXPECT_NE(imports[0].find("|Three"), std::string::npos);

  imports.clear();
  PatrolFiles(state);
  EXPECT_TRUE(imports.empty());

  fs::last_write_time(p3, fs::last_write_time(p3) + std::chrono::hours(1));
  PatrolFiles(state);
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_NE(imports[0].find("|Three"), std::string::npos);
}

// A file whose document was not made (its .pdb could not be written, its
// log could not be read) is not recorded as seen: the next patrol takes it
// again. A log that cannot be read is an error of its row.
TEST_F(FilePatrolTest, OnlyUpdatedTakesAgainAFileWhoseDocumentWasNotMade) {
  state.fileOnlyUpdated = true;
  App().automaticRun = true;
  const std::string install = fx.palm.dir() + "/TaroU/Install";
  WriteFile(install, "x");  // a file in the Install folder's place: no .pdb can be made
  const std::string a = File("a.txt", "alpha text\r\n"), b = File("b.log"), c = File("c.log"), d = File("d.log");
  AddRow("Alpha", "F", a);
  AddRow("Beta", "FN", b);   // cannot be read
  AddRow("Gamma", "FNC", c);  // cannot be read, or holds no article
  AddRow("Delta", "FN", d);
  unreadable = {b, c};
  PatrolFiles(state);
  EXPECT_EQ(imports.size(), 3u);
  const std::string log = ReadFile(fx.Path("ErrLog.txt"));
  EXPECT_NE(log.find(J("Alpha.pdbを作成できませんでした。")), std::string::npos);
  EXPECT_NE(log.find(platform::Utf8ToSjis(b) + J("を読み込めません。")), std::string::npos);
  EXPECT_EQ(App().lastModifiedList.Count(), 1u) << "only Delta was done";

  // Mended: each is taken once more, then left out.
  fs::remove(install);
  unreadable.clear();
  imports.clear();
  PatrolFiles(state);
  EXPECT_TRUE(fs::exists(fx.PdbPath("Alpha")));
  EXPECT_EQ(imports, (std::vector<std::string>{"2|" + b + "|Beta", "4|" + c + "|Gamma"}));
  fs::remove(fx.PdbPath("Alpha"));
  imports.clear();
  PatrolFiles(state);
  EXPECT_TRUE(imports.empty());
  EXPECT_FALSE(fs::exists(fx.PdbPath("Alpha")));
}

// A file replaced by an older copy (its time moved back) is taken, and then
// left out while it stays as it is.
TEST_F(FilePatrolTest, OnlyUpdatedTakesAFileReplacedByAnOlderCopy) {
  state.fileOnlyUpdated = true;
  const std::string log = File("kept.log");
  AddRow("Kept", "FN", log);
  PatrolFiles(state);
  PatrolFiles(state);
  ASSERT_EQ(imports.size(), 1u);
  const std::string copy = File("backup.log", "older text\r\n");
  fs::last_write_time(copy, fs::last_write_time(log) - std::chrono::hours(24));
  fs::rename(copy, log);
  // Its import fails first: the older copy is still taken at the next patrol.
  throwingPath = log;
  PatrolFiles(state);
  throwingPath.clear();
  PatrolFiles(state);
  PatrolFiles(state);
  EXPECT_EQ(imports.size(), 2u);
}

// Times are kept to the second. A log written again in the second the patrol
// read it keeps its time's text: it is taken once more at the next patrol,
// and then left out while it stays as it is.
TEST_F(FilePatrolTest, OnlyUpdatedTakesAgainAFileWrittenInTheSecondItWasRead) {
  state.fileOnlyUpdated = true;
  const std::string log = File("live.log");
  AddRow("Live", "FN", log);
  // The file's time is the second of the clock the patrol reads (local time).
  std::tm local{};
  local.tm_year = 2011 - 1900, local.tm_mon = 1, local.tm_mday = 3, local.tm_hour = 4, local.tm_min = 5,
  local.tm_sec = 6, local.tm_isdst = -1;
  const std::time_t written = std::mktime(&local);
  const auto at = [](int minutes) {
    return platform::EncodeDate(2011, 2, 3) + platform::EncodeTime(4, 5 + minutes, 6);
  };
  const struct timespec times[2] = {{written, 0}, {written, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, log.c_str(), times, 0), 0);
  for (int minutes : {0, 1, 2, 3}) {
    platform::SetClock([=] { return at(minutes); });
    PatrolFiles(state);
  }
  EXPECT_EQ(imports.size(), 2u) << "taken at the first patrol and once more at the next";

  // When the patrol that takes it once more fails, the next one still does.
  App().lastModifiedList.Clear();
  imports.clear();
  for (int minutes : {0, 1, 2, 3, 4}) {
    platform::SetClock([=] { return at(minutes); });
    throwingPath = minutes == 1 ? log : std::string();
    PatrolFiles(state);
  }
  platform::SetClock([=] { return at(0); });
  EXPECT_EQ(imports.size(), 2u) << "taken at the first patrol and once more after the failed one";
}

// The stored form of a path with date macros names no file: no update check,
// the file of the day is taken every time.
TEST_F(FilePatrolTest, MacroPathIsAlwaysTaken) {
  state.fileOnlyUpdated = true;
  const std::string today = File("log20110203.txt");
  App().SeikeiList.Add(MakeTitle("Daily", {{30, "FN"}, {31, platform::Utf8ToSjis(fx.Path("log&YYYY&&MM&&DD&.txt"))}}));
  AddRowFor(std::to_string(App().SeikeiList.Count() - 1), "Daily");
  PatrolFiles(state);
  PatrolFiles(state);
  EXPECT_EQ(imports, (std::vector<std::string>(2, "2|" + today + "|Daily")));
  EXPECT_EQ(App().lastModifiedList.Count(), 0u);
}

// Rows that name no readable file, a bad date macro or a title that is gone
// are passed over (errors to the status bar and the error log, no message in
// an automatic run) and the walk goes on.
TEST_F(FilePatrolTest, BadRowsAreSkippedAndTheWalkGoesOn) {
  testing_support::ScriptedDialogs dialogs;  // no message expected
  fs::create_directories(fx.Path("folder"));
  AddRow("Folder", "F", fx.Path("folder"));
  AddRow("Device", "F", "/dev/null");
  AddRow("Unreadable", "F", "/proc/self/mem");
  AddRow("Missing", "F", fx.Path("none.txt"));
  AddRow("BadMacro", "FN", fx.Path("log&DD-x&.txt"));
  AddRowFor("99", "Gone");
  AddRowFor("x1", "Garbage");
  const std::string good = File("good.log");
  AddRow("Good", "FN", good);
  state.fileOnlyUpdated = true;

  EXPECT_TRUE(PatrolFiles(state));
  EXPECT_EQ(imports, (std::vector<std::string>{"2|" + good + "|Good"}));
  const std::string log = ReadFile(fx.Path("ErrLog.txt"));
  EXPECT_NE(log.find(J("を読み込めません")), std::string::npos);
  EXPECT_NE(log.find(J("日付マクロが正しくありません")), std::string::npos);
  EXPECT_EQ(StandInDocListRows().size(), 0u);
  EXPECT_EQ(StatusText(), J("File巡回終了"));
}

// A symbolic link to a file is that file, for every kind and for the update
// check (by the time of the file it leads to); a link to a folder, a dangling
// link and a loop of links are passed over like a missing file.
TEST_F(FilePatrolTest, LinkToAFileIsThatFile) {
  testing_support::ScriptedDialogs dialogs;  // no message expected
  state.fileOnlyUpdated = true;
  const std::string text = File("real.txt", "linked text\r\n"), log = File("real.log");
  fs::create_directories(fx.Path("folder"));
  const std::pair<const char*, std::string> links[] = {{"text.lnk", text},     {"log.lnk", log},
                                                       {"folder.lnk", fx.Path("folder")},
                                                       {"dangling.lnk", fx.Path("none")},
                                                       {"loop.lnk", fx.Path("loop.lnk")}};
  for (const auto& [name, target] : links) fs::create_symlink(target, fx.Path(name));
  AddRow("Linked", "F", fx.Path("text.lnk"));
  AddRow("LinkedLog", "FN", fx.Path("log.lnk"));
  AddRow("Folder", "F", fx.Path("folder.lnk"));
  AddRow("Dangling", "F", fx.Path("dangling.lnk"));
  AddRow("Loop", "FN", fx.Path("loop.lnk"));

  PatrolFiles(state);
  ASSERT_TRUE(fs::exists(fx.PdbPath("Linked")));
  EXPECT_NE(ReadFile(fx.Path("TaroU/Linked.txt")).find("linked text"), std::string::npos);
  EXPECT_EQ(imports, std::vector<std::string>{"2|" + fx.Path("log.lnk") + "|LinkedLog"});
  EXPECT_EQ(StandInDocListRows().size(), 1u);
  EXPECT_FALSE(fs::exists(fx.Path("ErrLog.txt")));

  imports.clear();
  PatrolFiles(state);
  EXPECT_TRUE(imports.empty()) << "unchanged behind its link";
  fs::last_write_time(log, fs::last_write_time(log) + std::chrono::hours(1));
  PatrolFiles(state);
  EXPECT_EQ(imports.size(), 1u);
}

// Two titles on one file both take its change in the same patrol, and both
// leave it out while it stays as it is.
TEST_F(FilePatrolTest, OnlyUpdatedTwoTitlesOnOneFile) {
  state.fileOnlyUpdated = true;
  const std::string p = File("shared.log");
  AddRow("First", "FN", p);
  AddRow("Second", "FNC", p);
  PatrolFiles(state);
  EXPECT_EQ(imports, (std::vector<std::string>{"2|" + p + "|First", "4|" + p + "|Second"}));
  imports.clear();
  PatrolFiles(state);
  EXPECT_TRUE(imports.empty());
  fs::last_write_time(p, fs::last_write_time(p) + std::chrono::hours(1));
  PatrolFiles(state);
  EXPECT_EQ(imports.size(), 2u);
  EXPECT_EQ(App().lastModifiedList.Count(), 1u);
}

// A clipping log title makes its own document under its own name. Before, it
// was quick-installed: named after the title its keywords picked or the first
// title ("Memo" here), whose document it replaced.
TEST_F(FilePatrolTest, AClippingLogIsTheDocumentOfItsOwnTitle) {
  Stages().ImportTerminalLogs = &ImportTerminalLogs;
  AddRow("Page", "F", File("page.txt", "page text\r\n"));
  AddRow("Clip", "FNC", File("clip.log", "  1.  12/01 10:00 headline\r\narticle text\r\n"));
  PatrolFiles(state);
  ASSERT_TRUE(fs::exists(fx.PdbPath("Clip")));
  const std::string clip = ReadFile(fx.Path("TaroU/Clip.txt"));
  EXPECT_EQ(clip.rfind("Clip\r\n", 0), 0u) << clip;
  EXPECT_NE(clip.find("NIFTY CLIPPING\r\n  1.  12/01 10:00 headline\r\narticle text"), std::string::npos) << clip;
  EXPECT_FALSE(fs::exists(fx.PdbPath("Memo")));
  EXPECT_NE(ReadFile(fx.Path("TaroU/Page.txt")).find("page text"), std::string::npos);
  EXPECT_EQ(StandInDocListRows().size(), 2u);
}

TEST_F(FilePatrolTest, ByHandAnErrorAlsoShowsItsMessage) {
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("日付マクロが正しくありません");
  AddRow("BadMacro", "FN", fx.Path("log&DD-x&.txt"));
  AddRow("Good", "FN", File("good.log"));
  PatrolFiles(state, true);
  EXPECT_EQ(imports.size(), 1u);
}

TEST_F(FilePatrolTest, CancelStopsBeforeTheNextRow) {
  AddRow("One", "FN", File("1.log"));
  AddRow("Two", "FN", File("2.log"));
  Stages().ImportTerminalLogs = [this](int, const std::string&, const std::string& title) {
    imports.push_back(title);
    patrolCancelled = true;
    return true;
  };
  EXPECT_TRUE(PatrolFiles(state));
  EXPECT_EQ(imports, std::vector<std::string>{"One"});
  EXPECT_EQ(StatusText(), J("File巡回終了"));
}

// Forum logs share one install date, and so do CMN logs. Each log of a
// patrol is filtered against the date the patrol began with: a log whose new
// messages are older than another log's newest keeps them. Before, the second
// log was filtered against the date the first had raised: it made "no
// messages" and its messages were passed over for good.
TEST(FilePatrolLogs, EachLogKeepsTheMessagesNewerThanTheDateThePatrolBeganWith) {
  using namespace logtest;
  LogImportFixture fx;
  AppState& a = App();
  a.ForumOption = a.INCMOption = "1\t0\t240\t2\t0\t";
  a.ForumInstallDate = a.INCMInstallDate = "2026/11/01 00:00:00";
  const auto forumLog = [](const std::string& subject, const std::string& date) {
    return Lines{"- FTEST MES(1) board -", Header5("00010", "ABC12345", "A", subject), ForumDateLine(date, "00000"),
                 "body"};
  };
  fx.Write("late.log", forumLog("late news", "26/12/05 10:00"));
  fx.Write("early.log", forumLog("early news", "26/12/02 10:00"));
  fx.Write("late.cmt", {"#T:Board", "S:1,*,2026/12/05,10:00:00", "T:late note", "M:one", "."});
  fx.Write("early.cmt", {"#T:Board", "S:1,*,2026/12/02,10:00:00", "T:early note", "M:two", "."});
  Stages() = {};
  Stages().ImportTerminalLogs = &ImportTerminalLogs;
  Stages().ImportCmnLogs = &ImportCmnLogs;
  PatrolState state;
  state.todayWeekday = 2;
  for (const auto& [name, kind, file] : {std::tuple{"Late", "FN", "late.log"}, {"Early", "FN", "early.log"},
                                         {"LateCmn", "FC", "late.cmt"}, {"EarlyCmn", "FC", "early.cmt"}}) {
    a.SeikeiList.Add(MakeTitle(name, {{30, kind}, {31, platform::Utf8ToSjis(fx.Path(file))}}));
    state.fileTitleIndexList.Add(std::to_string(a.SeikeiList.Count() - 1));
    state.fileTitleList.Add(name);
    state.fileWeekdayList.Add("1\t1\t1\t1\t1\t1\t1");
    state.fileChecked.push_back(true);
  }
  PatrolFiles(state);
  Stages() = {};

  ASSERT_EQ(fx.installs.size(), 4u);
  for (const auto& [i, text] : {std::pair{0, "late news"}, {1, "early news"}, {2, "late note"}, {3, "early note"}})
    EXPECT_NE(fx.installs[i].text.find(text), std::string::npos) << fx.installs[i].text;
  EXPECT_EQ(a.ForumInstallDate, "2026/12/05 10:00:00");
  EXPECT_EQ(a.INCMInstallDate, "2026/12/05 10:00:00");
}

// A CMN log that is there but cannot be read is an error of its row, as a
// forum log is: no document, a line in ErrLog.txt, and with only changed
// files it is taken once it can be read. Before, it made a document "メッセージ
// はありません。" and counted as seen until it changed.
TEST(FilePatrolLogs, ACmnLogThatCannotBeReadIsNamedAndTakenLater) {
  LogImportFixture fx;
  AppState& a = App();
  a.INCMOption = "1\t0\t240\t2\t0\t";
  const std::string log = fx.Path("board.cmt");
  fs::create_symlink("/proc/self/mem", log);  // a regular file no read succeeds on
  Stages() = {};
  Stages().ImportCmnLogs = &ImportCmnLogs;
  PatrolState state;
  state.fileOnlyUpdated = true;
  state.todayWeekday = 2;
  a.SeikeiList.Add(MakeTitle("Board", {{30, "FC"}, {31, platform::Utf8ToSjis(log)}}));
  state.fileTitleIndexList.Add(std::to_string(a.SeikeiList.Count() - 1));
  state.fileTitleList.Add("Board");
  state.fileWeekdayList.Add("1\t1\t1\t1\t1\t1\t1");
  state.fileChecked.push_back(true);
  PatrolFiles(state);
  EXPECT_TRUE(fx.installs.empty());
  EXPECT_NE(ReadFile(fx.Path("ErrLog.txt")).find(platform::Utf8ToSjis(log) + J("を読み込めません。")),
            std::string::npos);
  EXPECT_FALSE(a.useCmnLogProfile);

  fs::remove(log);
  fx.Write("board.cmt", {"#T:Board", "S:1,*,2026/12/05,10:00:00", "T:a note", "M:one", "."});
  PatrolFiles(state);
  Stages() = {};
  ASSERT_EQ(fx.installs.size(), 1u);
  EXPECT_NE(fx.installs[0].text.find("a note"), std::string::npos);
}

// The same for a clipping log: one that is there but cannot be read is an
// error of its row and is taken once it can be read. Before, it passed as a
// log without articles: no document and not a word.
TEST(FilePatrolLogs, AClippingLogThatCannotBeReadIsNamedAndTakenLater) {
  LogImportFixture fx;
  AppState& a = App();
  const std::string log = fx.Path("clip.log");
  fs::create_symlink("/proc/self/mem", log);  // a regular file no read succeeds on
  Stages() = {};
  Stages().ImportTerminalLogs = &ImportTerminalLogs;
  PatrolState state;
  state.fileOnlyUpdated = true;
  state.todayWeekday = 2;
  a.SeikeiList.Add(MakeTitle("Clip", {{30, "FNC"}, {31, platform::Utf8ToSjis(log)}}));
  state.fileTitleIndexList.Add(std::to_string(a.SeikeiList.Count() - 1));
  state.fileTitleList.Add("Clip");
  state.fileWeekdayList.Add("1\t1\t1\t1\t1\t1\t1");
  state.fileChecked.push_back(true);
  PatrolFiles(state);
  EXPECT_TRUE(fx.installs.empty());
  const std::string errors = ReadFile(fx.Path("ErrLog.txt"));
  EXPECT_NE(errors.find(platform::Utf8ToSjis(log) + J("を読み込めません。")), std::string::npos);

  // A log without an article is no error.
  fs::remove(log);
  fx.Write("clip.log", {"no article here"});
  PatrolFiles(state);
  EXPECT_TRUE(fx.installs.empty());
  EXPECT_EQ(ReadFile(fx.Path("ErrLog.txt")), errors);

  fx.Write("clip.log", {"  1.  12/01 10:00 headline", "article text"});
  PatrolFiles(state);
  Stages() = {};
  ASSERT_EQ(fx.installs.size(), 1u);
  EXPECT_NE(fx.installs[0].text.find("article text"), std::string::npos);
}

}  // namespace
