// The settings and title dialog: six pages edit one title record, thirteen
// the common settings. Every opening creates it afresh from resources/TitleDialog.ui
// (see titles/TitleDialogOpeners.h for the openers).
#pragma once
#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "platform/StringList.h"
#include "titles/TitleRecord.h"

namespace Ui {
class TForm2;
}

// True when documentName is the name of a document that the title record made
// with its date stamp (the title's file-name form and a stamp of its format).
bool IsStampedDocumentOf(const std::string& documentName, const std::string& record);

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QWidget;

struct FontSetting;
class QFont;
// The font the font dialog opens on: the stored font as it is shown, so a
// stored name without a font of its own ("ＭＳ ゴシック") opens on the font
// that stands for it rather than on the dialog's first family.
QFont FontDialogStartFont(const FontSetting& f);

// The dialog's mode: 1 new title, 2 edit a title chosen in the title box,
// 4 common settings, 6 edit the title of a document-list row (becomes 2).
extern int titleDialogMode;
// Name of the title chosen in the title box.
extern std::string chosenTitleName;
// Name of a title to choose as soon as the dialog is shown.
extern std::string selItemTextForm4;
// Set by "ｷｬﾝｾﾙ(&C)" so that closing stores nothing.
extern unsigned char titleCancel, settingsCancel;
// Document name of the document-list row the dialog was opened on (mode 6).
extern std::string docListTitleName;

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  Ui::TForm2* ui;
  platform::StringList dialogTitleList;  // the dialog's copy of SeikeiList

  // ---- loading and registering titles ----
  void FormShow();
  void LoadTitleIntoDialog(const std::string& record);
  // "登録(&E)"; false when the shown title cannot be stored as it is (the
  // user has been told and the box in question is shown).
  bool Button1Click();
  void Button2Click();   // "ｷｬﾝｾﾙ(&C)"
  void Button4Click();   // "閉じる(&X)"
  void Button5Click();   // "ﾍﾙﾌﾟ(&H)"
  static std::string DeleteTabCrLf(const std::string& text);
  // The record the registration would store now (field 57 left empty).
  TitleRecord RecordFromControls();
  // True when the tag-rule file of name belongs to another title of the list
  // and rows holds no rule: the registration then leaves the file alone.
  bool RulesOfAnotherTitle(const std::string& name, int selected, const std::vector<TagRule>& rows) const;

  // ---- title choice ----
  void ComboBox2Change();
  void ComboBox2DropDown();
  void SelectTitleByName(const std::string& name);

  // ---- dependent-control rules of the title pages ----
  void EnableTitleControls(bool flag);
  void EnableCutOutControls(bool flag);
  void EnableIndexKeywordControls(bool flag);
  void EnableAutoSelectControls(bool flag);
  void ShowTabsForFileKind(bool isFile);
  void EnableTabsForKind();
  void Edit1Change();
  void CheckBox35Click();
  void UpdateTitleByLineControls();
  void UpdateFormatSwitchControls();
  void CheckBox7Click();
  void Edit17Change();
  void PageControl1Change();
  void RadioGroup2Click();
  void RadioGroup3Click();
  void UpdateLinkScopeControls();
  void UpdateFileHtmlControls();
  void RadioGroup15Click();
  void RadioButton11Click();
  void CheckBox24Click();
  void Edit50Change();

  // ---- dependent-control rules of the common pages ----
  void CheckBox20Click();
  void CheckBox57Click();
  void RadioButton1Click();
  void RadioButton3Click();
  void CheckBox56Click();
  void RadioButton19Click();
  void CheckBox39Click();
  void CheckBox40Click();
  void CheckBox62Click();
  void CheckBox63Click();
  void CheckBox64Click();
  void CheckBox73Click();
  void CheckBox88Click();
  void CheckBox74Click();
  void RadioGroup13Click();
  void RadioGroup14Click();
  void CheckBox70Click();
  void CheckBox89Click();
  void CheckBox67Click();
  void CheckBox68Click();
  void CheckBox69Click();

  // ---- buttons ----
  void BrowseFolder(QLineEdit* box);
  void Button12Click();
  void FontButtonClick(int slot);  // Button3 (1), Button6 (2)
  void Button8Click();

  // ---- common pages ----
  void ShowCommonValues();  // fills the common pages from the settings fields
  // Stores the common pages into the settings fields; false (nothing stored,
  // the message shown) when the rule length is not an integer.
  bool StoreCommonSettings();
  void FormCloseQuery(bool& canClose);

  // Radio groups: the group's item index (-1 when none is checked) and its
  // setter, which runs the group's rule when the index changes.
  int ItemIndex(QGroupBox* group) const;
  void SetItemIndex(QGroupBox* group, int index);
  // Grid rows 1 to 50 as the record and the tag-rule file know them.
  static QString Cell(QTableWidget* grid, int row, int col);
  static void SetCell(QTableWidget* grid, int row, int col, const QString& text);

  bool IsTitlePage(QWidget* page) const;
  bool IsCommonPage(QWidget* page) const;
  void SetTabShown(QWidget* page, bool shown);
  void KeepShownPageCurrent();
  bool TabShown(QWidget* page) const;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WireRules();
  void SetNumber(QLineEdit* edit, QSpinBox* updown, const std::string& field, int emptyValue);
  void DateFilterRule(QAbstractButton* since, QAbstractButton* hours, QWidget* edit,
                      QWidget* updown, QWidget* hoursLabel, QWidget* sinceLabel);
  void CoupleTransfer(QAbstractButton* transfer, QAbstractButton* copy, QLineEdit* folder);
  bool CurrentKind(std::string& code, std::string& name) const;
  bool BoxTextsStorable(bool file);

  std::map<QGroupBox*, QButtonGroup*> radioGroups_;
  std::string unknownKindCode_;  // kind code of the loaded record that has no kind row
  // The record the controls gave right after the chosen title was loaded:
  // the same record from them later means the user changed nothing.
  std::string loadedShown_;
  // The row of the title box whose title the controls show; -1 for none.
  int loadedRow_ = -1;
  // The tag-rule file of the title shown when it is there but could not be
  // read: the grid does not show its rules, so it is not written over.
  std::string unreadableRulesFile_;
  bool closing_ = false;
};

// The one dialog instance while an opener shows it.
extern TForm2* Form2;
