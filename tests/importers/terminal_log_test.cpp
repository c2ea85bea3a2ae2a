#include <gtest/gtest.h>

#include <filesystem>

#include "core/EventWait.h"
#include "core/Helpers.h"
#include "core/MainHooks.h"
#include "core/LogDates.h"
#include "core/Settings.h"
#include "docbuild/DocumentList.h"
#include "docbuild/InstallPipeline.h"
#include "importers/TerminalLog.h"
#include "tests/importers/LogImportFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

using logtest::MailDateLine;
using logtest::S;
using testing_support::ScriptedDialogs;

namespace {

using logtest::Lines;
using logtest::operator+;

// A mail as the read command shows it: the command, one line, the date line,
// the subject, a rule (dropped), header lines, an empty line and the body.
Lines ReadMail(const std::string& date, const std::string& subject, const Lines& body) {
  Lines l = {"MAIL>READ 1", "", MailDateLine(date), S("      題名：") + subject, "----",
             "Date: 26/12/01", "From: PXX00000", "Message-ID: <1>", ""};
  return l + body;
}

std::string Text(const Lines& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\r\n";
  return t;
}

const std::string kSubjectHead = S("題名：");

TEST(TerminalLog, NiftyDateColumns) {
  const TDateTime d = *ParseNiftyDate(MailDateLine("2026/12/01 10:20"));
  EXPECT_EQ(platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", d), "2026/12/01 10:20:00");
  for (const char* bad : {"2026/13/01 10:20", "2026/02/30 10:20", "2026/12/01 25:00", "20x6/12/01 10:20", "2026/12/0"})
    EXPECT_FALSE(ParseNiftyDate(MailDateLine(bad)).has_value()) << bad;
  EXPECT_FALSE(ParseNiftyDate("").has_value());
}

TEST(TerminalLog, WithoutLoginLineTheWholeLogIsOneConnectionAndLateMailsCount) {
  LogImportFixture fx;
  SetupAirCraftLog();
  // 31,000 lines of screen before the mail: no login line anywhere.
  Lines log(31000, "screen text");
  log = log + ReadMail("2026/12/01 10:20", "Hello", {"body 1", "MAIL>DOW 1", "body 2"}) +
        Lines{"MAIL>", "MAIL>READ 2 is after the prompt", "not a mail"};
  fx.Write("a.log", log);
  EXPECT_TRUE(ImportTerminalLogs(1, fx.Path("a.log"), ""));
  ASSERT_EQ(fx.installs.size(), 1u);
  EXPECT_EQ(fx.installs[0].mode, 0);
  EXPECT_EQ(fx.installs[0].text,
            Text({kSubjectHead + "Hello", "Date: 26/12/01", "From: PXX00000", "", "body 1", "body 2"}));
  EXPECT_EQ(App().MailInstallDate, "2026/12/01 10:20:00");
  EXPECT_FALSE(App().useNiftyLogProfile);
}

TEST(TerminalLog, ConnectionsRunFromLoginToLogin) {
  LogImportFixture fx;
  SetupAirCraftLog();
  const std::string banner = S("        LOG IN  －－－ ");
  const Lines log = ReadMail("2026/11/01 10:00", "before login", {"x"}) + Lines{"MAIL>", "Login: NIFTY 1"} +
                    ReadMail("2026/12/01 10:00", "first", {"one"}) + Lines{"MAIL>", "bye", banner, "Login: NIFTY 2"} +
                    ReadMail("2026/12/02 10:00", "second", {"two"}) + Lines{"MAIL>"};
  EXPECT_EQ(SplitConnections(log).size(), 2u);
  EXPECT_EQ(SplitConnections(log)[0].second, 11u + 13u);  // up to "bye"; the banner belongs to none
  fx.Write("a.log", log);
  ImportTerminalLogs(1, fx.Path("a.log"), "");
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_EQ(fx.installs[0].text, Text({kSubjectHead + "first", "Date: 26/12/01", "From: PXX00000", "", "one"}));
  EXPECT_EQ(fx.installs[1].text, Text({kSubjectHead + "second", "Date: 26/12/01", "From: PXX00000", "", "two"}));
}

TEST(TerminalLog, SubjectLineMailsOfMopTerm) {
  LogImportFixture fx;
  SetupMopTermLog();
  const std::string subj = S("      題名：");
  const Lines log = {"screen",           MailDateLine("2026/12/01 10:00"), subj + "one", "----", "From: a", "",
                     "body one",         "",                               "",
                     MailDateLine("2026/12/02 10:00"), subj + "two", "----", "Date: b", "", "body two"};
  fx.Write("m.log", log);
  ImportTerminalLogs(1, fx.Path("m.log"), "");
  ASSERT_EQ(fx.installs.size(), 2u);
  // A mail ends three lines above the next subject line.
  EXPECT_EQ(fx.installs[0].text, Text({kSubjectHead + "one", "From: a", "", "body one", ""}));
  EXPECT_EQ(fx.installs[1].text, Text({kSubjectHead + "two", "Date: b", "", "body two"}));
}

// A read command whose screen shows only a download prompt before the next
// command or prompt holds no mail: it is passed over (the program used to
// crash on it), and the mails around it still come.
TEST(TerminalLog, ReadCommandShowingOnlyADownloadPromptIsNoMail) {
  const Lines downloadOnly = {"MAIL>READ 2", "", "MAIL>DOW 2"};
  const Lines first = ReadMail("2026/12/01 10:00", "first", {"one"});
  const Lines third = ReadMail("2026/12/02 10:00", "third", {"three"});
  const std::string firstText = Text({kSubjectHead + "first", "Date: 26/12/01", "From: PXX00000", "", "one"});
  const std::string thirdText = Text({kSubjectHead + "third", "Date: 26/12/01", "From: PXX00000", "", "three"});
  const struct {
    Lines log;
    std::vector<std::string> texts;
  } cases[] = {
      {first + downloadOnly + third + Lines{"MAIL>"}, {firstText, thirdText}},  // ended by the next command
      {first + downloadOnly + Lines{"MAIL>"}, {firstText}},                     // ended by the prompt
  };
  for (const auto& c : cases) {
    LogImportFixture fx;
    SetupAirCraftLog();
    fx.Write("a.log", c.log);
    EXPECT_TRUE(ImportTerminalLogs(1, fx.Path("a.log"), ""));
    std::vector<std::string> texts;
    for (const LogInstall& i : fx.installs) texts.push_back(i.text);
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(TerminalLog, HeaderItemsRemoveTheirLineOnlyWhenZero) {
  struct Case {
    const char* items;
    Lines top;
  } cases[] = {
      {"1\t1\t1\t", {kSubjectHead + "Hi", "Date: 26/12/01", "From: PXX00000"}},
      {"0\t0\t0\t", {}},
      {"\t2\tx\t", {kSubjectHead + "Hi", "Date: 26/12/01", "From: PXX00000"}},
      {"1\t0\t0\t", {"Date: 26/12/01"}},
      {"0\t1\t1\t", {kSubjectHead + "Hi", "From: PXX00000"}},
  };
  for (const Case& c : cases) {
    LogImportFixture fx;
    App().MailOption = std::string(c.items) + "0\t0\t0\t24\t0\t";
    SetupAirCraftLog();
    fx.Write("a.log", ReadMail("2026/12/01 10:00", "Hi", {"body"}) + Lines{"MAIL>"});
    ImportTerminalLogs(1, fx.Path("a.log"), "");
    ASSERT_EQ(fx.installs.size(), 1u) << c.items;
    EXPECT_EQ(fx.installs[0].text, Text(c.top + Lines{"", "body"})) << c.items;
  }
}

TEST(TerminalLog, SinceDateRisesWithinTheFileAndGarbageDatesAreNoDates) {
  LogImportFixture fx;
  App().MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t";
  App().MailInstallDate = "2026/11/15 00:00:00";
  SetupAirCraftLog();
  const Lines log = ReadMail("2026/12/02 10:00", "new", {"a"}) + ReadMail("2026/12/01 10:00", "older", {"b"}) +
                    ReadMail("2026/99/99 xx:yy", "garbage", {"c"}) + ReadMail("2026/12/03 08:00", "newest", {"d"}) +
                    Lines{"MAIL>"};
  fx.Write("a.log", log);
  EXPECT_TRUE(ImportTerminalLogs(1, fx.Path("a.log"), ""));
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_NE(fx.installs[0].text.find("new"), std::string::npos);
  EXPECT_NE(fx.installs[1].text.find("newest"), std::string::npos);
  EXPECT_EQ(App().MailInstallDate, "2026/12/03 08:00:00");

  // Without a date filter the garbage-dated mail is taken and raises nothing;
  // a non-numeric hour item reads as 24.
  LogImportFixture all;
  App().MailOption = "1\t1\t1\t0\t0\t0\tabc\t0\t";
  SetupAirCraftLog();
  all.Write("a.log", log);
  ImportTerminalLogs(1, all.Path("a.log"), "");
  EXPECT_EQ(all.installs.size(), 4u);
  EXPECT_EQ(App().MailInstallDate, "2026/12/03 08:00:00");
  for (const char* item : {"abc", "-"}) {
    LogImportFixture hours;
    App().MailOption = std::string("1\t1\t1\t0\t1\t0\t") + item + "\t0\t";
    SetupAirCraftLog();
    hours.now = platform::EncodeDate(2026, 12, 3) + platform::EncodeTime(12, 0, 0);
    hours.Write("a.log", log);
    ImportTerminalLogs(1, hours.Path("a.log"), "");
    ASSERT_EQ(hours.installs.size(), 1u) << item;  // only the mail of the last 24 hours
    EXPECT_NE(hours.installs[0].text.find("newest"), std::string::npos);
  }
}

// A mail whose document is not made leaves the install date, so an older mail
// after it in the log is still taken; a mail dated far ahead of the clock is
// taken but does not become the install date.
TEST(TerminalLog, MailInstallDateMovesOnlyWithDocumentsMadeAndNearTheClock) {
  LogImportFixture fx;
  App().MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t";
  App().MailInstallDate = "2026/11/15 00:00:00";
  SetupAirCraftLog();
  const Lines log = ReadMail("2026/12/02 10:00", "unwritten", {"a"}) + ReadMail("2026/12/01 10:00", "older", {"b"}) +
                    ReadMail("2099/01/01 10:00", "future", {"c"}) + Lines{"MAIL>"};
  fx.Write("a.log", log);
  std::vector<std::string> dates;  // the install date after each install
  LogInstallHook() = [&](int) {
    dates.push_back(App().MailInstallDate);
    if (dates.size() > 1) return 1;
    CountFailedInstall();  // the first text cannot be stored
    return 0;
  };
  EXPECT_TRUE(ImportTerminalLogs(1, fx.Path("a.log"), ""));
  EXPECT_EQ(dates, (std::vector<std::string>{"2026/12/02 10:00:00", "2026/12/01 10:00:00", "2026/12/01 10:00:00"}));
  EXPECT_EQ(App().MailInstallDate, "2026/12/01 10:00:00");
}

// A mail date far ahead of the clock, stored while the clock was set years
// ahead: the log's mails written after the clock was put right are made.
TEST(TerminalLog, AMailDateFarAheadOfTheClockComesBackToThePresent) {
  LogImportFixture fx;  // the clock at 2026/12/14 09:00
  App().MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t";
  App().MailInstallDate = "2031/12/01 10:00:00";
  App().mailKeysAtSince = {"a mail of that date"};
  SetupAirCraftLog();
  fx.Write("a.log", ReadMail("2026/12/10 10:00", "before", {"a"}) + ReadMail("2026/12/14 10:00", "after", {"b"}) +
                        Lines{"MAIL>"});
  EXPECT_TRUE(ImportTerminalLogs(1, fx.Path("a.log"), ""));
  ASSERT_EQ(fx.installs.size(), 1u);
  EXPECT_NE(fx.installs[0].text.find("after"), std::string::npos);
  EXPECT_EQ(App().MailInstallDate, "2026/12/14 10:00:00");
}

// A mail not made is not passed over for a newer mail made after it, in its
// own file or in a later file of the same import: the date stops at the
// failed mail's, and the next import offers it again.
TEST(TerminalLog, AMailNotMadeIsNotPassedOverForANewerOne) {
  for (const bool twoFiles : {false, true}) {
    SCOPED_TRACE(twoFiles);
    LogImportFixture fx;
    App().MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t";
    App().MailInstallDate = "2026/11/15 00:00:00";
    SetupAirCraftLog();
    const Lines failed = ReadMail("2026/12/02 10:00", "unwritten", {"a"});
    const Lines newer = ReadMail("2026/12/03 10:00", "newer", {"b"});
    if (twoFiles) {
      fx.Write("a.log", failed + Lines{"MAIL>"});
      fx.Write("b.log", newer + Lines{"MAIL>"});
    } else {
      fx.Write("a.log", failed + newer + Lines{"MAIL>"});
    }
    int calls = 0;
    LogInstallHook() = [&](int) {
      if (++calls > 1) return 1;
      CountFailedInstall();  // the first text cannot be stored
      return 0;
    };
    {
      ScriptedDialogs dialogs;
      dialogs.ExpectOpen(twoFiles ? std::vector<std::string>{fx.Path("a.log"), fx.Path("b.log")}
                                  : std::vector<std::string>{fx.Path("a.log")});
      ImportTerminalLogs(1, "", "");
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(App().MailInstallDate, "2026/12/02 10:00:00");
    // The next import: the mail not made comes again.
    LogInstallHook() = [&](int) {
      fx.installs.push_back({0, EditorText(), "", "", fx.now});
      return 1;
    };
    ImportTerminalLogs(1, fx.Path("a.log"), "");
    ASSERT_FALSE(fx.installs.empty());
    EXPECT_NE(fx.installs[0].text.find("unwritten"), std::string::npos);
  }
}

TEST(TerminalLog, DocumentNamesFromSubjectsAndTheDateStampGap) {
  LogImportFixture fx;
  App().MailOption = "1\t1\t1\t0\t0\t0\t24\t1\t";
  ::Run().swAddDate = true;
  // Each wait moves the clock on by what was asked.
  FileHooks().Wait = [&](double s) {
    fx.waits.push_back(s);
    fx.now += s / 86400.0;
  };
  SetupAirCraftLog();
  std::string longSubject;
  for (int i = 0; i < 70; ++i) longSubject += S("漢");  // 140 bytes
  const Lines log = ReadMail("2026/12/01 10:00", S("Re: a/b:c d*e?"), {"x"}) +
                    ReadMail("2026/12/01 10:01", "x" + longSubject, {"y"}) + Lines{"MAIL>"};
  fx.Write("a.log", log);
  ImportTerminalLogs(1, fx.Path("a.log"), "");
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_EQ(fx.installs[0].nextDocTitle, "Reabcde");
  // 130 bytes at most, never half a character: "x" and 64 characters.
  EXPECT_EQ(fx.installs[1].nextDocTitle, "x" + longSubject.substr(0, 128));
  EXPECT_GT((fx.installs[1].at - fx.installs[0].at) * 86400.0, 1.0);
  EXPECT_GT((fx.installs[0].at - platform::EncodeDate(2026, 12, 14) - platform::EncodeTime(9, 0, 0)) * 86400.0, 1.0);

  // A clock that stands still: one wait per mail, no hang.
  LogImportFixture still;
  ::Run().swAddDate = true;
  SetupAirCraftLog();
  still.Write("a.log", log);
  ImportTerminalLogs(1, still.Path("a.log"), "");
  EXPECT_EQ(still.installs.size(), 2u);
  EXPECT_EQ(still.waits.size(), 2u);
}

// The clock set back an hour between two mails: the date stamp's pause stays
// at most a second, not an hour.
TEST(TerminalLog, AClockSetBackBetweenMailsPausesASecondAtMost) {
  LogImportFixture fx;
  ::Run().swAddDate = true;
  testing_support::ClockSetBackOnce clock(fx.now);
  LogInstallHook() = [&](int mode) {
    fx.installs.push_back({mode, EditorText(), App().importTitle, ::Run().nextDocTitle, fx.now});
    ::Run().nextDocTitle.clear();
    clock.Arm();
    return 1;
  };
  SetupAirCraftLog();
  fx.Write("a.log", ReadMail("2026/12/01 10:00", "one", {"x"}) + ReadMail("2026/12/01 10:01", "two", {"y"}) +
                        Lines{"MAIL>"});
  ImportTerminalLogs(1, fx.Path("a.log"), "");
  EXPECT_EQ(fx.installs.size(), 2u);
  ASSERT_FALSE(fx.waits.empty());
  for (double w : fx.waits) EXPECT_LE(w, 1.01);
}

TEST(TerminalLog, ShortAndMisplacedMailsDoNothingHarmful) {
  LogImportFixture fx;
  SetupAirCraftLog();
  // A read command on the last line, one directly followed by the prompt, and
  // a mail of two lines.
  const Lines log = {"Login: NIFTY", "MAIL>READ 1", "", "MAIL>", "Login: NIFTY", "MAIL>READ 2", "",
                     MailDateLine("2026/12/01 10:00"), S("      題名：short"), "MAIL>", "Login: NIFTY", "MAIL>READ 3"};
  fx.Write("a.log", log);
  EXPECT_TRUE(ImportTerminalLogs(3, fx.Path("a.log"), ""));
  ASSERT_EQ(fx.installs.size(), 4u);  // the two-line mail and three "no message" forum documents
  EXPECT_EQ(fx.installs[0].mode, 0);
  EXPECT_EQ(fx.installs[0].text, Text({kSubjectHead + "short"}));
}

TEST(TerminalLog, StatusTextsPerKindSummedOverTheFiles) {
  struct Case {
    int kind;
    const char* last;
    const char* status;
  } cases[] = {
      {1, "c.log", "Taroへｲﾝｽﾄｰﾙ終了(ﾒｰﾙ数=3)"},
      {2, "c.log", "Taroへｲﾝｽﾄｰﾙ終了(ﾌｫｰﾗﾑﾛｸﾞ数=0)"},
      {3, "c.log", "Taroへｲﾝｽﾄｰﾙ終了(ﾒｰﾙ数=3  ﾌｫｰﾗﾑﾛｸﾞ数=0)"},
      {1, "missing.log", "missing.logを読み込み中・・・・"},
  };
  for (const Case& c : cases) {
    LogImportFixture fx;
    App().lastUserNameL = "Taro";
    App().ForumOption = "0\t0\t240\t2\t1\t";
    SetupAirCraftLog();
    fx.Write("a.log", ReadMail("2026/12/01 10:00", "a", {"x"}) + ReadMail("2026/12/01 10:01", "b", {"x"}));
    fx.Write("b.log", {"nothing"});
    fx.Write("c.log", ReadMail("2026/12/01 10:02", "c", {"x"}));
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("a.log"), fx.Path("b.log"), fx.Path(c.last)});
    if (std::string(c.last) == "missing.log") dialogs.ExpectMessage("missing.logが読めません");
    EXPECT_EQ(ImportTerminalLogs(c.kind, "", ""), std::string(c.last) == "c.log");
    EXPECT_EQ(StatusText(), S(c.status)) << c.kind;
    EXPECT_EQ(lastTerminalFolder, fx.work.path() + "/");
    EXPECT_TRUE(LogOpenDialog().multiSelect);
  }
}

// A chosen log that cannot be read (removed since, or not readable) is named
// in a message; before, the import ended with the summary of the other files
// alone, as if it had been imported.
TEST(TerminalLog, AChosenLogThatCannotBeReadIsNamed) {
  LogImportFixture fx;
  App().lastUserNameL = "Taro";
  SetupAirCraftLog();
  fx.Write("b.log", ReadMail("2026/12/01 10:00", "b", {"x"}));
  std::filesystem::create_directory(fx.Path("folder.log"));
  ScriptedDialogs dialogs;
  dialogs.ExpectOpen({fx.Path("gone.log"), fx.Path("folder.log"), fx.Path("b.log")})
      .ExpectMessage("gone.logが読めません")
      .ExpectMessage("folder.logが読めません");
  EXPECT_TRUE(ImportTerminalLogs(1, "", ""));
  EXPECT_EQ(dialogs.remaining(), 0u);
  EXPECT_EQ(fx.installs.size(), 1u);
  EXPECT_EQ(StatusText(), S("Taroへｲﾝｽﾄｰﾙ終了(ﾒｰﾙ数=1)"));
}

// The import's documents are on the HTML list page once it ends: the page is
// written after the last of them, and the rows keep their marks.
TEST(TerminalLog, TheHtmlListPageIsWrittenAfterTheImportsDocuments) {
  LogImportFixture fx;
  UseMemoryDocList();
  // A document listed before, with its text copy.
  std::filesystem::create_directories(fx.Path("txt"));
  testing_support::WriteFile(fx.Path("txt/old.txt"), "x");
  App().fileCopyDir = "0\t1\tC:\t" + platform::Utf8ToSjis(fx.Path("txt")) + "\t";
  MemoryList().AddRow("old", "");
  MemoryList().SetRowSubImage(0, 2);
  std::vector<std::size_t> listWrites;  // the documents made at each write
  ListHooks().WriteHtmlDocList = [&] { listWrites.push_back(fx.installs.size()); };
  fx.Write("a.log", ReadMail("2026/12/01 10:00", "a", {"x"}) + ReadMail("2026/12/05 10:00", "c", {"z"}));
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("a.log")});
    RunTerminalCommand("M2");
  }
  ListHooks().WriteHtmlDocList = nullptr;
  ASSERT_EQ(fx.installs.size(), 2u);
  ASSERT_FALSE(listWrites.empty());
  EXPECT_EQ(listWrites.back(), 2u);
  ASSERT_EQ(MemoryList().RowCount(), 1);
  EXPECT_EQ(MemoryList().rows[0].subImage, 2);
  MemoryList().Clear();
}

// The same log imported again (after a restart too) makes no mail twice: the
// newest one, dated the since-date itself, was made the first time. A mail of
// that same minute read since is new.
TEST(TerminalLog, ALogImportedAgainMakesNoMailTwice) {
  LogImportFixture fx;
  App().MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t";
  App().NiftyMailDate1 = "2026/11/15 00:00:00";
  App().NiftyLogFolder1 = fx.work.path() + "/";
  const auto import = [&](const char* command, const Lines& log) {
    fx.Write("a.log", log + Lines{"MAIL>"});
    fx.installs.clear();
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("a.log")});
    ASSERT_TRUE(RunTerminalCommand(command));
  };
  const auto made = [&] {
    std::vector<std::string> subjects;
    for (const LogInstall& i : fx.installs)
      if (i.mode == 0) subjects.push_back(i.text.substr(0, i.text.find("\r\n")));
    return subjects;
  };
  const Lines first = ReadMail("2026/12/01 10:00", "d1", {"a"}) + ReadMail("2026/12/03 10:00", "d3", {"b"}) +
                      ReadMail("2026/12/02 10:00", "d2", {"c"}) + ReadMail("2026/12/03 10:00", "d3b", {"d"});
  import("M2", first);
  EXPECT_EQ(made(), (std::vector<std::string>{kSubjectHead + "d1", kSubjectHead + "d3", kSubjectHead + "d3b"}));
  EXPECT_EQ(App().NiftyMailDate1, "2026/12/03 10:00:00");
  EXPECT_TRUE(App().mailKeysAtSince.empty());  // no other import asks about them
  EXPECT_EQ(App().mailerTakenList.Count(), 2u);

  // A restart: what the settings file keeps.
  App().settingsFilePath = fx.Path("Folivant.ini");
  ASSERT_TRUE(SaveSettings());
  ResetApp();
  App().settingsFilePath = fx.Path("Folivant.ini");
  ASSERT_EQ(LoadSettings(), SettingsLoadResult::Loaded);
  EXPECT_EQ(App().NiftyMailDate1, "2026/12/03 10:00:00");
  // The same log again, by the command of mails and forum logs of the same
  // program, which shares the mail date.
  import("R1", first);
  EXPECT_EQ(made(), std::vector<std::string>{});
  EXPECT_EQ(App().NiftyMailDate1, "2026/12/03 10:00:00");
  EXPECT_EQ(App().mailerTakenList.Count(), 2u);

  // The log grown by another mail of that minute, the first one read again,
  // and a later mail.
  import("M2", first + ReadMail("2026/12/03 10:00", "d3c", {"e"}) + ReadMail("2026/12/03 10:00", "d3", {"b"}) +
                   ReadMail("2026/12/04 10:00", "d4", {"f"}));
  EXPECT_EQ(made(), (std::vector<std::string>{kSubjectHead + "d3c", kSubjectHead + "d4"}));
  EXPECT_EQ(App().NiftyMailDate1, "2026/12/04 10:00:00");
  ASSERT_EQ(App().mailerTakenList.Count(), 1u);
  EXPECT_EQ(App().mailerTakenList.Lines()[0].substr(0, 23), "M2\t2026/12/04 10:00:00\t");

  // A settings file of before holds no such lines: the newest mail comes
  // again, as it always did.
  App().mailerTakenList.Clear();
  import("M2", first + ReadMail("2026/12/04 10:00", "d4", {"f"}));
  EXPECT_EQ(made(), std::vector<std::string>{kSubjectHead + "d4"});
}

// Within one import, a mail of the since-date that was made before in the
// same log is passed over, also after a later mail was not made (the date
// and the mails made at it are put back) and after the date moved on.
TEST(TerminalLog, MailsOfTheSinceDateMadeInTheSameLogArePassedOverOnce) {
  LogImportFixture fx;
  App().MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t";
  App().MailInstallDate = "2026/12/03 10:00:00";
  SetupAirCraftLog();
  const Lines e1 = ReadMail("2026/12/03 10:00", "e1", {"a"}), e2 = ReadMail("2026/12/03 10:00", "e2", {"b"});
  const Lines f = ReadMail("2026/12/04 10:00", "f", {"c"});
  fx.Write("a.log", e1 + e1 + f + e1 + e2 + e2 + f + e1 + Lines{"MAIL>"});
  std::vector<std::string> made;
  bool failed = false;
  LogInstallHook() = [&](int) {
    const std::string text = EditorText();
    const std::string subject = text.substr(0, text.find("\r\n"));
    if (subject == kSubjectHead + "f" && !failed) {
      failed = true;  // the first time it cannot be stored
      CountFailedInstall();
      return 0;
    }
    made.push_back(subject);
    return 1;
  };
  ImportTerminalLogs(1, fx.Path("a.log"), "");
  EXPECT_EQ(made, (std::vector<std::string>{kSubjectHead + "e1", kSubjectHead + "e2", kSubjectHead + "f"}));
  EXPECT_EQ(App().MailInstallDate, "2026/12/04 10:00:00");
  EXPECT_EQ(App().mailKeysAtSince.size(), 1u);
}

// A close of the main window asked for in the pause between two mails ends
// the import there: the mails made stay whole, the mail date is stored as at
// the normal end, the close follows, and the next import of the log makes
// the rest, no mail twice (the last two share their minute).
TEST(TerminalLog, ACloseDuringThePauseEndsTheImportAndTheNextOneGoesOn) {
  const std::vector<std::string> subjects = {"d1", "d2", "d3", "d3b"};
  const Lines log = ReadMail("2026/12/01 10:00", "d1", {"one"}) + ReadMail("2026/12/02 10:00", "d2", {"two"}) +
                    ReadMail("2026/12/03 10:00", "d3", {"three"}) +
                    ReadMail("2026/12/03 10:00", "d3b", {"four"}) + Lines{"MAIL>"};
  const struct {
    std::size_t closeInPause;  // the pause before this mail (1-based)
    const char* dateAfter;
  } cases[] = {{1, "2026/11/15 00:00:00"}, {2, "2026/12/01 10:00:00"}, {4, "2026/12/03 10:00:00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closeInPause);
    LogImportFixture fx;
    fx.MakeDocuments();
    AppState& a = App();
    a.MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t";
    a.NiftyMailDate1 = "2026/11/15 00:00:00";
    a.NiftyLogFolder1 = fx.work.path() + "/";
    int closes = 0;
    SetMainCloseSink([&] { ++closes; });
    fx.Write("a.log", log);
    const auto import = [&] {
      ::Run().swAddDate = true;
      ScriptedDialogs dialogs;
      dialogs.ExpectOpen({fx.Path("a.log")});
      ASSERT_TRUE(RunTerminalCommand("M2"));
    };
    FileHooks().Wait = [&](double s) {
      fx.waits.push_back(s);
      fx.now += s / 86400.0;
      if (fx.waits.size() == c.closeInPause) HoldCloseForWork();
    };
    import();
    const std::size_t made = c.closeInPause - 1;
    EXPECT_EQ(fx.DocumentTexts().size(), made);
    EXPECT_EQ(fx.waits.size(), c.closeInPause);  // no pause after the close
    EXPECT_EQ(a.NiftyMailDate1, c.dateAfter);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(a.closeDeferred);

    FileHooks().Wait = [&](double s) { fx.now += s / 86400.0; };
    import();
    const std::vector<std::string> texts = fx.DocumentTexts();
    ASSERT_EQ(texts.size(), subjects.size());
    for (const std::string& subject : subjects) {
      const auto has = [&](const std::string& t) { return t.find(kSubjectHead + subject + "\r\n") != std::string::npos; };
      EXPECT_EQ(std::count_if(texts.begin(), texts.end(), has), 1) << subject;
    }
    for (const std::string& t : texts) EXPECT_EQ(t.find("MAIL>"), std::string::npos) << t;
    EXPECT_EQ(a.NiftyMailDate1, "2026/12/03 10:00:00");
    EXPECT_EQ(closes, 1);
    SetMainCloseSink(nullptr);
  }
}

TEST(TerminalLog, CommandsStoreTheirKeysWhenAnyFileWasImported) {
  LogImportFixture fx;
  AppState& a = App();
  a.NiftyMailDate1 = "2026/01/01 00:00:00";
  a.NiftyLogFolder1 = "/nowhere/";
  a.MailInstallDate = "1999/01/01 00:00:00";
  fx.Write("a.log", ReadMail("2026/12/01 10:00", "a", {"x"}) + ReadMail("2026/12/99 10:00", "bad date", {"y"}) +
                        ReadMail("2026/12/05 10:00", "c", {"z"}));
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("a.log"), fx.Path("gone.log")}).ExpectMessage("gone.logが読めません");
    ASSERT_TRUE(RunTerminalCommand("M2"));
  }
  EXPECT_EQ(fx.installs.size(), 3u);
  EXPECT_EQ(a.NiftyMailDate1, "2026/12/05 10:00:00");
  EXPECT_EQ(a.NiftyLogFolder1, fx.work.path() + "/");
  EXPECT_EQ(a.Mailer, "AirCraft");
  EXPECT_EQ(LogOpenDialog().title, S("AirCraft ﾛｸﾞ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)"));
  EXPECT_EQ(LogOpenDialog().initialDir, "/nowhere/");
  // A folder "ログ" is kept in Shift_JIS, as the settings file is written.
  std::filesystem::create_directories(fx.Path("ログ"));
  fx.Write("ログ/b.log", ReadMail("2026/12/06 10:00", "d", {"w"}));
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({fx.Path("ログ/b.log")});
    ASSERT_TRUE(RunTerminalCommand("M2"));
  }
  EXPECT_EQ(a.NiftyLogFolder1, platform::Utf8ToSjis(fx.Path("ログ/")));

  // A cancelled dialog stores nothing; an unknown handler runs nothing.
  a.Mailer.clear();
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectOpen({});
    RunTerminalCommand("N16");
  }
  EXPECT_EQ(a.Mailer, "");
  EXPECT_EQ(a.NiftyMailDate3, "");
  EXPECT_FALSE(RunTerminalCommand("X9"));
}

}  // namespace
