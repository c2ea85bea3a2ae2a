/*
 * Builds the patrol dialog's two lists from App().SeikeiList and stores them back at the close.
 * LoadPatrolTargets walks every title once, parses it, keeps it as a web or file row when its kind
 * fits, and adds one entry to each per-title list of PatrolState so that row i lines up across all
 * of them. It checks a row when its name is in the selection string of the run mode.
 * StorePatrolTargets writes the marks back as selection strings and the switches back as
 * WebMailOption.
 */
#include "patrol/PatrolTargets.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "boards/BoardKinds.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "core/Status.h"
#include "patrol/DateMacros.h"
#include "patrol/PatrolState.h"
#include "patrol/Pop3Reception.h"
#include "patrol/Schedule.h"
#include "platform/Codec.h"
#include "platform/Connection.h"
#include "titles/OptionStrings.h"
#include "titles/TitleRecord.h"

// Splits at each TAB; the last item runs to the first LF after the last TAB. For "2\tA\tB\tC" the
// items are 2, A, B and C, and the names are A and B.
std::vector<std::string> CheckedNames(const std::string& selection) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = selection.find('\t', start);
    if (tab == std::string::npos) {
      const std::size_t lf = selection.find('\n', start);
      items.push_back(selection.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
      break;
    }
    items.push_back(selection.substr(start, tab - start));
    start = tab + 1;
  }
  std::vector<std::string> names;
  // items always holds at least one entry, so front() is the count item, even for an empty string.
  const std::string& count = items.front();
  if (count.empty() || !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return names;
  // The count bounds the names; more digits than any list holds need no care.
  const std::size_t n = count.size() > 9 ? items.size() : std::strtoul(count.c_str(), nullptr, 10);
  for (std::size_t i = 1; i < items.size() && i <= n; ++i) names.push_back(items[i]);
  return names;
}

// Only rows present in both titles and checked count. For titles A, B and C with marks on, off,
// on, the result is "2\tA\tC".
std::string ComposeSelection(const platform::StringList& titles, const std::vector<bool>& checked) {
  int count = 0;
  std::string names;
  for (std::size_t i = 0; i < titles.Count() && i < checked.size(); ++i) {
    if (!checked[i]) continue;
    ++count;
    names += "\t" + titles[i];
  }
  return std::to_string(count) + names;
}

bool IsWebPatrolKind(std::string_view kind) {
  for (const char* k : {"1", "B", "W", "TV", "folomy", "RSS", "mixi", "BusinessSpace"})
    if (kind == k) return true;
  return IsNiftyBoardKind(kind);
}

bool IsFilePatrolKind(std::string_view kind) {
  return kind == "F" || kind == "FC" || kind == "FN" || kind == "FNC";
}

int WebKindIcon(std::string_view kind) {
  // The order matters: "1", "B" and "TV" are matched before the 'W' prefix test. Kinds with no
  // case of their own, such as "BusinessSpace" or a Nifty board kind, get icon 1.
  if (kind == "1" || kind == "B" || kind == "TV") return 2;
  // Any kind that starts with 'W' gets this icon, not only "W".
  if (!kind.empty() && kind.front() == 'W') return 8;
  if (kind == "folomy") return 5;
  if (kind == "RSS") return 6;
  if (kind == "mixi") return 7;
  return 1;
}

std::string RewriteBoardHost(const std::string& url) {
  const std::string oldPrefix = "http://" + Sites().oldBoardHost;
  if (url.compare(0, oldPrefix.size(), oldPrefix) != 0) return url;
  return "http://" + Sites().boardHost + url.substr(oldPrefix.size());
}

namespace {

// The checked names, looked up by name: with thousands of titles checked,
// a search of the whole selection for each title took most of the dialog's
// opening. Holds views into names, which must outlive it.
class NameSet {
 public:
  // The views point into the strings of names. Both callers keep the vector alive in the enclosing
  // scope for as long as the set is used.
  explicit NameSet(const std::vector<std::string>& names) : names_(names.begin(), names.end()) {}
  bool Has(const std::string& name) const { return names_.count(name) > 0; }

 private:
  std::unordered_set<std::string_view> names_;
};

std::string WeekdayItems(const TitleRecord& r) {
  std::string text;
  // Seven fields joined by six TABs. Empty fields still keep their place, so the position of an
  // item is its weekday.
  for (int field = 40; field <= 46; ++field) {
    if (field > 40) text += '\t';
    text += r.Field(field);
  }
  return text;
}

std::string RowTime(const TitleRecord& r) {
  // For hour "7" and minute "30" this gives "7:30"; a title with no patrol hour shows an empty
  // time column.
  return r.patrolHour.empty() ? std::string() : r.patrolHour + ":" + r.patrolMinute;
}

// Empties every per-title list and what a new load starts without.
void ClearTargets(PatrolState& s) {
  for (platform::StringList* list :
       {&s.webTitleList, &s.webKindList, &s.webUrlList, &s.webFollowLinksList, &s.webLinkScopeList,
        &s.webLinkSelectList, &s.webLinkNumbersList, &s.webLinkUrlFilterList, &s.webLinkTextFilterList,
        &s.webLinkTextRegexList, &s.webLinkOrderList, &s.webEncodingList, &s.webLinkRangeStartList,
        &s.webLinkRangeEndList, &s.webLinkSpecialStartList, &s.webLinkSpecialEndList, &s.webSubLinkTextList,
        &s.webSubLinkRegexList, &s.webSubLinkOverwriteList, &s.webTitleIndexList, &s.fileTitleIndexList,
        &s.webWeekdayList, &s.fileWeekdayList, &s.webLoginIdList, &s.webLoginPasswordList, &s.webOptionList,
        &s.fileTitleList, &s.collectedForumList})
    list->Clear();
  s.notUpdatedTitleList.Clear();
  // Resets every link working list in one step. fetchedPageFiles, pageUpdateKeys and the other run
  // lists are not touched here.
  s.links = LinkLists{};
  s.webChecked.clear();
  s.fileChecked.clear();
}

// Every list gets exactly one entry per call, so index alignment holds only while each Add here
// stays paired with one in ClearTargets.
void AddWebRow(PatrolState& s, const TitleRecord& r, std::size_t index) {
  // The decimal SeikeiList position of the title, by which the stages go back from a row to its
  // record. It differs from the row number whenever titles are skipped.
  s.webTitleIndexList.Add(std::to_string(index));
  s.webTitleList.Add(r.titleName);
  s.webKindList.Add(r.WebKubun);
  s.webUrlList.Add(RewriteBoardHost(r.urlOrPath));
  s.webFollowLinksList.Add(r.followLinks);
  s.webLinkScopeList.Add(r.linkScope);
  s.webLinkSelectList.Add(r.Field(55));
  s.webLinkNumbersList.Add(r.Field(56));
  // A filter whose macro cannot be expanded stays as written.
  s.webLinkUrlFilterList.Add(ExpandDateMacros(r.linkUrlFilter).value_or(r.linkUrlFilter));
  s.webLinkTextFilterList.Add(r.Field(80));
  s.webLinkTextRegexList.Add(r.Field(81));
  s.webLinkOrderList.Add(r.Field(82));
  s.webEncodingList.Add(r.encoding);
  s.webLinkRangeStartList.Add(r.Field(83));
  s.webLinkRangeEndList.Add(r.Field(84));
  s.webLinkSpecialStartList.Add(r.Field(85));
  s.webLinkSpecialEndList.Add(r.Field(86));
  s.webSubLinkTextList.Add(r.Field(99));
  s.webSubLinkRegexList.Add(r.Field(100));
  s.webSubLinkOverwriteList.Add(r.subLinkOverwrite);
  s.webWeekdayList.Add(WeekdayItems(r));
  s.webLoginIdList.Add(r.loginId);
  s.webLoginPasswordList.Add(r.Field(61));
  s.webOptionList.Add(r.webOption);
}

}  // namespace

PatrolRows LoadPatrolTargets(PatrolState& s) {
  AppState& a = App();
  patrolCancelled = false;
  if (debugMode) TestLogStr("verId", platform::GetPlatformName());
  ClearTargets(s);
  s.todayWeekday = platform::DayOfWeek(platform::Now());

  // In mode 2 both lists take the timed selection, not the stored CheckedWeb and CheckedFile.
  const bool timed = a.patrolRunMode == 2;
  const std::vector<std::string> webNames = CheckedNames(timed ? TimedSelection() : a.CheckedWeb);
  const std::vector<std::string> fileNames = CheckedNames(timed ? TimedSelection() : a.CheckedFile);
  const NameSet web(webNames), file(fileNames);

  PatrolRows rows;
  for (std::size_t i = 0; i < a.SeikeiList.Count(); ++i) {
    const TitleRecord r = TitleRecord::Parse(a.SeikeiList[i]);
    // A title with no address or path is listed in neither list.
    if (r.urlOrPath.empty()) continue;
    if (IsWebPatrolKind(r.WebKubun)) {
      const bool checked = web.Has(r.titleName);
      // The row number is the size of the marks before this row's push_back, so it counts rows,
      // not SeikeiList positions.
      if (checked && rows.firstCheckedWeb < 0) rows.firstCheckedWeb = static_cast<int>(s.webChecked.size());
      AddWebRow(s, r, i);
      s.webChecked.push_back(checked);
      rows.webTimes.push_back(RowTime(r));
      rows.webIcons.push_back(WebKindIcon(r.WebKubun));
    } else if (IsFilePatrolKind(r.WebKubun)) {
      const bool checked = file.Has(r.titleName);
      if (checked && rows.firstCheckedFile < 0) rows.firstCheckedFile = static_cast<int>(s.fileChecked.size());
      s.fileTitleIndexList.Add(std::to_string(i));
      s.fileTitleList.Add(r.titleName);
      s.fileWeekdayList.Add(WeekdayItems(r));
      s.fileChecked.push_back(checked);
      rows.fileTimes.push_back(RowTime(r));
    }
  }
  const int account = DefaultMailAccount();
  // The mail page is set to the default account before the switches are applied.
  SelectMailAccount(account);
  ApplyWebMailOption(s, a.WebMailOption);
  return rows;
}

void ApplyWebMailOption(PatrolState& s, const std::string& option) {
  const WebMailOptions o = WebMailOptions::Read(option);
  // These three switches are combined with OR, so a switch the dialog has already turned on stays
  // on. The others take the option's value as it is.
  s.webPatrol = s.webPatrol || o.patrolWeb;
  s.mailReception = s.mailReception || o.receiveMail;
  s.filePatrol = s.filePatrol || o.patrolFiles;
  s.hangUp = o.hangUp;
  s.restoreAtClose = o.restoreSelection;
  s.quitAfter = o.quitAfter;
  PatrolMailPage().unreadOnly = o.unreadOnly;
  s.fetcher.CheckBox9 = o.onlyUpdatedWeb;
  s.fileOnlyUpdated = o.onlyUpdatedFiles;
}

std::string ComposeWebMailOption(const PatrolState& s) {
  WebMailOptions o;
  o.patrolWeb = s.webPatrol;
  o.receiveMail = s.mailReception;
  o.hangUp = s.hangUp;
  o.restoreSelection = s.restoreAtClose;
  o.quitAfter = s.quitAfter;
  o.patrolFiles = s.filePatrol;
  o.unreadOnly = PatrolMailPage().unreadOnly;
  o.onlyUpdatedWeb = s.fetcher.CheckBox9;
  o.onlyUpdatedFiles = s.fileOnlyUpdated;
  return o.Compose();
}

std::string TimeSettingText(const std::string& kidouOption) {
  // Item 2 chooses the form and items 3 and 4 give the hour and minute. With "1", "7" and "30",
  // the label ends in "7:30". A mode other than 0, 1, 2 or 4 gives empty text.
  const std::string mode = FindAnsiStrItem(kidouOption, '\t', 2);
  const std::string time = FindAnsiStrItem(kidouOption, '\t', 3) + ":" + FindAnsiStrItem(kidouOption, '\t', 4);
  if (mode == "0") return J("時刻指定：なし");
  if (mode == "1") return J("時刻指定：") + time;
  if (mode == "2") return J("時刻指定：タイトル毎指定");
  if (mode == "4") return J("時刻指定：") + time + J("およびタイトル毎指定");
  return {};
}

void RestoreStartupSelection(PatrolState& s, bool web, bool file) {
  AppState& a = App();
  const auto restore = [](const std::string& saved, const platform::StringList& titles, RowMarks& checked) {
    // A saved value whose count item is empty leaves the marks as they are.
    if (FindAnsiStrItem(saved + "\n", '\t', 1).empty()) return;
    const std::vector<std::string> names = CheckedNames(saved);
    const NameSet set(names);
    // All marks are cleared first and then set one at a time through Set, so Checked() stays in
    // step. A title that is missing from the saved names ends up unchecked.
    checked.assign(titles.Count(), false);
    for (std::size_t i = 0; i < titles.Count(); ++i) checked.Set(i, set.Has(titles[i]));
  };
  if (web) restore(a.savedCheckedWeb, s.webTitleList, s.webChecked);
  if (file) restore(a.savedCheckedFile, s.fileTitleList, s.fileChecked);
}

void StorePatrolTargets(PatrolState& s, int topRow) {
  AppState& a = App();
  if (debugMode) TestLogStr("", "debug070401-1");
  // The marks are restored before they are composed below, so the start-up selection is what gets
  // stored when the switch asks for it.
  if (s.restoreAtClose) RestoreStartupSelection(s, true, true);
  if (!patrolCancelled) a.quitAfterPatrol = s.quitAfter;
  if (debugMode) TestLogStr("", "debug070401-2");
  // Only patrolRunMode 0 stores the selections, the switches and the schedule. Other modes return
  // here, after quitAfterPatrol has been set.
  if (a.patrolRunMode != 0) return;
  a.CheckedWeb = ComposeSelection(s.webTitleList, s.webChecked);
  if (debugMode) TestLogStr("", "debug070401-3");
  a.CheckedFile = ComposeSelection(s.fileTitleList, s.fileChecked);
  a.WebMailOption = ComposeWebMailOption(s);
  BuildScheduleList();
  a.webListTopIndex = s.webTitleList.Empty() ? -1 : topRow;
}

int DefaultMailAccount() {
  const platform::StringList& accounts = App().mailAccountList;
  for (std::size_t i = 0; i < accounts.Count(); ++i)
    if (FindAnsiStrItem(accounts[i] + "\n", '\t', 6) == "1") return static_cast<int>(i);
  return accounts.Empty() ? -1 : 0;
}

void SelectMailAccount(int index) {
  const platform::StringList& accounts = App().mailAccountList;
  Pop3MailPage& page = PatrolMailPage();
  if (index < 0 || static_cast<std::size_t>(index) >= accounts.Count()) {
    page.accountIndex = -1;
    page.Edit1.clear();
    page.Edit2.clear();
    return;
  }
  const std::string record = accounts[index] + "\n";
  page.accountIndex = index;
  page.Edit1 = FindAnsiStrItem(record, '\t', 4);
  // The mail page holds the password after it passes through ScramblePassword with true.
  page.Edit2 = ScramblePassword(true, FindAnsiStrItem(record, '\t', 5));
}

std::string ElapsedText(TDateTime start, TDateTime now) {
  // The difference of two date-times is formatted as a time of day, so 25 hours shows as 01:00:00.
  return platform::FormatDateTime("hh:nn:ss", now - start);
}
