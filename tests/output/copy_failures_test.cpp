// The copies and pages of a build that cannot be written: each is said in the
// status line and the error log, an earlier copy stays, and the document
// itself is still made.
#include <gtest/gtest.h>

#include <filesystem>

#include "output/OutputWriters.h"
#include "tests/docbuild/InstallFixture.h"
#include "tests/support/TestSupport.h"

using testing_support::ReadFile;
using testing_support::WriteFile;
namespace fs = std::filesystem;

TEST(BuildCopies, ACopyThatCannotBeWrittenIsReportedAndTheBuildStands) {
  struct Case {
    const char* what;
    int flagItem, folderItem;
    const char* file;  // the copy's name; a folder takes its place
  };
  const Case cases[] = {
      {".pdb copy", 1, 3, "Memo.pdb"},  {".txt copy", 2, 4, "Memo.txt"},
      {"HTML page", 5, 6, "Memo.html"}, {"GIF-wrapped copy", 7, 8, "Memo.gif"},
      {"JPEG-wrapped copy", 9, 10, "Memo.jpeg"},
  };
  for (const bool automatic : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (automatic ? " (automatic run)" : ""));
      InstallFixture fx;
      InstallOutputWriters();
      App().automaticRun = automatic;
      const std::string folder = fx.Path("copies");
      fs::create_directories(fs::path(folder) / c.file / "kept");
      std::string option = "0\t0\tC:\tC:\t";
      option = SetAnsiStrItem(option, "1", '\t', c.flagItem);
      option = SetAnsiStrItem(option, platform::Utf8ToSjis(folder), '\t', c.folderItem);
      App().fileCopyDir = option;
      SetEditorText("Body\r\n");

      EXPECT_EQ(InstallDocument(0), 1);
      EXPECT_TRUE(fs::exists(fx.PdbPath("Memo")));
      const std::string failed = std::string(c.file) + J("を作成できませんでした。");
      const std::string shown = c.flagItem == 5 ? platform::Utf8ToSjis(folder + "/" + c.file) +
                                                      J("を書き込めませんでした。")
                                                : failed;
      EXPECT_EQ(StatusText(), shown);
      const std::string log = ReadFile(fx.Path("ErrLog.txt"));
      EXPECT_EQ(log.rfind(shown + "\r\n", 0), 0u) << log;
      EXPECT_NE(log.find(platform::Utf8ToSjis(folder + "/" + c.file) + "\r\n"), std::string::npos) << log;
      EXPECT_TRUE(fs::exists(fs::path(folder) / c.file / "kept"));
      // No text copy, no text-copy mark on the row.
      ASSERT_EQ(StandInDocListRows().size(), 1u);
      EXPECT_EQ(StandInDocListRows()[0].subImage, -1);
      Outputs() = OutputWriters{};
    }
  }
}
