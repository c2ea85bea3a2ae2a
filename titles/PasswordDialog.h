// TFormPasswordSet "掲示板情報登録": the board account of one kind (ID and
// password), stored scrambled in the kind's account setting.
#pragma once
#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TFormPasswordSet;
}

class TFormPasswordSet;

// The kind code (field 30) whose account the dialog edits; set by the caller.
extern std::string accountKind;
// 1 after "登録する(&Y)", else 0.
extern unsigned char accountEntered;
// The open instance (nullptr when none).
extern TFormPasswordSet* FormPasswordSet;

class TFormPasswordSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPasswordSet(QWidget* owner = nullptr);
  ~TFormPasswordSet() override;

  void FormShow();
  void Button1Click();
  void Button2Click();

  Ui::TFormPasswordSet* ui() const { return ui_.get(); }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::unique_ptr<Ui::TFormPasswordSet> ui_;
  bool shown_ = false;
};
