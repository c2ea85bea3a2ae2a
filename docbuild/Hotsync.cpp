/*
 * Wires the Palm Desktop platform calls into the main window's hooks, and keeps the current Palm
 * user, picked by row from three parallel lists in App(). The folder helpers build paths from
 * currentUserDir, which SelectPalmUser sets, so they follow whichever user was chosen last.
 */
#include "docbuild/Hotsync.h"

#include <charconv>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/MainHooks.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/PalmDesktop.h"

namespace {
// Forwards platform diagnostics to the test log; handed to LoadPalmUsers and RunInstallTool.
void Trace(const std::string& label, const std::string& value) { TestLogStr(label, value); }
}  // namespace

void InstallPalmDesktopHooks() {
  MainHooks& h = Hooks();
  h.GetPalmDesktopPath = [] { return platform::GetPalmDesktopPath(); };
  h.LoadPalmUsers = [](const std::string& usersFile, platform::StringList& names,
                       platform::StringList& dirs, platform::StringList& ids) {
    return platform::LoadPalmUsers(usersFile, names, dirs, ids, Trace);
  };
  h.StartHotSync = StartHotSyncCommand;
  h.RunInstallTool = RunInstallToolCommand;
}

bool SelectPalmUser(int index) {
  AppState& a = App();
  // The three lists are indexed together, so a row missing from any of them is refused rather than
  // read past its end.
  if (index < 0 || static_cast<std::size_t>(index) >= a.palmUserNameList.Count() ||
      static_cast<std::size_t>(index) >= a.palmUserDirList.Count() ||
      static_cast<std::size_t>(index) >= a.palmUserIdList.Count())
    return false;
  a.lastUserNameL = a.palmUserNameList[index];
  a.currentUserDir = a.palmUserDirList[index];
  const std::string& idText = a.palmUserIdList[index];
  std::int32_t id = 0;
  auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
  // A partial parse such as "12a" fails the end check, and an out-of-range number fails ec, so
  // either gives 0.
  a.currentUserId = (ec == std::errc() && end == idText.data() + idText.size()) ? id : 0;
  return true;
}

std::string CurrentUserFolderOnDisk() { return platform::PalmUserFolderOnDisk(App().currentUserDir); }

std::string CurrentUserTextFolder() { return platform::JoinPath(workDir, CurrentUserFolderOnDisk()); }

std::string CurrentUserInstallFolder() {
  const AppState& a = App();
  // Without a Palm Desktop folder, no install path is built on an empty base.
  if (a.palmDesktopDir.empty()) return {};
  return platform::PalmInstallFolder(a.palmDesktopDir, a.currentUserDir);
}

// fileCopyDir holds tab-separated items; n selects one.
std::string FileCopyItem(int n) { return FindAnsiStrItem(App().fileCopyDir, '\t', n); }
std::string FileCopyFolder(int n) { return platform::SjisPathToDisk(FileCopyItem(n)); }

void ApplyUserChoice(int selectedIndex) {
  if (selectedIndex >= 0) SelectPalmUser(selectedIndex);
  // Rebuilt even when the choice was kept or refused, so the caption shows the unchanged user.
  SetMainWindowCaption(App().programTitle + " - " + App().lastUserNameL);
}

void StartHotSyncCommand() { platform::StartHotSync(App().palmDesktopDir); }

void RunInstallToolCommand() { platform::RunInstallTool(App().palmDesktopDir, Trace); }
