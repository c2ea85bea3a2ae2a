// TForm1 "ｲﾝｽﾄｰﾙ設定": shows an InstallDialogModel and forwards the user's
// clicks to it. Every rule lives in the model; the form only mirrors it.
#pragma once
#include <QDialog>
#include <memory>

class InstallDialogModel;
namespace Ui {
class TForm1;
}

class TForm1 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm1(InstallDialogModel& model, QWidget* owner = nullptr);
  ~TForm1() override;

  // Shown modally 20 pixels right of and below the main window's top-left corner.
  int ShowModalAtMainWindow();
  // Copies the model's state into the controls.
  void Refresh();

  Ui::TForm1* ui() const { return ui_.get(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Command(void (InstallDialogModel::*command)());
  InstallDialogModel& model_;
  std::unique_ptr<Ui::TForm1> ui_;
};
