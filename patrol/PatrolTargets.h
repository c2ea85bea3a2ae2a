// What the patrol dialog loads and stores, without its window: the rows of its
// web and file lists with their check marks, the switches read from and
// written to WebMailOption, the selection strings CheckedWeb and CheckedFile,
// the schedule label text and the mail account choice.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/StringList.h"

struct PatrolState;

// The names a selection string ("2\tA\tB") checks: items 2 to n + 1, n the
// count item. An empty or non-numeric count names no title. A trailing TAB
// is accepted; only the end of the string ends the last name.
std::vector<std::string> CheckedNames(const std::string& selection);
// The stored form of the checked rows: the count, then a TAB and each checked
// row's name in list order, no TAB after the last; "0" when none is checked.
std::string ComposeSelection(const platform::StringList& titles, const std::vector<bool>& checked);

// Kinds listed in the web list and in the file list.
bool IsWebPatrolKind(std::string_view kind);
bool IsFilePatrolKind(std::string_view kind);
// The web list's icon of a listed kind (a position of the kind image list).
int WebKindIcon(std::string_view kind);
// An address on the former board host moves to the current one.
std::string RewriteBoardHost(const std::string& url);

// What the window shows beside the state: the patrol time column of each row,
// the web rows' icons and the first checked row of each list (-1: none).
struct PatrolRows {
  std::vector<std::string> webTimes, fileTimes;
  std::vector<int> webIcons;
  int firstCheckedWeb = -1, firstCheckedFile = -1;
};

// Clears the cancel flag, refills every per-title list of state and the
// working lists a new load empties, from App().SeikeiList, and checks the rows
// of the selection of the run mode (timedSelection for title times). Then
// sets the switches from WebMailOption. Never fails: a row of a title field
// that cannot be read as wished keeps the text as stored.
PatrolRows LoadPatrolTargets(PatrolState& state);

// WebMailOption: items 1, 2 and 6 only switch on; the others are on exactly
// when "1". Item 7 is the mail page's unread-only switch.
void ApplyWebMailOption(PatrolState& state, const std::string& option);
std::string ComposeWebMailOption(const PatrolState& state);

// The schedule label for KidouOption.
std::string TimeSettingText(const std::string& kidouOption);

// Puts back the check marks of the selection loaded at start-up
// (savedCheckedWeb / savedCheckedFile) on the lists asked for; a saved value
// without a count item changes nothing.
void RestoreStartupSelection(PatrolState& state, bool web, bool file);

// The closing of the dialog: restores the start-up selection when asked,
// takes quitAfterPatrol from the switch unless the run was cancelled and,
// after a run by hand or a start-up run, stores the selections and the
// switches and rebuilds the schedule list. topRow is the web list's top
// visible row (-1 when it has no rows); it is kept for the next dialog.
void StorePatrolTargets(PatrolState& state, int topRow);

// The account choice of the mail page: the first account, or the first marked
// always-use; -1 without accounts.
int DefaultMailAccount();
// Takes account index for the mail page (its user and password); -1 or an
// index out of range clears it.
void SelectMailAccount(int index);

// The elapsed time since start, "hh:nn:ss" (hours of the day).
std::string ElapsedText(TDateTime start, TDateTime now);
