#include "core/StartUp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/MainHooks.h"
#include "core/Settings.h"
#include "core/Status.h"
#include "core/TitleKinds.h"
#include "core/WorkFolders.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/PalmDesktop.h"

namespace {

constexpr const char* kDebugSwitchUpper = "DEBUG";
constexpr const char* kDebugSwitchLower = "debug";
constexpr const char* kProgramVersion = "0.43";

std::string BuildDate() {
  // __DATE__ is "Mmm dd yyyy".
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string d = __DATE__;
  int m = 1;
  for (int i = 0; i < 12; ++i)
    if (d.compare(0, 3, months[i]) == 0) m = i + 1;
  std::string day = d.substr(4, 2);
  if (day[0] == ' ') day[0] = '0';
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s/%02d/%s", d.substr(7, 4).c_str(), m, day.c_str());
  return buf;
}

// The current directory. One that cannot be named (removed since the
// program was started in it) is "." with error set: its files are still
// reached through it, and no other folder is taken in its place, for the
// program empties its work folders at the close.
std::string CurrentDirectory(int& error) {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  error = ec.value();
  if (ec) dir = ".";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// The data folder (the current directory) cannot keep the program's files:
// removed since the program was started in it, or not writable. Said at
// once, as the program's other file messages say it, rather than first at
// the close, when the settings are not saved.
void TellUnusableDataFolder(int error) {
  std::string folder = workDir;
  if (error != 0) {
    // The name the system still keeps for a removed folder.
    std::error_code ec;
    folder = std::filesystem::read_symlink("/proc/self/cwd", ec).string();
    const std::string removed = " (deleted)";
    if (folder.size() > removed.size() && folder.ends_with(removed)) folder.resize(folder.size() - removed.size());
    if (ec || folder.empty()) folder = workDir;
  } else if (access(workDir.c_str(), W_OK | X_OK) == 0) {
    return;
  } else {
    error = errno;
  }
  const std::string name = J("フォルダ ") + platform::DiskPathToSjis(folder);
  const std::string what = error == ENOENT ? name + J(" が見つかりません。")
                                           : name + J(" に書き込めません。\n") + platform::SystemErrorText(error) + J("。");
  platform::MsgBox(what + "\n" + J("このフォルダには設定も文書も保存できません。"), J("エラー"), platform::MB_OK);
}

void MakeFolder(const std::string& path) { mkdir(path.c_str(), 0755); }

// A decimal 32-bit integer; false for anything else (a lone sign too).
bool ReadInt(const std::string& text, std::int32_t& out) {
  const std::optional<int> v = NumberStringValue(text);
  if (!v) return false;
  out = *v;
  return true;
}

// Step 15: Palm Desktop and its users. False when the start-up should end
// because the user chose to quit.
bool SetUpPalmDesktop() {
  AppState& a = App();
  MainHooks& h = Hooks();
  a.palmDesktopDir = h.GetPalmDesktopPath ? h.GetPalmDesktopPath() : std::string();
  bool usersFailed = false;
  if (a.NotForPalm == "0" && !a.palmDesktopDir.empty()) {
    int r = -1;
    if (h.LoadPalmUsers)
      r = h.LoadPalmUsers(platform::JoinPath(a.palmDesktopDir, "users.dat"), a.palmUserNameList,
                          a.palmUserDirList, a.palmUserIdList);
    const std::size_t rows = std::min({a.palmUserNameList.Count(), a.palmUserDirList.Count(),
                                       a.palmUserIdList.Count()});
    if (r >= 0 && rows > 0) {
      std::size_t row = 0;
      if (!a.lastUserNameL.empty()) {
        for (std::size_t i = 0; i < rows; ++i)
          if (a.palmUserNameList[i] == a.lastUserNameL) {
            row = i;
            break;
          }
        if (a.palmUserNameList[row] != a.lastUserNameL) row = 0;
      }
      a.lastUserNameL = a.palmUserNameList[row];
      a.currentUserDir = a.palmUserDirList[row];
      std::int32_t id = 0;
      a.currentUserId = ReadInt(a.palmUserIdList[row], id) ? id : 0;
    } else {
      // Unreadable users, or a users file that lists nobody: there is no
      // user to install for.
      usersFailed = true;
    }
  } else {
    if (a.NotForPalm == "0") a.NotForPalm = "1";
    a.palmDesktopDir.clear();
    a.currentUserDir = "USER";
  }
  if (a.NotForPalm == "0" && usersFailed) {
    const int answer = platform::MsgBox(
        J("Palm Desktopが見つかりません。\nPalm Desktopを正しくｲﾝｽﾄｰﾙして下さい。\n\n\n"
          "Palmﾃﾞﾊﾞｲｽへのｲﾝｽﾄｰﾙ機能を使用しますか？\n\n"
          "はい：このまま終了しますので、Palm Desktopをｲﾝｽﾄｰﾙして下さい。\n"
          "いいえ：以後Palmﾃﾞﾊﾞｲｽとの連携はしません。"),
        "", platform::MB_YESNO);
    if (answer == platform::IDYES) return false;
    a.NotForPalm = "1";
    a.palmDesktopDir.clear();
    a.currentUserDir = "USER";
  }
  return true;
}

// Step 23: the copy folders of fileCopyDir.
void CheckCopyFolders() {
  AppState& a = App();
  struct Copy {
    int flag, folder;
    const char* word;
  };
  for (const Copy& c : {Copy{1, 3, "PDB"}, Copy{2, 4, "TXT"}, Copy{5, 6, "HTML"}}) {
    if (FindAnsiStrItem(a.fileCopyDir, '\t', c.flag) != "1") continue;
    const std::string folder = FindAnsiStrItem(a.fileCopyDir, '\t', c.folder);
    if (!folder.empty() && platform::DirectoryExists(platform::SjisPathToDisk(folder))) continue;
    platform::MsgBox(std::string(c.word) + J("ファイルのコピー先フォルダ ") + folder + J(" が見つかりません。"),
                     J("アラーム"), platform::MB_OK);
    MakeFolder(platform::JoinPath(workDir, "TEMP"));
  }
}

}  // namespace

bool HasDebugSwitch(const std::string& firstArg) {
  return firstArg.find(kDebugSwitchUpper) != std::string::npos ||
         firstArg.find(kDebugSwitchLower) != std::string::npos;
}

bool HasOptionSwitch(const std::string& firstArg) { return firstArg.find('1') != std::string::npos; }

void SetVersionInfo() {
  AppState& a = App();
  a.NewVersion = kSettingsVersion;
  a.versionText = std::string("Version ") + kProgramVersion + " (" + BuildDate() + ")";
  a.titleFieldCount = 101;
  debugMode = false;
  a.showDebugUi = true;
}

bool ScheduleModeSet(const std::string& kidouOption) {
  const std::string mode = FindAnsiStrItem(kidouOption, '\t', 2);
  return mode == "1" || mode == "2" || mode == "4";
}

std::string MainCaption() {
  const AppState& a = App();
  if (a.NotForPalm == "0") return a.programTitle + " - " + a.lastUserNameL;
  return a.programTitle;
}

void ResetWorkingValues() {
  AppState& a = App();
  a.palmDesktopDir.clear();
  a.currentUserDir = "USER";
  a.currentUserId = 0;
  a.installDir.clear();
  a.ruleLineText.clear();
  a.openFileDir = workDir;
  a.quickInstallDir = workDir;
  a.currentTitle.clear();
  a.useNiftyLogProfile = a.useCmnLogProfile = a.noInstallTitle = false;
  a.respectNoInstall = true;
  a.pop3InstallDate = kFirstPop3InstallDate;
  a.pop3InstallDateOf.clear();
  a.myMailerDateHeader = "Date:";
  a.myMailerFromHeader = "From:";
  a.myMailerSubjectHeader = "Subject:";
  a.myMailerBodySeparator.clear();
  a.pendingSelectIndex = a.lastItemIndex = a.openDocIndex = a.webListTopIndex = -1;
}

StartupOutcome RunStartup(StartupUi& ui, const std::vector<std::string>& args) {
  AppState& a = App();
  MainHooks& h = Hooks();

  // 1-2. Version values and the command line.
  SetVersionInfo();
  const std::string arg1 = args.size() > 1 ? args[1] : std::string();
  const bool showOptionDialog = HasOptionSwitch(arg1);
  if (HasDebugSwitch(arg1)) debugMode = true;

  // 3-4. The work folder.
  int workDirError = 0;
  workDir = CurrentDirectory(workDirError);
  a.openFileDir = a.quickInstallDir = workDir;
  TestLogStr("ParamStr(0)", platform::Utf8ToSjis(args.empty() ? std::string() : args[0]));
  TestLogStr("ParamStr(1)", platform::Utf8ToSjis(arg1));
  TellUnusableDataFolder(workDirError);

  // 5-6.
  a.patrolAtStartup = false;
  a.quitAfterPatrol = false;
  if (debugMode) {
    ui.SetDebugUiVisible(a.showDebugUi);
    unlink(platform::JoinPath(workDir, "TestLog.txt").c_str());
  } else {
    ui.SetDebugUiVisible(false);
  }

  // 7-11. Settings file, defaults, title kinds, emptied lists.
  a.settingsFilePath = StartUpSettingsFilePath();
  {
    std::string name = std::filesystem::path(DefaultSettingsFilePath()).filename().string();
    a.programTitle = platform::Utf8ToSjis(name.size() > 4 ? name.substr(0, name.size() - 4) : name);
  }
  a.currentTitle.clear();
  a.OldVersion.clear();
  SetDefaultSettings();
  ResetWorkingValues();
  BuildTitleKindList();
  for (platform::StringList* l : {&a.docNameList, &a.mailLogList, &a.messageIdList, &a.receivedIdList,
                                  &a.messageIdMailbox, &a.mailboxIdList, &a.mailerTakenList, &a.niftyDateList})
    l->Clear();
  a.lastModifiedList.Clear();
  a.webListTopIndex = -1;

  // 12-13. The settings file over the defaults.
  LoadSettings();
  PruneLastModified();
  // The schedule timer starts at the end of the start-up, after its messages
  // (a missing copy folder, the option dialog), which may wait for the user:
  // a patrol time that goes by meanwhile runs once the timer is up, as one
  // that goes by while any other message is open.
  if (h.HoldSchedule) h.HoldSchedule();
  if (h.BuildRuleLines) h.BuildRuleLines();
  a.ruleLineText = HeaderRuleLine();

  // 14. Geometry; a value that does not read keeps the design-time bounds.
  Geometry gf, gt, gs;
  const bool hasF = ReadGeometry(a.size_F, gf);
  const bool hasT = ReadGeometry(a.size_T, gt);
  const bool hasS = ReadGeometry(a.size_S, gs);
  ui.ApplyGeometry(hasF ? &gf : nullptr, hasT ? &gt : nullptr, hasS ? &gs : nullptr);

  // 15-17. Palm Desktop, status, install folder.
  if (!SetUpPalmDesktop()) return StartupOutcome::CloseRequested;
  ShowStatus("");
  if (a.NotForPalm == "0" && !a.palmDesktopDir.empty())
    a.installDir = platform::PalmInstallFolder(a.palmDesktopDir, a.currentUserDir);
  else
    a.installDir = platform::JoinPath(workDir, "USER");

  // 18-19. Index panel, caption and the list's first column.
  ui.ShowIndexPanel(a.QuarnIndexCheck == "1");
  ui.SetCaption(MainCaption());
  ui.SetListFirstColumnWidth(a.NotForPalm == "1" ? 1 : 15);

  // 20-22. Sample account, work folders, TEMP.
  AddSampleMailAccount();
  for (const char* sub : {"01", "02", "02F", "03"}) MakeFolder(platform::JoinPath(workDir, sub));
  if (a.NotForPalm == "1" || a.NotForPalm == "2") MakeFolder(platform::JoinPath(workDir, "USER"));
  if (a.NotForPalm == "0")
    for (const std::string& dir : a.palmUserDirList) {
      const std::string onDisk = platform::SjisToUtf8(dir);
      if (IsPlainEntryName(onDisk)) MakeFolder(platform::JoinPath(workDir, onDisk));
    }
  ClearFolder(platform::JoinPath(workDir, "TEMP"));

  // 23-26. Copy folders, iPod staging, JPEG counters, error log. Temporary
  // files that a killed run left in the folders the program writes go first.
  RemoveStaleTempFiles();
  CheckCopyFolders();
  if (FindAnsiStrItem(a.fileCopyDir, '\t', 17) == "1" &&
      !platform::DirectoryExists(platform::JoinPath(workDir, "iPod/FVN")))
    MakeFolder(platform::JoinPath(workDir, "iPod/FVN"));
  if (const auto n = NumberStringValue64(FindAnsiStrItem(a.jpgOption, '\t', 10))) a.jpgFolderRenban = *n;
  if (const auto n = NumberStringValue64(FindAnsiStrItem(a.jpgOption, '\t', 14))) a.jpgFileRenban = *n;
  unlink(platform::JoinPath(workDir, "ErrLog.txt").c_str());

  // 27-28. Device mode, document list, fonts, editor.
  ui.ApplyDeviceMode();
  if (h.RebuildDocList) h.RebuildDocList();
  ui.ApplyFonts();
  ui.ResetEditor();

  // 29-30. Start-up patrol switches and the option dialog.
  a.patrolAtStartup = FindAnsiStrItem(a.KidouOption, '\t', 1) == "1";
  a.quitAfterPatrol = FindAnsiStrItem(a.WebMailOption, '\t', 5) == "1";
  if (showOptionDialog && h.ShowOptionSet) h.ShowOptionSet(a.patrolAtStartup, a.quitAfterPatrol);

  // 31-32. Versions and the sample titles.
  TestLogStr("OldVersion", a.OldVersion);
  TestLogStr("NewVersion", a.NewVersion);
  TestLogInt("SeikeiList->Count-1", static_cast<std::int32_t>(a.SeikeiList.Count()) - 1);
  if (NeedsSampleTitleImport()) ImportSampleTitles();  // an unreadable template imports nothing

  // 33-37. First document, schedule, start-up patrol, timer, transfers.
  if (ui.DocListRowCount() > 0) ui.SelectFirstDocRow();
  if (h.BuildScheduleList) h.BuildScheduleList();
  if (a.patrolAtStartup) {
    a.patrolRunMode = 0;
    if (h.RunAutomaticPatrol) h.RunAutomaticPatrol();
  }
  ui.SetTimer3(ScheduleModeSet(a.KidouOption));
  ui.ApplyTransferOptions();
  return StartupOutcome::Completed;
}
