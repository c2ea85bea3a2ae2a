// The schedule list, the timed selection and the schedule timer's checks.
#include <gtest/gtest.h>

#include <optional>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "core/Globals.h"
#include "core/MainHooks.h"
#include "core/Status.h"
#include "patrol/Schedule.h"
#include "platform/Codec.h"
#include "platform/ElapsedClock.h"
#include "platform/Moment.h"
#include "tests/patrol/PatrolTestUtil.h"
#include "tests/support/TestSupport.h"
#include "titles/TitleRecord.h"

namespace {

std::string Title(const std::string& name, const std::string& hour, const std::string& minute) {
  TitleRecord r;
  r.titleName = name;
  r.patrolHour = hour;
  r.patrolMinute = minute;
  return r.Compose();
}

class ScheduleTest : public patrol_test::PatrolTest {
 protected:
  void SetUp() override {
    PatrolTest::SetUp();
    // Unless a test sets the clock forward, the time shown went by.
    platform::SetElapsedClock([] { return platform::Now() * 86400.0; });
    Launch() = {};
    Launch().modalOpen = [] { return false; };
    Launch().setTimer3 = [this](bool on) { timerLog += on ? "+" : "-"; };
    Launch().runAutomatic = [this] {
      runs.push_back(std::to_string(App().patrolRunMode) + ":" + TimedSelection());
      if (throwInRun) throw std::runtime_error("boom");
      return false;
    };
    TimedSelection().clear();
    closes = 0;
    SetMainCloseSink([this] {
      ++closes;
      dateAtClose = App().LastJunkaiDate;
    });
  }
  void TearDown() override {
    SetMainCloseSink({});
    Launch() = {};
    platform::SetElapsedClock({});
    PatrolTest::TearDown();
  }
  // The error log of a failed run goes to a work folder of the test's own.
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope{dir.path()};
  std::vector<std::string> runs;
  std::string timerLog;
  bool throwInRun = false;
  int closes = 0;
  std::string dateAtClose;  // LastJunkaiDate when the close was asked for
};

TEST_F(ScheduleTest, SelectionNamesReadsOnlyWellFormedSelections) {
  const struct {
    const char* selection;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {"\tA\t", {}},
      {"x\tA\t", {}},
      {"0\t", {}},
      {"2\tA\tB\t", {"A", "B"}},
      {"2\tA\t\tB\t", {"A"}},
      {"1\t2\t", {"2"}},
      {"2\tA\tB\r\n", {"A", "B"}},
      {"2\tA\tA\t", {"A", "A"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SelectionNames(c.selection), c.names) << c.selection;
}

TEST_F(ScheduleTest, ScheduleListHoldsDistinctSortedTimesOfSelectedTitles) {
  AppState& a = App();
  a.SeikeiList.Add(Title("A", "18", "30"));
  a.SeikeiList.Add(Title("B", "07", "05"));
  a.SeikeiList.Add(Title("C", "18", "30"));
  a.SeikeiList.Add(Title("D", "09", "00"));   // selected nowhere
  a.SeikeiList.Add(Title("2", "10", "00"));   // only the count item says "2"
  a.SeikeiList.Add(Title("E", "", "15"));     // no hour
  a.CheckedWeb = "2\tA\tE\t";
  a.CheckedFile = "2\tB\tC\t";
  BuildScheduleList();
  ASSERT_EQ(a.scheduleList.Count(), 2u);
  EXPECT_EQ(a.scheduleList[0], "07:05");
  EXPECT_EQ(a.scheduleList[1], "18:30");
  EXPECT_EQ(a.scheduleStatusText, J("巡回指定時刻=") + "07:05 18:30 ");

  SelectTitlesForTime("18:30");
  EXPECT_EQ(TimedSelection(), "2\tA\tC\t");
  SelectTitlesForTime("09:00");
  EXPECT_EQ(TimedSelection(), "0\t");
  // A title that a selection names twice, or that both name, is taken each time.
  a.CheckedWeb = "3\tA\tE\tA\t";
  a.CheckedFile = "2\tA\tC\t";
  SelectTitlesForTime("18:30");
  EXPECT_EQ(TimedSelection(), "4\tA\tA\tA\tC\t");

  a.CheckedWeb = "0\t";
  a.CheckedFile.clear();
  BuildScheduleList();
  EXPECT_EQ(a.scheduleList.Count(), 0u);
  EXPECT_EQ(a.scheduleStatusText, "");
}

TEST_F(ScheduleTest, BothModesOnASharedMinuteRunTheDailyPatrolOnce) {
  AppState& a = App();
  a.SeikeiList.Add(Title("A", "12", "00"));
  a.CheckedWeb = "1\tA\t";
  a.KidouOption = "0\t4\t12\t00\t";
  BuildScheduleList();
  Timer3Timer();
  Timer3Timer();  // same minute
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], "1:");
  EXPECT_EQ(a.LastJunkaiDate, "2008/03/01 12:00");
  EXPECT_EQ(a.patrolRunMode, 0);

  SetNow(2008, 3, 2, 12, 0, 30);  // next day
  Timer3Timer();
  EXPECT_EQ(runs.size(), 2u);
}

TEST_F(ScheduleTest, TitleTimeRunsOverItsTitles) {
  AppState& a = App();
  a.SeikeiList.Add(Title("A", "12", "00"));
  a.SeikeiList.Add(Title("B", "12", "00"));
  a.CheckedWeb = "1\tA\t";
  a.CheckedFile = "1\tB\t";
  a.KidouOption = "0\t2\t\t\t";
  BuildScheduleList();
  Timer3Timer();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], "2:2\tA\tB\t");
  EXPECT_EQ(timerLog, "--++");  // the check and the run each switch it off and back on
}

// The time boxes take typed text: "9" and "5" are the time 09:05, shown as
// typed; what is no time of day never runs.
TEST_F(ScheduleTest, TimesTypedWithOneDigitRunAtTheirMinute) {
  AppState& a = App();
  a.SeikeiList.Add(Title("A", "9", "5"));
  a.SeikeiList.Add(Title("B", "09", "05"));
  a.SeikeiList.Add(Title("C", "24", "05"));
  a.SeikeiList.Add(Title("D", "x9", "05"));
  a.CheckedWeb = "4\tA\tB\tC\tD\t";
  a.KidouOption = "0\t2\t\t\t";
  BuildScheduleList();
  EXPECT_EQ(a.scheduleStatusText, J("巡回指定時刻=") + "09:05 24:05 9:5 x9:05 ");
  SetNow(2008, 3, 1, 9, 5, 0);
  Timer3Timer();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], "2:2\tA\tB\t");

  a.KidouOption = "0\t1\t7\t0\t";
  SetNow(2008, 3, 1, 7, 0, 0);
  Timer3Timer();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].substr(0, 2), "1:");
  a.KidouOption = "0\t1\t7\t60\t";
  SetNow(2008, 3, 1, 8, 0, 0);
  Timer3Timer();
  EXPECT_EQ(runs.size(), 2u);
}

// Typed with the input method on, the digits come full-width ("１２"), and a
// blank may stand before or after them: such a time was listed in the status
// bar and never ran. It now runs at its minute; what is no time still never
// runs.
TEST_F(ScheduleTest, TimesTypedInFullWidthOrWithBlanksRunAtTheirMinute) {
  const struct {
    const char* hour;
    const char* minute;
    bool runs;
  } cases[] = {
      {"１８", "３０", true},  {"18", "３０", true},    {" 18", "30 ", true},  {"　１８　", "30", true},
      {"１８", "3０", true},   {"1 8", "30", false},     {"１８", "", false},   {"１８", "６０", false},
      {"２４", "00", false},   {"１８０", "30", false},  {"18", "三十", false}, {"  ", "30", false},
      {"１8", "30", true},     {"18", "30時", false},    {"18", "003", false},
  };
  AppState& a = App();
  for (const auto& c : cases) {
    a.SeikeiList.Clear();
    a.SeikeiList.Add(Title(J("題"), J(c.hour), J(c.minute)));
    a.CheckedWeb = "1\t" + J("題") + "\t";
    a.KidouOption = "0\t2\t\t\t";
    a.LastJunkaiDate.clear();
    BuildScheduleList();
    runs.clear();
    SetNow(2008, 3, 1, 18, 30, 0);
    Timer3Timer();
    EXPECT_EQ(runs.size(), c.runs ? 1u : 0u) << c.hour << ":" << c.minute;
    if (c.runs && !runs.empty()) EXPECT_EQ(runs[0], "2:1\t" + J("題") + "\t");

    // The daily time reads its boxes the same way.
    a.KidouOption = "0\t1\t" + J(c.hour) + "\t" + J(c.minute) + "\t";
    a.LastJunkaiDate.clear();
    runs.clear();
    Timer3Timer();
    EXPECT_EQ(runs.size(), c.runs ? 1u : 0u) << "daily " << c.hour << ":" << c.minute;
  }
}

TEST_F(ScheduleTest, NoRunForEmptyItemsEmptyListsBusyOrModal) {
  AppState& a = App();
  const char* options[] = {"0\t1\t\t00\t", "0\t1\t12\t\t", "0\t3\t12\t00\t", "0\t0\t12\t00\t", "", "0\t2\t12\t00\t"};
  for (const char* o : options) {
    a.KidouOption = o;
    Timer3Timer();
  }
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(timerLog, "");  // mode "2" with an empty list does not even check

  a.KidouOption = "0\t1\t12\t00\t";
  a.patrolBusy = true;
  Timer3Timer();
  a.patrolBusy = false;
  Launch().modalOpen = [] { return true; };
  Timer3Timer();
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(a.LastJunkaiDate, "");
  Launch().modalOpen = [] { return false; };
  Timer3Timer();  // a later tick of the same minute retries
  EXPECT_EQ(runs.size(), 1u);
}

// A patrol time that goes by while a message box stays open, or while an
// earlier run still lasts, runs once as soon as the timer can run it; each
// time keeps its own titles.
TEST_F(ScheduleTest, ATimeThatWentByWhileTheTimerWasHeldRunsOnceAfterwards) {
  AppState& a = App();
  a.SeikeiList.Add(Title("A", "12", "01"));
  a.SeikeiList.Add(Title("B", "12", "02"));
  a.SeikeiList.Add(Title("C", "12", "03"));
  a.SeikeiList.Add(Title("D", "11", "30"));
  a.CheckedWeb = "4\tA\tB\tC\tD\t";
  a.KidouOption = "0\t2\t\t\t";
  BuildScheduleList();

  // A modal window is open from 12:00:50 to 12:02:10.
  Launch().modalOpen = [] { return true; };
  SetNow(2008, 3, 1, 12, 0, 50);
  Timer3Timer();
  SetNow(2008, 3, 1, 12, 1, 30);
  Timer3Timer();
  EXPECT_TRUE(runs.empty());
  Launch().modalOpen = [] { return false; };
  SetNow(2008, 3, 1, 12, 2, 10);
  Timer3Timer();  // the 12:01 titles first
  Timer3Timer();  // then the minute's own
  Timer3Timer();
  ASSERT_EQ(runs, (std::vector<std::string>{"2:1\tA\t", "2:1\tB\t"}));
  EXPECT_EQ(a.LastJunkaiDate, "2008/03/01 12:02");

  // The 12:03 run lasts until 12:05: nothing else was due meanwhile.
  SetNow(2008, 3, 1, 12, 3, 0);
  Launch().runAutomatic = [this] {
    runs.push_back(std::to_string(App().patrolRunMode) + ":" + TimedSelection());
    SetNow(2008, 3, 1, 12, 5, 20);
    return false;
  };
  Timer3Timer();
  Timer3Timer();
  EXPECT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs.back(), "2:1\tC\t");
  Launch().runAutomatic = [this] {
    runs.push_back(std::to_string(App().patrolRunMode) + ":" + TimedSelection());
    return false;
  };

  // Held for longer than a day: times older than a day stay lost, and an
  // unheld timer never runs a time that went by before.
  Launch().modalOpen = [] { return true; };
  Timer3Timer();
  Launch().modalOpen = [] { return false; };
  SetNow(2008, 3, 2, 12, 2, 30);
  for (int i = 0; i < 5; ++i) Timer3Timer();
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[3], "2:1\tD\t");  // 3/2 11:30
  EXPECT_EQ(runs[4], "2:1\tA\t");  // 3/2 12:01
  EXPECT_EQ(runs[5], "2:1\tB\t");  // 3/2 12:02, the minute's own
  SetNow(2008, 3, 2, 12, 4, 0);
  Timer3Timer();
  EXPECT_EQ(runs.size(), 6u) << "12:03 went by with the timer free: not a held time";
}

// A clock set back (by hand, by a time server correcting a fast clock, at the
// end of summer time) passes the same minutes again: a time that already ran
// that day does not run twice, however many times ran in between. Before,
// only the last run's minute was kept, so with two times in the span both
// ran again. A clock set back to a day not yet seen runs that day's times.
TEST_F(ScheduleTest, AClockSetBackDoesNotRunTheSameTimesAgain) {
  AppState& a = App();
  a.SeikeiList.Add(Title("A", "12", "00"));
  a.SeikeiList.Add(Title("B", "12", "01"));
  a.CheckedWeb = "2\tA\tB\t";
  a.KidouOption = "0\t4\t11\t59\t";  // and the daily time
  BuildScheduleList();
  TDateTime clock = platform::EncodeDate(2008, 3, 1) + platform::EncodeTime(11, 58, 0);
  platform::SetClock([&] { return clock; });
  std::vector<std::string> at;
  Launch().runAutomatic = [&] {
    at.push_back(platform::FormatDateTime("mm/dd hh:nn", clock) + " " + TimedSelection());
    return false;
  };
  const auto tick = [&](int seconds) {
    for (int i = 0; i < seconds; i += 10, clock += 10.0 / 86400) Timer3Timer();
  };
  tick(5 * 60);                   // to 12:03
  clock -= 4.5 / 1440;            // back to 11:58:30
  tick(5 * 60);
  EXPECT_EQ(at, (std::vector<std::string>{"03/01 11:59 ", "03/01 12:00 1\tA\t", "03/01 12:01 1\tB\t"}));
  clock -= 1.0 + 4.0 / 1440;      // back to the day before, 11:59:30
  tick(3 * 60);
  ASSERT_EQ(at.size(), 6u);
  EXPECT_EQ(at[3].substr(0, 11), "02/29 11:59");
  EXPECT_EQ(at[5], "02/29 12:01 1\tB\t");
}

// A clock set forward while the timer is held (the wrong time of a machine put
// right by hand or by a time server while a run or a message went on) leaps
// over the times between, as it does when the timer is free. Before, every
// time of the day leapt over ran, one patrol after another. A machine asleep
// meanwhile (the time really went by) still runs them, as before.
TEST_F(ScheduleTest, AClockSetForwardWhileHeldDoesNotRunTheTimesLeaptOver) {
  AppState& a = App();
  for (const char* hour : {"13", "15", "17"}) a.SeikeiList.Add(Title(std::string("T") + hour, hour, "00"));
  a.CheckedWeb = "3\tT13\tT15\tT17\t";
  a.KidouOption = "0\t4\t14\t00\t";
  BuildScheduleList();
  double elapsed = 1000.0;
  platform::SetElapsedClock([&] { return elapsed; });
  Launch().modalOpen = [] { return true; };
  SetNow(2008, 3, 1, 12, 0, 30);
  Timer3Timer();
  // Two minutes later the clock is put six hours forward.
  elapsed += 120;
  SetNow(2008, 3, 1, 18, 2, 30);
  Timer3Timer();
  Launch().modalOpen = [] { return false; };
  elapsed += 10;
  SetNow(2008, 3, 1, 18, 2, 40);
  for (int i = 0; i < 5; ++i) Timer3Timer();
  EXPECT_TRUE(runs.empty());

  // Asleep from 12:00 to 18:02 with a message open: the times went by.
  Launch().modalOpen = [] { return true; };
  SetNow(2008, 3, 2, 12, 0, 30);
  Timer3Timer();
  elapsed += 6 * 3600 + 120;
  Launch().modalOpen = [] { return false; };
  SetNow(2008, 3, 2, 18, 2, 30);
  for (int i = 0; i < 5; ++i) Timer3Timer();
  EXPECT_EQ(runs, (std::vector<std::string>{"2:1\tT13\t", "1:1\tT13\t", "2:1\tT15\t", "2:1\tT17\t"}));
}

// The present zone set for one test.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// A patrol time that went by while the timer was held across a summer-time
// change runs once afterwards, in zones whose clocks move by an hour or half
// an hour and at quarter-hour offsets. Before, the minutes of the hold were
// counted on the clock's face: a jump forward was taken for a clock set
// forward by hand and the hour before it was leapt over, and after the clock
// went back the hold seemed to end before it began, so the patrol time before
// the change was lost. The same time coming round again in the repeated hour
// does not run a second time. (Before, after the clock went back the time
// came an hour late, when its minute came round again.)
TEST_F(ScheduleTest, ATimeHeldAcrossASummerTimeChangeRunsOnce) {
  struct Change {
    const char* zone;
    int year, month, day;  // the change comes within that day (UTC)
  };
  const Change changes[] = {
      {"Europe/Berlin", 2026, 3, 29},      {"Europe/Berlin", 2026, 10, 25},
      {"America/New_York", 2026, 3, 8},    {"America/New_York", 2026, 11, 1},
      {"Australia/Lord_Howe", 2026, 4, 4}, {"Australia/Lord_Howe", 2026, 10, 3},
      {"Pacific/Chatham", 2026, 4, 4},     {"Pacific/Chatham", 2026, 9, 26},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.month));
    ZoneScope zone(c.zone);
    std::tm day{};
    day.tm_year = c.year - 1900;
    day.tm_mon = c.month - 1;
    day.tm_mday = c.day;
    std::time_t change = timegm(&day);
    const auto offset = [](std::time_t t) {
      std::tm tm{};
      localtime_r(&t, &tm);
      return tm.tm_gmtoff;
    };
    const long before = offset(change);
    while (offset(change) == before) change += 15 * 60;
    ASSERT_LT(change, timegm(&day) + 86400) << "no change that day";

    ResetApp();
    runs.clear();
    AppState& a = App();
    const platform::DateParts due = platform::DecodeDateTime(platform::LocalTimeOf(change - 5 * 60));
    a.SeikeiList.Add(Title("P", std::to_string(due.hour), std::to_string(due.minute)));
    a.CheckedWeb = "1\tP\t";
    a.KidouOption = "0\t2\t\t\t";
    BuildScheduleList();
    std::time_t moment = change - 10 * 60;
    platform::SetClock({});
    platform::SetSystemClock([&] { return moment; });
    platform::SetElapsedClock([&] { return static_cast<double>(moment); });
    // A message is open from ten minutes before the change to ten after.
    Launch().modalOpen = [] { return true; };
    for (; moment < change + 10 * 60; moment += 10) Timer3Timer();
    EXPECT_TRUE(runs.empty());
    Launch().modalOpen = [] { return false; };
    // It runs as soon as the message is closed, and not again.
    Timer3Timer();
    EXPECT_EQ(runs, (std::vector<std::string>{"2:1\tP\t"}));
    for (; moment < change + 3 * 3600; moment += 10) Timer3Timer();
    EXPECT_EQ(runs.size(), 1u);
    platform::SetSystemClock({});
  }
}

// The daily time too; a held timer in a mode without times keeps nothing.
TEST_F(ScheduleTest, AHeldDailyTimeRunsOnceAndAnOffModeKeepsNoHeldTime) {
  AppState& a = App();
  a.KidouOption = "0\t1\t12\t00\t";
  a.patrolBusy = true;
  SetNow(2008, 3, 1, 11, 59, 40);
  Timer3Timer();
  SetNow(2008, 3, 1, 12, 0, 40);
  Timer3Timer();
  a.patrolBusy = false;
  SetNow(2008, 3, 1, 12, 1, 5);
  Timer3Timer();
  Timer3Timer();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].substr(0, 2), "1:");
  EXPECT_EQ(a.LastJunkaiDate, "2008/03/01 12:00");

  a.KidouOption = "0\t0\t12\t30\t";
  a.patrolBusy = true;
  SetNow(2008, 3, 1, 12, 29, 0);
  Timer3Timer();
  a.patrolBusy = false;
  a.KidouOption = "0\t1\t12\t30\t";
  SetNow(2008, 3, 1, 12, 31, 0);
  Timer3Timer();
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(ScheduleTest, ARunThatThrowsLeavesTheTimerOnAndTheModeReset) {
  AppState& a = App();
  a.KidouOption = "0\t1\t12\t00\t";
  a.quitAfterPatrol = true;
  throwInRun = true;
  Timer3Timer();
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_EQ(timerLog.back(), '+');
  EXPECT_EQ(a.patrolRunMode, 0);
  EXPECT_EQ(a.LastJunkaiDate, "2008/03/01 12:00");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(dateAtClose, "2008/03/01 12:00") << "stored before the close writes the settings";
}

TEST_F(ScheduleTest, LaunchersOnlyRaiseWhileBusyAndQuitAfterwardsWhenAsked) {
  AppState& a = App();
  std::vector<int> pages;
  int raised = 0;
  Launch().runByHand = [&](PatrolPage p) { pages.push_back(static_cast<int>(p)); };
  Launch().raise = [&] { ++raised; };
  a.patrolRunMode = 2;
  WebW1Click();
  EXPECT_EQ(a.patrolRunMode, 0);
  M7Click();
  SpeedButton16Click();
  A1Click();
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 2}));
  a.patrolBusy = true;
  WebW1Click();
  A1Click();
  EXPECT_EQ(pages.size(), 4u);
  EXPECT_EQ(raised, 2);
  a.patrolBusy = false;
  a.quitAfterPatrol = true;
  WebW1Click();
  EXPECT_EQ(closes, 1);
  // A run by hand has its user at hand: the close may show its messages.
  EXPECT_FALSE(a.closeUnattended);
}

// In debug mode the web patrol command traces the refresh of the document
// rows after its dialog; the other launchers do not.
TEST_F(ScheduleTest, TheWebLauncherTracesTheRowRefreshInDebugMode) {
  std::vector<std::string> lines;
  SetTraceSink([&](const std::string& line) { lines.push_back(line); });
  const bool oldDebug = debugMode;
  debugMode = true;
  M7Click();
  SpeedButton16Click();
  EXPECT_TRUE(lines.empty());
  WebW1Click();
  debugMode = oldDebug;
  SetTraceSink({});
  std::vector<std::string> traces;
  for (const std::string& line : lines)
    if (line.starts_with("=")) traces.push_back(line);
  EXPECT_EQ(traces, (std::vector<std::string>{"=ListVew1Reset()start", "=ListVew1Reset()end"}));
}

// The quit after an automatic run is a close that nobody may be there to
// answer; a cancelled run does not quit.
TEST_F(ScheduleTest, TheQuitAfterAnAutomaticRunIsUnattended) {
  AppState& a = App();
  a.quitAfterPatrol = true;
  bool unattendedAtClose = false;
  SetMainCloseSink([&] {
    ++closes;
    unattendedAtClose = a.closeUnattended;
  });
  Launch().runAutomatic = [] { return true; };  // cancelled
  RunAutomaticPatrol();
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(a.closeUnattended);
  Launch().runAutomatic = [] { return false; };
  RunAutomaticPatrol();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(unattendedAtClose);
}

TEST_F(ScheduleTest, ACloseAskedWhileBusyIsCarriedOutOnRelease) {
  {
    PatrolBusyScope busy;
    EXPECT_TRUE(App().patrolBusy);
    App().closeDeferred = true;
  }
  EXPECT_FALSE(App().patrolBusy);
  EXPECT_EQ(closes, 1);
}

}  // namespace

