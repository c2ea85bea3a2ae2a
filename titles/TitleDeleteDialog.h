// TFormTitleDelete "ﾀｲﾄﾙ - 削除・順番変更": deletes titles, changes their
// order by dragging and copies, cuts and pastes whole title records. It works
// on a copy of SeikeiList (titles/TitleDeleteList.h) and writes it back when
// it closes, unless "ｷｬﾝｾﾙ(&C)" was pressed.
#pragma once
#include <QDialog>
#include <memory>
#include <vector>

#include "titles/TitleDeleteList.h"

namespace Ui {
class TFormTitleDelete;
}
class QMenu;
class QAction;

class TFormTitleDelete;

// 0 at creation; 1 after "ｷｬﾝｾﾙ(&C)".
extern unsigned char titleDeleteCancelled;
// The row a drag started from.
extern int dragSourceIndex;
// The first visible row, kept from one opening to the next.
extern int titleListTopIndex;
// The open instance (nullptr when none).
extern TFormTitleDelete* FormTitleDelete;

class TFormTitleDelete : public QDialog {
  Q_OBJECT
 public:
  explicit TFormTitleDelete(QWidget* owner = nullptr);
  ~TFormTitleDelete() override;

  void FormShow();
  void FormCloseQuery();
  void ListBox1StartDrag();
  bool ListBox1DragOver(const QObject* source) const;
  // row: the row under the mouse; -1 below the last row.
  void ListBox1DragDrop(int row);
  void Button1Click();  // delete (Delete1Click does the same)
  void Button2Click();  // cancel
  void Copy1Click();
  void N1Click();       // cut
  void Paste1Click();
  void RefillTitleListBox();

  TitleDeleteList titles;  // titleWorkList and titleClipList

  Ui::TFormTitleDelete* ui() const { return ui_.get(); }
  QMenu* PopupMenu1() const { return popupMenu1_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<bool> SelectedRows() const;
  int FirstVisibleRow() const;
  std::unique_ptr<Ui::TFormTitleDelete> ui_;
  QMenu* popupMenu1_ = nullptr;
  bool shown_ = false;
  bool closed_ = false;
  bool dragging_ = false;
};
