// The PDF merger: pages of the listed files in list order, one PDF 1.2 file,
// and an earlier output kept when the merge fails.
#include <gtest/gtest.h>

#include "platform/Codec.h"
#include "platform/PdfMerge.h"
#include "tests/output/PdfTestUtil.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/TestSupport.h"

using testing_support::Fixture;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The one-page fixture with another text ("xyz") and page height (113); the
// replaced bytes have the same length, so the offsets still hold.
std::string OtherPage() {
  std::string pdf = ReadFile(Fixture("pdf/two_lines.pdf"));
  pdf.replace(pdf.find("<616263>"), 8, "<78797a>");
  pdf.replace(pdf.find("0 0 84 112"), 10, "0 0 84 113");
  return pdf;
}

struct MergeFixture : ::testing::Test {
  TempDir dir;
  std::string first = Fixture("pdf/two_lines.pdf");
  std::string second = dir.file("second.pdf");
  std::string list = dir.file("pdffilelist.txt");
  std::string out = dir.file("merged.pdf");
  void SetUp() override { WriteFile(second, OtherPage()); }
};

}  // namespace

TEST_F(MergeFixture, PagesFollowTheListOrder) {
  WriteFile(list, second + "\r\n" + first + "\r\n" + second + "\r\n");
  const platform::PdfMergeResult r = platform::CombinePDFEx(list, out);
  ASSERT_TRUE(r.ok) << platform::SjisToUtf8(r.message);
  EXPECT_EQ(pdf_check::QpdfCheck(out), 0);
  EXPECT_EQ(pdf_check::PageCount(out), 3);
  EXPECT_EQ(pdf_check::PdfText(out), "xyz日本abc日本xyz日本");
  const std::string bytes = ReadFile(out);
  EXPECT_EQ(bytes.rfind("%PDF-1.2\n", 0), 0u);
  EXPECT_NE(bytes.find("<616263> Tj"), std::string::npos) << "stream data is kept as written";
  EXPECT_EQ(bytes.find("/ObjStm"), std::string::npos);
}

TEST_F(MergeFixture, AFailedMergeKeepsTheEarlierOutput) {
  const std::string garbage = dir.file("garbage.pdf");
  WriteFile(garbage, "no pdf at all");
  struct Case {
    const char* what;
    std::string list;
  } cases[] = {
      {"missing file", first + "\r\n" + dir.file("missing.pdf") + "\r\n"},
      {"not a PDF", first + "\r\n" + garbage + "\r\n"},
      {"empty list", "\r\n"},
  };
  for (const Case& c : cases) {
    WriteFile(out, "earlier");
    WriteFile(list, c.list);
    const platform::PdfMergeResult r = platform::CombinePDFEx(list, out);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.message.rfind(J("PDFファイルを結合できませんでした。"), 0), 0u) << c.what;
    EXPECT_EQ(ReadFile(out), "earlier") << c.what;
  }
  EXPECT_FALSE(platform::CombinePDFEx(dir.file("nolist.txt"), out).ok);
}

// Memory running out while the sections are merged is told in the program's
// words, not as the library's "std::bad_alloc"; the earlier output stays.
TEST_F(MergeFixture, MemoryRunningOutIsToldInTheProgramsWords) {
  WriteFile(out, "earlier");
  WriteFile(second, OtherPage() + std::string(std::size_t{4} << 20, '\n'));
  WriteFile(list, first + "\r\n" + second + "\r\n");
  platform::PdfMergeResult r;
  {
    testing_support::LargeAllocationsFail fail(std::size_t{1} << 20);
    r = platform::CombinePDFEx(list, out);
  }
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(platform::SjisToUtf8(r.message), "PDFファイルを結合できませんでした。\r\nメモリを確保できませんでした。");
  EXPECT_EQ(ReadFile(out), "earlier");
}
