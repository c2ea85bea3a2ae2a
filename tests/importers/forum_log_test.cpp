#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "boards/Messages.h"
#include "core/Helpers.h"
#include "importers/ForumLogSections.h"
#include "importers/TerminalLog.h"
#include "tests/importers/LogImportFixture.h"
#include "tests/support/ScriptedDialogs.h"

using logtest::ForumDateLine;
using logtest::Header3;
using logtest::Header5;
using logtest::S;

namespace {

using logtest::Lines;
using logtest::operator+;

TEST(ForumLog, RecordsFromHeadersAndDateLines) {
  LogImportFixture fx;
  const std::string kanjiName = S("山田太郎");
  const Lines section = {S("ＴＥＳＴ会議室"),
                         "- FTEST MES(1) board -",
                         Header5("00123", "ABC12345", "Taro", "Hello there"),
                         ForumDateLine("26/12/01 10:20", "00120"),
                         "body 1",
                         ".",
                         Header3("045", "XYZ00001", kanjiName, "Short"),
                         ForumDateLine("26/12/02 11:00", "no"),
                         "No=3",
                         Header5("00124", "ABC12345", "Taro", "Last")};
  ASSERT_TRUE(BuildBbsLogList(section));
  const Lines expected = {"#Title=" + S("ＴＥＳＴ会議室"),
                          "No=123", "PNo=120", "Title=Hello there", "Ref=", "Name=ABC12345Taro" + std::string(14, ' '),
                          "Date=26/12/01 10:20", "", "body 1", "..", ".",
                          "No=45", "PNo=0", "Title=Short", "Ref=", "Name=Z00001" + kanjiName + std::string(12, ' '),
                          "Date=26/12/02 11:00", "", "No=3", ".",
                          "No=124", "PNo=0", "Title=Last", "Ref=", "Name=ABC12345Taro" + std::string(14, ' '),
                          "Date=", "", "."};
  EXPECT_EQ(App().BBSLogList.Lines(), expected);
  EXPECT_TRUE(App().useNiftyLogProfile);

  EXPECT_FALSE(BuildBbsLogList(std::string_view("title\r\nno header\r\n")));
  EXPECT_EQ(App().BBSLogList.Lines(), (Lines{"#Title=title", "."}));
}

TEST(ForumLog, NamesAndSubjectsKeepWholeCharacters) {
  LogImportFixture fx;
  // A double-byte character across columns 39 and 40, where the subject
  // begins, and one across the end of a long subject.
  const std::string header = "00001/00999 ABC12345" + std::string(18, 'n') + S("漢") + S("字") + std::string(196, 'x') +
                             S("漢") + "tail";
  ASSERT_TRUE(BuildBbsLogList(Lines{"t", header, ForumDateLine("26/12/01 10:20", "")}));
  EXPECT_EQ(App().BBSLogList[5], "Name=ABC12345" + std::string(18, 'n'));
  EXPECT_EQ(App().BBSLogList[3], "Title=" + S("字") + std::string(196, 'x'));
  const std::string cutName = "00002/00999 ABC12345" + std::string(17, 'n') + S("漢") + " subject";
  ASSERT_TRUE(BuildBbsLogList(Lines{"t", cutName}));
  EXPECT_EQ(App().BBSLogList[5], "Name=ABC12345" + std::string(17, 'n'));
}

TEST(ForumLog, CleanupTakesOutCommandsListingsAndRepeatedHeadings) {
  LogImportFixture fx;
  Lines lines = {"Login: NIFTY",
                 S("＞GO NEWMAIL"),
                 "- FTEST MES(1) board one -",
                 S("＞MES 1"),
                 " 1 listing line",
                 " 2 listing line",
                 S("＞REA"),
                 "- FTEST MES(1) board one - again",
                 "text",
                 S("＞SET ALL"),
                 "- FTEST MES(2) board two -",
                 "FORUM>GO FOTHER",
                 "rest",
                 S("＞LIB 3"),
                 "last line"};
  CleanForumSection(lines);
  EXPECT_EQ(lines, (Lines{"- FTEST MES(1) board one -", S("＞REA"), "text", "- FTEST MES(2) board two -",
                          "last line"}));
  EXPECT_EQ(App().importTitle, "FTEST MES(2) board two -");

  Lines tail = {"GO FTEST", S("＞MES")};
  CleanForumSection(tail);
  EXPECT_EQ(tail, (Lines{S("＞MES")}));  // the list's last line stays
}

TEST(ForumLog, CommandWordsInAMessageBodyTakeNoLaterMessageWithThem) {
  LogImportFixture fx;
  // A body line that begins like a command ("GO FPC" pointing a reader to
  // another forum) is no prompt: the messages after it stay.
  Lines lines = {"- FTEST MES(1) board -",
                 Header5("00010", "ABC12345", "A", "first"),
                 ForumDateLine("26/12/05 10:00", "00000"),
                 "GO FPC " + S("で聞いてください"),
                 Header5("00011", "ABC12345", "B", "second"),
                 ForumDateLine("26/12/05 11:00", "00010"),
                 "b2",
                 S("＞OFF")};
  CleanForumSection(lines);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], Header5("00011", "ABC12345", "B", "second"));
  EXPECT_EQ(lines[5], "b2");
  lines.insert(lines.begin(), "t");
  ASSERT_TRUE(BuildBbsLogList(lines));
  EXPECT_EQ(App().BBSLogList[9], "No=11");
}

TEST(ForumLog, AHeaderCutOffBeforeItsDateLineLeavesTheNextMessageWhole) {
  LogImportFixture fx;
  const Lines section = {"t", Header5("00010", "ABC12345", "A", "cut off"),
                         Header3("011", "XYZ00001", "B", "whole"), ForumDateLine("26/12/05 11:00", "010"), "b2"};
  ASSERT_TRUE(BuildBbsLogList(section));
  const Lines expected = {"#Title=t",
                          "No=10", "PNo=0", "Title=cut off", "Ref=", "Name=ABC12345A" + std::string(17, ' '),
                          "Date=", "", ".",
                          "No=11", "PNo=10", "Title=whole", "Ref=", "Name=Z00001B" + std::string(19, ' '),
                          "Date=26/12/05 11:00", "", "b2", "."};
  EXPECT_EQ(App().BBSLogList.Lines(), expected);
}

Lines Connection(const std::string& heading, const Lines& messages) {
  return Lines{"Login: NIFTY", "GO FTEST", "welcome", S("＞MES"), " 1 listing", S("＞REA"),
               "- FTEST MES(1) " + heading + " -"} +
         messages + Lines{S("＞OFF")};
}

const Lines kLog =
    Connection("one", {Header5("00010", "ABC12345", "A", "new in one"), ForumDateLine("26/12/05 10:00", "00000"),
                       "b1", Header5("00009", "ABC12345", "A", "old"), ForumDateLine("26/10/01 10:00", "*")}) +
    Connection("two", {Header5("00020", "ABC12345", "B", "older than one's newest"),
                       ForumDateLine("26/12/02 10:00", "00010"), "b2"});

TEST(ForumLog, EachConnectionIsOneDocumentFilteredByTheDateTheRunBeganWith) {
  LogImportFixture fx;
  AppState& a = App();
  a.ForumOption = "1\t0\t240\t2\t0\t";
  a.NiftyForumDate1 = "2026/11/01 00:00:00";
  a.lastUserNameL = "Taro";
  fx.Write("forum.log", kLog);
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("forum.log")});
    ASSERT_TRUE(RunTerminalCommand("F1"));
  }
  ASSERT_EQ(fx.installs.size(), 2u);
  for (const LogInstall& in : fx.installs) {
    EXPECT_EQ(in.mode, 2);
    EXPECT_EQ(in.importTitle, "forum");
  }
  EXPECT_NE(fx.installs[0].text.find("10. new in one"), std::string::npos);
  EXPECT_EQ(fx.installs[0].text.find("old"), std::string::npos);
  EXPECT_NE(fx.installs[1].text.find("20. older than one's newest"), std::string::npos);
  EXPECT_EQ(StatusText(), S("Taroへｲﾝｽﾄｰﾙ終了(ﾌｫｰﾗﾑﾛｸﾞ数=2)"));
  EXPECT_EQ(a.ForumInstallDate, "2026/12/05 10:00:00");
  EXPECT_EQ(a.NiftyForumDate1, "2026/12/05 10:00:00");
  EXPECT_EQ(a.NiftyTerm, "AirCraft");
  EXPECT_FALSE(a.useNiftyLogProfile);
}

// Every connection of a log is a document of the log's name with the date
// stamp of the log profile. Made in the same second, the second connection's
// document took the first one's name and replaced it: the import said two
// forum logs, and one was left.
TEST(ForumLog, TheConnectionsOfOneLogAreDocumentsOfTheirOwn) {
  LogImportFixture fx;
  fx.MakeDocuments();
  SetupAirCraftLog();
  fx.Write("forum.log", kLog);
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("forum.log")});
  ASSERT_TRUE(ImportTerminalLogs(2, "", ""));

  const std::vector<std::string> texts = fx.DocumentTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("9. old"), std::string::npos);
  EXPECT_NE(texts[0].find("10. new in one"), std::string::npos) << "the text after a line with the prompt";
  EXPECT_NE(texts[0].find("b1"), std::string::npos);
  EXPECT_NE(texts[1].find("older than one's newest"), std::string::npos);
  EXPECT_EQ(StatusText(), S("へｲﾝｽﾄｰﾙ終了(ﾌｫｰﾗﾑﾛｸﾞ数=2)"));
}

TEST(ForumLog, NothingNewMakesNoDocumentOrAMessageDocumentByItemFive) {
  for (const char* item5 : {"1", "0"}) {
    LogImportFixture fx;
    AppState& a = App();
    a.ForumOption = std::string("1\t0\t240\t2\t") + item5 + "\t";
    a.ForumInstallDate = "2026/12/03 00:00:00";
    SetupAirCraftLog();
    fx.Write("forum.log", kLog);
    testing_support::ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("forum.log")});
    EXPECT_TRUE(ImportTerminalLogs(2, "", "Board"));
    // Connection one has its newest message after the date; two has nothing new.
    ASSERT_EQ(fx.installs.size(), item5 == std::string("1") ? 1u : 2u);
    EXPECT_EQ(fx.installs[0].importTitle, "Board");
    if (fx.installs.size() == 2) {
      EXPECT_EQ(fx.installs[1].text, S("メッセージはありません。"));
    }
  }
}

TEST(ForumLog, GivenPathIsOneConnectionWhateverRanBefore) {
  LogImportFixture fx;
  App().ForumOption = "0\t0\t240\t2\t0\t";
  SetupAirCraftLog();
  fx.Write("forum.log", kLog);
  EXPECT_TRUE(ImportTerminalLogs(2, fx.Path("forum.log"), "Title"));
  ASSERT_EQ(fx.installs.size(), 1u);
  EXPECT_NE(fx.installs[0].text.find("20. older"), std::string::npos);
  EXPECT_NE(fx.installs[0].text.find("9. old"), std::string::npos);
  EXPECT_FALSE(ImportTerminalLogs(2, fx.Path("none.log"), "Title"));
  // A symbolic link to a log is that log.
  std::filesystem::create_symlink(fx.Path("forum.log"), fx.Path("link.log"));
  fx.installs.clear();
  EXPECT_TRUE(ImportTerminalLogs(2, fx.Path("link.log"), "Title"));
  EXPECT_EQ(fx.installs.size(), 1u);
}

}  // namespace

namespace {

TEST(ForumLog, DebugModeKeepsTheWorkLists) {
  LogImportFixture fx(/*debug=*/true);
  SetupAirCraftLog();
  fx.Write("forum.log", kLog);
  EXPECT_TRUE(ImportTerminalLogs(3, fx.Path("forum.log"), ""));
  for (const char* name : {"BBSLogList.txt", "editStrList.txt"})
    EXPECT_FALSE(testing_support::ReadFile(fx.Path(name)).empty()) << name;
  EXPECT_NE(testing_support::ReadFile(fx.Path("BBSLogList.txt")).find("No=20\r\n"), std::string::npos);
}

}  // namespace

namespace {

// A board heading read in the middle of a connection (a second board, or a
// repost notice quoting one) is a line of the message before it in the
// forum document. The comment tree took it for a board of its own and cut
// that "board" at the next line beginning with "＞", which in a document is
// a quote of a later message: everything after the quote was lost.
TEST(ForumLog, ABoardHeadingInsideTheMessagesKeepsTheMessagesAfterIt) {
  const Lines later = {Header5("00011", "ABC12345", "B", "reply"), ForumDateLine("26/12/05 11:00", "00010"),
                       S("＞reposted text"), "my answer",
                       Header5("00012", "ABC12345", "C", "later"), ForumDateLine("26/12/05 12:00", "00000"),
                       "the last words"};
  const Lines repost = Lines{Header5("00010", "ABC12345", "A", "repost"), ForumDateLine("26/12/05 10:00", "00000"),
                             "- FOTHER MES(3) " + S("から転載") + " -", "reposted text"} + later;
  const Lines twoBoards = Lines{Header5("00010", "ABC12345", "A", "first board"),
                                ForumDateLine("26/12/05 10:00", "00000"), "reposted text", S("＞MES 2"),
                                " 1 listing", S("＞REA"), "- FTEST MES(2) two -"} + later;
  for (const Lines* messages : {&repost, &twoBoards}) {
    LogImportFixture fx;
    fx.MakeDocuments();
    SetupAirCraftLog();
    fx.Write("forum.log", Connection("one", *messages));
    testing_support::ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("forum.log")});
    ASSERT_TRUE(ImportTerminalLogs(2, "", ""));
    const std::vector<std::string> texts = fx.DocumentTexts();
    ASSERT_EQ(texts.size(), 1u);
    for (const char* words : {"reposted text", "my answer", "12. later", "the last words"})
      EXPECT_NE(texts[0].find(words), std::string::npos) << words << " " << (*messages)[0];
  }
}

}  // namespace

namespace {

// Under "since the last install" a message dated exactly at the stored date
// counts as new. The same log imported again (to take the messages read since,
// or after a restart) made the previous import's messages of that minute into
// a document again as soon as there were two of them, and repeated them inside
// the next document; a new message of that minute alone was taken for the
// previous one and lost.
TEST(ForumLog, ALogImportedAgainMakesEachMessageOnce) {
  LogImportFixture fx;
  AppState& a = App();
  a.ForumOption = "1\t0\t240\t2\t1\t";
  SetupAirCraftLog();
  const Lines alpha = {Header5("00010", "ABC12345", "A", "alpha"), ForumDateLine("26/12/05 10:00", "00000"), "a"};
  const Lines bravo = {Header5("00011", "ABC12345", "B", "bravo"), ForumDateLine("26/12/05 10:00", "00010"), "b"};
  const Lines charlie = {Header5("00012", "ABC12345", "C", "charlie"), ForumDateLine("26/12/05 10:05", "00000"), "c"};
  const Lines delta = {Header5("00013", "ABC12345", "D", "delta"), ForumDateLine("26/12/05 10:05", "00000"), "d"};
  const Lines deltaCut = {Header5("00013", "ABC12345", "D", "delta"), ForumDateLine("26/12/05 10:05", "00000")};
  struct Step {
    Lines messages;
    std::vector<const char*> made;  // empty: no document
  } steps[] = {
      {alpha, {"alpha"}},
      {alpha, {}},
      {alpha + bravo, {"bravo"}},  // of the same minute as the stored date
      {alpha + bravo, {}},
      {alpha + bravo + charlie + deltaCut, {"charlie", "delta"}},
      {alpha + bravo + charlie + delta, {"delta"}},  // its text complete now
      {alpha + bravo + charlie + delta, {}},
  };
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    fx.installs.clear();
    fx.Write("forum.log", Connection("one", steps[k].messages));
    testing_support::ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("forum.log")});
    ImportTerminalLogs(2, "", "Board");
    if (steps[k].made.empty()) {
      EXPECT_TRUE(fx.installs.empty()) << "step " << k << ": " << fx.installs[0].text;
      continue;
    }
    ASSERT_EQ(fx.installs.size(), 1u) << "step " << k;
    const std::string& text = fx.installs[0].text;
    for (const char* subject : {"alpha", "bravo", "charlie", "delta"}) {
      const bool wanted = std::find(steps[k].made.begin(), steps[k].made.end(), std::string(subject)) !=
                          steps[k].made.end();
      EXPECT_EQ(text.find(subject) != std::string::npos, wanted) << "step " << k << ": " << subject << "\n" << text;
    }
  }
  EXPECT_EQ(a.ForumInstallDate, "2026/12/05 10:05:00");
}


// The messages made at the new install date are kept on record once each, in
// the order of the log, after the entries already on record that still count
// (other logs', and this one's at the date the import began with); this one's
// of older dates go.
TEST(ForumLog, MessagesMadeAtTheInstallDateAreKeptOnRecordOnceEachInLogOrder) {
  LogImportFixture fx;
  AppState& a = App();
  a.ForumOption = "1\t0\t240\t2\t1\t";
  const auto message = [](const char* no, const char* subject) {
    return Lines{Header5(no, "ABC12345", "A", subject), ForumDateLine("26/12/05 10:00", "00000"), subject};
  };
  const Lines alpha = message("00010", "alpha"), bravo = message("00011", "bravo"),
              charlie = message("00012", "charlie");
  // What one import from nothing on record keeps of a log.
  const auto import = [&](const Lines& messages, const std::string& since) {
    fx.installs.clear();
    a.ForumInstallDate = since;
    fx.Write("forum.log", Connection("one", messages));
    SetupAirCraftLog();
    ImportTerminalLogs(2, fx.Path("forum.log"), "Board");
    return a.mailerTakenList.Lines();
  };
  std::vector<std::string> entry;
  for (const Lines* m : {&alpha, &bravo, &charlie}) {
    a.mailerTakenList.Clear();
    const std::vector<std::string> kept = import(*m, "2000/01/01 00:00:00");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].substr(0, 29), "ForumLog\t2026/12/05 10:00:00\t");
    entry.push_back(kept[0]);
  }
  ASSERT_NE(entry[0], entry[1]);
  ASSERT_NE(entry[1], entry[2]);

  const std::string other = "CMNLog\t2026/11/01 00:00:00\tabc", older = "ForumLog\t2026/11/01 00:00:00\tdef";
  a.mailerTakenList = platform::StringList(std::vector<std::string>{other, older, entry[1]});
  const std::vector<std::string> kept = import(alpha + bravo + alpha + charlie + bravo, "2026/12/05 10:00:00");
  EXPECT_EQ(kept, (std::vector<std::string>{other, entry[1], entry[0], entry[2]}));
  ASSERT_EQ(fx.installs.size(), 1u);
  EXPECT_EQ(fx.installs[0].text.find("bravo"), std::string::npos) << fx.installs[0].text;
}

}  // namespace
