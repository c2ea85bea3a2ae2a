// Update detection: lastModifiedList entries, board page dates and the date
// text of a Last-Modified time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/WorkFolders.h"
#include "patrol/UpdateCheck.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/patrol/PatrolTestUtil.h"
#include "tests/support/TestSupport.h"

using patrol_test::PatrolTest;
using Lines = std::vector<std::string>;

namespace {

class UpdateCheck : public PatrolTest {
 protected:
  UpdateEntryList& list() { return App().lastModifiedList; }
  static constexpr const char* kNow = "2008/03/01 12:00:00";
  static constexpr const char* kStored = "2008/02/28 10:00:00";
};

TEST_F(UpdateCheck, ComparesWithTheStoredDate) {
  list().Add(std::string("k\t2008/02/20 10:00:00\t") + kStored);
  // One second later: updated.
  EXPECT_TRUE(CheckUpdated("k", "2008/02/20 10:00:01"));
  EXPECT_EQ(list().Lines(), Lines({std::string("k\t2008/02/20 10:00:01\t") + kNow}));
  // The same text: not updated, the check time rewritten.
  SetNow(2008, 3, 1, 13, 0, 0);
  EXPECT_FALSE(CheckUpdated("k", "2008/02/20 10:00:01"));
  EXPECT_EQ(list().Lines(), Lines({"k\t2008/02/20 10:00:01\t2008/03/01 13:00:00"}));
  // A day earlier: not updated, and the entry moves back.
  EXPECT_FALSE(CheckUpdated("k", "2008/02/19 10:00:01"));
  EXPECT_EQ(list().Lines(), Lines({"k\t2008/02/19 10:00:01\t2008/03/01 13:00:00"}));
}

// A page date stored far ahead of the clock (a server's clock years off,
// kept before such dates were refused) made every later true date older, so
// the page never counted as updated again. A date other than it is a change
// now, and the true date is kept from then on; up to two days ahead (another
// zone's clock) the stored date is compared as before.
TEST_F(UpdateCheck, AStoredDateFarAheadOfTheClockDoesNotHoldThePageBack) {
  list().Add(std::string("far\t2031/01/01 00:00:00\t") + kStored);
  list().Add(std::string("near\t2008/03/03 11:00:00\t") + kStored);
  EXPECT_FALSE(CheckUpdated("far", "2031/01/01 00:00:00"));
  EXPECT_TRUE(CheckUpdated("far", "2008/02/29 10:00:00"));
  EXPECT_FALSE(CheckUpdated("far", "2008/02/29 10:00:00"));
  EXPECT_TRUE(CheckUpdated("far", "2008/03/01 09:00:00"));
  EXPECT_FALSE(CheckUpdated("near", "2008/02/29 10:00:00"));
  EXPECT_EQ(list().Lines(), Lines({std::string("far\t2008/03/01 09:00:00\t") + kNow,
                                   std::string("near\t2008/02/29 10:00:00\t") + kNow}));
}

TEST_F(UpdateCheck, NewKeysAreAppendedAndEmptyDatesLeaveNoEntry) {
  list().Add(std::string("http://a/\t2008/02/20 10:00:00\t") + kStored);
  EXPECT_TRUE(CheckUpdated("http://a/x", "2008/01/01 00:00:00"));  // a longer key is another key
  EXPECT_EQ(list().Count(), 2u);
  EXPECT_EQ(list()[1], std::string("http://a/x\t2008/01/01 00:00:00\t") + kNow);
  EXPECT_TRUE(CheckUpdated("new", ""));
  EXPECT_TRUE(CheckUpdated("http://a/", ""));
  EXPECT_EQ(list().Count(), 2u);
  EXPECT_EQ(FindAnsiStrItem(list()[0], '\t', 2), "2008/02/20 10:00:00");
}

TEST_F(UpdateCheck, TheFirstOfTwoEntriesWithOneKeyIsUsed) {
  list().Add("k\t2008/02/20 10:00:00\tx");
  list().Add("k\t2009/01/01 00:00:00\ty");
  EXPECT_TRUE(CheckUpdated("k", "2008/02/21 00:00:00"));
  EXPECT_EQ(list()[0], std::string("k\t2008/02/21 00:00:00\t") + kNow);
  EXPECT_EQ(list()[1], "k\t2009/01/01 00:00:00\ty");
}

TEST_F(UpdateCheck, ANewDateIsWrittenOnlyWhenConfirmed) {
  list().Add(std::string("k\t2008/02/20 10:00:00\t") + kStored);
  const UpdateJudgement newer = JudgeUpdated("k", "2008/02/21 00:00:00");
  EXPECT_TRUE(newer.updated);
  EXPECT_EQ(list()[0], std::string("k\t2008/02/20 10:00:00\t") + kStored);  // a failed fetch stops here
  ConfirmUpdated(newer);
  EXPECT_EQ(list()[0], std::string("k\t2008/02/21 00:00:00\t") + kNow);
  // Not updated: written at once; confirming changes nothing more.
  SetNow(2008, 3, 2, 0, 0, 0);
  const UpdateJudgement same = JudgeUpdated("k", "2008/02/21 00:00:00");
  EXPECT_FALSE(same.updated);
  EXPECT_EQ(list()[0], "k\t2008/02/21 00:00:00\t2008/03/02 00:00:00");
  ConfirmUpdated(same);
  EXPECT_EQ(list().Count(), 1u);
  // A first-seen key, confirmed: appended.
  const UpdateJudgement fresh = JudgeUpdated("n", "2008/01/01 00:00:00");
  EXPECT_EQ(list().Count(), 1u);
  ConfirmUpdated(fresh);
  EXPECT_EQ(list()[1], "n\t2008/01/01 00:00:00\t2008/03/02 00:00:00");
}

TEST_F(UpdateCheck, EntriesSurviveTheSettingsFileAndThePrune) {
  testing_support::TempDir tmp;
  testing_support::WorkDirScope wd(tmp.path());
  SetDefaultSettings();
  App().settingsFilePath = tmp.file("Folivant.ini");
  CheckUpdated("http://a/", "2008/02/20 10:00:00");
  CheckUpdated("/home/u/log.txt", "2008/02/21 10:00:00");
  list().Add("old\t2008/01/01 00:00:00\t2008/02/01 00:00:00");  // checked a month ago
  const Lines before = list().Lines();
  ASSERT_TRUE(SaveSettings());
  list().Clear();
  ASSERT_EQ(LoadSettings(), SettingsLoadResult::Loaded);
  EXPECT_EQ(list().Lines(), before);
  PruneLastModified();
  EXPECT_EQ(list().Lines(), Lines(before.begin(), before.begin() + 2));
  EXPECT_FALSE(CheckUpdated("http://a/", "2008/02/20 10:00:00"));
}

// The first entry of a key as reading the list from its start finds it.
std::optional<std::string> FirstEntryOf(const Lines& lines, const std::string& key) {
  for (const std::string& e : lines)
    if (e == key || e.rfind(key + "\t", 0) == 0) return e;
  return std::nullopt;
}

// The entries are found by key through places kept beside the list; every
// writer of the list keeps them in step: the checks (rewriting, appending),
// the withdrawal (putting back, deleting the first of two entries of a key),
// the settings file read, the prune and clearing. Keys that are the start of
// another, keys entered twice and a key holding a TAB are among them.
TEST_F(UpdateCheck, TheLookUpByKeyFollowsEveryWriterOfTheList) {
  testing_support::TempDir tmp;
  testing_support::WorkDirScope wd(tmp.path());
  SetDefaultSettings();
  App().settingsFilePath = tmp.file("Folivant.ini");
  const std::vector<std::string> keys = {"http://a/", "http://a/x", "k", "k\tx", "dup", "new", "gone", "fresh", ""};
  const auto agree = [&](const std::string& step) {
    for (const std::string& key : keys) EXPECT_EQ(StoredUpdateEntry(key), FirstEntryOf(list().Lines(), key)) << step << " " << key;
  };
  list().Add(std::string("http://a/x\t2008/02/20 10:00:00\t") + kStored);
  list().Add(std::string("dup\t2008/02/20 10:00:00\t") + kStored);
  list().Add(std::string("http://a/\t2008/02/20 10:00:00\t") + kStored);
  list().Add("dup\t2009/01/01 00:00:00\t2008/02/27 00:00:00");
  list().Add(std::string("k\tx\t2008/02/20 10:00:00\t") + kStored);
  list().Add(std::string("gone\t2008/02/20 10:00:00\t2008/01/01 00:00:00"));
  agree("added");
  EXPECT_FALSE(CheckUpdated("http://a/", "2008/02/20 10:00:00"));  // rewritten in place
  EXPECT_TRUE(CheckUpdated("new", "2008/02/25 00:00:00"));         // appended
  CheckUpdated("k\tx", "2008/02/25 00:00:00");
  agree("checked");
  const std::optional<std::string> dupBefore = StoredUpdateEntry("dup");
  EXPECT_TRUE(CheckUpdated("dup", "2008/02/25 00:00:00"));
  RestoreUpdateEntry("dup", dupBefore);  // put back
  agree("put back");
  RestoreUpdateEntry("dup", std::nullopt);  // the first goes, the second is the first now
  EXPECT_EQ(StoredUpdateEntry("dup"), "dup\t2009/01/01 00:00:00\t2008/02/27 00:00:00");
  RestoreUpdateEntry("http://a/x", std::nullopt);
  RestoreUpdateEntry("fresh", std::string("fresh\t2008/02/01 00:00:00\t") + kNow);  // none before: appended
  EXPECT_EQ(list().Lines().back(), std::string("fresh\t2008/02/01 00:00:00\t") + kNow);
  agree("withdrawn");
  ASSERT_TRUE(SaveSettings());
  list().Clear();
  agree("cleared");
  ASSERT_EQ(LoadSettings(), SettingsLoadResult::Loaded);
  agree("read");
  PruneLastModified();  // "gone" was checked too long ago
  EXPECT_EQ(StoredUpdateEntry("gone"), std::nullopt);
  agree("pruned");
  list() = platform::StringList({"k\ta\tb", "k\tc\td"});
  agree("set");
  EXPECT_FALSE(CheckUpdated("k", "2008/02/25 00:00:00"));
  EXPECT_EQ(list().Lines(), Lines({std::string("k\t2008/02/25 00:00:00\t") + kNow, "k\tc\td"}));
  agree("set and checked");
}

// A patrol checks each of its pages once or twice: the list is read once in
// all, not once for each check.
TEST_F(UpdateCheck, ManyChecksReadTheListOnce) {
  UpdateEntryList& entries = list();
  for (int i = 0; i < 2000; ++i)
    entries.Add("http://h/p" + std::to_string(i) + ".html\t2008/02/20 10:00:00\t" + kStored);
  const std::size_t before = entries.EntriesRead();
  UpdatesInRun run;
  for (int i = 0; i < 2100; ++i) {
    const std::string key = "http://h/p" + std::to_string(i) + ".html";
    const UpdateJudgement j = run.Judge(key, i % 2 ? "2008/02/20 10:00:00" : "2008/02/21 10:00:00");
    EXPECT_EQ(j.updated, i % 2 == 0 || i >= 2000) << key;
    if (j.Writes()) {
      EXPECT_EQ(StoredUpdateEntry(key).has_value(), i < 2000);
      run.Confirm(j);
    }
  }
  EXPECT_EQ(entries.Count(), 2100u);
  EXPECT_EQ(entries.EntriesRead() - before, 2000u);
}

TEST_F(UpdateCheck, NiftyPageDatesFromTheFirstContainingEntry) {
  platform::StringList& dates = App().niftyDateList;
  dates.Add("http://b/mes/board1/list.htm\t" + J("2008年03月01日（土）　12時34分"));
  dates.Add("http://b/mes/board\t" + J("2007年01月02日（火）　03時04分"));
  EXPECT_EQ(GetNiftyPageDate("http://b/mes/board1/list.htm"), "2008/03/01 12:34:00");
  // Only part of a longer link listed earlier: the earlier entry wins.
  EXPECT_EQ(GetNiftyPageDate("http://b/mes/board"), "2008/03/01 12:34:00");
  EXPECT_EQ(GetNiftyPageDate("http://none/"), "");
  EXPECT_EQ(GetNiftyPageDate(""), "");
  dates.Clear();
  dates.Add("http://c/\t");  // no date text: no date, so the board is fetched every time
  dates.Add("http://d/\t" + J("日付なし"));
  dates.Add("http://e/\t" + J("2008年03月"));  // a short text: the parts that exist
  EXPECT_EQ(GetNiftyPageDate("http://c/"), "");
  EXPECT_EQ(GetNiftyPageDate("http://d/"), "");
  EXPECT_EQ(GetNiftyPageDate("http://e/"), "2008/03/ ::00");
}

TEST(FormatLastModified, LocalTimeOrNothing) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "JST-9", 1);
  tzset();
  EXPECT_EQ(FormatLastModified(std::time_t{0}), "1970/01/01 09:00:00");
  EXPECT_EQ(FormatLastModified(std::time_t{1204374896}), "2008/03/01 21:34:56");
  EXPECT_EQ(FormatLastModified(std::nullopt), "");
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(FormatLastModified(std::time_t{0}), "1970/01/01 00:00:00");  // no special "zero" date
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// A log written again after the patrol read it, in the time its file time
// stands for, shows the same time: it is taken once more. On FAT a time
// stands for two seconds, so a read in the second after it counts too.
TEST(CheckedWithinFileTime, TheFilesSecondOrTwoOnFat) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  const std::time_t t = 1204374896;  // 2008/03/01 12:34:56
  struct Case {
    const char* checkedAt;
    int step;
    bool within;
  };
  for (const Case& c : {Case{"2008/03/01 12:34:56", 1, true}, Case{"2008/03/01 12:34:57", 1, false},
                        Case{"2008/03/01 12:34:55", 1, false}, Case{"2008/03/01 12:34:56", 2, true},
                        Case{"2008/03/01 12:34:57", 2, true}, Case{"2008/03/01 12:34:58", 2, false},
                        Case{"2008/03/01 12:34:55", 2, false}, Case{"", 2, false}})
    EXPECT_EQ(CheckedWithinFileTime(c.checkedAt, t, c.step), c.within) << c.checkedAt << " step " << c.step;
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Times on the usual file systems are kept to the second.
TEST(FileTimeStep, OneSecondOffFat) {
  testing_support::TempDir dir;
  EXPECT_EQ(platform::FileTimeStep(dir.path()), 1);
  EXPECT_EQ(platform::FileTimeStep("/dev/shm"), 1);
  EXPECT_EQ(platform::FileTimeStep(dir.file("none")), 1);
}

}  // namespace
