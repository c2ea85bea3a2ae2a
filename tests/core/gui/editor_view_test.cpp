// The document and the editor that shows it: what a text reads back as, when
// the editor shows it, and an edit of the user going back into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <random>
#include <string>
#include <vector>

#include "core/EditorView.h"
#include "core/Helpers.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "tests/support/GuiApp.h"

namespace {

// A literal with the bytes it spells, NUL bytes included.
template <std::size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

// What the editor gives back of a CP932 text put into it: its own line
// breaks, the codec both ways.
std::string ThroughTheEditor(const std::string& sjis) {
  QPlainTextEdit editor;
  editor.setPlainText(platform::SjisToQ(sjis));
  QString shown = editor.toPlainText();
  shown.replace("\n", "\r\n");
  return platform::QToSjis(shown);
}

TEST(EditorText, ReadsBackAsTheEditorGivesItBack) {
  GuiApp();
  ResetViewHooks();
  std::vector<std::string> cases = {
      "",
      "plain\r\ntext",
      "lone LF\nlone CR\rboth\r\n\r\r\n\n\r",
      J("漢字とｶﾀｶﾅ、表\\と｜の後も"),
      Bytes("\xED\x40\xFA\x5C\x87\x54\x81\x60"),  // duplicate codes and a NEC sign
      Bytes("\x80\xA0\xFD\xFE\xFF"),                 // bytes that are no character
      Bytes("lead at the end \x82"),
      Bytes("lead, bad trail \x82\x0A and \x82\x7F"),
      Bytes("nul \0 and controls \x01\x1B\x7F\t"),
  };
  // And random mixes of the above kinds of bytes.
  std::mt19937 rng(7);
  const std::string pool = Bytes("\r\n\t\\|[@ aZ\x80\xA0\xA1\xDF\xFD\xFF\x00\x7F\x81\xE0");
  for (int n = 0; n < 300; ++n) {
    std::string s;
    const int length = static_cast<int>(rng() % 40);
    for (int i = 0; i < length; ++i) {
      const unsigned pick = rng() % 4;
      if (pick == 0) s += pool[rng() % pool.size()];
      else s += static_cast<char>(rng() % 256);
    }
    cases.push_back(s);
  }
  for (const std::string& s : cases) {
    const std::string expected = ThroughTheEditor(s);
    EXPECT_EQ(EditorFormOf(s), expected) << platform::SjisToUtf8(s);
    SetEditorText(s);
    EXPECT_EQ(EditorText(), expected);
  }
}

class EditorViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    ResetViewHooks();
    editorWidget_ = std::make_unique<QPlainTextEdit>();
    view_ = std::make_unique<EditorView>(editorWidget_.get());
    QObject::connect(view_.get(), &EditorView::shown, [this] { ++shown_; });
    QApplication::processEvents();
    shown_ = 0;
  }
  void TearDown() override {
    view_.reset();
    editorWidget_.reset();
    ResetViewHooks();
  }
  std::unique_ptr<QPlainTextEdit> editorWidget_;
  std::unique_ptr<EditorView> view_;
  int shown_ = 0;
};

TEST_F(EditorViewTest, ShowsTheLastTextOnceControlReturns) {
  SetEditorText("first\r\n");
  SetEditorText("second\r\n");
  SetEditorText("third\r\nline");
  EXPECT_TRUE(editorWidget_->toPlainText().isEmpty());
  EXPECT_FALSE(view_->ShowsDocument());
  QApplication::processEvents();
  EXPECT_EQ(editorWidget_->toPlainText(), "third\nline");
  EXPECT_EQ(shown_, 1);
  EXPECT_TRUE(view_->ShowsDocument());
  // Nothing new: nothing shown again.
  QApplication::processEvents();
  EXPECT_EQ(shown_, 1);
}

TEST_F(EditorViewTest, NothingIsShownWhileAHoldLives) {
  {
    const EditorViewHold run;
    {
      const EditorViewHold inner;
      SetEditorText("page one");
      QApplication::processEvents();
      view_->ShowDocument();
    }
    SetEditorText("page two");
    QApplication::processEvents();
    EXPECT_TRUE(editorWidget_->toPlainText().isEmpty());
    EXPECT_EQ(shown_, 0);
  }
  QApplication::processEvents();
  EXPECT_EQ(editorWidget_->toPlainText(), "page two");
  EXPECT_EQ(shown_, 1);
}

TEST_F(EditorViewTest, AnEditOfTheUserIsReadBackAndANewTextReplacesIt) {
  SetEditorText(J("一行目") + "\r\n");
  QApplication::processEvents();
  editorWidget_->moveCursor(QTextCursor::End);
  editorWidget_->insertPlainText(QString::fromUtf8("二行目\nend"));
  EXPECT_EQ(EditorBufferText(), J("一行目") + "\r\n") << "taken back only when read";
  EXPECT_EQ(EditorText(), J("一行目") + "\r\n" + J("二行目") + "\r\nend");
  // Undone: the editor's text is the document's again.
  editorWidget_->undo();
  EXPECT_EQ(EditorText(), J("一行目") + "\r\n");
  // A text set after an edit replaces it.
  editorWidget_->insertPlainText("typed");
  SetEditorText("set");
  EXPECT_EQ(EditorText(), "set");
  QApplication::processEvents();
  EXPECT_EQ(editorWidget_->toPlainText(), "set");
  EXPECT_EQ(EditorText(), "set");
}

}  // namespace
