// TForm5 "設定": the POP3 accounts (tab "ﾒｰﾙ受信", on a copy of
// mailAccountList that goes back when the dialog closes) and the proxy
// setting ProxySet (tab "Proxy設定", stored at each registration).
#pragma once
#include <QDialog>
#include <memory>

#include "titles/MailAccounts.h"

namespace Ui {
class TForm5;
}

class TForm5 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm5(QWidget* owner = nullptr);
  ~TForm5() override;

  void FormShow();
  void FormCloseQuery();
  void ShowAccount(int index);
  void ComboBox1Click(int index);
  void Button6Click();  // "新規作成(&N)"
  void Button7Click();  // "削除(&D)"
  void Button1Click();  // "登録(&E)"
  void Button4Click();  // "閉じる(&X)"
  void Button5Click();  // "ﾍﾙﾌﾟ(&H)"

  // Shows only the mail tab (true) or only the proxy tab (false).
  void ShowOnlyTab(bool mailTab);

  Ui::TForm5* ui() const { return ui_.get(); }
  const AccountEditor& accountEditList() const { return accounts_; }

 public:
  void reject() override;  // Esc: the same close path

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool MailTabVisible() const;
  bool ProxyTabVisible() const;

  std::unique_ptr<Ui::TForm5> ui_;
  AccountEditor accounts_;
  bool shown_ = false;
  bool stored_ = false;
};

// The open dialog (nullptr when none) and the index of the account shown.
extern TForm5* Form5;
extern int currentAccountIndex;
