#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

#include "platform/Codec.h"
#include "platform/PalmDesktop.h"
#include "platform/Registry.h"
#include "tests/support/FakePalmDesktop.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

using namespace platform;
using testing_support::FakePalmDesktop;
using testing_support::FakePalmUser;
using testing_support::MakeUsersDat;
using testing_support::TempDir;

namespace {
struct RegistryRootScope {
  TempDir dir;
  RegistryRootScope() { SetRegistryRoot(dir.path()); }
  ~RegistryRootScope() { SetRegistryRoot(""); }
};
}  // namespace

TEST(Registry, KeysAreOpenedNotCreatedAndValuesKeepTheirType) {
  RegistryRootScope root;
  EXPECT_FALSE(RegWriteInt("Software\\A", "x", 1));  // no key, nothing written
  EXPECT_FALSE(RegKeyExists("Software\\A"));
  ASSERT_TRUE(RegCreateKey("Software\\A"));
  EXPECT_TRUE(RegWriteInt("Software\\A", "x", -7));
  EXPECT_TRUE(RegWriteString("software\\a", "Path", "/tmp/a=b\\c\nd"));
  std::int32_t n = 0;
  std::string s;
  EXPECT_TRUE(RegReadInt("SOFTWARE\\A", "X", n));
  EXPECT_EQ(n, -7);
  EXPECT_FALSE(RegReadString("Software\\A", "x", s));  // an integer is no text
  EXPECT_TRUE(RegReadString("Software\\A", "Path", s));
  EXPECT_EQ(s, "/tmp/a=b\\c\nd");
  struct stat st {};
  ASSERT_EQ(stat(RegistryFilePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Registry, AValueWrittenAgainUnchangedLeavesTheFileAsItIs) {
  RegistryRootScope root;
  ASSERT_TRUE(RegCreateKey("K"));
  ASSERT_TRUE(RegWriteInt("K", "Install3", 1));
  const auto inode = [] {
    struct stat st {};
    stat(RegistryFilePath().c_str(), &st);
    return st.st_ino;
  };
  const auto first = inode();
  EXPECT_TRUE(RegWriteInt("K", "Install3", 1));
  EXPECT_EQ(inode(), first);
  EXPECT_TRUE(RegWriteString("K", "Install3", "1"));  // another type is a change
  EXPECT_NE(inode(), first);
  std::string s;
  EXPECT_TRUE(RegReadString("K", "Install3", s));
  EXPECT_EQ(s, "1");
}

// A registry file kept elsewhere through a link (with the user's other
// configuration files) is written where the link leads and the link stays;
// a link whose file is away is not replaced by a file of its own.
TEST(Registry, AFileThatIsALinkIsWrittenWhereItLeads) {
  RegistryRootScope root;
  TempDir elsewhere;
  const std::string kept = elsewhere.file("registry.ini");
  ASSERT_EQ(symlink(kept.c_str(), RegistryFilePath().c_str()), 0);
  EXPECT_FALSE(RegCreateKey("K"));  // the file it leads to is not there
  struct stat st {};
  ASSERT_EQ(lstat(RegistryFilePath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  testing_support::WriteFile(kept, "[K]\nPath=sz:/palm\n");
  EXPECT_TRUE(RegWriteString("K", "HotSyncPath", "/palm/hotsync.exe"));
  ASSERT_EQ(lstat(RegistryFilePath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(testing_support::ReadFile(kept), "[K]\nPath=sz:/palm\nHotSyncPath=sz:/palm/hotsync.exe\n");
}

TEST(PalmDesktop, FolderNeedsANonEmptyHotSyncPath) {
  RegistryRootScope root;
  EXPECT_EQ(GetPalmDesktopPath(), "");
  RegCreateKey(kPalmCoreKey);
  RegWriteString(kPalmCoreKey, "Path", "/palm");
  EXPECT_EQ(GetPalmDesktopPath(), "");  // no HotSyncPath
  RegWriteString(kPalmCoreKey, "HotSyncPath", "");
  EXPECT_FALSE(HasHotSyncPath());
  RegWriteString(kPalmCoreKey, "HotSyncPath", "/palm/hotsync.exe");
  EXPECT_EQ(GetPalmDesktopPath(), "/palm");
}

// A file written by hand in an editor that puts a byte-order mark first, with
// CR LF line ends: its first key is read, and a write keeps every key.
TEST(PalmDesktop, AHandWrittenFileWithAByteOrderMarkGivesItsFirstKey) {
  RegistryRootScope root;
  std::filesystem::create_directories(RegistryRoot());
  testing_support::WriteFile(RegistryFilePath(),
                             "\xEF\xBB\xBF[Software\\\\U.S. Robotics\\\\Pilot Desktop\\\\Core]\r\n"
                             "Path=sz:/palm\r\nHotSyncPath=sz:/palm/hotsync.exe\r\n"
                             "[Software\\\\U.S. Robotics\\\\Pilot Desktop\\\\HotSync Manager]\r\n");
  EXPECT_EQ(GetPalmDesktopPath(), "/palm");
  SetHotSyncInstallFlag(3);
  EXPECT_EQ(GetPalmDesktopPath(), "/palm");
  std::int32_t flag = 0;
  EXPECT_TRUE(RegReadInt(kHotSyncManagerKey, "Install3", flag));
}

TEST(PalmDesktop, InstallFlagIsNamedAfterTheIdAndNeedsTheKey) {
  FakePalmDesktop palm({});
  SetHotSyncInstallFlag(3);
  SetHotSyncInstallFlag(12345);
  EXPECT_EQ(palm.InstallFlag(3), 1);
  EXPECT_EQ(palm.InstallFlag(12345), 1);
  std::int32_t v = 0;
  EXPECT_TRUE(RegReadInt(kHotSyncManagerKey, "Install3", v));
  RegDeleteKey(kHotSyncManagerKey);
  SetHotSyncInstallFlag(4);  // silently not set
  EXPECT_FALSE(RegKeyExists(kHotSyncManagerKey));
}

TEST(PalmUsersFile, ReadsRecordsInOrderWithTheLastFlaggedPosition) {
  std::string sixBytes = J("山田太");
  ASSERT_EQ(sixBytes.size(), 6u);
  std::vector<FakePalmUser> users = {{3, sixBytes, "YamadaT"}, {12345, "Bob", "BobB", true},
                                     {7, "Carol", "CarolC", true}, {8, "Dan", "DanD"}};
  int flagged = -1;
  auto got = ParsePalmUsersFile(MakeUsersDat(users), &flagged);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].name, sixBytes);
  EXPECT_EQ(got[0].id, 3u);
  EXPECT_EQ(got[1].id, 12345u);
  EXPECT_EQ(got[3].dir, "DanD");
  EXPECT_EQ(flagged, 2);
}

TEST(PalmUsersFile, LongNamesCountAsUnsignedAndShortFilesStop) {
  std::string longName(200, 'n');  // a length byte of 200 is no negative number
  auto data = MakeUsersDat({{1, longName, "D1"}, {2, "B", "D2"}}, 9);  // count exceeds records
  auto got = ParsePalmUsersFile(data);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, longName);
  // Cut inside the second record: only whole records are taken.
  auto cut = ParsePalmUsersFile(data.substr(0, data.size() - 12));
  ASSERT_EQ(cut.size(), 1u);
  // A separator within 12 bytes of the candidate moves the record start past it.
  std::string skipped = data.substr(0, 13) + std::string("\x05\x80", 2) + data.substr(13);
  auto moved = ParsePalmUsersFile(skipped);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved[0].id, 1u);
  EXPECT_TRUE(ParsePalmUsersFile("").empty());
  EXPECT_TRUE(ParsePalmUsersFile(std::string(1, '\x05')).empty());
}

// Many kanji and katakana end in the byte 0x80 in Shift_JIS (園 0x89 0x80,
// ム 0x83 0x80). Users named with them are read whole, and so are the users
// after them, wherever the byte falls in the name or the folder name.
TEST(PalmUsersFile, JapaneseNamesEndingInTheSeparatorByteAreReadWhole) {
  const std::vector<std::vector<std::string>> lists = {
      {"園田", "鈴木"}, {"鈴木", "園田"}, {"山田", "ムラタ", "佐藤"},
      {"Taro", "摩耶子", "Hana"}, {"長谷川由紀子ム", "田中"}, {"園"}};
  for (const auto& list : lists) {
    std::vector<FakePalmUser> users;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string name = Utf8ToSjis(list[i]);
      // The folder name too: once ASCII, once the user's own name.
      users.push_back({static_cast<std::uint16_t>(i + 3), name, i % 2 ? name : "D" + std::to_string(i),
                       i == 1});
    }
    int flagged = -1;
    auto got = ParsePalmUsersFile(MakeUsersDat(users), &flagged);
    ASSERT_EQ(got.size(), users.size()) << list[0];
    for (std::size_t i = 0; i < users.size(); ++i) {
      EXPECT_EQ(got[i].id, users[i].id) << list[i];
      EXPECT_EQ(got[i].name, users[i].name) << list[i];
      EXPECT_EQ(got[i].dir, users[i].dir) << list[i];
    }
    EXPECT_EQ(flagged, users.size() > 1 ? 1 : 0);
  }
}

TEST(PalmUsersFile, RandomBytesNeverReadPastTheEnd) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    std::string data(rng() % 200, '\0');
    for (char& c : data) c = static_cast<char>(rng() % 3 == 0 ? 0x80 : rng());
    auto users = ParsePalmUsersFile(data);
    EXPECT_LE(users.size(), 255u);
    for (const auto& u : users) EXPECT_LE(u.name.size() + u.dir.size(), data.size());
  }
}

TEST(PalmUsersFile, LoadFillsTheListsOrReportsAnUnreadableFile) {
  FakePalmDesktop palm({{3, "Ann", "AnnA"}, {9, "Bob", "BobB", true}});
  StringList names, dirs, ids;
  names.Add("old");
  EXPECT_EQ(LoadPalmUsers(palm.dir() + "/missing.dat", names, dirs, ids), -1);
  EXPECT_EQ(names.Count(), 1u);  // untouched
  std::vector<std::string> traced;
  EXPECT_EQ(LoadPalmUsers(palm.dir() + "/users.dat", names, dirs, ids,
                          [&](const std::string& l, const std::string&) { traced.push_back(l); }),
            1);
  EXPECT_EQ(names.Lines(), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(dirs.Lines(), (std::vector<std::string>{"AnnA", "BobB"}));
  EXPECT_EQ(ids.Lines(), (std::vector<std::string>{"3", "9"}));
  EXPECT_EQ(traced, std::vector<std::string>{"UserData.dll NOT exists"});

  if (geteuid() != 0) {  // root reads any file
    std::string locked = palm.dir() + "/locked.dat";
    testing_support::WriteFile(locked, MakeUsersDat({{1, "X", "Y"}}));
    chmod(locked.c_str(), 0);
    testing_support::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(locked + "が開けません");
    EXPECT_EQ(LoadPalmUsers(locked, names, dirs, ids), -1);
  }
}

TEST(PalmPrograms, InstallToolIsWaitedForAndAMissingProgramOnlyTraces) {
  TempDir dir;
  std::vector<std::string> trace;
  auto tr = [&](const std::string& l, const std::string& v) { trace.push_back(l + "=" + v); };
  EXPECT_FALSE(RunInstallTool(dir.path(), tr));
  EXPECT_FALSE(StartHotSync(dir.path()));
  EXPECT_EQ(trace, std::vector<std::string>{"ret=0"});

  // The program is found without regard to case and run without a shell.
  std::string tool = dir.file("INSTAPP.EXE");
  testing_support::WriteFile(tool, "#!/bin/sh\nsleep 0.2\necho done > \"$PWD/finished\"\n");
  chmod(tool.c_str(), 0755);
  trace.clear();
  EXPECT_TRUE(RunInstallTool(dir.path(), tr));
  EXPECT_EQ(testing_support::ReadFile(dir.file("finished")), "done\n");
  EXPECT_EQ(trace, (std::vector<std::string>{"ret=1", "ret=0"}));
}

// Started without HOME (a service, a cleared environment), the store is the
// one of a login session, not a folder below wherever the program started.
TEST(Registry, WithoutHomeTheUsersOwnConfigFolderIsUsed) {
  struct EnvScope {
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    void Unset(const char* name) {
      const char* v = std::getenv(name);
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(name);
    }
    ~EnvScope() {
      for (const auto& [name, value] : saved)
        if (value)
          ::setenv(name.c_str(), value->c_str(), 1);
        else
          ::unsetenv(name.c_str());
    }
  } env;
  const passwd* pw = getpwuid(getuid());
  ASSERT_TRUE(pw && pw->pw_dir && *pw->pw_dir);
  const std::string home = pw->pw_dir;
  for (const char* name : {"FOLIVANT_REGISTRY_DIR", "XDG_CONFIG_HOME", "HOME"}) env.Unset(name);
  EXPECT_EQ(RegistryFilePath(), home + "/.config/Folivant/registry.ini");
  ::setenv("HOME", "", 1);
  EXPECT_EQ(RegistryFilePath(), home + "/.config/Folivant/registry.ini");
}
