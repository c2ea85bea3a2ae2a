#include "platform/LongLineLayout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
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

// The editor places the characters of a row at positions it keeps in 32 bits,
// 6 of them for parts of a pixel: past 2^25 pixels they run over and are
// drawn over the row's start. No row of the editor is let grow wider than
// this, a margin below that.
constexpr double kWidestRow = 30'000'000;

// A wrapped line is laid out whole, in all its rows, before any of it is
// drawn: about a second for every few hundred thousand characters. No wrapped
// line is let grow longer than this.
constexpr double kLongestWrappedLine = 200'000;

// Cuts each line of the view's text (lines ended by LF) where it could grow
// longer than `longest`, at a length of wide a character and tab a TAB, and
// puts a note of what is left out there. True when a line was cut.
bool CutRows(QString& view, double wide, double tab, double longest) {
  const double most = std::max(wide, tab);
  if (most <= 0 || static_cast<double>(view.size()) * most <= longest) return false;
  QString out;
  bool cut = false;
  qsizetype from = 0;
  while (from < view.size()) {
    qsizetype end = view.indexOf(QLatin1Char('\n'), from);
    if (end < 0) end = view.size();
    double width = 0;
    qsizetype at = from;
    while (at < end) {
      width += view.at(at) == QLatin1Char('\t') ? tab : wide;
      if (width > longest) break;
      ++at;
    }
    if (at < end) {
      if (!cut) {
        out = view.left(from);
        out.reserve(view.size());
        cut = true;
      }
      // A pair of surrogates stays whole.
      if (at > from && view.at(at - 1).isHighSurrogate()) --at;
      out += QStringView(view).mid(from, at - from);
      out += QString::fromUtf8("…（長すぎる行のため、ここから先の%1文字は表示していません）").arg(end - at);
    } else if (cut) {
      out += QStringView(view).mid(from, end - from);
    }
    if (cut && end < view.size()) out += QLatin1Char('\n');
    from = end + 1;
  }
  if (cut) view = std::move(out);
  return cut;
}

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

bool CutTooWideRows(QString& view, const QPlainTextEdit& edit) {
  // A wrapped row is never wider than the view.
  if (edit.lineWrapMode() != QPlainTextEdit::NoWrap) return false;
  const QFontMetricsF metrics(edit.font());
  const double wide = std::max({metrics.maxWidth(), metrics.horizontalAdvance(QChar(0x3042)),
                                metrics.horizontalAdvance(QLatin1Char('W'))});
  return CutRows(view, wide, edit.tabStopDistance(), kWidestRow);
}

bool CutTooLongWrappedLines(QString& view) { return CutRows(view, 1, 1, kLongestWrappedLine); }

}  // namespace platform
