/*
 * Runs the start-up option dialog. ShowStartupOptionDialog ticks the two boxes from the caller's
 * flags and runs the dialog modally. Only OK (Button1Click) calls StoreStartupOptions, which
 * writes both switches into AppState and their option items, and then accepts. The caller copies
 * the flags back from AppState, so any other way of closing leaves its flags and AppState as they
 * were.
 */
#include "titles/StartupOptionsDialog.h"

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "platform/Dialogs.h"
#include "platform/DialogRunner.h"
#include "ui_StartupOptionsDialog.h"

TFormOptionSet* FormOptionSet = nullptr;

void StoreStartupOptions(bool patrolAtStartup, bool quitAfterPatrol) {
  AppState& a = App();
  a.patrolAtStartup = patrolAtStartup;
  a.quitAfterPatrol = quitAfterPatrol;
  a.KidouOption = SetAnsiStrItem(a.KidouOption, patrolAtStartup ? "1" : "0", '\t', 1);
  a.WebMailOption = SetAnsiStrItem(a.WebMailOption, quitAfterPatrol ? "1" : "0", '\t', 5);
}

TFormOptionSet::TFormOptionSet(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::TFormOptionSet>()) {
  ui_->setupUi(this);
  // No buttons on the title bar.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  FormOptionSet = this;
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button1Click(); }); });
}

TFormOptionSet::~TFormOptionSet() {
  // Cleared only while it still points here, so a newer dialog's pointer survives this one's
  // destruction.
  if (FormOptionSet == this) FormOptionSet = nullptr;
}

void TFormOptionSet::Button1Click() {
  StoreStartupOptions(ui_->CheckBox1->isChecked(), ui_->CheckBox2->isChecked());
  accept();
}

void ShowStartupOptionDialog(bool& patrolAtStartup, bool& quitAfterPatrol) {
  TFormOptionSet dialog(MainForm);
  dialog.ui()->CheckBox1->setChecked(patrolAtStartup);
  dialog.ui()->CheckBox2->setChecked(quitAfterPatrol);
  RunModalDialog(dialog);
  if (dialog.result() == QDialog::Accepted) {
    patrolAtStartup = App().patrolAtStartup;
    quitAfterPatrol = App().quitAfterPatrol;
  }
}
