// The patrol dialog on the offscreen platform: its launchers, a run with fake
// stages, cancel, close and the commands that check rows or edit a title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>
#include <memory>

#include "core/AppState.h"
#include "core/Globals.h"
#include "patrol/PatrolDialog.h"
#include "patrol/PatrolState.h"
#include "patrol/PatrolTargets.h"
#include "patrol/Pop3Reception.h"
#include "patrol/Schedule.h"
#include "patrol/WebFetch.h"
#include "platform/Codec.h"
#include "tests/patrol/PatrolTestUtil.h"
#include "tests/support/GuiApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "platform/DialogRunner.h"
#include "titles/TitleDialog.h"
#include "titles/TitleDialogOpeners.h"
#include "titles/TitleRecord.h"
#include "ui_PatrolDialog.h"
#include "ui_TitleDialog.h"

namespace {

using patrol_test::TitleOfKind;

class PatrolDialogTest : public patrol_test::PatrolTest {
 protected:
  void SetUp() override {
    GuiApp();
    PatrolTest::SetUp();
    workDir = dir_.path();
    Stages() = PatrolStages{};
    Launch() = PatrolLaunch{};
    Launch().modalOpen = [] { return false; };
    InstallPatrolDialog();
    PatrolMailPage() = Pop3MailPage{};
    // The run records which web titles it was given.
    Stages().PatrolWeb = [this](PatrolState& s, bool) {
      runs.push_back(ComposeSelection(s.webTitleList, s.webChecked));
      if (duringRun) duringRun();
      return false;
    };
    AppState& a = App();
    for (const char* name : {"A", "B", "C", "D"}) a.SeikeiList.Add(TitleOfKind(name, "1", std::string("http://h/") + name));
    a.SeikeiList.Add(TitleOfKind("F1", "F", "/nowhere/f1.txt"));
    a.WebMailOption = "1\t0\t0\t0\t0\t0\t0\t0\t0\t";
  }
  void TearDown() override {
    ModalDialogRunner() = nullptr;
    TitleDialogHooks() = Form2Hooks{};
    Stages() = PatrolStages{};
    Launch() = PatrolLaunch{};
    PatrolMailPage() = Pop3MailPage{};
    patrolCancelled = false;
    PatrolTest::TearDown();
  }
  // Opens the dialog by hand on page and runs script on it; the dialog is
  // freed when the script returns.
  void ByHand(PatrolPage page, std::function<void(TForm4&)> script) {
    ModalDialogRunner() = [&](QDialog& d) {
      auto& f = static_cast<TForm4&>(d);
      d.show();
      EXPECT_TRUE(App().patrolBusy);
      EXPECT_EQ(Form4, &f);
      script(f);
    };
    Launch().runByHand(page);
    ModalDialogRunner() = nullptr;
    EXPECT_EQ(Form4, nullptr);
    EXPECT_FALSE(App().patrolBusy);
  }
  static QTreeWidgetItem* Row(TForm4& f, int row, bool web = true) {
    return (web ? f.ui()->ListView1 : f.ui()->ListView2)->topLevelItem(row);
  }
  static bool Checked(TForm4& f, int row, bool web = true) { return Row(f, row, web)->checkState(0) == Qt::Checked; }

  testing_support::TempDir dir_;
  testing_support::WorkDirScope scope_{dir_.path()};
  std::vector<std::string> runs;
  std::function<void()> duringRun;
  testing_support::ScriptedDialogs dialogs;  // nothing asks unless a test says so
};

TEST_F(PatrolDialogTest, LauncherOpensOnItsPageWithItsSwitchAndStoresAtClose) {
  AppState& a = App();
  a.CheckedWeb = "1\tB";
  a.CheckedFile = "1\tF1";
  a.WebMailOption = "0\t0\t1\t0\t1\t0\t0\t0\t1\t";
  ByHand(PatrolPage::File, [&](TForm4& f) {
    Ui::TForm4* ui = f.ui();
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("INET接続"));
    EXPECT_EQ(ui->PageControl1->currentIndex(), 2);
    EXPECT_TRUE(ui->CheckBox7->isChecked());  // the launcher's switch
    EXPECT_FALSE(ui->CheckBox3->isChecked());
    EXPECT_TRUE(ui->CheckBox1->isChecked());
    EXPECT_TRUE(ui->CheckBox6->isChecked());
    EXPECT_TRUE(ui->CheckBox10->isChecked());
    EXPECT_FALSE(ui->CheckBox9->isEnabled());  // web patrol off: its dependants too
    EXPECT_EQ(ui->ListView1->topLevelItemCount(), 4);
    EXPECT_TRUE(Checked(f, 1));
    EXPECT_TRUE(Checked(f, 0, false));
    EXPECT_EQ(ui->Label1->text(), QString::fromUtf8("巡回選択数=1"));
    // Every row checked on the file page changes only the file list.
    Row(f, 0, false)->setCheckState(0, Qt::Unchecked);
    f.Button2Click();
    EXPECT_TRUE(Checked(f, 0, false));
    EXPECT_FALSE(Checked(f, 0));
    ui->CheckBox3->setChecked(true);
    EXPECT_TRUE(ui->CheckBox9->isEnabled());
    // Esc outside a run closes the dialog and never quits the program.
    f.reject();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_FALSE(a.quitAfterPatrol);
  EXPECT_EQ(a.CheckedWeb, "1\tB");
  EXPECT_EQ(a.CheckedFile, "1\tF1");
  EXPECT_EQ(a.WebMailOption, "1\t0\t1\t0\t1\t1\t0\t0\t1\t");
}

// Enter on a button reached with Tab presses it, as Space does; Enter in the
// list presses none (nothing runs, the dialog stays).
TEST_F(PatrolDialogTest, EnterPressesTheButtonTabbedTo) {
  App().CheckedWeb = "1\tA";
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    f.activateWindow();
    QApplication::processEvents();
    const auto enter = [](QWidget* w) {
      w->setFocus();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
      QApplication::sendEvent(w, &press);
    };
    enter(f.ui()->ListView1);
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(f.isVisible());
    enter(f.ui()->Button2);  // すべて選択
    EXPECT_EQ(f.countCheckedWeb(), 4);
    enter(f.ui()->Button1);  // 実行
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(runs, std::vector<std::string>{"4\tA\tB\tC\tD"});
}

// The two status lines follow the fetcher's texts page by page; a line
// written on the label by another way (the mail page) is shown again from
// the fetcher's text when that comes again unchanged.
TEST_F(PatrolDialogTest, StatusLinesShowTheFetchersTextsAgainAfterTheMailPageWroteThem) {
  App().CheckedWeb = "1\tA";
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    WebFetcher& fetcher = f.state.fetcher;
    const auto lines = [&] { return std::pair(f.ui()->StatusBar1->text(), f.ui()->StatusBar2->text()); };
    fetcher.SetStatusBar1(J("(1/1)ﾀｲﾄﾙ表"));
    fetcher.SetStatusBar2("(1/2)a");
    EXPECT_EQ(lines(), std::pair(QString::fromUtf8("(1/1)ﾀｲﾄﾙ表"), QString("(1/2)a")));
    fetcher.SetStatusBar2("(2/2)b");
    EXPECT_EQ(lines(), std::pair(QString::fromUtf8("(1/1)ﾀｲﾄﾙ表"), QString("(2/2)b")));
    PatrolMailPage().onStatus(1, J("受信中"));
    PatrolMailPage().onStatus(2, "");
    fetcher.SetStatusBar2("(2/2)b");
    EXPECT_EQ(lines(), std::pair(QString::fromUtf8("(1/1)ﾀｲﾄﾙ表"), QString("(2/2)b")));
    fetcher.SetStatusBar2("");
    EXPECT_EQ(lines(), std::pair(QString::fromUtf8("(1/1)ﾀｲﾄﾙ表"), QString()));
  });
}

// The texts naming each page of a quick run may be held back for a moment,
// but the last of them always comes; every other change shows at once.
TEST_F(PatrolDialogTest, PageTextsInQuickSuccessionEndWithTheLastShown) {
  App().CheckedWeb = "1\tA";
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    WebFetcher& fetcher = f.state.fetcher;
    const auto lines = [&] { return std::pair(f.ui()->StatusBar1->text(), f.ui()->StatusBar2->text()); };
    // A browser-route title: its fetch names the page and goes to the
    // browser, which nothing is wired to here.
    const std::string out = dir_.file("out.htm");
    for (int k = 1; k <= 5; ++k) {
      fetcher.fetchStatusText = J("(1/1)ﾀｲﾄﾙ表");
      fetcher.fetchDetailText = "(" + std::to_string(k) + "/5)p";
      EXPECT_EQ(fetcher.FetchHttpUrl("B", "http://127.0.0.1:9/p" + std::to_string(k), "", "", out, ""), kFetchDone);
    }
    const auto last = std::pair(QString::fromUtf8("(1/1)ﾀｲﾄﾙ表"), QString("(5/5)p"));
    for (int spins = 0; lines() != last && spins < 6000; ++spins) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(5);
    }
    EXPECT_EQ(lines(), last);
    fetcher.fetchDetailText = "(6/6)p";
    fetcher.FetchHttpUrl("B", "http://127.0.0.1:9/p6", "", "", out, "");
    fetcher.SetStatusBar2(J("接続失敗 - x"));
    EXPECT_EQ(lines(), std::pair(QString::fromUtf8("(1/1)ﾀｲﾄﾙ表"), QString::fromUtf8("接続失敗 - x")));
  });
}

TEST_F(PatrolDialogTest, CancelTwiceActsOnceAndTheCloseBoxCancelsDuringARun) {
  App().CheckedWeb = "1\tA";
  int cancels = 0;
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    duringRun = [&] {
      EXPECT_TRUE(f.ui()->Button6->isEnabled());
      EXPECT_FALSE(f.ui()->Button1->isEnabled());
      f.close();  // the close box: cancel, the dialog stays
      ++cancels;
      EXPECT_TRUE(patrolCancelled);
      EXPECT_EQ(f.ui()->StatusBar1->text(), QString::fromUtf8("巡回受信のｷｬﾝｾﾙ処理中・・・"));
      f.ui()->StatusBar1->setText("later");
      App().quitAfterPatrol = true;
      f.reject();  // Esc: a second cancel does nothing
      EXPECT_EQ(f.ui()->StatusBar1->text(), "later");
      EXPECT_TRUE(App().quitAfterPatrol);
      App().quitAfterPatrol = false;
    };
    f.Button1Click();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(runs, std::vector<std::string>{"1\tA"});
}

// The elapsed time of a run counts the time the run took, also when the clock
// of the day is set back or forward meanwhile (by hand, or by a time server
// soon after the machine started): it showed "23:00:00" for a run of a few
// seconds whose clock went back an hour, and two hours more for one set
// forward.
TEST_F(PatrolDialogTest, TheElapsedTimeFollowsTheRunNotTheClockOfTheDay) {
  App().CheckedWeb = "1\tA";
  std::vector<QString> shown;
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    duringRun = [&] {
      for (int hour : {11, 14}) {  // an hour back, then two forward
        SetNow(2008, 3, 1, hour, 0, 0);
        f.Timer1Timer();
        shown.push_back(f.ui()->Label6->text());
      }
    };
    f.Button1Click();
  });
  ASSERT_EQ(shown.size(), 2u);
  // The run took far less than ten minutes, however loaded the machine.
  for (const QString& text : shown) EXPECT_TRUE(text.startsWith("00:0")) << text.toStdString();
}

TEST_F(PatrolDialogTest, FileListCommandsWaitWhileARunHoldsTheLists) {
  // A run waits on the network with the dialog live; the file list stays
  // usable, but editing a title or patrolling rows would reload or reuse the
  // lists the run is walking.
  AppState& a = App();
  a.CheckedWeb = "1\tA";
  a.CheckedFile = "1\tF1";
  int titleDialogs = 0;
  TitleDialogHooks().runModal = [&](TForm2&) { ++titleDialogs; };
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    bool inside = false;
    duringRun = [&] {
      if (inside) return;  // a nested run
      inside = true;
      const std::size_t rows = f.state.webTitleList.Count();
      f.Button6Click();
      f.ui()->PageControl1->setCurrentIndex(2);
      Row(f, 0, false)->setSelected(true);
      EXPECT_FALSE(f.ui()->Button8->isEnabled());
      f.Button8Click();
      emit f.ui()->ListView2->itemDoubleClicked(Row(f, 0, false), 0);
      f.N6Click();
      f.N5Click();
      EXPECT_EQ(titleDialogs, 0);
      EXPECT_TRUE(patrolCancelled);  // a reload would have dropped the cancel
      EXPECT_EQ(f.state.webTitleList.Count(), rows);
      EXPECT_TRUE(f.isVisible());
    };
    f.Button1Click();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(runs, std::vector<std::string>{"1\tA"});
  EXPECT_EQ(a.CheckedFile, "1\tF1");
}

TEST_F(PatrolDialogTest, SwitchesOfStagesNotBegunTakeEffectWhenChangedDuringARun) {
  // The switches of the mail and file stages stay live while the web stage
  // waits on the network: the later stages follow what they show then.
  AppState& a = App();
  a.CheckedWeb = "1\tA";
  a.CheckedFile = "1\tF1";
  int receptions = 0;
  Stages().ReceivePop3Mail = [&](PatrolState&, bool) {
    ++receptions;
    return false;
  };
  const struct {
    const char* what;
    bool mailBefore, mailDuring, fileBefore, fileDuring;
  } cases[] = {
      {"both switched off", true, false, true, false},
      {"both switched on", false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    receptions = 0;
    ByHand(PatrolPage::Web, [&](TForm4& f) {
      f.ui()->CheckBox4->setChecked(c.mailBefore);
      f.ui()->CheckBox7->setChecked(c.fileBefore);
      duringRun = [&] {
        f.ui()->CheckBox4->setChecked(c.mailDuring);
        f.ui()->CheckBox7->setChecked(c.fileDuring);
      };
      f.Button1Click();
      EXPECT_EQ(f.ui()->StatusBar1->text() == QString::fromUtf8("File巡回終了"), c.fileDuring);
    });
    EXPECT_EQ(receptions, c.mailDuring ? 1 : 0);
  }
}

TEST_F(PatrolDialogTest, TimedCloseStoresNothing) {
  AppState& a = App();
  a.CheckedWeb = "1\tA";
  a.patrolRunMode = 1;
  const std::string option = a.WebMailOption;
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    Row(f, 3)->setCheckState(0, Qt::Checked);
    f.ui()->CheckBox6->setChecked(true);
    f.ui()->CheckBox9->setChecked(true);
    f.Button5Click();
  });
  EXPECT_EQ(a.CheckedWeb, "1\tA");
  EXPECT_EQ(a.WebMailOption, option);
  EXPECT_EQ(a.webListTopIndex, -1);
}

TEST_F(PatrolDialogTest, PatrolOfHighlightedRowsLeavesTheCheckedTitlesChecked) {
  AppState& a = App();
  a.CheckedWeb = "3\tA\tB\tC";
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    Row(f, 3)->setSelected(true);
    f.N5Click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(Checked(f, 0) && Checked(f, 1) && Checked(f, 2));
    EXPECT_FALSE(Checked(f, 3));
  });
  EXPECT_EQ(runs, std::vector<std::string>{"1\tD"});
  EXPECT_EQ(a.CheckedWeb, "3\tA\tB\tC");  // the restored marks are stored
}

TEST_F(PatrolDialogTest, PatrolOfHighlightedFileRows) {
  AppState& a = App();
  a.SeikeiList.Add(TitleOfKind("F2", "F", "/nowhere/f2.txt"));
  a.CheckedFile = "1\tF1";
  std::vector<std::string> fileRuns;
  // The run sees only the highlighted file row checked.
  Stages().PatrolWeb = [&](PatrolState& s, bool) {
    fileRuns.push_back(ComposeSelection(s.fileTitleList, s.fileChecked));
    return false;
  };
  ByHand(PatrolPage::File, [&](TForm4& f) {
    f.ui()->CheckBox3->setChecked(true);  // the files themselves are not there
    Row(f, 1, false)->setSelected(true);
    f.N6Click();
    EXPECT_TRUE(Checked(f, 0, false));
    EXPECT_FALSE(Checked(f, 1, false));
  });
  EXPECT_EQ(fileRuns, std::vector<std::string>{"1\tF2"});
  EXPECT_EQ(a.CheckedFile, "1\tF1");
}

// "巡回" of a list's pop-up menu patrols its highlighted titles through the
// list's own patrol: with that patrol switched off, or with no title
// highlighted (a right click below the rows), it would patrol none of them
// and close the dialog after running whatever else is switched on. "編集"
// with no title highlighted would edit nothing.
TEST_F(PatrolDialogTest, PopupCommandsAreOffWhenTheyWouldActOnNoTitle) {
  AppState& a = App();
  a.SeikeiList.Add(TitleOfKind("F2", "F", "/nowhere/f2.txt"));
  a.CheckedWeb = "1\tA";
  a.CheckedFile = "1\tF1";
  int receptions = 0;
  Stages().ReceivePop3Mail = [&](PatrolState&, bool) {
    ++receptions;
    return false;
  };
  ByHand(PatrolPage::Mail, [&](TForm4& f) {
    Ui::TForm4* ui = f.ui();
    const auto enabled = [&](const char* name) {
      (std::string(name) == "N5" ? f.PopupMenu1Popup() : f.PopupMenu2Popup());
      return f.findChild<QAction*>(name)->isEnabled();
    };
    const struct {
      const char* item;
      const char* edit;
      QCheckBox* patrolSwitch;
      bool web;
      void (TForm4::*command)();
    } lists[] = {{"N5", "N4", ui->CheckBox3, true, &TForm4::N5Click},
                 {"N6", "N24", ui->CheckBox7, false, &TForm4::N6Click}};
    for (const auto& l : lists) {
      SCOPED_TRACE(l.item);
      l.patrolSwitch->setChecked(false);
      Row(f, 1, l.web)->setSelected(false);
      Row(f, 0, l.web)->setSelected(true);
      EXPECT_FALSE(enabled(l.item));
      EXPECT_TRUE(f.findChild<QAction*>(l.edit)->isEnabled());
      (f.*l.command)();
      l.patrolSwitch->setChecked(true);
      Row(f, 0, l.web)->setSelected(false);
      EXPECT_FALSE(enabled(l.item));
      EXPECT_FALSE(f.findChild<QAction*>(l.edit)->isEnabled());
      (f.*l.command)();
      EXPECT_TRUE(f.isVisible());
      EXPECT_TRUE(Checked(f, 0, l.web));
      Row(f, 1, l.web)->setSelected(true);
      EXPECT_TRUE(enabled(l.item));
      l.patrolSwitch->setChecked(false);
    }
    EXPECT_EQ(receptions, 0);
    EXPECT_TRUE(runs.empty());
    f.Button5Click();
  });
}

// The commands that set many marks at once show the count once, after the
// last mark: the count under each list must still follow every one of them.
TEST_F(PatrolDialogTest, TheShownCountFollowsCommandsOnManyRows) {
  App().SeikeiList.Add(TitleOfKind("F2", "F", "/nowhere/f2.txt"));
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    const QString count = QString::fromUtf8("巡回選択数=");
    struct Step {
      const char* what;
      int page;  // 0 web, 2 file
      void (TForm4::*command)();
      int web, file;  // the counts shown after it
    };
    const Step steps[] = {
        {"all web rows", 0, &TForm4::Button2Click, 4, 0},
        {"highlighted web rows off", 0, &TForm4::N2Click, 2, 0},
        {"highlighted web rows turned", 0, &TForm4::N3Click, 4, 0},
        {"no web row", 0, &TForm4::Button3Click, 0, 0},
        {"highlighted web rows on", 0, &TForm4::N1Click, 2, 0},
        {"all file rows", 2, &TForm4::Button2Click, 2, 2},
        {"highlighted file row turned", 2, &TForm4::N23Click, 2, 1},
        {"highlighted file row on", 2, &TForm4::N21Click, 2, 2},
        {"highlighted file row off", 2, &TForm4::N22Click, 2, 1},
        {"no file row", 2, &TForm4::Button3Click, 2, 0},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      f.ui()->PageControl1->setCurrentIndex(step.page);
      // Rows 1 and 4 of the web list, row 2 of the file list are highlighted.
      for (QTreeWidgetItem* row : {Row(f, 0), Row(f, 3), Row(f, 1, false)}) row->setSelected(true);
      (f.*step.command)();
      EXPECT_EQ(f.ui()->Label1->text(), count + QString::number(step.web));
      EXPECT_EQ(f.ui()->Label7->text(), count + QString::number(step.file));
      EXPECT_EQ(f.countCheckedWeb(), step.web);
      EXPECT_EQ(f.countCheckedFiles(), step.file);
    }
  });
}

// A title's own patrol time stands whole in its column ("23:59", not
// "23:…"), in the form font at the sizes the program is seen in.
TEST_F(PatrolDialogTest, TheTitlesPatrolTimeIsShownWhole) {
  AppState& a = App();
  for (const char* name : {"B", "F1"}) {
    TitleRecord r = TitleRecord::Parse(a.SeikeiList[name == std::string("B") ? 1 : 4]);
    r.patrolHour = "23";
    r.patrolMinute = "59";
    a.SeikeiList[name == std::string("B") ? 1 : 4] = r.Compose();
  }
  const QFont before = QApplication::font();
  for (const QFont& font : {before, QFont("IPAGothic", 9), QFont("IPAGothic", 10), QFont("DejaVu Sans", 10)}) {
    SCOPED_TRACE(font.toString().toStdString());
    QApplication::setFont(font);
    ByHand(PatrolPage::Web, [&](TForm4& f) {
      for (QTreeWidget* list : {f.ui()->ListView1, f.ui()->ListView2}) {
        ASSERT_EQ(list->findItems("23:59", Qt::MatchExactly, 1).size(), 1);
        // The item views draw a text inside a margin on either side and cut
        // what does not fit.
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        const int room = list->columnWidth(1) - 2 * margin;
        EXPECT_EQ(list->fontMetrics().elidedText("23:59", Qt::ElideRight, room), "23:59") << room;
        EXPECT_GE(list->columnWidth(1), 40);
      }
    });
  }
  QApplication::setFont(before);
}

TEST_F(PatrolDialogTest, RowCommandsActOnHighlightedRows) {
  App().CheckedWeb = "1\tA";
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    f.N1Click();  // nothing highlighted: nothing changes
    f.N3Click();
    EXPECT_EQ(f.countCheckedWeb(), 1);
    Row(f, 0)->setSelected(true);
    Row(f, 1)->setSelected(true);
    EXPECT_TRUE(f.ui()->Button8->isEnabled());
    f.N3Click();
    EXPECT_FALSE(Checked(f, 0));
    EXPECT_TRUE(Checked(f, 1));
    f.N1Click();
    EXPECT_EQ(f.countCheckedWeb(), 2);
    EXPECT_EQ(f.ui()->Label1->text(), QString::fromUtf8("巡回選択数=2"));
    f.PopupMenu1Popup();
    EXPECT_FALSE(f.findChild<QAction*>("N4")->isEnabled());  // two highlighted rows
    f.N2Click();
    EXPECT_EQ(f.countCheckedWeb(), 0);
    f.Button2Click();
    EXPECT_EQ(f.countCheckedWeb(), 4);
    f.Button4Click();  // back to the start-up selection: none saved, nothing changes
    EXPECT_EQ(f.countCheckedWeb(), 4);
    App().savedCheckedWeb = "1\tC";
    f.Button4Click();
    EXPECT_EQ(f.countCheckedWeb(), 1);
    EXPECT_TRUE(Checked(f, 2));
    f.SetPage(1);
    f.Button3Click();  // the mail page: nothing
    EXPECT_EQ(f.countCheckedWeb(), 1);
    f.ui()->PageControl1->setCurrentIndex(2);
    EXPECT_FALSE(f.ui()->Button8->isEnabled());
    EXPECT_TRUE(Row(f, 0)->isSelected() == false);
    f.Button5Click();
  });
}

TEST_F(PatrolDialogTest, TitleEditedIntoAFileKindMovesToTheFileList) {
  AppState& a = App();
  a.CheckedWeb = "1\tB";
  TitleDialogHooks().runModal = [&](TForm2& t) {
    EXPECT_EQ(selItemTextForm4, "B");
    EXPECT_EQ(titleDialogMode, 2);
    EXPECT_EQ(t.windowTitle(), QString::fromUtf8("ﾀｲﾄﾙ - 編集"));
    EXPECT_TRUE(t.ui->Label29->text().isEmpty());
    a.SeikeiList[1] = TitleOfKind("B", "F", "/nowhere/b.txt");  // what the user stored
  };
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    Row(f, 1)->setSelected(true);
    f.Button8Click();
    EXPECT_EQ(f.ui()->ListView1->topLevelItemCount(), 3);
    ASSERT_EQ(f.ui()->ListView2->topLevelItemCount(), 2);
    EXPECT_EQ(Row(f, 0, false)->text(0), "B");
    EXPECT_EQ(f.state.fileTitleIndexList[0], "1");
    f.Button5Click();
  });
}

// The marks set in the dialog stay where they are when a title is edited from
// it (a double click, the edit button or menu), also on the edited title when
// it is renamed; a title added meanwhile comes with the stored selection.
TEST_F(PatrolDialogTest, MarksSetInTheDialogSurviveEditingATitle) {
  AppState& a = App();
  a.CheckedWeb = "2\tA\tE";
  TitleDialogHooks().runModal = [&](TForm2&) {
    a.SeikeiList[1] = TitleOfKind("B2", "1", "http://h/B");  // B renamed
    a.SeikeiList.Add(TitleOfKind("E", "1", "http://h/E"));  // and a title added
  };
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    Row(f, 0)->setCheckState(0, Qt::Unchecked);
    Row(f, 1)->setCheckState(0, Qt::Checked);
    Row(f, 2)->setCheckState(0, Qt::Checked);
    Row(f, 1)->setSelected(true);
    f.Button8Click();
    ASSERT_EQ(f.ui()->ListView1->topLevelItemCount(), 5);
    EXPECT_EQ(Row(f, 1)->text(0), "B2");
    std::vector<bool> marks;
    for (int i = 0; i < 5; ++i) marks.push_back(Checked(f, i));
    EXPECT_EQ(marks, (std::vector<bool>{false, true, true, false, true}));
    EXPECT_EQ(f.ui()->Label1->text(), QString::fromUtf8("巡回選択数=3"));
    f.Button5Click();
  });
  EXPECT_EQ(a.CheckedWeb, "3\tB2\tC\tE");
}

TEST_F(PatrolDialogTest, SwitchesAndAccountChosenInTheDialogSurviveEditingATitle) {
  AppState& a = App();
  a.WebMailOption = "1\t1\t1\t1\t1\t1\t1\t1\t1\t";
  a.mailAccountList.Add("M1\t127.0.0.1\t110\tu1\t\t1");
  a.mailAccountList.Add("M2\t127.0.0.1\t110\tu2\t\t0");
  int titleDialogs = 0;
  TitleDialogHooks().runModal = [&](TForm2&) { ++titleDialogs; };
  ByHand(PatrolPage::Web, [&](TForm4& f) {
    Ui::TForm4* ui = f.ui();
    QCheckBox* const switches[] = {ui->CheckBox3, ui->CheckBox4, ui->CheckBox1, ui->CheckBox5, ui->CheckBox6,
                                   ui->CheckBox7, ui->CheckBox8, ui->CheckBox9, ui->CheckBox10};
    for (QCheckBox* box : switches) {
      ASSERT_TRUE(box->isChecked()) << box->objectName().toStdString();
      box->setChecked(false);
    }
    ASSERT_EQ(ui->ComboBox1->currentIndex(), 0);
    ui->ComboBox1->setCurrentIndex(1);
    f.ComboBox1Click();
    Row(f, 2)->setSelected(true);
    f.Button8Click();
    ASSERT_EQ(titleDialogs, 1);
    for (QCheckBox* box : switches) EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_FALSE(ui->CheckBox9->isEnabled());  // web patrol off: its dependants too
    EXPECT_EQ(ui->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(ui->Edit1->text(), "u2");
    EXPECT_EQ(ui->Label5->text(), QString::fromUtf8("ｱｶｳﾝﾄ=M2"));
    EXPECT_EQ(PatrolMailPage().accountIndex, 1);
    f.Button5Click();
  });
  EXPECT_FALSE(a.quitAfterPatrol);
  EXPECT_EQ(a.WebMailOption, "0\t0\t0\t0\t0\t0\t0\t0\t0\t");
}

TEST_F(PatrolDialogTest, EmptyWebListOffersTemplatesOnlyByHand) {
  AppState& a = App();
  a.SeikeiList.Clear();
  dialogs.ExpectMessage("ﾃﾝﾌﾟﾚｰﾄを使用して新規登録しますか", platform::IDNO);
  ByHand(PatrolPage::Web, [&](TForm4& f) { f.Button5Click(); });
  // Nor does the web page shown during a run: the template dialog would
  // reload the lists the run holds.
  ByHand(PatrolPage::File, [&](TForm4& f) {
    f.ui()->CheckBox7->setChecked(false);
    f.ui()->CheckBox3->setChecked(true);
    duringRun = [&] { f.ui()->PageControl1->setCurrentIndex(0); };
    f.Button1Click();
  });
  duringRun = nullptr;
  runs.clear();
  // An automatic run asks nothing; it runs and frees the dialog.
  a.patrolRunMode = 1;
  RunAutomaticPatrol();
  EXPECT_EQ(Form4, nullptr);
  EXPECT_FALSE(a.patrolBusy);
  EXPECT_EQ(a.patrolRunMode, 0);
  EXPECT_EQ(runs, std::vector<std::string>{"0"});
}

TEST_F(PatrolDialogTest, TheWindowBelowIsRepaintedAsTheDialogHidesForTheInstalls) {
  QWidget owner;
  owner.resize(300, 200);
  owner.show();
  QApplication::processEvents();
  Launch().ownerWindow = [&] { return &owner; };
  struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } count;
  owner.installEventFilter(&count);
  App().CheckedWeb = "1\tA";
  int before = -1, after = -1;
  duringRun = [&] { before = count.paints; };
  Stages().FormatWebPages = [&](PatrolState&) { after = count.paints; };  // the first stage after the hiding
  Stages().PatrolWeb = [&](PatrolState&, bool) {
    duringRun();
    return true;
  };
  EXPECT_FALSE(Launch().runAutomatic());
  EXPECT_GT(after, before);
}

TEST_F(PatrolDialogTest, AutomaticRunIsApplicationModalAndReportsCancel) {
  App().CheckedWeb = "2\tA\tC";
  Qt::WindowModality modality = Qt::NonModal;
  duringRun = [&] {
    ASSERT_NE(Form4, nullptr);
    modality = Form4->windowModality();
    EXPECT_EQ(Form4->ui()->PageControl1->currentIndex(), 0);
    Form4->Button6Click();
  };
  EXPECT_TRUE(Launch().runAutomatic());
  EXPECT_EQ(modality, Qt::ApplicationModal);
  EXPECT_EQ(runs, std::vector<std::string>{"2\tA\tC"});
  EXPECT_EQ(Form4, nullptr);
}

}  // namespace
