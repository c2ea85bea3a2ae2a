#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "tests/docbuild/InstallFixture.h"

TEST(AutoSelectTitle, SearchTextsWithinTheFirstLines) {
  InstallFixture fx;
  AppState& a = App();
  a.SeikeiList.Clear();
  a.SeikeiList.Add(MakeTitle("First"));
  a.SeikeiList.Add(MakeTitle("Late", {{13, "KEY"}, {14, "2"}}));               // KEY only in line 3
  a.SeikeiList.Add(MakeTitle("Two", {{13, "AAA"}, {14, "5"}, {39, "EEE"}}));   // lines 2 and 5
  SetEditorText("x\r\nAAA\r\nKEY\r\nd\r\nEEE\r\n");
  InstallDialogModel m;
  EXPECT_EQ(m.AutoSelectTitle(), 2);
  EXPECT_EQ(a.currentTitle, "Two");
  a.SeikeiList[2] = MakeTitle("Two", {{13, "AAA"}, {14, "4"}, {39, "EEE"}});
  EXPECT_EQ(m.AutoSelectTitle(), 0);  // neither matches: the first title
  a.SeikeiList.Clear();
  ::Run().indexKeyword = "old";
  EXPECT_EQ(m.PrepareInstallDialog(), 0);
  EXPECT_TRUE(m.s.titleItems.empty());
  EXPECT_EQ(::Run().indexKeyword, "");
}

TEST(InstallDialogModel, LoadsFieldsByTheirRules) {
  InstallFixture fx;
  App().SeikeiList[0] = MakeTitle("T", {{9, "S"}, {15, "A"}, {20, "40"}, {24, "-3"}, {8, "1"}, {58, ""}});
  InstallDialogModel m;
  m.LoadTitleIntoRunSettings(0);
  const RunSettings& rs = ::Run();
  EXPECT_TRUE(rs.swCutOut);
  EXPECT_FALSE(rs.swDelete);  // needs both delete texts
  EXPECT_EQ(::Run().indexColumnBase, -1);
  EXPECT_EQ(rs.indexKind, -1);
  EXPECT_FALSE(rs.swIndex);
  EXPECT_EQ(m.s.upDown1, kMaxTabWidth);  // bounded
  EXPECT_EQ(::Run().dateStampFormat, "mmdd_hhnnss");
  EXPECT_TRUE(rs.swAddDate);
}

TEST(InstallDialogModel, DependentBoxesAndSavingTheSwitches) {
  InstallFixture fx;
  SetEditorText("Body\r\n");
  App().SeikeiList[0] = MakeTitle("Memo", {{2, "1"}, {3, "0"}, {4, "1"}, {5, "1"}, {8, "2"}});
  InstallDialogModel m;
  m.PrepareInstallDialog();
  // Without leading-blank removal the boxes that depend on it are off.
  EXPECT_FALSE(m.s.checked[4]);
  EXPECT_FALSE(m.s.checked[6]);
  EXPECT_FALSE(m.s.enabled[4]);
  m.s.checked[3] = true;
  m.CheckBoxClick(3);
  EXPECT_TRUE(m.s.enabled[4]);
  EXPECT_TRUE(m.s.button3Enabled);
  m.s.edit1 = "8\t";
  m.Button3Click();
  const std::string rec = App().SeikeiList[0] + "\n";
  EXPECT_EQ(FindAnsiStrItem(rec, '\t', 3), "1");
  EXPECT_EQ(FindAnsiStrItem(rec, '\t', 8), "2");
  EXPECT_EQ(FindAnsiStrItem(rec, '\t', 20), "8");  // no TAB gets into the record
  EXPECT_EQ(FindAnsiStrItem(rec, '\t', 57), "2011/02/03 04:05:06");
  // A TAB width that is no number cancels.
  m.s.edit1 = "x";
  EXPECT_THROW(m.Button1Click(), platform::AppError);
  EXPECT_EQ(::Run().formatOnly, 1);
  EXPECT_EQ(::Run().installOnly, 1);
  EXPECT_FALSE(m.s.closed);
}

// A TAB width that is no number is told and leaves the title as it was:
// stored, it made every later load of the title fail, and with it each
// build the title was chosen for.
TEST(InstallDialogModel, SavingATabWidthThatIsNoNumberStoresNothing) {
  InstallFixture fx;
  SetEditorText("Body\r\n");
  const std::string before = MakeTitle("Memo", {{19, "1"}, {20, "6"}});
  App().SeikeiList[0] = before;
  InstallDialogModel m;
  m.PrepareInstallDialog();
  for (const char* typed : {"abc", "8x", "\xA2\xB8"}) {
    SCOPED_TRACE(typed);
    m.s.checked[3] = true;
    m.s.edit1 = typed;
    EXPECT_THROW(m.Button3Click(), platform::AppError);
    EXPECT_EQ(App().SeikeiList[0], before);
    EXPECT_NO_THROW(m.ComboBox2Change());
    EXPECT_EQ(m.s.edit1, "6");
  }
  // An emptied box is saved, and loads as the default width.
  m.s.edit1.clear();
  m.Button3Click();
  EXPECT_EQ(FindAnsiStrItem(App().SeikeiList[0] + "\n", '\t', 20), "");
  m.ComboBox2Change();
  EXPECT_EQ(m.s.edit1, "4");
}
