// The Palm-screen preview TForm3 ("表示確認"): the main editor's text on a
// small lime-green page in a 12- or 16-point font, remembered in unit3Font.
#pragma once
#include <QDialog>
#include <QFont>
#include <QString>

namespace Ui {
class TForm3;
}

// A text with a run of more characters than this that holds no place to
// break a line is wrapped anywhere in the preview.
inline constexpr qsizetype kLongestUnbrokenRun = 10000;

class TForm3 : public QDialog {
  Q_OBJECT
 public:
  // text: the main editor's text; font: the main editor's font.
  TForm3(const QString& text, const QFont& font, QWidget* parent = nullptr);
  ~TForm3() override;

  void FormShow();
  void S1Click();
  void L1Click();
  void Close1Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void SetFontSize(int points);
  Ui::TForm3* ui_;
  QString text_;
  QFont font_;
  bool loaded_ = false;
};

// The main window's preview command: opens TForm3 20 pixels right of and
// below the owner's top-left corner, modally.
void K2Click(QWidget* owner, const QString& text, const QFont& font);
