// Title update from templates: compares two lists of title records by name
// and by address and replaces the older record by the newer one after a
// confirmation per record. The dialog TFormTitleKoshin maps its controls onto
// TitleUpdateRun.
//
// Modes: 1 registered titles updated from a template file (kept in
// SeikeiList after a copy of the settings file is made), 3 a template file
// updated from the registered titles, 4 new templates added from lines
// "title TAB URL" of the main editor (3 and 4 rewrite the template file).
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/StringList.h"

// Answer codes of the confirmation TFormKoshinKakunin.
enum KoshinAnswer : int { kKoshinYes = 0, kKoshinNo = 1, kKoshinStop = 2, kKoshinYesToAll = 3 };

// The comparison values of one record line that begins with "Seikei=".
struct KoshinKeys {
  std::string name;  // field 1 from its eighth byte, at most 1000 bytes
  std::string key;   // field 31 followed by field 62
  std::string date;  // field 57
};
KoshinKeys KoshinKeysOf(std::string_view line);

// "Seikei=" + the record a pasted title and URL make (fields 1 to 57).
std::string PastedLineRecord(std::string_view title, std::string_view url);
// The records made from the lines of text whose item 1 is not empty and does
// not begin with "http" and whose item 2 does (both without regard to case).
platform::StringList RecordsFromPastedText(std::string_view text);

// The confirmation text of one record (CP932, lines separated by CR LF).
std::string UpdateQuestionText(const KoshinKeys& oldKeys, const KoshinKeys& newKeys);

// The dialog's caption after a template file was read.
std::string UpdateCaption(int mode, const std::string& path, std::size_t lineCount);

// Copies "Folivant.ini" of folder to "FolivantBak.ini" (owner-only) unless a
// backup is there already. The settings file itself stays where it is.
// False when the copy was not made.
bool BackupSettingsFile(const std::string& folder);

class TitleUpdateRun {
 public:
  explicit TitleUpdateRun(int mode) : mode_(mode) {}

  int mode() const { return mode_; }
  platform::StringList OldTemplateList;   // the compared list (outer loop)
  platform::StringList newTemplateList;   // the source list (inner loop)
  platform::StringList updateTemplateLines;
  int koshinAnswer = -1;

  // Shows the confirmation with a text and returns the answer code it stored
  // in koshinAnswer. Empty: every question is answered No.
  std::function<int(const std::string& text)> confirm;
  // Progress of the outer loop: position, maximum.
  std::function<void(int position, int maximum)> progress;
  // Called by Run after the template file was read (the dialog's caption).
  std::function<void(const std::string& path, std::size_t lineCount)> loaded;

  // Reads the template file: mode 1 keeps only the "Seikei=" lines, modes 3
  // and 4 keep every line. False when the file does not exist; a file that is
  // there but cannot be read gives no lines, and Run says so and compares
  // nothing.
  bool LoadUpdateTemplate(const std::string& path);
  // Fills the two lists by mode from updateTemplateLines, titles and, in mode
  // 4, the editor's text.
  void FillLists(const platform::StringList& titles, std::string_view editorText);
  // The update loop (modes 1 and 3) or the addition loop (mode 4); returns the
  // number of changes.
  int UpdateLoop();
  int AdditionLoop();
  // Asks about one record unless Yes to all was chosen earlier in this run.
  int AskRecordUpdate(const KoshinKeys& oldKeys, const KoshinKeys& newKeys);

  // The whole run without a window: read the file, fill the lists, run the
  // loop, ask to save and store the result (mode 1 into titles after the
  // settings backup, modes 3 and 4 into the template file). Returns the
  // number of changes that were saved (0 when nothing was saved).
  int Run(const std::string& templatePath, platform::StringList& titles, std::string_view editorText);

 private:
  int mode_;
  bool templateUnreadable_ = false;
};

// The closing question: "更新対象はありませんでした。" for no change (returns
// 1), else the save question: 0 save, 1 do not save.
int FinishTitleUpdate(int mode, int count, const std::string& templatePath);
