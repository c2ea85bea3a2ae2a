// Connects the document list, the viewer, the File and Edit commands, the
// Palm device dialog and the preview to the main window's controls and hooks.
#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QTreeWidget;
class TMainForm;
class DocumentViewer;
class TreeDocList;

// Registers the connection with the main window; called once at program start.
void InstallDocumentListHooks();

// The connection for one main window (a child of it).
class DocCommands : public QObject {
  Q_OBJECT
 public:
  explicit DocCommands(TMainForm& form);
  ~DocCommands() override;
  DocumentViewer& viewer() { return *viewer_; }

  void Edit1Click();
  void D1Click();
  void P1Click();
  void FormResize();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Connect(const char* name, std::function<void()> handler);
  // The clipboard's text, read at most once per command.
  const QString& ClipboardText();
  void ForgetClipboard();
  // Pastes the clipboard's text at the caret; into an emptied editor it goes
  // into the document in one step.
  void PasteAtCaret();
  TMainForm& form_;
  // The watched list, held apart from the window: while the window is
  // destroyed the filter still sees its events, and the window is no longer
  // a TMainForm to ask.
  QPointer<QTreeWidget> listView_;
  QString clipboard_;
  bool clipboardRead_ = false;
  std::unique_ptr<TreeDocList> list_;
  DocumentViewer* viewer_ = nullptr;
};

// The main window's connection (nullptr while there is none).
DocCommands* MainDocCommands();
