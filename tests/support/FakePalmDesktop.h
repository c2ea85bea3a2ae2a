// A Palm Desktop made by a test: a registry store in a temporary folder with
// the Core and HotSync Manager keys, a Palm Desktop folder with "users.dat",
// and one folder per user. Restores the default registry root when it goes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "platform/PalmDesktop.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

namespace testing_support {

struct FakePalmUser {
  std::uint16_t id;
  std::string name;  // CP932
  std::string dir;   // CP932
  bool flagged = false;
};

// The bytes of a users file as Palm Desktop lays it out: a count byte, 12
// header bytes, then one record per user separated by 0x80, each record at
// least 16 bytes long.
inline std::string MakeUsersDat(const std::vector<FakePalmUser>& users, int count = -1) {
  std::string d;
  d += static_cast<char>(count < 0 ? users.size() : count);
  d += std::string(12, '\x01');
  for (std::size_t i = 0; i < users.size(); ++i) {
    const FakePalmUser& u = users[i];
    std::string r;
    r += static_cast<char>(u.id & 0xFF);
    r += static_cast<char>(u.id >> 8);
    r += std::string(2, '\0');
    r += static_cast<char>(u.name.size());
    r += u.name;
    r += static_cast<char>(u.dir.size());
    r += u.dir;
    r += static_cast<char>(u.flagged ? 1 : 0);
    if (r.size() < 16) r += std::string(16 - r.size(), '\0');
    d += r;
    if (i + 1 < users.size()) d += '\x80';
  }
  return d;
}

class FakePalmDesktop {
 public:
  // With registered = false only the registry root is set (no Palm Desktop).
  explicit FakePalmDesktop(const std::vector<FakePalmUser>& users, bool registered = true)
      : palmDir_(JoinPath(tmp_.path(), "Palm")) {
    platform::SetRegistryRoot(JoinPath(tmp_.path(), "registry"));
    if (!registered) return;
    std::filesystem::create_directories(palmDir_);
    platform::RegCreateKey(platform::kPalmCoreKey);
    platform::RegWriteString(platform::kPalmCoreKey, "HotSyncPath", JoinPath(palmDir_, "hotsync.exe"));
    platform::RegWriteString(platform::kPalmCoreKey, "Path", palmDir_);
    platform::RegCreateKey(platform::kHotSyncManagerKey);
    WriteFile(JoinPath(palmDir_, "users.dat"), MakeUsersDat(users));
    for (const FakePalmUser& u : users)
      std::filesystem::create_directories(JoinPath(palmDir_, platform::PalmUserFolderOnDisk(u.dir)));
  }
  ~FakePalmDesktop() { platform::SetRegistryRoot(""); }

  const std::string& dir() const { return palmDir_; }
  // The install flag of a user: -1 when not set.
  int InstallFlag(std::int32_t id) const {
    std::int32_t v = -1;
    platform::RegReadInt(platform::kHotSyncManagerKey, "Install" + std::to_string(id), v);
    return v;
  }

 private:
  static std::string JoinPath(const std::string& a, const std::string& b) { return platform::JoinPath(a, b); }
  TempDir tmp_;
  std::string palmDir_;
};

}  // namespace testing_support
