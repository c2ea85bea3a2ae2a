#include "platform/LongLineLayout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace platform {

namespace {

// The length from which a line keeps its shaped glyphs.
constexpr int kLongLine = 2000;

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

void KeepLongLinesLaidOut(QPlainTextEdit* edit) {
  static constexpr const char* kKept = "keepsLongLinesLaidOut";
  if (!edit || edit->property(kKept).toBool()) return;
  edit->setProperty(kKept, true);
  edit->viewport()->installEventFilter(new ResizeFilter(edit));
  QTextDocument* doc = edit->document();
  const auto keepGlyphs = [doc](int from, int added) {
    const QTextBlock last = doc->findBlock(from + added);
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
      if (b.length() > kLongLine && b.layout()) b.layout()->setCacheEnabled(true);
      if (b == last) break;
    }
  };
  keepGlyphs(0, doc->characterCount());
  // Told of a change before the changed lines are laid out again.
  QObject::connect(doc, &QTextDocument::contentsChange, edit,
                   [keepGlyphs](int from, int, int added) { keepGlyphs(from, added); });
}

}  // namespace platform
