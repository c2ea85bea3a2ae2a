/*
 * Wires the main window to the title dialog openers. ConnectTitleDialogMenus fills the shared
 * dialog hooks with lambdas that hold the form by reference, so the form must outlive every call
 * made through them. It then connects the title and settings menu items to their openers. The
 * document list reaches the same edit path three ways, the T6 item, a double click and Enter, each
 * through ListView1DblClick under RunGuarded.
 */
#include "titles/TitleMenus.h"

#include <QAction>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>

#include "core/MainForm.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "titles/TitleDialogOpeners.h"

namespace {

// The document name of the selected document-list row (its second sub-item),
// empty when no row is selected.
std::string SelectedDocumentName(QTreeWidget* list) {
  QTreeWidgetItem* item = list ? list->currentItem() : nullptr;
  if (!item || !item->isSelected()) return {};
  // Raw bytes stored under UserRole in column 2 are returned unchanged; only without them is the
  // shown text converted by QToSjis.
  const QVariant raw = item->data(2, Qt::UserRole);
  if (raw.isValid()) return raw.toByteArray().toStdString();
  return platform::QToSjis(item->text(2));
}

// A double click, Enter or "ﾀｲﾄﾙ編集(&T)..." on the document list edits the
// title of the selected row; with no row selected nothing happens.
void ListView1DblClick(TMainForm& form) {
  if (!form.ListView1() || form.ListView1()->selectedItems().isEmpty()) return;
  OpenTitleDialogForDocument(SelectedDocumentName(form.ListView1()));
}

class ListEnterFilter : public QObject {
 public:
  ListEnterFilter(TMainForm& form) : QObject(&form), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        platform::RunGuarded([this] { ListView1DblClick(form_); });
        // Returning true consumes the Enter key, so the list does not also handle it.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TMainForm& form_;
};

}  // namespace

void ConnectTitleDialogMenus(TMainForm& form) {
  Form2Hooks& h = TitleDialogHooks();
  h.ownerWindow = [&form] { return static_cast<QWidget*>(&form); };
  h.startScheduleTimer = [&form] { form.Timer3()->start(); };
  h.applyTransferOptions = [&form] {
    form.ApplyPocketPcOption();
    form.ApplyIpodPdfOptions();
  };
  h.fontChanged = [&form](int) { form.ApplyFonts(); };
  h.showHelp = [&form](int context, QWidget* owner) { form.ShowHtmlHelp(owner, context); };

  // Items that Item(name) does not return are skipped; the form is the connection context, so the
  // connections end when it is destroyed.
  auto connectItem = [&form](const char* name, auto opener) {
    if (QAction* item = form.Item(name))
      QObject::connect(item, &QAction::triggered, &form, [opener] { platform::RunGuarded(opener); });
  };
  connectItem("S4", [] { OpenNewTitleDialog(); });   // S4Click
  connectItem("H3", [] { OpenEditTitleDialog(); });  // H3Click
  // The settings menu, each item one page of the common settings.
  const std::pair<const char*, int> pages[] = {{"N27", 5},     {"T1", 1},       {"File2", 2},
                                               {"T7", 12},     {"G1", 8},       {"PDFD1", 11},
                                               {"M6", 3},      {"INCM1", 6},    {"folomyF1", 7},
                                               {"mixiM1", 10}, {"RSSR1", 9}};
  // page is copied into its own capture because a structured binding cannot be captured directly
  // before C++20; T7, for example, opens page 12.
  for (auto [name, page] : pages) connectItem(name, [page = page] { ShowCommonSettings(page); });

  connectItem("T6", [&form] { ListView1DblClick(form); });
  if (QTreeWidget* list = form.ListView1()) {
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, &form,
                     [&form] { platform::RunGuarded([&form] { ListView1DblClick(form); }); });
    // The filter is parented to the form, which deletes it.
    list->installEventFilter(new ListEnterFilter(form));
  }
}
