#include "boards/MixiCommunityDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "core/StorableBoxes.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DialogRunner.h"
#include "titles/SettingsFileCommands.h"
#include "titles/TemplateRegistration.h"
#include "titles/TitleRecord.h"
#include "ui_MixiCommunityDialog.h"

void RegisterMixiTitle(MixiPage page, const std::string& name, const std::string& id,
                       const std::string& loginId, const std::string& password) {
  App().SeikeiList.Add(MixiTitleLine(page, name, id, loginId, password, platform::Now()));
  StoreAccount("mixi", loginId, password);
}

TForm9::TForm9(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TForm9>()) {
  ui_->setupUi(this);
  const QString root = QString::fromStdString(mixiRootUrl());
  ui_->Label2->setText(QStringLiteral("URL ： ") + root + QStringLiteral("view_community.pl?id="));
  ui_->Label6->setText(QStringLiteral("URL ： ") + root + QStringLiteral("list_diary.pl?id="));
  FormCreate();
  auto on = [this](QLineEdit* edit, void (TForm9::*handler)()) {
    connect(edit, &QLineEdit::textChanged, this, [this, handler] { platform::RunGuarded([this, handler] {
              (this->*handler)();
            }); });
  };
  on(ui_->Edit1, &TForm9::Edit1Change);
  on(ui_->Edit2, &TForm9::Edit2Change);
  on(ui_->Edit5, &TForm9::Edit5Change);
  on(ui_->Edit6, &TForm9::Edit6Change);
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button1Click(); }); });
  connect(ui_->Button3, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button3Click(); }); });
  connect(ui_->Button2, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button2Click(); }); });
}

TForm9::~TForm9() = default;

void TForm9::FormCreate() {
  ui_->Button1->setEnabled(false);
  ui_->Button3->setEnabled(false);
}

void TForm9::Edit1Change() { ui_->Button1->setEnabled(true); }
void TForm9::Edit2Change() { ui_->Button1->setEnabled(true); }
void TForm9::Edit5Change() { ui_->Button3->setEnabled(true); }
void TForm9::Edit6Change() { ui_->Button3->setEnabled(true); }

void TForm9::Register(MixiPage page, QLineEdit* name, QLineEdit* id, QPushButton* button) {
  // A title without a name (or with TABs and line breaks only, as pasted) is
  // not registered; the button stays enabled for the name to be typed.
  if (DeleteTabCrLf(platform::QToSjis(name->text())).empty()) {
    platform::MsgBox(page == MixiPage::Community ? J("ｺﾐｭﾆﾃｨ名称がありません。") : J("日記名称がありません。"),
                     J("確認"), platform::MB_OK);
    return;
  }
  // The title and the login are kept in Shift_JIS: an id, login or password
  // with a character that has none would be stored with "?" for it, as
  // another page or a login that always fails.
  if (!BoxesStorable({{id, "URL"}, {ui_->Edit3, "ID"}, {ui_->Edit4, "パスワード", false}})) return;
  RegisterMixiTitle(page, platform::QToSjis(name->text()), platform::QToSjis(id->text()),
                    platform::QToSjis(ui_->Edit3->text()), platform::QToSjis(ui_->Edit4->text()));
  button->setEnabled(false);
}

void TForm9::Button1Click() { Register(MixiPage::Community, ui_->Edit1, ui_->Edit2, ui_->Button1); }
void TForm9::Button3Click() { Register(MixiPage::Diary, ui_->Edit5, ui_->Edit6, ui_->Button3); }

// Esc and the close box reach QDialog::reject() as well: closing undoes nothing.
void TForm9::Button2Click() { reject(); }

void ShowMixiRegistration(QWidget* owner, const MixiAccount& account) {
  auto dialog = std::make_unique<TForm9>(owner);
  dialog->ui()->Edit3->setText(platform::SjisToQ(account.id));
  dialog->ui()->Edit4->setText(platform::SjisToQ(account.password));
  RunModalDialog(*dialog);
}
