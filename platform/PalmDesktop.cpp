/*
 * Reads Palm Desktop's settings and users file, and starts its programs. The registry string
 * values under the Core key give the Palm Desktop folder, and the user records are parsed from the
 * raw bytes of the users file into parallel lists. A user's folder name, stored in CP932, is
 * turned into the folder's name on disk for the install folder. A user's install flag is written
 * under the HotSync Manager key, while hotsync.exe is started detached and Instapp.exe is run and
 * waited for.
 */
#include "platform/PalmDesktop.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>

#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/Registry.h"

namespace platform {

const char* const kPalmCoreKey = "Software\\U.S. Robotics\\Pilot Desktop\\Core";
const char* const kHotSyncManagerKey = "Software\\U.S. Robotics\\Pilot Desktop\\HotSync Manager";

bool HasHotSyncPath() {
  std::string value;
  return RegReadString(kPalmCoreKey, "HotSyncPath", value) && !value.empty();
}

// The Path value is read only when HotSyncPath holds text, so a Core key without it gives an empty
// path.
std::string GetPalmDesktopPath() {
  if (!HasHotSyncPath()) return {};
  std::string path;
  if (!RegReadString(kPalmCoreKey, "Path", path)) return {};
  return path;
}

namespace {
constexpr unsigned char kSeparator = 0x80;
constexpr std::size_t kFirstRecord = 13;
}  // namespace

std::vector<PalmUserRecord> ParsePalmUsersFile(std::string_view data, int* lastFlagged) {
  std::vector<PalmUserRecord> users;
  int flagged = 0;
  const std::size_t n = data.size();
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
  // The bytes of the user name and folder name of a record read at c. Their
  // Shift_JIS characters may end in 0x80 (ム, 園, 摩 and many more kanji),
  // which is no separator there.
  auto inTextOf = [&](std::size_t c, std::size_t i) {
    // The name's length byte sits at c+4, so it must lie inside the data before it is read.
    if (c + 4 >= n) return false;
    const std::size_t nameStart = c + 5, nameEnd = nameStart + byte(c + 4);
    if (i >= nameStart && i < nameEnd) return true;
    // The folder name's length byte sits at nameEnd, the byte right after the name.
    if (nameEnd >= n) return false;
    const std::size_t dirStart = nameEnd + 1, dirEnd = dirStart + byte(nameEnd);
    return i >= dirStart && i < dirEnd;
  };
  auto nextSeparator = [&](std::size_t c, std::size_t from) -> std::size_t {
    for (std::size_t i = from; i < n; ++i)
      if (byte(i) == kSeparator && !inTextOf(c, i)) return i;
    return std::string_view::npos;
  };
  // Byte 0 caps how many records are read; an empty input reads none.
  const unsigned count = n > 0 ? byte(0) : 0;
  std::size_t c = kFirstRecord;
  bool more = true;
  for (unsigned r = 0; r < count && more; ++r) {
    // Find the start of the record: a separator within 12 bytes of the
    // candidate moves the candidate past it. c grows at every turn, so the
    // scan ends.
    std::size_t start = std::string_view::npos, sep = std::string_view::npos;
    while (c < n) {
      // The search starts after c and skips any 0x80 that falls inside the name or folder name of
      // a record read at c. For example, with c=13 and a separator at 20, the candidate moves to
      // 21.
      std::size_t s = nextSeparator(c, c + 1);
      if (s != std::string_view::npos && s <= c + 12) {
        c = s + 1;
        continue;
      }
      // A candidate with no later separator is still taken when at least 12 bytes follow it;
      // otherwise no record is found and the read ends.
      if (s != std::string_view::npos || n - (c + 1) >= 12) {
        start = c;
        sep = s;
      }
      break;
    }
    if (start == std::string_view::npos) break;
    const std::size_t p = start;
    if (p + 5 > n) break;
    PalmUserRecord u;
    // The ID is little-endian in bytes p and p+1: bytes 0x34 0x12 give 4660.
    u.id = static_cast<std::uint32_t>(byte(p) | (byte(p + 1) << 8));
    const std::size_t l1 = byte(p + 4);
    // This bound also covers the folder-name length byte that follows the name.
    if (p + 5 + l1 + 1 > n) break;
    u.name.assign(data.substr(p + 5, l1));
    const std::size_t l2 = byte(p + 5 + l1);
    // This bound also covers the flag byte after the folder name.
    if (p + 6 + l1 + l2 + 1 > n) break;
    u.dir.assign(data.substr(p + 6 + l1, l2));
    u.flagged = byte(p + 6 + l1 + l2) == 1;
    // The last flagged record wins, so with none flagged the result is 0, the same as when only
    // the first record is flagged.
    if (u.flagged) flagged = static_cast<int>(users.size());
    users.push_back(std::move(u));
    // A record with no separator after it is the last one.
    if (sep == std::string_view::npos) more = false;
    else c = sep + 1;
  }
  if (lastFlagged) *lastFlagged = flagged;
  return users;
}

int LoadPalmUsers(const std::string& usersFile, StringList& names, StringList& dirs,
                  StringList& ids, const PalmTrace& trace) {
  std::error_code ec;
  // A filesystem error counts as a missing file. Either way the lists are left untouched.
  if (!std::filesystem::exists(usersFile, ec)) return -1;
  names.Clear();
  dirs.Clear();
  ids.Clear();
  // Palm Desktop's user library does not exist here; the users file is the source.
  if (trace) trace("UserData.dll NOT exists", "");
  auto data = ReadWholeFile(usersFile);
  if (!data) {
    MsgBox(DiskPathToSjis(usersFile) + J("が開けません"), "", MB_OK);
    return -1;
  }
  int flagged = 0;
  // The three lists get one entry per record, in file order, so one index names one user in each.
  for (const PalmUserRecord& u : ParsePalmUsersFile(*data, &flagged)) {
    ids.Add(std::to_string(u.id));
    names.Add(u.name);
    dirs.Add(u.dir);
  }
  return flagged;
}

void SetHotSyncInstallFlag(std::int32_t id) {
  // For example, id 7 writes the value Install7.
  RegWriteInt(kHotSyncManagerKey, "Install" + std::to_string(id), 1);
}

std::string PalmUserFolderOnDisk(std::string_view sjisDir) {
  std::string utf8 = SjisToUtf8(sjisDir);
  // The string_view of length 3 keeps the NUL in the set. A plain literal would end at the NUL.
  const bool plain = !utf8.empty() && utf8 != "." && utf8 != ".." &&
                     utf8.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
  // A folder name that would leave the parent folder becomes a safe name.
  return plain ? utf8 : DiskFileName(sjisDir);
}

std::string PalmInstallFolder(const std::string& palmDesktopDir, std::string_view sjisUserDir) {
  // The result is palmDesktopDir/folder/Install.
  return JoinPath(JoinPath(palmDesktopDir, PalmUserFolderOnDisk(sjisUserDir)), "Install");
}

bool StartHotSync(const std::string& palmDesktopDir) {
  std::string program = FindFileNoCase(palmDesktopDir, "hotsync.exe");
  if (program.empty()) return false;
  return QProcess::startDetached(QString::fromStdString(program), QStringList{},
                                 QString::fromStdString(palmDesktopDir));
}

bool RunInstallTool(const std::string& palmDesktopDir, const PalmTrace& trace) {
  std::string program = FindFileNoCase(palmDesktopDir, "Instapp.exe");
  bool started = false;
  QProcess process;
  if (!program.empty()) {
    process.setProgram(QString::fromStdString(program));
    process.setWorkingDirectory(QString::fromStdString(palmDesktopDir));
    // The child's output goes to this process's own stdout and stderr.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    started = process.waitForStarted(-1);
  }
  if (trace) trace("ret", started ? "1" : "0");
  if (started) {
    // This blocks without limit and processes no events until Instapp.exe ends.
    process.waitForFinished(-1);
    if (trace) trace("ret", "0");
  }
  return started;
}

}  // namespace platform
