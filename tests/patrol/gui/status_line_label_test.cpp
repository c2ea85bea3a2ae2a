// The patrol dialog's status lines keep their size hints while texts drawn in
// the label's own font follow one another: the dialog must look as it did
// with plain labels, pixel for pixel, whatever texts come in what order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "patrol/StatusLineLabel.h"
#include "tests/support/GuiApp.h"

namespace {

// A form shaped as the dialog's lower part: a list taking the room left, and
// the two status lines beside each other in sunken panels.
struct Form {
  QWidget window;
  QLabel* line1;
  QLabel* line2;
  explicit Form(bool statusLines) {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QTreeWidget(&window), 1);
    auto* lines = new QHBoxLayout;
    layout->addLayout(lines);
    for (QLabel** line : {&line1, &line2}) {
      *line = statusLines ? new StatusLineLabel(&window) : new QLabel(&window);
      (*line)->setFrameShape(QFrame::Panel);
      (*line)->setFrameShadow(QFrame::Sunken);
      QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      policy.setHorizontalStretch(1);
      (*line)->setSizePolicy(policy);
      lines->addWidget(*line);
    }
    window.resize(420, 200);
    window.show();
  }
};

TEST(StatusLineLabelTest, TheFormLooksAsWithPlainLabelsAfterEveryText) {
  GuiApp();
  Form plain(false), status(true);
  const std::vector<std::pair<const char*, const char*>> texts = {
      {"", ""},
      {"(1/1)bench", "(1/300)link 0"},
      {"(1/1)bench", "(2/300)link 1"},
      {"(1/2)巡回テスト", "(3/300)ﾘﾝｸ 表示"},
      {"(1/2)巡回テスト", "(4/300)link 3"},
      {"(2/2)title", "two\nlines"},
      {"(2/2)title", "(5/300)link 4"},
      {"<b>bold</b>", "(6/300)link 5"},
      {"(2/2)title", "(7/300)link 6"},
      {"(2/2)title", "①Ⅰ㈱髙﨑 ～∥－"},
      {"(2/2)title", "x\xcc\x81 combined"},
      {"", "(8/300)link 7"},
      {"接続終了", ""},
  };
  for (const auto& [one, two] : texts) {
    for (Form* f : {&plain, &status}) {
      f->line1->setText(QString::fromUtf8(one));
      f->line2->setText(QString::fromUtf8(two));
    }
    QApplication::processEvents();
    SCOPED_TRACE(std::string(one) + " | " + two);
    EXPECT_EQ(status.line1->sizeHint().height(), plain.line1->sizeHint().height());
    EXPECT_EQ(status.line2->minimumSizeHint().height(), plain.line2->minimumSizeHint().height());
    EXPECT_EQ(status.line1->geometry(), plain.line1->geometry());
    EXPECT_EQ(status.line2->geometry(), plain.line2->geometry());
    EXPECT_TRUE(status.window.grab().toImage() == plain.window.grab().toImage());
  }
}

TEST(StatusLineLabelTest, OnlyPlainOneLineTextsInTheOwnFontKeepTheHints) {
  GuiApp();
  StatusLineLabel label;
  EXPECT_TRUE(label.DrawnInOwnFont("(12/300)link 12"));
  EXPECT_FALSE(label.DrawnInOwnFont(""));
  EXPECT_FALSE(label.DrawnInOwnFont("two\nlines"));
  EXPECT_FALSE(label.DrawnInOwnFont("tab\there"));
  EXPECT_FALSE(label.DrawnInOwnFont("<b>bold</b>"));
  EXPECT_FALSE(label.DrawnInOwnFont(QString::fromUtf8("x\xcc\x81")));
  EXPECT_FALSE(label.DrawnInOwnFont(QString::fromUtf8("\xf0\xa0\x80\x8b")));
  label.setWordWrap(true);
  EXPECT_FALSE(label.DrawnInOwnFont("(12/300)link 12"));
}

}  // namespace
