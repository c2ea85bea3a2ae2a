// The archiver wrappers: their command lines, and the base's rules against a
// fake library that records its calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "output/ArchiverFacade.h"
#include "output/Archivers.h"
#include "platform/Codec.h"
#include "tests/support/ArchiveTestSupport.h"
#include "tests/support/TestSupport.h"

using testing_support::ArchiverLibraryScope;
using testing_support::FakeArchiverCalls;
using testing_support::FakeArchiverLibrary;

namespace {

// Each row covers one wrapper: a label for failures, a factory, the archive name and the expected
// compress and extract lines. An empty compress line means the wrapper builds none.
struct LineCase {
  const char* name;
  std::function<std::unique_ptr<TCustomArchiver>()> make;
  const char* archive;
  const char* compress;
  const char* extract;
};

template <class T>
std::function<std::unique_ptr<TCustomArchiver>()> Make(bool zipMode = false) {
  return [zipMode]() -> std::unique_ptr<TCustomArchiver> {
    auto w = std::make_unique<T>(nullptr);
    if constexpr (std::is_same_v<T, T7Zip>) w->zipMode = zipMode;
    return w;
  };
}

}  // namespace

// Each line is the verb, the wrapper's default switches, the quoted archive name and then the file
// list. TZip's compress line starts with a "!" mark, and Rar and Arj build no compress line.
TEST(ArchiverLines, DefaultOptionsGiveEachLibraryItsLines) {
  ArchiverLibraryScope libs;
  const LineCase cases[] = {
      {"TLha", Make<TLha>(), "arc.lzh", "a -a2 -n1 -x1 -m1 -r2 \"arc.lzh\" a.txt", "e -a2 -n1 -x1 -m1 -r2 \"arc.lzh\" a.txt"},
      {"TZip", Make<TZip>(), "arc.zip", "!-u -S -q -r \"arc.zip\" a.txt", "-u --i -q -o \"arc.zip\" a.txt"},
      {"TCab", Make<TCab>(), "arc.cab", "-a -i -n -o -r \"arc.cab\" a.txt", "-x -i -n -o -r \"arc.cab\" a.txt"},
      {"TTar", Make<TTar>(), "arc.tgz", "-c --display-dialog=0 \"arc.tgz\" a.txt", "-x --display-dialog=0 \"arc.tgz\" a.txt"},
      {"TRar", Make<TRar>(), "arc.rar", "", "-x -y -u -o -s -r \"arc.rar\" a.txt"},
      {"TArj", Make<TArj>(), "arc.arj", "", "x -i- -hm -f+ -y+ -ha+ -p1 \"arc.arj\" a.txt"},
      {"TBga", Make<TBga>(), "arc.gza", "a -i -n -o -r -a \"arc.gza\" a.txt", "x -i -n -o -r -a \"arc.gza\" a.txt"},
      {"TGca", Make<TGca>(), "arc.gca", "a -xx1 \"arc.gca\" a.txt", "ex -xx1 \"arc.gca\" a.txt"},
      {"TYz1", Make<TYz1>(), "arc.yz1", "c -i1 -y1 \"arc.yz1\" a.txt", "x -i1 -y1 \"arc.yz1\" a.txt"},
      {"T7Zip zip", Make<T7Zip>(true), "arc.zip", "u -tzip -hide -aoa -y -r0 \"arc.zip\" a.txt",
       "x -tzip -hide -aoa -y -r0 \"arc.zip\" a.txt"},
      {"T7Zip", Make<T7Zip>(), "arc.7z", "u -hide -aoa -y -r0 \"arc.7z\" a.txt", "x -hide -aoa -y -r0 \"arc.7z\" a.txt"},
  };
  for (const LineCase& c : cases) {
    auto w = c.make();
    w->SetFileName(c.archive);
    EXPECT_EQ(w->MakeCompressCommand("a.txt"), c.compress) << c.name;
    EXPECT_EQ(w->MakeExtractCommand("a.txt"), c.extract) << c.name;
  }
}

// With updateMode off, the verb is "a" instead of "u". The wrapper adds -ms=off and, when
// extraSwitches already holds it, it still appears only once; zip mode leaves it out and puts
// -tzip first.
TEST(ArchiverLines, SevenZipAddsMsOffOnceAndNeverForZip) {
  ArchiverLibraryScope libs;
  TArchiveOptions o;
  o.updateMode = false;
  T7Zip w(nullptr);
  w.options = &o;
  w.SetFileName("arc.7z");
  EXPECT_EQ(w.MakeCompressCommand("a.txt"), "a -hide -aoa -y -r0 -ms=off \"arc.7z\" a.txt");
  o.extraSwitches = "-ms=off";
  EXPECT_EQ(w.MakeCompressCommand("a.txt"), "a -hide -aoa -y -r0 -ms=off \"arc.7z\" a.txt");
  o.extraSwitches.clear();
  w.zipMode = true;
  EXPECT_EQ(w.MakeCompressCommand("a.txt"), "a -tzip -hide -aoa -y -r0 \"arc.7z\" a.txt");
}

TEST(ArchiverLines, ExclusionsFollowTheListAndTextPiecesOnlyWhenSet) {
  ArchiverLibraryScope libs;
  TArchiveOptions o;
  T7Zip sz(nullptr);
  sz.options = &o;
  EXPECT_EQ(sz.GetOptionString(), "-hide -aoa -y -r0");
  o.excludeList.Add("*.bak");
  o.excludeList.Add("tmp\\*");
  o.method = "x9";
  o.workFolder = "C:\\work dir";
  // The order is the fixed switches, the method, the work folder (quoted because it holds a
  // blank), then one -x! exclusion per list entry in the order the entries were added.
  EXPECT_EQ(sz.GetOptionString(), "-hide -aoa -y -r0 -mx9 \"-wC:\\work dir\" -x!*.bak -x!tmp\\*");
  TLha lha(nullptr);
  lha.options = &o;
  // TLha writes the same pieces in its own forms: -jm for the method and -jx for each exclusion.
  EXPECT_EQ(lha.GetOptionString(), "-a2 -n1 -x1 -m1 -r2 -jmx9 \"-wC:\\work dir\" -jx*.bak -jxtmp\\*");
  o.password = "pw";
  TZip zip(nullptr);
  zip.options = &o;
  zip.SetFileName("a.zip");
  // TZip writes the method, the password and the work folder in its own forms, quoting the
  // password with a trailing blank. It carries no exclusions, and an empty file list leaves
  // nothing after the archive name.
  EXPECT_EQ(zip.MakeCompressCommand(""), "!-u -S -q -r -x9 \"-Ppw \" \"-bC:\\work dir\" \"a.zip\"");
}

TEST(ArchiverLines, LhaLinesAreNotTrimmedOthersAre) {
  ArchiverLibraryScope libs;
  TLha lha(nullptr);
  lha.SetFileName("arc.lzh");
  // TLha keeps a trailing blank of the file list, while TCab's line is trimmed.
  EXPECT_EQ(lha.MakeCompressCommand("a.txt "), "a -a2 -n1 -x1 -m1 -r2 \"arc.lzh\" a.txt ");
  TCab cab(nullptr);
  cab.SetFileName("arc.cab");
  EXPECT_EQ(cab.MakeCompressCommand("a.txt "), "-a -i -n -o -r \"arc.cab\" a.txt");
}

TEST(ArchiverLines, TestLinesGoToTheLibrary) {
  ArchiverLibraryScope libs;
  auto calls = std::make_shared<FakeArchiverCalls>();
  platform::SetArchiverLibrary("unlha32.dll", FakeArchiverLibrary(calls, "Unlha"));
  platform::SetArchiverLibrary("7-zip32.dll", FakeArchiverLibrary(calls, "SevenZip"));
  platform::SetArchiverLibrary("unrar32.dll", FakeArchiverLibrary(calls, "Unrar"));
  TLha lha(nullptr);
  lha.SetFileName("arc.lzh");
  lha.baseFolder = "out";
  // TestArchive sends a test line to the library's main entry. TLha's keeps only -n1 -r2 of its
  // switches and leaves out baseFolder, T7Zip's adds the file list, and TRar uses "-t".
  EXPECT_EQ(lha.TestArchive(""), 0);
  T7Zip sz(nullptr);
  sz.SetFileName("arc.7z");
  EXPECT_EQ(sz.TestArchive("a.txt"), 0);
  TRar rar(nullptr);
  rar.SetFileName("arc.rar");
  EXPECT_EQ(rar.TestArchive(""), 0);
  std::vector<std::string> mains;
  for (const auto& l : calls->log)
    if (l.rfind("main|", 0) == 0) mains.push_back(l.substr(5));
  EXPECT_EQ(mains, (std::vector<std::string>{"t -n1 -r2 \"arc.lzh\"", "t -hide -aoa -y -r0 \"arc.7z\" a.txt",
                                             "-t -y -u -o -s -r \"arc.rar\""}));
  // No test line of their own: nothing runs.
  TTar tar(nullptr);
  TGca gca(nullptr);
  EXPECT_EQ(tar.TestArchive("x"), 0);
  EXPECT_EQ(gca.TestArchive("x"), 0);
}

TEST(ArchiverLines, RarAndArjNeverCompress) {
  ArchiverLibraryScope libs;
  auto calls = std::make_shared<FakeArchiverCalls>();
  platform::SetArchiverLibrary("unrar32.dll", FakeArchiverLibrary(calls, "Unrar"));
  platform::SetArchiverLibrary("unarj32j.dll", FakeArchiverLibrary(calls, "Unarj"));
  TRar rar(nullptr);
  TArj arj(nullptr);
  std::uint32_t size = 10;
  unsigned char buf[10] = {};
  // Rar and Arj refuse to compress, both to a file and to memory, with the fixed code 32803 and
  // without any main-entry call.
  for (TCustomArchiver* w : {static_cast<TCustomArchiver*>(&rar), static_cast<TCustomArchiver*>(&arj)}) {
    EXPECT_EQ(w->Compress("a.txt"), 32803);
    EXPECT_EQ(w->CompressToMemory("a.txt", buf, size, 0, 0), 32803);
  }
  for (const auto& l : calls->log) EXPECT_EQ(l.find("main|"), std::string::npos) << l;
}

TEST(ArchiverLines, GcaNamesFullPathsWithoutChangingTheCurrentFolder) {
  ArchiverLibraryScope libs;
  const auto before = std::filesystem::current_path();
  TGca gca(nullptr);
  gca.SetFileName("arc.gca");
  gca.baseFolder = "/data/in\\";
  // The list is split at commas and blanks, with quotes keeping "sub dir/b.txt" whole. Each
  // relative name is joined to baseFolder with "\" turned into "/", "../" climbs one level,
  // absolute names stay as given, and the quotes are dropped.
  EXPECT_EQ(gca.MakeCompressCommand("a.txt,\"sub dir/b.txt\" ../c.txt /abs/d.txt"),
            "a -xx1 \"arc.gca\" /data/in/a.txt /data/in/sub dir/b.txt /data/c.txt /abs/d.txt");
  // Building the line leaves the process's current folder as it was.
  EXPECT_EQ(std::filesystem::current_path(), before);
  gca.baseFolder.clear();
  EXPECT_EQ(gca.MakeCompressCommand("a.txt b.txt"), "a -xx1 \"arc.gca\" a.txt b.txt");
  // Extracting "*.*" uses the verb "e" with no file list, where a named list gets "ex".
  EXPECT_EQ(gca.MakeExtractCommand("*.*"), "e -xx1 \"arc.gca\"");
}

TEST(ArchiverLines, ZipSendsItsLineWithoutTheMarkAndNeverRetriesAFailedLoad) {
  ArchiverLibraryScope libs;
  auto calls = std::make_shared<FakeArchiverCalls>();
  platform::SetArchiverLibrary("zip32j.dll", FakeArchiverLibrary(calls, "Zip"));
  {
    TZip zip(nullptr);
    zip.SetFileName("arc.zip");
    EXPECT_EQ(zip.Compress("a.txt"), 0);
    ASSERT_FALSE(calls->log.empty());
    // The library gets the line without TZip's leading "!", and output holds the library's answer
    // text.
    EXPECT_EQ(calls->log.back(), "main|-u -S -q -r \"arc.zip\" a.txt");
    EXPECT_EQ(zip.output, "done");
    EXPECT_EQ(zip.Compress("b.txt"), 0);
    // A second Compress reuses the loaded library, so there is one load attempt for both calls.
    EXPECT_EQ(platform::ArchiverLoadAttempts("zip32j.dll"), 1);
  }
  platform::HideArchiverLibrary("zip32j.dll");
  TZip zip(nullptr);
  // A new object whose load fails answers -1 to every call and does not try again; the count of 2
  // is the first object's load plus this one.
  EXPECT_EQ(zip.Compress("a.txt"), -1);
  EXPECT_EQ(zip.Compress("a.txt"), -1);
  EXPECT_EQ(zip.Execute("!-u \"x.zip\""), -1);
  EXPECT_EQ(platform::ArchiverLoadAttempts("zip32j.dll"), 2);  // one more, for this object only
}

// ---- the base's rules, against a fake library ----

struct BaseFixture : ::testing::Test {
  ArchiverLibraryScope libs;
  std::shared_ptr<FakeArchiverCalls> calls = std::make_shared<FakeArchiverCalls>();
  // Load registers a fake.dll that lacks the named entries, then loads a bare TCustomArchiver from
  // it with the entry prefix "Fake".
  std::unique_ptr<TCustomArchiver> Load(std::vector<std::string> without = {}) {
    platform::SetArchiverLibrary("fake.dll", FakeArchiverLibrary(calls, "Fake", std::move(without)));
    auto w = std::make_unique<TCustomArchiver>(nullptr);
    w->LoadDll("fake.dll", "Fake");
    return w;
  }
};

TEST_F(BaseFixture, LoadingHandsTheLibraryTheMessageWindowAndSwitchesTheCursorOff) {
  TArchiver facade;
  platform::SetArchiverLibrary("fake.dll", FakeArchiverLibrary(calls, "Fake"));
  TCustomArchiver w(&facade);
  // The library name matches in any letter case. Loading first passes the facade's window handle
  // to the library as owner, then turns its cursor off.
  w.LoadDll("FAKE.DLL", "Fake");
  EXPECT_EQ(calls->ownerWindow, facade.windowHandle);
  EXPECT_EQ(calls->log, (std::vector<std::string>{"owner", "cursor|0"}));
  EXPECT_EQ(w.GetVersion(), 123);
  // GetProc looks entries up by their full name; an absent one gives nullptr.
  EXPECT_NE(w.GetProc("FakeGetVersion"), nullptr);
  EXPECT_EQ(w.GetProc("FakeNothing"), nullptr);
}

TEST_F(BaseFixture, CommandLinesAndExecute) {
  auto w = Load();
  w->SetFileName("d\\arc.lzh");
  // With the base's empty switch text, two blanks separate the verb from the quoted archive name.
  EXPECT_EQ(w->MakeCompressCommand(""), "a  \"d\\arc.lzh\"");
  w->baseFolder = "out";
  const std::string withSlash = w->MakeExtractCommand("x.txt");
  w->baseFolder = "out\\";
  // baseFolder is quoted and ends in "\" whether or not it was given with one.
  EXPECT_EQ(w->MakeExtractCommand("x.txt"), withSlash);
  EXPECT_EQ(withSlash, "e  \"d\\arc.lzh\" \"out\\\" x.txt");
  // A folder ending in a double-byte character whose trail byte is "\" still gets its "\".
  w->baseFolder = "\x83\x5C";  // ソ
  EXPECT_EQ(w->MakeExtractCommand(""), "e  \"d\\arc.lzh\" \"\x83\x5C\\\"");

  calls->mainResult = 0x8019;
  // Execute hands back the main entry's result unchanged, gives the library a non-null 32768-byte
  // output buffer, and keeps the library's text in output.
  EXPECT_EQ(w->Execute(""), 0x8019);
  EXPECT_EQ(calls->nullTexts, std::vector<bool>{false});
  EXPECT_EQ(calls->log.back(), "main|");
  EXPECT_EQ(calls->lastOutputSize, 32768u);
  EXPECT_EQ(w->output, "done");
}

TEST_F(BaseFixture, DialogBufferSizesAndText) {
  // The dialog buffer is one byte longer than the text but never under 520: 600 gives 601, while
  // 10 and 0 give 520.
  EXPECT_EQ(TCustomArchiver::ConfigDialogBufferSize(600), 601u);
  EXPECT_EQ(TCustomArchiver::ConfigDialogBufferSize(10), 520u);
  EXPECT_EQ(TCustomArchiver::ConfigDialogBufferSize(0), 520u);
  auto w = Load();
  std::string text = "-a1";
  calls->dialogAnswer = std::string(519, 'x');  // fills a 520-byte buffer
  // ConfigDialog passes the text and mode 3, then copies the answer back into text, here 519
  // characters plus the terminator in the 520-byte buffer.
  EXPECT_TRUE(w->ConfigDialog(3, text));
  EXPECT_EQ(calls->log.back(), "dialog|-a1|3");
  EXPECT_EQ(text, calls->dialogAnswer);
}

TEST_F(BaseFixture, MemoryEntriesZeroTheSizeFirst) {
  auto w = Load();
  unsigned char buf[64] = {};
  std::uint32_t size = 64;
  std::time_t t = 0;
  std::uint16_t attr = 0;
  // size carries the buffer's capacity in, which the library sees as memCapacity, and it holds 0
  // after the call.
  EXPECT_EQ(w->ExtractMem("e x", buf, size, &t, &attr), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(calls->memCapacity, 64u);
  size = 5;
  // A time of 0 reaches the library as a null pointer, while the 1234 below is passed as a real
  // one.
  EXPECT_EQ(w->CompressMem("a x", buf, size, 0, 0), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(calls->memCapacity, 5u);
  EXPECT_TRUE(calls->memTimeWasNull);
  size = 5;
  w->CompressMem("a x", buf, size, 1234, 0);
  EXPECT_FALSE(calls->memTimeWasNull);
}

TEST_F(BaseFixture, SearchProtocol) {
  auto w = Load();
  w->BeginSearch("*");  // no file name: nothing is asked
  EXPECT_FALSE(w->NextSearch());
  // Only the cursor record that loading writes may be in the log.
  EXPECT_TRUE(calls->log.empty() || calls->log.back() == "cursor|0");
  calls->log.clear();

  w->SetFileName("arc.lzh");
  w->openMode = 2;
  // With a file name set, BeginSearch opens the archive in openMode and starts FindFirst with the
  // pattern. The first NextSearch returns that entry in entryInfo, and the next one asks FindNext.
  w->BeginSearch("*.txt");
  EXPECT_TRUE(w->NextSearch());
  EXPECT_STREQ(w->entryInfo.fileName, "one.txt");
  EXPECT_FALSE(w->NextSearch());  // FindNext answers -1
  EXPECT_EQ(calls->log, (std::vector<std::string>{"open|arc.lzh|2", "first|*.txt", "next"}));
  // Any command closes the open archive first.
  w->Execute("t");
  // The fake's open handle 42 is closed, and archiveHandle is reset to 0.
  EXPECT_EQ(calls->log[3], "close|42");
  EXPECT_EQ(w->archiveHandle, 0u);
  EXPECT_EQ(w->GetFileCount(), 7);
  EXPECT_TRUE(w->CheckArchive("x.lzh", 0));
  EXPECT_EQ(calls->log.back(), "check|x.lzh|0");
}

TEST_F(BaseFixture, MissingLibraryAndMissingEntriesGiveTheMissingResults) {
  // hidden is loaded while fake.dll cannot be found, so its dllHandle stays null; partialLoaded
  // loads but lacks every listed entry.
  platform::HideArchiverLibrary("fake.dll");
  auto hidden = Load();
  auto partial = Load({"", "CheckArchive", "OpenArchive", "FindFirst", "FindNext", "GetVersion", "GetFileCount",
                       "ExtractMem", "CompressMem", "ConfigDialog"});
  platform::HideArchiverLibrary("fake.dll", false);
  auto partialLoaded = Load({"", "CheckArchive", "OpenArchive", "FindFirst", "FindNext", "GetVersion",
                             "GetFileCount", "ExtractMem", "CompressMem", "ConfigDialog"});
  EXPECT_EQ(hidden->dllHandle, nullptr);
  EXPECT_NE(partialLoaded->dllHandle, nullptr);
  // Either way each call gives its missing result: -1 for commands, false for checks and searches,
  // 0 for version and count, and the dialog text left untouched.
  for (TCustomArchiver* w : {hidden.get(), partialLoaded.get()}) {
    unsigned char buf[4];
    std::uint32_t size = 4;
    std::string text = "keep";
    w->SetFileName("a.lzh");
    EXPECT_EQ(w->Execute("a x"), -1);
    EXPECT_EQ(w->Compress("x"), -1);
    EXPECT_EQ(w->Extract("x"), -1);
    EXPECT_EQ(w->ExtractMem("e", buf, size, nullptr, nullptr), -1);
    EXPECT_EQ(w->CompressMem("a", buf, size, 0, 0), -1);
    EXPECT_FALSE(w->CheckArchive("a.lzh", 0));
    EXPECT_FALSE(w->OpenArchive("a.lzh", 0));
    EXPECT_FALSE(w->FindFirst("*"));
    EXPECT_FALSE(w->FindNext());
    EXPECT_EQ(w->GetVersion(), 0);
    EXPECT_EQ(w->GetFileCount(), 0);
    EXPECT_FALSE(w->ConfigDialog(1, text));
    EXPECT_EQ(text, "keep");
    w->BeginSearch("*");
    EXPECT_FALSE(w->NextSearch());
  }
}

TEST(ArchiverLines, TheFourAbsentKindsHaveNoLibrary) {
  ArchiverLibraryScope libs;
  TArj arj(nullptr);
  TBga bga(nullptr);
  TGca gca(nullptr);
  TYz1 yz1(nullptr);
  for (TCustomArchiver* w : std::initializer_list<TCustomArchiver*>{&arj, &bga, &gca, &yz1}) {
    // None of these four finds its library here, so Extract answers -1.
    EXPECT_EQ(w->dllHandle, nullptr) << int(w->archiverKind);
    EXPECT_EQ(w->Extract("a"), -1);
  }
  EXPECT_EQ(bga.Compress("a"), -1);
  // Arj gives its refusal code 32803 rather than the -1 of a missing library.
  EXPECT_EQ(arj.Compress("a"), 32803);
}

TEST(ArchiverLines, TheLibrariesTakeTheWrappersLines) {
  ArchiverLibraryScope libs;
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.file("a.txt"), "alpha");
  auto sjis = [&](const std::string& name) { return platform::Utf8ToSjis(dir.file(name)); };
  const std::string src = sjis("a.txt");

  T7Zip zipMode(nullptr);
  zipMode.zipMode = true;
  zipMode.SetFileName(sjis("x.zip"));
  // A zip written by T7Zip in zip mode passes TZip's test and extracts into a folder whose name
  // holds a blank; the tar case below also accepts a trailing "\" on baseFolder.
  ASSERT_EQ(zipMode.Compress(src), 0);
  EXPECT_EQ(zipMode.TestArchive(""), 0);
  TZip zip(nullptr);
  zip.SetFileName(sjis("x.zip"));
  EXPECT_EQ(zip.TestArchive(""), 0);
  zip.baseFolder = sjis("zip out");
  EXPECT_EQ(zip.Extract(""), 0);
  EXPECT_EQ(testing_support::ReadFile(dir.file("zip out/a.txt")), "alpha");

  TTar tar(nullptr);
  tar.SetFileName(sjis("x.tar.bz2"));
  ASSERT_EQ(tar.Compress(src), 0);
  tar.baseFolder = sjis("tar out") + "\\";
  EXPECT_EQ(tar.Extract(""), 0);
  EXPECT_EQ(testing_support::ReadFile(dir.file("tar out/a.txt")), "alpha");

  T7Zip seven(nullptr);
  seven.SetFileName(sjis("x.7z"));
  ASSERT_EQ(seven.Compress(src), 0);
  // The real 7z archive lists exactly one entry, a.txt, found through the same search calls as the
  // fake's.
  EXPECT_EQ(seven.GetFileCount(), 1);
  seven.BeginSearch("*");
  ASSERT_TRUE(seven.NextSearch());
  EXPECT_STREQ(seven.entryInfo.fileName, "a.txt");
  EXPECT_FALSE(seven.NextSearch());
  seven.baseFolder = sjis("7z out");
  EXPECT_EQ(seven.Extract(""), 0);
  EXPECT_EQ(testing_support::ReadFile(dir.file("7z out/a.txt")), "alpha");
  const std::string whole = testing_support::ReadFile(dir.file("x.7z"));
  // Cutting x.7z to half its size makes the test fail and CheckArchive refuse the file.
  testing_support::WriteFile(dir.file("x.7z"), whole.substr(0, whole.size() / 2));
  EXPECT_NE(seven.TestArchive(""), 0);
  EXPECT_FALSE(seven.CheckArchive(sjis("x.7z"), 0));
}
