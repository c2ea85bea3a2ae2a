// The document and the editor that shows it: what a text reads back as, when
// the editor shows it, and an edit of the user going back into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <random>
#include <string>
#include <vector>

#include "core/EditorView.h"
#include "core/Helpers.h"
#include "core/ViewHooks.h"
#include "platform/Codec.h"
#include "platform/Sjis.h"
#include "platform/StringList.h"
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
  // Longer texts of mostly whole characters, read in blocks of bytes: pairs,
  // CR LF and lone line ends across the blocks' ends, now and then a byte
  // that changes.
  const std::vector<std::string> pieces = {J("あ"), J("ん"), J("わ"), J("字"), J("ソ"), J("表"), "a", " ", "\r\n", J("ｶ"), "~"};
  const std::vector<std::string> rare = {Bytes("\xED\x40"), Bytes("\x87\x90"), "\r", "\n", "\t", Bytes("\x80")};
  for (int n = 0; n < 600; ++n) {
    std::string s;
    const std::size_t length = 60 + rng() % 300;
    while (s.size() < length) {
      const unsigned pick = rng() % 400;
      if (pick < 2) s += rare[rng() % rare.size()];
      else s += pieces[rng() % pieces.size()];
    }
    cases.push_back(s);
  }
  for (const std::string& s : cases) {
    const std::string expected = ThroughTheEditor(s);
    EXPECT_EQ(EditorFormOf(s), expected) << platform::SjisToUtf8(s);
    SetEditorText(s);
    EXPECT_EQ(EditorText(), expected);
    // Every line end of it is a CR LF: the formatting takes it as it stands.
    std::string ended = EditorText();
    if (!ended.empty() && ended.back() != '\n') ended += "\r\n";
    EXPECT_TRUE(platform::StringList::IsCrLfText(ended)) << platform::SjisToUtf8(s);
    // Set again as it is (a document opened just after it was stored), or
    // as the editor gave it back: the same reading.
    SetEditorText(s);
    EXPECT_EQ(EditorText(), expected);
    SetEditorText(expected);
    EXPECT_EQ(EditorText(), ThroughTheEditor(expected));
    SetEditorText(s);
    EXPECT_EQ(EditorText(), expected);
  }
}

// Long texts of many lines where a few characters change in the editor, near
// each other or far apart, or where whole lines are double-byte characters of
// any code (unassigned ones, duplicates, broken pairs), next to every kind of
// line end and to double-byte characters whose second byte is '\\', '|' or '['.
TEST(EditorText, LongTextsWithChangedCharactersReadBackAsTheEditorGivesThemBack) {
  GuiApp();
  ResetViewHooks();
  const std::vector<std::string> kept = {J("本日の会議の議事録をお送りします。"), J("表\\ソ|能予｜ー＼"),
                                         "plain ascii line", "", J("ｱｲｳｴｵ半角"), Bytes("tab\tand \x1B esc")};
  const std::vector<std::string> changed = {Bytes("\xEA\xAB"), Bytes("\x80"), Bytes("\xA0"), Bytes("\xFD\xFF"),
                                            Bytes("\x82\x0A"), Bytes("\x82\x0D"), Bytes("\x82")};
  const std::vector<std::string> ends = {"\r\n", "\r", "\n", "\n\r"};
  std::mt19937 rng(11);
  for (int n = 0; n < 60; ++n) {
    std::string s;
    const int lines = 1 + static_cast<int>(rng() % 400);
    const unsigned rate = 1 + rng() % 200;  // one line in `rate` holds a changed character
    const bool garbled = n % 3 == 0;
    for (int i = 0; i < lines; ++i) {
      if (garbled && rng() % 4 != 0) {
        for (int k = static_cast<int>(rng() % 30); k > 0; --k) {
          s += static_cast<char>(0x81 + rng() % 0x7C);
          s += static_cast<char>(rng() % 8 == 0 ? rng() % 256 : 0x40 + rng() % 0xBD);
        }
      }
      s += kept[rng() % kept.size()];
      if (rng() % rate == 0) s += changed[rng() % changed.size()] + kept[rng() % kept.size()];
      if (i + 1 < lines || rng() % 2) s += ends[rng() % ends.size()];
    }
    if (n % 7 == 0) s += changed[rng() % changed.size()];  // one at the very end
    EXPECT_EQ(EditorFormOf(s), ThroughTheEditor(s)) << n;
  }
}

// Every pair a lead byte can make, each on a line of its own and all of them
// in one line: the pairs taken as they stand are those the editor gives back
// as they are (unassigned codes, duplicates and signs the editor changes
// included).
TEST(EditorText, EveryPairReadsBackAsTheEditorGivesItBack) {
  GuiApp();
  std::string lines, run;
  for (int lead = 0x81; lead <= 0xFC; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!platform::IsSjisPair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))) continue;
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      lines += pair + "\r\n";
      run += pair;
    }
  EXPECT_EQ(EditorFormOf(lines), ThroughTheEditor(lines));
  EXPECT_EQ(EditorFormOf(run), ThroughTheEditor(run));
}

// Runs of kept pairs, looked at eight and four pairs at a time, with one
// character of another kind at every place of the run: a changed pair, a
// broken pair, a pair cut by the text's end, ASCII, a lone line end,
// half-width kana.
TEST(EditorText, RunsOfPairsWithAnotherCharacterAtEveryPlace) {
  GuiApp();
  const std::string run = J("本日の東京は晴れ、午後から会議の予定です。");
  const std::vector<std::string> others = {Bytes("\xED\x40"), Bytes("\x87\x90"), Bytes("\x82\x0D"), Bytes("\x82"),
                                           "a", "\r", "\n", "\r\n", J("ｶ"), Bytes("\x80"), Bytes("\x81\x7F")};
  for (const std::string& other : others)
    for (std::size_t at = 0; at <= run.size(); at += 2)
      for (const std::string& tail : {std::string(), run}) {
        const std::string s = run.substr(0, at) + other + run.substr(at) + tail;
        EXPECT_EQ(EditorFormOf(s), ThroughTheEditor(s)) << platform::SjisToUtf8(s);
        // and the same text cut at its last byte
        const std::string cut = s.substr(0, s.size() - 1);
        EXPECT_EQ(EditorFormOf(cut), ThroughTheEditor(cut)) << at;
      }
}

// Lines of printable ASCII, looked at sixteen bytes at a time, with one
// byte or pair of another kind at every place: lone and reversed line ends,
// a CR LF, controls, DEL, bytes that are no character, a lead byte cut off,
// half-width kana and a double-byte character.
TEST(EditorText, AsciiLinesWithAnotherByteAtEveryPlace) {
  GuiApp();
  std::string lines;
  for (int i = 0; i < 3; ++i) lines += "a line of a link page, with some markup\r\n";
  const std::vector<std::string> others = {"\r", "\n", "\n\r", "\r\n", "\r\r\n", "\t", Bytes("\x7F"), Bytes("\x01"),
                                           Bytes("\x80"), Bytes("\xA0"), Bytes("\x82"), J("ｶ"), J("表"), Bytes("\0")};
  for (const std::string& other : others)
    for (std::size_t at = 0; at <= lines.size(); ++at) {
      const std::string s = lines.substr(0, at) + other + lines.substr(at);
      EXPECT_EQ(EditorFormOf(s), ThroughTheEditor(s)) << at << " " << platform::SjisToUtf8(other);
      const std::string cut = lines.substr(0, at) + other;
      EXPECT_EQ(EditorFormOf(cut), ThroughTheEditor(cut)) << at;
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

// A text far longer than a window shows: several parts of lines.
std::string LongText(const std::string& tag) {
  std::string text;
  for (int i = 0; text.size() < 1300 * 1024; ++i)
    text += tag + std::to_string(i) + J("行目、表示\\と｜の後も続く長い行です。") + std::string(120, 'x') + "\r\n";
  return text + "last";
}

// What the editor shows of a document's text (its line ends are CR LF).
QString ViewOf(const std::string& text) { return platform::SjisToQ(text).replace("\r\n", "\n"); }

// Turns the event loop until the editor shows all of the document.
bool ShownWhole(EditorView& view) {
  QElapsedTimer waited;
  waited.start();
  while (!view.ShowsDocument() && waited.elapsed() < 120000) QApplication::processEvents();
  return view.ShowsDocument();
}

TEST_F(EditorViewTest, ALongTextShowsItsStartAtOnceAndTheRestBeforeItCountsAsShown) {
  const std::string text = LongText("a");
  const QString whole = ViewOf(text);
  SetEditorText(text);
  view_->PlaceCaretAtEndOnShow();
  QApplication::processEvents();
  // The start, whole lines of it; no edit meanwhile, and the document answers.
  const QString start = editorWidget_->toPlainText();
  EXPECT_FALSE(start.isEmpty());
  EXPECT_LT(start.size(), whole.size());
  EXPECT_TRUE(whole.startsWith(start + "\n"));
  // At least as many lines as the screen can show.
  const QScreen* screen = editorWidget_->screen();
  ASSERT_NE(screen, nullptr);
  EXPECT_GE(start.count(u'\n') + 1, screen->virtualSize().height() / editorWidget_->fontMetrics().lineSpacing());
  EXPECT_FALSE(view_->ShowsDocument());
  EXPECT_TRUE(editorWidget_->isReadOnly());
  EXPECT_EQ(shown_, 0);
  EXPECT_EQ(EditorText(), text);

  ASSERT_TRUE(ShownWhole(*view_));
  EXPECT_EQ(editorWidget_->toPlainText(), whole);
  EXPECT_EQ(shown_, 1);
  EXPECT_FALSE(editorWidget_->isReadOnly());
  EXPECT_FALSE(editorWidget_->document()->isUndoAvailable());
  EXPECT_FALSE(editorWidget_->document()->isModified());
  EXPECT_EQ(editorWidget_->textCursor().position(), editorWidget_->document()->characterCount() - 1);
  // An edit after it is read back as ever.
  editorWidget_->moveCursor(QTextCursor::Start);
  editorWidget_->insertPlainText("typed");
  EXPECT_EQ(EditorText(), "typed" + text);
}

TEST_F(EditorViewTest, ACommandOnTheEditorOrANewTextEndsTheFilling) {
  editorWidget_->setReadOnly(true);
  const std::string text = LongText("b");
  SetEditorText(text);
  QApplication::processEvents();
  ASSERT_FALSE(view_->ShowsDocument());
  // A command that acts on the editor has it take in the rest first.
  view_->ShowDocument();
  EXPECT_TRUE(view_->ShowsDocument());
  EXPECT_EQ(editorWidget_->toPlainText(), ViewOf(text));
  EXPECT_EQ(shown_, 1);
  EXPECT_TRUE(editorWidget_->isReadOnly()) << "the editor's own setting stays";
  // And all of a text not shown yet, in the same turn as it was set.
  editorWidget_->setReadOnly(false);
  const std::string set = LongText("g");
  SetEditorText(set);
  view_->ShowDocument();
  EXPECT_TRUE(view_->ShowsDocument());
  EXPECT_EQ(editorWidget_->toPlainText(), ViewOf(set));
  EXPECT_EQ(shown_, 2);
  EXPECT_FALSE(editorWidget_->isReadOnly());
  QApplication::processEvents();
  EXPECT_EQ(shown_, 2);

  SetEditorText(LongText("c"));
  QApplication::processEvents();
  ASSERT_FALSE(view_->ShowsDocument());
  SetEditorText("short\r\n");
  ASSERT_TRUE(ShownWhole(*view_));
  EXPECT_EQ(editorWidget_->toPlainText(), "short\n");
  EXPECT_EQ(shown_, 3);
  EXPECT_FALSE(editorWidget_->isReadOnly());

  // A long text in place of one taken in part way: none of the old one stays.
  SetEditorText(LongText("e"));
  QApplication::processEvents();
  QApplication::processEvents();
  ASSERT_FALSE(view_->ShowsDocument());
  const std::string next = J("次") + LongText("f");
  SetEditorText(next);
  ASSERT_TRUE(ShownWhole(*view_));
  EXPECT_EQ(editorWidget_->toPlainText(), ViewOf(next));
  EXPECT_EQ(shown_, 4);
  EXPECT_FALSE(editorWidget_->isReadOnly());
}

// The parts are cut on line ends of the document, never inside a double-byte
// character: texts of double-byte characters with '\\' and '|' trail bytes,
// lines of every length, one line longer than a part, no line end at all.
TEST_F(EditorViewTest, ALongTextIsTakenInWholeWhereverItsPartsAreCut) {
  const std::string table = J("表ソ") + Bytes("\x83\x7C");  // trail bytes '\\', '\\' and '|'
  std::string lines, longLine, oneLine;
  for (int i = 0; lines.size() < 1300 * 1024; ++i) {
    lines += std::string(static_cast<std::size_t>(i % 3), 'x');
    for (int k = 0; k < i % 97; ++k) lines += table;
    lines += "\r\n";
  }
  for (int i = 0; i < 120 * 1024; ++i) longLine += table;
  longLine = J("頭") + "\r\n" + longLine + "\r\n" + J("終") + "\r\n";
  for (int i = 0; i < 120 * 1024; ++i) oneLine += table;
  for (const std::string& text : {lines, longLine, oneLine}) {
    SetEditorText(text);
    ASSERT_EQ(EditorBufferText(), text);
    QApplication::processEvents();
    const QString whole = ViewOf(text);
    const QString start = editorWidget_->toPlainText();
    EXPECT_TRUE(start == whole || whole.startsWith(start + "\n"));
    ASSERT_TRUE(ShownWhole(*view_));
    EXPECT_EQ(editorWidget_->toPlainText(), whole);
    EXPECT_EQ(EditorText(), text);
  }
}

// Select all and copy typed in the editor while a long text is filled in act
// on the whole text, not on the part taken in so far.
TEST_F(EditorViewTest, KeysOfTheUserActOnTheWholeTextWhileItIsFilledIn) {
  const std::string text = LongText("d");
  SetEditorText(text);
  QApplication::processEvents();
  ASSERT_FALSE(view_->ShowsDocument());
  QGuiApplication::clipboard()->clear();
  for (const int key : {Qt::Key_A, Qt::Key_C}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(editorWidget_.get(), &press);
  }
  EXPECT_TRUE(view_->ShowsDocument());
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), ViewOf(text));
}

// A line wider than the editor can place its characters in (a page of tens of
// megabytes without a line break: past the editor's largest position its
// characters were drawn over one another, and laying it out held the window
// for minutes) is shown up to that width with a note of what is left out,
// its neighbours whole, each line in its own row as in the document. The
// editor takes no edit while it shows such a text, so that the part left out
// never goes missing from the document; the next text is shown whole and
// editable again. Here a large font makes the width come after fewer
// characters.
TEST_F(EditorViewTest, ALineTooWideToPlaceIsShownCutAndTheTextIsNotEdited) {
  editorWidget_->setLineWrapMode(QPlainTextEdit::NoWrap);  // as in the main window
  QFont font = editorWidget_->font();
  font.setPixelSize(300);
  editorWidget_->setFont(font);
  const std::string pair = J("表") + Bytes("\x83\x7C");  // trail bytes '\\' and '|'
  std::string wide;
  for (int i = 0; i < 200 * 1024; ++i) wide += pair;
  const std::string text = J("頭") + "\r\n" + wide + "\r\n" + J("終") + "\r\n";
  SetEditorText(text);
  ASSERT_TRUE(ShownWhole(*view_));
  QTextDocument* doc = editorWidget_->document();
  ASSERT_EQ(doc->blockCount(), 4);
  EXPECT_EQ(doc->findBlockByNumber(0).text(), QString::fromUtf8("頭"));
  const QString shownWide = doc->findBlockByNumber(1).text();
  const QString whole = platform::SjisToQ(wide);
  EXPECT_LT(shownWide.size(), whole.size() / 2);
  const qsizetype kept = shownWide.indexOf(QString::fromUtf8("…"));
  ASSERT_GT(kept, 1000);
  EXPECT_TRUE(whole.startsWith(shownWide.left(kept)));
  EXPECT_TRUE(shownWide.contains(QString::number(whole.size() - kept)));
  EXPECT_EQ(doc->findBlockByNumber(2).text(), QString::fromUtf8("終"));
  EXPECT_TRUE(editorWidget_->isReadOnly());
  // Typed keys change nothing; the document keeps the whole line.
  editorWidget_->moveCursor(QTextCursor::Start);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(editorWidget_.get(), &press);
  EXPECT_EQ(EditorText(), text);

  // A line that fits is shown whole, and the editor takes edits again.
  std::string fits;
  for (int i = 0; i < 1000; ++i) fits += pair;
  SetEditorText(fits);
  ASSERT_TRUE(ShownWhole(*view_));
  EXPECT_EQ(editorWidget_->toPlainText(), platform::SjisToQ(fits));
  EXPECT_FALSE(editorWidget_->isReadOnly());
  editorWidget_->moveCursor(QTextCursor::Start);
  editorWidget_->insertPlainText("typed");
  EXPECT_EQ(EditorText(), "typed" + fits);
}

}  // namespace
