// Work-folder clean-up, update-check pruning, the instance lock and the
// command-line switches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/SingleInstance.h"
#include "core/StartUp.h"
#include "core/WorkFolders.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "tests/support/FailingListings.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WorkDirScope;
using testing_support::WriteFile;

namespace {

TEST(ClearFolder, DeletesFilesKeepsSubFoldersAndNeverFollowsLinks) {
  TempDir dir;
  const std::string f = dir.file("01");
  fs::create_directories(f + "/sub");
  WriteFile(f + "/a.html", "a");
  WriteFile(f + "/.hidden", "h");
  WriteFile(f + "/sub/inner.txt", "i");
  WriteFile(dir.file("outside.txt"), "keep");
  fs::create_symlink(dir.file("outside.txt"), f + "/link");
  ClearFolder(f);
  EXPECT_FALSE(fs::exists(f + "/a.html"));
  EXPECT_FALSE(fs::exists(f + "/.hidden"));
  EXPECT_FALSE(fs::is_symlink(f + "/link"));
  EXPECT_EQ(ReadFile(dir.file("outside.txt")), "keep");
  EXPECT_TRUE(fs::exists(f + "/sub/inner.txt"));  // the sub-folder keeps the folder
  fs::remove_all(f + "/sub");
  ClearFolder(f);
  EXPECT_FALSE(fs::exists(f));

  // A work folder that is itself a link is not cleared through.
  fs::create_directory(dir.file("real"));
  WriteFile(dir.file("real/doc.txt"), "d");
  fs::create_directory_symlink(dir.file("real"), dir.file("02"));
  ClearFolder(dir.file("02"));
  EXPECT_TRUE(fs::exists(dir.file("real/doc.txt")));
  ClearFolder(dir.file("missing"));
  ClearFolder("");
}

TEST(IsPlainEntryName, RefusesPathsAndDots) {
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/"}) EXPECT_FALSE(IsPlainEntryName(bad)) << bad;
  for (const char* good : {"USER", "Taro", ".x", "..a"}) EXPECT_TRUE(IsPlainEntryName(good)) << good;
}

class CleanupTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetApp(); }
  TempDir dir_;
  WorkDirScope scope_{dir_.path()};
};

TEST_F(CleanupTest, RemovesWorkFoldersAndTemporaryFiles) {
  App().NotForPalm = "1";
  for (const char* sub : {"01", "02", "02F", "03", "iPod/FVN", "TEMP", "USER"}) fs::create_directories(dir_.file(sub));
  WriteFile(dir_.file("02F/x.txt"), "x");
  WriteFile(dir_.file("USER/doc.txt"), "d");
  for (const char* name : {"a.tmp", "B.TMP", "m.so-2022-jp", ".hidden.tmp", "keep.txt", "tmp"})
    WriteFile(dir_.file(name), "x");
  fs::create_directory(dir_.file("dir.tmp"));
  CleanupWorkFolders();
  for (const char* gone : {"01", "02", "02F", "03", "iPod/FVN", "a.tmp", "B.TMP", "m.so-2022-jp"})
    EXPECT_FALSE(fs::exists(dir_.file(gone))) << gone;
  for (const char* kept : {"iPod", "TEMP", "USER/doc.txt", ".hidden.tmp", "keep.txt", "tmp", "dir.tmp"})
    EXPECT_TRUE(fs::exists(dir_.file(kept))) << kept;
}

TEST_F(CleanupTest, DeletesTextsWhosePdbLeftTheInstallFolder) {
  AppState& a = App();
  a.NotForPalm = "0";
  a.palmDesktopDir = dir_.file("palm");
  a.palmUserDirList = platform::StringList({"Taro", "Gone", ".."});
  fs::create_directories(dir_.file("palm/Taro/Install"));
  WriteFile(dir_.file("palm/Taro/Install/a.pdb"), "p");
  WriteFile(dir_.file("palm/Taro/Install/Case.pdb"), "p");
  fs::create_directories(dir_.file("Taro"));
  for (const char* name : {"a.txt", "b.txt", "a.html", "case.txt"}) WriteFile(dir_.file("Taro/") + name, "t");
  // A user whose Install folder is missing keeps every text.
  fs::create_directories(dir_.file("Gone"));
  WriteFile(dir_.file("Gone/c.txt"), "t");
  WriteFile(dir_.file("outside.txt"), "t");
  CleanupWorkFolders();
  EXPECT_TRUE(fs::exists(dir_.file("Taro/a.txt")));
  EXPECT_FALSE(fs::exists(dir_.file("Taro/b.txt")));
  EXPECT_FALSE(fs::exists(dir_.file("Taro/a.html")));  // "a." never equals "a"
  EXPECT_FALSE(fs::exists(dir_.file("Taro/case.txt")));  // case counts
  EXPECT_TRUE(fs::exists(dir_.file("Gone/c.txt")));
  EXPECT_TRUE(fs::exists(dir_.file("outside.txt")));
  EXPECT_EQ(a.pdbFileList.Count(), 0u);  // the last user scanned has no Install folder
}

// Many texts against many reserved names, short names and names that differ
// only in case among them: a text stays exactly when some .pdb name less its
// last four characters equals the text's name less its last four.
TEST_F(CleanupTest, ManyTextsAreKeptByTheSameRuleAsOne) {
  AppState& a = App();
  a.NotForPalm = "0";
  a.palmDesktopDir = dir_.file("palm");
  a.palmUserDirList = platform::StringList({"Taro"});
  const std::string install = dir_.file("palm/Taro/Install/"), texts = dir_.file("Taro/");
  fs::create_directories(install);
  fs::create_directories(texts);
  std::vector<std::string> pdbs = {".pdb", "x.PDB", "Ab.pdb"}, names = {"abc", "a.tx", "x.txt", "ab.txt", "Ab.txt"};
  for (int i = 0; i < 600; ++i) {
    names.push_back("doc" + std::to_string(i) + ".txt");
    if (i % 3 == 0) pdbs.push_back("doc" + std::to_string(i) + (i % 2 ? ".pdb" : ".PDB"));
  }
  for (const std::string& pdb : pdbs) WriteFile(install + pdb, "p");
  for (const std::string& name : names) WriteFile(texts + name, "t");
  const auto stem = [](const std::string& n) { return n.size() > 4 ? n.substr(0, n.size() - 4) : std::string(); };
  CleanupWorkFolders();
  int kept = 0;
  for (const std::string& name : names) {
    bool reserved = false;
    for (const std::string& pdb : pdbs) reserved = reserved || stem(pdb) == stem(name);
    EXPECT_EQ(fs::exists(texts + name), reserved) << name;
    kept += reserved;
  }
  EXPECT_EQ(kept, 204);  // "abc", "a.tx" (with ".pdb"), "x.txt", "Ab.txt" and doc0, doc3, ... doc597
}

// An Install folder whose listing fails part-way (a failing disk, a share
// that drops) does not tell which texts are still reserved: every text of
// that user stays, as for an Install folder that cannot be read at all. A
// listing of the text folder itself that fails deletes nothing either.
TEST_F(CleanupTest, AListingThatFailsPartWayDeletesNoText) {
  AppState& a = App();
  a.NotForPalm = "0";
  a.palmDesktopDir = dir_.file("palm");
  a.palmUserDirList = platform::StringList({"Taro"});
  fs::create_directories(dir_.file("palm/Taro/Install"));
  fs::create_directories(dir_.file("Taro"));
  for (const char* name : {"a", "b", "c"}) {
    WriteFile(dir_.file("palm/Taro/Install/") + name + ".pdb", "p");
    WriteFile(dir_.file("Taro/") + name + ".txt", "t");
  }
  WriteFile(dir_.file("Taro/gone.txt"), "t");
  for (const char* failing : {"palm/Taro/Install", "Taro"}) {
    SCOPED_TRACE(failing);
    for (const int given : {0, 3}) {
      testing_support::ListingFails fails(dir_.file(failing), given);
      CleanupWorkFolders();
      ASSERT_GT(fails.failed(), 0);
      for (const char* name : {"a.txt", "b.txt", "c.txt", "gone.txt"})
        EXPECT_TRUE(fs::exists(dir_.file("Taro/") + name)) << name << " after " << given;
    }
  }
  CleanupWorkFolders();
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_TRUE(fs::exists(dir_.file("Taro/") + name)) << name;
  EXPECT_FALSE(fs::exists(dir_.file("Taro/gone.txt")));
}

TEST_F(CleanupTest, WithoutPalmNoDocumentTextIsDeleted) {
  for (const char* mode : {"1", "2"}) {
    AppState& a = App();
    a.NotForPalm = mode;
    a.palmDesktopDir = dir_.file("palm");
    a.palmUserDirList = platform::StringList({"Taro"});
    fs::create_directories(dir_.file("palm/Taro/Install"));
    fs::create_directories(dir_.file("Taro"));
    WriteFile(dir_.file("Taro/b.txt"), "t");
    CleanupWorkFolders();
    EXPECT_TRUE(fs::exists(dir_.file("Taro/b.txt"))) << mode;
  }
}

TEST_F(CleanupTest, PruneLastModifiedDropsStaleEntries) {
  const TDateTime now = platform::EncodeDate(2024, 3, 20) + platform::EncodeTime(12, 0, 0);
  platform::SetClock([now] { return now; });
  App().lastModifiedList = platform::StringList({
      "http://a/\tMon\t2024/03/19 08:00:00",  // 1 day: kept
      "http://b/\tMon\t2024/03/10 12:00:00",  // exactly 10 days: kept
      "http://c/\tMon\t2024/03/10 11:59:59",  // a second older: dropped
      "http://d/\tMon\t",                      // no check time: dropped
      "http://e/\tMon\t2024/13/45 99:00:00",  // damaged: dropped
      "http://f/\tMon\tgarbage",               // damaged: dropped
      "/local/file\t\t2024/03/15 00:00:00",   // kept, order kept
  });
  PruneLastModified();
  platform::SetClock({});
  EXPECT_EQ(App().lastModifiedList, platform::StringList({"http://a/\tMon\t2024/03/19 08:00:00",
                                                          "http://b/\tMon\t2024/03/10 12:00:00",
                                                          "/local/file\t\t2024/03/15 00:00:00"}));
}

TEST(SingleInstance, SecondLockFailsUntilTheFirstIsReleased) {
  TempDir runtime;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  EXPECT_EQ(SingleInstanceLockPath("FolivantTest"), runtime.path() + "/FolivantTest.lock");
  const int first = AcquireSingleInstanceLock("FolivantTest");
  ASSERT_GE(first, 0);
  EXPECT_EQ(AcquireSingleInstanceLock("FolivantTest"), kLockHeld);
  ReleaseSingleInstanceLock(first);
  const int again = AcquireSingleInstanceLock("FolivantTest");
  EXPECT_GE(again, 0);
  ReleaseSingleInstanceLock(again);
  // A planted link in place of the lock file is not used.
  fs::create_symlink(runtime.file("elsewhere"), runtime.file("Planted.lock"));
  EXPECT_EQ(AcquireSingleInstanceLock("Planted"), kLockUnusable);
  EXPECT_FALSE(fs::exists(runtime.file("elsewhere")));
  // Nor is anything that is not a plain file: no start takes it for a
  // running one.
  fs::create_directory(runtime.file("Folder.lock"));
  EXPECT_EQ(AcquireSingleInstanceLock("Folder"), kLockUnusable);
  // Its message says why, in the system's words.
  const int err = errno;
  EXPECT_EQ(err, EISDIR);
  EXPECT_EQ(platform::SjisToUtf8(SingleInstanceLockFailure("Folder", err)),
            runtime.file("Folder.lock") + "に書き込めません。\n" + std::strerror(EISDIR) + "。");
  if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

TEST(SingleInstance, AWorkFolderIsLockedByOneStartAtATime) {
  TempDir one, other;
  const int first = AcquireWorkFolderLock(one.path());
  ASSERT_GE(first, 0);
  EXPECT_EQ(AcquireWorkFolderLock(one.path()), kLockHeld);
  const int elsewhere = AcquireWorkFolderLock(other.path());
  EXPECT_GE(elsewhere, 0);  // another folder is another lock
  ReleaseSingleInstanceLock(elsewhere);
  ReleaseSingleInstanceLock(first);
  const int again = AcquireWorkFolderLock(one.path());
  EXPECT_GE(again, 0);
  ReleaseSingleInstanceLock(again);
  // A folder that cannot be locked is no running start.
  EXPECT_EQ(AcquireWorkFolderLock(one.file("missing")), kLockUnusable);
}

TEST(CommandLine, Switches) {
  EXPECT_TRUE(HasOptionSwitch("-1"));
  EXPECT_TRUE(HasOptionSwitch("x1y"));
  EXPECT_FALSE(HasOptionSwitch("-debug"));
  EXPECT_TRUE(HasDebugSwitch("DEBUG"));
  EXPECT_TRUE(HasDebugSwitch("-debug1"));
  EXPECT_FALSE(HasDebugSwitch("Debug"));
  EXPECT_FALSE(HasDebugSwitch(""));
  EXPECT_TRUE(ScheduleModeSet("0\t4\t12\t00\t"));
  EXPECT_FALSE(ScheduleModeSet("0\t3\t"));
  EXPECT_FALSE(ScheduleModeSet("0\t"));
}

}  // namespace
