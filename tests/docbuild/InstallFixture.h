// A work folder, a fake Palm Desktop with one user and one registered title,
// for the install tests.
#pragma once
#include <filesystem>
#include <string>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/Hotsync.h"
#include "docbuild/InstallPipeline.h"
#include "docbuild/InstallSettings.h"
#include "docbuild/RunSettings.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/DiskName.h"
#include "tests/support/FakePalmDesktop.h"
#include "tests/support/TestSupport.h"

// A title record of 101 fields with the given fields set.
inline std::string MakeTitle(const std::string& name,
                             std::initializer_list<std::pair<int, std::string>> fields = {}) {
  // Starts as 101 tabs, so every field is present and empty; the name goes in field 1, then each
  // pair sets field n to v.
  std::string rec(101, '\t');
  rec = SetAnsiStrItem(rec, name, '\t', 1);
  for (auto& [n, v] : fields) rec = SetAnsiStrItem(rec, v, '\t', n);
  return rec;
}

// Members build in declaration order: the temporary folder, then the scope given its path, then a
// fake Palm Desktop with two users, ids 3 and 9, whose folders are TaroU and HanaU.
struct InstallFixture {
  testing_support::TempDir work;
  testing_support::WorkDirScope scope{work.path()};
  testing_support::FakePalmDesktop palm{{{3, "Taro", "TaroU"}, {9, "Hana", "HanaU"}}};

  explicit InstallFixture(const std::string& notForPalm = "0") {
    ResetApp();
    ResetRun();
    ResetViewHooks();
    SetInstallDialogRunner({});
    Outputs() = OutputWriters{};
    // A fixed clock keeps every date the code stamps the same from run to run; the destructor sets
    // it back.
    platform::SetClock([] { return platform::EncodeDate(2011, 2, 3) + platform::EncodeTime(4, 5, 6); });
    AppState& a = App();
    a.NotForPalm = notForPalm;
    a.fileCopyDir = "0\t0\tC:\tC:\t";
    a.MailOption = "1\t1\t1\t0\t1\t0\t24\t1\t0\t0\t";
    a.lineStrLength = 15;
    a.ruleLineText = J("───");
    a.programTitle = "Folivant";
    // Only mode "0" uses the fake Palm Desktop; the three lists run in step line by line (name,
    // folder, id), and index 0 picks Taro. Other modes write to USER.
    if (notForPalm == "0") {
      a.palmDesktopDir = palm.dir();
      a.palmUserNameList.SetText("Taro\nHana\n");
      a.palmUserDirList.SetText("TaroU\nHanaU\n");
      a.palmUserIdList.SetText("3\n9\n");
      SelectPalmUser(0);
    } else {
      a.currentUserDir = "USER";
    }
    // Made in every mode, so any user folder a test writes into already exists.
    for (const char* d : {"02F", "USER", "TaroU", "HanaU"}) std::filesystem::create_directories(Path(d));
    a.SeikeiList.Add(MakeTitle("Memo", {{2, "1"}, {3, "1"}, {6, "1"}, {8, "0"}}));
  }
  ~InstallFixture() {
    platform::SetClock({});
    SetInstallDialogRunner({});
    ResetViewHooks();
  }
  std::string Path(const std::string& rel) const { return platform::JoinPath(work.path(), rel); }
  // Palm folder, then the user's folder, then Install, then the name as a disk file ending in
  // .pdb.
  std::string PdbPath(const std::string& sjisName, const std::string& user = "TaroU") const {
    return platform::JoinPath(platform::JoinPath(platform::JoinPath(palm.dir(), user), "Install"),
                              platform::DiskFileName(sjisName, ".pdb"));
  }
};
