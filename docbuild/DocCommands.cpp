/*
 * Connects one main window's commands to the document code. InstallDocumentListHooks registers a
 * form extension that makes a DocCommands as a child of the form. Its constructor makes the tree
 * list the active document list, builds the DocumentViewer, fills the list, file-command and main
 * hooks with lambdas that capture the viewer and the form, and binds the form's actions by name.
 * The destructor empties those hooks again, so that no lambda outlives the objects it captured.
 * The clipboard text is read at most once per command and is dropped when control returns to the
 * event loop or when the clipboard changes.
 */
#include "docbuild/DocCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "core/AppState.h"
#include "core/EditorView.h"
#include "core/MainForm.h"
#include "core/MainGlue.h"
#include "core/MainHooks.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/DocumentList.h"
#include "docbuild/DocumentViewer.h"
#include "docbuild/FileCommands.h"
#include "docbuild/PalmPreview.h"
#include "docbuild/PalmDeviceDialog.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"

namespace {
// The one current connection. The constructor sets it, and the destructor resets it only while it
// still points at that instance.
DocCommands*& Current() {
  static DocCommands* current = nullptr;
  return current;
}

// The menu state asks only whether the clipboard holds text.
bool ClipboardHoldsText() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  return mime && mime->hasText();
}
}  // namespace

DocCommands* MainDocCommands() { return Current(); }

void InstallDocumentListHooks() {
  // The object has the form as its QObject parent, so the form deletes it; nothing else holds the
  // pointer from new.
  AddMainFormExtension([](TMainForm& form) { new DocCommands(form); });
}

// A name with no action on the form is skipped without notice. The handler is captured by value
// and always runs through platform::RunGuarded.
void DocCommands::Connect(const char* name, std::function<void()> handler) {
  QAction* a = form_.Item(name);
  if (!a) return;
  connect(a, &QAction::triggered, this, [handler] { platform::RunGuarded(handler); });
}

// Within one command, the ClipboardHasText hook and the paste that follows it share one read. The
// zero-delay timer and dataChanged both clear the cache.
const QString& DocCommands::ClipboardText() {
  // Read once per command: kept until control returns or the clipboard changes.
  if (!clipboardRead_) {
    clipboard_ = QGuiApplication::clipboard()->text();
    clipboardRead_ = true;
    QTimer::singleShot(0, this, [this] { ForgetClipboard(); });
  }
  return clipboard_;
}

void DocCommands::ForgetClipboard() {
  clipboardRead_ = false;
  clipboard_.clear();
}

void DocCommands::PasteAtCaret() {
  const QString& text = ClipboardText();
  if (text.isEmpty()) return;
  EditorView* view = form_.RichEdit1View();
  // While the editor shows the document it tells whether the text is empty:
  // reading the document would take in the user's edit first, converting the
  // whole text, tenths of a second for each paste into a long document.
  const bool empty =
      view->ShowsDocument() ? form_.RichEdit1()->document()->isEmpty() : EditorText().empty();
  // An emptied editor takes the text through SetEditorText, and the caret is placed at the end
  // once the editor shows it.
  if (empty) {
    // Into an emptied editor: straight into the document, shown once.
    SetEditorText(ViewTextToEditor(text));
    view->PlaceCaretAtEndOnShow();
    return;
  }
  view->ShowDocument();
  // The text goes in at the caret and replaces any selection.
  form_.RichEdit1()->insertPlainText(text);
}

DocCommands::DocCommands(TMainForm& form) : QObject(&form), form_(form) {
  Current() = this;
  QPlainTextEdit* editor = form.RichEdit1();
  EditorView* view = form.RichEdit1View();
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ForgetClipboard(); });
  // The list is owned here, and SetDocList makes DocList() return it instead of the in-memory list
  // until the destructor resets it.
  list_ = std::make_unique<TreeDocList>(form.ListView1());
  SetDocList(list_.get());

  ViewerWidgets w;
  w.view = view;
  w.tree = form.TreeView1();
  w.panel = form.findChild<QWidget*>("Panel1");
  w.list = form.ListView1();
  w.last = form.findChild<QToolButton*>("SpeedButton10");
  w.next = form.findChild<QToolButton*>("SpeedButton11");
  w.previous = form.findChild<QToolButton*>("SpeedButton12");
  w.first = form.findChild<QToolButton*>("SpeedButton13");
  w.nextDoc = form.Item("SpeedButton14");
  w.previousDoc = form.Item("SpeedButton15");
  w.selectFont = [&form](const std::string& text) { form.SelectFontForText(text); };
  // The viewer is a child of this object and is deleted with it. The hooks below hold its raw
  // pointer, which is why the destructor clears them.
  viewer_ = new DocumentViewer(w, this);
  DocumentViewer* v = viewer_;

  DocListHooks& lh = ListHooks();
  lh.ClearView = [v] { v->ClearView(); };
  lh.JumpToIndexEntry = [v](int k) { v->JumpToIndexEntry(k); };

  FileCommandHooks& fh = FileHooks();
  fh.ClearView = [v] { v->ClearView(); };
  fh.ColourLinks = [v] { v->ColourLinks(); };
  fh.UpdateEditState = [&form] { form.UpdateEditState(); };
  fh.UpdateDocNavButtons = [v] { v->UpdateDocNavButtons(); };
  fh.SelectFontForText = [&form](const std::string& text) { form.SelectFontForText(text); };
  // Both checks must pass: a MIME text format that holds an empty string counts as no text.
  fh.ClipboardHasText = [this] { return ClipboardHoldsText() && !ClipboardText().isEmpty(); };
  fh.ClearClipboard = [this] {
    QGuiApplication::clipboard()->clear();
    ForgetClipboard();
  };
  fh.PasteAtCaret = [this] { PasteAtCaret(); };
  // The caret moves only while the document is shown.
  fh.CaretToStart = [editor, view] {
    // A text not shown yet is shown with the caret at its start.
    if (view->ShowsDocument()) editor->setTextCursor(QTextCursor(editor->document()));
  };
  fh.ClearIndexTree = [&form] { form.TreeView1()->clear(); };

  MainHooks& h = Hooks();
  h.RebuildDocList = [] { RebuildDocList(); };
  h.RefreshDocListIcons = [] { RefreshDocListIcons(); };
  // Only a selection is passed on; a row losing its selection is ignored.
  h.ListView1SelectItem = [v](int row, bool selected) {
    if (selected) v->SelectItemHook(row);
  };
  h.BuildIndexTree = [v](const std::string& firstLine) { v->BuildIndexTree(firstLine); };
  h.BuildRuleLines = [] { BuildRuleLines(); };

  // File menu and tool bar.
  for (const char* n : {"OpenItem", "OpenBtn"}) Connect(n, [] { OpenItemClick(); });
  const char* recentFiles[] = {"submenu011", "submenu021", "submenu031", "submenu041", "submenu051"};
  const char* recentFolders[] = {"sub111", "sub121", "sub131", "sub141", "sub151"};
  // Item k of each array opens recent entry k. For example, k = 1 binds "submenu011" to
  // OpenRecentFile(1) and "sub111" to OpenRecentFolder(1).
  for (int k = 1; k <= 5; ++k) {
    Connect(recentFiles[k - 1], [k] { OpenRecentFile(k); });
    Connect(recentFolders[k - 1], [k] { OpenRecentFolder(k); });
  }
  Connect("N14", [] { N14Click(); });
  for (const char* n : {"SaveItem", "SaveBtn"}) Connect(n, [] { SaveItemClick(); });
  Connect("Z1", [] { Z1Click(); });
  for (const char* n : {"D4", "N21"}) Connect(n, [] { D4Click(); });
  for (const char* n : {"K7", "K6"}) Connect(n, [] { K6Click(); });
  Connect("PalmP1", [&form] { ShowPalmDeviceDialog(&form); });

  // Edit menu, context menu and tool bar.
  // The commands that act on the editor itself show the document first.
  for (const char* n : {"Undo1", "Undo2"})
    Connect(n, [editor, view] {
      view->ShowDocument();
      editor->undo();
      ShowStatus("");
    });
  for (const char* n : {"Cut1", "Cut2", "SpeedButton3"})
    Connect(n, [editor, view, &form] {
      view->ShowDocument();
      editor->cut();
      form.UpdateEditState();
      ShowStatus("");
    });
  for (const char* n : {"Copy1", "Copy2", "SpeedButton2"})
    Connect(n, [editor, view, &form] {
      view->ShowDocument();
      editor->copy();
      form.UpdateEditState();
    });
  for (const char* n : {"P1", "P2", "SpeedButton4"}) Connect(n, [this] { P1Click(); });
  for (const char* n : {"SelectAll1", "SelectAll2"})
    Connect(n, [editor, view] {
      view->ShowDocument();
      editor->selectAll();
    });
  for (const char* n : {"D1", "D2"}) Connect(n, [this] { D1Click(); });
  for (const char* n : {"S1", "S2"}) Connect(n, [] { S1Click(); });
  for (const char* n : {"I1", "I2", "SpeedButton1"}) Connect(n, [] { SpeedButton1Click(); });
  for (const char* n : {"H1", "H2"}) Connect(n, [] { H1Click(); });
  for (const char* n : {"L2", "L1", "SpeedButton5"}) Connect(n, [] { L2Click(); });
  for (const char* n : {"SpeedButton7", "Q1", "K3"}) Connect(n, [] { SpeedButton7Click(); });
  // The edit state is updated before the preview. The preview gets the editor text in view form,
  // together with the editor's current font.
  for (const char* n : {"Palm1", "SpeedButton6", "K4"})
    Connect(n, [editor, &form] {
      form.UpdateEditState();
      K2Click(&form, EditorTextToView(EditorText()), editor->font());
    });
  // The Edit menu and the context menu both refresh their enabled and checked states just before
  // they open.
  if (auto* edit = form.findChild<QMenu*>("Edit1"))
    connect(edit, &QMenu::aboutToShow, this, [this] { platform::RunGuarded([this] { Edit1Click(); }); });
  if (QMenu* popup = form.PopupMenu1())
    connect(popup, &QMenu::aboutToShow, this, [this] { platform::RunGuarded([this] { Edit1Click(); }); });
  // Only unchecking acts here: it disables the index buttons.
  if (QAction* index = form.Item("QuarnIndexI1"))
    connect(index, &QAction::triggered, this, [v](bool on) {
      if (!on) v->DisableIndexButtons();
    });
  listView_ = form.ListView1();
  // The columns follow the list's inside: its viewport, which the list sets
  // after its own resize and again when its vertical scroll bar comes or
  // goes. (Measured at the list's resize, the inside was still the old one:
  // a list made narrower kept columns wider than itself and showed a
  // horizontal scroll bar it had no use for.)
  listView_->viewport()->installEventFilter(this);
}

// Each hook is reset, so that no lambda still holds this object, the viewer or the form after they
// are gone.
DocCommands::~DocCommands() {
  if (Current() == this) Current() = nullptr;
  SetDocList(nullptr);
  ListHooks() = DocListHooks{};
  FileHooks() = FileCommandHooks{};
  MainHooks& h = Hooks();
  h.RebuildDocList = nullptr;
  h.RefreshDocListIcons = nullptr;
  h.ListView1SelectItem = nullptr;
  h.BuildIndexTree = nullptr;
  h.BuildRuleLines = nullptr;
}

// The paste goes through the file hook, which the constructor pointed at this object's
// PasteAtCaret.
void DocCommands::P1Click() {
  CaptionReset();
  FileHooks().PasteAtCaret();
  ShowStatus("");
  form_.UpdateEditState();
}

void DocCommands::D1Click() {
  form_.RichEdit1View()->ShowDocument();
  // The time stamp text is converted with SjisToQ before it is inserted at the caret.
  form_.RichEdit1()->insertPlainText(platform::SjisToQ(DateTimeStamp(platform::Now())));
  ShowStatus("");
}

void DocCommands::Edit1Click() {
  // This checks the MIME data for text, not the cached text, so a clipboard holding an empty text
  // still enables the paste-like items.
  const bool clip = ClipboardHoldsText();
  for (const char* n : {"P1", "P2", "H1", "H2", "L2", "L1", "Q1", "K3"})
    if (QAction* a = form_.Item(n)) a->setEnabled(clip);
  form_.UpdateEditState();
  // A "1" only sets the check. Any other value leaves the item as it was.
  if (App().QuarnIndexCheck == "1")
    if (QAction* a = form_.Item("QuarnIndexI1")) a->setChecked(true);
  // Font names are captions of their own: an "&" in one is shown as it is.
  const QString name1 = platform::SjisToMenuText(form_.font1().name),
                name2 = platform::SjisToMenuText(form_.font2().name);
  const std::string f1 = FontSettingText(form_.font1()), f2 = FontSettingText(form_.font2());
  // When both fonts give the same setting text, only the font1 items are checked.
  const bool on1 = App().Font0 == f1, on2 = !on1 && App().Font0 == f2;
  for (const char* n : {"font11", "font12"})
    if (QAction* a = form_.Item(n)) {
      a->setText(name1);
      a->setChecked(on1);
    }
  for (const char* n : {"font21", "font22"})
    if (QAction* a = form_.Item(n)) {
      a->setText(name2);
      a->setChecked(on2);
    }
}

void DocCommands::FormResize() {
  QTreeWidget* list = listView_;
  if (!list) return;
  // With mode "0" or "2", a viewport 400 wide and column 1 at 200, column 0 is 15 and column 2 is
  // 400-15-200-25 = 160. In any other mode column 0 is 1.
  const auto [c0, c2] = DocListColumnWidths(list->viewport()->width(), list->columnWidth(1));
  list->setColumnWidth(0, c0);
  // A small or negative result is raised to 10.
  list->setColumnWidth(2, std::max(c2, 10));
}

bool DocCommands::eventFilter(QObject* watched, QEvent* event) {
  // Only resizes of the viewport reach FormResize. The QPointer check lets events that come while
  // the list is being destroyed pass through.
  if (listView_ && watched == listView_->viewport() && event->type() == QEvent::Resize)
    platform::RunGuarded([this] { FormResize(); });
  // The base result is returned, so the resize event is never consumed here.
  return QObject::eventFilter(watched, event);
}
