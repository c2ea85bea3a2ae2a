// The PocketPC progress window TFormActiveSync ("PocetPCへファイルを転送中"):
// one label that shows the file being copied. It exists only while a
// transfer runs and is shown without blocking.
#pragma once
#include <QDialog>
#include <string>

class QLabel;
namespace Ui {
class TFormActiveSync;
}

class TFormActiveSync : public QDialog {
  Q_OBJECT
 public:
  explicit TFormActiveSync(QWidget* owner = nullptr);
  ~TFormActiveSync() override;
  QLabel* Label1() const;
  // Shows the window and lets the window system put it on the screen: the
  // transfer that follows takes no events, and a window shown without them
  // stands as an empty frame until the transfer ends.
  void ShowOnScreen();
  // Shows text (CP932) in Label1 and repaints it at once.
  void ShowText(const std::string& text);

 private:
  Ui::TFormActiveSync* ui_;
};

// The window while a transfer runs (nullptr otherwise).
extern TFormActiveSync* FormActiveSync;
