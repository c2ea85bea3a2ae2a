// The Palm Desktop side of the document builder: the current Palm user, the
// commands that start HotSync and the install tool, and the calls the main
// window's start-up makes into Palm Desktop.
#pragma once
#include <string>

// Fills the Palm Desktop calls of the main window's hooks (folder, users,
// HotSync, install tool). Called once at program start.
void InstallPalmDesktopHooks();

// Makes row `index` of the Palm user lists the current user (lastUserNameL,
// currentUserDir, currentUserId). False, and nothing changed, when the index
// names no row; an ID that is no number reads as 0.
bool SelectPalmUser(int index);

// The current user's folder name as it lies on disk (UTF-8).
std::string CurrentUserFolderOnDisk();
// The current user's folder of stored texts under the work folder.
std::string CurrentUserTextFolder();
// The current user's HotSync Install folder ("" without a Palm Desktop folder).
std::string CurrentUserInstallFolder();

// Item n of the output and copy option fileCopyDir, and a folder it names as
// an on-disk path (platform::SjisPathToDisk: a folder kept with the voiced
// kana of a name a Mac took apart composed is found as named on disk).
std::string FileCopyItem(int n);
std::string FileCopyFolder(int n);

// The user dialog's choice: selectedIndex -1 keeps the user. Either way the
// caption becomes "Folivant - " and the user's name.
void ApplyUserChoice(int selectedIndex);

// The launch menu's commands.
void StartHotSyncCommand();
void RunInstallToolCommand();
