/*
 * Edits the ID and password of the account whose kind code is in the global accountKind. On first
 * show it fills both boxes from that account's setting: tab item 1 is the ID, and tab item 2 is
 * the password, unscrambled. It also clears accountEntered. The register button checks that both
 * boxes can be stored, writes them through StoreAccount, sets accountEntered to 1 and accepts. The
 * other button sets it to 0 and rejects. The caller sets accountKind before showing and reads
 * accountEntered after closing.
 */
#include "titles/PasswordDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/Helpers.h"
#include "core/StorableBoxes.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "titles/TemplateRegistration.h"
#include "ui_PasswordDialog.h"

std::string accountKind;
unsigned char accountEntered = 0;
TFormPasswordSet* FormPasswordSet = nullptr;

TFormPasswordSet::TFormPasswordSet(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFormPasswordSet>()) {
  ui_->setupUi(this);
  FormPasswordSet = this;
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button1Click(); }); });
  connect(ui_->Button2, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button2Click(); }); });
}

TFormPasswordSet::~TFormPasswordSet() {
  // Cleared only while it still points here, so a dialog created later and registered in the
  // global stays registered.
  if (FormPasswordSet == this) FormPasswordSet = nullptr;
}

void TFormPasswordSet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog hidden and shown again keeps what the user typed, because FormShow runs on the first
  // show only.
  if (shown_) return;
  shown_ = true;
  platform::RunGuarded([this] { FormShow(); });
}

void TFormPasswordSet::FormShow() {
  setWindowTitle(platform::SjisToQ(AccountCaption(accountKind)));
  const std::string& account = AccountSettingFor(accountKind);
  ui_->Edit1->setText(platform::SjisToQ(FindAnsiStrItem(account, '\t', 1)));
  ui_->Edit2->setText(platform::SjisToQ(ScramblePassword(true, FindAnsiStrItem(account, '\t', 2))));
  accountEntered = 0;
}

void TFormPasswordSet::Button1Click() {
  // Kept in Shift_JIS: a character without a form there would be stored as
  // "?", and every login with the account would fail.
  if (!BoxesStorable({{ui_->Edit1, "ID"}, {ui_->Edit2, "パスワード", false}})) return;
  StoreAccount(accountKind, platform::QToSjis(ui_->Edit1->text()), platform::QToSjis(ui_->Edit2->text()));
  accountEntered = 1;
  accept();
}

void TFormPasswordSet::Button2Click() {
  accountEntered = 0;
  reject();
}
