// TForm8 "整形前文書": the unformatted text of the title chosen in the title
// dialog, with up to three link pages; a selection goes through its menus
// into the title dialog's search, cut-out and delete boxes.
#pragma once
#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TForm8;
}
class QMenu;
class QMenuBar;
class QAction;
class QStatusBar;
class TForm2;

class TForm8 : public QDialog {
  Q_OBJECT
 public:
  // target: the title dialog whose boxes the send commands fill (also the owner).
  explicit TForm8(QWidget* target = nullptr);
  ~TForm8() override;

  // Shows the title's page and link pages. A missing page sets the
  // caption (and titleStatus, when given) to "ファイルがありません。".
  void ShowTitle(const std::string& sjisTitle, QStatusBar* titleStatus);

  // Menu handlers.
  void Edit1Click();       // the "編集(&E)" menu opens
  void PopupMenu1Popup();  // the context menu opens
  void N6Click();   // search text 1, search range := line + 10
  void N7Click();   // search text 2, search range raised to line + 10
  void N1Click();   // cut-out start
  void N2Click();   // cut-out end
  void N4Click();   // delete start
  void N5Click();   // delete end
  void N11Click();  // link cut-out start
  void N12Click();  // link cut-out end
  void N13Click();  // link delete start
  void N14Click();  // link delete end
  void Open1Click();
  void Close1Click();
  void FormCloseQuery();

  Ui::TForm8* ui() const { return ui_.get(); }
  QMenuBar* MainMenu1() const { return mainMenu1_; }
  QMenu* Edit1() const { return edit1_; }
  QMenu* PopupMenu1() const { return popupMenu1_; }

 public:
  void reject() override;  // Esc: the same close path

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Send(const char* box);
  int SelectionEndLine() const;
  void EnableSendItems(bool popup);

  std::unique_ptr<Ui::TForm8> ui_;
  QWidget* target_;
  QMenuBar* mainMenu1_ = nullptr;
  QMenu* file_ = nullptr;
  QMenu* edit1_ = nullptr;
  QMenu* popupMenu1_ = nullptr;
  bool stored_ = false;
};

// The open viewer (nullptr when none).
extern TForm8* Form8;

// Button8Click of the title dialog (Button8, Button10, Button11): the viewer
// for the title chosen in its title box, shown modally and freed; nothing is
// shown when no title is chosen.
void OpenPreFormatViewer(QWidget& titleDialog);
