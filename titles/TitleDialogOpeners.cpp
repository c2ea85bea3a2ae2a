/*
 * Opens the title and settings dialog TForm2 in its different modes. RunForm2 parents each dialog
 * to the hook's owner window and publishes it in the global Form2 while it lives. It then lets a
 * caller lambda set the dialog up and runs it modally, through runModal when that hook is
 * installed. The title openers share PrepareTitleDialog, which stores the mode in titleDialogMode
 * and hides the other tabs; ShowCommonSettings uses mode 4 and refreshes rule lines and transfer
 * commands once the dialog closes.
 */
#include "titles/TitleDialogOpeners.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <memory>

#include "core/MainHooks.h"
#include "core/Status.h"
#include "titles/TitleDialog.h"
#include "ui_TitleDialog.h"

// A function-local static, so every caller shares one set of hooks, built on first use.
Form2Hooks& TitleDialogHooks() {
  static Form2Hooks hooks;
  return hooks;
}

namespace {

QString U8(const char* utf8) { return QString::fromUtf8(utf8); }

// Creates the dialog, lets prepare set it up, shows it modally and frees it.
template <class Prepare>
void RunForm2(Prepare prepare) {
  Form2Hooks& h = TitleDialogHooks();
  auto dialog = std::make_unique<TForm2>(h.ownerWindow ? h.ownerWindow() : nullptr);
  // Form2 names the open dialog only while it lives, also when a handler throws.
  struct Instance {
    explicit Instance(TForm2* f) { Form2 = f; }
    ~Instance() { Form2 = nullptr; }
  } instance(dialog.get());
  prepare(*dialog);
  if (h.runModal)
    h.runModal(*dialog);
  else
    dialog->exec();
}

// The steps shared by the title openers (new title, edit, document list).
void PrepareTitleDialog(TForm2& f, int mode) {
  Ui::TForm2* ui = f.ui;
  // Any mode other than 1 counts as editing: modes 2 and 6 both show ComboBox2, Label10 and
  // Button8.
  const bool edit = mode != 1;
  for (QWidget* w : {static_cast<QWidget*>(ui->ComboBox2), static_cast<QWidget*>(ui->Label10),
                     static_cast<QWidget*>(ui->Button8)})
    w->setVisible(edit);
  f.setWindowTitle(edit ? U8("ﾀｲﾄﾙ - 編集") : U8("ﾀｲﾄﾙ - 新規"));
  {
    // PageControl1's signals stay blocked while tabs switch and hide, so its page-change handlers
    // do not run during setup.
    QSignalBlocker block(ui->PageControl1);
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    for (QWidget* page : {ui->TabSheet2, ui->TabSheet5, ui->TabSheet6, ui->TabSheet7, ui->TabSheet9,
                          ui->TabSheet11, ui->TabSheet13, ui->TabSheet14, ui->TabSheet15,
                          ui->TabSheet16, ui->TabSheet17, ui->TabSheet18, ui->TabSheet19})
      f.SetTabShown(page, false);
  }
  titleDialogMode = mode;
  ui->Button1->show();
  ui->Edit1->setEnabled(true);
  ui->Label29->setText(edit ? U8("●最初にタイトルを選択してください。")
                            : U8("●最初に「タイトル名：(ファイル名)」か「行で指定する」を設定してください。"));
  // Only a new title resets ComboBox1; ComboBox2 is emptied in every mode, with no row selected.
  if (!edit) ui->ComboBox1->setCurrentIndex(0);
  ui->ComboBox2->clear();
  ui->ComboBox2->setCurrentIndex(-1);
}

}  // namespace

void OpenNewTitleDialog() {
  RunForm2([](TForm2& f) { PrepareTitleDialog(f, 1); });
}

void OpenEditTitleDialog() {
  RunForm2([](TForm2& f) { PrepareTitleDialog(f, 2); });
}

void OpenTitleDialogForPatrolRow(const std::string& titleName) {
  RunForm2([&titleName](TForm2& f) {
    PrepareTitleDialog(f, 2);
    selItemTextForm4 = titleName;
    // Cleared after PrepareTitleDialog has written its hint, so the hint line stays empty.
    f.ui->Label29->clear();
  });
}

void OpenTitleDialogForDocument(const std::string& documentName) {
  TestLogStr("title", documentName);
  docListTitleName = documentName;
  RunForm2([](TForm2& f) { PrepareTitleDialog(f, 6); });
}

void ShowCommonSettings(int page) {
  RunForm2([page](TForm2& f) {
    Ui::TForm2* ui = f.ui;
    f.setWindowTitle(U8("設定 - 共通設定"));
    QSignalBlocker block(ui->PageControl1);
    QWidget* const pages[] = {ui->TabSheet2,  ui->TabSheet5,  ui->TabSheet6,  ui->TabSheet7,
                              ui->TabSheet9,  ui->TabSheet11, ui->TabSheet13, ui->TabSheet14,
                              ui->TabSheet15, ui->TabSheet16, ui->TabSheet18, ui->TabSheet19};
    for (QWidget* p : pages) f.SetTabShown(p, true);
    for (QWidget* p : {ui->TabSheet1, ui->TabSheet3, ui->TabSheet4, ui->TabSheet8, ui->TabSheet10,
                       ui->TabSheet12, ui->TabSheet17})
      f.SetTabShown(p, false);
    titleDialogMode = 4;
    // Page numbers of the settings menu.
    QWidget* const byNumber[] = {ui->TabSheet2,  ui->TabSheet5,  ui->TabSheet6,  ui->TabSheet7,
                                 ui->TabSheet9,  ui->TabSheet11, ui->TabSheet13, ui->TabSheet14,
                                 ui->TabSheet15, ui->TabSheet16, ui->TabSheet18, ui->TabSheet19};
    // Page n maps to byNumber[n - 1]: page 5 opens TabSheet9 and page 12 TabSheet19; 0, 13 or a
    // negative page also fall back to TabSheet19.
    ui->PageControl1->setCurrentWidget(page >= 1 && page <= 12 ? byNumber[page - 1] : ui->TabSheet19);
    f.ShowCommonValues();
  });
  // Runs only after RunForm2 returns, once the dialog has closed; if preparing or running it
  // throws, neither refresh happens.
  if (Hooks().BuildRuleLines) Hooks().BuildRuleLines();
  if (TitleDialogHooks().applyTransferOptions) TitleDialogHooks().applyTransferOptions();
}
