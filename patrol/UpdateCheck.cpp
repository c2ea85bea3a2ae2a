/*
 * Keeps lastModifiedList, whose entries are key, last date and check time joined by tabs, and
 * judges dates against it. JudgeUpdated reads the key's first entry and rewrites it only for a
 * date that is not newer; ConfirmUpdated writes the rest later. UpdatesInRun layers a per-run set
 * of confirmed key and date pairs over both. StoredUpdateEntry and RestoreUpdateEntry save and put
 * back one entry.
 */
#include "patrol/UpdateCheck.h"

#include <algorithm>
#include <cstdio>

#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "platform/DateTime.h"
#include "platform/Sjis.h"

namespace {

// Same shape as FormatLastModified's text, so CheckedWithinFileTime can compare a check time with
// a file time as plain strings.
constexpr const char* kDateLayout = "yyyy/mm/dd hh:nn:ss";

// The place of the first entry whose key (item 1) is key; -1 when none.
long FindEntry(std::string_view key) { return App().lastModifiedList.Find(key); }

std::string Entry(const UpdateJudgement& j) { return j.key + '\t' + j.date + '\t' + j.checkedAt; }

}  // namespace

UpdateJudgement JudgeUpdated(std::string_view key, std::string_view date, bool movedBackIsChange) {
  UpdateJudgement j{std::string(key), std::string(date),
                    platform::FormatDateTime(kDateLayout, platform::Now()), true};
  // updated stays true, but Writes() is false for an empty date, so the list is neither read nor
  // changed.
  if (j.date.empty()) return j;
  if (const long entry = FindEntry(key); entry >= 0) {
    const std::string stored = FindAnsiStrItem(App().lastModifiedList[static_cast<std::size_t>(entry)], '\t', 2);
    // A stored date far ahead of the clock (a server's clock far off, kept
    // before such dates were refused) would leave every later true date
    // "older": any other date is a change.
    const TDateTime storedAt = ParseDateText(stored);
    const bool storedAhead = storedAt != 0 && !MayRaiseInstallDate(storedAt, platform::Now());
    // The zero-padded fixed-width layout makes text order the time order, so > means newer
    // ("09:05" sorts below "10:00"). A stored text that ParseDateText gives 0 for is never counted
    // ahead.
    j.updated = movedBackIsChange || storedAhead ? j.date != stored : j.date > stored;
    // A date that is not newer is settled now: the entry takes the date just seen and the check
    // time.
    if (!j.updated) App().lastModifiedList.Replace(static_cast<std::size_t>(entry), Entry(j));
  }
  return j;
}

void ConfirmUpdated(const UpdateJudgement& j) {
  if (!j.Writes()) return;
  if (const long entry = FindEntry(j.key); entry >= 0)
    App().lastModifiedList.Replace(static_cast<std::size_t>(entry), Entry(j));
  else
    App().lastModifiedList.Add(Entry(j));
}

UpdateJudgement UpdatesInRun::Judge(std::string_view key, std::string_view date, bool movedBackIsChange) const {
  UpdateJudgement j = JudgeUpdated(key, date, movedBackIsChange);
  // An earlier Confirm in the run already stored this date, so the plain judgement would say not
  // updated.
  if (!j.updated && taken_.count({j.key, j.date})) j.updated = true;
  return j;
}

void UpdatesInRun::Confirm(const UpdateJudgement& judgement) {
  ConfirmUpdated(judgement);
  if (judgement.Writes()) taken_.insert({judgement.key, judgement.date});
}

std::optional<std::string> StoredUpdateEntry(std::string_view key) {
  if (const long entry = FindEntry(key); entry >= 0) return App().lastModifiedList[static_cast<std::size_t>(entry)];
  return std::nullopt;
}

void RestoreUpdateEntry(std::string_view key, const std::optional<std::string>& entry) {
  UpdateEntryList& list = App().lastModifiedList;
  const long found = FindEntry(key);
  if (entry) {
    if (found >= 0)
      list.Replace(static_cast<std::size_t>(found), *entry);
    else
      list.Add(*entry);
  } else if (found >= 0) {
    // The key had no entry before, so removing it restores that absence.
    list.Delete(static_cast<std::size_t>(found));
  }
}

bool CheckUpdated(std::string_view key, std::string_view date) {
  const UpdateJudgement j = JudgeUpdated(key, date);
  ConfirmUpdated(j);
  return j.updated;
}

std::string FormatLastModified(std::optional<std::time_t> lastModified) {
  if (!lastModified) return {};
  std::tm local{};
  // A time localtime_r cannot convert gives empty text.
  if (!localtime_r(&*lastModified, &local)) return {};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

bool CheckedWithinFileTime(std::string_view checkedAt, std::time_t fileTime, int timeStep) {
  // A timeStep below 1 still checks the one second; with 2, fileTime and fileTime + 1 are both
  // tried.
  for (int k = 0; k < std::max(timeStep, 1); ++k) {
    const std::string second = FormatLastModified(fileTime + k);
    if (!second.empty() && checkedAt == second) return true;
  }
  return false;
}

std::string GetNiftyPageDate(std::string_view url) {
  for (const std::string& entry : App().niftyDateList) {
    if (platform::SjisFind(entry, url) == std::string::npos) continue;
    const std::string d = FindAnsiStrItem(entry, '\t', 2);
    const std::string date = SubStr(d, 1, 4) + "/" + SubStr(d, 7, 2) + "/" + SubStr(d, 11, 2) + " " +
                             SubStr(d, 23, 2) + ":" + SubStr(d, 27, 2) + ":00";
    // The appended ":00" is left out, so a date made of separators alone gives empty text.
    const bool hasDigit = std::any_of(date.begin(), date.end() - 3, [](char c) { return c >= '0' && c <= '9'; });
    return hasDigit ? date : std::string();
  }
  return {};
}
