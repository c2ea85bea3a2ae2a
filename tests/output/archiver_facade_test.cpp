// TArchiver: archive kinds by extension and by probing, the ZIP fallback,
// path conversion and the answers to the libraries' progress messages.
#include <gtest/gtest.h>

#include <filesystem>

#include "output/ArchiverFacade.h"
#include "platform/Codec.h"
#include "tests/support/ArchiveTestSupport.h"
#include "tests/support/TestSupport.h"

using testing_support::ArchiverLibraryScope;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempDir;

namespace fs = std::filesystem;

// KindByExtension goes by the last extension only, in any letter case: "x.7z.zip" is 2, "a.tar.gz"
// and "c.Z" are 4. A name whose last dot comes before a "/" or "\" separator, or that ends in a
// dot, has no extension and gets 0, as does an extension no kind claims.
TEST(ArchiverFacade, KindByExtension) {
  const std::pair<const char*, int> cases[] = {
      {"C:\\docs\\A.ZIP", 2},  {"x.7z.zip", 2},     {"a.tar.gz", 4},    {"noext", 0},
      {"a.7z", 10},            {"b.LZH", 1},        {"c.Z", 4},         {"d.yz1", 9},
      {"e.gca", 8},            {"f.bza", 7},        {"g.arj", 6},       {"h.rar", 5},
      {"i.cab", 3},            {"dir.zip/name", 0}, {"dir.zip\\name", 0}, {"j.txt", 0},
      {"\x83\x5C.lzh", 1},  // ソ.lzh: the trail byte "\" is no separator
      {"k.zip.", 0},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(TArchiver::KindByExtension(path), kind) << path;
}

struct FacadeFiles : ::testing::Test {
  ArchiverLibraryScope libs;
  TempDir dir;
  // text is initialised from dir, so dir must stay declared above it, because members are built in
  // declaration order.
  std::string text = dir.file("note.txt");
  void SetUp() override { testing_support::WriteFile(text, "hello\r\n"); }
  // The facade is handed Shift_JIS paths throughout, so each UTF-8 temporary path goes through
  // Utf8ToSjis first.
  std::string Sjis(const std::string& path) const { return platform::Utf8ToSjis(path); }
  void Make(const std::string& cmd) {
    auto r = RunCommand("cd " + ShellQuote(dir.path()) + " && " + cmd);
    ASSERT_EQ(r.exitCode, 0) << cmd << "\n" << r.output;
  }
};

TEST_F(FacadeFiles, KindByProbeAsksTheLibraries) {
  // zip.lzh and seven.dat hold content that does not match their extension, so only probing the
  // file itself can find their kind.
  Make("bsdtar --format zip -cf a.zip note.txt && 7zz a -bd a.7z note.txt >/dev/null && bsdtar -czf a.tar.gz note.txt"
       " && cp a.zip zip.lzh && cp a.7z seven.dat");
  TArchiver arc;
  EXPECT_EQ(arc.KindByProbe(Sjis(dir.file("a.zip"))), 2);
  EXPECT_EQ(arc.KindByProbe(Sjis(dir.file("a.7z"))), 10);
  EXPECT_EQ(arc.KindByProbe(Sjis(dir.file("a.tar.gz"))), 4);
  // A successful probe leaves the facade holding a wrapper of the found kind; after the tar.gz it
  // is the tar wrapper, kind 4.
  ASSERT_TRUE(arc.customArchiver);
  EXPECT_EQ(arc.customArchiver->archiverKind, 4);
  // The extension's library refuses it: the kinds are asked in order.
  EXPECT_EQ(arc.KindByProbe(Sjis(dir.file("zip.lzh"))), 2);
  // No library takes a plain text file, so the probe answers 0 and the wrapper is dropped.
  EXPECT_EQ(arc.KindByProbe(Sjis(text)), 0);
  EXPECT_FALSE(arc.customArchiver);
}

TEST_F(FacadeFiles, ProbingRejectsCorruptAndTruncatedArchives) {
  // cut.zip keeps only the first 30 bytes of a real zip, and junk.7z is random bytes; neither of
  // them, nor an absent file, may be reported as an archive.
  Make("bsdtar --format zip -cf a.zip note.txt && head -c 30 a.zip > cut.zip && head -c 100 /dev/urandom > junk.7z");
  TArchiver arc;
  EXPECT_EQ(arc.KindByProbe(Sjis(dir.file("cut.zip"))), 0);
  EXPECT_EQ(arc.KindByProbe(Sjis(dir.file("junk.7z"))), 0);
  EXPECT_EQ(arc.KindByProbe(Sjis(dir.file("missing.zip"))), 0);
}

TEST_F(FacadeFiles, AnExistingFileNoLibraryTakesIsTriedEverywhereThenKeepsItsExtension) {
  testing_support::WriteFile(dir.file("fake.zip"), "not an archive");
  TArchiver arc;
  // SetFileName probes an existing file, so each listed library is loaded at least once. When none
  // accepts the content, the .zip extension decides, giving T7Zip in zip mode, kind 10.
  arc.SetFileName(Sjis(dir.file("fake.zip")));
  for (const char* lib : {"unlha32.dll", "cab32.dll", "tar32.dll", "unrar32.dll", "unarj32j.dll",
                          "Bga32.dll", "UnGCA32.dll", "Yz1.dll", "7-zip32.dll"})
    EXPECT_GE(platform::ArchiverLoadAttempts(lib), 1) << lib;
  ASSERT_TRUE(arc.customArchiver);
  EXPECT_EQ(arc.customArchiver->archiverKind, 10);
  EXPECT_TRUE(static_cast<T7Zip*>(arc.customArchiver.get())->zipMode);
  EXPECT_EQ(arc.customArchiver->fileName, Sjis(dir.file("fake.zip")));
}

TEST(ArchiverFacade, TheSameKindKeepsItsWrapperAndNoneLeavesNone) {
  ArchiverLibraryScope libs;
  TArchiver arc;
  arc.baseFolder = "out";
  // The new wrapper shares the facade's options object and gets its baseFolder.
  arc.SetArchiverType(4);
  TCustomArchiver* first = arc.customArchiver.get();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->options, arc.options.get());
  EXPECT_EQ(first->baseFolder, "out");
  // Asking again for the same kind keeps the same wrapper object, so tar32.dll is loaded only
  // once; an unclaimed extension then leaves no wrapper, and Compress answers -1.
  arc.SetArchiverType(4);
  EXPECT_EQ(arc.customArchiver.get(), first);
  EXPECT_EQ(platform::ArchiverLoadAttempts("tar32.dll"), 1);
  arc.SetFileName("name.unknown");
  EXPECT_FALSE(arc.customArchiver);
  EXPECT_EQ(arc.Compress("a.txt"), -1);
}

TEST(ArchiverFacade, ConvertPathEscapesBracketsOnlyForTZip) {
  ArchiverLibraryScope libs;
  const std::string list = "C:\\a[1]\\\x83\x5C\\b.txt";  // the ソ keeps its trail byte
  TArchiver seven;
  // While 7-zip32.dll is present, kind 2 goes to T7Zip, kind 10; with it hidden, the same request
  // gets TZip, kind 2. Both turn separators into "/", but only TZip escapes "[" and "]".
  seven.SetArchiverType(2);
  ASSERT_EQ(seven.customArchiver->archiverKind, 10);
  EXPECT_EQ(seven.ConvertPath(list), "C:/a[1]/\x83\x5C/b.txt");
  platform::HideArchiverLibrary("7-zip32.dll");
  TArchiver zip;
  zip.SetArchiverType(2);
  ASSERT_EQ(zip.customArchiver->archiverKind, 2);
  EXPECT_EQ(zip.ConvertPath(list), "C:/a\\[1\\]/\x83\x5C/b.txt");
}

TEST_F(FacadeFiles, ZipFallsBackToTheZipLibrariesThenFails) {
  const std::string odd = dir.file("a[1] b.txt");
  testing_support::WriteFile(odd, "odd");
  // With 7-zip32.dll hidden, out.zip goes to TZip, so the bracketed name passes through its
  // escaping.
  platform::HideArchiverLibrary("7-zip32.dll");
  {
    TArchiver arc;
    arc.SetFileName(Sjis(dir.file("out.zip")));
    ASSERT_TRUE(arc.customArchiver);
    EXPECT_EQ(arc.customArchiver->archiverKind, 2);
    EXPECT_EQ(arc.Compress("\"" + Sjis(odd) + "\""), 0);
  }
  // The stored name carries no escape backslashes: the archive holds the name exactly as it is on
  // disk.
  auto r = RunCommand("bsdtar -tf " + ShellQuote(dir.file("out.zip")));
  EXPECT_EQ(r.output, "a[1] b.txt\n");
  // With zip32j.dll hidden as well, no zip library is left, so Compress answers -1 and writes no
  // file.
  platform::HideArchiverLibrary("zip32j.dll");
  TArchiver arc;
  arc.SetFileName(Sjis(dir.file("out2.zip")));
  EXPECT_EQ(arc.Compress(Sjis(text)), -1);
  EXPECT_FALSE(fs::exists(dir.file("out2.zip")));
}

TEST_F(FacadeFiles, ProgressMessagesAreAnsweredAndCanStopTheLibrary) {
  testing_support::WriteFile(dir.file("two.txt"), "2");
  int seen = 0;
  {
    TArchiver arc;
    // onProgress is called once per file, here twice, with the facade as sender and a nonzero
    // lParam; returning true lets the work go on.
    arc.onProgress = [&](TArchiver* sender, std::uintptr_t, std::intptr_t lParam) {
      EXPECT_EQ(sender, &arc);
      EXPECT_NE(lParam, 0);
      ++seen;
      return true;
    };
    arc.SetFileName(Sjis(dir.file("ok.zip")));
    EXPECT_EQ(arc.Compress(Sjis(text) + " " + Sjis(dir.file("two.txt"))), 0);
  }
  EXPECT_EQ(seen, 2);
  EXPECT_TRUE(fs::exists(dir.file("ok.zip")));
  TArchiver arc;
  // Setting abortRequested before Compress makes it fail, and it leaves behind no archive and no
  // .tmp file.
  arc.abortRequested = true;
  arc.SetFileName(Sjis(dir.file("stopped.zip")));
  EXPECT_NE(arc.Compress(Sjis(text)), 0);
  EXPECT_FALSE(fs::exists(dir.file("stopped.zip")));
  EXPECT_EQ(fs::directory_iterator(dir.path()) == fs::directory_iterator(), false);
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".tmp") << "temporary file left";
}
