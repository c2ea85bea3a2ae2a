// Views without line wrap keep the layout of their lines when they change
// width, where the widest line is wider than the view; the text, the scroll
// bars and the views that wrap behave as the editor's own.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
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
    platform::KeepLongLinesLaidOut(edit.get());
    platform::KeepLongLinesLaidOut(edit.get());  // once is enough; twice is harmless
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

TEST(KeepLongLinesLaidOut, ALongLineWithoutWrapKeepsItsLayoutAndScrollsToItsEnd) {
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

TEST(KeepLongLinesLaidOut, ShortLinesAndWrappedLinesAreLaidOutAgainAsTheEditorDoes) {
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

TEST(KeepLongLinesLaidOut, AViewThatStopsWrappingKeepsItsLinesFromThen) {
  View v(LongLine(), QPlainTextEdit::WidgetWidth);
  v.edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  QApplication::processEvents();
  EXPECT_EQ(v.edit->document()->firstBlock().layout()->lineCount(), 1);
  v.relayouts = 0;
  v.Resize(300);
  EXPECT_EQ(v.relayouts, 0);
  EXPECT_EQ(v.edit->horizontalScrollBar()->maximum(), v.HorizontalRange());
}

TEST(KeepLongLinesLaidOut, LongLinesKeepTheirGlyphsAndAreDrawnAsWithout) {
  for (auto wrap : {QPlainTextEdit::NoWrap, QPlainTextEdit::WidgetWidth}) {
    const QString text = QStringLiteral("short\n") + LongLine() + QStringLiteral("\nend");
    View kept(text, wrap);
    QPlainTextEdit plain;
    plain.setLineWrapMode(wrap);
    plain.resize(kept.edit->size());
    plain.setPlainText(text);
    plain.show();
    QApplication::processEvents();
    const QTextDocument* doc = kept.edit->document();
    EXPECT_FALSE(doc->findBlockByNumber(0).layout()->cacheEnabled());
    EXPECT_TRUE(doc->findBlockByNumber(1).layout()->cacheEnabled());
    // Lines that grow long by an edit keep theirs too.
    QTextCursor c(doc->findBlockByNumber(2));
    c.insertText(QString(3000, u'y'));
    EXPECT_TRUE(doc->findBlockByNumber(2).layout()->cacheEnabled());
    QTextCursor(plain.document()->findBlockByNumber(2)).insertText(QString(3000, u'y'));
    // The same picture at the start and far into the long line, a selection
    // on it included (the caret, which blinks in the focused one, left out).
    for (QPlainTextEdit* e : {kept.edit.get(), &plain}) e->setCursorWidth(0);
    for (int at : {0, 15000}) {
      for (QPlainTextEdit* e : {kept.edit.get(), &plain}) {
        QTextCursor s(e->document()->findBlockByNumber(1));
        s.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, at);
        s.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 30);
        e->setTextCursor(s);
        e->ensureCursorVisible();
      }
      QApplication::processEvents();
      EXPECT_EQ(kept.edit->horizontalScrollBar()->value(), plain.horizontalScrollBar()->value()) << at;
      EXPECT_EQ(kept.edit->verticalScrollBar()->value(), plain.verticalScrollBar()->value()) << at;
      EXPECT_TRUE(kept.edit->viewport()->grab().toImage() == plain.viewport()->grab().toImage()) << wrap << " " << at;
    }
  }
}
