/*
 * Shows the device mode and the .pdb, .txt and .html copy settings in TFormPalmDevice and, on OK,
 * writes them into NotForPalm and items 1 to 6 of fileCopyDir. ShowPalmDeviceDialog fills the form
 * from LoadPalmDeviceChoice, then runs RadioGroup1Click once so the groups and boxes match the
 * loaded state, then shows the form modally. Button1 first checks that every folder box can be
 * stored. It then calls StorePalmDeviceChoice, which asks for confirmation, and closes the form.
 */
#include "docbuild/PalmDeviceDialog.h"

#include <QDir>
#include <QRadioButton>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/StorableBoxes.h"
#include "docbuild/Hotsync.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "ui_PalmDeviceDialog.h"

namespace {
// The question for modes 1 and 2.
const char* kNoPalmQuestion =
    "以降、Palmﾃﾞﾊﾞｲｽへのｲﾝｽﾄｰﾙ機能を使用しません。\n\n設定を変更しますか？\n\n\n"
    "設定の変更はFolivantを終了させて再起動後有効となります。";
// The question for mode 0.
const char* kPalmQuestion =
    "Palm Desktopがｲﾝｽﾄｰﾙしてある必要があります。\n\nPalmﾃﾞﾊﾞｲｽへのｲﾝｽﾄｰﾙ機能を使用しますか？\n\n\n"
    "設定の変更はFolivantを終了させて再起動後有効となります。";
}  // namespace

PalmDeviceChoice LoadPalmDeviceChoice() {
  PalmDeviceChoice c;
  const std::string& mode = App().NotForPalm;
  // Any stored value other than "0" or "2" reads as mode 1.
  c.mode = mode == "0" ? 0 : mode == "2" ? 2 : 1;
  // Items 1, 2 and 5 are the copy switches; items 3, 4 and 6 are their folders.
  c.copyPdb = FileCopyItem(1) == "1";
  c.copyTxt = FileCopyItem(2) == "1";
  c.copyHtml = FileCopyItem(5) == "1";
  c.pdbDir = FileCopyItem(3);
  c.txtDir = FileCopyItem(4);
  c.htmlDir = FileCopyItem(6);
  return c;
}

bool StorePalmDeviceChoice(const PalmDeviceChoice& choice) {
  PalmDeviceChoice c = choice;
  // A TAB or line break pasted with a folder would split its item of the
  // option string and shift every item after it.
  for (std::string* dir : {&c.pdbDir, &c.txtDir, &c.htmlDir}) *dir = DeleteTabCrLf(*dir);
  // A switch is stored as "1" only with a folder: a ticked box with an empty folder stores "0".
  std::string pdbFlag = c.copyPdb && !c.pdbDir.empty() ? "1" : "0";
  const std::string txtFlag = c.copyTxt && !c.txtDir.empty() ? "1" : "0";
  const std::string htmlFlag = c.copyHtml && !c.htmlDir.empty() ? "1" : "0";
  const std::string question = J(c.mode == 0 ? kPalmQuestion : kNoPalmQuestion);
  // Answering No leaves every setting as it was and returns false.
  if (platform::MsgBox(question, J("設定変更確認"), platform::MB_YESNO) != platform::IDYES) return false;
  AppState& a = App();
  if (c.mode == 0) {
    a.NotForPalm = "0";
  } else if (c.mode == 1) {
    a.NotForPalm = "1";
    // Mode 1 forces the .pdb switch off and mode 2 forces it on, regardless of the box or the
    // folder.
    pdbFlag = "0";
  } else {
    a.NotForPalm = "2";
    pdbFlag = "1";
  }
  // Editing starts from the current string, so items after item 6 stay.
  std::string o = a.fileCopyDir;
  o = SetAnsiStrItem(o, pdbFlag, '\t', 1);
  o = SetAnsiStrItem(o, txtFlag, '\t', 2);
  o = SetAnsiStrItem(o, c.pdbDir, '\t', 3);
  o = SetAnsiStrItem(o, c.txtDir, '\t', 4);
  o = SetAnsiStrItem(o, htmlFlag, '\t', 5);
  o = SetAnsiStrItem(o, c.htmlDir, '\t', 6);
  a.fileCopyDir = o;
  return true;
}

TFormPalmDevice::TFormPalmDevice(QWidget* parent) : QDialog(parent), ui_(new Ui::TFormPalmDevice) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto guarded = [this](void (TFormPalmDevice::*fn)()) {
    // Each handler runs inside platform::RunGuarded.
    return [this, fn] { platform::RunGuarded([this, fn] { (this->*fn)(); }); };
  };
  for (QRadioButton* r : {ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3})
    connect(r, &QRadioButton::toggled, this, [this, guarded](bool on) {
      // toggled fires both for the radio turned off and for the one turned on. Acting only on the
      // one turned on runs RadioGroup1Click once per choice.
      if (on) guarded(&TFormPalmDevice::RadioGroup1Click)();
    });
  for (QCheckBox* b : {ui_->CheckBox1, ui_->CheckBox2, ui_->CheckBox3})
    connect(b, &QCheckBox::toggled, this, guarded(&TFormPalmDevice::CheckBox2Click));
  connect(ui_->Button1, &QPushButton::clicked, this, guarded(&TFormPalmDevice::Button1Click));
  connect(ui_->Button2, &QPushButton::clicked, this, guarded(&TFormPalmDevice::Button2Click));
  connect(ui_->Button3, &QPushButton::clicked, this, guarded(&TFormPalmDevice::Button3Click));
  connect(ui_->Button4, &QPushButton::clicked, this, guarded(&TFormPalmDevice::Button4Click));
  connect(ui_->Button5, &QPushButton::clicked, this, guarded(&TFormPalmDevice::Button5Click));
}

TFormPalmDevice::~TFormPalmDevice() { delete ui_; }

int TFormPalmDevice::Mode() const {
  if (ui_->RadioButton1->isChecked()) return 0;
  if (ui_->RadioButton3->isChecked()) return 2;
  // If neither radio 1 nor radio 3 is checked, the mode reads as 1.
  return 1;
}

void TFormPalmDevice::SetChoice(const PalmDeviceChoice& c) {
  QRadioButton* radios[] = {ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3};
  // A mode outside 0 to 2 shows radio 2, which is mode 1.
  radios[c.mode >= 0 && c.mode <= 2 ? c.mode : 1]->setChecked(true);
  ui_->CheckBox1->setChecked(c.copyPdb);
  ui_->CheckBox2->setChecked(c.copyTxt);
  ui_->CheckBox3->setChecked(c.copyHtml);
  // The folders are kept as CP932; they are converted for display here and converted back in
  // Choice.
  ui_->Edit1->setText(platform::SjisToQ(c.pdbDir));
  ui_->Edit2->setText(platform::SjisToQ(c.txtDir));
  ui_->Edit3->setText(platform::SjisToQ(c.htmlDir));
}

PalmDeviceChoice TFormPalmDevice::Choice() const {
  PalmDeviceChoice c;
  c.mode = Mode();
  c.copyPdb = ui_->CheckBox1->isChecked();
  c.copyTxt = ui_->CheckBox2->isChecked();
  c.copyHtml = ui_->CheckBox3->isChecked();
  c.pdbDir = platform::QToSjis(ui_->Edit1->text());
  c.txtDir = platform::QToSjis(ui_->Edit2->text());
  c.htmlDir = platform::QToSjis(ui_->Edit3->text());
  return c;
}

void TFormPalmDevice::RadioGroup1Click() {
  // GroupBox1 shows only in mode 2, and GroupBox2 always shows.
  ui_->GroupBox1->setVisible(Mode() == 2);
  ui_->GroupBox2->setVisible(true);
  CheckBox2Click();
}

void TFormPalmDevice::CheckBox2Click() {
  // Each box enables its own label, folder box and browse button.
  const bool on1 = ui_->CheckBox1->isChecked(), on2 = ui_->CheckBox2->isChecked(),
             on3 = ui_->CheckBox3->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(ui_->Label1), static_cast<QWidget*>(ui_->Edit1),
                     static_cast<QWidget*>(ui_->Button3)})
    w->setEnabled(on1);
  for (QWidget* w : {static_cast<QWidget*>(ui_->Label2), static_cast<QWidget*>(ui_->Edit2),
                     static_cast<QWidget*>(ui_->Button4)})
    w->setEnabled(on2);
  for (QWidget* w : {static_cast<QWidget*>(ui_->Label3), static_cast<QWidget*>(ui_->Edit3),
                     static_cast<QWidget*>(ui_->Button5)})
    w->setEnabled(on3);
}

void TFormPalmDevice::Button1Click() {
  // A folder whose name has a character without a CP932 form would be
  // stored as another folder; one typed or pasted as a Mac names it is kept
  // with its voiced kana composed, as a chosen one is.
  ShowPathsAsKept({ui_->Edit1, ui_->Edit2, ui_->Edit3});
  // If a folder cannot be stored, the form stays open and nothing is written.
  if (!BoxesStorable({{ui_->Edit1, "フォルダ"}, {ui_->Edit2, "フォルダ"}, {ui_->Edit3, "フォルダ"}})) return;
  // The result is not checked: the form closes whether the question was answered Yes or No.
  StorePalmDeviceChoice(Choice());
  accept();
}

void TFormPalmDevice::Button2Click() { reject(); }

void TFormPalmDevice::Browse(QLineEdit* edit) {
  // The box holds a kept folder (found again on disk as the copies find
  // it), or one shown as it is on disk.
  const std::string current = BoxPathOnDisk(edit->text());
  // The chooser starts at the box's folder when it exists on disk; otherwise it starts at the home
  // folder.
  const std::string start = !current.empty() && platform::DirectoryExists(current) ? current : QDir::homePath().toStdString();
  const std::string chosen = platform::CurrentDialogs().ChooseFolder(J("ﾌｫﾙﾀﾞの選択"), start);
  // Shown as the settings keep it: a folder a Mac named is stored with its
  // voiced kana composed.
  if (!chosen.empty()) edit->setText(KeptPathText(chosen));
}

void TFormPalmDevice::Button3Click() { Browse(ui_->Edit1); }
void TFormPalmDevice::Button4Click() { Browse(ui_->Edit2); }
void TFormPalmDevice::Button5Click() { Browse(ui_->Edit3); }

void ShowPalmDeviceDialog(QWidget* owner) {
  TFormPalmDevice form(owner);
  form.SetChoice(LoadPalmDeviceChoice());
  // RadioGroup1Click runs here because SetChoice does not set the visibility and enabling itself.
  form.RadioGroup1Click();
  form.exec();
}
