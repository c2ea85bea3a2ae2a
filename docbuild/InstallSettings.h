// The install settings of one build: the switches the pipeline reads beside
// the formatter's values in RunSettings, the dialog's outcome, and the model
// of the install settings dialog TForm1 ("ｲﾝｽﾄｰﾙ設定").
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

struct InstallSwitches {
  bool swJoinLines = false;         // CheckBox1
  bool swLeadBlanks = false;        // CheckBox3
  bool swBreakAtLeadBlank = false;  // CheckBox6
  bool swRemoveEmptyLines = false;  // CheckBox4
  bool swShortenRows = false;       // CheckBox2
  bool swDeleteWork = false;        // CheckBox5
  bool swAddDate = false;           // CheckBox7
  bool swCutOut = false;            // CheckBox8
  bool swDelete = false;            // CheckBox10
  bool swNoHeader = false;          // CheckBox13
  bool swIndex = false;             // CheckBox14
  bool swBlankAtLineEnd = false;    // CheckBox15
  bool titleByRegex = false;
  int dateStampPos = 0;             // 0 none, 1 title then date, 2 date then title
  int indexKind = -1;
  int titleLine = 0, titleColumn = 0;
  std::string deleteStart, deleteEnd;

  // The dialog's outcome: both 0 run everything, formatOnly 1 formats only,
  // installOnly 1 installs only, both 1 cancel.
  int formatOnly = 0;
  int installOnly = 0;

  // Set by the sources before a build.
  std::string nextDocTitle;      // one-shot document title
  std::string nextDocFileTitle;  // one-shot document title of a file
  int patrolTitleIdx = 0;        // title of the patrol and file-patrol modes
  std::string patrolTitleName;
  bool hasLinkPageSections = false;
};

InstallSwitches& Sw();
void ResetSw();

// Reads a numeric field as the program's number conversion does: optional
// sign and decimal digits, 32-bit. Anything else throws platform::AppError
// with the conversion message ("'x' is not a valid integer value").
int StrToIntChecked(const std::string& text);

// TAB widths outside this range are brought into it.
inline constexpr int kMinTabWidth = 1, kMaxTabWidth = 20;

// The controls of TForm1 as data. Check boxes are numbered as in the form
// (index 1 to 15; index 0 unused).
struct InstallDialogState {
  std::vector<std::string> userItems;  // ComboBox1
  int userIndex = -1;
  std::string userText;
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
