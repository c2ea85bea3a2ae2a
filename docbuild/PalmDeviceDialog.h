// The Palm device dialog TFormPalmDevice ("Palmﾃﾞﾊﾞｲｽの使用"): the device
// mode NotForPalm and the first six items of fileCopyDir (the .pdb, .txt and
// .html copy switches and folders). The new values govern the program from
// its next start.
#pragma once
#include <QDialog>
#include <string>

// The dialog's controls as data (texts CP932).
struct PalmDeviceChoice {
  int mode = 0;  // RadioGroup1: 0, 1, 2 = NotForPalm "0", "1", "2"
  bool copyPdb = false, copyTxt = false, copyHtml = false;  // CheckBox1..3
  std::string pdbDir, txtDir, htmlDir;                      // Edit1..3
};

// The controls filled from the current settings.
PalmDeviceChoice LoadPalmDeviceChoice();
// Asks the mode's question ("設定変更確認") and on Yes stores NotForPalm and
// items 1 to 6 of fileCopyDir; every other item stays. A TAB or line break
// pasted with a folder is left out. True when stored.
bool StorePalmDeviceChoice(const PalmDeviceChoice& c);

namespace Ui {
class TFormPalmDevice;
}

class TFormPalmDevice : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPalmDevice(QWidget* parent = nullptr);
  ~TFormPalmDevice() override;

  // Fills the controls (the opener then runs RadioGroup1Click).
  void SetChoice(const PalmDeviceChoice& c);
  PalmDeviceChoice Choice() const;

  void RadioGroup1Click();
  void CheckBox2Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();

 private:
  int Mode() const;
  void Browse(class QLineEdit* edit);
  Ui::TFormPalmDevice* ui_;
};

// The menu command: loads the controls from the settings and shows the dialog modally.
void ShowPalmDeviceDialog(QWidget* owner);
