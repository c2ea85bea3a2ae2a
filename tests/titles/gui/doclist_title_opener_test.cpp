// A double click, Enter or "ﾀｲﾄﾙ編集" on the document list opens the title
// dialog on the row's document name, and nothing happens without a selection.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QTreeWidget>

#include "core/AppState.h"
#include "core/MainForm.h"
#include "core/Settings.h"
#include "core/TitleKinds.h"
#include "platform/Codec.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "titles/TitleDialogOpeners.h"
#include "titles/TitleMenus.h"
#include "titles/TitleRecord.h"
#include "titles/TitleDialog.h"

namespace {

class DocListTitleOpenerTest : public ::testing::Test {
 protected:
  // Two titles are registered so that the row, which names the second, has to open on index 1
  // rather than on the first title.
  void SetUp() override {
    GuiApp();
    ResetApp();
    SetDefaultSettings();
    BuildTitleKindList();
    App().SeikeiList.Add(NewTitleRecord("First", 0).Compose());
    App().SeikeiList.Add(NewTitleRecord("Second", 0).Compose());
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
    ConnectTitleDialogMenus(*form_);
    // Replaces the modal run: each opening is counted, the mode and the chosen title are recorded,
    // and the dialog is closed so that the opener returns.
    TitleDialogHooks().runModal = [this](TForm2& f) {
      ++opened_;
      f.show();
      modeSeen_ = titleDialogMode;
      chosen_ = platform::QToSjis(f.findChild<QComboBox*>("ComboBox2")->currentText());
      f.close();
    };
    // The row carries the document name in column 2, both as its text and as its UserRole data;
    // this is the name the opener looks up.
    QTreeWidget* list = form_->ListView1();
    auto* row = new QTreeWidgetItem(list);
    row->setText(2, "Second");
    row->setData(2, Qt::UserRole, QByteArray("Second"));
  }
  // Resets the hooks, because the runModal lambda captures this and would be left pointing at a
  // destroyed fixture.
  void TearDown() override { TitleDialogHooks() = Form2Hooks{}; }

  testing_support::TempDir tmp_;
  testing_support::WorkDirScope scope_{tmp_.path()};
  testing_support::ScriptedDialogs dialogs_;
  std::unique_ptr<TMainForm> form_;
  int opened_ = 0;
  int modeSeen_ = 0;
  std::string chosen_;
};

// Both the menu item and Enter are tried, so neither path may open the dialog without a selected
// row.
TEST_F(DocListTitleOpenerTest, NoSelectedRowOpensNothing) {
  form_->ListView1()->clearSelection();
  form_->Item("T6")->trigger();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(form_->ListView1(), &enter);
  EXPECT_EQ(opened_, 0);
}

TEST_F(DocListTitleOpenerTest, SelectedRowOpensItsTitle) {
  QTreeWidget* list = form_->ListView1();
  list->setCurrentItem(list->topLevelItem(0));
  list->topLevelItem(0)->setSelected(true);
  form_->Item("T6")->trigger();
  EXPECT_EQ(opened_, 1);
  EXPECT_EQ(modeSeen_, 2);  // mode 6 turns into 2 once the title is chosen
  EXPECT_EQ(chosen_, "Second");
  // A double click and Enter each open the dialog once more, so the count goes from 1 to 3.
  emit list->itemDoubleClicked(list->topLevelItem(0), 0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(list, &enter);
  EXPECT_EQ(opened_, 3);
}

}  // namespace
