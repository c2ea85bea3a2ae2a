// The working title list of the delete and reorder dialog, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/titles/TitleToolsTestUtil.h"
#include "titles/TitleDeleteList.h"

using testing_support::ScriptedDialogs;
using title_tools_test::Rec;

namespace {

TitleDeleteList Titles(std::initializer_list<const char*> names) {
  TitleDeleteList t;
  for (const char* n : names) t.titleWorkList.Add(Rec{n, "1", std::string("http://") + n + "/"}.Line());
  return t;
}

std::vector<bool> Rows(std::size_t count, std::initializer_list<std::size_t> selected) {
  std::vector<bool> v(count, false);
  for (std::size_t r : selected) v[r] = true;
  return v;
}

using Names = std::vector<std::string>;

TEST(TitleDelete, MixedAnswersDeleteTheAnsweredRowsOnly) {
  TitleDeleteList t = Titles({"R0", "R1", "R2", "R3", "R4", "R5"});
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("R1を削除します。", platform::IDOK)
      .ExpectMessage("R3を削除します。", platform::IDCANCEL)
      .ExpectMessage("R4を削除します。", platform::IDOK);
  EXPECT_TRUE(t.DeleteSelected(Rows(6, {0, 1, 3, 4})));  // row 0 is never asked about
  EXPECT_EQ(t.Names(), (Names{"R0", "R2", "R3", "R5"}));
  // The deleted records went with their rows, not by shifted positions.
  EXPECT_EQ(TitleNameOf(t.titleWorkList[3]), "R5");
}

TEST(TitleDelete, TheFirstTitleIsFixed) {
  ScriptedDialogs dialogs;  // no question
  TitleDeleteList t = Titles({"R0", "R1", "R2"});
  const auto only0 = Rows(3, {0});
  t.DeleteSelected(only0);
  t.CutSelected(only0);
  EXPECT_TRUE(t.titleClipList.Empty());
  t.CopySelected(only0);
  EXPECT_TRUE(t.titleClipList.Empty());
  EXPECT_FALSE(t.DeleteSelected(Rows(3, {})));
  EXPECT_FALSE(t.Move(0, 2));
  EXPECT_EQ(t.Names(), (Names{"R0", "R1", "R2"}));
  // A paste after the first row only: nothing placed above the first title.
  t.CopySelected(Rows(3, {2}));
  t.PasteAtSelected(only0);
  EXPECT_EQ(t.Names(), (Names{"R0", "R1", "R2"}));
}

TEST(TitleDelete, CopyPasteTwiceAndCutPaste) {
  TitleDeleteList t = Titles({"R0", "R1", "R2", "R3"});
  t.CopySelected(Rows(4, {1, 2}));
  t.PasteAtSelected(Rows(4, {3}));
  EXPECT_EQ(t.Names(), (Names{"R0", "R1", "R2", "R1", "R2", "R3"}));
  t.PasteAtSelected(Rows(6, {1}));
  EXPECT_EQ(t.Names(), (Names{"R0", "R1", "R2", "R1", "R2", "R1", "R2", "R3"}));
  EXPECT_EQ(t.titleWorkList[1], t.titleWorkList[3]);  // identical records

  TitleDeleteList c = Titles({"R0", "R1", "R2", "R3", "R4"});
  c.CutSelected(Rows(5, {1, 3}));
  EXPECT_EQ(c.Names(), (Names{"R0", "R2", "R4"}));
  c.PasteAtSelected(Rows(3, {2}));
  EXPECT_EQ(c.Names(), (Names{"R0", "R2", "R1", "R3", "R4"}));
}

TEST(TitleDelete, MoveNeverReachesRowZero) {
  const struct {
    int source, target;
    Names expected;
  } cases[] = {
      {3, 0, {"R0", "R3", "R1", "R2"}},   // a drop on row 0 lands on row 1
      {1, 3, {"R0", "R2", "R3", "R1"}},
      {2, -1, {"R0", "R1", "R3", "R2"}},  // below the last row: to the end
      {0, 2, {"R0", "R1", "R2", "R3"}},   // the first title does not move
      {2, 2, {"R0", "R1", "R2", "R3"}},
  };
  for (const auto& c : cases) {
    TitleDeleteList t = Titles({"R0", "R1", "R2", "R3"});
    t.Move(c.source, c.target);
    EXPECT_EQ(t.Names(), c.expected) << c.source << "->" << c.target;
  }
}

}  // namespace
