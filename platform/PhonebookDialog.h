// TFormPhonebook ("ダイヤルアップ接続"): the phone book of the dial-up peers.
// "接続" runs pon for the chosen peer and waits, with events processed, until
// a ppp link comes up; "キャンセル" (or Esc) ends the wait, hangs up the peer
// being dialled and closes the dialog without a connection. A dial that
// fails or times out says so and leaves the dialog open for another try.
#pragma once
#include <QDialog>
#include <string>
#include <vector>

namespace Ui {
class TFormPhonebook;
}

class TFormPhonebook : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPhonebook(std::vector<std::string> peers, QWidget* owner = nullptr);
  ~TFormPhonebook() override;
  Ui::TFormPhonebook* ui() const { return ui_; }
  // True once a link came up through the dialog.
  bool connected() const { return connected_; }
  // True while a dial waits for its link.
  bool waiting() const { return waiting_; }

  void Button1Click();
  void Button2Click();
  void reject() override;

 private:
  void SetWaiting(bool on);
  void ShowState(const QString& text);

  Ui::TFormPhonebook* ui_;
  std::vector<std::string> peers_;
  bool connected_ = false;
  bool waiting_ = false;
  bool cancelled_ = false;
};

namespace platform {
// The phone book of the pppd peers, shown modally through the dialog runner;
// true when a link came up through it. False without a dialog when there is
// no peer or no pon.
bool RunPppPhonebook();
}  // namespace platform
