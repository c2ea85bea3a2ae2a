#include "core/EditorView.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <new>

#include "core/ViewHooks.h"
#include "platform/Dialogs.h"
#include "platform/Heap.h"
#include "platform/LongLineLayout.h"

namespace {
EditorView*& Current() {
  static EditorView* current = nullptr;
  return current;
}

// What the editor takes in at once, in bytes of the document: a text up to
// kFirstPart whole; of a longer text, which is filled in, the lines a screen
// shows at most (within kFirstPart) at once and then parts of kNextPart.
constexpr std::size_t kFirstPart = 64 * 1024;
constexpr std::size_t kNextPart = 512 * 1024;

// The end of the part of the document's text that starts at from (the start
// of a line) and holds at least size bytes: the line end that follows (the
// next part starts with its CR LF), or the text's end.
std::size_t PartEnd(std::string_view text, std::size_t from, std::size_t size) {
  if (text.size() - from <= size) return text.size();
  // A CR is never the second byte of a pair: the bytes are searched.
  const std::size_t eol = text.find("\r\n", from + size);
  return eol == std::string_view::npos ? text.size() : eol;
}

// The end of the first part of a long text: its first `lines` lines (the
// line end after them starts the next part), within kFirstPart bytes.
std::size_t FirstPartEnd(std::string_view text, std::size_t lines) {
  const std::size_t most = PartEnd(text, 0, kFirstPart);
  std::size_t at = 0;
  for (std::size_t n = 1;; ++n) {
    at = text.find("\r\n", at);
    if (at == std::string_view::npos || at >= most) return most;
    if (n >= lines) return at;
    at += 2;
  }
}

// The most lines the editor can show at once: as many as fit the height of
// the screens, and at least as many as fit the editor.
std::size_t ScreenLines(const QPlainTextEdit& editor) {
  int height = editor.viewport()->height();
  if (const QScreen* screen = editor.screen()) height = std::max(height, screen->virtualSize().height());
  const int spacing = std::max(1, editor.fontMetrics().lineSpacing());
  return static_cast<std::size_t>(height / spacing) + 2;
}

}  // namespace

EditorView::EditorView(QPlainTextEdit* editor, QObject* parent)
    : QObject(parent), editor_(editor), shown_(EditorRevision() - 1) {
  Current() = this;
  EditorSinks sinks;
  sinks.changed = [this] { Schedule(); };
  sinks.takeEdit = [this](std::string& sjis) { return TakeEdit(sjis); };
  SetEditorSinks(std::move(sinks));
  // The user's keys and clicks act on the whole text: a text still being
  // filled in is taken in to its end before the editor sees them.
  if (editor_) {
    editor_->installEventFilter(this);
    editor_->viewport()->installEventFilter(this);
  }
  Schedule();
}

bool EditorView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
      if (Filling()) platform::RunGuarded([this] { FillStep(true); });
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

EditorView::~EditorView() {
  if (Current() != this) return;
  Current() = nullptr;
  SetEditorSinks({});
}

QPlainTextEdit* EditorView::editor() const { return editor_; }

bool EditorView::ShowsDocument() const { return editor_ && shown_ == EditorRevision() && !filling_; }

bool EditorView::Filling() const { return editor_ && filling_ && shown_ == EditorRevision(); }

void EditorView::Schedule() {
  // A text being filled in is finished by its own queued parts.
  if (queued_ || ShowsDocument() || Filling()) return;
  queued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        queued_ = false;
        platform::RunGuarded([this] { Refresh(); });
      },
      Qt::QueuedConnection);
}

void EditorView::ShowDocument() {
  if (!editor_ || EditorViewHeld() || ShowsDocument()) return;
  // A command acts on the whole text: what is not taken in yet goes in now.
  if (!Filling()) Refresh();
  FillStep(true);
}

void EditorView::Refresh() {
  if (!editor_ || EditorViewHeld() || ShowsDocument() || Filling()) return;
  if (filling_) {  // the filling of an older text
    filling_ = false;
    editor_->setReadOnly(wasReadOnly_);
  }
  if (cut_) {  // an older text had a line cut
    cut_ = false;
    editor_->setReadOnly(cutWasReadOnly_);
  }
  shown_ = EditorRevision();
  // The editor's own change signals would run the command states once per
  // line the decorations touch: they are run once, after the showing.
  const QSignalBlocker quiet(editor_.data());
  // The old text goes first, so that taking off what decorated it is cheap.
  editor_->clear();
  emit aboutToShow();
  // Only the start is turned into the editor's form now; each further part
  // is, from the document, when the editor takes it in. A text filled in
  // shows its first lines until the rest is in (no decorations, its start at
  // the top): the lines a screen can show are all the first part needs.
  const std::string_view text = EditorBufferText();
  const std::size_t cut = text.size() <= kFirstPart ? text.size() : FirstPartEnd(text, ScreenLines(*editor_));
  editor_->setPlainText(ShownPart(text.substr(0, cut)));
  if (cut == text.size()) {
    FinishShowing();
    return;
  }
  // The start at once; the rest part by part, with the event loop turning
  // between the parts. No edit meanwhile: the text is not whole yet.
  editor_->document()->setModified(false);
  // The editor's document takes about ten times the text's bytes.
  platform::PrepareHeap(10 * (text.size() - cut));
  filling_ = true;
  fillAt_ = cut;
  wasReadOnly_ = editor_->isReadOnly();
  editor_->setReadOnly(true);
  FillStep(false);
}

void EditorView::FillStep(bool whole) {
  if (!Filling()) return;  // a newer text replaces it when it is shown
  if (!whole) {
    // Later, so that the window answers the user between the parts.
    if (!fillQueued_) {
      fillQueued_ = true;
      QTimer::singleShot(0, this, [this] {
        fillQueued_ = false;
        platform::RunGuarded([this] { FillPart(); });
      });
    }
    return;
  }
  const QSignalBlocker quiet(editor_.data());
  FillUpTo(EditorBufferText().size());
}

void EditorView::FillPart() {
  if (!Filling()) return;
  const QSignalBlocker quiet(editor_.data());
  FillUpTo(PartEnd(EditorBufferText(), fillAt_, kNextPart));
}

void EditorView::FillUpTo(std::size_t end) {
  const std::string_view text = EditorBufferText();
  QTextDocument* doc = editor_->document();
  // Taken in as the start was: not a step the user can undo.
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::End);
  try {
    cursor.insertText(ShownPart(text.substr(fillAt_, end - fillAt_)));
  } catch (const std::bad_alloc&) {
    // Memory ran out while the text came in (a document too large for the
    // machine): the filling ends here and is told once. Left going, every
    // key or click in the editor would try again and fail with another box.
    // The part taken in goes too: edited and taken back, it would stand for
    // the whole document.
    doc->setUndoRedoEnabled(undo);
    filling_ = false;
    editor_->clear();
    editor_->setReadOnly(wasReadOnly_);
    doc->setModified(false);
    throw;
  }
  doc->setUndoRedoEnabled(undo);
  doc->setModified(false);
  fillAt_ = end;
  if (fillAt_ < text.size()) {
    FillStep(false);
    return;
  }
  filling_ = false;
  editor_->setReadOnly(wasReadOnly_);
  FinishShowing();
}

QString EditorView::ShownPart(std::string_view sjis) {
  QString view = EditorTextToView(sjis);
  if (platform::CutTooWideRows(view, *editor_) && !cut_) {
    cut_ = true;
    cutWasReadOnly_ = filling_ ? wasReadOnly_ : editor_->isReadOnly();
  }
  return view;
}

void EditorView::FinishShowing() {
  // What is left out of a cut line must not come back as the document's text.
  if (cut_) editor_->setReadOnly(true);
  editor_->document()->setModified(false);
  if (caretAtEnd_ == shown_) editor_->moveCursor(QTextCursor::End);
  emit shown();
}

void EditorView::PlaceCaretAtEndOnShow() { caretAtEnd_ = EditorRevision(); }

bool EditorView::TakeEdit(std::string& sjis) {
  // An edit of a text the document has replaced since is dropped, and so is
  // one of a text shown with a line cut (the editor takes none from the user).
  if (!ShowsDocument() || cut_ || !editor_->document()->isModified()) return false;
  sjis = ViewTextToEditor(editor_->toPlainText());
  editor_->document()->setModified(false);
  return true;
}
