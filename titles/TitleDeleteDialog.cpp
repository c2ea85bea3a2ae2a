/*
 * Runs the title delete and reorder dialog over a working copy of the title list. The first
 * showing copies SeikeiList into titles. Each menu command, button or drop edits that copy through
 * TitleDeleteList and then refills the list box. Closing writes the copy back unless cancel was
 * pressed. Drag and drop is handled by an event filter on the list's viewport, not by the view,
 * and titleListTopIndex carries the first visible row from before an edit to the refill after it.
 */
#include "titles/TitleDeleteDialog.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "core/AppState.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "ui_TitleDeleteDialog.h"

unsigned char titleDeleteCancelled = 0;
int dragSourceIndex = 0;
int titleListTopIndex = 0;
TFormTitleDelete* FormTitleDelete = nullptr;

TFormTitleDelete::TFormTitleDelete(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TFormTitleDelete>()) {
  ui_->setupUi(this);
  FormTitleDelete = this;
  // Reset on each creation, so a cancel in an earlier opening does not keep this one from storing.
  titleDeleteCancelled = 0;
  auto guarded = [this](void (TFormTitleDelete::*fn)()) {
    return [this, fn] { platform::RunGuarded([this, fn] { (this->*fn)(); }); };
  };

  popupMenu1_ = new QMenu(this);
  popupMenu1_->setObjectName("PopupMenu1");
  const struct {
    const char* name;
    const char* text;
    void (TFormTitleDelete::*handler)();
  } items[] = {{"Copy1", "ｺﾋﾟｰ(&C)", &TFormTitleDelete::Copy1Click},
               {"N1", "切り取り(&T)", &TFormTitleDelete::N1Click},
               {"Paste1", "貼り付け(&P)", &TFormTitleDelete::Paste1Click},
               {"Delete1", "削除(&D)", &TFormTitleDelete::Button1Click}};
  for (const auto& item : items) {
    QAction* action = popupMenu1_->addAction(QString::fromUtf8(item.text));
    action->setObjectName(item.name);
    connect(action, &QAction::triggered, this, guarded(item.handler));
  }
  connect(ui_->ListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { popupMenu1_->popup(ui_->ListBox1->viewport()->mapToGlobal(pos)); });
  connect(ui_->Button1, &QPushButton::clicked, this, guarded(&TFormTitleDelete::Button1Click));
  connect(ui_->Button2, &QPushButton::clicked, this, guarded(&TFormTitleDelete::Button2Click));
  ui_->ListBox1->viewport()->installEventFilter(this);
}

TFormTitleDelete::~TFormTitleDelete() {
  if (FormTitleDelete == this) FormTitleDelete = nullptr;
}

void TFormTitleDelete::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only the first show loads the list; a later show keeps the edits made so far.
  if (shown_) return;
  shown_ = true;
  platform::RunGuarded([this] { FormShow(); });
}

void TFormTitleDelete::FormShow() {
  titles.titleWorkList = App().SeikeiList;
  RefillTitleListBox();
}

void TFormTitleDelete::RefillTitleListBox() {
  QListWidget* list = ui_->ListBox1;
  list->clear();
  for (const std::string& name : titles.Names()) list->addItem(platform::SjisToQ(name));
  // A kept top row that no longer exists, for example after deletions shrank the list, is ignored.
  if (list->count() > titleListTopIndex && titleListTopIndex >= 0)
    list->scrollToItem(list->item(titleListTopIndex), QAbstractItemView::PositionAtTop);
}

std::vector<bool> TFormTitleDelete::SelectedRows() const {
  const QListWidget* list = ui_->ListBox1;
  std::vector<bool> selected(static_cast<std::size_t>(list->count()), false);
  for (int r = 0; r < list->count(); ++r) selected[static_cast<std::size_t>(r)] = list->item(r)->isSelected();
  return selected;
}

int TFormTitleDelete::FirstVisibleRow() const {
  const QListWidget* list = ui_->ListBox1;
  if (list->count() == 0) return 0;
  // The item under the viewport's top-left corner is the first visible row; 0 when that point
  // holds no item.
  const QModelIndex top = list->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : 0;
}

void TFormTitleDelete::Button1Click() {
  const std::vector<bool> selected = SelectedRows();
  bool any = false;
  for (bool s : selected) any = any || s;
  if (!any) return;
  // The top row is read before the delete so that the refill scrolls back to where the user was.
  titleListTopIndex = FirstVisibleRow();
  titles.DeleteSelected(selected);
  RefillTitleListBox();
}

void TFormTitleDelete::Copy1Click() {
  titles.CopySelected(SelectedRows());
  titleListTopIndex = FirstVisibleRow();
}

void TFormTitleDelete::N1Click() {
  titles.CutSelected(SelectedRows());
  titleListTopIndex = FirstVisibleRow();
  RefillTitleListBox();
}

void TFormTitleDelete::Paste1Click() {
  titleListTopIndex = FirstVisibleRow();
  titles.PasteAtSelected(SelectedRows());
  RefillTitleListBox();
}

void TFormTitleDelete::ListBox1StartDrag() { dragSourceIndex = ui_->ListBox1->currentRow(); }

bool TFormTitleDelete::ListBox1DragOver(const QObject* source) const {
  // Row 0 is the fixed first title, so a drag from it is refused; a drag from a widget that is not
  // a list is refused too.
  return dragSourceIndex != 0 && qobject_cast<const QListWidget*>(source) != nullptr;
}

void TFormTitleDelete::ListBox1DragDrop(int row) {
  if (dragSourceIndex <= 0) return;
  titleListTopIndex = FirstVisibleRow();
  const int count = static_cast<int>(titles.titleWorkList.Count());
  // A drop below the last row (-1) goes to the last index and one on row 0 goes to row 1; with 5
  // records, a drop under the list gives target 4.
  int target = row < 0 || row >= count ? count - 1 : row;
  if (target == 0) target = 1;
  if (!titles.Move(dragSourceIndex, target)) return;
  RefillTitleListBox();
  // After the refill the moved record sits at target, so it is made current there.
  if (QListWidgetItem* item = ui_->ListBox1->item(target)) {
    ui_->ListBox1->setCurrentItem(item);
  }
}

bool TFormTitleDelete::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ui_->ListBox1->viewport()) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* e = static_cast<QDragEnterEvent*>(event);
      // The first DragEnter from the list itself stands for the start of the drag and records the
      // source row; dragging_ stops later enters from recording it again until the drag leaves or
      // drops.
      if (!dragging_ && e->source() == ui_->ListBox1) {
        dragging_ = true;
        ListBox1StartDrag();
      }
      if (ListBox1DragOver(e->source()))
        e->acceptProposedAction();
      else
        e->ignore();
      // Returning true keeps the list view's own drag handling from running.
      return true;
    }
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (ListBox1DragOver(e->source()))
        e->acceptProposedAction();
      else
        e->ignore();
      return true;
    }
    case QEvent::DragLeave:
      dragging_ = false;
      return true;
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      dragging_ = false;
      if (!ListBox1DragOver(e->source())) {
        e->ignore();
        return true;
      }
      const QModelIndex index = ui_->ListBox1->indexAt(e->position().toPoint());
      // The view itself must not move or remove rows: the list is refilled.
      e->setDropAction(Qt::CopyAction);
      e->accept();
      // The row comes from the drop position; a drop past the last item passes -1.
      platform::RunGuarded([this, row = index.isValid() ? index.row() : -1] { ListBox1DragDrop(row); });
      return true;
    }
    default:
      return QDialog::eventFilter(watched, event);
  }
}

void TFormTitleDelete::Button2Click() {
  titleDeleteCancelled = 1;
  close();
}

void TFormTitleDelete::FormCloseQuery() {
  // A dialog that never showed the list has no working copy to store.
  if (shown_ && !titleDeleteCancelled) App().SeikeiList = titles.titleWorkList;
}

void TFormTitleDelete::done(int r) {
  // closed_ makes the close query run once even when done is reached again.
  if (!closed_) {
    closed_ = true;
    platform::RunGuarded([this] { FormCloseQuery(); });
  }
  QDialog::done(r);
}
