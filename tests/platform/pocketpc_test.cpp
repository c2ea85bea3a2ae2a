// The PocketPC device stand-in: device paths below the folder "PocketPC" of
// the work folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/Codec.h"
#include "platform/PocketPc.h"
#include "tests/support/FailingListings.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {
struct Device {
  testing_support::TempDir work;
  std::string root = work.file("PocketPC");
  Device() {
    fs::create_directories(root + "/My Documents/マイ ピクチャ");
    fs::create_directories(root + "/Temp");
    WriteFile(root + "/My Documents/Old.TXT", "old");
  }
};
}  // namespace

TEST(PocketPcPath, DevicePathsMapBelowTheDeviceFolder) {
  Device d;
  const std::string docs = d.root + "/My Documents";
  struct Case {
    std::string device;  // UTF-8, turned into CP932
    std::string want;    // "" = no file can be named
  } cases[] = {
      {"\\My Documents\\new.pdb", docs + "/new.pdb"},
      {"\\my documents\\new.pdb", docs + "/new.pdb"},  // folders without regard to case
      {"\\My Documents\\old.txt", docs + "/Old.TXT"},  // an existing file keeps its name
      {"\\My Documents\\マイ ピクチャ\\表示.jpg", docs + "/マイ ピクチャ/表示.jpg"},  // "表" ends in "\"
      {"\\\\My Documents\\\\\\x", docs + "/x"},        // empty parts
      {"My Documents/x", docs + "/x"},
      {"\\x", d.root + "/x"},
      {"\\Missing\\x", ""},                            // folders are never created
      {"\\My Documents\\", ""},
      {"", ""},
      {"\\My Documents\\..\\..\\x", ""},
      {"\\My Documents\\.\\x", ""},
      {"\\..", ""},
      {"\\Temp", ""},                                  // a folder is no file
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::ResolvePocketPcPath(d.root, platform::Utf8ToSjis(c.device)), c.want) << c.device;
}

// A Turkish session's C library has other cases for 'I' and 'i': device
// names still match without regard to ASCII case, so a copy replaces the
// file it was sent as before rather than landing beside it.
TEST(PocketPcPath, NamesMatchWithoutRegardToCaseUnderATurkishLocale) {
  Device d;
  fs::create_directories(d.root + "/My Documents/INBOX");
  WriteFile(d.root + "/My Documents/INBOX/NEWS.PDB", "old");
  testing_support::LocaleScope turkish("tr_TR.UTF-8");
  ASSERT_TRUE(turkish.ok()) << "localedef could not make tr_TR.UTF-8";
  EXPECT_EQ(platform::ResolvePocketPcPath(d.root, "\\My Documents\\Inbox\\news.pdb"),
            d.root + "/My Documents/INBOX/NEWS.PDB");
}

TEST(PocketPcLink, LibraryConnectionAndWrites) {
  Device d;
  platform::PocketPcLink link;
  ASSERT_TRUE(link.Load(d.work.path()));
  ASSERT_EQ(link.RapiInit(), 0);
  EXPECT_TRUE(link.WriteDeviceFile(platform::Utf8ToSjis("\\MY DOCUMENTS\\old.txt"), "new"));
  EXPECT_EQ(ReadFile(d.root + "/My Documents/Old.TXT"), "new");
  EXPECT_FALSE(link.WriteDeviceFile(platform::Utf8ToSjis("\\Missing\\x"), "x"));
  EXPECT_NE(link.LastError(), 0);
  // No temporary file is left on the device.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(d.root + "/My Documents")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Old.TXT", "マイ ピクチャ"}));

  // No device folder: the library is missing. A link whose target is gone: no connection.
  testing_support::TempDir empty;
  EXPECT_FALSE(platform::PocketPcLink().Load(empty.path()));
  fs::create_directory_symlink(empty.file("unmounted"), empty.file("PocketPC"));
  platform::PocketPcLink dangling;
  ASSERT_TRUE(dangling.Load(empty.path()));
  EXPECT_NE(dangling.RapiInit(), 0);
  EXPECT_FALSE(dangling.WriteDeviceFile("\\x", "x"));
}

// A device folder whose listing fails (a card that drops out) cannot tell
// whether the file is there in other letter case: the copy fails, saying
// why, rather than landing beside it as a second file of the same name. A
// name found as it stands needs no listing and is written.
TEST(PocketPcLink, AFolderThatCannotBeListedTakesNoSecondFileOfOneName) {
  Device d;
  platform::PocketPcLink link;
  ASSERT_TRUE(link.Load(d.work.path()));
  ASSERT_EQ(link.RapiInit(), 0);
  for (const int given : {0, 2}) {
    testing_support::ListingFails fails(d.root + "/My Documents", given);
    EXPECT_FALSE(link.WriteDeviceFile("\\My Documents\\old.txt", "new"));
    EXPECT_EQ(link.LastError(), EIO);
    EXPECT_FALSE(link.WriteDeviceFile("\\my documents\\new.pdb", "x"));  // the folder found in the root
    EXPECT_GT(fails.failed(), 0);
    EXPECT_TRUE(link.WriteDeviceFile("\\My Documents\\Old.TXT", "kept name"));
  }
  EXPECT_EQ(ReadFile(d.root + "/My Documents/Old.TXT"), "kept name");
  EXPECT_FALSE(fs::exists(d.root + "/My Documents/old.txt"));
  EXPECT_FALSE(fs::exists(d.root + "/My Documents/new.pdb"));
  EXPECT_TRUE(link.WriteDeviceFile("\\My Documents\\old.txt", "new"));
  EXPECT_EQ(ReadFile(d.root + "/My Documents/Old.TXT"), "new");
}
