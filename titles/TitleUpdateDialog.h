// TFormTitleKoshin "ﾀｲﾄﾙ更新": the title update in its three modes (logic in
// titles/TitleUpdate.h).
#pragma once
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TFormTitleKoshin;
}

class TFormTitleKoshin;

// 1 title update, 3 template update, 4 template addition; set by the opener.
extern int KoshinMode;
// Full on-disk path of the template file; set by the opener, changed by ComboBox1.
extern std::string koshinTemplateFileName;
// The open instance (nullptr when none).
extern TFormTitleKoshin* FormTitleKoshin;

class TFormTitleKoshin : public QDialog {
  Q_OBJECT
 public:
  explicit TFormTitleKoshin(QWidget* owner = nullptr);
  ~TFormTitleKoshin() override;

  void FormShow();
  void ComboBox1Change(int index);
  void Button2Click();  // run
  void Button3Click();  // close
  void FillTemplateCombo();

  std::vector<std::string> updateFileList;  // full paths of the "*.tpl" files, sorted
  int koshinAnswer = -1;                    // the last answer of the confirmation

  Ui::TFormTitleKoshin* ui() const { return ui_.get(); }

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;

 private:
  void ShowFileDate();
  std::unique_ptr<Ui::TFormTitleKoshin> ui_;
  bool shown_ = false;
  bool running_ = false;
};
