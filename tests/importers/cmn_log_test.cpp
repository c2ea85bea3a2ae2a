#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/Helpers.h"
#include "docbuild/InstallPipeline.h"
#include "html/HtmlToText.h"
#include "importers/ClippingLog.h"
#include "importers/CmnLog.h"
#include "importers/LogImport.h"
#include "importers/TerminalLog.h"
#include "platform/Codec.h"
#include "tests/importers/LogImportFixture.h"
#include "tests/support/ScriptedDialogs.h"

using logtest::S;
using testing_support::ScriptedDialogs;
using testing_support::WriteFile;

namespace {

using Lines = std::vector<std::string>;

const char kCmt[] =
    "#T:CMN Board\r\n"
    "S:10,*,2026/12/01,10:00:00\r\n"
    "T:First\r\n"
    "N:Taro\r\n"
    "M:body <b>one</b><br>\r\n"
    "line two\r\n"
    ".\r\n"
    "S:0,*,2026/12/01,09:00:00\r\n"
    "T:Skipped\r\n"
    "M:skipped body\r\n"
    ".\r\n"
    "S:11,10,2026/12/02,11:00:00\r\n"
    "N:Hanako\r\n"
    "T:Reply\r\n"
    "M:reply\r\n"
    ".\r\n";

const std::string kCdt = std::string(
    "Date: 2026/12/01 08:00:00\r\n"
    "X-BBS-Read-Title: Export Board\r\n"
    "From: Taro\r\n"
    "Subject: Hello\r\n"
    "X-Number: 5\r\n"
    "X-Reply-Number: 3\r\n"
    "\r\n"
    "body\r\n"
    ".\r\n"
    "Date: 2026/12/02 10:00:00\r\n"
    "From: Ghost\r\n"
    "Subject: no number\r\n"
    "\r\n"
    "ghost body\r\n"
    ".\r\n"
    "Date: 2026/12/03 10:00:00\r\n"
    "Subject: Third\r\n"
    "X-Number: 7\r\n"
    "\r\n"
    "seven\r\n"
    ".\r\n");

std::string Cdb() {
  std::string b(16, '\x01');
  b += std::string("CDB Board") + '\0';
  b += "MESDate: 2026/12/01 10:00:00\r\nFrom: A\r\nSubject: S1\r\nX-Number: 1\r\n\r\nline<br>\r\n.\r\n<br>No=3\r\n.\r\n";
  b += '\0';
  b += "MESDate: 2026/12/02 10:00:00\r\nFrom: B\r\nSubject: S2\r\nX-Number: 2\r\nX-Reply-Number: 1\r\n\r\ntwo\r\n.\r\n";
  b += '\0';
  return b;
}

TEST(CmnLog, RecordListsOfTheThreeFormats) {
  LogImportFixture fx;
  ReadCmtText(kCmt);
  EXPECT_EQ(App().BBSLogList.Lines(),
            (Lines{"#Title=CMN Board", "No=10", "PNo=0", "Date=2026/12/01 10:00:00", "Title=First", "Name=Taro", "",
                   "body one", "line two", ".", "No=11", "PNo=10", "Date=2026/12/02 11:00:00", "Name=Hanako",
                   "Title=Reply", "", "reply", "."}));

  ReadCdtBytes(kCdt, "");
  EXPECT_EQ(App().BBSLogList.Lines(),
            (Lines{"#Title=Export Board", "No=5", "PNo=3", "Title=Hello", "Ref=", "Name=Taro",
                   "Date=2026/12/01 08:00:00", "", "body", ".", "No=7", "PNo=0", "Title=Third", "Ref=", "Name=",
                   "Date=2026/12/03 10:00:00", "", "seven", "."}));
  ReadCdtBytes(kCdt, "Given");
  EXPECT_EQ(App().BBSLogList[0], "#Title=Given");

  ReadCdbBytes(Cdb(), "");
  EXPECT_EQ(App().BBSLogList.Lines(),
            (Lines{"#Title=CDB Board", "No=1", "PNo=0", "Title=S1", "Ref=", "Name=A", "Date=2026/12/01 10:00:00", "",
                   "line", "..", "No=3", ".", "No=2", "PNo=1", "Title=S2", "Ref=", "Name=B",
                   "Date=2026/12/02 10:00:00", "", "two", "."}));
}

// An export saved again by an editor, with other line ends or in another
// code, gives the records of the Shift_JIS CR LF file, as a .cmt log does.
TEST(CmnLog, ExportFilesWithOtherLineEndsOrCodesGiveTheSameRecords) {
  LogImportFixture fx;
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  };
  const std::string utf8 = replaced(replaced(kCdt, "body", "本文です"), "Hello", "表示");
  const std::string sjis = platform::Utf8ToSjis(utf8);
  WriteFile(fx.Path("sjis.cdt"), sjis);
  ASSERT_TRUE(ReadCdtExport(fx.Path("sjis.cdt"), ""));
  const Lines expected = App().BBSLogList.Lines();
  ASSERT_EQ(expected[3], S("Title=表示"));
  ASSERT_EQ(expected[8], S("本文です"));
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"lf", replaced(sjis, "\r\n", "\n")},
      {"cr", replaced(sjis, "\r\n", "\r")},
      {"mixed", replaced(sjis, ".\r\nDate", ".\nDate")},
      {"utf8", utf8},
      {"utf8 lf", replaced(utf8, "\r\n", "\n")},
      {"utf8 with a byte order mark", "\xEF\xBB\xBF" + utf8},
      {"euc-jp", platform::ConvertEncoding(sjis, "CP932", "EUC-JP")},
  };
  for (const auto& f : files) {
    WriteFile(fx.Path("x.cdt"), f.bytes);
    ASSERT_TRUE(ReadCdtExport(fx.Path("x.cdt"), "")) << f.name;
    EXPECT_EQ(App().BBSLogList.Lines(), expected) << f.name;
  }
}

TEST(CmnLog, FilesFromTheDialogAreThreadLogsAndBodyLinesComeOutWhole) {
  LogImportFixture fx;
  AppState& a = App();
  a.lastUserNameL = "Taro";
  WriteFile(fx.Path("board.cdb"), Cdb());
  WriteFile(fx.Path("LOG.CDT"), kCdt);
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("board.cdb"), fx.Path("LOG.CDT")});
    N30Click();
  }
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_EQ(fx.installs[0].mode, 5);
  EXPECT_EQ(fx.installs[0].importTitle, "board");
  EXPECT_NE(fx.installs[0].text.find("\r\nline\r\n.\r\nNo=3\r\n"), std::string::npos);
  EXPECT_EQ(fx.installs[1].importTitle, "LOG");
  EXPECT_NE(fx.installs[1].text.find("7. Third"), std::string::npos);
  EXPECT_EQ(StatusText(), S("Taroへｲﾝｽﾄｰﾙ終了(ﾛｸﾞ数=2)"));
  EXPECT_EQ(a.INCMLogFolder, fx.work.path() + "/");
  EXPECT_EQ(a.INCMLogFolder1, fx.work.path() + "/");
  EXPECT_EQ(a.INCMInstallDate, "2026/12/03 10:00:00");
  EXPECT_EQ(LogOpenDialog().title, S("CMN(Web巡回)ｴｸｽﾎﾟｰﾄﾌｧｲﾙ 速攻ｲﾝｽﾄｰﾙ(複数選択可能)"));
  EXPECT_FALSE(a.useNiftyLogProfile);
}

// The folder of the last log is a setting of the Shift_JIS settings file: a
// folder "ログ" was kept as its name on disk (UTF-8) and the settings file
// then held a line in another code. It is kept in Shift_JIS, and the next
// dialog starts in it; a name on disk kept before is still a start folder.
TEST(CmnLog, TheLastLogFolderIsKeptInShiftJisAndTheNextDialogStartsThere) {
  LogImportFixture fx;
  AppState& a = App();
  std::filesystem::create_directories(fx.Path("ログ"));
  WriteFile(fx.Path("ログ/LOG.CDT"), kCdt);
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("ログ/LOG.CDT")});
    N30Click();
  }
  EXPECT_EQ(a.INCMLogFolder1, platform::Utf8ToSjis(fx.Path("ログ/")));
  for (const std::string& kept : {a.INCMLogFolder1, fx.Path("ログ/")}) {
    a.INCMLogFolder1 = kept;
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({});
    N30Click();
    EXPECT_EQ(LogOpenDialog().initialDir, fx.Path("ログ/"));
  }
}

// An export or thread log names its board after its file. Logs kept from
// Windows come unpacked with names in Shift_JIS bytes, and logs copied from
// a Mac with their voiced kana taken apart: both name the board as the file
// shows it, not with question marks or lost characters.
TEST(CmnLog, ABoardIsNamedAfterItsFileWhateverCodeTheNameIsIn) {
  LogImportFixture fx;
  const std::string sjisName = fx.Path("\x95\x5C\x8E\xA6\x83\x5C.cdb");  // 表示ソ
  const std::string macName = fx.Path("\xE3\x82\xAB\xE3\x82\x99\xE3\x82\xA4\xE3\x83\x88\xE3\x82\x99.cdt");  // ガイド
  WriteFile(sjisName, Cdb());
  WriteFile(macName, kCdt);
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({sjisName, macName});
    N30Click();
  }
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_EQ(fx.installs[0].importTitle, S("表示ソ"));
  EXPECT_EQ(fx.installs[1].importTitle, S("ガイド"));
}

TEST(CmnLog, EveryFileOfARunIsFilteredByTheDateTheRunBeganWith) {
  LogImportFixture fx;
  AppState& a = App();
  a.INCMOption = "1\t0\t240\t2\t1\t";
  a.INCMInstallDate = "2026/11/01 00:00:00";
  a.tNewestForumDateTime = platform::EncodeDate(2030, 1, 1);  // left by another import
  WriteFile(fx.Path("late.cdt"), kCdt);  // newest 12/03
  WriteFile(fx.Path("early.cmt"), kCmt);  // 12/01 and 12/02
  WriteFile(fx.Path("notes.txt"), kCmt);
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("late.cdt"), fx.Path("early.cmt"), fx.Path("notes.txt")});
  EXPECT_FALSE(ImportCmnLogs("", ""));
  ASSERT_EQ(fx.installs.size(), 2u);  // the .txt is not read and, by item 5, makes nothing
  EXPECT_NE(fx.installs[1].text.find("11. Reply"), std::string::npos);
  EXPECT_EQ(a.INCMInstallDate, "2026/12/03 10:00:00");
  EXPECT_EQ(StatusText(), S("notes.txtを読み込み中・・・・"));
}

// The logs of one board, a file a day, are documents of the board's name
// with the date stamp after it. Made in the same second, each took the name
// of the one before and replaced it.
TEST(CmnLog, LogsOfOneBoardChosenTogetherAreDocumentsOfTheirOwn) {
  LogImportFixture fx;
  fx.MakeDocuments();
  WriteFile(fx.Path("1201.cmt"), "#T:Board\r\nS:1,*,2026/12/01,10:00:00\r\nT:first day\r\nM:one\r\n.\r\n");
  WriteFile(fx.Path("1202.cmt"), "#T:Board\r\nS:2,*,2026/12/02,10:00:00\r\nT:second day\r\nM:two\r\n.\r\n");
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("1201.cmt"), fx.Path("1202.cmt")});
  EXPECT_TRUE(ImportCmnLogs("", ""));
  const std::vector<std::string> texts = fx.DocumentTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("first day"), std::string::npos);
  EXPECT_NE(texts[1].find("second day"), std::string::npos);
}

// With the TTY-style log on, the logs of one name chosen together (the file
// name up to its first ".") write one .LOG file that holds the messages of
// each; a later import replaces it.
TEST(CmnLog, LogsOfOneNameChosenTogetherShareTheirMessageLogFile) {
  LogImportFixture fx;
  AppState& a = App();
  a.INCMOption = "0\t0\t240\t2\t1\t";
  const std::string folder = fx.Path("tty");
  std::filesystem::create_directories(folder);
  a.NifWebOption = "0\t1\t240\t0\t1\t" + folder + "\t";
  WriteFile(fx.Path("Board.1201.cmt"), "#T:Board\r\nS:1,*,2026/12/01,10:00:00\r\nT:first day\r\nM:one\r\n.\r\n");
  WriteFile(fx.Path("Board.1202.cmt"), "#T:Board\r\nS:2,*,2026/12/02,10:00:00\r\nT:second day\r\nM:two\r\n.\r\n");
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("Board.1201.cmt"), fx.Path("Board.1202.cmt")});
    EXPECT_TRUE(ImportCmnLogs("", ""));
  }
  std::string log = testing_support::ReadFile(folder + "/Board.LOG");
  EXPECT_NE(log.find("first day"), std::string::npos) << log;
  EXPECT_NE(log.find("second day"), std::string::npos) << log;
  EXPECT_LT(log.find("first day"), log.find("second day"));

  // Each alone: the file of a run of its own; together the second is added
  // to the first byte for byte.
  std::string alone;
  for (const char* file : {"Board.1201.cmt", "Board.1202.cmt"}) {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path(file)});
    EXPECT_TRUE(ImportCmnLogs("", ""));
    alone += testing_support::ReadFile(folder + "/Board.LOG");
  }
  EXPECT_EQ(log, alone);
  log = testing_support::ReadFile(folder + "/Board.LOG");
  EXPECT_EQ(log.find("first day"), std::string::npos) << log;
  EXPECT_NE(log.find("second day"), std::string::npos) << log;
}

TEST(CmnLog, GivenPathRouteReadsEveryKindAndAFileNotReadHasItsOwnTitle) {
  LogImportFixture fx;
  WriteFile(fx.Path("LOG.CDT"), kCdt);
  WriteFile(fx.Path("x.dat"), kCdt);
  EXPECT_TRUE(ImportCmnLogs(fx.Path("LOG.CDT"), "Patrol title"));
  ASSERT_EQ(fx.installs.size(), 1u);
  EXPECT_EQ(fx.installs[0].importTitle, "Patrol title");
  EXPECT_FALSE(ImportCmnLogs(fx.Path("x.dat"), "Other"));
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_EQ(fx.installs[1].importTitle, "Other");
  EXPECT_EQ(fx.installs[1].text, S("メッセージはありません。"));
  EXPECT_FALSE(ImportCmnLogs(fx.Path("missing.cdb"), "M"));
  EXPECT_EQ(fx.installs.size(), 2u);
  // A symbolic link to a log is that log.
  std::filesystem::create_symlink(fx.Path("LOG.CDT"), fx.Path("link.cdt"));
  EXPECT_TRUE(ImportCmnLogs(fx.Path("link.cdt"), "Linked"));
  ASSERT_EQ(fx.installs.size(), 3u);
  EXPECT_EQ(fx.installs[2].importTitle, "Linked");
}

// The install date moves with a document made or listed; a build that wrote
// nothing (a full disk, a .pdb that could not be made) leaves it, so the same
// messages come again at the next import, and no end of install is shown.
TEST(CmnLog, InstallDateMovesOnlyWithADocumentMade) {
  struct Case {
    const char* what;
    int result;
    bool listed;
    bool made;  // false: the build reports a failure
  } cases[] = {
      {"made", 1, true, true},
      {"listed without a .pdb", 0, true, true},
      {"nothing written", 0, false, false},
  };
  for (const Case& c : cases) {
    LogImportFixture fx;
    AppState& a = App();
    a.lastUserNameL = "Taro";
    a.INCMInstallDate = "2026/11/01 00:00:00";
    WriteFile(fx.Path("LOG.CDT"), kCdt);
    int calls = 0;
    LogInstallHook() = [&](int) {
      ++calls;
      if (c.listed) a.docNameList.Add("LOG");
      if (!c.made) CountFailedInstall();
      return c.result;
    };
    ShowStatus(S("LOG.CDTを作成できませんでした。"));
    EXPECT_EQ(ImportCmnLogs(fx.Path("LOG.CDT"), "LOG"), c.made) << c.what;
    EXPECT_EQ(calls, 1) << c.what;
    EXPECT_EQ(a.INCMInstallDate, c.made ? "2026/12/03 10:00:00" : "2026/11/01 00:00:00") << c.what;
    EXPECT_EQ(StatusText() == S("Taroへｲﾝｽﾄｰﾙ終了(ﾛｸﾞ数=1)"), c.made) << c.what;
  }
}

// Of two files, the first not made: the count is the second's, and the date
// stays where the import began, so the first file's older messages come again.
TEST(CmnLog, AFileNotMadeIsNotCounted) {
  LogImportFixture fx;
  AppState& a = App();
  a.lastUserNameL = "Taro";
  a.INCMInstallDate = "2026/11/01 00:00:00";
  WriteFile(fx.Path("late.cdt"), kCdt);   // newest 12/03
  WriteFile(fx.Path("early.cmt"), kCmt);  // newest 12/02
  int calls = 0;
  LogInstallHook() = [&](int) {
    if (++calls > 1) return 1;
    CountFailedInstall();
    return 0;
  };
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("late.cdt"), fx.Path("early.cmt")});
  EXPECT_TRUE(ImportCmnLogs("", ""));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(StatusText(), S("Taroへｲﾝｽﾄｰﾙ終了(ﾛｸﾞ数=1)"));
  EXPECT_EQ(a.INCMInstallDate, "2026/11/01 00:00:00");
}

// A chosen log that cannot be read (removed since, or a folder of that name)
// is named in a message and makes nothing; before, it made a document of "no
// new messages" under the board's name, which replaced the board's document.
// A file of another kind still takes the no-message branch.
TEST(CmnLog, AChosenLogThatCannotBeReadIsNamedAndMakesNothing) {
  LogImportFixture fx;
  AppState& a = App();
  a.lastUserNameL = "Taro";
  a.INCMInstallDate = "2026/11/01 00:00:00";
  WriteFile(fx.Path("board.cmt"), kCmt);
  WriteFile(fx.Path("notes.txt"), kCmt);
  std::filesystem::create_directory(fx.Path("folder.cdb"));
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("board.cmt"), fx.Path("gone.cdt"), fx.Path("folder.cdb"), fx.Path("notes.txt")})
      .ExpectMessage("gone.cdtが読めません")
      .ExpectMessage("folder.cdbが読めません");
  EXPECT_FALSE(ImportCmnLogs("", ""));
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_EQ(fx.installs[0].importTitle, "CMN Board");
  EXPECT_NE(fx.installs[0].text.find("11. Reply"), std::string::npos);
  EXPECT_EQ(fx.installs[1].importTitle, "notes");
  EXPECT_EQ(fx.installs[1].text, S("メッセージはありません。"));
  EXPECT_EQ(a.INCMInstallDate, "2026/12/02 11:00:00");
}

// With "no document when nothing is new", a CMN log without new messages
// makes no document; the next document built, a quick install here, is made
// by its own title's rules, not those of the CMN log profile.
TEST(CmnLog, ALogWithNothingNewLeavesTheNextBuildItsOwnTitle) {
  for (const bool dialog : {false, true}) {
    LogImportFixture fx;
    fx.MakeDocuments();
    AppState& a = App();
    a.INCMOption = "1\t0\t240\t2\t1\t";
    a.INCMInstallDate = "2026/12/10 00:00:00";
    WriteFile(fx.Path("board.cmt"), kCmt);
    if (dialog) {
      ScriptedDialogs dialogs;
      dialogs.ExpectOpen({fx.Path("board.cmt")});
      EXPECT_FALSE(ImportCmnLogs("", ""));
    } else {
      EXPECT_FALSE(ImportCmnLogs(fx.Path("board.cmt"), "Board"));
    }
    EXPECT_TRUE(fx.DocumentTexts().empty());
    SetEditorText("memo text\r\n");
    InstallDocument(3);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(fx.Path("USER"))) names.push_back(e.path().filename());
    ASSERT_EQ(names.size(), 1u) << dialog;
    EXPECT_EQ(names[0].rfind("Memo", 0), 0u) << names[0] << " " << dialog;
  }
}

// ---- clipping logs ----

std::string ClipDate(const std::string& date, const std::string& title) { return "  1.  " + date + " " + title; }

TEST(ClippingLog, ArticlesUnderOneHeadingWithoutPrompts) {
  EXPECT_TRUE(IsClippingDateLine(ClipDate("12/01 10:20", "x")));
  for (const char* bad : {"  1.  12-01 10:20", "  1.  12/01 10.20", "  1.  1x/01 10:20", "  1.  12/01 10:2"})
    EXPECT_FALSE(IsClippingDateLine(bad)) << bad;

  LogImportFixture fx;
  fx.Write("clip.log", {"login screen", ClipDate("12/01 10:00", "list a"), ClipDate("12/01 10:05", "list b"),
                        ClipDate("12/01 10:10", "article"), "text 1", "text 2", "next>", "between",
                        ClipDate("12/02 09:00", "second"), "more text", S("＞"), "tail",
                        ClipDate("12/03 09:00", "last"), "to the end"});
  fx.Write("other.log", {ClipDate("12/04 09:00", "other"), "x", "more>"});
  fx.Write("none.log", {"no article"});
  std::filesystem::create_symlink("/proc/self/mem", fx.Path("locked.log"));  // a file no read succeeds on
  ScriptedDialogs dialogs;
  // A chosen log that is missing or cannot be read is named, as a chosen
  // terminal log is; one without an article is not.
  dialogs
      .ExpectOpen({fx.Path("gone.log"), fx.Path("locked.log"), fx.Path("clip.log"), fx.Path("other.log"),
                   fx.Path("none.log")})
      .ExpectMessage("gone.logが読めません")
      .ExpectMessage("locked.logが読めません");
  EXPECT_FALSE(ImportTerminalLogs(4, "", ""));
  EXPECT_EQ(dialogs.remaining(), 0u);
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_EQ(fx.installs[0].mode, 0);
  EXPECT_EQ(fx.installs[0].text, "NIFTY CLIPPING\r\n" + ClipDate("12/01 10:10", "article") +
                                     "\r\ntext 1\r\ntext 2\r\n" + ClipDate("12/02 09:00", "second") +
                                     "\r\nmore text\r\n" + ClipDate("12/03 09:00", "last") + "\r\nto the end\r\n");
  EXPECT_EQ(fx.installs[1].text, "NIFTY CLIPPING\r\n" + ClipDate("12/04 09:00", "other") + "\r\nx\r\n");
  EXPECT_EQ(StatusText(), S("none.logを読み込み中・・・・"));  // the last file had no article

  EXPECT_TRUE(ImportTerminalLogs(4, fx.Path("other.log"), ""));
  EXPECT_EQ(StatusText(), S("へｲﾝｽﾄｰﾙ終了"));
}

// Every clipping log is a document of one name with the date stamp after it.
// Made in the same second, each took the name of the one before and replaced
// it.
TEST(ClippingLog, EachChosenLogIsADocumentOfItsOwn) {
  LogImportFixture fx;
  fx.MakeDocuments();
  for (const char* name : {"a", "b", "c"})
    fx.Write(std::string(name) + ".log", {ClipDate("12/01 10:00", std::string("article ") + name), "x"});
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("a.log"), fx.Path("b.log"), fx.Path("c.log")});
  EXPECT_TRUE(ImportTerminalLogs(4, "", ""));
  const std::vector<std::string> texts = fx.DocumentTexts();
  std::string all;
  for (const std::string& text : texts) all += text;
  EXPECT_EQ(texts.size(), 3u);
  for (const char* name : {"a", "b", "c"})
    EXPECT_NE(all.find(std::string("article ") + name), std::string::npos) << name;
}

}  // namespace

namespace {

TEST(ClippingLog, LogsSavedInUtf8AreReadAsShiftJis) {
  LogImportFixture fx;
  WriteFile(fx.Path("clip.log"), "  1.  12/01 10:00 記事の題\r\n本文です\r\n");
  WriteFile(fx.Path("utf8.cmt"), "#T:掲示板\r\nS:1,*,2026/12/01,10:00:00\r\nT:題\r\nM:本文\r\n.\r\n");
  EXPECT_TRUE(ImportTerminalLogs(4, fx.Path("clip.log"), ""));
  EXPECT_TRUE(ImportCmnLogs(fx.Path("utf8.cmt"), "t"));
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_EQ(fx.installs[0].text, "NIFTY CLIPPING\r\n" + S("  1.  12/01 10:00 記事の題\r\n本文です\r\n"));
  EXPECT_NE(fx.installs[1].text.find(S("本文")), std::string::npos);
  EXPECT_EQ(fx.installs[1].importTitle, S("掲示板"));
}

}  // namespace

namespace {

// A CMN log imported again under "since the last install": the messages of
// the stored date that were made before are not made again, and another of
// that date is.
TEST(CmnLog, ALogImportedAgainMakesEachMessageOnce) {
  LogImportFixture fx;
  App().INCMOption = "1\t0\t240\t2\t1\t";
  const std::string alpha = "S:1,*,2026/12/01,10:00:00\r\nT:alpha\r\nM:a\r\n.\r\n";
  const std::string bravo = "S:2,1,2026/12/01,10:00:00\r\nT:bravo\r\nM:b\r\n.\r\n";
  const std::string charlie = "S:3,*,2026/12/01,10:05:00\r\nT:charlie\r\nM:c\r\n.\r\n";
  struct Step {
    std::string messages;
    std::vector<const char*> made;
  } steps[] = {
      {alpha, {"alpha"}}, {alpha, {}}, {alpha + bravo, {"bravo"}}, {alpha + bravo, {}},
      {alpha + bravo + charlie, {"charlie"}}, {alpha + bravo + charlie, {}},
  };
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    fx.installs.clear();
    WriteFile(fx.Path("board.cmt"), "#T:Board\r\n" + steps[k].messages);
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("board.cmt")});
    ImportCmnLogs("", "");
    if (steps[k].made.empty()) {
      EXPECT_TRUE(fx.installs.empty()) << "step " << k << ": " << fx.installs[0].text;
      continue;
    }
    ASSERT_EQ(fx.installs.size(), 1u) << "step " << k;
    for (const char* subject : {"alpha", "bravo", "charlie"}) {
      const bool wanted = std::find(steps[k].made.begin(), steps[k].made.end(), std::string(subject)) !=
                          steps[k].made.end();
      EXPECT_EQ(fx.installs[0].text.find(subject) != std::string::npos, wanted)
          << "step " << k << ": " << subject << "\n" << fx.installs[0].text;
    }
  }
}

}  // namespace
