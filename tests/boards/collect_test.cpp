#include <gtest/gtest.h>

#include "boards/InstallDateRun.h"
#include "boards/MessageLog.h"
#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "tests/boards/BoardsTestUtil.h"
#include "tests/support/TestSupport.h"

using boards_test::At;
using boards_test::ClockScope;
using boards_test::FillList;
using boards_test::Msg;
using boards_test::Numbers;

namespace {
const std::string kInstall = "2024/03/10 12:00:00";
const std::string kSince = "1\t0\t240\t0\t";
const std::string kHours = "0\t1\t47\t0\t";
const std::string kAll = "0\t0\t240\t0\t";
bool Collect(const std::string& option, const std::string& install = kInstall) {
  return CollectNewMessages(LogOption(option), NewestMesDate(install));
}
}  // namespace

TEST(CollectNewMessages, KeepsAndDecides) {
  ClockScope clock(At(2024, 3, 12, 12, 0, 0));
  struct Case {
    const char* what;
    std::string option;
    std::vector<Msg> msgs;
    std::vector<std::string> kept;
    bool want;
  } cases[] = {
      {"previous newest alone", kSince, {{"4", "2024/03/09 00:00:00"}, {"5", kInstall}}, {"5"}, false},
      {"one new plus previous newest", kSince, {{"5", kInstall}, {"6", "2024/03/11 00:00:00"}}, {"5", "6"}, true},
      {"one new record alone", kSince, {{"6", "2024/03/11 00:00:00"}}, {"6"}, true},
      {"lone top post, old", kSince, {{"0", "2024/03/01 00:00:00"}, {"1", "2024/03/02 00:00:00"}}, {"0"}, false},
      {"lone top post, new", kSince, {{"0", "2024/03/11 00:00:00"}, {"1", "2024/03/02 00:00:00"}}, {"0"}, true},
      {"top post and a reply", kSince, {{"0", "2024/03/01 00:00:00"}, {"1", "2024/03/11 00:00:00"}}, {"0", "1"}, true},
      {"old top post and the previous newest: nothing new", kSince,
       {{"0", "2024/03/01 00:00:00"}, {"1", "2024/03/02 00:00:00"}, {"2", kInstall}}, {"0", "2"}, false},
      {"two at the install date: one may be new, of the same minute", kSince,
       {{"0", "2024/03/01 00:00:00"}, {"4", kInstall}, {"5", kInstall}}, {"0", "4", "5"}, true},
      {"the previous newest twice, as a page may list it: nothing new", kSince,
       {{"4", "2024/03/09 00:00:00"}, {"5", kInstall}, {"5", kInstall}}, {"5", "5"}, false},
      {"one number in two topics at the install date: one may be new", kSince,
       {{"5", kInstall, "", "", "", {"topic a"}}, {"5", kInstall, "", "", "", {"topic b"}}}, {"5", "5"}, true},
      {"top post dated at the install date and the previous newest", kSince, {{"0", kInstall}, {"1", kInstall}},
       {"0", "1"}, true},
      {"hours: lone top post", kHours, {{"0", "2024/03/01 00:00:00"}}, {"0"}, false},
      {"hours: one new", kHours, {{"3", "2024/03/11 13:00:00"}, {"2", "2024/03/11 11:00:00"}}, {"3"}, true},
      {"all: one message", kAll, {{"3", "2024/03/01 00:00:00"}}, {"3"}, true},
      {"all: lone dated top post", kAll, {{"0", "2024/03/01 00:00:00"}}, {"0"}, true},
      {"all: empty date", kAll, {{"0", ""}, {"1", ""}}, {}, false},
      {"nothing at all", kAll, {}, {}, false},
  };
  for (const Case& c : cases) {
    FillList(c.msgs);
    EXPECT_EQ(Collect(c.option), c.want) << c.what;
    EXPECT_EQ(Numbers(), c.kept) << c.what;
    EXPECT_EQ(App().BBSLogList[0], "#Title=Board") << c.what;
  }
}

TEST(CollectNewMessages, LastRecordWithoutEndIsDroppedAndTitleOnlyIsFalse) {
  ClockScope clock(At(2024, 3, 12));
  AppState& a = App();
  a.BBSLogList = platform::StringList(
      {"#Title=B", "No=1", "Date=2024/03/11 00:00:00", "", "x", ".", "No=2", "Date=2024/03/11 00:00:00", "", "y"});
  EXPECT_TRUE(Collect(kAll));
  EXPECT_EQ(a.BBSLogList.Lines(),
            (std::vector<std::string>{"#Title=B", "No=1", "Date=2024/03/11 00:00:00", "", "x", "."}));
  a.BBSLogList = platform::StringList({"#Title=B"});
  EXPECT_FALSE(Collect(kAll));
  EXPECT_EQ(a.BBSLogList.Lines(), std::vector<std::string>{"#Title=B"});
}

TEST(CollectNewMessages, DebugTraceAndCopy) {
  ClockScope clock(At(2024, 3, 12));
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope(dir.path(), true);
  FillList({{"1", "2024/03/11 00:00:00"}, {"2", "2024/03/01 00:00:00"}});
  Collect(kSince);
  platform::StringList saved;
  ASSERT_TRUE(saved.LoadFromFile(dir.file("BBSLogList1.txt")));
  EXPECT_EQ(saved, App().BBSLogList);
  const std::string log = testing_support::ReadFile(dir.file("TestLog.txt"));
  for (const char* label : {"NewestMesDate=", "mesCount0=2", "mesCount=1", "strDate="})
    EXPECT_NE(log.find(label), std::string::npos) << label;
}

TEST(ShowNoMessage, TitleAndEditorLine) {
  ResetViewHooks();
  ClockScope clock(At(2024, 3, 12));
  FillList({}, "My board");
  App().editStrList = platform::StringList({"kept"});
  ShowNoMessage();
  EXPECT_EQ(App().importTitle, "My board");
  EXPECT_EQ(EditorText(), J("メッセージはありません。"));
  EXPECT_EQ(App().editStrList.Lines(), std::vector<std::string>{"kept"});
  App().BBSLogList = platform::StringList({"No=1"});
  EXPECT_EQ(GetBbsTitle(), "");
  ResetViewHooks();
}

// One run: every source of a key is filtered against the key's value when the
// run first read it, and the key ends at the later of the sources' newest dates.
TEST(InstallDateRun, SourcesOfOneKeyShareTheSnapshot) {
  ClockScope clock(At(2024, 3, 12));
  AppState& a = App();
  a.NifWebInstallDate = "2024/03/01 00:00:00";
  a.folomyInstallDate = "2024/02/01 00:00:00";
  int counter = 0;
  auto source = [&](std::string& key, const std::vector<Msg>& msgs, const std::string& option) {
    FillList(msgs);
    const std::string since = BeginBoardSource(key);
    if (!CollectNewMessages(LogOption(option), NewestMesDate(since))) return false;
    a.editStrList.Clear();
    MakeBbsLog(LogOption(option), counter, "x");
    StoreBoardInstallDate(key);
    return true;
  };
  {
    InstallDateRun run;
    ASSERT_TRUE(source(a.NifWebInstallDate, {{"1", "2024/03/05 00:00:00"}, {"2", "2024/03/08 00:00:00"}}, kSince));
    EXPECT_EQ(a.NifWebInstallDate, "2024/03/08 00:00:00");
    {
      InstallDateRun nested;  // joins the outer run
      // Older than the first board's newest, newer than the key at the run's start: kept.
      ASSERT_TRUE(source(a.NifWebInstallDate, {{"7", "2024/03/03 00:00:00"}, {"8", "2024/03/04 00:00:00"}}, kSince));
      EXPECT_EQ(Numbers(), (std::vector<std::string>{"7", "8"}));
    }
    EXPECT_EQ(a.NifWebInstallDate, "2024/03/08 00:00:00");  // the later date stays
    // A source of another key starts from its own date, not from the first's newest.
    ASSERT_TRUE(source(a.folomyInstallDate, {{"1", "2024/02/02 00:00:00"}, {"2", "2024/02/03 00:00:00"}}, kSince));
    EXPECT_EQ(a.folomyInstallDate, "2024/02/03 00:00:00");
  }
  EXPECT_FALSE(InstallDateRun::Active());
  // A new run takes a new snapshot.
  {
    InstallDateRun run;
    EXPECT_FALSE(source(a.NifWebInstallDate, {{"7", "2024/03/03 00:00:00"}, {"8", "2024/03/04 00:00:00"}}, kSince));
  }
}

TEST(InstallDateRun, StoreKeepsTheLaterAndReadableDate) {
  std::string key = "2024/03/08 00:00:00";
  StoreInstallDate(key, At(2024, 3, 7));
  EXPECT_EQ(key, "2024/03/08 00:00:00");
  StoreInstallDate(key, At(2024, 3, 9, 1, 2, 3));
  EXPECT_EQ(key, "2024/03/09 01:02:03");
  key = "2000/01/01/00:00:00";
  StoreInstallDate(key, 0);  // nothing readable met: the text stays as stored
  EXPECT_EQ(key, "2000/01/01/00:00:00");
  key = "broken";
  StoreInstallDate(key, At(2024, 1, 1));
  EXPECT_EQ(key, "2024/01/01 00:00:00");
}

// A clock once set years ahead and put right again (or a message so dated
// before such dates were refused) leaves a key far ahead of the clock: every
// message until that day was passed over for good. A run reads such a key as
// the present, so what is written from now on comes; a key up to two days
// ahead (another zone's clock) stays as it is.
TEST(InstallDateRun, AKeyFarAheadOfTheClockComesBackToThePresent) {
  ClockScope clock(At(2024, 3, 12, 9, 30, 0));
  struct Case {
    const char* key;
    const char* read;  // what the run filters against, and the key afterwards
  } cases[] = {
      {"2031/01/01 00:00:00", "2024/03/12 09:30:00"},
      {"2024/03/14 09:31:00", "2024/03/12 09:30:00"},
      {"2024/03/14 09:30:00", "2024/03/14 09:30:00"},
      {"2024/03/01 00:00:00", "2024/03/01 00:00:00"},
      {"2000/01/01/00:00:00", "2000/01/01/00:00:00"},
      {"", ""},
      {"broken", "broken"},
  };
  for (const Case& c : cases) {
    std::string key = c.key;
    EXPECT_EQ(RunInstallDate(key), c.read) << c.key;  // outside a run
    EXPECT_EQ(key, c.read) << c.key;
    key = c.key;
    InstallDateRun run;
    EXPECT_EQ(RunInstallDate(key), c.read) << c.key;
    EXPECT_EQ(key, c.read) << c.key;
  }

  // A board whose key is far ahead: its messages of after the correction come,
  // and the key goes on from them.
  AppState& a = App();
  a.NifWebInstallDate = "2031/01/01 00:00:00";
  FillList({{"1", "2024/03/11 00:00:00"}, {"2", "2024/03/12 09:40:00"}});
  InstallDateRun run;
  const std::string since = BeginBoardSource(a.NifWebInstallDate);
  ASSERT_TRUE(CollectNewMessages(LogOption(kSince), NewestMesDate(since)));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"2"}));
  int counter = 0;
  a.editStrList.Clear();
  MakeBbsLog(LogOption(kSince), counter, "x");
  StoreBoardInstallDate(a.NifWebInstallDate);
  EXPECT_EQ(a.NifWebInstallDate, "2024/03/12 09:40:00");
}
