// The work-file paths shared by the fetch and format stages.
#include <gtest/gtest.h>

#include "core/Helpers.h"
#include "patrol/WorkFiles.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(WorkFiles, PageFilesAreNamedAfterTheCleanedNameInFolder01) {
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope(dir.path());
  EXPECT_EQ(TempPagePath(), dir.file("01/temp.htm"));
  EXPECT_EQ(TitlePagePath("a b:c"), dir.file("01/abc.htm"));
  EXPECT_EQ(LinkPagePath("http://h/x?a=1"), dir.file("01/httphxa=1.htm"));
  // A name made only of removed characters still names a file in "01".
  EXPECT_EQ(TitlePagePath("/:* "), dir.file("01/_.htm"));
  // A title named "temp" keeps its page apart from the temporary file.
  EXPECT_EQ(TitlePagePath("temp"), dir.file("01/temp~.htm"));
  EXPECT_EQ(TitlePagePath("te mp"), dir.file("01/temp~.htm"));
  EXPECT_EQ(TitlePagePath("Temp"), dir.file("01/Temp.htm"));
  // A very long address stays a single file name of at most 255 bytes.
  const std::string name = LinkPagePath("http://h/" + std::string(5000, 'a')).substr(dir.path().size() + 4);
  EXPECT_LE(name.size(), 255u);
  EXPECT_EQ(name.find('/'), std::string::npos);
  EXPECT_EQ(name.substr(name.size() - 4), ".htm");
}

}  // namespace
