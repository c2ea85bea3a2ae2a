#include "core/WorkFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>
#include <vector>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/Status.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/PalmDesktop.h"
#include "platform/PocketPc.h"

namespace {

using platform::EndsWithNoCase;
using platform::IsRealFolder;
using platform::IsRegularFile;

// The names in a folder, in name order; nullopt when it cannot be listed,
// also when its listing fails part-way: a part of it must not pass for the
// whole.
std::optional<std::vector<std::string>> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  const bool whole = platform::ListFolder(folder, [&names](const char* entry) {
    std::string name = entry;
    if (IsPlainEntryName(name)) names.push_back(std::move(name));
    return true;
  });
  if (!whole) return std::nullopt;
  std::sort(names.begin(), names.end());
  return names;
}

std::string ModeText(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "-1";
  return std::to_string(static_cast<int>(st.st_mode));
}

// Deletes the ordinary (not hidden) files of workDir whose names end in ext.
void DeleteWorkFiles(std::string_view ext) {
  auto names = ListFolder(workDir);
  if (!names) return;
  for (const std::string& name : *names) {
    if (name[0] == '.' || !EndsWithNoCase(name, ext)) continue;
    const std::string path = platform::JoinPath(workDir, name);
    if (IsRegularFile(path)) unlink(path.c_str());
  }
}

}  // namespace

bool ScanInstallFolderPdb(const std::string& install) {
  AppState& a = App();
  a.pdbFileList.Clear();
  if (!IsRealFolder(install)) return false;
  auto names = ListFolder(install);
  if (!names) return false;
  for (const std::string& name : *names)
    if (EndsWithNoCase(name, ".pdb") && IsRegularFile(platform::JoinPath(install, name)))
      a.pdbFileList.Add(name);
  return true;
}

namespace {

std::string DropLastFour(const std::string& name) {
  return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

}  // namespace

bool IsPlainEntryName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

void ClearFolder(const std::string& folder) {
  if (folder.empty() || !IsRealFolder(folder)) return;
  if (auto names = ListFolder(folder)) {
    for (const std::string& name : *names) {
      const std::string path = platform::JoinPath(folder, name);
      TestLogStr("fName1", platform::Utf8ToSjis(path));
      if (IsRealFolder(path)) continue;  // sub-folders stay
      unlink(path.c_str());              // a symbolic link goes, its target stays
    }
  }
  TestLogStr("tempDir", platform::Utf8ToSjis(folder));
  TestLogStr("FileGetAttr(tempDir)", ModeText(folder));
  chmod(folder.c_str(), S_IRWXU);
  TestLogStr("FileGetAttr(tempDir)", ModeText(folder));
  const bool removed = rmdir(folder.c_str()) == 0;
  if (debugMode) WriteTestLog(removed ? "bl=true" : "bl=false");
}

std::vector<std::string> WrittenFolders() {
  const AppState& a = App();
  std::vector<std::string> folders{workDir, platform::JoinPath(workDir, "USER")};
  // The settings file's folder, and that of the file it leads to when it is
  // a link (where it is written).
  if (!a.settingsFilePath.empty())
    for (const std::string& settings : {a.settingsFilePath, platform::FollowedLink(a.settingsFilePath)}) {
      const std::size_t slash = settings.rfind('/');
      if (slash != std::string::npos) folders.push_back(settings.substr(0, slash));
    }
  for (const std::string& userDir : a.palmUserDirList) {
    const std::string onDisk = platform::SjisToUtf8(userDir);
    if (IsPlainEntryName(onDisk)) folders.push_back(platform::JoinPath(workDir, onDisk));
    if (!a.palmDesktopDir.empty()) folders.push_back(platform::PalmInstallFolder(a.palmDesktopDir, userDir));
  }
  // The copy folders, the iPod (its root and "FVN") and the folder that the
  // PDF files are sent to.
  for (int item : {3, 4, 6, 8, 10, 18, 20, 24, 27}) {
    const std::string folder = platform::SjisPathToDisk(FindAnsiStrItem(a.fileCopyDir, '\t', item));
    if (!folder.empty()) folders.push_back(folder);
    if (!folder.empty() && item == 18) folders.push_back(platform::JoinPath(folder, "FVN"));
  }
  // The PocketPC folders that files are sent to (an empty one is the device's top).
  for (int item : {13, 21}) {
    const std::string device = FindAnsiStrItem(a.fileCopyDir, '\t', item);
    const std::string file = platform::ResolvePocketPcPath(platform::JoinPath(workDir, "PocketPC"), device + "\\x");
    const std::size_t slash = file.rfind('/');
    if (slash != std::string::npos) folders.push_back(file.substr(0, slash));
  }
  const std::string mailLogs = platform::SjisPathToDisk(FindAnsiStrItem(a.MailOption, '\t', 13));
  if (!mailLogs.empty()) folders.push_back(mailLogs);
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  return folders;
}

void RemoveStaleTempFiles() {
  for (const std::string& folder : WrittenFolders())
    if (IsRealFolder(folder)) platform::RemoveStaleTempFiles(folder);
}

void CleanupWorkFolders() {
  AppState& a = App();
  for (const char* sub : {"01", "02", "02F", "03", "iPod/FVN"})
    ClearFolder(platform::JoinPath(workDir, sub));
  DeleteWorkFiles(".tmp");
  DeleteWorkFiles(".so-2022-jp");

  if (a.NotForPalm != "0" || a.palmDesktopDir.empty()) return;
  for (const std::string& userDir : a.palmUserDirList) {
    const std::string onDisk = platform::SjisToUtf8(userDir);
    if (!IsPlainEntryName(onDisk)) continue;
    // Without a readable Install folder nothing tells which texts are still
    // reserved: keep them all.
    if (!ScanInstallFolderPdb(platform::PalmInstallFolder(a.palmDesktopDir, userDir))) continue;
    const std::string textDir = platform::JoinPath(workDir, onDisk);
    if (!IsRealFolder(textDir)) continue;
    auto names = ListFolder(textDir);
    if (!names) continue;
    // The reserved names are gathered once: each text is then found among
    // them by its name, not by reading every .pdb name again.
    std::unordered_set<std::string> reserved;
    reserved.reserve(a.pdbFileList.Count());
    for (const std::string& pdb : a.pdbFileList) reserved.insert(DropLastFour(pdb));
    for (const std::string& name : *names) {
      const std::string path = platform::JoinPath(textDir, name);
      if (!IsRegularFile(path)) continue;
      if (reserved.count(DropLastFour(name)) == 0) unlink(path.c_str());
    }
  }
}

namespace {
// "yyyy/mm/dd hh:nn:ss" at fixed byte positions; false when it is no date.
bool ReadCheckTime(const std::string& text, TDateTime& out) {
  auto number = [&](int start, int length, int& value) {
    std::string part = SubStr(text, start, length);
    if (static_cast<int>(part.size()) != length) return false;
    for (char c : part)
      if (c < '0' || c > '9') return false;
    value = std::stoi(part);
    return true;
  };
  int y, mo, d, h, mi, s;
  if (!number(1, 4, y) || !number(6, 2, mo) || !number(9, 2, d) || !number(12, 2, h) ||
      !number(15, 2, mi) || !number(18, 2, s))
    return false;
  TDateTime date, time;
  if (!platform::TryEncodeDate(y, mo, d, date) || !platform::TryEncodeTime(h, mi, s, 0, time)) return false;
  out = date + time;
  return true;
}
}  // namespace

void PruneLastModified() {
  UpdateEntryList& list = App().lastModifiedList;
  TestLogInt("lastModifiedList->Count", static_cast<std::int32_t>(list.Count()));
  const TDateTime limit = platform::Now() - 10.0;
  std::vector<std::string> kept;
  for (const std::string& entry : list) {
    TDateTime checked;
    const std::string item3 = FindAnsiStrItem(entry, '\t', 3);
    if (!item3.empty() && ReadCheckTime(item3, checked) && !(checked < limit)) kept.push_back(entry);
  }
  list = platform::StringList(std::move(kept));
  TestLogInt("lastModifiedList->Count", static_cast<std::int32_t>(list.Count()));
}
