/*
 * Checks the user-choice dialog against the state that Users() seeds. Selecting a row copies that
 * row's name, folder and ID into the app state and rewrites the main window caption. Selecting
 * with no new choice keeps the current user but still sets the caption. Cancel changes neither.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "core/AppState.h"
#include "core/ViewHooks.h"
#include "docbuild/PalmUserDialog.h"
#include "platform/Codec.h"
#include "tests/support/GuiApp.h"
#include "ui_PalmUserDialog.h"

namespace {
// The three lists are parallel by row: row 0 is the first user's name, folder and ID, and row 1 is
// Bob's. The current user is set to row 0, so the combo box opens on it.
void Users() {
  ResetApp();
  ResetViewHooks();
  AppState& a = App();
  a.palmUserNameList.SetText(J("山田") + "\nBob\n");
  a.palmUserDirList.SetText("Yamada\nBobB\n");
  a.palmUserIdList.SetText("3\n9\n");
  a.lastUserNameL = J("山田");
  a.currentUserDir = "Yamada";
  a.currentUserId = 3;
}
}  // namespace

// Row 1 gives "Bob", "BobB" and 9, and the caption becomes the app name, " - ", and the user's
// name.
TEST(Form6, ListsTheUsersAndSelectChangesTheUser) {
  GuiApp();
  Users();
  TForm6 f;
  EXPECT_EQ(f.windowTitle(), QString("ﾕｰｻﾞｰ選択"));
  auto* box = f.findChild<QComboBox*>("ComboBox1");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->count(), 2);
  EXPECT_EQ(box->currentText(), QString("山田"));
  box->setCurrentIndex(1);
  f.findChild<QPushButton*>("Button1")->click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(App().lastUserNameL, "Bob");
  EXPECT_EQ(App().currentUserDir, "BobB");
  EXPECT_EQ(App().currentUserId, 9);
  EXPECT_EQ(MainWindowCaptionText(), "Folivant - Bob");
}

TEST(Form6, SelectWithoutChoiceKeepsTheUserAndCancelChangesNothing) {
  GuiApp();
  Users();
  {
    TForm6 f;
    f.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(App().currentUserId, 3);
    EXPECT_EQ(MainWindowCaptionText(), "Folivant - " + J("山田"));
  }
  // The caption is cleared so that the empty caption checked at the end shows that Cancel wrote
  // nothing, rather than seeing the caption left over from the first dialog.
  ResetViewHooks();
  TForm6 f;
  f.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(1);
  f.findChild<QPushButton*>("Button2")->click();
  EXPECT_EQ(f.result(), QDialog::Rejected);
  EXPECT_EQ(App().currentUserId, 3);
  EXPECT_EQ(MainWindowCaptionText(), "");
}
