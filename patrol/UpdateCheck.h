// Update detection: the last date seen per address or file in
// lastModifiedList ("key TAB date TAB check time"), the date of a board page
// from niftyDateList, and the date text of a Last-Modified time. The entries
// are pruned at start-up by PruneLastModified (core/WorkFolders.h).
#pragma once
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

// One check of a key against its entry. A date not newer than the stored one
// rewrites the entry at once (the date just seen and the check time); a newer
// date, or a key seen for the first time, is written only by ConfirmUpdated,
// so that a page whose fetch fails keeps its old entry.
struct UpdateJudgement {
  std::string key, date, checkedAt;
  bool updated = true;
  // Whether confirming it writes the entry: a newer date, or a first one.
  bool Writes() const { return updated && !date.empty(); }
};
// An empty date counts as updated and never reaches the list. With
// movedBackIsChange, a date older than the stored one counts as updated too:
// a page put back to an earlier version (a site restored from a backup)
// keeps that version's date, and it is not the page last fetched.
UpdateJudgement JudgeUpdated(std::string_view key, std::string_view date, bool movedBackIsChange = false);
// Writes a pending newer date: in place of the key's first entry, or appended.
void ConfirmUpdated(const UpdateJudgement& judgement);

// The changes taken in one run: a page or file found updated and confirmed
// for one title counts as updated again for the other titles (or links) of
// the run that have it, as long as its date has not moved. Without it the
// first title's confirmed date would leave every later one "not updated".
class UpdatesInRun {
 public:
  // JudgeUpdated, with a change taken earlier in the run taken again.
  UpdateJudgement Judge(std::string_view key, std::string_view date, bool movedBackIsChange = false) const;
  // ConfirmUpdated, and the change remembered for the run.
  void Confirm(const UpdateJudgement& judgement);
  void Clear() { taken_.clear(); }

 private:
  std::set<std::pair<std::string, std::string>> taken_;  // key, date
};

// The entry of key as it stands (none when the key has no entry), and that
// entry put back in place of the key's first entry (none: that entry goes).
// A change confirmed for a page whose document was then not made is
// withdrawn this way, so that the next check finds the page updated again.
std::optional<std::string> StoredUpdateEntry(std::string_view key);
void RestoreUpdateEntry(std::string_view key, const std::optional<std::string>& entry);

// Judges and writes at once (the file patrol): true when updated.
bool CheckUpdated(std::string_view key, std::string_view date);

// Whether a check made at checkedAt ("yyyy/mm/dd hh:nn:ss", local time) fell
// within the time a file's modification time fileTime stands for: its second,
// or with timeStep 2 (a file system that keeps times to two seconds) that
// second and the next. A file written again after such a check may show the
// same time.
bool CheckedWithinFileTime(std::string_view checkedAt, std::time_t fileTime, int timeStep);

// A Last-Modified time as "yyyy/mm/dd hh:nn:ss" in local time; "" for none.
std::string FormatLastModified(std::optional<std::time_t> lastModified);

// The date of a board page, "yyyy/mm/dd hh:nn:00", from the first
// niftyDateList entry that contains url (its date text holds the year, month,
// day, hour and minute at bytes 1, 7, 11, 23 and 27); "" when no entry
// contains url or the built date holds no digit.
std::string GetNiftyPageDate(std::string_view url);
