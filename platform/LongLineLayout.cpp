#include "platform/LongLineLayout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// Sits on the editor's view, where its resizes arrive.
class ResizeFilter : public QObject {
 public:
  explicit ResizeFilter(QPlainTextEdit* edit) : QObject(edit), edit_(edit), laidOutFor_(edit->viewport()->width()) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (passing_ || e->type() != QEvent::Resize || watched != edit_->viewport()) return false;
    auto* resize = static_cast<QResizeEvent*>(e);
    const int after = resize->size().width();
    if (after == resize->oldSize().width()) return false;
    // The editor lays its lines out for the width of its view: at a width
    // change, and at other times for the width the view has then, which is
    // one of those it was resized to since.
    if (edit_->lineWrapMode() == QPlainTextEdit::NoWrap) {
      // The lines keep their layout only while the widest one laid out is
      // wider than every width they may have been laid out for and than the
      // new one: laying them out again would give the lines and the document
      // the widths they have now.
      const qreal widest = edit_->document()->documentLayout()->documentSize().width();
      if (widest > std::max(laidOutFor_, after)) {
        laidOutFor_ = std::max(laidOutFor_, after);
        // The same resize with the width unchanged: the editor fits its
        // scroll bars to the new size and leaves the lines alone.
        QResizeEvent same(resize->size(), QSize(after, resize->oldSize().height()));
        passing_ = true;
        QCoreApplication::sendEvent(watched, &same);
        passing_ = false;
        return true;
      }
    }
    laidOutFor_ = after;
    return false;
  }

 private:
  QPlainTextEdit* edit_;
  int laidOutFor_;  // at least the width the lines were laid out for
  bool passing_ = false;
};

}  // namespace

void KeepLinesOnResize(QPlainTextEdit* edit) {
  static constexpr const char* kKept = "keepsLinesOnResize";
  if (!edit || edit->property(kKept).toBool()) return;
  edit->setProperty(kKept, true);
  edit->viewport()->installEventFilter(new ResizeFilter(edit));
}

}  // namespace platform
