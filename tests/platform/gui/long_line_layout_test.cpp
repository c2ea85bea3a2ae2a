// Views without line wrap keep the layout of their lines when they change
// width, where the widest line is wider than the view; the text, the scroll
// bars and the views that wrap behave as the editor's own.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <memory>

#include "platform/LongLineLayout.h"
#include "tests/support/GuiApp.h"

namespace {

struct View {
  bool app = (GuiApp(), true);
  std::unique_ptr<QPlainTextEdit> edit = std::make_unique<QPlainTextEdit>();
  int relayouts = 0;  // the layout asked to paint all again: lines laid out anew

  View(const QString& text, QPlainTextEdit::LineWrapMode wrap) {
    edit->setLineWrapMode(wrap);
    platform::KeepLinesOnResize(edit.get());
    platform::KeepLinesOnResize(edit.get());  // once is enough; twice is harmless
    edit->resize(400, 300);
    edit->setPlainText(text);
    edit->show();
    QApplication::processEvents();
    QObject::connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::update, edit.get(),
                     [this] { ++relayouts; });
  }
  void Resize(int width) {
    edit->resize(width, edit->height());
    QApplication::processEvents();
  }
  int HorizontalRange() const {
    return qRound(edit->document()->documentLayout()->documentSize().width()) - edit->viewport()->width();
  }
};

QString LongLine() { return QString(20000, u'x') + QStringLiteral("吾輩は猫である"); }

}  // namespace

TEST(KeepLinesOnResize, ALongLineWithoutWrapKeepsItsLayoutAndScrollsToItsEnd) {
  View v(QStringLiteral("short\n") + LongLine() + QStringLiteral("\nend"), QPlainTextEdit::NoWrap);
  for (int width : {600, 250, 500}) {
    v.Resize(width);
    EXPECT_EQ(v.relayouts, 0) << width;
    // The bar reaches the line's end at every width.
    EXPECT_EQ(v.edit->horizontalScrollBar()->maximum(), v.HorizontalRange()) << width;
    EXPECT_GT(v.edit->horizontalScrollBar()->maximum(), 10000) << width;
  }
  EXPECT_EQ(v.edit->toPlainText(), QStringLiteral("short\n") + LongLine() + QStringLiteral("\nend"));
  EXPECT_EQ(v.edit->document()->blockCount(), 3);
  // A selection on the long line and the caret's line work on the kept layout.
  QTextCursor c(v.edit->document()->findBlockByNumber(1));
  c.movePosition(QTextCursor::EndOfBlock);
  c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 7);
  v.edit->setTextCursor(c);
  v.edit->ensureCursorVisible();
  EXPECT_EQ(v.edit->textCursor().selectedText(), QStringLiteral("吾輩は猫である"));
  EXPECT_GT(v.edit->horizontalScrollBar()->value(), 10000);
}

TEST(KeepLinesOnResize, ShortLinesAndWrappedLinesAreLaidOutAgainAsTheEditorDoes) {
  {
    // No line wider than the view: the bar has nothing to scroll at any width.
    View v(QStringLiteral("a short line\nanother"), QPlainTextEdit::NoWrap);
    for (int width : {600, 200, 350}) {
      v.Resize(width);
      EXPECT_EQ(v.edit->horizontalScrollBar()->maximum(), 0) << width;
    }
    EXPECT_GT(v.relayouts, 0);
  }
  {
    // With wrap, a narrower view takes more lines for the same text.
    View v(LongLine(), QPlainTextEdit::WidgetWidth);
    const int before = v.edit->document()->firstBlock().layout()->lineCount();
    v.Resize(200);
    EXPECT_GT(v.relayouts, 0);
    EXPECT_GT(v.edit->document()->firstBlock().layout()->lineCount(), before);
    EXPECT_EQ(v.edit->horizontalScrollBar()->maximum(), 0);
  }
}

TEST(KeepLinesOnResize, AViewThatStopsWrappingKeepsItsLinesFromThen) {
  View v(LongLine(), QPlainTextEdit::WidgetWidth);
  v.edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  QApplication::processEvents();
  EXPECT_EQ(v.edit->document()->firstBlock().layout()->lineCount(), 1);
  v.relayouts = 0;
  v.Resize(300);
  EXPECT_EQ(v.relayouts, 0);
  EXPECT_EQ(v.edit->horizontalScrollBar()->maximum(), v.HorizontalRange());
}
