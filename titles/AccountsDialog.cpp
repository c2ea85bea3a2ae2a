/*
 * Edits the mail accounts on a copy held by AccountEditor and writes that copy back to
 * App().mailAccountList when the dialog closes, either through closeEvent or through reject. The
 * proxy setting is different: each registration writes it to App().ProxySet at once. Button1Click
 * picks mail or proxy registration from which tabs are visible and which page is in front. The
 * globals Form5 and currentAccountIndex mirror the open dialog and the shown account index, and
 * each handler that changes the selection updates them.
 */
#include "titles/AccountsDialog.h"

#include <QCloseEvent>
#include <QLineEdit>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "core/StorableBoxes.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/UiConventions.h"
#include "titles/TitleRecord.h"
#include "ui_AccountsDialog.h"

// Set in the constructor and cleared in the destructor only while it still points at that dialog.
TForm5* Form5 = nullptr;
int currentAccountIndex = 0;

namespace {
// Q and S convert between the stored CP932 strings and the QString text of the widgets.
QString Q(const std::string& sjis) { return platform::SjisToQ(sjis); }
std::string S(const QString& text) { return platform::QToSjis(text); }
}  // namespace

TForm5::TForm5(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TForm5>()), accounts_(App().mailAccountList) {
  ui_->setupUi(this);
  platform::LimitComboWidths(this);
  // The account box is where a name is typed, for a new account or a
  // renamed one: the name stays as typed. Completed from the list, "Mail"
  // became "Mail10", and Enter or Tab then showed Mail10, whose server,
  // user ID and password the boxes typed next were registered over.
  ui_->ComboBox1->setCompleter(nullptr);
  Form5 = this;
  // Wraps a handler so that it runs through platform::RunGuarded, like every other slot connected
  // here.
  auto guarded = [](auto fn) { return [fn] { platform::RunGuarded(fn); }; };
  connect(ui_->ComboBox1, &QComboBox::activated, this,
          [this](int i) { platform::RunGuarded([this, i] { ComboBox1Click(i); }); });
  connect(ui_->Button6, &QPushButton::clicked, this, guarded([this] { Button6Click(); }));
  connect(ui_->Button7, &QPushButton::clicked, this, guarded([this] { Button7Click(); }));
  connect(ui_->Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
  connect(ui_->Button4, &QPushButton::clicked, this, guarded([this] { Button4Click(); }));
  connect(ui_->Button5, &QPushButton::clicked, this, guarded([this] { Button5Click(); }));
}

TForm5::~TForm5() {
  if (Form5 == this) Form5 = nullptr;
}

void TForm5::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // FormShow runs only on the first show; a later show keeps what was edited.
  if (!shown_) {
    shown_ = true;
    platform::RunGuarded([this] { FormShow(); });
  }
}

void TForm5::FormShow() {
  // Cleared so that the next close writes the list back.
  stored_ = false;
  accounts_ = AccountEditor(App().mailAccountList);
  ui_->ComboBox1->clear();
  for (std::size_t i = 0; i < accounts_.list().Count(); ++i)
    ui_->ComboBox1->addItem(Q(accounts_.NameOf(static_cast<int>(i))));
  // With an empty list nothing is selected; ShowAccount(0) then fills every box with empty text,
  // since Fields returns empty fields for an index out of range.
  ui_->ComboBox1->setCurrentIndex(accounts_.list().Empty() ? -1 : 0);
  accounts_.SetCurrent(0);
  currentAccountIndex = 0;
  ShowAccount(0);
  const ProxyFields proxy = ReadProxySet(App().ProxySet);
  ui_->Edit1->setText(Q(proxy.server));
  ui_->Edit2->setText(Q(proxy.port));
  ui_->Edit3->setText(Q(proxy.id));
  ui_->Edit4->setText(Q(proxy.password));
}

void TForm5::ShowAccount(int index) {
  const AccountFields f = accounts_.Fields(index);
  ui_->ComboBox1->setEditText(Q(f.name));
  ui_->Edit22->setText(Q(f.server));
  ui_->Edit23->setText(Q(f.port));
  ui_->Edit24->setText(Q(f.user));
  ui_->Edit25->setText(Q(f.password));
  ui_->CheckBox27->setChecked(f.alwaysUse);
}

void TForm5::ComboBox1Click(int index) {
  ShowAccount(index);
  accounts_.SetCurrent(index);
  currentAccountIndex = index;
}

void TForm5::Button6Click() {
  const int index = accounts_.AddNew();
  ui_->ComboBox1->addItem(QString());
  ui_->ComboBox1->setCurrentIndex(index);
  currentAccountIndex = index;
  ShowAccount(index);
  // A new account starts with port 110 and the always-use box unchecked; nothing is stored until
  // Button1Click.
  ui_->Edit23->setText("110");
  ui_->CheckBox27->setChecked(false);
}

void TForm5::Button7Click() {
  const int index = ui_->ComboBox1->currentIndex();
  if (index < 0) return;
  const int answer = platform::MsgBox(accounts_.NameOf(index) + J("を削除します。"), J("削除確認"),
                                      platform::MB_OKCANCEL);
  if (answer != platform::IDOK) return;
  // Delete refuses while only one account is left, so the combo box keeps its item.
  if (!accounts_.Delete(index)) return;  // the last account stays
  ui_->ComboBox1->removeItem(index);
  // Matches Delete, which makes entry 0 current after a deletion.
  ui_->ComboBox1->setCurrentIndex(0);
  currentAccountIndex = 0;
  ShowAccount(0);
}

bool TForm5::MailTabVisible() const { return ui_->PageControl1->isTabVisible(ui_->PageControl1->indexOf(ui_->TabSheet1)); }

bool TForm5::ProxyTabVisible() const {
  return ui_->PageControl1->isTabVisible(ui_->PageControl1->indexOf(ui_->TabSheet2));
}

void TForm5::ShowOnlyTab(bool mailTab) {
  QTabWidget* pages = ui_->PageControl1;
  pages->setTabVisible(pages->indexOf(ui_->TabSheet1), mailTab);
  pages->setTabVisible(pages->indexOf(ui_->TabSheet2), !mailTab);
  pages->setCurrentWidget(mailTab ? ui_->TabSheet1 : ui_->TabSheet2);
}

void TForm5::Button1Click() {
  // With both tabs shown, the page in front decides.
  const bool mail = MailTabVisible() && (!ProxyTabVisible() || ui_->PageControl1->currentWidget() == ui_->TabSheet1);
  if (mail) {
    AccountFields f;
    f.name = S(ui_->ComboBox1->currentText());
    f.server = S(ui_->Edit22->text());
    f.port = S(ui_->Edit23->text());
    f.user = S(ui_->Edit24->text());
    f.password = S(ui_->Edit25->text());
    f.alwaysUse = ui_->CheckBox27->isChecked();
    // An account without a name is not kept when the dialog closes: it is
    // not registered, rather than reported as registered and lost.
    if (DeleteTabCrLf(f.name).empty()) {
      platform::MsgBox(J("ｱｶｳﾝﾄ名がありません。"), J("確認"), platform::MB_OK);
      return;
    }
    if (!BoxesStorable({{ui_->Edit22, "サーバー", true}, {ui_->Edit24, "ユーザーID", true}, {ui_->Edit25, "パスワード", false}}))
      return;
    // The name is compared with every other entry's name, after TAB, CR and LF are removed.
    if (accounts_.Register(f) == AccountEditor::RegisterResult::Duplicate) {
      platform::MsgBox(J("ｱｶｳﾝﾄが重複しています。"), J("重複確認"), platform::MB_OK);
      return;
    }
    currentAccountIndex = accounts_.current();
    // Keep the drop-down list in step with the stored names.
    if (currentAccountIndex >= ui_->ComboBox1->count()) ui_->ComboBox1->addItem(QString());
    const std::string stored = accounts_.NameOf(currentAccountIndex);  // as stored, without TAB or line breaks
    ui_->ComboBox1->setItemText(currentAccountIndex, Q(stored));
    ui_->ComboBox1->setCurrentIndex(currentAccountIndex);
    ui_->StatusBar1->showMessage(Q(stored + J("を登録しました。")));
  } else if (ProxyTabVisible()) {
    if (!BoxesStorable({{ui_->Edit1, "Proxyサーバー", true}, {ui_->Edit3, "ID", true}, {ui_->Edit4, "パスワード", false}}))
      return;
    ProxyFields p;
    p.server = S(ui_->Edit1->text());
    p.port = S(ui_->Edit2->text());
    p.id = S(ui_->Edit3->text());
    p.password = S(ui_->Edit4->text());
    App().ProxySet = ComposeProxySet(p);
    ui_->StatusBar1->showMessage(QStringLiteral("Proxy設定を登録しました。"));
  }
}

void TForm5::FormCloseQuery() {
  // closeEvent and reject both call this; stored_ limits it to one write-back, which Finished
  // makes without the nameless entries.
  if (stored_) return;
  stored_ = true;
  App().mailAccountList = accounts_.Finished();
}

void TForm5::Button4Click() { close(); }

void TForm5::closeEvent(QCloseEvent* e) {
  platform::RunGuarded([this] { FormCloseQuery(); });
  QDialog::closeEvent(e);
  // The close always goes ahead; the write-back above never refuses it.
  e->accept();
}

void TForm5::reject() {
  platform::RunGuarded([this] { FormCloseQuery(); });
  QDialog::reject();
}

void TForm5::Button5Click() {
  // The proxy page asks for one help topic, and any other page for the other.
  const int topic = ui_->PageControl1->currentWidget() == ui_->TabSheet2 ? 80 : 78;
  if (MainForm) MainForm->ShowHtmlHelp(this, topic);
}
