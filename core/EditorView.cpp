#include "core/EditorView.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>

#include "core/ViewHooks.h"
#include "platform/Dialogs.h"

namespace {
EditorView*& Current() {
  static EditorView* current = nullptr;
  return current;
}
}  // namespace

EditorView::EditorView(QPlainTextEdit* editor, QObject* parent)
    : QObject(parent), editor_(editor), shown_(EditorRevision() - 1) {
  Current() = this;
  EditorSinks sinks;
  sinks.changed = [this] { Schedule(); };
  sinks.takeEdit = [this](std::string& sjis) { return TakeEdit(sjis); };
  SetEditorSinks(std::move(sinks));
  Schedule();
}

EditorView::~EditorView() {
  if (Current() != this) return;
  Current() = nullptr;
  SetEditorSinks({});
}

QPlainTextEdit* EditorView::editor() const { return editor_; }

bool EditorView::ShowsDocument() const { return editor_ && shown_ == EditorRevision(); }

void EditorView::Schedule() {
  if (queued_ || ShowsDocument()) return;
  queued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        queued_ = false;
        platform::RunGuarded([this] { ShowDocument(); });
      },
      Qt::QueuedConnection);
}

void EditorView::ShowDocument() {
  if (!editor_ || EditorViewHeld() || ShowsDocument()) return;
  shown_ = EditorRevision();
  // The editor's own change signals would run the command states once per
  // line the decorations touch: they are run once, after the showing.
  const QSignalBlocker quiet(editor_.data());
  // The old text goes first, so that taking off what decorated it is cheap.
  editor_->clear();
  emit aboutToShow();
  editor_->setPlainText(EditorTextToView(EditorBufferText()));
  editor_->document()->setModified(false);
  if (caretAtEnd_ == shown_) editor_->moveCursor(QTextCursor::End);
  emit shown();
}

void EditorView::PlaceCaretAtEndOnShow() { caretAtEnd_ = EditorRevision(); }

bool EditorView::TakeEdit(std::string& sjis) {
  // An edit of a text the document has replaced since is dropped.
  if (!ShowsDocument() || !editor_->document()->isModified()) return false;
  sjis = ViewTextToEditor(editor_->toPlainText());
  editor_->document()->setModified(false);
  return true;
}
