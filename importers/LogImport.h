// Pieces shared by the terminal, clipping and CMN log importers: the install
// call they all make, their open dialog, file and column helpers, and the
// restore of cursor, caption and log profile at the end of an import.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dialogs.h"

// Every log importer builds its documents through this call; empty runs
// InstallDocument. Tests and benchmarks put a recorder here.
std::function<int(int installMode)>& LogInstallHook();
int InstallLogDocument(int installMode);

// The open dialog of the log commands: a command's setup fills title, filter
// and start folder; the import sets multiple selection and clears the name.
platform::FileDialogRequest& LogOpenDialog();

// The files chosen in the log open dialog (multiple selection, no name
// proposed); the view is emptied when any was chosen.
std::vector<std::string> ChooseLogFiles();
// Before a chosen file is read: hourglass, "<name>を読み込み中・・・・" and the
// caption with the name. Returns the file name (CP932).
std::string ShowReadingFile(const std::string& path);

// The end of a board log import: when ok, keeps the new messages of
// BBSLogList against since; with some, builds the thread log (name as its log
// file name), raises installDateKey and installs it in installMode; without,
// installs "メッセージはありません。" unless item 5 of option is "1". True
// when new messages were installed: a build that reported no failure; after a
// failed one, installDateKey and counter keep their values. Under "since the
// last install" the messages made at the stored date are kept under owner
// ("mailerMailTaken=" lines): a log imported again passes them over, while
// another message of that minute is new.
bool InstallNewMessages(bool ok, const std::string& option, const std::string& since, std::string& installDateKey,
                        int& counter, const std::string& name, int installMode, const std::string& owner);

// The lines of a plain text log (on-disk path) as Shift_JIS, with every blank
// followed by a backspace made two blanks. False when the file cannot be read.
bool LoadLogLines(const std::string& path, std::vector<std::string>& lines);

// At most maxBytes bytes of line from 1-based column start, never half a
// double-byte character (a character cut by either end is left out); empty
// when the line ends before the column.
std::string SjisColumns(std::string_view line, int start, std::size_t maxBytes);

// The folder of the last log chosen as its setting keeps it: Shift_JIS text,
// name by name as file names are read (platform::DiskPathToSjis). A folder
// with a character Shift_JIS has not leaves before as it was.
std::string KeptLogFolder(const std::string& diskFolder, const std::string& before);
// The folder a log dialog starts in from such a setting (one in Shift_JIS,
// as from the Windows version, or the name on disk an earlier version kept).
std::string LogStartFolder(const std::string& kept);

// A file name (CP932) up to its first "." (FileNameSjis of
// titles/TemplateRegistration.h gives the name of a path).
std::string NameBeforeFirstDot(const std::string& sjisName);

// True when line starts with text, byte for byte (an empty text never matches).
bool StartsWithText(std::string_view line, std::string_view text);

// For the duration of an import: on every way out the cursor goes back, the
// caption is reset, the NIFTY log profile is cleared and the document list
// keeps one row per document, with its marks, and the HTML list page is
// written again.
class LogImportScope {
 public:
  LogImportScope();
  ~LogImportScope();
  LogImportScope(const LogImportScope&) = delete;
  LogImportScope& operator=(const LogImportScope&) = delete;
  // Shows the import's summary in the status bar, where it stays at the end
  // (the list then selects its last row, which shows that document's path).
  void ShowSummary(const std::string& text);

 private:
  std::string summary_;
};
