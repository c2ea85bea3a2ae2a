// TForm6 "ﾕｰｻﾞｰ選択": the choice of the current Palm user.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TForm6;
}

class TForm6 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm6(QWidget* owner = nullptr);
  ~TForm6() override;

  void FormCreate();
  void Button1Click();
  void Button2Click();

  Ui::TForm6* ui() const { return ui_.get(); }

 private:
  std::unique_ptr<Ui::TForm6> ui_;
};
