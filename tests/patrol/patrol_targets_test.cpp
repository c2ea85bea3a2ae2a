// The patrol dialog's load and close without its window: selection strings,
// the rows of the two lists, WebMailOption, the schedule label and the
// stored selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/AppState.h"
#include "core/SiteHosts.h"
#include "patrol/PatrolState.h"
#include "patrol/PatrolTargets.h"
#include "patrol/Pop3Reception.h"
#include "patrol/Schedule.h"
#include "platform/Codec.h"
#include "tests/patrol/PatrolTestUtil.h"
#include "titles/TitleRecord.h"

namespace {

using patrol_test::TitleOfKind;

// Resets the POP3 mail page and the timed selection before and after each test, after the base
// fixture's own setup and before its teardown, so an account choice or timed selection left by one
// test never reaches the next.
class PatrolTargetsTest : public patrol_test::PatrolTest {
 protected:
  void SetUp() override {
    PatrolTest::SetUp();
    PatrolMailPage() = Pop3MailPage{};
    TimedSelection().clear();
  }
  void TearDown() override {
    PatrolMailPage() = Pop3MailPage{};
    TimedSelection().clear();
    PatrolTest::TearDown();
  }
  // A fresh state per test, filled by LoadPatrolTargets and read back by StorePatrolTargets.
  PatrolState state;
};

// A selection is a count item followed by TAB-separated names, and the count bounds how many names
// are read: "1\tA\tB" gives only "A", while "3\tA\tB" gives the two names there are. An empty,
// non-numeric, zero or negative count gives no names; an overflowing count still reads the names
// present.
TEST_F(PatrolTargetsTest, SelectionStringsReadByTheirCount) {
  const struct {
    const char* selection;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {"\tA\tB", {}},          // empty count item
      {"x\tA", {}},            // not a number
      {"-1\tA", {}},
      {"0", {}},
      {"0\tA", {}},
      {"1\t2", {"2"}},         // a title named "2"
      {"2\tA\tB", {"A", "B"}},
      {"2\tA\tB\t", {"A", "B"}},  // trailing TAB
      {"1\tA\tB", {"A"}},         // the count bounds the names
      {"3\tA\tB", {"A", "B"}},
      {"2\tA\tA", {"A", "A"}},    // duplicate names
      {"1\tA\nB", {"A"}},         // the line end ends the last name
      {"99999999999999999999\tA", {"A"}},
  };
  // The selection string is streamed so a failing case names its input.
  for (const auto& c : cases) EXPECT_EQ(CheckedNames(c.selection), c.names) << c.selection;
}

TEST_F(PatrolTargetsTest, ComposedSelectionHasNoTrailingTab) {
  const platform::StringList titles({"A", "B", "C"});
  // Only checked rows are written, after their count: A, B, C marked on, off, on gives "2\tA\tC".
  // With none checked only "0" remains, and rows past the end of the marks count as unchecked.
  EXPECT_EQ(ComposeSelection(titles, {true, false, true}), "2\tA\tC");
  EXPECT_EQ(ComposeSelection(titles, {false, false, false}), "0");
  EXPECT_EQ(ComposeSelection(titles, {true}), "1\tA");  // marks shorter than rows
}

TEST_F(PatrolTargetsTest, RowsSplitByKindAndCheckedBySelection) {
  AppState& a = App();
  a.SeikeiList.Add(TitleOfKind("web", "1", "http://a/"));
  a.SeikeiList.Add(TitleOfKind("nourl", "1", ""));        // no URL: listed nowhere
  a.SeikeiList.Add(TitleOfKind("file", "F", "/tmp/x.txt"));
  a.SeikeiList.Add(TitleOfKind("mail", "M", "x"));          // not patrolled
  a.SeikeiList.Add(TitleOfKind("rss", "RSS", "http://r/"));
  a.SeikeiList.Add(TitleOfKind("nopath", "FN", ""));
  a.SeikeiList.Add(TitleOfKind("rss", "W", "http://w/"));   // same name: both checked
  a.SeikeiList.Add(TitleOfKind("log", "FNC", "/tmp/y.log"));
  a.CheckedWeb = "1\trss";
  a.CheckedFile = "2\tlog\t";
  // Kind "1", "RSS" and "W" rows with a URL go to the web list, and "F", "FN" and "FNC" rows with
  // a path go to the file list. Kind "M" and rows with an empty URL or path are listed nowhere.
  // The index lists keep each row's position in SeikeiList, so web rows 0, 4 and 6 stay
  // addressable.
  const PatrolRows rows = LoadPatrolTargets(state);
  EXPECT_EQ(state.webTitleList.Lines(), (std::vector<std::string>{"web", "rss", "rss"}));
  EXPECT_EQ(state.webTitleIndexList.Lines(), (std::vector<std::string>{"0", "4", "6"}));
  // Marks match by name, so "1\trss" checks both rows named rss; the trailing TAB of CheckedFile
  // still reads "log".
  EXPECT_EQ(state.webChecked, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(rows.webIcons, (std::vector<int>{2, 6, 8}));
  EXPECT_EQ(rows.firstCheckedWeb, 1);
  EXPECT_EQ(state.fileTitleList.Lines(), (std::vector<std::string>{"file", "log"}));
  EXPECT_EQ(state.fileTitleIndexList.Lines(), (std::vector<std::string>{"2", "7"}));
  EXPECT_EQ(state.fileChecked, (std::vector<bool>{false, true}));
  EXPECT_EQ(rows.firstCheckedFile, 1);
  // Every per-row list has one entry per row.
  for (const auto* list : {&state.webKindList, &state.webUrlList, &state.webLinkUrlFilterList,
                           &state.webWeekdayList, &state.webLoginPasswordList, &state.webOptionList,
                           &state.webSubLinkOverwriteList})
    EXPECT_EQ(list->Count(), 3u);
  EXPECT_EQ(state.fileWeekdayList.Count(), 2u);

  // A title schedule run checks from the timed selection in both lists.
  a.patrolRunMode = 2;
  // In mode 2 the marks come from the timed selection instead of CheckedWeb and CheckedFile. The
  // one selection names titles of both lists, and rss is now unchecked.
  TimedSelection() = "2\tweb\tfile\t";
  LoadPatrolTargets(state);
  EXPECT_EQ(state.webChecked, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(state.fileChecked, (std::vector<bool>{true, false}));
}

TEST_F(PatrolTargetsTest, RowFieldsTimesAndRewrites) {
  AppState& a = App();
  TitleRecord r;
  r.titleName = "board";
  r.WebKubun = "1";
  r.urlOrPath = "http://" + Sites().oldBoardHost + "/mes/" + std::string(600, 'x');
  r.patrolHour = "07";
  r.patrolMinute = "05";
  r.patrolSun = "1";
  r.patrolSat = "0";
  r.linkUrlFilter = "&YYYY&&MM&&DD&";
  r.Field(61) = "scrambled";
  a.SeikeiList.Add(r.Compose());
  r.titleName = "badmacro";
  r.urlOrPath = "http://other/";
  r.patrolHour.clear();
  r.linkUrlFilter = "&DD-x&";
  r.Field(55) = std::string(5000, 'n');  // any length
  a.SeikeiList.Add(r.Compose());
  // The old board host is rewritten to the current one with the 600-character tail kept. Hour and
  // minute are joined with a colon, and an empty hour gives no time. The weekday string carries
  // Sunday "1" and Saturday "0" with empty items between. A well-formed date macro filter expands
  // with the load date, while "&DD-x&" is kept as written. Field 61 passes through unchanged, and
  // field 55 is copied whole.
  const PatrolRows rows = LoadPatrolTargets(state);
  ASSERT_EQ(state.webUrlList.Count(), 2u);
  EXPECT_EQ(state.webUrlList[0], "http://" + Sites().boardHost + "/mes/" + std::string(600, 'x'));
  EXPECT_EQ(state.webUrlList[1], "http://other/");
  EXPECT_EQ(rows.webTimes, (std::vector<std::string>{"07:05", ""}));
  EXPECT_EQ(state.webWeekdayList[0], "1\t\t\t\t\t\t0");
  EXPECT_EQ(state.webLinkUrlFilterList[0], "20080301");  // expanded with the load date
  EXPECT_EQ(state.webLinkUrlFilterList[1], "&DD-x&");    // stays as written
  EXPECT_EQ(state.webLoginPasswordList[0], "scrambled");
  EXPECT_EQ(state.webLinkSelectList[1].size(), 5000u);
  EXPECT_EQ(state.todayWeekday, 7);  // 2008-03-01 was a Saturday
}

TEST_F(PatrolTargetsTest, LoadEmptiesTheRunsListsAndClearsTheCancelFlag) {
  state.collectedForumList.Add("forum");
  state.notUpdatedTitleList.Add("x");
  state.webTitleList.Add("old");
  patrolCancelled = true;
  // Load empties the lists of an earlier run and clears the cancel flag, so a run never starts
  // cancelled.
  LoadPatrolTargets(state);
  EXPECT_FALSE(state.IsForumCollected("forum"));
  EXPECT_TRUE(state.notUpdatedTitleList.Empty());
  EXPECT_TRUE(state.webTitleList.Empty());
  EXPECT_FALSE(patrolCancelled);
}

TEST_F(PatrolTargetsTest, WebMailOptionSwitchesWebMailAndFileOnlyOn) {
  const struct {
    const char* option;
    bool launcherWeb;
    std::string composed;
  } cases[] = {
      {"0\t0\t0\t", true, "1\t0\t0\t0\t0\t0\t0\t0\t0\t"},
      {"0\t0\t0\t", false, "0\t0\t0\t0\t0\t0\t0\t0\t0\t"},
      {"1\t1\t1\t1\t1\t1\t1\t1\t1\t", false, "1\t1\t1\t1\t1\t1\t1\t1\t1\t"},
      {"", true, "1\t0\t0\t0\t0\t0\t0\t0\t0\t"},
      {"x\t2\t\t1", false, "0\t0\t0\t1\t0\t0\t0\t0\t0\t"},
      {"0\t0\t0\t0\t0\t1\t0\t0\t1\t", false, "0\t0\t0\t0\t0\t1\t0\t0\t1\t"},
  };
  // Only "1" counts as on, so "x", "2" and an empty item read as off. The web switch is on when
  // either the launcher or the option's first item is on. Hang-up, quit-after and
  // file-only-updated are preset on here to show that the option overwrites them. The composed
  // option always has nine items, each followed by a TAB.
  for (const auto& c : cases) {
    PatrolState s;
    s.webPatrol = c.launcherWeb;
    s.hangUp = s.quitAfter = s.fileOnlyUpdated = true;  // overwritten by the option
    ApplyWebMailOption(s, c.option);
    EXPECT_EQ(ComposeWebMailOption(s), c.composed) << c.option;
  }
}

TEST_F(PatrolTargetsTest, TimeSettingLabel) {
  const struct {
    const char* kidou;
    const char* label;
  } cases[] = {
      {"0\t0\t07\t30", "時刻指定：なし"},
      {"1\t1\t07\t30", "時刻指定：07:30"},
      {"0\t2\t07\t30", "時刻指定：タイトル毎指定"},
      {"0\t4\t07\t30", "時刻指定：07:30およびタイトル毎指定"},
      {"0\t1\t\t", "時刻指定：:"},  // empty hour: shown as stored
      {"0\t", ""},
      {"0\t3\t07\t30", ""},
      {"", ""},
  };
  // The second item of KidouOption picks the label: 0 gives none, 1 the daily time from items
  // three and four, 2 per title, and 4 both. Any other value, or a missing item, gives an empty
  // label, and an empty hour and minute are shown as stored, as ":".
  for (const auto& c : cases) EXPECT_EQ(TimeSettingText(c.kidou), J(c.label)) << c.kidou;
}

TEST_F(PatrolTargetsTest, CloseStoresSelectionAndSwitchesOnlyOutsideTimedRuns) {
  AppState& a = App();
  a.SeikeiList.Add(TitleOfKind("A", "1", "http://a/"));
  a.SeikeiList.Add(TitleOfKind("B", "1", "http://b/"));
  a.SeikeiList.Add(TitleOfKind("F", "F", "/f"));
  a.CheckedWeb = "1\tA";
  a.savedCheckedWeb = "1\tB";
  a.savedCheckedFile = "";  // no count: the file marks stay
  LoadPatrolTargets(state);
  state.fileChecked = {true};
  state.quitAfter = true;
  state.restoreAtClose = true;

  a.patrolRunMode = 1;  // timed: only the restore and quit-after apply
  // In a timed run only the restore and quit-after apply. restoreAtClose re-reads the web marks
  // from savedCheckedWeb "1\tB", giving {false, true}. savedCheckedFile has no count, so the file
  // marks stay, and CheckedWeb and the top index are not stored.
  StorePatrolTargets(state, 0);
  EXPECT_EQ(state.webChecked, (std::vector<bool>{false, true}));
  EXPECT_EQ(state.fileChecked, (std::vector<bool>{true}));
  EXPECT_TRUE(a.quitAfterPatrol);
  EXPECT_EQ(a.CheckedWeb, "1\tA");
  EXPECT_EQ(a.webListTopIndex, -1);

  a.patrolRunMode = 0;
  patrolCancelled = true;  // a cancelled run keeps quitAfterPatrol off
  a.quitAfterPatrol = false;
  // Outside timed runs the restored marks are stored, becoming "1\tB" and "1\tF", and the second
  // argument becomes the top index.
  StorePatrolTargets(state, 1);
  EXPECT_FALSE(a.quitAfterPatrol);
  EXPECT_EQ(a.CheckedWeb, "1\tB");
  EXPECT_EQ(a.CheckedFile, "1\tF");
  EXPECT_EQ(a.WebMailOption, "0\t0\t0\t1\t1\t0\t0\t0\t0\t");
  EXPECT_EQ(a.webListTopIndex, 1);
  patrolCancelled = false;

  PatrolState empty;
  // A state with no rows stores "0" and a top index of -1.
  StorePatrolTargets(empty, 0);
  EXPECT_EQ(a.webListTopIndex, -1);
  EXPECT_EQ(a.CheckedWeb, "0");
}

TEST_F(PatrolTargetsTest, MailAccountChoice) {
  AppState& a = App();
  // With no accounts the default is -1; otherwise it is the first record whose sixth item is "1",
  // here index 1. A damaged record falls back to 0.
  EXPECT_EQ(DefaultMailAccount(), -1);
  a.mailAccountList.Add("one\thost\t110\tuser1\t\t0");
  a.mailAccountList.Add("two\thost\t110\tuser2\t\t1");
  a.mailAccountList.Add("three\thost\t110\tuser3\t\t1");
  EXPECT_EQ(DefaultMailAccount(), 1);
  // Selecting an account fills the page from that record, its fourth item into Edit1. An index out
  // of range gives -1 and an empty Edit1, and a short record also leaves Edit1 empty.
  SelectMailAccount(1);
  EXPECT_EQ(PatrolMailPage().accountIndex, 1);
  EXPECT_EQ(PatrolMailPage().Edit1, "user2");
  SelectMailAccount(7);
  EXPECT_EQ(PatrolMailPage().accountIndex, -1);
  EXPECT_EQ(PatrolMailPage().Edit1, "");
  a.mailAccountList.Clear();
  a.mailAccountList.Add("short");  // damaged record
  EXPECT_EQ(DefaultMailAccount(), 0);
  SelectMailAccount(0);
  EXPECT_EQ(PatrolMailPage().Edit1, "");
}

TEST_F(PatrolTargetsTest, ElapsedTimeShowsTheHoursOfTheDay) {
  const TDateTime start = platform::EncodeDate(2008, 3, 1);
  EXPECT_EQ(ElapsedText(start, start + platform::EncodeTime(1, 2, 3)), "01:02:03");
  // Only the time of day of the span is shown: one day and two hours reads "02:00:00".
  EXPECT_EQ(ElapsedText(start, start + 1 + platform::EncodeTime(2, 0, 0)), "02:00:00");
}

}  // namespace

namespace {

// The count of checked rows a run shows in each title's status text is kept
// with the marks, through every way they are set.
TEST(RowMarks, TheCountFollowsEveryChange) {
  RowMarks marks;
  std::vector<bool> shadow;
  // After each change the marks must equal a plain vector<bool> shadow, and Checked() must equal
  // the shadow's count of true.
  const auto agree = [&](const char* step) {
    EXPECT_EQ(marks, shadow) << step;
    EXPECT_EQ(marks.Checked(), std::count(shadow.begin(), shadow.end(), true)) << step;
  };
  for (bool on : {true, false, true, true}) {
    marks.push_back(on);
    shadow.push_back(on);
  }
  agree("added");
  // Row 1 is set on twice to show that setting a row to the value it already has leaves the count
  // unchanged.
  for (auto [row, on] : std::vector<std::pair<std::size_t, bool>>{{0, false}, {1, true}, {1, true}, {3, false}}) {
    marks.Set(row, on);
    shadow[row] = on;
    agree("set");
  }
  marks.assign(5, true);
  shadow.assign(5, true);
  agree("all on");
  marks.assign(3, false);
  shadow.assign(3, false);
  agree("all off");
  marks = std::vector<bool>{true, false, true};
  shadow = {true, false, true};
  agree("taken whole");
  marks.clear();
  shadow.clear();
  agree("cleared");
}

}  // namespace
