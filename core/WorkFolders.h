// The work folders under workDir: emptying them, and the clean-up at exit.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// True for a plain folder entry name: not empty, not "." or "..", and without
// a path separator or NUL.
bool IsPlainEntryName(std::string_view name);

// Deletes every file in the folder (sub-folders stay, symbolic links are
// removed without following them) and then removes the folder when it is
// empty. A folder that is missing, or is itself a symbolic link, is left
// alone. Failures are ignored. folder is an on-disk path.
void ClearFolder(const std::string& folder);

// The .pdb names of an Install folder (on-disk path), sorted, into
// pdbFileList; false when that folder cannot be read.
bool ScanInstallFolderPdb(const std::string& installFolder);

// The folders the program writes its files into (on-disk paths, each once):
// the work folder, the users' text folders, the Palm users' Install folders,
// the copy folders of fileCopyDir, the iPod and PDF transfer folders and the
// PocketPC folders that exist, the mail log folder and the folder of the
// settings file.
std::vector<std::string> WrittenFolders();
// Removes from those folders the temporary files of rewrites that a killed
// run left behind (platform::RemoveStaleTempFiles).
void RemoveStaleTempFiles();

// The clean-up at exit: removes the work folders "01", "02", "02F", "03" and
// "iPod/FVN", the "*.tmp" and "*.so-2022-jp" files of workDir and, with Palm
// Desktop, each user's document texts whose .pdb has left that user's
// Install folder. A user whose Install folder cannot be read is skipped.
void CleanupWorkFolders();

// Drops the update-check entries not checked within the last 10 days (or
// whose check time is empty or damaged) from lastModifiedList.
void PruneLastModified();
