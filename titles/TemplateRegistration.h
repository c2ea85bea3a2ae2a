// Title templates: the template files of the work folder, the registration of
// templates as titles and the board accounts a template may ask for. The
// template dialog TFormTemplate and the account dialog TFormPasswordSet only
// map their controls onto these functions.
//
// A template file is a Shift_JIS text of "Seikei=" lines, each followed by one
// title record; other lines are ignored here. The file is never rewritten by
// the registration.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StringList.h"

// ---- template files ----

// Full on-disk paths of the files of folder whose name ends in ".tpl" (any
// case), sorted by name without regard to case.
std::vector<std::string> ListTemplateFiles(const std::string& folder);
// The last part of an on-disk path.
std::string FileNameOnly(const std::string& path);
// The file name of an on-disk path as CP932 text (for captions, messages and
// the names taken from it), read as platform::FileNameToSjis reads it.
std::string FileNameSjis(const std::string& path);
// The last-write time of a file as "yyyy/mm/dd hh:nn"; "" when it is missing.
std::string FileTimeText(const std::string& path);

// The templates of one file: the "Seikei=" lines and, per line, the shown
// name, field 31 and field 57. Entry i of every list belongs to row i.
struct TemplateList {
  platform::StringList lines;
  platform::StringList names, urls, dates;

  // Loads the "Seikei=" lines of the file and fills the per-row lists; false
  // (and every list empty) when the file does not exist. A file that is there
  // but cannot be read leaves every list empty and sets unreadable.
  bool Load(const std::string& path);
  bool unreadable = false;
  // Refills names, urls and dates from lines.
  void FillRows();
};

// The name a template line shows: field 1 from its eighth byte, at most 500
// bytes, never splitting a double-byte character.
std::string TemplateName(std::string_view line);
// The icon of a template row by its kind code (field 30); -1 for none.
int TemplateIconIndex(std::string_view kind);

// Index of the first record of titles that contains text anywhere; -1 when none.
int FindTitleIndex(const platform::StringList& titles, std::string_view text);
// Compares a registered line ("Seikei=" + record, or just "Seikei=") with a
// template line: 9999 when a field other than 56, 60 and 61 differs, else the
// sum of 1 (field 56 differs) and 10 (the title has a login ID where the
// template asks for one with "?").
int CompareTemplateRecord(std::string_view registered, std::string_view tmpl);

// ---- board accounts ----

// The account setting a kind code uses: folomyIdPassWord, mixiIdPassWord or,
// for every other kind, defIdPassWord.
std::string& AccountSettingFor(std::string_view kind);
// The account dialog's caption for a kind ("ID ﾊﾟｽﾜｰﾄﾞ区分：..." in CP932).
std::string AccountCaption(std::string_view kind);
// Stores ID + TAB + scrambled password + TAB into the kind's account setting.
void StoreAccount(std::string_view kind, std::string_view id, std::string_view password);

// Asks the user for the account of a kind; label is the dialog's explanation
// (CP932). True when the user entered it ("登録する(&Y)").
using AccountAsk = std::function<bool(const std::string& label, const std::string& kind)>;

// When field 60 of template row begins with "?": asks for the account and
// copies it (ID and scrambled password) into fields 60 and 61 of the line.
// False when the user declined; true otherwise.
bool FillTemplateAccount(TemplateList& templates, int row, const std::string& name, const AccountAsk& ask);

struct RegistrationResult {
  int count = 0;                      // titles appended or replaced
  std::optional<std::string> panel;   // the new status-panel text, when one was set
};

// Registers the selected template rows (in row order) into titles, asking the
// overwrite question through the program's message box and the account
// through ask. A Cancel in the question ends the registration.
RegistrationResult RegisterTemplates(TemplateList& templates, const std::vector<int>& selectedRows,
                                     platform::StringList& titles, const AccountAsk& ask);
