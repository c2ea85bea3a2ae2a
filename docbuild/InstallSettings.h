// The model of the install settings dialog TForm1 ("ｲﾝｽﾄｰﾙ設定"), which fills
// the run settings of a build (RunSettings) and sets its outcome.
//
// The model holds the dialog's controls as data and applies its rules, so a
// build gets the same settings whether the dialog is shown or not: the form
// only mirrors this state and forwards the user's clicks. Setting several
// boxes from code (showing the switches, loading a title, clearing the boxes)
// sets them all first and then applies the dependent-box rules once.
#pragma once
#include <array>
#include <string>
#include <vector>

// Reads a numeric field as the program's number conversion does: optional
// sign and decimal digits, 32-bit. Anything else throws platform::AppError
// with the conversion message of NotAnIntegerMessage.
int StrToIntChecked(const std::string& text);

// The title a title takes from its text: up to 100 bytes of `line` from
// byte `column` (counted from 1), in whole characters. A column inside a
// double-byte character starts after it.
std::string TitleFromColumn(const std::string& line, int column);

// TAB widths outside this range are brought into it.
inline constexpr int kMinTabWidth = 1, kMaxTabWidth = 20;

// The controls of TForm1 as data. Check boxes are numbered as in the form
// (index 1 to 15; index 0 unused).
struct InstallDialogState {
  std::vector<std::string> userItems;  // ComboBox1
  int userIndex = -1;
  std::string userText;
  bool userTyped = false;  // userText was typed into the box after userIndex was chosen
  std::vector<std::string> titleItems;  // ComboBox2
  int titleIndex = -1;
  std::string titleText;
  std::array<bool, 16> checked{};
  std::array<bool, 16> enabled{};
  std::string edit1 = "4";  // Edit1
  int upDown1 = 4;          // UpDown1
  bool edit1Enabled = false;
  std::string label2;       // date format
  bool label2Visible = false;
  bool button3Enabled = false;
  bool closed = false;
};

class InstallDialogModel {
 public:
  InstallDialogModel();

  InstallDialogState s;

  // The operations of the dialog. Those that read numeric fields throw
  // platform::AppError when a field holds no number.
  int PrepareInstallDialog();
  int AutoSelectTitle();
  void LoadTitleIntoRunSettings(int index);
  void LoadTitleIntoSwitchBoxes(int index);
  void ShowSwitchesInDialog();
  void UpdateSwitchEnabling();
  void ShowDateFormatLabel(bool on);
  void StoreInstallSwitches();
  void ClearSwitchBoxes();

  // Commands and events.
  void Button1Click();  // 全実行
  void Button2Click();  // 閉じる
  void Button3Click();  // 設定変更を保存
  void Button4Click();  // 整形のみ
  void Button5Click();  // ｲﾝｽﾄｰﾙのみ
  void ComboBox1Change();
  void ComboBox2Change();
  void FormActivate();
  // A user's click on check box n (its new state already in s.checked[n]).
  void CheckBoxClick(int n);
  void Edit1Change();

 private:
  void SetBoxes(const std::array<int, 16>& values);  // -1 keeps a box
  void AfterBoxesSet(bool dateBoxTouched);
  std::string TitleRecordAt(int index) const;
};
