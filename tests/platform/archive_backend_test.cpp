// The archiver stand-ins on libarchive: their command lines, the formats they
// read and write, listing, progress messages, and safe extraction.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ArchiveBackend.h"
#include "platform/ArchiverLibrary.h"
#include "platform/Codec.h"
#include "tests/support/ArchiveTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace platform;
using testing_support::ArchiverLibraryScope;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace fs = std::filesystem;

namespace {

// One loaded library and its entries.
struct Lib {
  ArchiverModule* m;
  std::string prefix;
  Lib(const char* file, const char* pfx) : m(LoadArchiverLibrary(file)), prefix(pfx) {}
  ~Lib() { FreeArchiverLibrary(m); }
  int Main(const std::string& line) {
    char out[256];
    return GetArchiverProc<ArcMainFn>(m, prefix)(nullptr, line.c_str(), out, sizeof out);
  }
  bool Check(const std::string& path) {
    return GetArchiverProc<ArcCheckArchiveFn>(m, prefix + "CheckArchive")(path.c_str(), 0) != 0;
  }
};

std::string Q(const std::string& utf8Path) { return "\"" + Utf8ToSjis(utf8Path) + "\""; }

// A tar written entry by entry, names as given.
void WriteTar(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files,
              const std::vector<std::pair<std::string, std::string>>& symlinks = {}) {
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  archive_write_open_filename(a, path.c_str());
  auto add = [&](const std::string& name, const std::string& data, const std::string& link) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    if (link.empty()) {
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
    } else {
      archive_entry_set_filetype(e, AE_IFLNK);
      archive_entry_set_symlink(e, link.c_str());
    }
    archive_entry_set_perm(e, 0644);
    archive_write_header(a, e);
    if (link.empty()) archive_write_data(a, data.data(), data.size());
    archive_entry_free(e);
  };
  for (const auto& [link, target] : symlinks) add(link, "", target);
  for (const auto& [name, data] : files) add(name, data, "");
  archive_write_close(a);
  archive_write_free(a);
}

}  // namespace

TEST(ArchiveCommandLine, WordsCommaTextAndTheFinalBackslash) {
  EXPECT_EQ(SplitArchiveCommandLine("u -tzip  \"C:\\my dir\\a.zip\" \"\" b\"c d\"e"),
            (std::vector<std::string>{"u", "-tzip", "C:\\my dir\\a.zip", "", "bc de"}));
  EXPECT_EQ(SplitCommaText(" a,b  \"c d\",\"say \"\"x\"\"\",,e"),
            (std::vector<std::string>{"a", "b", "c d", "say \"x\"", "", "e"}));
  EXPECT_TRUE(EndsWithSjisChar("dir\\", '\\'));
  EXPECT_TRUE(EndsWithSjisChar("\x83\x5C\\", '\\'));  // ソ then "\"
  EXPECT_FALSE(EndsWithSjisChar("\x83\x5C", '\\'));   // ソ alone: its trail byte is no "\"
  EXPECT_FALSE(EndsWithSjisChar("", '\\'));
}

TEST(ArchiveLibraries, AbsentHiddenAndAddedLibraries) {
  ArchiverLibraryScope libs;
  for (const char* absent : {"unarj32j.dll", "Bga32.dll", "UnGCA32.dll", "Yz1.dll", "nothing.dll"})
    EXPECT_EQ(LoadArchiverLibrary(absent), nullptr) << absent;
  for (const char* present : {"7-zip32.dll", "ZIP32J.DLL", "unzip32.dll", "tar32.dll", "unlha32.dll", "cab32.dll",
                              "unrar32.dll"}) {
    ArchiverModule* m = LoadArchiverLibrary(present);
    EXPECT_NE(m, nullptr) << present;
    FreeArchiverLibrary(m);
  }
  HideArchiverLibrary("tar32.dll");
  EXPECT_EQ(LoadArchiverLibrary("tar32.dll"), nullptr);
  SetArchiverLibrary("Yz1.dll", [] { return std::make_unique<ArchiverModule>(); });
  ArchiverModule* m = LoadArchiverLibrary("yz1.dll");
  EXPECT_NE(m, nullptr);
  EXPECT_FALSE(HasArchiverProc(m, "Yz1"));
  FreeArchiverLibrary(m);
  EXPECT_EQ(LoadedArchiverLibraries(), 0);
}

struct StandIns : ::testing::Test {
  ArchiverLibraryScope libs;
  TempDir dir;
  std::string a = dir.file("a.txt");
  std::string jp = dir.file("日本語 名.txt");
  void SetUp() override {
    WriteFile(a, "alpha\r\n");
    WriteFile(jp, "日本\r\n");
  }
};

TEST_F(StandIns, EachWritesItsFormatAndRefusesWhatItCannot) {
  Lib sz("7-zip32.dll", "SevenZip"), tar("tar32.dll", "Tar"), lha("unlha32.dll", "Unlha"),
      cab("cab32.dll", "Cab");
  EXPECT_EQ(sz.Main("a -hide " + Q(dir.file("x.7z")) + " " + Q(a) + " " + Q(jp)), 0);
  EXPECT_EQ(RunCommand("7zz t " + ShellQuote(dir.file("x.7z"))).exitCode, 0);
  EXPECT_EQ(RunCommand("bsdtar -tf " + ShellQuote(dir.file("x.7z"))).output, "a.txt\n日本語 名.txt\n");
  EXPECT_EQ(tar.Main("-c " + Q(dir.file("x.tgz")) + " " + Q(a)), 0);
  EXPECT_NE(RunCommand("file -b " + ShellQuote(dir.file("x.tgz"))).output.find("gzip"), std::string::npos);
  EXPECT_EQ(RunCommand("bsdtar -xOf " + ShellQuote(dir.file("x.tgz"))).output, "alpha\r\n");
  EXPECT_EQ(tar.Main("-c " + Q(dir.file("x.cpio")) + " " + Q(a)), 0);
  EXPECT_NE(RunCommand("file -b " + ShellQuote(dir.file("x.cpio"))).output.find("cpio"), std::string::npos);
  EXPECT_EQ(tar.Main("-c " + Q(dir.file("x.rpm")) + " " + Q(a)), kArcErrorNotSupported);
  EXPECT_EQ(lha.Main("a " + Q(dir.file("x.lzh")) + " " + Q(a)), kArcErrorNotSupported);
  EXPECT_EQ(cab.Main("-a " + Q(dir.file("x.cab")) + " " + Q(a)), kArcErrorNotSupported);
  EXPECT_EQ(sz.Main("a \"-psecret\" " + Q(dir.file("p.7z")) + " " + Q(a)), kArcErrorNotSupported);
  EXPECT_EQ(sz.Main("q " + Q(dir.file("q.7z")) + " " + Q(a)), kArcErrorCommandName);
  EXPECT_NE(sz.Main("a " + Q(dir.file("m.7z")) + " " + Q(dir.file("missing.txt"))), 0);
  for (const char* never : {"x.rpm", "x.lzh", "x.cab", "p.7z", "q.7z", "m.7z"})
    EXPECT_FALSE(fs::exists(dir.file(never))) << never;
  // An existing archive is never added to.
  const std::string before = ReadFile(dir.file("x.7z"));
  EXPECT_NE(sz.Main("u -tzip " + Q(dir.file("x.7z")) + " " + Q(jp)), 0);
  EXPECT_EQ(ReadFile(dir.file("x.7z")), before);
}

TEST_F(StandIns, ReadingChecksListsAndTests) {
  Lib sz("7-zip32.dll", "SevenZip"), cab("cab32.dll", "Cab"), unzip("unzip32.dll", "UnZip");
  ASSERT_EQ(sz.Main("u -tzip " + Q(dir.file("x.zip")) + " " + Q(a) + " " + Q(jp)), 0);
  EXPECT_TRUE(sz.Check(Utf8ToSjis(dir.file("x.zip"))));
  EXPECT_TRUE(unzip.Check(Utf8ToSjis(dir.file("x.zip"))));
  EXPECT_FALSE(cab.Check(Utf8ToSjis(dir.file("x.zip"))));
  EXPECT_FALSE(sz.Check(Utf8ToSjis(a)));
  EXPECT_EQ(GetArchiverProc<ArcGetFileCountFn>(sz.m, "SevenZipGetFileCount")(Utf8ToSjis(dir.file("x.zip")).c_str()), 2);

  auto open = GetArchiverProc<ArcOpenArchiveFn>(sz.m, "SevenZipOpenArchive");
  auto first = GetArchiverProc<ArcFindFirstFn>(sz.m, "SevenZipFindFirst");
  auto next = GetArchiverProc<ArcFindNextFn>(sz.m, "SevenZipFindNext");
  auto close = GetArchiverProc<ArcCloseArchiveFn>(sz.m, "SevenZipCloseArchive");
  const ArcHandle h = open(nullptr, Utf8ToSjis(dir.file("x.zip")).c_str(), 0);
  ASSERT_NE(h, 0u);
  ArcEntryInfo info{};
  ASSERT_EQ(first(h, "*", &info), 0);
  EXPECT_STREQ(info.fileName, "a.txt");
  EXPECT_EQ(info.originalSize, 7u);
  ASSERT_EQ(next(h, &info), 0);
  EXPECT_EQ(std::string(info.fileName), Utf8ToSjis("日本語 名.txt"));
  EXPECT_EQ(next(h, &info), -1);
  ASSERT_EQ(first(h, Utf8ToSjis("日本*").c_str(), &info), 0);
  EXPECT_EQ(std::string(info.fileName), Utf8ToSjis("日本語 名.txt"));
  EXPECT_EQ(close(h), 0);
  EXPECT_NE(first(h, "*", &info), 0);
  EXPECT_EQ(open(nullptr, Utf8ToSjis(a).c_str(), 0), 0u);

  EXPECT_EQ(unzip.Main("-t --i -q " + Q(dir.file("x.zip"))), 0);
  const std::string zip = ReadFile(dir.file("x.zip"));
  WriteFile(dir.file("cut.zip"), zip.substr(0, zip.size() - 30));
  std::string flipped = zip;
  // A byte of the first entry's data: after the 30-byte local header, its name and extra field.
  const std::size_t data = 30 + static_cast<unsigned char>(zip[26]) + static_cast<unsigned char>(zip[28]);
  flipped[data + 1] ^= 0x55;
  WriteFile(dir.file("bad.zip"), flipped);
  EXPECT_NE(unzip.Main("-t " + Q(dir.file("cut.zip"))), 0);
  EXPECT_FALSE(unzip.Check(Utf8ToSjis(dir.file("cut.zip"))));
  EXPECT_NE(unzip.Main("-t " + Q(dir.file("bad.zip"))), 0);
}

TEST_F(StandIns, ExtractionStaysInsideItsFolder) {
  const std::string outside = dir.file("abs_evil.txt");
  WriteTar(dir.file("evil.tar"),
           {{"ok/good.txt", "good"}, {"../evil.txt", "bad"}, {outside, "bad"}, {"ln/evil2.txt", "bad"}},
           {{"ln", ".."}});
  const std::string dest = dir.file("dest dir");
  fs::create_directories(dest);
  Lib tar("tar32.dll", "Tar");
  EXPECT_NE(tar.Main("-x " + Q(dir.file("evil.tar")) + " \"" + Utf8ToSjis(dest) + "\\\""), 0);
  EXPECT_EQ(ReadFile(dest + "/ok/good.txt"), "good");
  EXPECT_FALSE(fs::exists(dir.file("evil.txt")));
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(dir.file("evil2.txt")));
  EXPECT_FALSE(fs::exists(dest + "/ln/evil2.txt"));
}

TEST_F(StandIns, ExtractionIntoAFolderEndingInATrailBackslash) {
  Lib sz("7-zip32.dll", "SevenZip");
  ASSERT_EQ(sz.Main("u -tzip " + Q(dir.file("x.zip")) + " " + Q(jp)), 0);
  const std::string so = dir.file("ソ");  // CP932 83 5C
  fs::create_directories(so);
  EXPECT_EQ(sz.Main("e " + Q(dir.file("x.zip")) + " \"" + Utf8ToSjis(so) + "\\\""), 0);
  EXPECT_EQ(ReadFile(so + "/日本語 名.txt"), "日本\r\n");
}

TEST_F(StandIns, ProgressReachesTheOwnerWindowAndCanStopIt) {
  Lib sz("7-zip32.dll", "SevenZip");
  auto setOwner = GetArchiverProc<ArcSetOwnerWindowExFn>(sz.m, "SevenZipSetOwnerWindowEx");
  auto running = GetArchiverProc<ArcGetFlagFn>(sz.m, "SevenZipGetRunning");
  const unsigned msg = RegisterArchiverMessage("wm_arcextract");
  EXPECT_EQ(RegisterArchiverMessage("WM_ARCEXTRACT"), msg);
  std::vector<std::string> names;
  int nested = 0;
  bool wasRunning = false;
  std::intptr_t answer = 0;
  ArcWindow w = CreateArchiverWindow([&](unsigned m, std::uintptr_t, std::intptr_t l) -> std::intptr_t {
    if (m != msg) return 0;
    names.push_back(reinterpret_cast<const ArcProgressInfo*>(l)->entryName);
    wasRunning = running() != 0;
    nested = sz.Main("t " + Q(dir.file("none.zip")));
    return answer;
  });
  setOwner(w, nullptr);
  EXPECT_EQ(sz.Main("a -tzip " + Q(dir.file("p.zip")) + " " + Q(a) + " " + Q(jp)), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", Utf8ToSjis("日本語 名.txt")}));
  EXPECT_TRUE(wasRunning);
  EXPECT_EQ(nested, kArcErrorAlreadyRunning);
  EXPECT_EQ(running(), 0);
  answer = 1;
  EXPECT_EQ(sz.Main("a -tzip " + Q(dir.file("stop.zip")) + " " + Q(a)), kArcErrorUserCancel);
  EXPECT_FALSE(fs::exists(dir.file("stop.zip")));
  DestroyArchiverWindow(w);
  EXPECT_EQ(SendArchiverMessage(w, msg, 0, 0), 0);
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".tmp") << "temporary file left";
}
