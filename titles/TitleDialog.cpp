#include "titles/TitleDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QStatusBar>
#include <QTabWidget>
#include <QAbstractItemDelegate>
#include <QTableWidget>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>
#include <filesystem>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/MainHooks.h"
#include "core/Settings.h"
#include "core/Status.h"
#include "core/StorableBoxes.h"
#include "core/TitleKinds.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/DiskName.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/Nkf.h"
#include "platform/Sjis.h"
#include "platform/UiConventions.h"
#include "titles/TitleDialogOpeners.h"
#include "titles/OptionStrings.h"
#include "titles/TitleKindRules.h"
#include "titles/TitleRenames.h"
#include "ui_TitleDialog.h"

int titleDialogMode = 0;
std::string chosenTitleName;
std::string selItemTextForm4;
unsigned char titleCancel = 0, settingsCancel = 0;
std::string docListTitleName;
TForm2* Form2 = nullptr;

namespace {

QString Q(std::string_view sjis) { return platform::SjisToQ(sjis); }
std::string S(const QString& text) { return platform::QToSjis(text); }

// Unicode holds a few characters twice, in a JIS form and in the form CP932
// has ("¥" U+00A5 and "￥" U+FFE5, "‾" U+203E and "￣" U+FFE3). Pages are read
// into Shift_JIS with the CP932 form of each (the page converter's table);
// text typed to be found in pages (a cut-out or delete marker, a replacement
// rule) takes the same form where the dialog's own conversion would store
// another character ("¥" as "\") or none, or it would never match.
QString WithCp932Forms(const QString& text) {
  static const std::vector<std::pair<QChar, QString>> kForms = [] {
    std::vector<std::pair<QChar, QString>> forms;
    for (const auto& [cp, code] : platform::JisFlavouredCodes()) {
      const std::string page{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
      const QString typed(QChar(static_cast<char16_t>(cp)));
      if (S(typed) != page) forms.emplace_back(typed[0], Q(page));
    }
    return forms;
  }();
  QString out = text;
  for (const auto& [jis, cp932] : kForms) out.replace(jis, cp932);
  return out;
}

QString U8(const char* utf8) { return QString::fromUtf8(utf8); }

void Enable(std::initializer_list<QWidget*> widgets, bool on) {
  for (QWidget* w : widgets) w->setEnabled(on);
}
void Show(std::initializer_list<QWidget*> widgets, bool on) {
  for (QWidget* w : widgets) w->setVisible(on);
}

// Every handler runs inside the program's exception boundary.
template <class F>
auto Guard(F f) {
  return [f](auto&&...) { platform::RunGuarded(f); };
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Tab leaves a tag grid for the next control, as it leaves the other boxes,
// also from a cell being typed into, whose text is taken in first. (Qt's grid
// went on from cell to cell, and from the last cell back to the first, so a
// user who tabbed into the grid never reached the buttons below it.)
class TagGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QWidget*>(object);
    auto* grid = qobject_cast<QAbstractItemView*>(parent());
    if (editor && grid && event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
        QCoreApplication::sendEvent(grid, &again);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }
};

// An up-down control is on exactly when the box it steps is on: an up-down
// left on beside a box that is off took the focus by Tab (on the image page
// it was the first control) and its arrows changed the box that was off.
class UpDownFollowsBox : public QObject {
 public:
  UpDownFollowsBox(QLineEdit* box, QSpinBox* upDown) : QObject(upDown), box_(box), upDown_(upDown) {
    box->installEventFilter(this);
    Follow();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && event->type() == QEvent::EnabledChange) Follow();
    return false;
  }

 private:
  void Follow() { upDown_->setEnabled(box_->isEnabled()); }
  QLineEdit* box_;
  QSpinBox* upDown_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Creation

TForm2::TForm2(QWidget* parent) : QDialog(parent), ui(new Ui::TForm2) {
  ui->setupUi(this);
  connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int) { KeepShownPageCurrent(); });
  // FormCreate
  titleCancel = 0;
  settingsCancel = 0;
  dialogTitleList.Clear();
  for (QTableWidget* grid : {ui->StringGrid1, ui->StringGrid2}) {
    grid->setHorizontalHeaderLabels({U8("HTMLﾀｸﾞ（置換前）"), U8("ﾃｷｽﾄ又はHTMLﾀｸﾞ（置換後）")});
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setTabKeyNavigation(false);
    grid->setItemDelegate(new TagGridDelegate(grid));
    platform::FitColumnsToHeaders(grid);
  }
  selItemTextForm4.clear();

  // Radio groups: a group box whose radio buttons RadioGroupN_0, _1 ... are its items.
  for (QGroupBox* box : findChildren<QGroupBox*>()) {
    if (!box->objectName().startsWith("RadioGroup")) continue;
    auto* group = new QButtonGroup(box);
    for (int i = 0;; ++i) {
      auto* item = box->findChild<QRadioButton*>(box->objectName() + "_" + QString::number(i),
                                                  Qt::FindDirectChildrenOnly);
      if (!item) break;
      group->addButton(item, i);
    }
    radioGroups_[box] = group;
  }
  for (QPushButton* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  for (QComboBox* c : findChildren<QComboBox*>()) c->setInsertPolicy(QComboBox::NoInsert);
  // The date stamp format, the patrol time and the PDF page size and font
  // size are stored as typed: completed to the first longer item of the
  // list, "yymm" became "yymmdd", "mm" became "mmdd_hhnnss", a minute "5"
  // became "50", a PDF font size "1" became "10" and a page width "24"
  // became "240" (and "YYYY" became "yyyy" with Enter).
  for (QComboBox* c : {ui->ComboBox1, ui->ComboBox7, ui->ComboBox8, ui->ComboBox9, ui->ComboBox10, ui->ComboBox12,
                       ui->ComboBox13, ui->ComboBox14})
    c->setCompleter(nullptr);
  // A box keeps a stored value whole however long it is (an address of more
  // than 32767 characters was cut when the title was only looked at).
  for (QLineEdit* e : findChildren<QLineEdit*>())
    if (!qobject_cast<QAbstractSpinBox*>(e->parentWidget())) e->setMaxLength(std::numeric_limits<int>::max());
  // A long title or kind name widens neither the box nor the dialog; the
  // drop-down list shows it whole.
  platform::LimitComboWidths(this);
  // The patrol times of the titles wrap: on one line, the times of many
  // titles made the dialog wider than the screen, its buttons out of reach.
  ui->Label54->setWordWrap(true);
  // A title's own patrol time is empty until one is chosen.
  for (QComboBox* c : {ui->ComboBox7, ui->ComboBox8, ui->ComboBox9, ui->ComboBox10}) c->setCurrentIndex(-1);
  SetTabShown(ui->TabSheet17, false);
  WireRules();
  // The link-page controls follow "リンク先も巡回する" from the start.
  CheckBox24Click();
  ui->ComboBox2->installEventFilter(this);
}

TForm2::~TForm2() { delete ui; }

std::string TForm2::DeleteTabCrLf(const std::string& text) { return ::DeleteTabCrLf(text); }

// Up-down controls paired with the edit box they step.
static const std::pair<const char*, const char*> kUpDownPairs[] = {
    {"Edit4", "UpDown3"},   {"Edit7", "UpDown2"},   {"Edit11", "UpDown4"},  {"Edit12", "UpDown5"},
    {"Edit13", "UpDown6"},  {"Edit27", "UpDown9"},  {"Edit28", "UpDown10"}, {"Edit72", "UpDown25"},
    {"Edit10", "UpDown1"},  {"Edit15", "UpDown7"},  {"Edit16", "UpDown8"},  {"Edit63", "UpDown12"},
    {"Edit37", "UpDown11"}, {"Edit55", "UpDown13"}, {"Edit74", "UpDown27"}, {"Edit77", "UpDown30"},
    {"Edit73", "UpDown26"}, {"Edit60", "UpDown17"}, {"Edit75", "UpDown28"}, {"Edit76", "UpDown29"},
    {"Edit57", "UpDown15"}, {"Edit58", "UpDown16"}, {"Edit59", "UpDown14"}, {"Edit65", "UpDown19"},
    {"Edit66", "UpDown20"}, {"Edit62", "UpDown18"}, {"Edit67", "UpDown21"}, {"Edit68", "UpDown22"},
    {"Edit70", "UpDown23"}, {"Edit71", "UpDown24"},
};

void TForm2::WireRules() {
  auto onToggle = [this](QAbstractButton* b, auto rule) {
    connect(b, &QAbstractButton::toggled, this, Guard([this, rule] { (this->*rule)(); }));
  };
  auto onGroup = [this](QGroupBox* g, auto rule) {
    connect(radioGroups_.at(g), &QButtonGroup::idToggled, this,
            [this, rule](int, bool checked) {
              if (checked) platform::RunGuarded([this, rule] { (this->*rule)(); });
            });
  };
  auto onClick = [this](QAbstractButton* b, std::function<void()> fn) {
    connect(b, &QAbstractButton::clicked, this, Guard(fn));
  };

  // Up-down controls write their position into their edit box; a number typed
  // into the box moves the up-down without writing back.
  for (auto [editName, upDownName] : kUpDownPairs) {
    auto* edit = findChild<QLineEdit*>(editName);
    auto* ud = findChild<QSpinBox*>(upDownName);
    new UpDownFollowsBox(edit, ud);
    connect(ud, &QSpinBox::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
    connect(edit, &QLineEdit::textEdited, ud, [ud](const QString& t) {
      bool ok = false;
      int v = t.toInt(&ok);
      if (ok) {
        QSignalBlocker block(ud);
        ud->setValue(v);
      }
    });
  }

  // Title pages.
  connect(ui->Edit1, &QLineEdit::textChanged, this, Guard([this] { Edit1Change(); }));
  onToggle(ui->CheckBox35, &TForm2::CheckBox35Click);
  for (auto* b : {ui->CheckBox1, ui->CheckBox3, ui->CheckBox13})
    onToggle(b, &TForm2::UpdateFormatSwitchControls);
  onToggle(ui->CheckBox7, &TForm2::CheckBox7Click);
  connect(ui->ComboBox2, &QComboBox::activated, this, Guard([this] { ComboBox2Change(); }));
  auto kindPicked = Guard([this] {
    unknownKindCode_.clear();  // the user chose another kind
    EnableTabsForKind();
  });
  connect(ui->ComboBox4, &QComboBox::activated, this, kindPicked);
  connect(ui->ComboBox4->lineEdit(), &QLineEdit::textEdited, this, kindPicked);
  connect(ui->Edit17, &QLineEdit::textChanged, this, Guard([this] { Edit17Change(); }));
  connect(ui->Edit52, &QLineEdit::textChanged, this, Guard([this] { Edit17Change(); }));
  connect(ui->PageControl1, &QTabWidget::currentChanged, this, Guard([this] { PageControl1Change(); }));
  onGroup(ui->RadioGroup2, &TForm2::RadioGroup2Click);
  onGroup(ui->RadioGroup3, &TForm2::RadioGroup3Click);
  onGroup(ui->RadioGroup4, &TForm2::UpdateLinkScopeControls);
  onGroup(ui->RadioGroup8, &TForm2::UpdateFileHtmlControls);
  onGroup(ui->RadioGroup13, &TForm2::RadioGroup13Click);
  onGroup(ui->RadioGroup14, &TForm2::RadioGroup14Click);
  onGroup(ui->RadioGroup15, &TForm2::RadioGroup15Click);
  onToggle(ui->RadioButton11, &TForm2::RadioButton11Click);
  onToggle(ui->RadioButton12, &TForm2::RadioButton11Click);
  onToggle(ui->CheckBox24, &TForm2::CheckBox24Click);
  connect(ui->Edit50, &QLineEdit::textChanged, this, Guard([this] { Edit50Change(); }));
  for (auto* b : {ui->Button8, ui->Button10, ui->Button11}) onClick(b, [this] { Button8Click(); });

  // Common pages.
  onToggle(ui->CheckBox20, &TForm2::CheckBox20Click);
  onToggle(ui->CheckBox57, &TForm2::CheckBox57Click);
  for (auto* b : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton9})
    onToggle(b, &TForm2::RadioButton1Click);
  for (auto* b : {ui->RadioButton3, ui->RadioButton4, ui->RadioButton10, ui->RadioButton16,
                  ui->RadioButton17, ui->RadioButton18, ui->RadioButton13, ui->RadioButton14,
                  ui->RadioButton15, ui->RadioButton21, ui->RadioButton22, ui->RadioButton23,
                  ui->RadioButton27, ui->RadioButton28, ui->RadioButton29, ui->RadioButton24,
                  ui->RadioButton25, ui->RadioButton26, ui->RadioButton30, ui->RadioButton31,
                  ui->RadioButton32})
    onToggle(b, &TForm2::RadioButton3Click);
  onToggle(ui->CheckBox56, &TForm2::CheckBox56Click);
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(ui->RadioButton19),
                             static_cast<QAbstractButton*>(ui->RadioButton20),
                             static_cast<QAbstractButton*>(ui->CheckBox54),
                             static_cast<QAbstractButton*>(ui->CheckBox55)})
    onToggle(b, &TForm2::RadioButton19Click);
  onToggle(ui->CheckBox39, &TForm2::CheckBox39Click);
  onToggle(ui->CheckBox40, &TForm2::CheckBox40Click);
  onToggle(ui->CheckBox62, &TForm2::CheckBox62Click);
  onToggle(ui->CheckBox63, &TForm2::CheckBox63Click);
  onToggle(ui->CheckBox64, &TForm2::CheckBox64Click);
  onToggle(ui->CheckBox73, &TForm2::CheckBox73Click);
  onToggle(ui->CheckBox88, &TForm2::CheckBox88Click);
  onToggle(ui->CheckBox74, &TForm2::CheckBox74Click);
  onToggle(ui->CheckBox70, &TForm2::CheckBox70Click);
  onToggle(ui->CheckBox89, &TForm2::CheckBox89Click);
  onToggle(ui->CheckBox67, &TForm2::CheckBox67Click);
  onToggle(ui->CheckBox77, &TForm2::CheckBox67Click);
  onToggle(ui->CheckBox68, &TForm2::CheckBox68Click);
  onToggle(ui->CheckBox69, &TForm2::CheckBox69Click);
  onToggle(ui->CheckBox90, &TForm2::CheckBox69Click);

  // Browse buttons: button -> the folder box it fills.
  const std::pair<QPushButton*, QLineEdit*> folders[] = {
      {ui->Button7, ui->Edit24},  {ui->Button9, ui->Edit25},  {ui->Button15, ui->Edit42},
      {ui->Button16, ui->Edit46}, {ui->Button17, ui->Edit47}, {ui->Button19, ui->Edit56},
      {ui->Button20, ui->Edit79}, {ui->Button18, ui->Edit54}, {ui->Button21, ui->Edit80},
      {ui->Button14, ui->Edit40}, {ui->Button13, ui->Edit39}};
  for (auto [button, box] : folders) onClick(button, [this, box = box] { BrowseFolder(box); });
  onClick(ui->Button12, [this] { Button12Click(); });
  onClick(ui->Button3, [this] { FontButtonClick(1); });
  onClick(ui->Button6, [this] { FontButtonClick(2); });

  onClick(ui->Button1, [this] { Button1Click(); });
  onClick(ui->Button2, [this] { Button2Click(); });
  onClick(ui->Button4, [this] { Button4Click(); });
  onClick(ui->Button5, [this] { Button5Click(); });
}

// ---------------------------------------------------------------------------
// Small control helpers

int TForm2::ItemIndex(QGroupBox* group) const { return radioGroups_.at(group)->checkedId(); }

void TForm2::SetItemIndex(QGroupBox* group, int index) {
  QButtonGroup* g = radioGroups_.at(group);
  if (index >= 0 && g->button(index)) {
    g->button(index)->setChecked(true);
    return;
  }
  g->setExclusive(false);
  for (QAbstractButton* b : g->buttons()) b->setChecked(false);
  g->setExclusive(true);
}

QString TForm2::Cell(QTableWidget* grid, int row, int col) {
  QTableWidgetItem* item = grid->item(row - 1, col);
  return item ? item->text() : QString();
}

void TForm2::SetCell(QTableWidget* grid, int row, int col, const QString& text) {
  if (row < 1 || row > grid->rowCount()) return;
  QTableWidgetItem* item = grid->item(row - 1, col);
  if (!item) {
    if (text.isEmpty()) return;
    grid->setItem(row - 1, col, new QTableWidgetItem(text));
  } else {
    item->setText(text);
  }
}

bool TForm2::IsTitlePage(QWidget* page) const {
  return page == ui->TabSheet1 || page == ui->TabSheet3 || page == ui->TabSheet4 ||
         page == ui->TabSheet8 || page == ui->TabSheet12 || page == ui->TabSheet10;
}

bool TForm2::IsCommonPage(QWidget* page) const {
  return page == ui->TabSheet2 || page == ui->TabSheet5 || page == ui->TabSheet6 ||
         page == ui->TabSheet7 || page == ui->TabSheet9 || page == ui->TabSheet11 ||
         page == ui->TabSheet13 || page == ui->TabSheet14 || page == ui->TabSheet15 ||
         page == ui->TabSheet16 || page == ui->TabSheet18 || page == ui->TabSheet19;
}

// A hidden page is out of reach: no tab shows it, Ctrl+Tab passes it by (a
// disabled tab is skipped) and a page chosen by code that is hidden gives way
// to the first shown page.
void TForm2::SetTabShown(QWidget* page, bool shown) {
  QTabWidget* pages = ui->PageControl1;
  const int i = pages->indexOf(page);
  pages->setTabVisible(i, shown);
  pages->setTabEnabled(i, shown);
  if (!shown && pages->currentIndex() == i) KeepShownPageCurrent();
  platform::FitWidthToTabs(pages);
}

void TForm2::KeepShownPageCurrent() {
  QTabWidget* pages = ui->PageControl1;
  const int current = pages->currentIndex();
  if (current < 0 || pages->isTabVisible(current)) return;
  for (int i = 0; i < pages->count(); ++i) {
    if (pages->isTabVisible(i)) {
      pages->setCurrentIndex(i);
      return;
    }
  }
}

bool TForm2::TabShown(QWidget* page) const {
  return ui->PageControl1->isTabVisible(ui->PageControl1->indexOf(page));
}

static void SetStatus(Ui::TForm2* ui, const std::string& sjis) {
  ui->StatusBar1->showMessage(Q(sjis));
}

void TForm2::SetNumber(QLineEdit* edit, QSpinBox* updown, const std::string& field, int emptyValue) {
  if (field.empty()) {
    updown->setValue(emptyValue);
    edit->setText(QString::number(emptyValue));
    return;
  }
  updown->setValue(UpDownPosition(field, {updown->minimum(), updown->maximum(), emptyValue}));
  edit->setText(Q(field));
}

// ---------------------------------------------------------------------------
// Showing the dialog

void TForm2::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) platform::RunGuarded([this] { FormShow(); });
}

void TForm2::FormShow() {
  AppState& a = App();
  TestLogStr("selItemTextForm4", selItemTextForm4);
  ui->ComboBox2->clear();
  ui->ComboBox2->setCurrentIndex(-1);
  ui->ComboBox1->setCurrentIndex(0);
  ui->ComboBox3->setCurrentIndex(0);
  if (titleDialogMode < 4 || titleDialogMode == 6) {
    EnableTitleControls(false);
    EnableCutOutControls(false);
    // Only disabled here: the index values shown stay those of the layout
    // or of the title shown, so that they are stored as they read.
    Enable({ui->GroupBox8, ui->Label14, ui->Label15, ui->Label16, ui->Label17, ui->Edit5, ui->Edit11,
            ui->Edit12, ui->Edit13, ui->UpDown4, ui->UpDown5, ui->UpDown6, ui->RadioGroup1,
            ui->CheckBox15, ui->Label58, ui->Edit43},
           false);
    Enable({ui->RadioGroup2, ui->CheckBox21, ui->ComboBox3}, false);
    ui->Button1->setEnabled(false);  // until a name is entered or a title chosen
    chosenTitleName.clear();
    loadedRow_ = -1;
    dialogTitleList = a.SeikeiList;
    int selected = -1;
    for (std::size_t i = 0; i < dialogTitleList.Count(); ++i) {
      std::string name = TitleNameOf(dialogTitleList[i]);
      ui->ComboBox2->addItem(Q(name));
      if (!selItemTextForm4.empty() && selItemTextForm4 == name) selected = static_cast<int>(i);
    }
    ui->ComboBox2->setCurrentIndex(selected);
    TestLogStr("Form2->ComboBox2->Text2", S(ui->ComboBox2->currentText()));
  }
  ui->ComboBox4->clear();
  for (const std::string& row : a.titleKindList) ui->ComboBox4->addItem(Q(FindAnsiStrItem(row, '\t', 1)));
  ui->ComboBox4->setCurrentIndex(0);
  unknownKindCode_.clear();
  TestLogStr("Form2->ComboBox2->Text3", S(ui->ComboBox2->currentText()));
  if (!selItemTextForm4.empty()) ComboBox2Change();
  TestLogStr("Form2->ComboBox2->Text4", S(ui->ComboBox2->currentText()));
  if (titleDialogMode == 6) SelectTitleByName(docListTitleName);
}

// ---------------------------------------------------------------------------
// Loading one title

void TForm2::LoadTitleIntoDialog(const std::string& line) {
  const TitleRecord r = TitleRecord::Parse(line);
  auto f = [&r](int n) -> const std::string& { return r.Field(n); };
  auto flag = [&](QAbstractButton* b, int n) { b->setChecked(IsOn(f(n))); };
  auto text = [&](QLineEdit* e, int n) { e->setText(Q(f(n))); };
  auto group = [&](QGroupBox* g, int n, int emptyIndex = 0) {
    const std::string& v = f(n);
    SetItemIndex(g, v.empty() ? emptyIndex : GroupIndex(v, radioGroups_.at(g)->buttons().size()));
  };

  // Rules of a title loaded earlier must not reach this title's file.
  for (QTableWidget* grid : {ui->StringGrid1, ui->StringGrid2})
    for (int row = 1; row <= 50; ++row)
      for (int col = 0; col < 2; ++col) SetCell(grid, row, col, QString());

  // The fields with a box on the web page and one on the file page go into
  // both, so that a change of the kind carries the title's own values to the
  // page then shown, never those of a title shown before.
  QTableWidget* const grids[] = {ui->StringGrid1, ui->StringGrid2};

  text(ui->Edit1, 1);
  flag(ui->CheckBox1, 2);
  flag(ui->CheckBox3, 3);
  flag(ui->CheckBox6, 4);
  flag(ui->CheckBox4, 5);
  flag(ui->CheckBox2, 6);
  flag(ui->CheckBox5, 7);
  ui->CheckBox7->setChecked(f(8) == "1" || f(8) == "2");
  if (f(8) == "1" || f(8) == "0") ui->RadioButton5->setChecked(true);
  if (f(8) == "2") ui->RadioButton6->setChecked(true);
  CheckBox7Click();
  text(ui->Edit2, 9);
  text(ui->Edit3, 10);
  flag(ui->CheckBox8, 11);
  flag(ui->CheckBox9, 12);
  text(ui->Edit6, 13);
  SetNumber(ui->Edit7, ui->UpDown2, f(14), 20);
  text(ui->Edit8, 15);
  text(ui->Edit9, 16);
  flag(ui->CheckBox10, 17);
  flag(ui->CheckBox12, 18);
  flag(ui->CheckBox13, 19);
  SetNumber(ui->Edit4, ui->UpDown3, f(20), 4);
  text(ui->Edit5, 21);
  SetNumber(ui->Edit11, ui->UpDown4, f(22), 1);
  SetNumber(ui->Edit12, ui->UpDown5, f(23), 5);
  SetItemIndex(ui->RadioGroup1, IsNumberString(f(24)) && std::atoi(f(24).c_str()) > 0 ? 1 : 0);
  flag(ui->CheckBox14, 25);
  group(ui->RadioGroup2, 26, 2);
  RadioGroup2Click();
  flag(ui->CheckBox15, 27);
  SetNumber(ui->Edit13, ui->UpDown6, f(28), 0);
  flag(ui->CheckBox21, 29);
  TestLogStr("Sp", f(30));
  int row = KindRowForCode(App().titleKindList, f(30));
  if (row >= 0) {
    ui->ComboBox4->setCurrentIndex(row);
    unknownKindCode_.clear();  // a title chosen before may have had one
  } else {
    unknownKindCode_ = f(30);  // kept until the user picks another kind
  }
  text(ui->Edit17, 31);
  text(ui->Edit52, 31);
  flag(ui->CheckBox24, 32);
  flag(ui->CheckBox25, 33);
  text(ui->Edit18, 34);
  flag(ui->CheckBox26, 35);
  text(ui->Edit19, 36);
  text(ui->Edit20, 37);
  text(ui->Edit21, 38);
  text(ui->Edit26, 39);
  QCheckBox* const webDays[] = {ui->CheckBox28, ui->CheckBox29, ui->CheckBox30, ui->CheckBox31,
                                ui->CheckBox32, ui->CheckBox33, ui->CheckBox34};
  QCheckBox* const fileDays[] = {ui->CheckBox47, ui->CheckBox48, ui->CheckBox49, ui->CheckBox50,
                                 ui->CheckBox51, ui->CheckBox52, ui->CheckBox53};
  for (int d = 0; d < 7; ++d)
    for (QCheckBox* day : {webDays[d], fileDays[d]}) day->setChecked(f(40 + d) == "1" || f(40 + d).empty());
  if (f(47) == "1") {
    ui->CheckBox35->setChecked(true);
    SetNumber(ui->Edit27, ui->UpDown9, f(48), 1);
    SetNumber(ui->Edit28, ui->UpDown10, f(49), 1);
  } else {
    ui->CheckBox35->setChecked(false);
    SetNumber(ui->Edit27, ui->UpDown9, "", 1);
    SetNumber(ui->Edit28, ui->UpDown10, "", 1);
  }
  flag(ui->CheckBox36, 50);
  flag(ui->CheckBox37, 51);
  flag(ui->CheckBox27, 52);
  group(ui->RadioGroup3, 53);
  RadioGroup3Click();
  group(ui->RadioGroup4, 54);
  UpdateLinkScopeControls();
  text(ui->Edit22, 56);
  if (f(55).empty() || f(55) == "0") {
    ui->RadioButton11->setChecked(true);
    ui->Edit22->setEnabled(false);
  } else {
    ui->RadioButton12->setChecked(true);
    ui->Edit22->setEnabled(true);
  }
  SetStatus(ui, f(57).empty() ? std::string() : J("設定日：") + f(57));
  ui->ComboBox1->setCurrentText(Q(f(58)));
  ui->ComboBox3->setCurrentIndex(0);
  if (int i = ui->ComboBox3->findText(Q(f(59)), Qt::MatchExactly); i >= 0) ui->ComboBox3->setCurrentIndex(i);
  text(ui->Edit35, 60);
  ui->Edit36->setText(Q(ScramblePassword(true, f(61))));
  text(ui->Edit38, 62);
  for (QAbstractButton* box : {ui->CheckBox42, ui->CheckBox45}) flag(box, 63);
  for (QAbstractButton* box : {ui->CheckBox43, ui->CheckBox46}) flag(box, 64);
  for (QTableWidget* grid : grids)
    for (int k = 0; k < 5; ++k) {
      SetCell(grid, k + 1, 0, Q(f(65 + 2 * k)));
      SetCell(grid, k + 1, 1, Q(f(66 + 2 * k)));
    }
  ui->Edit43->setText(Q(f(75)));
  ui->Edit50->setText(Q(f(75)));
  text(ui->Edit51, 76);
  group(ui->RadioGroup8, 77);
  for (QComboBox* hour : {ui->ComboBox7, ui->ComboBox9}) hour->setCurrentText(Q(f(78)));
  for (QComboBox* minute : {ui->ComboBox8, ui->ComboBox10}) minute->setCurrentText(Q(f(79)));
  text(ui->Edit41, 80);
  flag(ui->CheckBox58, 81);
  group(ui->RadioGroup11, 82);
  text(ui->Edit44, 83);
  text(ui->Edit45, 84);
  text(ui->Edit49, 85);
  text(ui->Edit53, 86);
  for (QTableWidget* grid : grids)
    for (int k = 0; k < 5; ++k) {
      SetCell(grid, k + 6, 0, Q(f(87 + 2 * k)));
      SetCell(grid, k + 6, 1, Q(f(88 + 2 * k)));
    }
  group(ui->RadioGroup15, 97);
  RadioGroup15Click();
  SetNumber(ui->Edit72, ui->UpDown25, f(98), 0);
  text(ui->Edit78, 99);
  flag(ui->CheckBox86, 100);
  flag(ui->CheckBox87, 101);

  TestLogStr("Sp", f(30));
  bool unreadable = false;
  const std::vector<TagRule> rules = ReadTagRuleFile(S(ui->Edit1->text()), &unreadable);
  const std::string unreadablePath = unreadable ? TagRuleFilePath(S(ui->Edit1->text())) : std::string();
  // Said once for the title, not again when it is shown anew after 登録.
  if (unreadable && unreadablePath != unreadableRulesFile_)
    platform::MsgBox(platform::FileNameToSjis(unreadablePath.substr(unreadablePath.find_last_of('/') + 1)) +
                         J("を読み込めません。"),
                     J("エラー"), platform::MB_OK);
  unreadableRulesFile_ = unreadablePath;
  for (QTableWidget* grid : grids)
    for (std::size_t j = 0; j < rules.size(); ++j) {
      SetCell(grid, 11 + static_cast<int>(j), 0, Q(rules[j].from));
      SetCell(grid, 11 + static_cast<int>(j), 1, Q(rules[j].to));
    }
}

// ---------------------------------------------------------------------------
// Registering the shown title

bool TForm2::CurrentKind(std::string& code, std::string& name) const {
  name = S(ui->ComboBox4->currentText());
  if (!unknownKindCode_.empty()) {
    code = unknownKindCode_;
    return true;
  }
  int i = ui->ComboBox4->findText(ui->ComboBox4->currentText(), Qt::MatchExactly);
  const auto& kinds = App().titleKindList;
  if (i < 0 || static_cast<std::size_t>(i) >= kinds.Count()) {
    code.clear();
    return false;
  }
  code = FindAnsiStrItem(kinds[i], '\t', 2);
  return true;
}

static std::string KindCodeForRegistration(Ui::TForm2* ui, const std::string& unknownCode) {
  if (!unknownCode.empty()) return unknownCode;
  int i = ui->ComboBox4->findText(ui->ComboBox4->currentText(), Qt::MatchExactly);
  const auto& kinds = App().titleKindList;
  if (i < 0 || static_cast<std::size_t>(i) >= kinds.Count()) return {};
  return FindAnsiStrItem(kinds[i], '\t', 2);
}

TitleRecord TForm2::RecordFromControls() {
  TitleRecord r;
  const std::string code = KindCodeForRegistration(ui, unknownKindCode_);
  const bool file = IsFileKind(code);
  QTableWidget* grid = file ? ui->StringGrid2 : ui->StringGrid1;
  auto t = [](QLineEdit* e) { return DeleteTabCrLf(S(e->text())); };
  auto fl = [](QAbstractButton* b) { return std::string(FlagText(b->isChecked())); };
  auto gi = [this](QGroupBox* g) { return std::to_string(ItemIndex(g)); };

  r.titleName = t(ui->Edit1);
  r.joinLines = fl(ui->CheckBox1);
  r.trimLeadBlanks = fl(ui->CheckBox3);
  r.breakAtLeadBlank = fl(ui->CheckBox6);
  r.removeEmptyLines = fl(ui->CheckBox4);
  r.shortenRows = fl(ui->CheckBox2);
  r.deleteWorkFile = fl(ui->CheckBox5);
  r.dateStampPos = !ui->CheckBox7->isChecked() ? "0" : ui->RadioButton6->isChecked() ? "2" : "1";
  r.cutStart = t(ui->Edit2);
  r.cutEnd = t(ui->Edit3);
  r.cutIncludeStart = fl(ui->CheckBox8);
  r.cutIncludeEnd = fl(ui->CheckBox9);
  r.searchText1 = t(ui->Edit6);
  r.searchLines = t(ui->Edit7);
  r.deleteStart = t(ui->Edit8);
  r.deleteEnd = t(ui->Edit9);
  r.markToBlank = fl(ui->CheckBox10);
  r.zenToHan = fl(ui->CheckBox12);
  r.tabToSpaces = fl(ui->CheckBox13);
  r.tabWidth = t(ui->Edit4);
  r.indexKeyword = t(ui->Edit5);
  r.indexColumn = t(ui->Edit11);
  r.indexLength = t(ui->Edit12);
  r.indexColumnBase = gi(ui->RadioGroup1);
  r.noHeader = fl(ui->CheckBox14);
  r.indexKind = gi(ui->RadioGroup2);
  r.indexRegex = fl(ui->CheckBox15);
  r.indexLineOffset = t(ui->Edit13);
  r.noInstall = fl(ui->CheckBox21);
  r.WebKubun = code;
  r.urlOrPath = t(file ? ui->Edit52 : ui->Edit17);
  r.followLinks = fl(ui->CheckBox24);
  r.linkCutIncludeStart = fl(ui->CheckBox25);
  r.linkCutStart = t(ui->Edit18);
  r.linkCutIncludeEnd = fl(ui->CheckBox26);
  r.linkCutEnd = t(ui->Edit19);
  r.linkDeleteStart = t(ui->Edit20);
  r.linkDeleteEnd = t(ui->Edit21);
  r.searchText2 = t(ui->Edit26);
  QCheckBox* const webDays[] = {ui->CheckBox28, ui->CheckBox29, ui->CheckBox30, ui->CheckBox31,
                                ui->CheckBox32, ui->CheckBox33, ui->CheckBox34};
  QCheckBox* const fileDays[] = {ui->CheckBox47, ui->CheckBox48, ui->CheckBox49, ui->CheckBox50,
                                 ui->CheckBox51, ui->CheckBox52, ui->CheckBox53};
  for (int d = 0; d < 7; ++d) r.Field(40 + d) = fl((file ? fileDays : webDays)[d]);
  r.titleByLine = fl(ui->CheckBox35);
  r.titleLine = t(ui->Edit27);
  r.titleColumn = t(ui->Edit28);
  r.titleByRegex = fl(ui->CheckBox36);
  r.blankAtLineEnd = fl(ui->CheckBox37);
  r.showUrl = fl(ui->CheckBox27);
  r.linkSaveMode = gi(ui->RadioGroup3);
  r.linkScope = gi(ui->RadioGroup4);
  r.linkSelect = ui->RadioButton12->isChecked() ? "1" : "0";
  r.linkNumbers = t(ui->Edit22);
  r.dateStampFormat = S(ui->ComboBox1->currentText());
  r.encoding = ui->ComboBox3->currentIndex() >= 0 ? S(ui->ComboBox3->currentText()) : std::string();
  r.loginId = S(ui->Edit35->text());
  r.loginPassword = ScramblePassword(false, S(ui->Edit36->text()));
  r.webOption = S(ui->Edit38->text());
  r.trToRule = fl(file ? ui->CheckBox45 : ui->CheckBox42);
  r.tableToRule = fl(file ? ui->CheckBox46 : ui->CheckBox43);
  std::array<TagRule, kRecordTagRules> rules;
  for (int k = 0; k < kRecordTagRules; ++k)
    rules[k] = {S(Cell(grid, k + 1, 0)), S(Cell(grid, k + 1, 1))};
  SetRecordTagRules(r, rules);
  r.indexPrefix = t(ui->Edit43);
  r.linkUrlFilter = t(ui->Edit51);
  r.fileDocFormat = gi(ui->RadioGroup8);
  r.patrolHour = S((file ? ui->ComboBox9 : ui->ComboBox7)->currentText());
  r.patrolMinute = S((file ? ui->ComboBox10 : ui->ComboBox8)->currentText());
  r.linkTextFilter = t(ui->Edit41);
  r.linkTextRegex = fl(ui->CheckBox58);
  r.linkOrder = gi(ui->RadioGroup11);
  r.linkRangeStart = t(ui->Edit44);
  r.linkRangeEnd = t(ui->Edit45);
  r.linkSpecialStart = t(ui->Edit49);
  r.linkSpecialEnd = t(ui->Edit53);
  r.indexCountMode = gi(ui->RadioGroup15);
  r.indexCount = t(ui->Edit72);
  r.subLinkText = t(ui->Edit78);
  r.subLinkRegex = fl(ui->CheckBox86);
  r.subLinkOverwrite = fl(ui->CheckBox87);
  return r;
}

// A title whose name gives the file name of another title's tag rules (the
// same name, or one that differs only in characters a file name leaves out)
// and that brings no rows of its own leaves that title's rules as they are:
// an empty grid would otherwise remove them.
bool TForm2::RulesOfAnotherTitle(const std::string& name, int selected, const std::vector<TagRule>& rows) const {
  for (const TagRule& row : rows)
    if (!DeleteTabCrLf(row.from).empty()) return false;
  const std::string path = TagRuleFilePath(name);
  auto pathOf = [this](std::size_t i) { return TagRuleFilePath(TitleNameOf(dialogTitleList[i])); };
  const std::size_t own = titleDialogMode == 2 && selected >= 0 ? static_cast<std::size_t>(selected) : SIZE_MAX;
  if (own < dialogTitleList.Count() && pathOf(own) == path) return false;  // the title's own file
  for (std::size_t i = 0; i < dialogTitleList.Count(); ++i)
    if (i != own && pathOf(i) == path) return true;
  return false;
}

// The record is CP932: a character without a CP932 form in the address, the
// file, the option (added to the address of board and browser pages) or the
// login would be stored as "?", so that another page or file is read (a "?"
// starts the query of an address) or the login fails. So would a cut-out or
// delete marker, which then cut the text at the first "?" of a page or never
// matched (the pages lose such characters too when they are converted). The
// box is shown to be changed, and nothing is stored. The same for a cell of
// the replacement rules.
bool TForm2::BoxTextsStorable(bool file) {
  std::vector<StorableBox> boxes{{file ? ui->Edit52 : ui->Edit17, file ? "ファイル" : "URL"},
                                 {ui->Edit38, "ｵﾌﾟｼｮﾝ"},
                                 {ui->Edit2, "開始文字列"},
                                 {ui->Edit3, "終了文字列"},
                                 {ui->Edit8, "削除開始文字列"},
                                 {ui->Edit9, "削除終了文字列"}};
  // The link pages' markers, on a page that only web titles show.
  if (!file)
    boxes.insert(boxes.end(), {{ui->Edit18, "開始文字列"},
                               {ui->Edit19, "終了文字列"},
                               {ui->Edit20, "開始文字列"},
                               {ui->Edit21, "終了文字列"}});
  boxes.insert(boxes.end(), {{ui->Edit35, "ID"}, {ui->Edit36, "パスワード", false}});
  if (!BoxesStorable(boxes, [this](QWidget* box) { ShowPageOf(ui->PageControl1, box); })) return false;
  // So would a replacement rule: one of "▶" alone would replace every "?"
  // of every page.
  QTableWidget* grid = file ? ui->StringGrid2 : ui->StringGrid1;
  for (int row = 1; row <= grid->rowCount(); ++row)
    for (int col = 0; col < 2; ++col) {
      std::size_t unmapped = 0;
      const std::string text = DeleteTabCrLf(platform::QToSjis(Cell(grid, row, col), &unmapped));
      if (unmapped == 0) continue;
      ShowPageOf(ui->PageControl1, grid);
      grid->setCurrentCell(row - 1, col);
      grid->setFocus();
      TellUnstorable(col == 0 ? "HTMLﾀｸﾞ（置換前）" : "ﾃｷｽﾄ又はHTMLﾀｸﾞ（置換後）", &text);
      return false;
    }
  return true;
}

bool TForm2::Button1Click() {
  AppState& a = App();
  // A rule still being typed into its cell (the title stored by a key, which
  // leaves the focus there) goes into the grid before the grid is read.
  for (QTableWidget* grid : {ui->StringGrid1, ui->StringGrid2})
    if (QWidget* editor = grid->indexWidget(grid->currentIndex())) emit grid->itemDelegate()->commitData(editor);
  // A name of TABs or line breaks only (pasted) is no name either.
  if (DeleteTabCrLf(S(ui->Edit1->text())).empty()) return true;

  const std::string code = KindCodeForRegistration(ui, unknownKindCode_);
  TestLogInt("ComboBox4->ItemIndex", ui->ComboBox4->currentIndex());
  TestLogStr("c19", code);
  const bool file = IsFileKind(code);

  // Clean the text boxes and show what is stored.
  for (QLineEdit* e : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9,
                       ui->Edit4, ui->Edit5, ui->Edit11, ui->Edit12, ui->Edit13, ui->Edit18,
                       ui->Edit19, ui->Edit20, ui->Edit21, ui->Edit22, ui->Edit26, ui->Edit27,
                       ui->Edit28, ui->Edit43, ui->Edit51, ui->Edit72, ui->Edit78, ui->Edit14}) {
    std::string cleaned = DeleteTabCrLf(S(e->text()));
    if (cleaned != S(e->text())) e->setText(Q(cleaned));
  }
  // Texts to be found in pages take the forms pages are read in.
  for (QLineEdit* e : {ui->Edit2, ui->Edit3, ui->Edit8, ui->Edit9, ui->Edit18, ui->Edit19, ui->Edit20, ui->Edit21}) {
    const QString forms = WithCp932Forms(e->text());
    if (forms != e->text()) e->setText(forms);
  }
  for (QTableWidget* grid : {ui->StringGrid1, ui->StringGrid2})
    for (int row = 1; row <= 50; ++row)
      for (int col = 0; col < 2; ++col) {
        const QString cell = Cell(grid, row, col);
        const QString forms = WithCp932Forms(cell);
        if (forms != cell) SetCell(grid, row, col, forms);
      }
  TestLogStr("e1", DeleteTabCrLf(S((file ? ui->Edit52 : ui->Edit17)->text())));
  const std::string name = S(ui->Edit1->text());
  // The title box may show a title that was never loaded (its list opens on
  // the title chosen last time): only a loaded title is stored over.
  const int selected = ui->ComboBox2->currentIndex() == loadedRow_ ? loadedRow_ : -1;
  const bool haveTitle = titleDialogMode == 1 || (titleDialogMode == 2 && selected >= 0);
  if (haveTitle && !BoxTextsStorable(file)) return false;

  // The tag-rule file holds grid rows 11 to 50; without a chosen title in
  // edit mode there is no title it belongs to.
  if (haveTitle) {
    QTableWidget* grid = file ? ui->StringGrid2 : ui->StringGrid1;
    std::vector<TagRule> rows;
    for (int row = 11; row <= 50; ++row) rows.push_back({S(Cell(grid, row, 0)), S(Cell(grid, row, 1))});
    TestLogStr("fName", platform::Utf8ToSjis(TagRuleFilePath(name)));
    // Rules that cannot be stored (a full disk) keep the dialog open with
    // the title unregistered, as a box that cannot be stored does: closing
    // it would lose the rows typed, while the file keeps its old rules.
    if (!RulesOfAnotherTitle(name, selected, rows) && TagRuleFilePath(name) != unreadableRulesFile_ &&
        !WriteTagRuleFile(name, rows))
      return false;
  }

  const TDateTime now = platform::Now();
  TitleRecord record = RecordFromControls();

  if (titleDialogMode == 2 && selected >= 0 && static_cast<std::size_t>(selected) < dialogTitleList.Count()) {
    const TitleRecord stored = TitleRecord::Parse(dialogTitleList[selected]);
    TitleRecord shown = TitleRecord::Parse(record.Compose());
    shown.settingDate = stored.settingDate;
    if (shown == stored) return true;  // unchanged: the setting date stays
    // Nothing changed since the title was loaded, although the controls show
    // some stored values otherwise (an empty flag as "0"): the record stays.
    shown.settingDate.clear();
    if (shown.Compose() == loadedShown_) return true;
  }

  record.settingDate = platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", now);
  const std::string line = record.Compose();
  int storedRow = -1;
  if (titleDialogMode == 1) {
    dialogTitleList.Add(line);
    storedRow = static_cast<int>(dialogTitleList.Count()) - 1;
    SetStatus(ui, name + J("を新規登録しました"));
    titleDialogMode = 2;
  } else if (titleDialogMode == 2 && selected >= 0 &&
             static_cast<std::size_t>(selected) < dialogTitleList.Count()) {
    // A renamed title stays selected for patrol, which knows titles by name.
    const std::string oldName = TitleNameOf(dialogTitleList[selected]);
    dialogTitleList[selected] = line;
    FollowTitleRename(dialogTitleList, static_cast<std::size_t>(selected), oldName);
    storedRow = selected;
    SetStatus(ui, name + J("を編集登録しました"));
  }
  titleCancel = 0;
  a.SeikeiList = dialogTitleList;
  // Also when a log profile's title was renamed to another name.
  TakeLogProfiles();
  if (ui->ComboBox2->currentIndex() >= 0) a.form2Box2Index = std::to_string(ui->ComboBox2->currentIndex());
  FormShow();
  // The dialog stays on the title it stored, as that title's boxes stay open
  // to changes: a later change is stored by the next press or by closing.
  if (storedRow >= 0 && storedRow < ui->ComboBox2->count() && ui->ComboBox2->currentIndex() != storedRow) {
    const QString message = ui->StatusBar1->currentMessage();
    ui->ComboBox2->setCurrentIndex(storedRow);
    ComboBox2Change();
    ui->StatusBar1->showMessage(message);
  }
  return true;
}

void TForm2::Button2Click() {
  titleCancel = 1;
  settingsCancel = 1;
  close();
}

void TForm2::Button4Click() {
  titleCancel = 0;
  settingsCancel = 0;
  close();
}

void TForm2::Button5Click() {
  struct PageHelp {
    QWidget* page;
    int context;
  };
  const PageHelp table[] = {{ui->TabSheet1, 28},  {ui->TabSheet3, 48},  {ui->TabSheet8, 50},
                            {ui->TabSheet12, 52}, {ui->TabSheet10, 54}, {ui->TabSheet4, 56},
                            {ui->TabSheet9, 58},  {ui->TabSheet2, 60},  {ui->TabSheet5, 62},
                            {ui->TabSheet14, 64}, {ui->TabSheet6, 66},  {ui->TabSheet7, 68},
                            {ui->TabSheet11, 70}, {ui->TabSheet13, 72}, {ui->TabSheet16, 74},
                            {ui->TabSheet15, 76}};
  for (const PageHelp& h : table)
    if (ui->PageControl1->currentWidget() == h.page) {
      if (TitleDialogHooks().showHelp) TitleDialogHooks().showHelp(h.context, this);
      return;
    }
}

// ---------------------------------------------------------------------------
// Title choice

void TForm2::ComboBox2Change() {
  SetStatus(ui, "");
  const int i = ui->ComboBox2->currentIndex();
  if (i < 0 || i > ui->ComboBox2->count() - 1) return;
  chosenTitleName = S(ui->ComboBox2->itemText(i));
  if (titleDialogMode == 1)
    setWindowTitle(U8("ﾀｲﾄﾙ - 新規"));
  else if (titleDialogMode == 2)
    setWindowTitle(U8("ﾀｲﾄﾙ - 編集 - ") + Q(chosenTitleName));
  EnableTitleControls(true);
  EnableCutOutControls(true);
  EnableIndexKeywordControls(true);
  ui->RadioGroup2->setEnabled(true);
  const auto& list = App().SeikeiList;
  LoadTitleIntoDialog(static_cast<std::size_t>(i) < list.Count() ? list[i] : dialogTitleList[i]);
  CheckBox35Click();
  CheckBox7Click();
  EnableTabsForKind();
  // The enabled state of the format switches follows the loaded values.
  ui->CheckBox4->setEnabled(ui->CheckBox3->isChecked());
  ui->CheckBox6->setEnabled(ui->CheckBox1->isChecked() && ui->CheckBox3->isChecked());
  Enable({ui->Edit4, ui->UpDown3}, ui->CheckBox13->isChecked());
  RadioGroup2Click();
  App().form2Box2Index = std::to_string(i);
  TitleRecord shown = RecordFromControls();
  shown.settingDate.clear();
  loadedShown_ = shown.Compose();
  loadedRow_ = i;
}

void TForm2::ComboBox2DropDown() {
  int index = 0;
  if (!ParseIntText(App().form2Box2Index, index)) return;
  ui->ComboBox2->setCurrentIndex(index >= 0 && index < ui->ComboBox2->count() ? index : -1);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->ComboBox2 && ui->ComboBox2->isEnabled() &&
      (event->type() == QEvent::MouseButtonPress ||
       (event->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4 ||
         (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
          (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier))))))
    platform::RunGuarded([this] { ComboBox2DropDown(); });
  return QDialog::eventFilter(watched, event);
}

namespace {

// A text split into its runs of ASCII digits (their lengths) and the text
// between them.
struct DigitRuns {
  std::string shape;              // the text with each run of digits as one "0"
  std::vector<std::size_t> runs;  // the lengths of those runs
};

DigitRuns SplitDigitRuns(std::string_view s) {
  DigitRuns d;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = platform::SjisCharLen(s, i);
    const bool digit = len == 1 && s[i] >= '0' && s[i] <= '9';
    if (!digit) d.shape.append(s.substr(i, len));
    else if (i == 0 || !(s[i - 1] >= '0' && s[i - 1] <= '9')) {
      d.shape += '0';
      d.runs.push_back(0);
    }
    if (digit) ++d.runs.back();
    i += len;
  }
  return d;
}

// True when text is a date stamp of the format: the format's text with runs
// of digits as long as a stamp's (a one-letter field gives one or two digits).
bool IsStampOf(std::string_view text, const std::string& format) {
  const auto stamp = [&](int month, int day, int hour, int minute) {
    return SplitDigitRuns(deleteFileNameString(platform::FormatDateTime(
        format, platform::EncodeDate(2026, month, day) + platform::EncodeTime(hour, minute, minute))));
  };
  const DigitRuns wide = stamp(12, 28, 23, 59), narrow = stamp(1, 1, 1, 1), got = SplitDigitRuns(text);
  if (wide.shape.empty() || got.shape != wide.shape || narrow.shape != wide.shape) return false;
  for (std::size_t i = 0; i < got.runs.size(); ++i)
    if (got.runs[i] < narrow.runs[i] || got.runs[i] > wide.runs[i]) return false;
  return true;
}

// The name of a document as the list gives it back after a restart: the
// name of its stored text's file (UTF-8), without the extension.
std::string ListedName(std::string_view documentName) {
  const std::string file = platform::DiskFileName(documentName, ".txt");
  return file.substr(0, file.size() - 4);
}

// The head of a listed name that was cut with a hash ("<head>~<8 hex
// digits>"), or nothing: a file-name form never holds a "~" of its own.
std::optional<std::string_view> CutHead(std::string_view listed) {
  constexpr std::size_t kHash = 9;
  if (listed.size() <= kHash || listed[listed.size() - kHash] != '~') return std::nullopt;
  for (char c : listed.substr(listed.size() - kHash + 1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return listed.substr(0, listed.size() - kHash);
}

bool OneBeginsTheOther(std::string_view a, std::string_view b) {
  return a.substr(0, b.size()) == b.substr(0, a.size());
}

// True when text (UTF-8) can begin a stamp of the format: its digits and the
// text between them follow those of a stamp, as far as it goes.
bool BeginsAStamp(std::string_view text, const std::string& format) {
  const auto shape = [](std::string_view s) {
    std::string out(s);
    for (char& c : out)
      if (c >= '0' && c <= '9') c = '0';
    return out;
  };
  const std::string got = shape(text);
  for (const TDateTime t : {platform::EncodeDate(2026, 12, 28) + platform::EncodeTime(23, 59, 59),
                            platform::EncodeDate(2026, 1, 1) + platform::EncodeTime(1, 1, 1)}) {
    const std::string stamp = shape(platform::SjisToUtf8(deleteFileNameString(platform::FormatDateTime(format, t))));
    if (stamp.compare(0, got.size(), got) == 0) return true;
  }
  return false;
}

// IsStampedDocumentOf for the listed name of a document whose name did not
// fit a file name: only the head of title and stamp is left.
bool IsCutStampedDocumentOf(std::string_view head, const std::string& base, bool stampFirst,
                            const std::string& format) {
  const std::string title = platform::SjisToUtf8(base);
  if (stampFirst) {
    // The stamp is whole: a stamp is far shorter than the head.
    for (std::size_t k = 1; k < head.size() && k <= 64; ++k)
      if ((static_cast<unsigned char>(head[k]) & 0xC0) != 0x80 &&
          IsStampOf(platform::Utf8ToSjis(head.substr(0, k)), format) && OneBeginsTheOther(head.substr(k), title))
        return true;
    return false;
  }
  const std::string front = ListedName(base);
  const std::string_view lead = CutHead(front) ? std::string_view(title) : std::string_view(front);
  if (!OneBeginsTheOther(head, lead)) return false;
  return head.size() <= lead.size() || BeginsAStamp(head.substr(lead.size()), format);
}

}  // namespace

bool IsStampedDocumentOf(const std::string& documentName, const std::string& record) {
  const TitleRecord r = TitleRecord::Parse(record);
  if (r.dateStampPos.empty() || r.dateStampPos == "0") return false;
  const std::string base = deleteFileNameString(r.titleName);
  if (base.empty()) return false;
  const std::string format = r.dateStampFormat.empty() ? "mmdd_hhnnss" : r.dateStampFormat;
  const std::string_view doc(documentName);
  const bool stampFirst = r.dateStampPos == "2";
  if (doc.size() > base.size()) {
    const std::size_t rest = doc.size() - base.size();
    if (stampFirst ? doc.substr(rest) == base && platform::SjisHead(doc, rest).size() == rest &&
                         IsStampOf(doc.substr(0, rest), format)
                   : doc.substr(0, base.size()) == base && IsStampOf(doc.substr(base.size()), format))
      return true;
  }
  // A row read back from its file after a restart: a name cut with a hash,
  // or one whose "." in front the file name turned into "_".
  const std::string listed = ListedName(doc);
  if (const auto head = CutHead(listed)) return IsCutStampedDocumentOf(*head, base, stampFirst, format);
  if (stampFirst || base[0] != '.') return false;
  const std::string front = ListedName(base);
  return listed.size() > front.size() && listed.compare(0, front.size(), front) == 0 &&
         IsStampOf(platform::Utf8ToSjis(std::string_view(listed).substr(front.size())), format);
}

void TForm2::SelectTitleByName(const std::string& name) {
  SetStatus(ui, "");
  titleDialogMode = 2;
  const auto choose = [this](int i) {
    ui->ComboBox2->setCurrentIndex(i);
    ComboBox2Change();
  };
  for (int i = 0; i < ui->ComboBox2->count(); ++i) {
    if (deleteFileNameString(S(ui->ComboBox2->itemText(i))) == name) return choose(i);
  }
  // A row read back from its file after a restart names the document as the
  // file does (cut with a hash, a "." in front made "_"): the title is the one
  // whose document has that file.
  const std::string listed = ListedName(name);
  for (int i = 0; i < ui->ComboBox2->count(); ++i) {
    if (ListedName(deleteFileNameString(S(ui->ComboBox2->itemText(i)))) == listed) return choose(i);
  }
  // A document made with the date stamp is named the title and its stamp:
  // the title is the one whose name and stamp format make that name, the
  // longest such name when several do ("News" and "News1").
  const platform::StringList& titles = App().SeikeiList;
  int best = -1;
  std::size_t bestLength = 0;
  for (int i = 0; i < ui->ComboBox2->count() && static_cast<std::size_t>(i) < titles.Count(); ++i) {
    const std::size_t length = deleteFileNameString(S(ui->ComboBox2->itemText(i))).size();
    if (length > bestLength && IsStampedDocumentOf(name, titles[static_cast<std::size_t>(i)])) {
      best = i;
      bestLength = length;
    }
  }
  if (best >= 0) choose(best);
}

// ---------------------------------------------------------------------------
// Rules of the title pages

void TForm2::EnableTitleControls(bool flag) {
  Enable({ui->CheckBox1, ui->CheckBox2, ui->CheckBox3, ui->CheckBox4, ui->CheckBox5, ui->CheckBox6,
          ui->CheckBox10, ui->CheckBox12, ui->CheckBox14, ui->CheckBox37, ui->CheckBox13, ui->Label1,
          ui->Label6, ui->Label7, ui->Edit6, ui->Edit7, ui->Label34, ui->Edit26, ui->Label52,
          ui->ComboBox4, ui->CheckBox7, ui->Button8, ui->Button10, ui->Button11, ui->Edit27,
          ui->UpDown9, ui->Edit28, ui->UpDown10, ui->Label36, ui->Label37},
         flag);
  Enable({ui->Edit4, ui->UpDown3}, flag && ui->CheckBox13->isChecked());
  Enable({ui->RadioButton5, ui->RadioButton6, ui->ComboBox1, ui->Label44},
         flag && ui->CheckBox7->isChecked());
}

void TForm2::EnableCutOutControls(bool flag) {
  Enable({ui->Label2, ui->Label3, ui->Edit2, ui->Edit3, ui->CheckBox8, ui->CheckBox9, ui->Label8,
          ui->Label9, ui->Edit8, ui->Edit9},
         flag);
}

void TForm2::EnableIndexKeywordControls(bool flag) {
  if (!flag) {
    ui->Edit13->setText("0");
    ui->Edit11->setText("1");
    ui->Edit12->setText("50");
  }
  Enable({ui->GroupBox8, ui->Label14, ui->Label15, ui->Label16, ui->Label17, ui->Edit5, ui->Edit11,
          ui->Edit12, ui->Edit13, ui->UpDown4, ui->UpDown5, ui->UpDown6, ui->RadioGroup1,
          ui->CheckBox15, ui->Label58, ui->Edit43},
         flag);
}

void TForm2::EnableAutoSelectControls(bool flag) {
  Enable({ui->GroupBox4, ui->Label1, ui->Label6, ui->Label7, ui->Label34, ui->Edit6, ui->Edit7,
          ui->Edit26, ui->UpDown2, ui->CheckBox36},
         flag);
}

void TForm2::ShowTabsForFileKind(bool isFile) {
  SetTabShown(ui->TabSheet12, isFile);
  SetTabShown(ui->TabSheet8, !isFile);
  SetTabShown(ui->TabSheet10, !isFile);
  Enable({ui->GroupBox33, ui->Label64, ui->Edit52, ui->GroupBox34, ui->CheckBox47, ui->CheckBox48,
          ui->CheckBox49, ui->CheckBox50, ui->CheckBox51, ui->CheckBox52, ui->CheckBox53,
          ui->ComboBox9, ui->Label79, ui->ComboBox10, ui->Label80, ui->Button12, ui->RadioGroup8},
         isFile);
}

void TForm2::EnableTabsForKind() {
  std::string code, name;
  CurrentKind(code, name);
  const bool web = IsWebKind(code);
  const bool file = !web && IsFileKind(code);
  const bool login = IsLoginKindName(name);
  const bool https = StartsWith(S(ui->Edit17->text()), "https:");
  Enable({ui->GroupBox15, ui->GroupBox28, ui->GroupBox27, ui->Label24, ui->Edit17, ui->Label35,
          ui->Edit38, ui->CheckBox24, ui->CheckBox28, ui->CheckBox29, ui->CheckBox30, ui->CheckBox31,
          ui->CheckBox32, ui->CheckBox33, ui->CheckBox34, ui->CheckBox27, ui->ComboBox7, ui->Label77,
          ui->ComboBox8, ui->Label78, ui->GroupBox30, ui->GroupBox31, ui->CheckBox42, ui->CheckBox43,
          ui->StringGrid1, ui->RadioGroup4, ui->GroupBox20, ui->RadioButton11, ui->RadioButton12,
          ui->RadioGroup3, ui->Button11, ui->GroupBox16, ui->GroupBox32, ui->Label25, ui->CheckBox25,
          ui->Edit18, ui->Label26, ui->CheckBox26, ui->Edit19, ui->GroupBox17, ui->Label27, ui->Edit20,
          ui->Label28, ui->Edit21},
         web);
  Enable({ui->Label48, ui->Label49, ui->Edit35, ui->Edit36}, login || https);
  ui->Edit22->setEnabled(ui->RadioButton12->isChecked());
  EnableAutoSelectControls(!web);
  ShowTabsForFileKind(file);
}

void TForm2::Edit1Change() {
  const bool e = !ui->Edit1->text().isEmpty() || ui->CheckBox35->isChecked();
  EnableTitleControls(e);
  EnableCutOutControls(e);
  Enable({ui->Button1, ui->RadioGroup2, ui->CheckBox21, ui->CheckBox36, ui->ComboBox3}, e);
  UpdateTitleByLineControls();
}

void TForm2::CheckBox35Click() {
  Edit1Change();
  UpdateTitleByLineControls();
}

void TForm2::UpdateTitleByLineControls() {
  const bool on = ui->CheckBox35->isChecked();
  Enable({ui->Edit27, ui->UpDown9, ui->Edit28, ui->UpDown10, ui->Label36, ui->Label37}, on);
  if (on) {
    ui->CheckBox36->setChecked(false);
    ui->CheckBox36->setEnabled(false);
  }
}

void TForm2::UpdateFormatSwitchControls() {
  if (!ui->CheckBox3->isChecked()) {
    ui->CheckBox4->setChecked(false);
    ui->CheckBox6->setChecked(false);
  }
  if (!ui->CheckBox1->isChecked()) ui->CheckBox6->setChecked(false);
  ui->CheckBox4->setEnabled(ui->CheckBox3->isChecked());
  ui->CheckBox6->setEnabled(ui->CheckBox1->isChecked() && ui->CheckBox3->isChecked());
  Enable({ui->Edit4, ui->UpDown3}, ui->CheckBox13->isChecked());
}

void TForm2::CheckBox7Click() {
  Enable({ui->RadioButton5, ui->RadioButton6, ui->ComboBox1, ui->Label44}, ui->CheckBox7->isChecked());
}

void TForm2::Edit17Change() {
  Enable({ui->Label48, ui->Label49, ui->Edit35, ui->Edit36},
         LoginFieldsByUrlRule(S(ui->Edit17->text()), S(ui->ComboBox4->currentText())));
}

void TForm2::PageControl1Change() {
  QWidget* page = ui->PageControl1->currentWidget();
  if (page == ui->TabSheet4) {
    if (ItemIndex(ui->RadioGroup3) != 0) {
      ui->RadioGroup2->setEnabled(false);
      EnableIndexKeywordControls(false);
    } else {
      ui->RadioGroup2->setEnabled(true);
    }
  } else if (page == ui->TabSheet8 || page == ui->TabSheet10) {
    EnableTabsForKind();
  }
}

void TForm2::RadioGroup2Click() {
  // Only the keyword method edits the keyword controls; the values they show
  // stay as loaded so that they are stored back unchanged.
  Enable({ui->GroupBox8, ui->Label14, ui->Label15, ui->Label16, ui->Label17, ui->Edit5, ui->Edit11,
          ui->Edit12, ui->Edit13, ui->UpDown4, ui->UpDown5, ui->UpDown6, ui->RadioGroup1,
          ui->CheckBox15, ui->Label58, ui->Edit43},
         ItemIndex(ui->RadioGroup2) == 0);
}

void TForm2::RadioGroup3Click() {
  const int i = ItemIndex(ui->RadioGroup3);
  Enable({ui->Label62, ui->Edit50}, i == 1 || i == 2);
}

void TForm2::UpdateLinkScopeControls() {
  const int i = ItemIndex(ui->RadioGroup4);
  Enable({ui->Label63, ui->Edit51}, i == 3);
  Enable({ui->Label57, ui->Edit41, ui->CheckBox58}, i == 4);
}

void TForm2::UpdateFileHtmlControls() {
  Enable({ui->GroupBox35, ui->GroupBox36, ui->CheckBox45, ui->CheckBox46, ui->StringGrid2},
         ItemIndex(ui->RadioGroup8) == 1);
}

void TForm2::RadioGroup15Click() {
  Enable({ui->Edit72, ui->UpDown25}, ItemIndex(ui->RadioGroup15) != 0);
}

void TForm2::RadioButton11Click() { ui->Edit22->setEnabled(ui->RadioButton12->isChecked()); }

void TForm2::CheckBox24Click() {
  const bool on = ui->CheckBox24->isChecked();
  Show({ui->GroupBox16, ui->GroupBox32, ui->GroupBox17, ui->GroupBox20, ui->GroupBox43,
        ui->RadioGroup3, ui->RadioGroup4, ui->RadioGroup11, ui->Button11, ui->Label63, ui->Edit51,
        ui->Label57, ui->Edit41, ui->CheckBox58, ui->GroupBox60, ui->Label109, ui->Edit78,
        ui->CheckBox86, ui->CheckBox87},
       on);
  if (!on) {
    SetItemIndex(ui->RadioGroup3, 0);
    RadioGroup3Click();
  }
}

void TForm2::Edit50Change() { ui->Edit43->setText(ui->Edit50->text()); }

// ---------------------------------------------------------------------------
// Rules of the common pages

void TForm2::CheckBox20Click() {
  if (ui->CheckBox20->isChecked()) {
    ui->CheckBox22->setEnabled(true);
  } else {
    ui->CheckBox22->setChecked(false);
    ui->CheckBox22->setEnabled(false);
  }
}

void TForm2::CheckBox57Click() {
  Enable({ui->Label56, ui->Edit40, ui->Button14}, ui->CheckBox57->isChecked());
}

void TForm2::DateFilterRule(QAbstractButton* since, QAbstractButton* hours, QWidget* edit,
                            QWidget* updown, QWidget* hoursLabel, QWidget* sinceLabel) {
  if (since->isChecked()) {
    Enable({edit, updown, hoursLabel}, false);
    sinceLabel->setEnabled(true);
  } else if (hours->isChecked()) {
    Enable({edit, updown, hoursLabel}, true);
    sinceLabel->setEnabled(false);
  } else {
    Enable({edit, updown, hoursLabel, sinceLabel}, false);
  }
}

void TForm2::RadioButton1Click() {
  DateFilterRule(ui->RadioButton1, ui->RadioButton2, ui->Edit15, ui->UpDown7, ui->Label20, ui->Label21);
}

void TForm2::RadioButton3Click() {
  DateFilterRule(ui->RadioButton3, ui->RadioButton4, ui->Edit16, ui->UpDown8, ui->Label22, ui->Label23);
  DateFilterRule(ui->RadioButton16, ui->RadioButton17, ui->Edit63, ui->UpDown12, ui->Label72,
                 ui->Label73);
  DateFilterRule(ui->RadioButton13, ui->RadioButton14, ui->Edit37, ui->UpDown11, ui->Label50,
                 ui->Label51);
}

void TForm2::CheckBox56Click() {
  Enable({ui->Label55, ui->Edit39, ui->Button13}, ui->CheckBox56->isChecked());
}

void TForm2::RadioButton19Click() {
  if (ui->RadioButton19->isChecked()) {
    Enable({ui->Label74, ui->ComboBox5, ui->Label75, ui->ComboBox6, ui->Label76, ui->CheckBox54,
            ui->CheckBox55, ui->Label54},
           false);
    return;
  }
  Enable({ui->CheckBox54, ui->CheckBox55}, true);
  Enable({ui->Label74, ui->ComboBox5, ui->Label75, ui->ComboBox6, ui->Label76},
         ui->CheckBox54->isChecked());
  ui->Label54->setEnabled(ui->CheckBox55->isChecked());
}

void TForm2::CheckBox39Click() {
  Enable({ui->Label46, ui->Edit24, ui->Button7}, ui->CheckBox39->isChecked());
}
void TForm2::CheckBox40Click() {
  Enable({ui->Label47, ui->Edit25, ui->Button9}, ui->CheckBox40->isChecked());
}
void TForm2::CheckBox62Click() {
  Enable({ui->Label59, ui->Edit42, ui->Button15}, ui->CheckBox62->isChecked());
}
void TForm2::CheckBox63Click() {
  Enable({ui->Label67, ui->Edit46, ui->Button16, ui->CheckBox65}, ui->CheckBox63->isChecked());
}
void TForm2::CheckBox64Click() {
  Enable({ui->Label68, ui->Edit47, ui->Button17, ui->CheckBox66}, ui->CheckBox64->isChecked());
}
void TForm2::CheckBox73Click() {
  Enable({ui->Label86, ui->Edit56, ui->Button19, ui->Edit57, ui->Edit58, ui->Edit59, ui->ComboBox11,
          ui->CheckBox74, ui->CheckBox75, ui->Label87, ui->Label89},
         ui->CheckBox73->isChecked());
}
void TForm2::CheckBox88Click() {
  Enable({ui->Label112, ui->Edit79, ui->Button20, ui->ComboBox12, ui->ComboBox13, ui->ComboBox14},
         ui->CheckBox88->isChecked());
}
void TForm2::CheckBox74Click() {
  Enable({ui->RadioGroup14, ui->Label93, ui->Label94, ui->Label95, ui->Edit64, ui->Edit65, ui->Edit66,
          ui->UpDown19, ui->UpDown20},
         ui->CheckBox74->isChecked());
}
void TForm2::RadioGroup13Click() {
  Enable({ui->Label91, ui->Label92, ui->Label96, ui->Label97, ui->Edit61, ui->Edit62, ui->Edit67,
          ui->Edit68, ui->UpDown18, ui->UpDown21, ui->UpDown22},
         ItemIndex(ui->RadioGroup13) == 1);
}
void TForm2::RadioGroup14Click() {
  Enable({ui->Label93, ui->Label94, ui->Label95, ui->Edit64, ui->Edit65, ui->Edit66, ui->UpDown19,
          ui->UpDown20},
         ItemIndex(ui->RadioGroup14) == 1);
}

// Checking a transfer box turns on the file copy it needs.
void TForm2::CoupleTransfer(QAbstractButton* transfer, QAbstractButton* copy, QLineEdit* folder) {
  if (!transfer->isChecked() || copy->isChecked()) return;
  copy->setChecked(true);
  if (folder->text().isEmpty()) folder->setText(U8("D:\\Temp"));
}

void TForm2::CheckBox70Click() {
  Enable({ui->Label82, ui->Edit54, ui->Button18}, ui->CheckBox70->isChecked());
  CoupleTransfer(ui->CheckBox70, ui->CheckBox40, ui->Edit25);
}
void TForm2::CheckBox89Click() {
  Enable({ui->Label116, ui->Edit80, ui->Button21}, ui->CheckBox89->isChecked());
  CoupleTransfer(ui->CheckBox89, ui->CheckBox88, ui->Edit79);
}
void TForm2::CheckBox67Click() { CoupleTransfer(ui->CheckBox67, ui->CheckBox39, ui->Edit24); }
void TForm2::CheckBox68Click() { CoupleTransfer(ui->CheckBox68, ui->CheckBox40, ui->Edit25); }
void TForm2::CheckBox69Click() { CoupleTransfer(ui->CheckBox69, ui->CheckBox62, ui->Edit42); }

// ---------------------------------------------------------------------------
// Buttons

// The box holds a kept folder, or one shown as it is on disk.
static std::string StartFolder(const QString& boxText) {
  const std::string path = BoxPathOnDisk(boxText);
  if (!path.empty() && platform::DirectoryExists(path)) return path;
  return "C:";
}

void TForm2::BrowseFolder(QLineEdit* box) {
  const std::string start = StartFolder(box->text());
  std::string chosen;
  if (box == ui->Edit39 && TitleDialogHooks().chooseDirectoryCreating)
    chosen = TitleDialogHooks().chooseDirectoryCreating(start);
  else
    chosen = platform::CurrentDialogs().ChooseFolder(J("フォルダーの選択"), start);
  // Shown as the settings keep it: a folder a Mac named is stored with its
  // voiced kana composed, and the outputs find it again on disk.
  if (!chosen.empty()) box->setText(KeptPathText(chosen));
}

void TForm2::Button12Click() {
  const std::string ext = App().fileExtension;
  platform::FileDialogRequest req;
  req.title = J("ﾌｧｲﾙを開く");
  req.filter = J("ユーザー指定(") + ext + ")|" + ext + J("|すべてのファイル|*.*|テキストファイル(txt)|*.txt|HTML (htm html)|*.htm;*.html");
  // The box holds a kept path, or one shown as it is on disk (a character
  // Shift_JIS has not, which the kept form would read as "?").
  const std::string current = BoxPathOnDisk(ui->Edit52->text());
  if (!current.empty() && platform::FileExists(current)) {
    req.initialDir = std::filesystem::path(current).parent_path().string();
    req.fileName = current;
  }
  const std::vector<std::string> chosen = platform::CurrentDialogs().OpenFiles(req);
  if (chosen.empty()) return;
  // The path is kept in Shift_JIS: a name whose voiced kana a Mac took
  // apart, or a name in Shift_JIS bytes, is shown as it is kept (and found
  // again on disk by the patrol). A path with a character Shift_JIS has not
  // is shown as it is, and registering it says so.
  ui->Edit52->setText(KeptPathText(chosen.front()));
}

QFont FontDialogStartFont(const FontSetting& f) {
  QFont font(Q(f.name));
  if (f.size > 0) font.setPointSize(f.size);
  font.setFamily(QFontInfo(font).family());
  return font;
}

void TForm2::FontButtonClick(int slot) {
  AppState& a = App();
  std::string& setting = slot == 1 ? a.Font1 : a.Font2;
  FontSetting font;
  ReadFontSetting(setting, font);
  bool ok = false;
  if (TitleDialogHooks().chooseFont) {
    ok = TitleDialogHooks().chooseFont(font);
  } else {
    const QFont start = FontDialogStartFont(font);
    bool accepted = false;
    QFont chosen = QFontDialog::getFont(&accepted, start, this, QString(),
                                        QFontDialog::ScalableFonts);
    if (accepted) {
      // The stored name stays when the family shown for it is kept.
      if (chosen.family() != start.family()) font.name = S(chosen.family());
      font.size = chosen.pointSize() > 0 ? chosen.pointSize() : font.size;
      ok = true;
    }
  }
  if (!ok) return;
  setting = std::to_string(font.charset) + "\t" + font.name + "\t" + std::to_string(font.size);
  (slot == 1 ? ui->Label31 : ui->Label33)->setText(Q(font.name));
  if (TitleDialogHooks().fontChanged) TitleDialogHooks().fontChanged(slot);
}

void TForm2::Button8Click() {
  if (TitleDialogHooks().openPreFormatViewer) TitleDialogHooks().openPreFormatViewer(*this);
}

// ---------------------------------------------------------------------------
// Closing

void TForm2::reject() {
  // Esc takes the path of "閉じる(&X)".
  platform::RunGuarded([this] { Button4Click(); });
}

void TForm2::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->accept();
    return;
  }
  bool canClose = true;
  platform::RunGuarded([&] { FormCloseQuery(canClose); });
  if (!canClose) {
    e->ignore();
    return;
  }
  closing_ = true;
  e->accept();
  done(QDialog::Accepted);
  closing_ = false;
}

void TForm2::FormCloseQuery(bool& canClose) {
  AppState& a = App();
  QWidget* page = ui->PageControl1->currentWidget();
  if (IsTitlePage(page) && !titleCancel) {
    if (!Button1Click()) {
      canClose = false;
      return;
    }
    a.SeikeiList = dialogTitleList;
  }
  if (IsCommonPage(page) && !settingsCancel) {
    if (!StoreCommonSettings()) {
      canClose = false;
      return;
    }
  }
  if (Hooks().BuildScheduleList) Hooks().BuildScheduleList();
  titleCancel = 0;
  settingsCancel = 0;
}
