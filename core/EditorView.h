// The editor RichEdit1 as a view of the document (core/ViewHooks.h). A text
// set in the document is shown once control returns to the event loop (one
// refresh however many texts were set, none while a hold lives); an edit the
// user makes in the editor goes back into the document before it is read.
#pragma once
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>

class QPlainTextEdit;

class EditorView : public QObject {
  Q_OBJECT
 public:
  // Becomes the document's view until it goes.
  explicit EditorView(QPlainTextEdit* editor, QObject* parent = nullptr);
  ~EditorView() override;

  QPlainTextEdit* editor() const;
  // The editor shows the document's present text.
  bool ShowsDocument() const;
  // Shows the document now when the editor does not show it yet (not while
  // a hold lives). Commands that act on the editor itself call it first.
  void ShowDocument();
  // The next showing of the present text puts the caret at its end (a paste).
  void PlaceCaretAtEndOnShow();

 signals:
  // Around the editor taking a new text: before it (the text's decorations
  // are set up) and after it (scrolling, command states).
  void aboutToShow();
  void shown();

 private:
  void Schedule();
  bool TakeEdit(std::string& sjis);

  QPointer<QPlainTextEdit> editor_;
  std::uint64_t shown_ = 0;
  std::uint64_t caretAtEnd_ = 0;
  bool queued_ = false;
};
