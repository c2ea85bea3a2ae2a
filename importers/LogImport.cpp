#include "importers/LogImport.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>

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
#include "importers/MailParser.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/DiskName.h"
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

std::string KeptLogFolder(const std::string& diskFolder, const std::string& before) {
  std::size_t unmapped = 0;
  std::string kept = platform::DiskPathToSjis(diskFolder, &unmapped);
  return unmapped == 0 ? kept : before;
}

std::string LogStartFolder(const std::string& kept) {
  return platform::IsRealFolder(kept) ? kept : platform::SjisPathToDisk(kept);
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

namespace {

// A message as the log gives it, its text included, so that a message cut
// off in a log still being written is another once it is complete. The text
// counts up to the first line at the terminal prompt "＞": what the log holds
// after the last message of a connection (the prompt, the commands that
// follow) is not the message's and differs from one reading to the next.
std::string MessageKey(const platform::StringList& list, const BbsRecord& r) {
  const std::string& prompt = J("＞");
  std::string text;
  for (std::size_t i = r.keyBegin; i < r.keyEnd && i < list.Count(); ++i) text.append(list[i]).append("\n");
  std::size_t end = r.bodyBegin;
  while (end < r.end && end < list.Count() && !BbsBodyText(list[end]).starts_with(prompt)) ++end;
  while (end > r.bodyBegin && BbsBodyText(list[end - 1]).find_first_not_of(" \t") == std::string_view::npos) --end;
  text.append("\n");
  for (std::size_t i = r.bodyBegin; i < end; ++i) text.append(list[i]).append("\n");
  return MailKeyOfText(text);
}

// "owner\tstamp\tkey" of a dated record other than a top post whose date is
// one of stamps, or empty.
std::string TakenEntry(const std::string& owner, const platform::StringList& list, const BbsRecord& r,
                       const std::set<std::string>& stamps) {
  if (BbsKeyValue(list, r, "No=") == "0") return {};
  const TDateTime d = ParseDateText(BbsKeyValue(list, r, "Date="));
  if (d == 0) return {};
  std::string stamp = FormatStamp(d);
  if (!stamps.contains(stamp)) return {};
  return owner + "\t" + stamp + "\t" + MessageKey(list, r);
}

// Takes out of BBSLogList the messages an earlier import made at their own
// stored date. True when messages made at since are on record, so that one
// left at that date is new.
bool DropMessagesMade(const std::string& owner, const std::string& since) {
  AppState& a = App();
  const std::string sinceStamp = FormatStamp(ParseDateText(since));
  std::set<std::string> taken, stamps;
  for (const std::string& entry : a.mailerTakenList) {
    if (FindAnsiStrItem(entry, '\t', 1) != owner) continue;
    taken.insert(entry);
    stamps.insert(FindAnsiStrItem(entry, '\t', 2));
  }
  const bool knownAtSince = stamps.contains(sinceStamp);
  if (taken.empty()) return false;
  platform::StringList& list = a.BBSLogList;
  const BbsLog log = ReadBbsLog(list);
  std::vector<char> drop(list.Count(), 0);
  bool any = false;
  for (const BbsRecord& r : log.records) {
    const std::string entry = TakenEntry(owner, list, r, stamps);
    if (entry.empty() || !taken.contains(entry)) continue;
    std::fill(drop.begin() + static_cast<std::ptrdiff_t>(r.begin), drop.begin() + static_cast<std::ptrdiff_t>(r.end + 1), 1);
    any = true;
  }
  if (any) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < list.Count(); ++i)
      if (!drop[i]) kept.push_back(std::move(list.Lines()[i]));
    list = platform::StringList(std::move(kept));
  }
  return knownAtSince;
}

// The messages of the filtered BBSLogList dated at the new install date.
std::vector<std::string> MessagesAt(const std::string& owner, const std::string& installDate) {
  const platform::StringList& list = App().BBSLogList;
  const std::set<std::string> stamps = {FormatStamp(ParseDateText(installDate))};
  std::vector<std::string> entries;
  for (const BbsRecord& r : ReadBbsLog(list).records) {
    std::string entry = TakenEntry(owner, list, r, stamps);
    if (!entry.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

// Keeps the messages made at the install date, with those on record at the
// date this run began with (a later log of the run is read against it). The
// entries that stay keep their order, and each message made follows once, in
// the order made. A log whose messages all carry one date makes as many
// entries as messages: each is looked up in a set of those already listed.
void KeepMessagesMade(const std::string& owner, const std::string& since, const std::string& installDate,
                      std::vector<std::string> made) {
  AppState& a = App();
  const std::string sinceStamp = FormatStamp(ParseDateText(since));
  const std::string dateStamp = FormatStamp(ParseDateText(installDate));
  std::vector<std::string> list;
  // The set holds views of the list's strings: the room made here is never
  // outgrown, so they stay where they are.
  list.reserve(a.mailerTakenList.Count() + made.size());
  std::unordered_set<std::string_view> listed;
  listed.reserve(list.capacity());
  for (const std::string& entry : a.mailerTakenList) {
    if (FindAnsiStrItem(entry, '\t', 1) == owner) {
      const std::string stamp = FindAnsiStrItem(entry, '\t', 2);
      if (stamp != sinceStamp && stamp != dateStamp) continue;
    }
    list.push_back(entry);
    listed.insert(list.back());
  }
  for (std::string& entry : made)
    if (!listed.contains(entry)) {
      list.push_back(std::move(entry));
      listed.insert(list.back());
    }
  a.mailerTakenList = platform::StringList(std::move(list));
}

}  // namespace

bool InstallNewMessages(bool ok, const std::string& option, const std::string& since, std::string& installDateKey,
                        int& counter, const std::string& name, int installMode, const std::string& owner) {
  AppState& a = App();
  const bool sinceInstall = FindAnsiStrItem(option, '\t', 1) == "1";
  if (ok) {
    const bool knownAtSince = sinceInstall && DropMessagesMade(owner, since);
    ok = CollectNewMessages(LogOption(option), NewestMesDate(since), knownAtSince);
  }
  a.editStrList.Clear();
  if (ok) {
    MakeBbsLog(LogOption(option), counter, name);
    // The build reads the raised date (the forum log's tree); a document not
    // made (its text or .pdb not written) puts it back, so that the next
    // import offers these messages again.
    const std::string before = installDateKey;
    StoreBoardInstallDate(installDateKey);
    const std::vector<std::string> madeAtDate =
        sinceInstall ? MessagesAt(owner, installDateKey) : std::vector<std::string>();
    SetEditorText(a.bbsLogTextList.Text());
    const int failedBefore = FailedInstallCount();
    InstallLogDocument(installMode);
    const bool made = FailedInstallCount() == failedBefore;
    if (!made) {
      KeepInstallDateForRetry(installDateKey, before);
      --counter;  // counts the documents made
    } else if (sinceInstall) {
      KeepMessagesMade(owner, since, installDateKey, madeAtDate);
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
