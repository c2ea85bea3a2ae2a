// The PDF export of a built document: whole or by sections merged into one
// file, its work files, its option and its failures.
#define POINTERHOLDER_TRANSITION 4
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <filesystem>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "docbuild/InstallPipeline.h"
#include "output/PdfExport.h"
#include "platform/Codec.h"
#include "tests/docbuild/InstallFixture.h"
#include "tests/output/PdfTestUtil.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WorkDirScope;
using testing_support::WriteFile;

namespace {

// CP932 text from UTF-8 lines, each ended by CR LF.
std::string Text(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += J(l) + "\r\n";
  return out;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct ExportFixture : ::testing::Test {
  TempDir work;
  std::unique_ptr<WorkDirScope> scope;
  void SetUp() override {
    ResetApp();
    scope = std::make_unique<WorkDirScope>(work.path());
    fs::create_directories(work.file("TEMP"));
    fs::create_directories(work.file("out"));
  }
  void UseDebugMode() {
    scope.reset();
    scope = std::make_unique<WorkDirScope>(work.path(), true);
  }
  std::string Temp(const std::string& name) const { return work.file("TEMP/" + name); }
  std::string Pdf() const { return work.file("out/doc.pdf"); }
  std::string WriteText(const std::string& text) const {
    const std::string path = work.file("doc.txt");
    WriteFile(path, text);
    return path;
  }
};

// A combined document of two sections; the first holds 20 lines (two pages).
std::string Combined() {
  std::string text = Text({"#!Quarn index 2", "7:■Qu■第一部", "29:■Qu■第二部", "文書の題", "2011/02/03 by Folivant",
                           "==========", "■Qu■第一部"});
  for (int i = 0; i < 19; ++i) text += J("一部の本文") + std::to_string(i) + "\r\n";
  text += Text({"", "", "==========", "■Qu■第二部", "二部の本文", ""});
  return text;
}

}  // namespace

TEST_F(ExportFixture, TwoEntriesMergeTheirSectionsAndLeaveNoWorkFile) {
  ExportPdf(WriteText(Combined()), Pdf(), "240\t320\t8\t");
  ASSERT_EQ(pdf_check::QpdfCheck(Pdf()), 0);
  EXPECT_EQ(pdf_check::PageCount(Pdf()), 3);
  const std::string text = pdf_check::PdfText(Pdf());
  const std::size_t first = text.find("■Qu■第一部"), second = text.find("■Qu■第二部");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_EQ(text.find("====="), std::string::npos);
  EXPECT_EQ(text.find("QuarnIndex"), std::string::npos);
  EXPECT_EQ(text.find("文書の題"), std::string::npos) << "lines before the first heading are in no section";
  EXPECT_NE(text.find("一部の本文18"), std::string::npos);
  EXPECT_TRUE(FilesIn(work.file("TEMP")).empty());
  EXPECT_NE(ReadFile(Pdf()).find("%PDF-1.2"), std::string::npos);
}

TEST_F(ExportFixture, DebugModeKeepsTheFiveWorkFiles) {
  UseDebugMode();
  ExportPdf(WriteText(Combined()), Pdf(), "240\t320\t8\t");
  EXPECT_EQ(FilesIn(work.file("TEMP")),
            (std::vector<std::string>{"pdffilelist.txt", "~pdf0001.pdf", "~pdf0001.txt", "~pdf0002.pdf",
                                      "~pdf0002.txt"}));
  // Each section text starts at its heading, without rules or trailing empty lines.
  const std::string one = ReadFile(Temp("~pdf0001.txt"));
  EXPECT_EQ(one.rfind(J("■Qu■第一部") + "\r\n", 0), 0u);
  const std::string last = J("一部の本文18") + "\r\n";
  ASSERT_GT(one.size(), last.size());
  EXPECT_EQ(one.substr(one.size() - last.size()), last);
  EXPECT_EQ(ReadFile(Temp("~pdf0002.txt")), Text({"■Qu■第二部", "二部の本文"}));
  EXPECT_EQ(ReadFile(Temp("pdffilelist.txt")), Temp("~pdf0001.pdf") + "\r\n" + Temp("~pdf0002.pdf") + "\r\n");
  EXPECT_EQ(pdf_check::PageCount(Temp("~pdf0001.pdf")) + pdf_check::PageCount(Temp("~pdf0002.pdf")),
            pdf_check::PageCount(Pdf()));
}

TEST_F(ExportFixture, OneEntryConvertsTheWholeTextWithItsIndex) {
  ExportPdf(WriteText(Text({"#!Quarn index 1", "2:■Qu■唯一", "■Qu■唯一", "本文"})), Pdf(), "240\t320\t8\t");
  const std::string text = pdf_check::PdfText(Pdf());
  EXPECT_EQ(text, "#!Quarnindex12:■Qu■唯一■Qu■唯一本文");
  EXPECT_TRUE(FilesIn(work.file("TEMP")).empty());
}

TEST_F(ExportFixture, MalformedIndexesNeverCrash) {
  struct Case {
    const char* what;
    std::string text;
    int pages;
    const char* has;  // UTF-8 text the PDF must read
  } cases[] = {
      {"entry without a line number converts whole", Text({"#!Quarn index 2", "x:一", "3:二", "二"}), 1, "x:一"},
      {"line numbers past the text", Text({"#!Quarn index 2", "3:一", "99:二", "一"}), 2, "一"},
      {"section ending before it starts", Text({"#!Quarn index 2", "4:一", "3:二", "二", "一"}), 2, "二一"},
      {"count larger than the entries", Text({"#!Quarn index 999", "3:一", "4:二"}), 2, ""},
      {"equal and empty headings stay apart", Text({"#!Quarn index 3", "5:同", "6:同", "7:", "同じ一", "同じ二",
                                                    "空"}),
       3, "同じ一同じ二空"},
  };
  for (const Case& c : cases) {
    ScriptedDialogs none;
    fs::remove(Pdf());
    ExportPdf(WriteText(c.text), Pdf(), "240\t320\t8\t");
    ASSERT_EQ(pdf_check::QpdfCheck(Pdf()), 0) << c.what;
    EXPECT_EQ(pdf_check::PageCount(Pdf()), c.pages) << c.what;
    EXPECT_NE(pdf_check::PdfText(Pdf()).find(c.has), std::string::npos) << c.what;
    EXPECT_TRUE(FilesIn(work.file("TEMP")).empty()) << c.what;
  }
}

TEST_F(ExportFixture, AnyBytesGiveASoundFile) {
  std::string binary;
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
  struct Case {
    std::string text;
    const char* option;
    int pages;
  } cases[] = {
      {binary + binary, "240\t320\t8\t", 3},
      {std::string("\0\0\x81", 3), "240\t320\t8\t", 1},
      {std::string(3000, '\x82'), "240\t320\t8\t", 12},
      // A 1 MB line without a break, on wide pages (qpdf checks pages slowly).
      {std::string(1 << 20, 'x'), "640\t640\t4\t", 168},
  };
  for (const Case& c : cases) {
    ScriptedDialogs none;
    ExportPdf(WriteText(c.text), Pdf(), c.option);
    EXPECT_EQ(pdf_check::QpdfCheck(Pdf()), 0) << c.text.size();
    EXPECT_EQ(pdf_check::PageCount(Pdf()), c.pages) << c.text.size();
  }
}

TEST_F(ExportFixture, OptionSetsThePageSizeInPoints) {
  ExportPdf(WriteText(Text({"本文"})), Pdf(), "480\t640\t10\t");
  QPDF pdf;
  pdf.processFile(Pdf().c_str());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  ASSERT_EQ(pages.size(), 1u);
  QPDFObjectHandle box = pages[0].getObjectHandle().getKey("/MediaBox");
  ASSERT_TRUE(box.isArray());
  std::vector<long long> sides;
  for (int i = 0; i < box.getArrayNItems(); ++i) sides.push_back(box.getArrayItem(i).getIntValue());
  EXPECT_EQ(sides, (std::vector<long long>{0, 0, 169, 225}));
  EXPECT_NE(ReadFile(Pdf()).find("/F0 10 Tf"), std::string::npos);
}

TEST(PdfOption, ItemsThatAreNoNumberOrDoNotFitTakeTheirDefault) {
  struct Case {
    const char* option;
    int width, height, font;
  } cases[] = {
      {"240\t320\t8\t", 84, 112, 8},
      {"480\t640\t10\t", 169, 225, 10},
      {"640\t480\t4", 225, 169, 4},
      {"", 84, 112, 8},
      {"abc\t\t8.5\t", 84, 112, 8},
      {"0\t1\t256\t", 84, 112, 8},         // 0 and 0.35 points; font over 8 bits
      {"185755\t185760\t255\t", 65534, 112, 255},  // 65534.364 fits, 65536.128 does not
      {"200000\t-5\t-1\t", 84, 112, 8},
      {"+480\t 480\t0\t", 169, 112, 0},
      {"99999999999999999999\t320\t8\t", 84, 112, 8},
  };
  for (const Case& c : cases) {
    const PdfGeometry g = PdfGeometryFromOption(c.option);
    EXPECT_EQ(g.pageWidth, c.width) << c.option;
    EXPECT_EQ(g.pageHeight, c.height) << c.option;
    EXPECT_EQ(g.fontSize, c.font) << c.option;
    EXPECT_EQ(g.leftMargin + g.topMargin, 0);
  }
}

TEST_F(ExportFixture, AFailedWriteKeepsTheEarlierPdfAndIsShown) {
  WriteFile(Pdf(), "earlier pdf");
  fs::create_directories(Temp("~pdf0002.pdf"));  // the second section's PDF cannot be written
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("doc.pdfを作成できませんでした。");
    ExportPdf(WriteText(Combined()), Pdf(), "240\t320\t8\t");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_NE(dialogs.shown()[0].find("ファイルの作成に失敗しました。"), std::string::npos);
  }
  EXPECT_EQ(ReadFile(Pdf()), "earlier pdf");
  EXPECT_EQ(StatusText(), J("doc.pdfを作成できませんでした。"));
  EXPECT_EQ(FilesIn(work.file("TEMP")), std::vector<std::string>{"~pdf0002.pdf"}) << "the folder stays";
  EXPECT_TRUE(fs::is_directory(Temp("~pdf0002.pdf")));
}

// A timed patrol and a patrol at start-up (run mode 0) alike.
TEST_F(ExportFixture, AnAutomaticPatrolLogsTheFailureWithoutABox) {
  for (const auto& [runMode, automatic] : {std::pair{1, false}, std::pair{0, true}}) {
    SCOPED_TRACE(runMode);
    App().patrolRunMode = runMode;
    App().automaticRun = automatic;
    std::remove(work.file("ErrLog.txt").c_str());
    WriteFile(Pdf(), "earlier pdf");
    fs::create_directories(Temp("~pdf0001.txt"));
    ScriptedDialogs none;
    ExportPdf(WriteText(Combined()), Pdf(), "240\t320\t8\t");
    EXPECT_EQ(ReadFile(Pdf()), "earlier pdf");
    const std::string log = ReadFile(work.file("ErrLog.txt"));
    EXPECT_EQ(log.rfind(J("doc.pdfを作成できませんでした。") + "\r\n" + J("ファイルの作成に失敗しました。"), 0), 0u) << log;
  }
}

// A PDF folder a Mac named (ダ as the kana and a combining mark) is named in
// the log as the folder is kept, not with a "?" for the mark.
TEST_F(ExportFixture, AFailureInAFolderNamedOnAMacIsLoggedAsTheFolderIsKept) {
  App().automaticRun = true;
  const std::string mac = work.file("\xE3\x82\xBF\xE3\x82\x99");
  fs::create_directories(mac);
  fs::create_directories(Temp("~pdf0001.txt"));
  ScriptedDialogs none;
  ExportPdf(WriteText(Combined()), mac + "/doc.pdf", "240\t320\t8\t");
  const std::string log = ReadFile(work.file("ErrLog.txt"));
  EXPECT_NE(log.find(platform::Utf8ToSjis(work.file("ダ/doc.pdf"))), std::string::npos) << platform::SjisToUtf8(log);
}

// A work file in the TEMP folder of a data folder a Mac named is named as
// the user knows the folder, not with a "?" for the mark.
TEST_F(ExportFixture, AWorkFileInADataFolderAMacNamedIsNamedAsItReads) {
  const std::string data = work.file("\xE3\x82\xBF\xE3\x82\x99");
  fs::create_directories(data + "/TEMP/~pdf0002.pdf");  // the second section's PDF cannot be written
  scope.reset();
  scope = std::make_unique<WorkDirScope>(data);
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage(work.file("ダ/TEMP/~pdf0002.pdf"));
  ExportPdf(WriteText(Combined()), Pdf(), "240\t320\t8\t");
}

TEST_F(ExportFixture, AMissingTextDoesNothing) {
  ScriptedDialogs none;
  ExportPdf(work.file("missing.txt"), Pdf(), "240\t320\t8\t");
  EXPECT_FALSE(fs::exists(Pdf()));
  EXPECT_TRUE(FilesIn(work.file("TEMP")).empty());
}

// Through the build: a failed PDF output is shown, keeps the earlier PDF and
// neither the build's .pdb nor the next build suffers.
TEST(PdfExportInBuild, AFailedExportLeavesTheBuildAndTheNextOne) {
  InstallFixture fx;
  Outputs().ExportPdf = &ExportPdf;
  App().SeikeiList[0] = MakeTitle("Memo", {{2, "1"}, {3, "1"}, {8, "0"}, {21, J("■")}, {26, "0"}});
  const std::string pdfDir = fx.Path("pdf");
  fs::create_directories(pdfDir);
  App().fileCopyDir = SetAnsiStrItem(SetAnsiStrItem(App().fileCopyDir, "1", '\t', 23), platform::Utf8ToSjis(pdfDir),
                                     '\t', 24);
  App().pdfOption = "240\t320\t8\t";
  const std::string pdf = pdfDir + "/Memo.pdf";
  WriteFile(pdf, "earlier pdf");
  fs::create_directories(fx.Path("TEMP/~pdf0001.txt"));
  const std::string text = J("■一の章\r\n一の本文\r\n■二の章\r\n二の本文\r\n");
  {
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Memo.pdfを作成できませんでした。");
    SetEditorText(text);
    EXPECT_EQ(InstallDocument(0), 1);
  }
  EXPECT_EQ(ReadFile(pdf), "earlier pdf");
  EXPECT_FALSE(ReadFile(fx.PdbPath("Memo")).empty());

  fs::remove(fx.PdbPath("Memo"));
  fs::remove(fx.Path("TEMP/~pdf0001.txt"));
  {
    ScriptedDialogs none;
    SetEditorText(text);
    EXPECT_EQ(InstallDocument(0), 1);
  }
  EXPECT_FALSE(ReadFile(fx.PdbPath("Memo")).empty());
  EXPECT_EQ(pdf_check::QpdfCheck(pdf), 0);
  EXPECT_EQ(pdf_check::PageCount(pdf), 2);
  EXPECT_NE(pdf_check::PdfText(pdf).find("■二の章二の本文"), std::string::npos);
  Outputs() = OutputWriters{};
}
