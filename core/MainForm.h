// The main window: editor, index tree, document list, debug log view, status
// bar, tool bar and menus. It maps its controls onto the start-up, the
// shut-down and the small rules of core/MainGlue.h; the settings and lists
// live in App().
#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Settings.h"

class EditorView;
class QAction;
class QMenu;
class QTreeWidget;
class QPlainTextEdit;
class QStatusBar;
class QTimer;
class QToolBar;
namespace Ui {
class TMainForm;
}

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // args: the program's arguments (args[0] the program); only args[1] is read.
  explicit TMainForm(std::vector<std::string> args, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Life cycle.
  void FormCreate();
  void FormShow();        // the start-up; runs once, at the first show
  void FormCloseQuery();  // the shut-down; the close is never refused
  void FormDestroy();

  // Glue.
  void DisplayHint(const QString& hint);
  void ApplyFonts();
  void UpdateEditState();
  void RichEdit1Change();
  void RichEdit1SelectionChange();
  void ApplyDeviceMode();
  void File1Click();
  void SelectFontForText(const std::string& sjis);
  const FontSetting& PickFontByCharset(int charset);
  void font11Click();
  void font21Click();
  void Help2Click();
  void ShowHtmlHelp(QWidget* owner, int topic);
  void PalmDeskTopP1Click();
  void T3Click();
  void Exit1Click();
  void About1Click();
  void ApplyPocketPcOption();
  void ApplyIpodPdfOptions();
  void Timer3Timer();
  void ShowIndexPanel(bool show);

  // Controls, by their designer names.
  QPlainTextEdit* RichEdit1() const;
  // RichEdit1 as the view of the document (core/ViewHooks.h).
  EditorView* RichEdit1View() const { return editorView_; }
  QTreeWidget* ListView1() const;
  QTreeWidget* TreeView1() const;
  QPlainTextEdit* Memo1() const;
  QStatusBar* StatusBar() const;
  QToolBar* ToolBar1() const;
  QTimer* Timer3() const { return timer3_; }
  QMenu* PopupMenu1() const { return popupMenu1_; }
  QMenu* PopupMenu2() const { return popupMenu2_; }
  // A menu item, sub-menu or tool-bar button by designer name (its QAction;
  // for a sub-menu, its menuAction()); nullptr when there is none.
  QAction* Item(const QString& name) const;

  const FontSetting& font0() const { return font0_; }
  const FontSetting& font1() const { return font1_; }
  const FontSetting& font2() const { return font2_; }

  bool startupDone() const { return startupDone_; }

  // The recent-file and recent-folder items keep their path (on-disk form of
  // the list entry, CP932) in QAction::data(); the caption shows it.

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  // Files dragged from outside the program: only local files are taken; a
  // drag started inside the program is refused.
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void PlaceFrameOnceFramed(int left, int top);
  QPoint FrameTopLeft() const;
  void ConnectSinks();
  void BuildPopupMenus();
  void ApplyFontTo(const FontSetting& f, bool teal);
  void StoreGeometry();
  void RequestClose();
  QString StatusBarText(const std::string& sjis);
  void ShowStatusNow(const std::string& text);
  void IndexItems() const;

  Ui::TMainForm* ui_;
  std::vector<std::string> args_;
  QTimer* timer3_ = nullptr;
  EditorView* editorView_ = nullptr;
  QElapsedTimer statusPainted_;
  // When the bar last took a text; the timer that shows the last passing
  // text held back.
  QElapsedTimer statusShown_;
  QTimer* statusLater_ = nullptr;
  // Looked up by a part of a text, without a copy of it.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, QString, TextHash, std::equal_to<>> statusTexts_;
  // Item()'s answers by name: the window's commands are looked up by name
  // at start-up and at every change of the editor or the list, and a search
  // of the window's hundreds of objects for each took longer than the rest.
  mutable QHash<QString, QPointer<QAction>> items_;
  mutable QHash<QString, QPointer<QMenu>> menus_;
  mutable bool itemsIndexed_ = false;
  QMenu* popupMenu1_ = nullptr;
  QMenu* popupMenu2_ = nullptr;
  FontSetting font0_, font1_, font2_;
  bool started_ = false;
  bool inStartup_ = false;
  bool startupDone_ = false;
  bool closePending_ = false;
  bool shutDown_ = false;

};

// The one main window (nullptr while none exists).
extern TMainForm* MainForm;

// Lets a subsystem above core connect its handlers to the main window's
// commands: every function added runs at the end of FormCreate.
void AddMainFormExtension(std::function<void(TMainForm&)> extension);

// The local files (on-disk paths) a drag carries that the main window takes:
// none for a drag started inside the program (it has a source), one that
// carries no local file, or one made while a patrol runs or while long work
// waits between two documents (an install started in that gap would take the
// title and the settings the work has set up for its next document).
class QMimeData;
std::vector<std::string> DroppedLocalFiles(const QObject* source, const QMimeData* mime);

// Maps the Japanese default font names to the installed IPA fonts.
void InstallFontSubstitutes();
