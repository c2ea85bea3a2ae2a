// What the program needs of Palm Desktop: its folder from the registry store,
// its users from the users file "users.dat", the HotSync install flag, and
// the start of the HotSync manager and of the install tool.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileIo.h"
#include "platform/StringList.h"

namespace platform {

extern const char* const kPalmCoreKey;         // "Software\U.S. Robotics\Pilot Desktop\Core"
extern const char* const kHotSyncManagerKey;   // "Software\U.S. Robotics\Pilot Desktop\HotSync Manager"

// Debug trace entry (label, value); may be empty.
using PalmTrace = std::function<void(const std::string& label, const std::string& value)>;

// True when the Core key exists and "HotSyncPath" holds a non-empty text.
bool HasHotSyncPath();
// The "Path" value of the Core key (an on-disk folder); empty without Palm Desktop.
std::string GetPalmDesktopPath();

struct PalmUserRecord {
  std::uint32_t id = 0;
  std::string name;  // CP932, as stored
  std::string dir;   // CP932, as stored
  bool flagged = false;
};
// Reads the records of a users file. Lengths are unsigned bytes, every read is
// checked against the end of the data, and a record cut short ends the read.
// A byte 0x80 inside a record's name or folder name (a Shift_JIS trail byte)
// belongs to that text and separates nothing.
// lastFlagged: position (from 0) of the last record whose flag is 1, else 0.
std::vector<PalmUserRecord> ParsePalmUsersFile(std::string_view data, int* lastFlagged = nullptr);

// Fills the three parallel lists (names, folder names, IDs in decimal) from the
// users file. -1 when the file does not exist (no message) or cannot be read
// (the path followed by "が開けません" in the message box); otherwise the
// position of the last flagged record, or 0.
int LoadPalmUsers(const std::string& usersFile, StringList& names, StringList& dirs,
                  StringList& ids, const PalmTrace& trace = {});

// Writes 1 to "Install"+id in the HotSync Manager key; nothing when the key is missing.
void SetHotSyncInstallFlag(std::int32_t id);

// A user's folder name (CP932) as the folder's name on disk (UTF-8); a name
// that is empty, "." or "..", or holds a path separator, becomes a safe name.
std::string PalmUserFolderOnDisk(std::string_view sjisDir);

// The HotSync Install folder of a user (folder name in CP932) under the Palm
// Desktop folder.
std::string PalmInstallFolder(const std::string& palmDesktopDir, std::string_view sjisUserDir);


// Starts the folder's "hotsync.exe" and returns at once; false when it cannot
// be started (nothing is shown).
bool StartHotSync(const std::string& palmDesktopDir);
// Starts the folder's "Instapp.exe" and waits until it ends. Traces "ret" 1 or
// 0 for the start and "ret" 0 after the wait; false when it cannot be started.
bool RunInstallTool(const std::string& palmDesktopDir, const PalmTrace& trace = {});

}  // namespace platform
