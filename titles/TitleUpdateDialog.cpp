/*
 * A dialog that picks a template file and runs a TitleUpdateRun in the mode held in KoshinMode.
 * The opener sets KoshinMode and koshinTemplateFileName before showing it. On the first show,
 * FormShow fills the combo from the work directory, sets the caption and text for the mode, and
 * selects the current file. Button2Click locks the controls, wires the confirm, progress and
 * loaded callbacks into the run, and runs it inside the click. It then unlocks the controls and
 * accepts.
 */
#include "titles/TitleUpdateDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/UiConventions.h"
#include "titles/TemplateRegistration.h"
#include "platform/DialogRunner.h"
#include "titles/TitleTools.h"
#include "titles/TitleUpdate.h"
#include "titles/UpdateConfirmDialog.h"
#include "ui_TitleUpdateDialog.h"

// Any value other than 3 or 4 gets the mode 1 caption and text in FormShow.
int KoshinMode = 1;
std::string koshinTemplateFileName;
TFormTitleKoshin* FormTitleKoshin = nullptr;

TFormTitleKoshin::TFormTitleKoshin(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFormTitleKoshin>()) {
  ui_->setupUi(this);
  platform::LimitComboWidths(this);
  // The destructor clears this only while it still points to itself, so an older instance cannot
  // clear a newer one.
  FormTitleKoshin = this;
  // Qt emits activated only for a user choice, so the setCurrentIndex in ShowFileDate does not
  // re-enter ComboBox1Change.
  connect(ui_->ComboBox1, &QComboBox::activated, this,
          [this](int index) { platform::RunGuarded([this, index] { ComboBox1Change(index); }); });
  connect(ui_->Button2, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button2Click(); }); });
  connect(ui_->Button3, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button3Click(); }); });
}

TFormTitleKoshin::~TFormTitleKoshin() {
  if (FormTitleKoshin == this) FormTitleKoshin = nullptr;
}

void TFormTitleKoshin::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // FormShow runs once, on the first show, so showing the dialog again does not refill the combo
  // or reset the caption.
  if (shown_) return;
  shown_ = true;
  platform::RunGuarded([this] { FormShow(); });
}

void TFormTitleKoshin::reject() {
  if (running_) return;  // the run ends by itself and closes the dialog
  QDialog::reject();
}

void TFormTitleKoshin::FillTemplateCombo() {
  // Combo row i names updateFileList[i]; ComboBox1Change depends on this match.
  updateFileList = ListTemplateFiles(workDir);
  ui_->ComboBox1->clear();
  for (const std::string& path : updateFileList) ui_->ComboBox1->addItem(QString::fromStdString(FileNameOnly(path)));
}

void TFormTitleKoshin::ShowFileDate() {
  // If the file is not in the list, findText gives -1 and the combo shows no selection.
  ui_->ComboBox1->setCurrentIndex(
      ui_->ComboBox1->findText(QString::fromStdString(FileNameOnly(koshinTemplateFileName))));
  ui_->Label4->setText(QString::fromStdString(FileTimeText(koshinTemplateFileName)));
}

void TFormTitleKoshin::FormShow() {
  FillTemplateCombo();
  const char* caption = "ﾀｲﾄﾙ更新";
  const char* text = "登録済タイトルをテンプレートと比較して最新のものに更新します。";
  if (KoshinMode == 3) {
    caption = "ﾃﾝﾌﾟﾚｰﾄ更新";
    text = "テンプレートを登録済タイトルと比較して最新のものに更新します。";
  } else if (KoshinMode == 4) {
    caption = "新規ﾃﾝﾌﾟﾚｰﾄ追加";
    text = "画面に「タイトル」タブ「ＵＲＬ」改行　の形式のテキストを貼り付けます。"
           "それをテンプレートの登録済タイトルと比較して新規のものを追加します。";
  }
  setWindowTitle(QString::fromUtf8(caption));
  ui_->Label1->setText(QString::fromUtf8(text));
  ShowFileDate();
}

void TFormTitleKoshin::ComboBox1Change(int index) {
  // This drops -1 and any index beyond the list.
  if (index < 0 || static_cast<std::size_t>(index) >= updateFileList.size()) return;
  koshinTemplateFileName = updateFileList[static_cast<std::size_t>(index)];
  ui_->Label4->setText(QString::fromStdString(FileTimeText(koshinTemplateFileName)));
}

void TFormTitleKoshin::Button2Click() {
  running_ = true;
  for (QWidget* w : {static_cast<QWidget*>(ui_->Button2), static_cast<QWidget*>(ui_->Button3),
                     static_cast<QWidget*>(ui_->ComboBox1)})
    w->setEnabled(false);
  // The destructor runs when the inner block ends, even if Run throws, so the controls never stay
  // disabled.
  struct Restore {
    TFormTitleKoshin* f;
    ~Restore() {
      for (QWidget* w : {static_cast<QWidget*>(f->ui()->Button2), static_cast<QWidget*>(f->ui()->Button3),
                         static_cast<QWidget*>(f->ui()->ComboBox1)})
        w->setEnabled(true);
      f->ui()->ProgressBar1->setValue(0);
      f->running_ = false;
    }
  };

  TitleUpdateRun run(KoshinMode);
  // Starting from -1 keeps an answer from an earlier run from carrying over.
  koshinAnswer = -1;
  run.koshinAnswer = koshinAnswer;
  // This opens one modal confirmation per question and returns its answer code to the run.
  run.confirm = [this](const std::string& text) {
    TFormKoshinKakunin dialog(this);
    dialog.SetText(text);
    RunModalDialog(dialog);
    koshinAnswer = dialog.answer();
    return koshinAnswer;
  };
  run.progress = [this](int position, int maximum) {
    // A maximum of 0 is raised to 1, so the bar keeps a range (0..1) and does not switch to Qt's
    // busy mode. The label still shows the raw values, e.g. 0/0.
    ui_->ProgressBar1->setMaximum(std::max(1, maximum));
    ui_->ProgressBar1->setValue(std::min(position, std::max(1, maximum)));
    ui_->Label3->setText(QString("%1/%2").arg(position).arg(maximum));
    // The run blocks the event loop, so repaint draws the label now instead of waiting for a paint
    // event.
    ui_->Label3->repaint();
  };
  run.loaded = [this](const std::string& path, std::size_t lineCount) {
    // The caption text is converted from Shift-JIS. ShowFileDate then selects the loaded file and
    // shows its time.
    setWindowTitle(platform::SjisToQ(UpdateCaption(KoshinMode, path, lineCount)));
    ShowFileDate();
  };
  {
    Restore restore{this};
    // Only mode 4 passes the editor text; other modes pass an empty string.
    run.Run(koshinTemplateFileName, App().SeikeiList, KoshinMode == 4 ? EditorText() : std::string());
  }
  accept();
}

// Button3 is disabled during a run, so this closes only an idle dialog.
void TFormTitleKoshin::Button3Click() { close(); }
