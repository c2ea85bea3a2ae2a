// TFormTemplate "ﾃﾝﾌﾟﾚｰﾄ": lists the templates of one template file and
// registers the chosen ones as titles (logic in titles/TemplateRegistration.h).
#pragma once
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "titles/TemplateRegistration.h"

namespace Ui {
class TFormTemplate;
}

class TFormTemplate;
class QIcon;

// The pictures of the kind image list shared by the title lists: a coloured
// square with a letter per kind, positions 0 to 8 (an empty icon outside).
QIcon TitleKindIcon(int index);

// Full on-disk path of the template file to show; set by the opener.
extern std::string templateFileName;
// The open instance (nullptr when none).
extern TFormTemplate* FormTemplate;

class TFormTemplate : public QDialog {
  Q_OBJECT
 public:
  explicit TFormTemplate(QWidget* owner = nullptr);
  ~TFormTemplate() override;

  void FormCreate();
  void FormShow();
  void FormDestroy();
  void ComboBox1Change(int index);
  void ListView1SelectItem();
  void Button1Click();
  void Button3Click();

  void ListTemplateFiles();
  void LoadTemplateFile(const std::string& path);
  void FillTemplateListView();
  // Asks for the account when the template of row asks for one.
  bool FillTemplateAccount(int row, const std::string& name);

  std::vector<std::string> templateFileList;  // full paths, sorted
  TemplateList templates;                      // lines and per-row name, URL, date

  Ui::TFormTemplate* ui() const { return ui_.get(); }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // The account question: the account dialog over this dialog.
  AccountAsk AccountDialog();

  std::unique_ptr<Ui::TFormTemplate> ui_;
  bool shown_ = false;
};
