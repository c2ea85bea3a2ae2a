/*
 * Tests Palm user selection by row number, without any dialog, and the hooks that read the user
 * list from a fake Palm Desktop folder. FillUsers fills three parallel lists of names, folders and
 * IDs. Its third ID is not a number.
 */
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/MainHooks.h"
#include "core/ViewHooks.h"
#include "docbuild/Hotsync.h"
#include "platform/Codec.h"
#include "tests/support/FakePalmDesktop.h"

using testing_support::FakePalmDesktop;

namespace {
void FillUsers() {
  AppState& a = App();
  a.palmUserNameList.SetText("Ann\nBob\nCarl\n");
  a.palmUserDirList.SetText("AnnA\nBobB\nCarlC\n");
  a.palmUserIdList.SetText("3\n12345\nx9\n");
}
}  // namespace

// Only rows 0 to 2 exist.
TEST(PalmUser, SelectTakesTheRowAndRejectsOutOfRange) {
  ResetApp();
  FillUsers();
  EXPECT_TRUE(SelectPalmUser(1));
  EXPECT_EQ(App().lastUserNameL, "Bob");
  EXPECT_EQ(App().currentUserDir, "BobB");
  EXPECT_EQ(App().currentUserId, 12345);
  // Row 3 and row -1 are both refused, and the earlier choice ("Bob") stays in place.
  EXPECT_FALSE(SelectPalmUser(3));
  EXPECT_FALSE(SelectPalmUser(-1));
  EXPECT_EQ(App().lastUserNameL, "Bob");
  // "x9" gives ID 0.
  EXPECT_TRUE(SelectPalmUser(2));  // an ID that is no number reads as 0
  EXPECT_EQ(App().currentUserId, 0);
}

TEST(PalmUser, NoChoiceStillRewritesTheCaption) {
  ResetApp();
  ResetViewHooks();
  FillUsers();
  App().lastUserNameL = "Ann";
  // -1 selects nothing, but the caption is still rebuilt from lastUserNameL.
  ApplyUserChoice(-1);
  EXPECT_EQ(MainWindowCaptionText(), "Folivant - Ann");
  ApplyUserChoice(2);
  EXPECT_EQ(MainWindowCaptionText(), "Folivant - Carl");
}

TEST(PalmUser, HooksReadTheFakePalmDesktop) {
  FakePalmDesktop palm({{3, J("山田"), "Yamada"}, {9, "Bob", "BobB"}});
  InstallPalmDesktopHooks();
  ASSERT_TRUE(Hooks().GetPalmDesktopPath);
  EXPECT_EQ(Hooks().GetPalmDesktopPath(), palm.dir());
  platform::StringList n, d, i;
  // The user file under the fake's folder is read into the three lists, with names in file order.
  EXPECT_EQ(Hooks().LoadPalmUsers(palm.dir() + "/users.dat", n, d, i), 0);
  EXPECT_EQ(n.Lines(), (std::vector<std::string>{J("山田"), "Bob"}));
  // The hooks are global, so they are reset to defaults before later tests run.
  Hooks() = MainHooks{};
}
