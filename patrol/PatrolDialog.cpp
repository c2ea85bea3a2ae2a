/*
 * A Qt dialog that chooses and starts the patrol run, keeping its widgets and a PatrolState
 * (state) in step. CopyWidgetsToState reads the check marks and switches into state, and
 * ShowChecks and ShowSwitches write them back. LoadPatrolTargets fills the web and file lists from
 * the stored targets. Button1Click hands RunPatrol a PatrolRunView of callbacks into these
 * widgets. The flag filling_ mutes the per-row count handler during bulk mark changes, running_
 * blocks edits and nested runs, and holdClose_ with closeAsked_ defers a close asked for mid-run.
 * InstallPatrolDialog puts the by-hand, automatic and raise launchers into Launch().
 */
#include "patrol/PatrolDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <map>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "patrol/PatrolRun.h"
#include "patrol/PatrolTargets.h"
#include "patrol/Pop3Reception.h"
#include "patrol/Schedule.h"
#include "platform/Codec.h"
#include "platform/Connection.h"
#include "platform/Dialogs.h"
#include "platform/DialogRunner.h"
#include "titles/TemplateDialog.h"
#include "titles/TitleDialogOpeners.h"
#include "titles/TitleTools.h"
#include "ui_PatrolDialog.h"

// Points at the live dialog: set by the constructor and cleared by the destructor only while it
// still points at that dialog, so the raise launcher finds no dangling window.
TForm4* Form4 = nullptr;

namespace {

QString Q(const std::string& sjis) { return platform::SjisToQ(sjis); }

enum { kWebPage = 0, kMailPage = 1, kFilePage = 2 };
constexpr int kTimeColumnWidth = 40;

// Turns a no-argument handler into a slot that ignores whatever arguments the signal carries and
// runs the handler through platform::RunGuarded; the handler is captured by copy.
template <class F>
auto Guarded(F f) {
  return [f](auto&&...) { platform::RunGuarded(f); };
}

// Rows come back in ascending order; the vector is empty when nothing is highlighted, which the
// edit and patrol commands treat as nothing to act on.
std::vector<int> HighlightedRows(const QTreeWidget* list) {
  std::vector<int> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

bool IsChecked(const QTreeWidget* list, int row) { return list->topLevelItem(row)->checkState(0) == Qt::Checked; }

// Adds each row's bool, so the result runs from 0 up to the row count.
int CountChecked(const QTreeWidget* list) {
  int n = 0;
  for (int i = 0; i < list->topLevelItemCount(); ++i) n += IsChecked(list, i);
  return n;
}

// A snapshot indexed by row, so it only lines up with the rows as long as the list is not
// refilled.
std::vector<bool> CheckMarks(const QTreeWidget* list) {
  std::vector<bool> marks;
  for (int i = 0; i < list->topLevelItemCount(); ++i) marks.push_back(IsChecked(list, i));
  return marks;
}

// Rebuilds the list from scratch with every row unchecked; ShowChecks sets the marks afterwards. A
// row past the end of times gets an empty time, and icons may be null (the file list has none).
// Each setCheckState emits itemChanged, so callers set filling_ around this call.
void FillList(QTreeWidget* list, const platform::StringList& names, const std::vector<std::string>& times,
              const std::vector<int>* icons) {
  list->clear();
  for (std::size_t i = 0; i < names.Count(); ++i) {
    auto* item = new QTreeWidgetItem(list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setText(0, Q(names[i]));
    item->setText(1, i < times.size() ? Q(times[i]) : QString());
    item->setCheckState(0, Qt::Unchecked);
    if (icons && i < icons->size()) item->setIcon(0, TitleKindIcon((*icons)[i]));
  }
  // The time column is 40 pixels wide, or as wide as its times need in the
  // font in use, so that "23:59" is never cut to "23:…".
  list->resizeColumnToContents(1);
  list->setColumnWidth(1, std::max(kTimeColumnWidth, list->columnWidth(1)));
}

// Any row outside the list, including the -1 used for "no stored row", scrolls to the top instead.
void ScrollToRow(QTreeWidget* list, int row) {
  if (row < 0 || row >= list->topLevelItemCount()) {
    list->scrollToTop();
    return;
  }
  list->scrollToItem(list->topLevelItem(row), QAbstractItemView::PositionAtTop);
}

}  // namespace

TForm4::TForm4(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::TForm4>()) {
  ui_->setupUi(this);
  // Set before anything else, so the global is valid while FormCreate and the connected handlers
  // run.
  Form4 = this;
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // The 100 ms tick only refreshes the elapsed-time label; setElapsedTimer starts and stops it for
  // a run.
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));

  // Two columns: the name takes what the time column leaves.
  for (QTreeWidget* list : {ui_->ListView1, ui_->ListView2}) {
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    list->setColumnWidth(1, kTimeColumnWidth);
  }
  ui_->ListView2->setIconSize(QSize(0, 0));

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  // The object names are later looked up by findChild in PopupMenu1Popup and PopupMenu2Popup, so
  // they must stay unique. N24 shares N4Click, which tries the web list's highlighted rows before
  // the file list's.
  const struct {
    QMenu* menu;
    const char* name;
    const char* caption;
    void (TForm4::*handler)();
  } items[] = {{PopupMenu1, "N1", "選択", &TForm4::N1Click},   {PopupMenu1, "N2", "解除", &TForm4::N2Click},
               {PopupMenu1, "N3", "反転", &TForm4::N3Click},   {PopupMenu1, "N4", "編集", &TForm4::N4Click},
               {PopupMenu1, "N5", "巡回", &TForm4::N5Click},   {PopupMenu2, "N21", "選択", &TForm4::N21Click},
               {PopupMenu2, "N22", "解除", &TForm4::N22Click}, {PopupMenu2, "N23", "反転", &TForm4::N23Click},
               {PopupMenu2, "N24", "編集", &TForm4::N4Click},  {PopupMenu2, "N6", "巡回", &TForm4::N6Click}};
  for (const auto& item : items) {
    QAction* action = item.menu->addAction(QString::fromUtf8(item.caption));
    action->setObjectName(item.name);
    // The member pointer is captured by value, so each action calls its own handler after this
    // loop's table is gone.
    connect(action, &QAction::triggered, this, Guarded([this, h = item.handler] { (this->*h)(); }));
  }
  connect(PopupMenu1, &QMenu::aboutToShow, this, Guarded([this] { PopupMenu1Popup(); }));
  connect(PopupMenu2, &QMenu::aboutToShow, this, Guarded([this] { PopupMenu2Popup(); }));
  // The request position is in viewport coordinates, so it is mapped through the viewport to place
  // the menu under the mouse.
  connect(ui_->ListView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(ui_->ListView1->viewport()->mapToGlobal(p)); });
  connect(ui_->ListView2, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu2->popup(ui_->ListView2->viewport()->mapToGlobal(p)); });

  const std::pair<QPushButton*, void (TForm4::*)()> buttons[] = {
      {ui_->Button1, &TForm4::Button1Click}, {ui_->Button2, &TForm4::Button2Click},
      {ui_->Button3, &TForm4::Button3Click}, {ui_->Button4, &TForm4::Button4Click},
      {ui_->Button5, &TForm4::Button5Click}, {ui_->Button6, &TForm4::Button6Click},
      {ui_->Button7, &TForm4::Button7Click}, {ui_->Button8, &TForm4::Button8Click}};
  for (auto [button, handler] : buttons)
    connect(button, &QPushButton::clicked, this, Guarded([this, h = handler] { (this->*h)(); }));

  connect(ui_->CheckBox3, &QCheckBox::toggled, this, Guarded([this] { CheckBox3Click(); }));
  connect(ui_->CheckBox4, &QCheckBox::toggled, this, Guarded([this] { CheckBox4Click(); }));
  connect(ui_->CheckBox7, &QCheckBox::toggled, this, Guarded([this] { CheckBox7Click(); }));
  // itemChanged fires for any edit of a row. Only a column-0 (check mark) change outside a bulk
  // fill updates the count, so FillList, ShowChecks and SetAll do not recount once per row.
  connect(ui_->ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
    if (!filling_ && column == 0) platform::RunGuarded([this] { CheckListBox1ClickCheck(); });
  });
  connect(ui_->ListView2, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
    if (!filling_ && column == 0) platform::RunGuarded([this] { CheckListBox2ClickCheck(); });
  });
  connect(ui_->ListView1, &QTreeWidget::itemSelectionChanged, this, Guarded([this] { ListView1SelectItem(); }));
  connect(ui_->ListView2, &QTreeWidget::itemSelectionChanged, this, Guarded([this] { ListView2SelectItem(); }));
  connect(ui_->ListView1, &QTreeWidget::itemDoubleClicked, this, Guarded([this] { N4Click(); }));
  connect(ui_->ListView2, &QTreeWidget::itemDoubleClicked, this, Guarded([this] { N4Click(); }));
  connect(ui_->PageControl1, &QTabWidget::currentChanged, this, Guarded([this] { PageControl1Change(); }));
  connect(ui_->ComboBox1, &QComboBox::activated, this, Guarded([this] { ComboBox1Click(); }));
  // Runs after every connection is made, so the callbacks it installs can use the widgets.
  FormCreate();
}

// FormDestroy clears the callbacks that capture this dialog, so the mail page and the fetcher
// cannot call into it once it is gone.
TForm4::~TForm4() {
  FormDestroy();
  if (Form4 == this) Form4 = nullptr;
}

void TForm4::FormCreate() {
  state.fetcher.fetchStatusText.clear();
  state.fetcher.fetchDetailText.clear();
  // Every status change of the fetcher reaches the two status labels through the throttle in
  // ShowStatusLines.
  state.fetcher.onStatusChange = [this] { ShowStatusLines(); };
  Pop3MailPage& mail = PatrolMailPage();
  mail.onStatus = [this](int line, const std::string& text) {
    (line == 1 ? ui_->StatusBar1 : ui_->StatusBar2)->setText(Q(text));
  };
  mail.hideDialog = [this] { HideForTheInstalls(); };
}

void TForm4::FormDestroy() {
  Pop3MailPage& mail = PatrolMailPage();
  mail.onStatus = nullptr;
  mail.hideDialog = nullptr;
  state.fetcher.onStatusChange = nullptr;
}

// ---------------------------------------------------------------------------
// Showing and loading

void TForm4::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show (the window system restoring the window) neither reloads the lists nor asks
  // again. Only a show made by the program does.
  if (e->spontaneous()) return;
  platform::RunGuarded([this] { FormShow(); });
  platform::RunGuarded([this] { FormActivate(); });
}

void TForm4::FormShow() { LoadPatrolTargets(); }

void TForm4::LoadPatrolTargets() {
  // The switches a launcher or the user set stay on where the stored
  // options do not switch them (web, mail, file).
  CopyWidgetsToState();
  // This is the global loader, not this member. It fills state's title lists and returns each
  // row's time, icon and first checked row.
  const PatrolRows rows = ::LoadPatrolTargets(state);
  {
    // The guard clears filling_ even when a fill throws, so the count handler is never left muted.
    filling_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{filling_};
    FillList(ui_->ListView1, state.webTitleList, rows.webTimes, &rows.webIcons);
    FillList(ui_->ListView2, state.fileTitleList, rows.fileTimes, nullptr);
  }
  ShowChecks();

  const Pop3MailPage& mail = PatrolMailPage();
  ui_->ComboBox1->clear();
  for (const std::string& account : App().mailAccountList)
    ui_->ComboBox1->addItem(Q(FindAnsiStrItem(account, '\t', 1)));
  ui_->ComboBox1->setCurrentIndex(mail.accountIndex);
  ui_->Edit1->setText(Q(mail.Edit1));
  ui_->Edit2->setText(Q(mail.Edit2));
  ui_->Label5->setText(QString::fromUtf8("ｱｶｳﾝﾄ=") + ui_->ComboBox1->currentText());

  ShowSwitches();
  ShowTimeSetting();
  // setChecked emits toggled only when the value changes, so the dependent controls are enabled
  // explicitly for switches that kept their state.
  CheckBox3Click();
  CheckBox4Click();
  CheckBox7Click();
  // A stored top row of -1 means none was kept; the first checked title is scrolled into view
  // instead.
  const int top = App().webListTopIndex;
  ScrollWebListToRow(top != -1 ? top : rows.firstCheckedWeb);
  ScrollFileListToRow(rows.firstCheckedFile);
}

// Reloads the lists after a dialog that may have changed the titles. The
// switches and the mail account chosen here are not stored yet either: they
// stay as the user left them, not as the stored options have them.
void TForm4::ReloadTargetsKeepingChoices() {
  CopyWidgetsToState();
  // Captured before the reload, which overwrites state and refills ComboBox1 from the stored
  // options.
  const std::string switches = ComposeWebMailOption(state);
  const int account = ui_->ComboBox1->currentIndex();
  LoadPatrolTargets();
  // The stored options only switch web, mail and file patrol on: they are
  // cleared first, so that the ones turned off here stay off.
  state.webPatrol = state.mailReception = state.filePatrol = false;
  ApplyWebMailOption(state, switches);
  ShowSwitches();
  CheckBox3Click();
  CheckBox4Click();
  CheckBox7Click();
  // The account list may have shrunk during the reload, so an index that is now out of range
  // leaves the reloaded choice in place.
  if (account >= 0 && account < ui_->ComboBox1->count()) {
    ui_->ComboBox1->setCurrentIndex(account);
    ComboBox1Click();
  }
}

void TForm4::FormActivate() {
  const std::string connection = platform::GetConnectionStateText();
  state.fetcher.SetStatusBar2(connection);
  // On a LAN connection the hang-up switch cannot apply and is greyed out. CopyWidgetsToState
  // records that through hangUpEnabled.
  if (connection.find("LAN") != std::string::npos) ui_->CheckBox1->setEnabled(false);
  // Only a dialog opened by hand asks: an automatic run never waits. The
  // template dialog reloads the lists, which a run in progress is walking.
  if (byHand && !running_ && ui_->PageControl1->currentIndex() == kWebPage && ui_->ListView1->topLevelItemCount() == 0 &&
      platform::MsgBox(J("Web巡回先が登録されてません。\n\nﾃﾝﾌﾟﾚｰﾄを使用して新規登録しますか？（推奨）"), J("確認"),
                       platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
    T4Click();
    ReloadTargetsKeepingChoices();
  }
  // Cleared on every activation, including the first one of a startup run.
  App().patrolAtStartup = false;
}

int TForm4::countCheckedWeb() const { return CountChecked(ui_->ListView1); }
int TForm4::countCheckedFiles() const { return CountChecked(ui_->ListView2); }

void TForm4::ScrollWebListToRow(int row) { ScrollToRow(ui_->ListView1, row); }
void TForm4::ScrollFileListToRow(int row) { ScrollToRow(ui_->ListView2, row); }

// A row past the end of the stored marks is unchecked. For example, with 3 rows and webChecked
// {true}, row 0 is checked and rows 1 and 2 are not. The counts are refreshed once per list at the
// end.
void TForm4::ShowChecks() {
  filling_ = true;
  const auto apply = [](QTreeWidget* list, const std::vector<bool>& marks) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      list->topLevelItem(i)->setCheckState(
          0, static_cast<std::size_t>(i) < marks.size() && marks[i] ? Qt::Checked : Qt::Unchecked);
  };
  apply(ui_->ListView1, state.webChecked);
  apply(ui_->ListView2, state.fileChecked);
  filling_ = false;
  CheckListBox1ClickCheck();
  CheckListBox2ClickCheck();
}

// The offline switch CheckBox2 is only read (in CopyWidgetsToState), never set here, so it keeps
// whatever the user chose.
void TForm4::ShowSwitches() {
  ui_->CheckBox3->setChecked(state.webPatrol);
  ui_->CheckBox4->setChecked(state.mailReception);
  ui_->CheckBox7->setChecked(state.filePatrol);
  ui_->CheckBox1->setChecked(state.hangUp);
  ui_->CheckBox5->setChecked(state.restoreAtClose);
  ui_->CheckBox6->setChecked(state.quitAfter);
  ui_->CheckBox8->setChecked(PatrolMailPage().unreadOnly);
  ui_->CheckBox9->setChecked(state.fetcher.CheckBox9);
  ui_->CheckBox10->setChecked(state.fileOnlyUpdated);
}

// The reverse of ShowChecks and ShowSwitches; every run, reload and close starts with it so that
// state holds what the widgets show.
void TForm4::CopyWidgetsToState() {
  state.webChecked = CheckMarks(ui_->ListView1);
  state.fileChecked = CheckMarks(ui_->ListView2);
  state.webPatrol = ui_->CheckBox3->isChecked();
  state.mailReception = ui_->CheckBox4->isChecked();
  state.filePatrol = ui_->CheckBox7->isChecked();
  state.offline = ui_->CheckBox2->isChecked();
  state.hangUp = ui_->CheckBox1->isChecked();
  state.hangUpEnabled = ui_->CheckBox1->isEnabled();
  state.quitAfter = ui_->CheckBox6->isChecked();
  state.restoreAtClose = ui_->CheckBox5->isChecked();
  PatrolMailPage().unreadOnly = ui_->CheckBox8->isChecked();
  state.fetcher.CheckBox9 = ui_->CheckBox9->isChecked();
  state.fileOnlyUpdated = ui_->CheckBox10->isChecked();
}

void TForm4::ShowStatusLine(QLabel* label, const std::string& sjis, ShownLine& shown) {
  // The label's own text is asked too: a text set on it by another way (the
  // mail page's lines) is replaced.
  if (sjis == shown.sjis && label->text() == shown.text) return;
  // The last text and its converted form are cached per label, so a repeated status text costs no
  // conversion and no relayout.
  shown.sjis = sjis;
  shown.text = Q(sjis);
  label->setText(shown.text);
}

void TForm4::ShowStatusLines() {
  constexpr qint64 kPageTextSpanMs = 100;
  // Only page-text changes are throttled. For example, a page change 30 ms after the last showing
  // arms the timer for 70 ms, and later changes within that span do not restart it. When it fires,
  // ShowStatusLinesNow shows the fetcher's latest texts. Other changes are shown at once.
  if (state.fetcher.PageStatusChange() && statusShown_.isValid() && statusShown_.elapsed() < kPageTextSpanMs) {
    // Each label change lays the dialog out and paints it again: a run of
    // quick pages shows its texts at a pace the eye can follow.
    if (!statusLater_) {
      // Created once on first need and owned by the dialog; later calls reuse it.
      statusLater_ = new QTimer(this);
      statusLater_->setSingleShot(true);
      connect(statusLater_, &QTimer::timeout, this, [this] { ShowStatusLinesNow(); });
    }
    if (!statusLater_->isActive())
      statusLater_->start(static_cast<int>(std::max<qint64>(0, kPageTextSpanMs - statusShown_.elapsed())));
    return;
  }
  ShowStatusLinesNow();
}

void TForm4::ShowStatusLinesNow() {
  // An immediate showing makes the pending delayed one redundant, and the span is counted again
  // from now.
  if (statusLater_) statusLater_->stop();
  statusShown_.start();
  ShowStatusLine(ui_->StatusBar1, state.fetcher.StatusBar1(), shownLine1_);
  ShowStatusLine(ui_->StatusBar2, state.fetcher.StatusBar2(), shownLine2_);
}

void TForm4::restoreStartupSelection(int mode) {
  const int page = ui_->PageControl1->currentIndex();
  CopyWidgetsToState();
  ::RestoreStartupSelection(state, mode == 1 || page == kWebPage, mode == 1 || page == kFilePage);
  ShowChecks();
}

void TForm4::ShowTimeSetting() {
  ui_->Label8->setText(Q(TimeSettingText(App().KidouOption)));
  // Painted at once rather than waiting for the event loop, which may be busy.
  ui_->Label8->repaint();
}

// Each patrol switch enables its count label and its sub-option; CheckBox4 and CheckBox7 below do
// the same for mail and file.
void TForm4::CheckBox3Click() {
  const bool on = ui_->CheckBox3->isChecked();
  ui_->Label1->setEnabled(on);
  ui_->CheckBox9->setEnabled(on);
}

void TForm4::CheckBox4Click() {
  const bool on = ui_->CheckBox4->isChecked();
  ui_->Label5->setEnabled(on);
  ui_->CheckBox8->setEnabled(on);
}

void TForm4::CheckBox7Click() {
  const bool on = ui_->CheckBox7->isChecked();
  ui_->Label7->setEnabled(on);
  ui_->CheckBox10->setEnabled(on);
}

void TForm4::CheckListBox1ClickCheck() {
  ui_->Label1->setText(QString::fromUtf8("巡回選択数=") + QString::number(countCheckedWeb()));
}

void TForm4::CheckListBox2ClickCheck() {
  ui_->Label7->setText(QString::fromUtf8("巡回選択数=") + QString::number(countCheckedFiles()));
}

// Calls the global account switch, then shows the chosen account's two edit texts.
void TForm4::SelectMailAccount(int index) {
  ::SelectMailAccount(index);
  ui_->Edit1->setText(Q(PatrolMailPage().Edit1));
  ui_->Edit2->setText(Q(PatrolMailPage().Edit2));
}

void TForm4::ComboBox1Click() {
  SelectMailAccount(ui_->ComboBox1->currentIndex());
  ui_->Label5->setText(QString::fromUtf8("ｱｶｳﾝﾄ=") + ui_->ComboBox1->currentText());
}

void TForm4::SetPage(int page) {
  // Signals are blocked so that the launchers' page choice does not run PageControl1Change
  // (clearing highlights and activating) before the dialog is shown.
  QSignalBlocker block(ui_->PageControl1);
  ui_->PageControl1->setCurrentIndex(page);
}

void TForm4::PageControl1Change() {
  // A highlight on the hidden list would otherwise be the target of the edit and patrol commands;
  // Button8 comes back with the next highlight.
  ui_->ListView1->clearSelection();
  ui_->ListView2->clearSelection();
  ui_->Button8->setEnabled(false);
  // Coming back to the web page activates again, so an empty web list asks once more about the
  // template.
  if (ui_->PageControl1->currentIndex() == kWebPage) FormActivate();
}

bool TForm4::event(QEvent* e) {
  // The long hint of the control under the mouse.
  if (e->type() == QEvent::StatusTip) {
    // Status tips are consumed here, so they replace the first status line and go no further.
    ui_->StatusBar1->setText(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QDialog::event(e);
}

// ---------------------------------------------------------------------------
// Running, cancelling and closing

void TForm4::Button1Click() {
  CopyWidgetsToState();
  // Each callback lets RunPatrol drive this dialog's widgets without knowing them.
  PatrolRunView view;
  view.lockControls = [this] {
    for (QWidget* w : {static_cast<QWidget*>(ui_->Button1), static_cast<QWidget*>(ui_->Button2),
                       static_cast<QWidget*>(ui_->Button3), static_cast<QWidget*>(ui_->Button4),
                       static_cast<QWidget*>(ui_->Button5), static_cast<QWidget*>(ui_->Button7),
                       static_cast<QWidget*>(ui_->Button8), static_cast<QWidget*>(ui_->GroupBox1),
                       static_cast<QWidget*>(ui_->ListView1), static_cast<QWidget*>(ui_->Label8),
                       static_cast<QWidget*>(ui_->CheckBox2)})
      w->setEnabled(false);
    ui_->Button6->setEnabled(true);
  };
  view.setElapsedTimer = [this](bool on) {
    if (on) {
      runTime_.start();
      Timer1->start();
    } else {
      Timer1->stop();
    }
  };
  // Steps below 8 lock only the web controls, from 8 the mail ones too, and from 14 the file ones
  // too. At step 10, for example, the file switches can still be changed.
  view.disableSwitches = [this](int step) {
    std::vector<QWidget*> off = {ui_->CheckBox3, ui_->Label1, ui_->CheckBox9};
    if (step >= 8) off.insert(off.end(), {ui_->CheckBox4, ui_->Label5, ui_->CheckBox8});
    if (step >= 14) off.insert(off.end(), {ui_->CheckBox7, ui_->Label7, ui_->CheckBox10});
    for (QWidget* w : off) w->setEnabled(false);
  };
  // Reads only controls still enabled, so a switch changed during the run for a stage not yet
  // reached takes effect in that stage.
  view.readLaterSwitches = [this] {
    if (ui_->CheckBox4->isEnabled()) {
      state.mailReception = ui_->CheckBox4->isChecked();
      PatrolMailPage().unreadOnly = ui_->CheckBox8->isChecked();
    }
    if (ui_->CheckBox7->isEnabled()) {
      state.filePatrol = ui_->CheckBox7->isChecked();
      state.fileOnlyUpdated = ui_->CheckBox10->isChecked();
      state.fileChecked = CheckMarks(ui_->ListView2);
    }
    if (ui_->CheckBox1->isEnabled()) state.hangUp = ui_->CheckBox1->isChecked();
  };
  view.enableWebList = [this] { ui_->ListView1->setEnabled(true); };
  view.hideDialog = [this] { HideForTheInstalls(); };
  view.closeDialog = [this] {
    // During PatrolHighlighted the close is only recorded; putBack closes after the marks have
    // been restored.
    if (holdClose_)
      closeAsked_ = true;
    else
      CloseDialog();
  };
  // The guard clears running_ even when RunPatrol throws, so the edit and patrol commands do not
  // stay blocked.
  running_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{running_};
  RunPatrol(state, view, byHand);
}

void TForm4::HideForTheInstalls() {
  hide();
  // The window below shows the stages' progress at once, not the dialog.
  if (QWidget* owner = parentWidget()) owner->repaint();
}

void TForm4::Button6Click() {
  // A second click, or Esc during a cancel, does nothing more.
  if (patrolCancelled) return;
  patrolCancelled = true;
  ui_->Button6->setEnabled(false);
  const std::string text = J("巡回受信のｷｬﾝｾﾙ処理中・・・");
  state.fetcher.SetStatusBar1(text);
  state.fetcher.SetStatusBar2("");
  ShowStatusLines();
  ShowStatus(text);
  // Clearing this keeps a cancelled run from going on to quit the program.
  App().quitAfterPatrol = false;
}

void TForm4::FormCloseQuery() {
  CopyWidgetsToState();
  // The row at the viewport's top-left is what StorePatrolTargets is given: -1 for an empty list,
  // and 0 when no row lies under that point.
  const QModelIndex top = ui_->ListView1->indexAt(QPoint(0, 0));
  const int topRow = ui_->ListView1->topLevelItemCount() == 0 ? -1 : (top.isValid() ? top.row() : 0);
  StorePatrolTargets(state, topRow);
  ShowChecks();
}

void TForm4::CloseDialog() {
  // closed_ makes the close happen once, whether it comes from a button, Esc, the window or a run.
  if (closed_) return;
  closed_ = true;
  Timer1->stop();
  FormCloseQuery();
  done(QDialog::Rejected);
}

void TForm4::Button5Click() {
  CloseDialog();
  App().quitAfterPatrol = false;
}

void TForm4::reject() {
  // Esc: cancel during a run, else close.
  platform::RunGuarded([this] {
    if (running_)
      Button6Click();
    else
      Button5Click();
  });
}

// A window close goes the same way as Esc (a cancel during a run) and is ignored until CloseDialog
// has set closed_.
void TForm4::closeEvent(QCloseEvent* e) {
  if (closed_) {
    e->accept();
    return;
  }
  e->ignore();
  reject();
}

void TForm4::Timer1Timer() {
  // Counted on a steady clock: the clock of the day set back or forward
  // during the run (by hand or by a time server) does not make the run look
  // 23 hours long or jump.
  const TDateTime elapsed =
      runTime_.isValid() ? static_cast<double>(runTime_.elapsed()) / 86400000.0 : platform::Now() - state.patrolStartTime;
  ui_->Label6->setText(Q(ElapsedText(0, elapsed)));
  ui_->Label6->repaint();
}

// ---------------------------------------------------------------------------
// Commands

void TForm4::SetAll(bool on) {
  const int page = ui_->PageControl1->currentIndex();
  // On the mail page there is no list to mark, so nothing happens.
  QTreeWidget* list = page == kWebPage ? ui_->ListView1 : page == kFilePage ? ui_->ListView2 : nullptr;
  if (!list) return;
  // The count under the list is shown once, after the last mark: counted at
  // each mark, thousands of titles took seconds.
  filling_ = true;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    list->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  filling_ = false;
  list == ui_->ListView1 ? CheckListBox1ClickCheck() : CheckListBox2ClickCheck();
}

void TForm4::Button2Click() { SetAll(true); }
void TForm4::Button3Click() { SetAll(false); }
void TForm4::Button4Click() { restoreStartupSelection(0); }

void TForm4::Button7Click() {
  ShowCommonSettings(5);
  ShowTimeSetting();
}

// how < 0 flips each highlighted row, 0 unchecks it and > 0 checks it; rows not highlighted keep
// their marks.
void TForm4::SetHighlighted(QTreeWidget* list, int how) {
  filling_ = true;
  for (int row : HighlightedRows(list)) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    const bool on = how < 0 ? item->checkState(0) != Qt::Checked : how > 0;
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  }
  filling_ = false;
  list == ui_->ListView1 ? CheckListBox1ClickCheck() : CheckListBox2ClickCheck();
}

void TForm4::N1Click() { SetHighlighted(ui_->ListView1, 1); }
void TForm4::N2Click() { SetHighlighted(ui_->ListView1, 0); }
void TForm4::N3Click() { SetHighlighted(ui_->ListView1, -1); }
void TForm4::N21Click() { SetHighlighted(ui_->ListView2, 1); }
void TForm4::N22Click() { SetHighlighted(ui_->ListView2, 0); }
void TForm4::N23Click() { SetHighlighted(ui_->ListView2, -1); }

// While a run is in progress the file list stays usable for its check marks,
// but editing a title (which reloads both lists) and patrolling rows wait
// until the run has ended: the run walks those lists meanwhile. The edit
// takes one title: with none highlighted (a right click below the rows) it
// would edit nothing.
void TForm4::PopupMenu1Popup() {
  // The actions are found by the object names given in the constructor.
  findChild<QAction*>("N4")->setEnabled(!running_ && HighlightedRows(ui_->ListView1).size() == 1);
  findChild<QAction*>("N5")->setEnabled(CanPatrolHighlighted(true));
}

void TForm4::PopupMenu2Popup() {
  findChild<QAction*>("N24")->setEnabled(!running_ && HighlightedRows(ui_->ListView2).size() == 1);
  findChild<QAction*>("N6")->setEnabled(CanPatrolHighlighted(false));
}

// The highlighted rows go through their list's own patrol: with that patrol
// switched off, or with no row highlighted, none of them would be patrolled.
bool TForm4::CanPatrolHighlighted(bool web) const {
  const QCheckBox* patrol = web ? ui_->CheckBox3 : ui_->CheckBox7;
  return !running_ && patrol->isChecked() && !HighlightedRows(web ? ui_->ListView1 : ui_->ListView2).empty();
}

void TForm4::ListView1SelectItem() {
  ui_->Button8->setEnabled(!running_ && !HighlightedRows(ui_->ListView1).empty());
}
void TForm4::ListView2SelectItem() {
  ui_->Button8->setEnabled(!running_ && !HighlightedRows(ui_->ListView2).empty());
}

void TForm4::N4Click() {
  if (running_) return;
  // The web list's highlight wins; the file list's is used only when no web row is highlighted.
  std::vector<int> rows = HighlightedRows(ui_->ListView1);
  const platform::StringList* names = &state.webTitleList;
  if (rows.empty()) {
    rows = HighlightedRows(ui_->ListView2);
    names = &state.fileTitleList;
  }
  // Also guards a highlight left on a row beyond the title list.
  if (rows.empty() || static_cast<std::size_t>(rows.front()) >= names->Count()) return;
  // The marks set here are not stored yet: they stay on their titles, found
  // by their places in the title list (which the title dialog keeps, also for
  // a title it renames). A title added there comes with the stored selection.
  CopyWidgetsToState();
  // Marks are keyed by each title's place in the index list, not by row. A title at place "5" that
  // was checked is checked again wherever place "5" lands after the reload.
  std::map<std::string, bool> webMarks, fileMarks;
  for (std::size_t i = 0; i < state.webTitleIndexList.Count() && i < state.webChecked.size(); ++i)
    webMarks[state.webTitleIndexList[i]] = state.webChecked[i];
  for (std::size_t i = 0; i < state.fileTitleIndexList.Count() && i < state.fileChecked.size(); ++i)
    fileMarks[state.fileTitleIndexList[i]] = state.fileChecked[i];
  OpenTitleDialogForPatrolRow((*names)[rows.front()]);
  ReloadTargetsKeepingChoices();
  // A row whose place was not recorded (a newly added title) keeps the mark the reload gave it.
  const auto keep = [](const std::map<std::string, bool>& marks, const platform::StringList& places,
                       RowMarks& checked) {
    for (std::size_t i = 0; i < places.Count() && i < checked.size(); ++i)
      if (auto it = marks.find(places[i]); it != marks.end()) checked.Set(i, it->second);
  };
  keep(webMarks, state.webTitleIndexList, state.webChecked);
  keep(fileMarks, state.fileTitleIndexList, state.fileChecked);
  ShowChecks();
}

void TForm4::PatrolHighlighted(bool web) {
  if (!CanPatrolHighlighted(web)) return;
  QTreeWidget* list = web ? ui_->ListView1 : ui_->ListView2;
  // Indexed by row; the rows cannot change during the run, because editing is blocked while
  // running_ is set.
  const std::vector<bool> remembered = CheckMarks(list);
  filling_ = true;
  // Exactly the highlighted rows are checked, so the run patrols only them.
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    list->topLevelItem(i)->setCheckState(0, list->topLevelItem(i)->isSelected() ? Qt::Checked : Qt::Unchecked);
  filling_ = false;
  web ? CheckListBox1ClickCheck() : CheckListBox2ClickCheck();

  // The run's close waits until the marks are back, so that the restored
  // selection is what the close stores.
  holdClose_ = true;
  closeAsked_ = false;
  const auto putBack = [&] {
    holdClose_ = false;
    filling_ = true;
    for (int i = 0; i < list->topLevelItemCount() && static_cast<std::size_t>(i) < remembered.size(); ++i)
      list->topLevelItem(i)->setCheckState(0, remembered[i] ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
    web ? CheckListBox1ClickCheck() : CheckListBox2ClickCheck();
    if (closeAsked_) CloseDialog();
  };
  // putBack runs whether the run returns or throws, and the exception goes on after the marks are
  // back.
  try {
    Button1Click();
  } catch (...) {
    putBack();
    throw;
  }
  putBack();
}

void TForm4::N5Click() { PatrolHighlighted(true); }
void TForm4::N6Click() { PatrolHighlighted(false); }

// ---------------------------------------------------------------------------
// The launchers

namespace {

std::unique_ptr<TForm4> MakeDialog() {
  // The owner window comes from the launch hook when one is set; otherwise the dialog has no
  // parent.
  return std::make_unique<TForm4>(Launch().ownerWindow ? Launch().ownerWindow() : nullptr);
}

}  // namespace

void InstallPatrolDialog() {
  PatrolLaunch& launch = Launch();
  launch.runByHand = [](PatrolPage page) {
    PatrolBusyScope busy;
    auto dialog = MakeDialog();
    dialog->SetPage(static_cast<int>(page));
    QCheckBox* const switches[] = {dialog->ui()->CheckBox3, dialog->ui()->CheckBox4, dialog->ui()->CheckBox7};
    // Turns on the patrol switch of the page opened, by the same index as the page, so that kind
    // is patrolled even if the stored options had it off.
    switches[static_cast<int>(page)]->setChecked(true);
    RunModalDialog(*dialog);
    const bool trace = debugMode && page == PatrolPage::Web;
    if (trace) TestLogStr("", "delete Form4-start");
    // Destroyed explicitly between the two trace lines, so the log brackets the dialog's teardown.
    dialog.reset();
    if (trace) TestLogStr("", "delete Form4-end");
  };
  launch.runAutomatic = [] {
    PatrolBusyScope busy;
    auto dialog = MakeDialog();
    // Not by hand, so FormActivate never asks about an empty web list and the run does not wait on
    // a question.
    dialog->byHand = false;
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->SetPage(kWebPage);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // The run happens inside this call. The dialog is destroyed on return, and the result tells
    // the caller whether it was cancelled.
    dialog->Button1Click();
    return patrolCancelled;
  };
  launch.raise = [] {
    // Does nothing when no patrol dialog is open.
    if (!Form4) return;
    Form4->raise();
    Form4->activateWindow();
  };
}
