// The editor RichEdit1 as a view of the document (core/ViewHooks.h). A text
// set in the document is shown once control returns to the event loop (one
// refresh however many texts were set, none while a hold lives); an edit the
// user makes in the editor goes back into the document before it is read.
// A long text is shown from its start at once and taken in to its end over
// the next turns of the event loop, the editor read-only meanwhile; a command
// that acts on the editor (ShowDocument), and any key, click or context menu
// of the user in it, has it take in the rest first. A line wider than the
// editor can place (megabytes without a line break) is shown cut, with a note
// of what is left out, and the editor takes no edit while it shows that text.
#pragma once
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class QPlainTextEdit;

class EditorView : public QObject {
  Q_OBJECT
 public:
  // Becomes the document's view until it goes.
  explicit EditorView(QPlainTextEdit* editor, QObject* parent = nullptr);
  ~EditorView() override;

  QPlainTextEdit* editor() const;
  // The editor shows the document's present text, all of it.
  bool ShowsDocument() const;
  // Shows the document now, all of it, when the editor does not show it yet
  // (not while a hold lives). Commands that act on the editor itself call it
  // first.
  void ShowDocument();
  // The next showing of the present text puts the caret at its end (a paste).
  void PlaceCaretAtEndOnShow();
  // The editor shows the start of the present text and takes in the rest
  // over the next turns of the event loop.
  bool Filling() const;

 signals:
  // Around the editor taking a new text: before it (the text's decorations
  // are set up) and after it (scrolling, command states).
  void aboutToShow();
  void shown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Schedule();
  // The showing once control returns: the start of the text at once, a long
  // text's rest filled in over the next turns.
  void Refresh();
  bool TakeEdit(std::string& sjis);
  // While a text is filled in: queues taking in its next part, or takes in
  // all the rest now (whole).
  void FillStep(bool whole);
  void FillPart();
  // Takes in the document's text up to byte end; the showing ends with its
  // last part.
  void FillUpTo(std::size_t end);
  void FinishShowing();
  // The view's form of a part of the document's text, its too wide lines cut.
  QString ShownPart(std::string_view sjis);

  QPointer<QPlainTextEdit> editor_;
  std::uint64_t shown_ = 0;
  std::uint64_t caretAtEnd_ = 0;
  bool queued_ = false;
  // While a long text is filled in: the editor has still to take in the
  // document's text from byte fillAt_ (the start of a line end) on.
  bool filling_ = false;
  std::size_t fillAt_ = 0;
  bool fillQueued_ = false;
  bool wasReadOnly_ = false;
  // The text shown has a line cut: the editor is read-only until the next
  // text, which gets back cutWasReadOnly_.
  bool cut_ = false;
  bool cutWasReadOnly_ = false;
};
