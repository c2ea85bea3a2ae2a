// The About box "ﾊﾞｰｼﾞｮﾝ情報".
#pragma once
#include <QDialog>

namespace Ui {
class TAboutBox;
}

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  ~TAboutBox() override;
  void FormShow();
  void Label1DblClick();
  void Label2DblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  Ui::TAboutBox* ui_;
  bool doubleClickRelease_ = false;  // the next release ends a double click
};

// The fixed line of the About box's third label.
extern const char* const kAboutLine;
