// The main window built as the program builds it: every command of the
// subsystems above core reaches a handler.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <vector>

#include "app/Wiring.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "docbuild/InstallPipeline.h"
#include "patrol/PatrolDialog.h"
#include "patrol/PatrolState.h"
#include "patrol/WebFetch.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "platform/DialogRunner.h"
#include "titles/AccountsDialog.h"
#include "titles/TitleDeleteDialog.h"
#include "titles/TitleRecord.h"
#include "ui_AccountsDialog.h"
#include "ui_PatrolDialog.h"

namespace {
// How many connections listen to an item's triggered signal.
struct Listeners : QObject {
  static int Of(const QAction* item) {
    auto receivers = &Listeners::receivers;
    return (item->*receivers)(SIGNAL(triggered(bool)));
  }
};

const char* const kCommands[] = {
      // File and Edit commands, the document list and the Palm device dialog
      "OpenItem", "SaveItem", "D4", "K7", "Undo1", "Cut1", "Copy1", "P1", "SelectAll1", "D1",
      "S1", "I1", "H1", "L2", "Palm1", "PalmP1", "N21", "K6",
      // title and settings dialogs
      "S4", "H3", "T6", "N27", "T1", "File2", "T7", "G1", "PDFD1", "M6", "INCM1", "folomyF1",
      "mixiM1", "RSSR1",
      // templates, title update and delete
      "T4", "K5", "T5", "N31", "D3",
      // accounts, proxy, settings file, Palm user and mixi registration
      "I4", "S5", "mixiM2", "niftyN3", "J1", "ProxyP1",
      // the folomy template builder of the debug menu
      "folomy1",
      // iPod and PDF folder transfer
      "iPodI1", "SpeedButton18", "N38", "N39",
      // page viewer and PocketPC transfer
      "N36", "SpeedButton19", "N34", "SpeedButton17", "N35",
      // terminal and CMN log imports
      "M2", "M3", "N16", "INCMI1", "N30",
      // debug menu: page check
      "WebPageCheckW1",
      // patrol launchers
      "WebW1", "SpeedButton8", "M7", "SpeedButton9", "SpeedButton16", "A1",
      // mailer commands and the automatic search
      "OutlookExpress51", "OutlookExpress5eml1", "NetscapeS1", "BeckyB1", "EudraProU1", "DatulaD1", "M8",
      "NotesT1", "Find1"};

// What the window alone connects to each command (menus and tool buttons
// listen too), measured before any test of the binary installs the hooks.
std::vector<int>& Baseline() {
  static std::vector<int> counts;
  return counts;
}

class BareWindow : public ::testing::Environment {
 public:
  void SetUp() override {
    GuiApp();
    testing_support::TempDir dir;
    testing_support::WorkDirScope scope(dir.path());
    TMainForm bare({"folivant"});
    for (const char* name : kCommands)
      Baseline().push_back(bare.Item(name) ? Listeners::Of(bare.Item(name)) : -1);
  }
};
const auto* const kBareWindow = ::testing::AddGlobalTestEnvironment(new BareWindow);

}  // namespace

TEST(Wiring, EveryCommandOfTheSubsystemsIsConnected) {
  GuiApp();
  ResetApp();
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope(dir.path());
  testing_support::ScriptedDialogs dialogs;
  ASSERT_EQ(Baseline().size(), std::size(kCommands));
  InstallSubsystemHooks();
  TMainForm form({"folivant"});
  ConnectMainWindow(form);
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    ASSERT_NE(form.Item(kCommands[i]), nullptr) << kCommands[i];
    EXPECT_GT(Listeners::Of(form.Item(kCommands[i])), Baseline()[i]) << kCommands[i] << " reaches no handler";
  }
}

TEST(Wiring, ThePatrolRunFetchesAndFormatsWebPages) {
  InstallSubsystemHooks();
  EXPECT_TRUE(static_cast<bool>(Stages().PatrolWeb));
  EXPECT_TRUE(static_cast<bool>(Stages().FormatWebPages));
}

TEST(Wiring, TheBuildReachesThePdfOutput) {
  InstallSubsystemHooks();
  EXPECT_TRUE(static_cast<bool>(Outputs().ExportPdf));
}

TEST(Wiring, ThePatrolCommandsOpenThePatrolDialogOnTheirPage) {
  GuiApp();
  ResetApp();
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope(dir.path());
  testing_support::ScriptedDialogs dialogs;
  InstallSubsystemHooks();
  TMainForm form({"folivant"});
  ConnectMainWindow(form);
  const struct {
    const char* item;
    int page;
  } cases[] = {{"WebW1", 0}, {"SpeedButton8", 0}, {"M7", 1}, {"SpeedButton9", 1}, {"SpeedButton16", 2}, {"A1", 2}};
  for (const auto& c : cases) {
    int shown = 0;
    ModalDialogRunner() = [&](QDialog& d) {
      ++shown;
      d.show();
      auto* f = qobject_cast<TForm4*>(&d);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->parentWidget(), &form);
      EXPECT_EQ(f->ui()->PageControl1->currentIndex(), c.page) << c.item;
      QCheckBox* const switches[] = {f->ui()->CheckBox3, f->ui()->CheckBox4, f->ui()->CheckBox7};
      EXPECT_TRUE(switches[c.page]->isChecked()) << c.item;
      f->Button5Click();
    };
    if (c.page == 0) dialogs.ExpectMessage("ﾃﾝﾌﾟﾚｰﾄ", platform::IDNO);  // no web title yet
    form.Item(c.item)->setEnabled(true);
    form.Item(c.item)->trigger();
    EXPECT_EQ(shown, 1) << c.item;
  }
  ModalDialogRunner() = nullptr;
}

// Ended from outside (a session ending, a kill) while the accounts dialog is
// open: an account registered in it is stored with the other settings, as
// when the dialog is closed by hand before the window.
TEST(Wiring, AnEndFromOutsideKeepsTheAccountsRegisteredInAnOpenDialog) {
  GuiApp();
  App().mailAccountList.Clear();
  App().mailAccountList.Add(ComposeAccount({"A", "pop.a", "110", "ua", "pa", true}));
  TForm5 dialog;
  dialog.ShowOnlyTab(true);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  dialog.ui()->Button6->click();  // 新規作成
  dialog.ui()->ComboBox1->setEditText("B");
  dialog.ui()->Edit22->setText("pop.b");
  dialog.ui()->Button1->click();  // 登録
  ASSERT_EQ(App().mailAccountList.Count(), 1u) << "the dialog keeps its accounts until it closes";

  EndFromOutside();
  EXPECT_FALSE(dialog.isVisible());
  ASSERT_EQ(App().mailAccountList.Count(), 2u);
  EXPECT_EQ(ReadAccount(App().mailAccountList[1]).server, "pop.b");
  App().mailAccountList.Clear();
}

// The same with the title delete and order dialog open: the titles deleted
// and moved in it are stored, as when its close box is used.
TEST(Wiring, AnEndFromOutsideKeepsTheTitlesDeletedAndMovedInAnOpenDialog) {
  GuiApp();
  App().SeikeiList.Clear();
  for (const char* name : {"First", "A", "B", "C"}) App().SeikeiList.Add(std::string(name) + "\t1\t");
  TFormTitleDelete dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  dragSourceIndex = 3;
  dialog.ListBox1DragDrop(1);  // C dragged onto A
  dialog.titles.titleWorkList.Delete(3);  // B, as after its delete question
  dialog.RefillTitleListBox();
  ASSERT_EQ(App().SeikeiList.Count(), 4u) << "the dialog keeps its list until it closes";

  EndFromOutside();
  EXPECT_FALSE(dialog.isVisible());
  std::vector<std::string> names;
  for (const std::string& r : App().SeikeiList) names.push_back(TitleNameOf(r));
  EXPECT_EQ(names, (std::vector<std::string>{"First", "C", "A"}));
  App().SeikeiList.Clear();
}

// The same with the patrol dialog open and idle: it closes and stores its
// switches, rather than holding the close until someone closes it.
TEST(Wiring, AnEndFromOutsideClosesAnIdlePatrolDialogAndKeepsItsSwitches) {
  GuiApp();
  App().patrolRunMode = 0;
  App().WebMailOption = "0\t0\t0\t";
  TForm4 dialog;
  dialog.byHand = false;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  dialog.ui()->CheckBox9->setChecked(true);  // 最新更新のみ巡回 (web)

  EndFromOutside();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(FindAnsiStrItem(App().WebMailOption, '\t', 8), "1");
}

// Ended from outside while a patrol runs (the terminal closed, SIGTERM during
// a fetch of slow pages): the run is cancelled as by its キャンセル, so the
// close that waits for it comes before the session kills the program outright
// with the settings unsaved.
TEST(Wiring, AnEndFromOutsideCancelsARunningPatrol) {
  GuiApp();
  App().patrolRunMode = 0;
  App().closeUnattended = false;
  const PatrolStages saved = Stages();
  bool runningAtEnd = false, cancelledAfterEnd = false;
  Stages().ConnectIfNeeded = nullptr;
  Stages().PatrolWeb = [&](PatrolState&, bool) {
    runningAtEnd = Form4 && Form4->Running();
    EndFromOutside();
    cancelledAfterEnd = patrolCancelled;
    return false;
  };
  {
    TForm4 dialog;
    dialog.byHand = false;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.ui()->CheckBox3->setChecked(true);   // web
    dialog.ui()->CheckBox4->setChecked(false);  // mail
    dialog.ui()->CheckBox7->setChecked(false);  // files
    dialog.Button1Click();
    EXPECT_FALSE(dialog.isVisible());
  }
  Stages() = saved;
  EXPECT_TRUE(runningAtEnd);
  EXPECT_TRUE(cancelledAfterEnd);
  App().closeUnattended = false;
  patrolCancelled = false;
}
