// The settings fields and the shared lists that the main window owns for the
// program's lifetime. Logic reaches them through App(), with or without a
// window; the main window holds the same instance.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/SettingsFields.h"
#include "core/UpdateEntries.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"

// The since-date of received mail when a run starts: before every mail.
inline constexpr const char* kFirstPop3InstallDate = "2000/01/01/00:00:00";

struct AppState : SettingsFields {
  using List = platform::StringList;
  List SeikeiList;          // title records, one TitleRecord per registered title
  List titleKindList;       // the title kinds
  List sampleTitleList;     // names of the sample titles
  List settingsLineList;    // lines of the settings file while it is read or written
  List editStrList;         // lines of the document being made
  List htmlTextList;        // text lines of a converted HTML file
  List ruleLineList;        // rule lines known to the formatter
  List palmUserNameList, palmUserDirList, palmUserIdList;  // Palm Desktop users
  List recentFileList, recentFolderList;
  List mailAccountList;     // POP3 accounts, one mailAccount record each
  List indexHeadingList, indexLineList;
  List docNameList;         // document names in document-list order
  List pdbFileList, txtFileList, htmlFileList, jpgFileList;
  List combinedMailList;
  List BBSLogList, bbsLogTextList;
  List scheduleList;
  List mailLogList;
  List messageIdList, receivedIdList;
  // The mailbox ("user@server") whose IDs those two lists hold, a TAB and the
  // name of the account it was received with: one entry, none when not known
  // (a settings file of an older version).
  List messageIdMailbox;
  // The received IDs of the other accounts' mailboxes, "mailbox TAB id".
  List mailboxIdList;
  // The mails of a mailer's files or a terminal program's logs already made
  // at its since-date, "menu item TAB since-date TAB mail key": a mail dated
  // exactly the since-date is one of them when the same file is imported
  // again.
  List mailerTakenList;
  UpdateEntryList lastModifiedList;
  List niftyDateList;
  List ipodNoteList;
  List checkedWebList;      // work list of the patrol selection

  // Values fixed at start-up or kept while the program runs (not saved).
  std::string programTitle = "Folivant";
  std::string pop3InstallDate;
  // The pop3InstallDate of each mailbox other than the one received last.
  std::map<std::string, std::string> pop3InstallDateOf;
  // The keys (MailKeyOf, MailKeyOfText) of the mails made at the since-date
  // the mail parser or the terminal-log import reads: a mail of that date and
  // key is passed over. The mailer and terminal-log commands fill it before
  // an import; empty for every other mail import.
  std::vector<std::string> mailKeysAtSince;
  bool patrolAtStartup = false;
  bool quitAfterPatrol = false;
  int webListTopIndex = -1;
  int patrolRunMode = 0;
  bool patrolBusy = false;     // a patrol dialog exists or a run is in progress
  bool automaticRun = false;   // a start-up or timed patrol runs: no message box may wait for a user
  bool closeDeferred = false;  // the main window was asked to close while busy
  bool closeUnattended = false;  // the close is the quit after an automatic run: no message box may wait
  // The first minute (minutes since the date origin) at which the schedule
  // timer was held by a run, a modal window or a network wait; -1 when it
  // was not held since it last looked at the clock.
  long long scheduleHeldMinute = -1;
  int installMode = 0;
  std::string importTitle;
  TDateTime tNewestForumDateTime = 0;
  // 64 bits: a start typed at the top of the 32-bit range goes on counting.
  std::int64_t jpgFolderRenban = 0;
  std::int64_t jpgFileRenban = 0;
  std::string savedCheckedWeb, savedCheckedFile;
  std::string scheduleStatusText;

  // The settings file and its format versions.
  std::string settingsFilePath;            // on-disk path; workDir + "/Folivant.ini" by default
  std::string NewVersion = "0.43";         // the version this build writes
  std::string OldVersion;                  // the "Version=" value read from the file
  bool settingsFileUnreadable = false;     // set by LoadSettings: SaveSettings keeps the file
  bool settingsFileDamaged = false;        // loaded, but not cleanly: kept once as ".broken" before it is rewritten
  // Built-in log profiles (title records).
  std::string niftyLogProfile;
  std::string cmnLogProfile;

  // Values the start-up fixes besides the settings. Paths marked on-disk are
  // UTF-8; the rest is CP932 text.
  std::string versionText;                 // "Version ..." of the About box
  int titleFieldCount = 101;               // fields of a title record
  bool showDebugUi = true;                 // debug mode shows the log view and the debug menu
  std::string palmDesktopDir;              // on-disk Palm Desktop folder; "" without it
  std::string currentUserDir = "USER";     // folder name of the current Palm user
  std::int32_t currentUserId = 0;          // HotSync ID of the current Palm user
  std::string installDir;                  // on-disk folder that receives the .pdb files
  std::string ruleLineText;                // "─" repeated lineStrLength times
  std::string openFileDir, quickInstallDir;  // on-disk start folders of the open dialogs
  std::string currentTitle;
  bool useNiftyLogProfile = false, useCmnLogProfile = false, noInstallTitle = false;
  bool respectNoInstall = true;
  std::string myMailerDateHeader = "Date:", myMailerFromHeader = "From:",
              myMailerSubjectHeader = "Subject:", myMailerBodySeparator;
  int pendingSelectIndex = -1, lastItemIndex = -1, openDocIndex = -1;
};

// The one process-wide instance.
AppState& App();
// Replaces the instance by a fresh one (tests).
void ResetApp();
