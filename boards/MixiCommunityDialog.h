// TForm9 "mixiｺﾐｭﾆﾃｨ新規登録": registers a mixi community board or a mixi
// diary as a patrol title in one step and keeps the mixi login typed in it.
#pragma once
#include <QDialog>
#include <memory>
#include <string>

#include "boards/CommunityRecords.h"

class QLineEdit;
class QPushButton;
struct MixiAccount;
namespace Ui {
class TForm9;
}

// Appends the mixi title line of now to the title list and stores the login
// (ID and scrambled password) in mixiIdPassWord. Texts are CP932.
void RegisterMixiTitle(MixiPage page, const std::string& name, const std::string& id,
                       const std::string& loginId, const std::string& password);

class TForm9 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm9(QWidget* owner = nullptr);
  ~TForm9() override;

  void FormCreate();
  void Edit1Change();
  void Edit2Change();
  void Edit5Change();
  void Edit6Change();
  void Button1Click();  // community
  void Button3Click();  // diary
  void Button2Click();  // "閉じる"; Esc and the close box end here too

  Ui::TForm9* ui() const { return ui_.get(); }

 private:
  void Register(MixiPage page, QLineEdit* name, QLineEdit* id, QPushButton* button);

  std::unique_ptr<Ui::TForm9> ui_;
};

// The main window's mixi registration: TForm9 over owner with Edit3 and Edit4
// from the account, shown modally and freed when it closes.
void ShowMixiRegistration(QWidget* owner, const MixiAccount& account);
