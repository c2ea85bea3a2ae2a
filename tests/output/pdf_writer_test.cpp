// The PDF file writer: the file layout byte for byte, line loading, wrapping
// and paging, checked with qpdf and read back with pdftotext.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>

#include "output/PdfWriter.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "tests/output/PdfTestUtil.h"
#include "tests/support/TestSupport.h"

using testing_support::Fixture;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Copies the list into a vector so gtest can compare and print whole lists.
std::vector<std::string> Lines(const CPStringList& list) {
  std::vector<std::string> v;
  for (int i = 0; i < list.GetCount(); ++i) v.emplace_back(list.Get(i));
  return v;
}

CPStringList ListOf(std::initializer_list<std::string> lines) {
  CPStringList list;
  for (const std::string& l : lines) list.Add(l);
  return list;
}

// Writes the text to in.txt and converts it to out.pdf in the same folder; both names are fixed,
// so each call replaces the files of the call before.
std::string Convert(const TempDir& dir, const std::string& text, PdfGeometry g = {}) {
  const std::string txt = dir.file("in.txt"), pdf = dir.file("out.pdf");
  WriteFile(txt, text);
  ConvertTextFileToPdf(txt, pdf, g.pageWidth, g.pageHeight, g.leftMargin, g.topMargin, g.fontSize);
  return pdf;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Gives n CRLF-ended lines "l0" up to "l" followed by n-1, each short enough that it never wraps.
std::string NumberedLines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "l" + std::to_string(i) + "\r\n";
  return out;
}

}  // namespace

TEST(PdfWriter, OnePageFileMatchesTheLayoutByteForByte) {
  TempDir dir;
  const std::string pdf = dir.file("out.pdf");
  // A 84 by 112 point page, no margins and font size 8; the output must equal the stored file byte
  // for byte, so any layout change shows here, and qpdf must accept it with exit code 0.
  ConvertTextFileToPdf(Fixture("pdf/two_lines.txt"), pdf, 84, 112, 0, 0, 8);
  const std::string golden = ReadFile(Fixture("pdf/two_lines.pdf"));
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadFile(pdf), golden);
  EXPECT_EQ(pdf_check::QpdfCheck(pdf), 0);
}

TEST(PdfWriter, LinesEndAtCrLfLoneCrOrLoneLf) {
  // Each case gives the bytes passed to LoadFromFile and the lines it must yield: CR, LF and CRLF
  // each end a line, LF followed by CR ends two lines, a final line end adds no empty line, and
  // NUL bytes stay inside a line.
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r", {"a"}},
      {"\r\n\r\nx", {"", "", "x"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {std::string("n\0ul\r\n", 6), {std::string("n\0ul", 4)}},
  };
  for (const Case& c : cases) {
    CPStringList list;
    // LoadFromFile is handed the text itself here, not a path.
    list.LoadFromFile(c.text);
    EXPECT_EQ(Lines(list), c.lines) << c.text;
  }
}

TEST(PdfWriter, ContainersKeepTheirRules) {
  CPStringList list;
  // An index past the end of an empty list gives an empty string, while the filled list below
  // throws.
  EXPECT_EQ(list.Get(5), "");  // an empty list reads as a null entry
  list.Add("");
  list.Add("x");
  EXPECT_EQ(list.Get(0), "");
  EXPECT_EQ(list.Get(1), "x");
  try {
    // One past the last entry throws AppError carrying the index message.
    list.Get(2);
    FAIL() << "no error";
  } catch (const platform::AppError& e) {
    EXPECT_EQ(std::string(e.what()), J("インデックスの指定が不正です。"));
  }
  EXPECT_THROW(list.Get(-1), platform::AppError);
  CPStringList copy;
  copy.Assign(list);
  // Assigning the list to itself leaves its lines unchanged.
  copy.Assign(copy);
  EXPECT_EQ(Lines(copy), Lines(list));

  try {
    // An initial size of 0 is refused, and so is 0 as the second argument below.
    CPDFObjMemManager bad(0, 10);
    FAIL() << "no error";
  } catch (const platform::AppError& e) {
    EXPECT_EQ(std::string(e.what()), J("初期サイズは0にはできません。"));
  }
  EXPECT_THROW(CPDFObjMemManager(10, 0), platform::AppError);
  CPDFObjMemManager offsets(2, 3);
  // With count equal to capacity, Grow raises capacity from 2 to 5 and resizes table to match.
  offsets.count = 2;
  offsets.Grow();
  EXPECT_EQ(offsets.capacity, 5u);
  EXPECT_EQ(offsets.table.size(), 5u);
}

TEST(PdfWriter, WrapsBetweenCharactersAndNeverSplitsAPair) {
  // In CP932 a kanji is two bytes, a lead byte then a trail byte, handled as one pair.
  const std::string kan = J("漢");  // one pair
  // 0x93 is a Shift-JIS lead byte; at the end of a line it has no trail byte after it.
  const std::string lead = "\x93";
  // At size 8 a byte is 4 points and a pair 8, on the 84-point line the cases below assume: 21
  // bytes make 84 points and fit, while 10 pairs make 80 and an 11th pair would make 88. At size 1
  // a byte is half a point, so 168 bytes fill 84 points and 500 bytes split into 168, 168 and 164.
  // Size 0 never wraps, and an empty line stays one empty line.
  struct Case {
    const char* what;
    std::string line;
    std::uint8_t fontSize;
    std::vector<std::string> lines;
  } cases[] = {
      {"21 bytes fit", std::string(21, 'a'), 8, {std::string(21, 'a')}},
      {"22 bytes", std::string(22, 'a'), 8, {std::string(21, 'a'), "a"}},
      {"10 pairs fit", Repeat(kan, 10), 8, {Repeat(kan, 10)}},
      {"11 pairs", Repeat(kan, 11), 8, {Repeat(kan, 10), kan}},
      // 19 single bytes and a pair: 84 points, not wider than the page.
      {"pair at the edge", std::string(19, 'a') + kan, 8, {std::string(19, 'a') + kan}},
      // 20 single bytes and a pair: the pair ends the chunk 4 points over.
      {"pair over the edge", std::string(20, 'a') + kan + "b", 8, {std::string(20, 'a') + kan, "b"}},
      {"lone lead byte at the end", std::string(21, 'a') + lead, 8, {std::string(21, 'a'), lead}},
      {"lead byte takes any next byte", std::string(20, 'a') + lead + "bc", 8,
       {std::string(20, 'a') + lead + "b", "c"}},
      // An odd size: a byte is 4.5 points wide, 18 of them 81 points, 9 pairs 81.
      {"21 bytes at 9 points", std::string(21, 'a'), 9, {std::string(18, 'a'), "aaa"}},
      {"10 pairs at 9 points", Repeat(kan, 10), 9, {Repeat(kan, 9), kan}},
      {"font size 0", std::string(500, 'a'), 0, {std::string(500, 'a')}},
      {"font size 1", std::string(500, 'a'), 1, {std::string(168, 'a'), std::string(168, 'a'), std::string(164, 'a')}},
      {"empty line", "", 8, {""}},
  };
  for (const Case& c : cases) {
    PdfGeometry g;
    g.fontSize = c.fontSize;
    // Each case wraps a one-line list, with only the font size changed from the default geometry.
    EXPECT_EQ(Lines(WrapLines(ListOf({c.line}), g)), c.lines) << c.what;
  }
  PdfGeometry margins;
  margins.leftMargin = 2;  // usable width 80: 20 bytes
  EXPECT_EQ(Lines(WrapLines(ListOf({std::string(21, 'a')}), margins)), (std::vector<std::string>{
                                                                          std::string(20, 'a'), "a"}));
}

TEST(PdfWriter, PagesHoldEqualRuns) {
  PdfGeometry g;
  // The default geometry holds 13 lines a page; a shorter text gives a page of just its own lines,
  // and 0 lines still gives 1, never 0.
  EXPECT_EQ(LinesPerPage(100, g), 13);
  EXPECT_EQ(LinesPerPage(5, g), 5);
  EXPECT_EQ(LinesPerPage(0, g), 1);
  g.fontSize = 1;
  // At size 1 a page holds 111 lines, size 0 puts all 1000 lines on one page, and a size taller
  // than the page gives 1.
  EXPECT_EQ(LinesPerPage(1000, g), 111);
  g.fontSize = 0;
  EXPECT_EQ(LinesPerPage(1000, g), 1000);
  g.fontSize = 200;
  EXPECT_EQ(LinesPerPage(3, g), 1);
  g = {};
  g.topMargin = 60;  // no usable height: still one line per page
  EXPECT_EQ(LinesPerPage(3, g), 1);
}

// Each text gives a file that qpdf finds sound, with the expected pages.
TEST(PdfWriter, EdgeCasesGiveSoundFiles) {
  const std::string kan = J("漢");
  struct Case {
    const char* what;
    std::string text;
    std::uint8_t fontSize;
    int pages;
  } cases[] = {
      {"empty text", "", 8, 1},
      {"P lines", NumberedLines(13), 8, 1},
      {"P + 1 lines", NumberedLines(14), 8, 2},
      {"21 bytes", std::string(21, 'a') + "\r\n", 8, 1},
      {"22 bytes on 13 lines", NumberedLines(12) + std::string(22, 'a'), 8, 2},
      {"10 pairs on 13 lines", NumberedLines(12) + Repeat(kan, 10), 8, 1},
      {"11 pairs on 13 lines", NumberedLines(12) + Repeat(kan, 11), 8, 2},
      {"trailing lone lead byte", "abc\x93", 8, 1},
      {"a CR b LF c", "a\rb\nc", 8, 1},
      {"empty lines", "\r\n\r\n\r\n", 8, 1},
      {"font size 0", NumberedLines(300), 0, 1},
      {"font size 1", NumberedLines(111), 1, 1},
      {"font size 1, one more", NumberedLines(112), 1, 2},
      {"font size at the page height", "a\r\nb\r\nc", 112, 3},
      {"font size 255", "a\r\nb\r\nc", 255, 3},
      {"binary bytes", std::string("\0\x01\xff\x7f(\\)<>%\x80\xa0\xfd", 14), 8, 1},
  };
  TempDir dir;
  for (const Case& c : cases) {
    PdfGeometry g;
    g.fontSize = c.fontSize;
    // Every case reuses in.txt and out.pdf, so each file is checked before the next case
    // overwrites it.
    const std::string pdf = Convert(dir, c.text, g);
    EXPECT_EQ(pdf_check::QpdfCheck(pdf), 0) << c.what;
    EXPECT_EQ(pdf_check::PageCount(pdf), c.pages) << c.what;
  }
}

TEST(PdfWriter, EmptyTextGivesOnePageWithAnEmptyStream) {
  TempDir dir;
  const std::string pdf = ReadFile(Convert(dir, ""));
  // Empty text still yields one page: its content stream has nothing between the stream markers,
  // object 6 holds a bare 0, and the page tree lists one kid, object 4.
  EXPECT_NE(pdf.find("stream\nendstream\n"), std::string::npos);
  EXPECT_NE(pdf.find("6 0 obj\n0\nendobj\n"), std::string::npos);
  EXPECT_NE(pdf.find("/Kids [\n 4 0 R\n ]\n/Count 1\n"), std::string::npos);
}

TEST(PdfWriter, JapaneseTextReadsBack) {
  // Kanji, kana, half-width kana and the 0x87, 0xED and 0xFA rows of CP932.
  const char* utf8 =
      "漢字仮名交じり文、日本語の表示。\n"
      "ひらがなカタカナ\n"
      "ｱｲｳｴｵｶﾞｷﾞﾊﾟﾋﾟﾌﾟ\n"
      "①②⑳ⅠⅩ㍉㌔㍻№㏍℡㈱\n"
      "ⅰⅱⅲⅹ￢￤＇＂髙﨑\n"
      // poppler reads 0x5C, 0x7E, "-", "_", "`" and "|" as look-alikes: left out.
      "ABC xyz 0123 !#$%&()*+,./:;<=>?@[]^{}\n";
  std::size_t unmapped = 0;
  // iconv writes the 0xED row's characters as their 0xFA twins: give its bytes.
  const std::string nec = "\xed\x40\xed\x41\xed\x42\xed\x9e\xee\xec";
  // unmapped counts the characters Utf8ToSjis could not convert; the asserts below make sure each
  // row under test really is in the bytes handed to the writer.
  const std::string sjis = platform::Utf8ToSjis(utf8, &unmapped) + nec + "\r\n";
  ASSERT_EQ(unmapped, 0u);
  ASSERT_NE(sjis.find("\x87\x40"), std::string::npos);
  ASSERT_NE(sjis.find("\xed\x40"), std::string::npos);
  ASSERT_NE(sjis.find("\xfa\x40"), std::string::npos);
  TempDir dir;
  PdfGeometry wide;
  wide.pageWidth = 600;
  wide.pageHeight = 800;
  wide.fontSize = 10;
  // Checked once on the default page and once on a 600 by 800 point page at size 10, so the text
  // reads back both wrapped and on wider lines.
  for (const PdfGeometry& g : {PdfGeometry{}, wide}) {
    const std::string pdf = Convert(dir, sjis, g);
    ASSERT_EQ(pdf_check::QpdfCheck(pdf), 0);
    // The expected text drops blanks and line ends, so where the lines wrap plays no part in the
    // comparison.
    std::string expected;
    for (char c : std::string(utf8) + platform::SjisToUtf8(nec))
      if (c != ' ' && c != '\n') expected.push_back(c);
    // pdftotext needs poppler-data for the CMap: without it the pages read blank.
    EXPECT_EQ(pdf_check::PdfText(pdf), expected) << g.pageWidth;
  }
}

// Every character of a long line stays on the page at each font size the
// settings offer. An odd size used to count a byte as half the size rounded
// down, so lines ran past the right edge: at 9 points two or three letters of
// each full line were lost, at 5 points eight.
TEST(PdfWriter, LongLinesStayOnThePageAtEveryFontSize) {
  TempDir dir;
  const std::string kan = J("漢"), kana = J("ｶ");
  // Three lines: 200 single bytes, 100 pairs, and 60 runs of a letter, a kanji and a half-width
  // kana, which is one byte in CP932, so at odd sizes chunk widths land on half points.
  const std::string text = std::string(200, 'a') + "\r\n" + Repeat(kan, 100) + "\r\n" + Repeat("b" + kan + kana, 60);
  std::string expected;
  for (char c : platform::SjisToUtf8(text))
    if (c != '\r' && c != '\n') expected.push_back(c);
  // For each size from 4 to 10 every byte must show up in the extracted text, so a character
  // pushed past the right edge would be missing.
  for (int size = 4; size <= 10; ++size) {
    PdfGeometry g;
    g.fontSize = static_cast<std::uint8_t>(size);
    const std::string pdf = Convert(dir, text, g);
    ASSERT_EQ(pdf_check::QpdfCheck(pdf), 0) << size;
    EXPECT_EQ(pdf_check::PdfText(pdf), expected) << size;
  }
}

TEST(PdfWriter, NumbersIgnoreACommaLocale) {
  TempDir locales;
  // localedef builds the German locale, which writes decimal commas, into a temp folder; its
  // output is ignored and the switch below is checked instead.
  const std::string made = pdf_check::Run("localedef -i de_DE -f UTF-8 '" + locales.file("de_DE.UTF-8") +
                                          "' >/dev/null 2>&1")
                               .output;
  const char* oldLocPath = std::getenv("LOCPATH");
  const std::string saved = oldLocPath ? oldLocPath : "";
  ::setenv("LOCPATH", locales.path().c_str(), 1);
  const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  // A default-constructed std::locale is a copy of the current global locale, kept so it can be
  // restored.
  std::locale oldGlobal;
  if (switched) std::locale::global(std::locale(std::locale::classic(), "de_DE.UTF-8", std::locale::numeric));
  char probe[32];
  // probe records how printf writes 1.5 under the switched locale; it is checked only after
  // restoring.
  std::snprintf(probe, sizeof probe, "%f", 1.5);
  TempDir dir;
  const std::string pdf = ReadFile(Convert(dir, "abc\r\n"));
  // Both locales and LOCPATH are restored before any ASSERT, since a failing ASSERT returns from
  // the test and would leave the comma locale for later tests.
  std::locale::global(oldGlobal);
  std::setlocale(LC_ALL, "C");
  if (oldLocPath) ::setenv("LOCPATH", saved.c_str(), 1);
  else ::unsetenv("LOCPATH");
  ASSERT_TRUE(switched) << "localedef could not make de_DE.UTF-8";
  ASSERT_STREQ(probe, "1,500000") << "the comma locale is not in effect";
  // The text position in the content must still use a decimal point.
  EXPECT_NE(pdf.find(" 105.040000 Td "), std::string::npos);
}

TEST(PdfWriter, FailuresAreThrownAsMessages) {
  TempDir dir;
  try {
    // A missing input file throws the read-failure message.
    ConvertTextFileToPdf(dir.file("missing.txt"), dir.file("out.pdf"), 84, 112, 0, 0, 8);
    FAIL() << "no error";
  } catch (const platform::AppError& e) {
    EXPECT_EQ(std::string(e.what()), J("ファイルの読み込みに失敗しました。"));
  }
  WriteFile(dir.file("in.txt"), "abc");
  try {
    // An output path inside a missing folder throws the creation-failure message.
    ConvertTextFileToPdf(dir.file("in.txt"), dir.file("no/such/folder/out.pdf"), 84, 112, 0, 0, 8);
    FAIL() << "no error";
  } catch (const platform::AppError& e) {
    EXPECT_EQ(std::string(e.what()), J("ファイルの作成に失敗しました。"));
  }
}
