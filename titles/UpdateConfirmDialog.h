// TFormKoshinKakunin "更新確認": shows the registered and the new record and
// takes the answer Yes, Yes to all, No or Stop.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormKoshinKakunin;
}

class TFormKoshinKakunin;
// The open instance (nullptr when none).
extern TFormKoshinKakunin* FormKoshinKakunin;

class TFormKoshinKakunin : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKoshinKakunin(QWidget* owner = nullptr);
  ~TFormKoshinKakunin() override;

  // Shows text (CP932, CR LF lines) in Memo1.
  void SetText(const std::string& text);
  // The answer code (KoshinAnswer); No until a button is pressed, so that a
  // dialog closed with Esc changes nothing.
  int answer() const { return answer_; }

  void Button1Click();  // Yes
  void Button2Click();  // Yes to all
  void Button3Click();  // No
  void Button4Click();  // Stop

  Ui::TFormKoshinKakunin* ui() const { return ui_.get(); }

 private:
  void Answer(int code);
  std::unique_ptr<Ui::TFormKoshinKakunin> ui_;
  int answer_;
};
