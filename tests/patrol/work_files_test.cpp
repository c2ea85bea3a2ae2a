// The work-file paths shared by the fetch and format stages.
#include <gtest/gtest.h>

#include "core/Helpers.h"
#include "patrol/PatrolState.h"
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

TEST(WorkFiles, EachLinkAddressOfADialogKeepsAFileOfItsOwn) {
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope(dir.path());
  PatrolState state;
  const std::string first = "http://h/2008/1/12.html", second = "http://h/2008/11/2.html";
  const std::string longOne = "http://h/" + std::string(300, 'q') + "?id=1", longTwo = longOne.substr(0, longOne.size() - 1) + "2";
  // The first address to come keeps the plain name.
  EXPECT_EQ(state.LinkPageFile(first), LinkPagePath(first));
  EXPECT_EQ(LinkPagePath(second), LinkPagePath(first));
  const std::string secondFile = state.LinkPageFile(second);
  EXPECT_NE(secondFile, LinkPagePath(first));
  EXPECT_NE(state.LinkPageFile(longTwo), state.LinkPageFile(longOne));
  // Asked again, in any order, each address gives the file it was given.
  EXPECT_EQ(state.LinkPageFile(second), secondFile);
  EXPECT_EQ(state.LinkPageFile(first), LinkPagePath(first));
  for (const std::string& url : {first, second, longOne, longTwo}) {
    const std::string name = state.LinkPageFile(url).substr(dir.path().size() + 4);
    EXPECT_LE(name.size(), 255u) << url;
    EXPECT_EQ(name.find('/'), std::string::npos) << url;
  }
}

// The patrol dialog is made anew for every run: an offline run, or a run of
// another title that links to one of the addresses, comes in a dialog of its
// own, in another order, and must still find each address's page where the
// runs before it stored it.
TEST(WorkFiles, ALaterDialogFindsEachLinkPageWhereTheEarlierOneStoredIt) {
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope(dir.path());
  const std::string first = "http://h/p?id=1", second = "http://h/p/id=1";
  ASSERT_EQ(LinkPagePath(first), LinkPagePath(second));
  std::string firstFile, secondFile;
  {
    PatrolState online;
    firstFile = online.LinkPageFile(first);
    secondFile = online.LinkPageFile(second);
  }
  ASSERT_NE(firstFile, secondFile);
  PatrolState offline;  // only the second address, or the links the other way round
  EXPECT_EQ(offline.LinkPageFile(second), secondFile);
  EXPECT_EQ(offline.LinkPageFile(first), firstFile);

  // Another work folder starts with no page stored.
  testing_support::TempDir other;
  testing_support::WorkDirScope otherScope(other.path());
  PatrolState elsewhere;
  EXPECT_EQ(elsewhere.LinkPageFile(second), LinkPagePath(second));
}

}  // namespace
