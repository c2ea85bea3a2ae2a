#include "importers/LogImport.h"

#include "boards/InstallDateRun.h"
#include "boards/MessageLog.h"
#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/EventWait.h"
#include "core/Status.h"
#include "core/Helpers.h"
#include "core/ViewHooks.h"
#include "docbuild/DocumentList.h"
#include "docbuild/FileCommands.h"
#include "docbuild/InstallPipeline.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "titles/TemplateRegistration.h"

std::function<int(int)>& LogInstallHook() {
  static std::function<int(int)> hook;
  return hook;
}

int InstallLogDocument(int installMode) {
  if (LogInstallHook()) return LogInstallHook()(installMode);
  return InstallDocument(installMode);
}

platform::FileDialogRequest& LogOpenDialog() {
  static platform::FileDialogRequest request;
  return request;
}

std::vector<std::string> ChooseLogFiles() {
  platform::FileDialogRequest& dialog = LogOpenDialog();
  dialog.multiSelect = true;
  dialog.fileName.clear();
  std::vector<std::string> files = platform::CurrentDialogs().OpenFiles(dialog);
  if (!files.empty() && FileHooks().ClearView) FileHooks().ClearView();
  return files;
}

std::string ShowReadingFile(const std::string& path) {
  SetBusyCursor(true);
  const std::string name = FileNameSjis(path);
  ShowStatus(name + J("を読み込み中・・・・"));
  SetMainWindowCaption(App().programTitle + " - " + name);
  return name;
}

bool InstallNewMessages(bool ok, const std::string& option, const std::string& since, std::string& installDateKey,
                        int& counter, const std::string& name, int installMode) {
  AppState& a = App();
  if (ok) ok = CollectNewMessages(LogOption(option), NewestMesDate(since));
  a.editStrList.Clear();
  if (ok) {
    MakeBbsLog(LogOption(option), counter, name);
    // The build reads the raised date (the forum log's tree); a document not
    // made (its text or .pdb not written) puts it back, so that the next
    // import offers these messages again.
    const std::string before = installDateKey;
    StoreBoardInstallDate(installDateKey);
    SetEditorText(a.bbsLogTextList.Text());
    const int failedBefore = FailedInstallCount();
    InstallLogDocument(installMode);
    const bool made = FailedInstallCount() == failedBefore;
    if (!made) {
      KeepInstallDateForRetry(installDateKey, before);
      --counter;  // counts the documents made
    }
    return made;
  }
  if (FindAnsiStrItem(option, '\t', 5) != "1") {
    ShowNoMessage();
    InstallLogDocument(installMode);
  }
  return false;
}

bool LoadLogLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  if (!platform::FileExists(path)) return false;
  std::string text;
  {
    // Each step lets go of the one before it: a log can be hundreds of MB.
    std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes) return false;
    text = PlainTextToShiftJis(*bytes);
  }
  text = ReplaceSpaceBackspace(text);
  platform::StringList list;
  list.SetText(text);
  text = std::string();
  lines = std::move(list.Lines());
  return true;
}

std::string SjisColumns(std::string_view line, int start, std::size_t maxBytes) {
  if (start < 1 || static_cast<std::size_t>(start) > line.size()) return {};
  const std::size_t from = static_cast<std::size_t>(start - 1);
  std::size_t i = 0;
  while (i < from) i += platform::SjisCharLen(line, i);  // a character cut at the start is left out
  if (i >= line.size()) return {};
  return std::string(platform::SjisHead(line.substr(i), maxBytes - std::min(maxBytes, i - from)));
}

std::string NameBeforeFirstDot(const std::string& sjisName) { return FindAnsiStrItem(sjisName, '.', 1); }

bool StartsWithText(std::string_view line, std::string_view text) {
  return !text.empty() && line.size() >= text.size() && line.compare(0, text.size(), text) == 0;
}

LogImportScope::LogImportScope() = default;

void LogImportScope::ShowSummary(const std::string& text) {
  summary_ = text;
  ShowStatus(text);
}

LogImportScope::~LogImportScope() {
  SetBusyCursor(false);
  CaptionReset();
  // A CMN reader chose its profile for the build; with nothing new no build
  // ran to let go of it, and the next document would be made by it.
  App().useNiftyLogProfile = App().useCmnLogProfile = false;
  try {
    RemoveDuplicateDocs();
    // The rows come back without their marks, and the HTML list page does not
    // know the pages of the documents just made: both are taken again.
    RefreshDocListIcons();
    if (!summary_.empty()) ShowStatus(summary_);
  } catch (...) {
    // The list is rebuilt at the next import or start; the import itself is done.
  }
}
