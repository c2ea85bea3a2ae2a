// TForm4 "INET接続": the patrol dialog. Lists the titles that can be
// patrolled (web and file lists), holds the patrol switches, runs a patrol
// and can cancel it. Its rows, check marks and switches are copied into the
// PatrolState it owns, which every stage of a run receives.
#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <string>

#include "patrol/PatrolState.h"

namespace Ui {
class TForm4;
}
class QLabel;
class QMenu;
class QTimer;
class QTreeWidget;

class TForm4;
// The one instance (nullptr when none).
extern TForm4* Form4;

class TForm4 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm4(QWidget* owner = nullptr);
  ~TForm4() override;

  // What the stages read and fill.
  PatrolState state;
  // Opened by hand: a run's errors also go to message boxes and an empty web
  // list offers the template dialog. False for a start-up or timed run.
  bool byHand = true;

  void FormCreate();
  void FormDestroy();
  void FormShow();
  void FormActivate();
  void LoadPatrolTargets();
  int countCheckedWeb() const;
  int countCheckedFiles() const;
  void ScrollWebListToRow(int row);
  void ScrollFileListToRow(int row);
  // mode 0: the list of the page shown; 1: both lists.
  void restoreStartupSelection(int mode);
  void ShowTimeSetting();
  void CheckBox3Click();
  void CheckBox4Click();
  void CheckBox7Click();
  void CheckListBox1ClickCheck();
  void CheckListBox2ClickCheck();
  void FormCloseQuery();
  void SelectMailAccount(int index);
  bool IsForumCollected(const std::string& key) const { return state.IsForumCollected(key); }

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click() { N4Click(); }
  void Timer1Timer();
  void PageControl1Change();
  void ComboBox1Click();
  void N1Click();
  void N2Click();
  void N3Click();
  void N4Click();
  void N5Click();
  void N6Click();
  void N21Click();
  void N22Click();
  void N23Click();
  void PopupMenu1Popup();
  void PopupMenu2Popup();
  void ListView1SelectItem();
  void ListView2SelectItem();

  // Makes page (0 web, 1 mail, 2 file) the active one without the page
  // change's steps.
  void SetPage(int page);
  // Esc: cancels a run, else closes like Button5.
  void reject() override;

  Ui::TForm4* ui() const { return ui_.get(); }
  // A run is in progress (closing the dialog would cancel it).
  bool Running() const { return running_; }
  QMenu* PopupMenu1 = nullptr;
  QMenu* PopupMenu2 = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  // The check marks and switches of the widgets into state, and back.
  void CopyWidgetsToState();
  void ShowChecks();
  void ShowSwitches();
  // Shows the fetcher's status lines. The texts naming each page a run
  // fetches are shown at most every 100 ms, the last of them once that time
  // is up; every other change of the lines is shown at once.
  void ShowStatusLines();
  void ShowStatusLinesNow();
  // A status line (CP932) shown in its label. A run gives both lines again
  // for every page, most often one of them unchanged: a text the label still
  // shows is not converted or set again.
  struct ShownLine {
    std::string sjis;
    QString text;
  };
  static void ShowStatusLine(QLabel* label, const std::string& sjis, ShownLine& shown);
  void ReloadTargetsKeepingChoices();
  // The closing steps, once: the close handling, then the dialog hides and
  // leaves a modal loop.
  void CloseDialog();
  // Hides the dialog before the offline stages and repaints its owner.
  void HideForTheInstalls();
  // Patrols only the highlighted rows of one list (N5: web, N6: file).
  void PatrolHighlighted(bool web);
  // Whether that would patrol any row: not during a run, the list's patrol
  // switched on and at least one row highlighted.
  bool CanPatrolHighlighted(bool web) const;
  void SetHighlighted(QTreeWidget* list, int how);  // 1 check, 0 clear, -1 invert
  void SetAll(bool on);

  std::unique_ptr<Ui::TForm4> ui_;
  bool running_ = false;
  bool closed_ = false;
  bool holdClose_ = false;     // a one-list patrol stores its restored marks itself
  bool closeAsked_ = false;    // the run asked to close meanwhile
  bool filling_ = false;       // the lists are being filled from state
  QElapsedTimer runTime_;      // since the run began, for the elapsed time
  ShownLine shownLine1_, shownLine2_;
  QElapsedTimer statusShown_;             // since the status lines were last shown
  QTimer* statusLater_ = nullptr;         // shows page texts held back meanwhile
};

// Fills Launch() with the dialog: by hand (modal on a page), automatic
// (application-modal without a modal loop) and raise.
void InstallPatrolDialog();
