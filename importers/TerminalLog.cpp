#include "importers/TerminalLog.h"

#include <QAction>
#include <QObject>
#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "boards/InstallDateRun.h"
#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/EventWait.h"
#include "core/Helpers.h"
#include "core/LogDates.h"
#include "core/MainForm.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "docbuild/InstallPipeline.h"
#include "docbuild/RunSettings.h"
#include "importers/ClippingLog.h"
#include "importers/CmnLog.h"
#include "importers/ForumLogSections.h"
#include "importers/LogImport.h"
#include "importers/MailParser.h"
#include "platform/Codec.h"
#include "titles/TemplateRegistration.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"

std::string niftyLoginMarker;
std::string niftyLogInLine;
std::string niftyMailReadCommand;
std::string lastTerminalFolder;

namespace {

using Range = std::pair<std::size_t, std::size_t>;

struct MailOptions {
  std::string keepDate, keepFrom, keepSubject;
  bool sinceDate = false, lastHours = false, nameFromSubject = false;
  int hours = 24;
};

MailOptions ReadMailOptions(const std::string& option) {
  auto item = [&](int n) { return FindAnsiStrItem(option, '\t', n); };
  MailOptions o;
  o.keepDate = item(1);
  o.keepFrom = item(2);
  o.keepSubject = item(3);
  o.sinceDate = item(4) == "1";
  o.lastHours = item(5) == "1";
  const std::string hours = item(7);
  o.hours = hours.size() < 9 ? NumberStringValue(hours).value_or(24) : 24;
  o.nameFromSubject = item(8) == "1";
  return o;
}

// The mail import of one log file.
struct MailRun {
  MailOptions options;
  TDateTime since = 0, start = 0, lastInstall = 0;
  TDateTime cap = 0;  // since rises no further: the earliest mail of the run not made
  bool openMail = false;  // set by a read command, kept from one connection to the next
  std::vector<long long> downloads;  // "MAIL>DOW" lines of the connection's mails, in order
  std::string subject;    // the last subject line met in the file
  int* mails = nullptr;
  bool stopped = false;   // a close of the main window ended the import

  // Whether App().mailKeysAtSince holds the key. A log of many mails of one
  // minute asks once for each mail, and the list grows by each: the keys are
  // looked up in a set that follows the list. The set is taken again from the
  // list after KeysReplaced, and whenever the list's size is not the one the
  // set was taken at.
  bool MadeAtSince(const std::string& key) {
    const std::vector<std::string>& keys = App().mailKeysAtSince;
    if (keysIndexed != keys.size()) {
      keysAtSince.clear();
      keysAtSince.insert(keys.begin(), keys.end());
      keysIndexed = keys.size();
    }
    return keysAtSince.contains(key);
  }
  // Appends the key of a mail made at the since-date to the list.
  void AddMadeAtSince(std::string key) {
    std::vector<std::string>& keys = App().mailKeysAtSince;
    const bool inStep = keysIndexed == keys.size();
    keys.push_back(key);
    if (inStep) {
      keysAtSince.insert(std::move(key));
      keysIndexed = keys.size();
    } else {
      KeysReplaced();
    }
  }
  // The list was cleared or put back.
  void KeysReplaced() { keysIndexed = SIZE_MAX; }
  std::unordered_set<std::string> keysAtSince;
  std::size_t keysIndexed = SIZE_MAX;
};

// The mails of one connection [begin, end) as line ranges; a range that is
// empty, reversed or reaches outside the connection is left out.
std::vector<Range> FindMails(const std::vector<std::string>& lines, std::size_t begin, std::size_t end,
                             bool& openMail, std::vector<long long>& downloads) {
  int mode = 0;
  for (std::size_t i = begin; i < end && mode == 0; ++i) {
    if (StartsWithText(lines[i], niftyMailReadCommand)) mode = 1;
    else if (StartsWithText(lines[i], mailStartMarker)) mode = 2;
  }
  // first and one past the last line, as signed indexes (a mail may begin
  // above its subject line or below its command).
  std::vector<std::pair<long long, long long>> mails;
  if (mode == 1) {
    for (std::size_t i = begin; i < end; ++i) {
      const std::string& line = lines[i];
      SetBusyCursor(true);
      if (StartsWithText(line, niftyMailReadCommand)) {
        if (!mails.empty()) mails.back().second = static_cast<long long>(i);
        mails.emplace_back(i + 2, i + 2);
        openMail = true;
      } else if (StartsWithText(line, "MAIL>DOW")) {
        continue;
      } else if (StartsWithText(line, mailEndMarker)) {
        if (!openMail) continue;
        if (!mails.empty()) mails.back().second = static_cast<long long>(i);
        openMail = false;
        break;
      } else if (!mails.empty()) {
        mails.back().second = static_cast<long long>(i) + 1;
      }
    }
  } else if (mode == 2) {
    for (std::size_t i = begin; i < end; ++i) {
      const long long at = static_cast<long long>(i);
      if (StartsWithText(lines[i], mailStartMarker)) {
        if (!mails.empty()) mails.back().second = at - 2;
        mails.emplace_back(at - 1, at - 1);
      } else if (!mails.empty()) {
        mails.back().second = at + 1;
      }
    }
  }
  if (mode == 1) {
    // A download prompt inside a mail belongs to the screen, not to the mail.
    for (auto& [first, last] : mails)
      for (long long i = std::max<long long>(first, 0); i < last && i < static_cast<long long>(end); ++i)
        if (StartsWithText(lines[static_cast<std::size_t>(i)], "MAIL>DOW")) downloads.push_back(i);
  }
  std::vector<Range> out;
  for (auto [first, last] : mails)
    if (first >= static_cast<long long>(begin) && first < last && last <= static_cast<long long>(end))
      out.emplace_back(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
  return out;
}

void InstallMail(const std::vector<std::string>& lines, Range mail, MailRun& run) {
  AppState& a = App();
  const MailOptions& o = run.options;
  a.editStrList.Clear();
  std::vector<std::string> mailLines;
  mailLines.reserve(mail.second - mail.first);
  for (std::size_t i = mail.first; i < mail.second; ++i)
    if (!std::binary_search(run.downloads.begin(), run.downloads.end(), static_cast<long long>(i)))
      mailLines.push_back(lines[i]);
  // A read command that showed nothing but a download prompt: no mail.
  if (mailLines.empty()) return;
  const TDateTime date = ParseNiftyDate(lines[mail.first]).value_or(0);
  if (o.sinceDate) {
    if (date < run.since) return;
  } else if (o.lastHours) {
    if (date < run.start - o.hours / 24.0) return;
  }
  // A mail of the since-date itself that an earlier import of the log
  // already made is passed over; another mail of that minute is new. A log
  // mail has no header every terminal shows alike: it is told by its text.
  std::string key;
  const auto keyOf = [&] {
    std::string text;
    for (const std::string& line : mailLines) text.append(line).append("\n");
    return MailKeyOfText(text);
  };
  if (o.sinceDate && !a.mailKeysAtSince.empty() && SameStoredSecond(date, run.since)) {
    key = keyOf();
    if (run.MadeAtSince(key)) return;
  }
  // With the date stamp, one mail a second. A close asked for before the mail
  // or during its pause ends the import here, before the mail raises any
  // date: the dates stay those of the mails made, and the next import of the
  // log begins with this mail.
  if (Run().swAddDate && !CloseAskedDuringWork()) WaitPastOneSecond(run.lastInstall, true);
  if (CloseAskedDuringWork()) {
    run.stopped = true;
    return;
  }
  // A mail whose document is not made leaves the date as it was, and no later
  // mail of the run raises it past that mail's date; a date far ahead of the
  // clock does not become it (MayRaiseInstallDate).
  const TDateTime sinceBefore = run.since;
  const std::string dateBefore = a.MailInstallDate;
  if (date >= run.since && MayRaiseInstallDate(date, platform::Now())) run.since = std::min(date, run.cap);
  a.MailInstallDate = platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", run.since);
  // The mails made at an earlier since-date are no longer asked about; they
  // are put back when this mail is not made. Kept as they are, they are not
  // copied: a log of many mails of one minute would copy the growing list
  // once for each mail.
  std::vector<std::string> keysBefore;
  const bool keysLeft = !SameStoredSecond(run.since, sinceBefore);
  if (keysLeft) {
    keysBefore = std::exchange(a.mailKeysAtSince, {});
    run.KeysReplaced();
  }
  const bool atSince = o.sinceDate && SameStoredSecond(date, run.since);
  if (atSince && key.empty()) key = keyOf();

  if (mailLines.size() > 2) mailLines.erase(mailLines.begin() + 2);
  // Header lines: only "Date:" and "From:" stay, each unless its item is "0".
  std::size_t out = 2, i = 2;
  for (; i < mailLines.size() && !mailLines[i].empty(); ++i) {
    const std::string& line = mailLines[i];
    const bool keep = (StartsWithText(line, "Date:") && o.keepDate != "0") ||
                      (StartsWithText(line, "From:") && o.keepFrom != "0");
    if (!keep) continue;
    if (out != i) mailLines[out] = std::move(mailLines[i]);
    ++out;
  }
  if (out < i) mailLines.erase(mailLines.begin() + out, mailLines.begin() + i);

  const std::string& subjectKey = J("      題名：");
  if (mailLines.size() > 1) {
    const bool isSubject = StartsWithText(mailLines[1], subjectKey);
    if (isSubject) run.subject = mailLines[1];
    if (isSubject && o.keepSubject == "0") mailLines.erase(mailLines.begin() + 1);
    else mailLines[1] = SjisColumns(mailLines[1], 7, 80);
  }
  mailLines.erase(mailLines.begin());
  a.editStrList.Lines() = std::move(mailLines);
  SetEditorText(a.editStrList.Text());

  RunSettings& settings = Run();
  settings.nextDocTitle.clear();
  if (o.nameFromSubject)
    settings.nextDocTitle = SjisColumns(deleteFileNameString(SjisColumns(run.subject, 13, 150)), 1, 130);
  const int failedBefore = FailedInstallCount();
  *run.mails += InstallLogDocument(0);
  if (FailedInstallCount() != failedBefore) {
    run.since = sinceBefore;
    a.MailInstallDate = dateBefore;
    if (keysLeft) {
      a.mailKeysAtSince = std::move(keysBefore);
      run.KeysReplaced();
    }
    if (date > 0 && date >= sinceBefore) {
      run.cap = std::min(run.cap, date);
      CapInstallDate(a.MailInstallDate, date);
    }
  } else if (atSince) {
    run.AddMadeAtSince(std::move(key));
  }
  SetBusyCursor(true);
  run.lastInstall = platform::Now();
}

struct ImportOutcome {
  bool last = false;        // the result of the last file handled
  bool any = false;         // some file was read
  bool notRead = false;     // the last file is missing or cannot be read
  bool unreadable = false;  // the last file is there but cannot be read
};

ImportOutcome ImportTerminalFiles(int kind, const std::string& path, const std::string& title) {
  AppState& a = App();
  LogImportScope scope;
  InstallDateRun dates;
  a.useNiftyLogProfile = true;
  int mails = 0, forumLogs = 0;
  ImportOutcome outcome;
  a.editStrList.Clear();
  if (FileHooks().ClearView) FileHooks().ClearView();
  // Clipping logs make documents of one name: with the date stamp, the next
  // one waits for another second, or it would replace the one before.
  std::optional<TDateTime> lastClipping;
  auto importOne = [&](const std::string& file) {
    if (kind == 4 && lastClipping && Run().swAddDate) WaitPastOneSecond(*lastClipping);
    if (kind == 4) {
      const ClippingOutcome clipping = ImportClippingLog(file, title);
      outcome.last = clipping == ClippingOutcome::Made;
      outcome.unreadable = clipping == ClippingOutcome::Unreadable;
      outcome.notRead = outcome.unreadable || clipping == ClippingOutcome::Missing;
    } else {
      outcome.last = ImportNiftyLog(kind, file, title, mails, forumLogs);
      outcome.notRead = !outcome.last;
    }
    outcome.any = outcome.any || outcome.last;
    if (kind == 4 && outcome.last) lastClipping = platform::Now();
  };
  if (path.empty()) {
    const std::vector<std::string> files = ChooseLogFiles();
    const LongWorkHold hold;
    for (const std::string& file : files) {
      // A close asked for during the file before leaves the rest for later.
      if (CloseAskedDuringWork()) break;
      ShowReadingFile(file);
      lastTerminalFolder = FolderOf(file);
      importOne(file);
      // A chosen log that cannot be read (removed meanwhile, no permission)
      // says so, as a mailbox does; the other files still import. (A
      // clipping log without an article is no such log.)
      if (outcome.notRead)
        platform::MsgBox(platform::DiskPathToSjis(file) + J("が読めません"), "", platform::MB_OK);
    }
  } else {
    const LongWorkHold hold;
    importOne(path);
  }
  if (outcome.last) {
    const std::string head = a.lastUserNameL + J("へｲﾝｽﾄｰﾙ終了");
    const std::string m = std::to_string(mails), f = std::to_string(forumLogs);
    switch (kind) {
      case 1: scope.ShowSummary(head + J("(ﾒｰﾙ数=") + m + ")"); break;
      case 2: scope.ShowSummary(head + J("(ﾌｫｰﾗﾑﾛｸﾞ数=") + f + ")"); break;
      case 3: scope.ShowSummary(head + J("(ﾒｰﾙ数=") + m + J("  ﾌｫｰﾗﾑﾛｸﾞ数=") + f + ")"); break;
      case 4: scope.ShowSummary(head); break;
      default: break;
    }
  }
  return outcome;
}

// ---- the commands ----

using Key = std::string SettingsFields::*;

struct TerminalCommand {
  const char* handler;
  void (*setup)();
  int kind;
  Key mailDate;   // nullptr: no mails
  Key forumDate;  // nullptr: no forum logs
  Key folder;
  const char* program;
};

const TerminalCommand kCommands[] = {
    {"M2", &SetupAirCraftLog, 1, &SettingsFields::NiftyMailDate1, nullptr, &SettingsFields::NiftyLogFolder1, "AirCraft"},
    {"M3", &SetupEmNiftyLog, 1, &SettingsFields::NiftyMailDate2, nullptr, &SettingsFields::NiftyLogFolder2, "EmNifty"},
    {"N16", &SetupNifTermLog, 1, &SettingsFields::NiftyMailDate3, nullptr, &SettingsFields::NiftyLogFolder3, "NifTerm"},
    {"M5", &SetupMopTermLog, 1, &SettingsFields::NiftyMailDate4, nullptr, &SettingsFields::NiftyLogFolder4, "MopTerm"},
    {"F1", &SetupAirCraftLog, 2, nullptr, &SettingsFields::NiftyForumDate1, &SettingsFields::NiftyLogFolder1, "AirCraft"},
    {"F3", &SetupEmNiftyLog, 2, nullptr, &SettingsFields::NiftyForumDate2, &SettingsFields::NiftyLogFolder2, "EmNifty"},
    {"F4", &SetupNifTermLog, 2, nullptr, &SettingsFields::NiftyForumDate3, &SettingsFields::NiftyLogFolder3, "NifTerm"},
    {"F2", &SetupMopTermLog, 2, nullptr, &SettingsFields::NiftyForumDate4, &SettingsFields::NiftyLogFolder4, "MopTerm"},
    {"R1", &SetupAirCraftLog, 3, &SettingsFields::NiftyMailDate1, &SettingsFields::NiftyForumDate1,
     &SettingsFields::NiftyLogFolder1, "AirCraft"},
    {"R3", &SetupEmNiftyLog, 3, &SettingsFields::NiftyMailDate2, &SettingsFields::NiftyForumDate2,
     &SettingsFields::NiftyLogFolder2, "EmNifty"},
    {"R2", &SetupNifTermLog, 3, &SettingsFields::NiftyMailDate3, &SettingsFields::NiftyForumDate3,
     &SettingsFields::NiftyLogFolder3, "NifTerm"},
    {"R5", &SetupMopTermLog, 3, &SettingsFields::NiftyMailDate4, &SettingsFields::NiftyForumDate4,
     &SettingsFields::NiftyLogFolder4, "MopTerm"},
    {"CLIP1", &SetupClippingLog, 4, nullptr, nullptr, &SettingsFields::NiftyLogFolder5, nullptr},
};

// The mail command of a program: the commands that share its mail date
// share the mails it made at that date.
const char* MailOwner(const TerminalCommand& c) {
  for (const TerminalCommand& k : kCommands)
    if (k.mailDate == c.mailDate) return k.handler;
  return c.handler;
}

void RunCommand(const TerminalCommand& c) {
  AppState& a = App();
  c.setup();
  if (c.mailDate) a.MailInstallDate = a.*c.mailDate;
  if (c.forumDate) a.ForumInstallDate = a.*c.forumDate;
  // The mails already made at that date, as the last import of this
  // program's logs left them.
  std::optional<MailsTakenAtSince> taken;
  if (c.mailDate) taken.emplace(MailOwner(c), a.MailInstallDate);
  const ImportOutcome outcome = ImportTerminalFiles(c.kind, "", "");
  if (!outcome.any) return;
  if (c.mailDate) {
    a.*c.mailDate = a.MailInstallDate;
    taken->Keep();
    a.Mailer = c.program;
  }
  if (c.forumDate) {
    a.*c.forumDate = a.ForumInstallDate;
    a.NiftyTerm = c.program;
  }
  a.*c.folder = KeptLogFolder(lastTerminalFolder, a.*c.folder);
}

struct LogSetup {
  const char* loginMarker;
  const char* readCommand;
  const char* title;
  const char* filter;
  Key folder;
};

void Setup(const LogSetup& s) {
  niftyLoginMarker = s.loginMarker;
  niftyLogInLine = *s.loginMarker ? J("        LOG IN  －－－ ") : std::string();
  niftyMailReadCommand = s.readCommand;
  mailStartMarker = J("      題名：");
  mailEndMarker = "MAIL>";
  platform::FileDialogRequest& dialog = LogOpenDialog();
  dialog.title = J(s.title);
  dialog.filter = J(s.filter);
  dialog.filterIndex = 1;
  dialog.initialDir = LogStartFolder(App().*s.folder);
}

}  // namespace

std::vector<Range> SplitConnections(const std::vector<std::string>& lines) {
  std::vector<Range> table;
  if (!niftyLoginMarker.empty() && !niftyLogInLine.empty()) {
    table.emplace_back(0, 0);  // what stands before the first login: never imported
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (StartsWithText(lines[i], niftyLoginMarker)) table.emplace_back(i, i + 1);
      else if (StartsWithText(lines[i], niftyLogInLine)) table.back().second = std::max(table.back().first, i) ;
      else table.back().second = i + 1;
    }
    table.erase(table.begin());
  }
  if (table.empty()) table.emplace_back(0, lines.size());
  return table;
}

bool ImportNiftyLog(int kind, const std::string& path, const std::string& title, int& mails, int& forumLogs) {
  std::vector<std::string> lines;
  if (!LoadLogLines(path, lines)) return false;
  AppState& a = App();
  MailRun run;
  run.options = ReadMailOptions(a.MailOption);
  // A since-date far ahead of the clock would pass over every mail until then.
  if (LowerFarAheadInstallDate(a.MailInstallDate)) a.mailKeysAtSince.clear();
  run.since = StoredDateToDateTime(a.MailInstallDate);
  run.cap = InstallDateCap(a.MailInstallDate);
  run.start = run.lastInstall = platform::Now();
  run.mails = &mails;
  if (FileHooks().ClearView) FileHooks().ClearView();

  const std::vector<Range> connections = SplitConnections(lines);
  if (kind == 1 || kind == 3)
    for (const Range& c : connections) {
      for (const Range& mail : FindMails(lines, c.first, c.second, run.openMail, run.downloads)) {
        InstallMail(lines, mail, run);
        if (run.stopped) break;
      }
      if (run.stopped) break;
    }
  if ((kind == 2 || kind == 3) && !run.stopped) {
    const int n = static_cast<int>(connections.size());
    for (int k = 0; k < n; ++k) {
      // Every connection's document takes the log's name: with the date
      // stamp, the next one waits for another second, or it would replace
      // the one before.
      if (k > 0 && Run().swAddDate) WaitPastOneSecond(run.lastInstall);
      ImportForumSection(lines, connections[k].first, connections[k].second, k + 1, n, title, path, forumLogs);
      run.lastInstall = platform::Now();
    }
  }
  return true;
}

bool ImportTerminalLogs(int kind, const std::string& path, const std::string& title) {
  if (!path.empty() && kind == 2) {
    // The file patrol's forum logs: one connection, whatever command ran last.
    niftyLoginMarker.clear();
    niftyLogInLine.clear();
  }
  const ImportOutcome outcome = ImportTerminalFiles(kind, path, title);
  // The file patrol's clipping log that is there but cannot be read is an
  // error of its row, as a forum log's false is: not a log without articles.
  if (!path.empty() && kind == 4 && outcome.unreadable)
    throw platform::AppError(platform::DiskPathToSjis(path) + J("を読み込めません。"));
  return outcome.last;
}

void SetupAirCraftLog() {
  Setup({"Login: NIFTY", "MAIL>READ ", "AirCraft ﾛｸﾞ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)",
         "AirCraft ﾛｸﾞ(*.log)|*.log|すべてのﾌｧｲﾙ(*.*)|*.*", &SettingsFields::NiftyLogFolder1});
}
void SetupEmNiftyLog() {
  Setup({"Login: NIFTY", "MAIL>REA ", "EmNifty ﾛｸﾞ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)",
         "EmNifty ﾛｸﾞ(*.log)|*.log|すべてのﾌｧｲﾙ(*.*)|*.*", &SettingsFields::NiftyLogFolder2});
}
void SetupNifTermLog() {
  Setup({"Login: NIFTY", "MAIL>REA ", "NifTerm ﾛｸﾞ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)",
         "NifTerm ﾛｸﾞ(*.log　*.txt)|*.log;*.txt|すべてのﾌｧｲﾙ(*.*)|*.*", &SettingsFields::NiftyLogFolder3});
}
void SetupMopTermLog() {
  Setup({"", "MAIL>REA ", "MopTerm ﾛｸﾞ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)",
         "MopTerm ﾛｸﾞ(*.log *.eml)|*.log;*.eml|すべてのﾌｧｲﾙ(*.*)|*.*", &SettingsFields::NiftyLogFolder4});
}
void SetupClippingLog() {
  Setup({"", "MAIL>REA ", "CLIPPING ﾛｸﾞ　速攻ｲﾝｽﾄｰﾙ(複数選択可能)",
         "CLIPPING ﾛｸﾞ(*.log)|*.log|すべてのﾌｧｲﾙ(*.*)|*.*", &SettingsFields::NiftyLogFolder5});
}

bool RunTerminalCommand(std::string_view handler) {
  for (const TerminalCommand& c : kCommands)
    if (handler == c.handler) {
      RunCommand(c);
      return true;
    }
  return false;
}

void M2Click() { RunTerminalCommand("M2"); }
void M3Click() { RunTerminalCommand("M3"); }
void N16Click() { RunTerminalCommand("N16"); }

void ConnectLogImportMenus(TMainForm& form) {
  const std::pair<const char*, void (*)()> items[] = {
      {"M2", &M2Click}, {"M3", &M3Click}, {"N16", &N16Click}, {"INCMI1", &INCMI1Click}, {"N30", &N30Click}};
  for (auto [name, handler] : items)
    if (QAction* item = form.Item(name))
      QObject::connect(item, &QAction::triggered, &form, [handler = handler] { platform::RunGuarded(handler); });
}
