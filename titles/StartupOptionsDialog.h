// TFormOptionSet "Folivant ｵﾌﾟｼｮﾝ確認": the start-up option dialog that the
// command line asks for. It sets the start-up patrol and the quit-after-patrol
// switches and the option string items they come from.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFormOptionSet;
}

// Stores the two choices: patrolAtStartup and quitAfterPatrol, item 1 of
// KidouOption and item 5 of WebMailOption ("1" or "0"; the other items stay).
void StoreStartupOptions(bool patrolAtStartup, bool quitAfterPatrol);

class TFormOptionSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormOptionSet(QWidget* owner = nullptr);
  ~TFormOptionSet() override;

  void Button1Click();  // "OK"
  void FormActivate() {}

  Ui::TFormOptionSet* ui() const { return ui_.get(); }

 private:
  std::unique_ptr<Ui::TFormOptionSet> ui_;
};

extern TFormOptionSet* FormOptionSet;

// The main window's ShowOptionSet hook: ticks the boxes from the two flags,
// shows the dialog modally and, when confirmed, hands the choices back.
void ShowStartupOptionDialog(bool& patrolAtStartup, bool& quitAfterPatrol);
