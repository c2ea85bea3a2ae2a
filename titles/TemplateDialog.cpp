/*
 * Shows the templates of one template file and registers the selected ones into the title list. On
 * first show it lists the .tpl files of workDir in the combo box and loads templateFileName;
 * choosing another file loads that file and remembers it. Each load refills the list view with one
 * item per template line, in the same order, so a list row is also an index into templates' lines,
 * names and dates. OK passes the selected rows to RegisterTemplates, which may call AccountDialog
 * for an ID and password.
 */
#include "titles/TemplateDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <array>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/UiConventions.h"
#include "titles/TitleRecord.h"
#include "platform/DialogRunner.h"
#include "titles/TitleTools.h"
#include "titles/PasswordDialog.h"
#include "ui_PasswordDialog.h"
#include "ui_TemplateDialog.h"

std::string templateFileName;
TFormTemplate* FormTemplate = nullptr;

namespace {

QString Q(const std::string& sjis) { return platform::SjisToQ(sjis); }

}  // namespace

namespace {

// Paints one kind mark: index 0 is a plain gray square, 1 to 8 a coloured square with a white
// letter, and anything outside 0..8 gets an empty icon.
QIcon DrawTitleKindIcon(int index) {
  static const struct {
    const char* letter;
    Qt::GlobalColor color;
  } kImages[] = {{"", Qt::gray},   {"W", Qt::darkBlue},   {"M", Qt::darkGreen}, {"C", Qt::darkCyan},
                 {"F", Qt::darkRed}, {"f", Qt::darkMagenta}, {"R", Qt::darkYellow}, {"m", Qt::darkGray},
                 {"天", Qt::blue}};
  if (index < 0 || index > 8) return {};
  // A 16-pixel image for each usual scaling of the desktop, the letter drawn
  // at that scale: one image blown up to 1.5 or 2 times showed a smeared letter.
  QIcon icon;
  for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0}) {
    // Each pixmap is 16 logical pixels at any scale: at 1.25 it is qRound(20.0) = 20 device pixels
    // with ratio 1.25, while the text rect stays 0,0,16,16 in logical units.
    const int side = qRound(16 * scale);
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(kImages[index].color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(kImages[index].letter));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

QIcon TitleKindIcon(int index) {
  if (index < 0 || index > 8) return {};
  // Each mark is drawn once and shared: a list of thousands of titles shows
  // the same few marks, and drawing one paints eight images. Kept for the
  // life of the process, never freed after the application is gone.
  static auto* const drawn = new std::array<QIcon, 9>();
  QIcon& icon = (*drawn)[static_cast<std::size_t>(index)];
  if (icon.isNull()) icon = DrawTitleKindIcon(index);
  return icon;
}

TFormTemplate::TFormTemplate(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::TFormTemplate>()) {
  ui_->setupUi(this);
  platform::LimitComboWidths(this);
  FormTemplate = this;
  FormCreate();
  // activated fires only when the user makes a choice, so the setCurrentIndex in FormShow does not
  // load the file a second time.
  connect(ui_->ComboBox1, &QComboBox::activated, this,
          [this](int index) { platform::RunGuarded([this, index] { ComboBox1Change(index); }); });
  connect(ui_->ListView1, &QTreeWidget::itemSelectionChanged, this,
          [this] { platform::RunGuarded([this] { ListView1SelectItem(); }); });
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button1Click(); }); });
  connect(ui_->Button3, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button3Click(); }); });
}

TFormTemplate::~TFormTemplate() {
  FormDestroy();
  if (FormTemplate == this) FormTemplate = nullptr;
}

void TFormTemplate::FormCreate() {
  ui_->Label1->setText(QString::fromUtf8(
      "代表的なメルマガ等の整形方法を下のリストから選択して登録できます。"
      "ここで登録したものは後で編集したり削除することができます。（メニューの「タイトル」）"));
  ui_->Panel2->clear();
}

void TFormTemplate::FormDestroy() {
  templateFileList.clear();
  templates = TemplateList();
}

void TFormTemplate::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // FormShow runs on the first show only, so showing the dialog again keeps its file and its list.
  if (shown_) return;
  shown_ = true;
  platform::RunGuarded([this] { FormShow(); });
}

void TFormTemplate::FormShow() {
  ui_->ListView1->setColumnWidth(0, std::max(20, ui_->ListView1->width() - 20));
  ListTemplateFiles();
  ui_->ComboBox1->clear();
  for (const std::string& path : templateFileList)
    ui_->ComboBox1->addItem(QString::fromStdString(FileNameOnly(path)));
  // findText gives -1 when templateFileName is not among the listed files, which leaves the combo
  // box with no selection; the file is still loaded below.
  ui_->ComboBox1->setCurrentIndex(ui_->ComboBox1->findText(QString::fromStdString(FileNameOnly(templateFileName))));
  ui_->Label2->setText(QString::fromStdString(FileTimeText(templateFileName)));
  LoadTemplateFile(templateFileName);
}

void TFormTemplate::ListTemplateFiles() { templateFileList = ::ListTemplateFiles(workDir); }

void TFormTemplate::ComboBox1Change(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= templateFileList.size()) return;
  // Kept in the global, so the file chosen here is the one FormShow loads the next time the dialog
  // opens.
  templateFileName = templateFileList[static_cast<std::size_t>(index)];
  ui_->Label2->setText(QString::fromStdString(FileTimeText(templateFileName)));
  LoadTemplateFile(templateFileName);
}

void TFormTemplate::LoadTemplateFile(const std::string& path) {
  SetBusyCursor(true);
  // The caption names the file and its count of Seikei= lines only when the file exists and was
  // read; a missing file leaves the old caption and an empty list.
  if (templates.Load(path) && !templates.unreadable)
    setWindowTitle(Q(J("ﾃﾝﾌﾟﾚｰﾄ - ") + FileNameSjis(path) + " - " + std::to_string(templates.lines.Count()) +
                     J("件")));
  FillTemplateListView();
  // Not a file without templates: it is said, not shown as an empty list,
  // and the caption no longer names the file chosen before it.
  if (templates.unreadable) {
    setWindowTitle(Q(J("ﾃﾝﾌﾟﾚｰﾄ")));
    // Set after FillTemplateListView, because its call to ListView1SelectItem clears Panel2 when
    // nothing is selected.
    ui_->Panel2->setText(Q(FileNameSjis(path) + J("を読めませんでした。")));
  }
  SetBusyCursor(false);
}

void TFormTemplate::FillTemplateListView() {
  QTreeWidget* list = ui_->ListView1;
  list->setUpdatesEnabled(false);
  {
    // Signals are blocked while clearing, so itemSelectionChanged does not run ListView1SelectItem
    // against a half-cleared list.
    QSignalBlocker block(list);
    list->clear();
  }
  // Rebuilds names, URLs and dates from lines, so the items added below match lines index for
  // index.
  templates.FillRows();
  for (std::size_t i = 0; i < templates.lines.Count(); ++i) {
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, Q(templates.names[i]));
    const int icon = TemplateIconIndex(FindAnsiStrItem(templates.lines[i], '\t', 30));
    // The kind's icon position is kept with the item; -1 means no kind, and such an item gets no
    // icon.
    item->setData(0, Qt::UserRole, icon);
    if (icon >= 0) item->setIcon(0, TitleKindIcon(icon));
  }
  list->setUpdatesEnabled(true);
  // The new list has no selection, so this call disables OK and clears Panel2.
  ListView1SelectItem();
}

void TFormTemplate::ListView1SelectItem() {
  QTreeWidget* list = ui_->ListView1;
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  ui_->Button1->setEnabled(!selected.isEmpty());
  // The creation date is shown only for a single selection; several selected items, or none, clear
  // the panel.
  if (selected.size() == 1) {
    const int row = list->indexOfTopLevelItem(selected.front());
    if (row >= 0 && static_cast<std::size_t>(row) < templates.dates.Count())
      ui_->Panel2->setText(Q(J("作成：") + templates.dates[static_cast<std::size_t>(row)]));
  } else {
    ui_->Panel2->clear();
  }
}

AccountAsk TFormTemplate::AccountDialog() {
  return [this](const std::string& label, const std::string& kind) {
    TFormPasswordSet dialog(this);
    dialog.ui()->Label1->setText(Q(label));
    // accountKind is set and accountEntered is reset before the modal run, so the value read
    // afterwards belongs to this question; the result is true only when it ends at 1.
    accountKind = kind;
    accountEntered = 0;
    RunModalDialog(dialog);
    return accountEntered == 1;
  };
}

bool TFormTemplate::FillTemplateAccount(int row, const std::string& name) {
  return ::FillTemplateAccount(templates, row, name, AccountDialog());
}

void TFormTemplate::Button1Click() {
  SetBusyCursor(true);
  QTreeWidget* list = ui_->ListView1;
  std::vector<int> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) rows.push_back(i);
  RegistrationResult result;
  {
    struct Restore {
      // Resets the busy cursor however RegisterTemplates leaves, including by an exception that
      // RunGuarded catches above this handler.
      ~Restore() { SetBusyCursor(false); }
    } restore;
    result = RegisterTemplates(templates, rows, App().SeikeiList, AccountDialog());
  }
  if (result.panel) ui_->Panel2->setText(Q(*result.panel));
  ui_->Button1->setEnabled(false);
}

void TFormTemplate::Button3Click() { close(); }
