// The archiver stand-ins on libarchive: their command lines, the formats they
// read and write, listing, progress messages, and safe extraction.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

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
  // m is whatever LoadArchiverLibrary returned for the file name, and the destructor hands it back
  // to FreeArchiverLibrary. prefix names the entry points: Main resolves the prefix alone (for
  // example "SevenZip"), and Check resolves the prefix followed by "CheckArchive".
  ArchiverModule* m;
  std::string prefix;
  Lib(const char* file, const char* pfx) : m(LoadArchiverLibrary(file)), prefix(pfx) {}
  ~Lib() { FreeArchiverLibrary(m); }
  // Runs one command line through the library's main entry, with no owner window and a 256-byte
  // output buffer that no test reads. It returns the library's result code, which the tests expect
  // to be 0 on success.
  int Main(const std::string& line) {
    char out[256];
    return GetArchiverProc<ArcMainFn>(m, prefix)(nullptr, line.c_str(), out, sizeof out);
  }
  // Mode 0 is passed, and any nonzero answer counts as the library accepting the file as an
  // archive.
  bool Check(const std::string& path) {
    return GetArchiverProc<ArcCheckArchiveFn>(m, prefix + "CheckArchive")(path.c_str(), 0) != 0;
  }
};

// The command lines take CP932 bytes, so a UTF-8 path is converted first and then wrapped in
// double quotes. That keeps a name with a blank, such as "日本語 名.txt", inside one word.
std::string Q(const std::string& utf8Path) { return "\"" + Utf8ToSjis(utf8Path) + "\""; }

// A tar written entry by entry, names as given.
void WriteTar(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files,
              const std::vector<std::pair<std::string, std::string>>& symlinks = {}) {
  // Names are written exactly as given, so "../evil.txt" and absolute paths reach the archive
  // unchanged.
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
    // Only regular entries carry data, and only they get a size.
    if (link.empty()) archive_write_data(a, data.data(), data.size());
    archive_entry_free(e);
  };
  // Links are written before files, so an extractor meets the link "ln" before "ln/evil2.txt"
  // tries to go under its name.
  for (const auto& [link, target] : symlinks) add(link, "", target);
  for (const auto& [name, data] : files) add(name, data, "");
  archive_write_close(a);
  archive_write_free(a);
}

// One entry of a hostile tar: a hard link is a regular entry with a link.
struct TarEntry {
  unsigned type;
  std::string name, data, link;
};

// Unlike WriteTar, this sets each entry's type as given and sets a size and writes the data for
// every type. A regular entry with a link is written as a hard link to that name.
void WriteTarEntries(const std::string& path, const std::vector<TarEntry>& entries) {
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  archive_write_open_filename(a, path.c_str());
  for (const TarEntry& t : entries) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, t.name.c_str());
    archive_entry_set_filetype(e, t.type);
    archive_entry_set_perm(e, 0644);
    if (t.type == AE_IFLNK) archive_entry_set_symlink(e, t.link.c_str());
    if (t.type == AE_IFREG && !t.link.empty()) archive_entry_set_hardlink(e, t.link.c_str());
    archive_entry_set_size(e, static_cast<la_int64_t>(t.data.size()));
    archive_write_header(a, e);
    archive_write_data(a, t.data.data(), t.data.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
}

// Bitwise CRC-32 as ZIP uses it: start from all ones, work on one bit at a time from the low end,
// and invert at the end. 0u - (c & 1u) is all ones when the low bit is set and 0 otherwise, so the
// polynomial is XORed in only on a set bit.
std::uint32_t Crc32(const std::string& data) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// A ZIP of stored entries whose names are the bytes given (no UTF-8 flag:
// CP932), as the old Windows tools wrote them.
struct ZipEntry {
  // flags fills the general-purpose flag field of both headers. The "an encrypted entry" case sets
  // it to 1, the ZIP bit for an encrypted entry.
  std::string name, data;
  std::uint16_t flags = 0;
};

// Builds every local header followed directly by its name and data, then a central directory that
// points back at each local header, then the end record. All entries are stored uncompressed, so
// both size fields hold data.size().
std::string MakeZip(const std::vector<ZipEntry>& entries) {
  auto le = [](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string local, central;
  for (const ZipEntry& z : entries) {
    const std::uint32_t crc = Crc32(z.data), size = static_cast<std::uint32_t>(z.data.size());
    // This is taken before the entry is appended, so the central record points at where its local
    // header starts. The first entry gets 0; with "f.txt" and "fresh data" the second starts at 30
    // + 5 + 10 = 45.
    const std::uint32_t offset = static_cast<std::uint32_t>(local.size());
    auto common = [&](std::string& s) {
      // These are the fields both headers share, in this order: flags, method 0 (stored), time,
      // date, CRC, compressed size, uncompressed size, name length and extra length 0.
      le(s, z.flags, 2), le(s, 0, 2), le(s, 0, 2), le(s, 0x21, 2);  // stored, 1980/01/01
      le(s, crc, 4), le(s, size, 4), le(s, size, 4), le(s, static_cast<std::uint32_t>(z.name.size()), 2);
      le(s, 0, 2);
    };
    // A local header is 30 bytes: the 4-byte signature, version 20 and the 24 bytes of common
    // fields. The name and the data follow it with no extra field.
    le(local, 0x04034b50, 4), le(local, 20, 2), common(local);
    local += z.name + z.data;
    // A central record adds the version made by before the common fields. After them come comment
    // length, disk number, internal and external attributes, all zero, and then the local header
    // offset.
    le(central, 0x02014b50, 4), le(central, 20, 2), le(central, 20, 2), common(central);
    le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 4), le(central, offset, 4);
    central += z.name;
  }
  std::string end;
  const auto n = static_cast<std::uint32_t>(entries.size());
  // The end record holds its signature, the two disk numbers (0) and the entry count twice. Then
  // comes the directory size and its start, which is local.size() because the directory follows
  // the last local entry.
  le(end, 0x06054b50, 4), le(end, 0, 4), le(end, n, 2), le(end, n, 2);
  le(end, static_cast<std::uint32_t>(central.size()), 4), le(end, static_cast<std::uint32_t>(local.size()), 4);
  le(end, 0, 2);
  return local + central + end;
}

// What a folder holds: "name:content" for files, "name/" for folders,
// "name->target" for links, "name?" for anything else.
std::vector<std::string> Listing(const std::string& root) {
  std::vector<std::string> out;
  // The recursive iterator does not descend through directory links by default, and symlink_status
  // reports a link itself rather than its target. A link that leads out therefore shows up as
  // "name->target" and nothing beyond it is listed.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(root).string();
    const fs::file_status st = it->symlink_status();
    if (fs::is_symlink(st)) out.push_back(rel + "->" + fs::read_symlink(it->path()).string());
    else if (fs::is_directory(st)) out.push_back(rel + "/");
    else if (fs::is_regular_file(st)) out.push_back(rel + ":" + ReadFile(it->path()));
    else out.push_back(rel + "?");
  }
  // The listing is sorted, so the comparisons do not depend on the order the folder is read in.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(ArchiveCommandLine, WordsCommaTextAndTheFinalBackslash) {
  // Quotes group blanks into one word and disappear, "" yields an empty word, and b"c d"e joins
  // into "bc de". A doubled blank between words yields no empty word.
  EXPECT_EQ(SplitArchiveCommandLine("u -tzip  \"C:\\my dir\\a.zip\" \"\" b\"c d\"e"),
            (std::vector<std::string>{"u", "-tzip", "C:\\my dir\\a.zip", "", "bc de"}));
  // Blanks around fields are dropped, a doubled quote inside a quoted field gives one quote, and
  // two commas in a row give an empty field.
  EXPECT_EQ(SplitCommaText(" a,b  \"c d\",\"say \"\"x\"\"\",,e"),
            (std::vector<std::string>{"a", "b", "c d", "say \"x\"", "", "e"}));
  EXPECT_TRUE(EndsWithSjisChar("dir\\", '\\'));
  EXPECT_TRUE(EndsWithSjisChar("\x83\x5C\\", '\\'));  // ソ then "\"
  EXPECT_FALSE(EndsWithSjisChar("\x83\x5C", '\\'));   // ソ alone: its trail byte is no "\"
  EXPECT_FALSE(EndsWithSjisChar("", '\\'));
}

// Loading is by file name with case ignored: "Yz1.dll" is registered and "yz1.dll" is loaded. A
// module built by the registered factory exposes no entry named "Yz1", and every successful load
// is freed, which brings the count back to 0.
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

// Both files end in CRLF. "alpha\r\n" is 7 bytes, which is the originalSize the listing test
// expects for a.txt.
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
  // The 7z output is checked with the outside tools 7zz and bsdtar, so the test depends on them
  // being installed, along with "file".
  EXPECT_EQ(sz.Main("a -hide " + Q(dir.file("x.7z")) + " " + Q(a) + " " + Q(jp)), 0);
  EXPECT_EQ(RunCommand("7zz t " + ShellQuote(dir.file("x.7z"))).exitCode, 0);
  EXPECT_EQ(RunCommand("bsdtar -tf " + ShellQuote(dir.file("x.7z"))).output, "a.txt\n日本語 名.txt\n");
  // tar picks the format from the extension: ".tgz" gives gzip and ".cpio" gives cpio, while
  // ".rpm" is refused below.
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
  // Each refused or failed command must leave no archive behind, not even an empty one.
  for (const char* never : {"x.rpm", "x.lzh", "x.cab", "p.7z", "q.7z", "m.7z"})
    EXPECT_FALSE(fs::exists(dir.file(never))) << never;
  // An existing archive is never added to.
  const std::string before = ReadFile(dir.file("x.7z"));
  // "u" on an existing archive fails and leaves its bytes exactly as they were.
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
  // A handle of 0 means the open failed; a.txt, which is no archive, gives 0 at the end of this
  // block.
  const ArcHandle h = open(nullptr, Utf8ToSjis(dir.file("x.zip")).c_str(), 0);
  ASSERT_NE(h, 0u);
  ArcEntryInfo info{};
  // Entries come back in stored order with names in CP932, and "next" gives -1 after the last one.
  // The pattern is matched in CP932 too, and after the close the handle finds nothing.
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
  // Dropping the last 30 bytes cuts into the end record and the central directory before it.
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
  // The entries include a good file, a climbing name, an absolute name, and a file placed under
  // the link "ln", which points at "..".
  WriteTar(dir.file("evil.tar"),
           {{"ok/good.txt", "good"}, {"../evil.txt", "bad"}, {outside, "bad"}, {"ln/evil2.txt", "bad"}},
           {{"ln", ".."}});
  const std::string dest = dir.file("dest dir");
  fs::create_directories(dest);
  Lib tar("tar32.dll", "Tar");
  // The destination is quoted and ends in a backslash, which marks it as a folder. The run as a
  // whole reports an error, yet still unpacks the good entry.
  EXPECT_NE(tar.Main("-x " + Q(dir.file("evil.tar")) + " \"" + Utf8ToSjis(dest) + "\\\""), 0);
  EXPECT_EQ(ReadFile(dest + "/ok/good.txt"), "good");
  EXPECT_FALSE(fs::exists(dir.file("evil.txt")));
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(dir.file("evil2.txt")));
  // The link that leads out is not made: what goes under its name stays inside.
  EXPECT_FALSE(fs::is_symlink(dest + "/ln"));
}

TEST_F(StandIns, ExtractionIntoAFolderEndingInATrailBackslash) {
  Lib sz("7-zip32.dll", "SevenZip");
  // The folder's last character "ソ" has 0x5C as its second byte and is followed by a real
  // backslash. The splitter has to read the backslash-quote as a folder end, not as an escaped
  // quote.
  ASSERT_EQ(sz.Main("u -tzip " + Q(dir.file("x.zip")) + " " + Q(jp)), 0);
  const std::string so = dir.file("ソ");  // CP932 83 5C
  fs::create_directories(so);
  EXPECT_EQ(sz.Main("e " + Q(dir.file("x.zip")) + " \"" + Utf8ToSjis(so) + "\\\""), 0);
  EXPECT_EQ(ReadFile(so + "/日本語 名.txt"), "日本\r\n");
}

// A folder reached through a link (a data folder moved elsewhere) is unpacked
// into like any other.
TEST_F(StandIns, ExtractionIntoAFolderReachedThroughALink) {
  Lib tar("tar32.dll", "Tar");
  ASSERT_EQ(tar.Main("-c " + Q(dir.file("x.tar")) + " " + Q(a)), 0);
  fs::create_directories(dir.file("real/dest"));
  fs::create_directory_symlink("real", dir.file("moved"));
  // The destination path goes through the link "moved", and the file must land in real/dest.
  EXPECT_EQ(tar.Main("-x " + Q(dir.file("x.tar")) + " \"" + Utf8ToSjis(dir.file("moved/dest")) + "\\\""), 0);
  EXPECT_EQ(ReadFile(dir.file("real/dest/a.txt")), "alpha\r\n");
}

TEST_F(StandIns, ProgressReachesTheOwnerWindowAndCanStopIt) {
  Lib sz("7-zip32.dll", "SevenZip");
  auto setOwner = GetArchiverProc<ArcSetOwnerWindowExFn>(sz.m, "SevenZipSetOwnerWindowEx");
  auto running = GetArchiverProc<ArcGetFlagFn>(sz.m, "SevenZipGetRunning");
  // Registration ignores case, so both spellings yield the same message number.
  const unsigned msg = RegisterArchiverMessage("wm_arcextract");
  EXPECT_EQ(RegisterArchiverMessage("WM_ARCEXTRACT"), msg);
  std::vector<std::string> names;
  int nested = 0;
  bool wasRunning = false;
  std::intptr_t answer = 0;
  // For each progress message, the callback records the entry name and whether the running flag is
  // set. It also tries a nested command, which must be refused with kArcErrorAlreadyRunning, and
  // returns answer: 0 lets the run go on and 1 cancels it.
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
  // A cancel gives kArcErrorUserCancel and leaves neither the archive nor a ".tmp" file.
  EXPECT_EQ(sz.Main("a -tzip " + Q(dir.file("stop.zip")) + " " + Q(a)), kArcErrorUserCancel);
  EXPECT_FALSE(fs::exists(dir.file("stop.zip")));
  DestroyArchiverWindow(w);
  // Once the window is destroyed, sending to it does nothing and answers 0.
  EXPECT_EQ(SendArchiverMessage(w, msg, 0, 0), 0);
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".tmp") << "temporary file left";
}

// Hostile and broken archives: nothing is written outside the folder, no link
// leads out of it, no device or pipe is made, a damaged entry never replaces
// a file stored there before, and each such archive ends in an error.
TEST_F(StandIns, HostileAndBrokenArchives) {
  struct Case {
    const char* what;
    // Writes the archive (and what the folder held before) and names the command.
    std::function<std::string(const std::string& arc, const std::string& dest)> make;
    int result;
    std::vector<std::string> listing;  // the folder afterwards
  };
  auto tar = [](std::vector<TarEntry> entries, const char* verb = "-x") {
    return [entries, verb](const std::string& arc, const std::string&) {
      WriteTarEntries(arc, entries);
      return std::string("Tar ") + verb;
    };
  };
  auto zip = [](std::vector<ZipEntry> entries) {
    return [entries](const std::string& arc, const std::string&) {
      WriteFile(arc, MakeZip(entries));
      return std::string("SevenZip x");
    };
  };
  const std::string big(100000, 'b');
  const Case cases[] = {
      {"links that lead out, directly or through another link",
       tar({{AE_IFLNK, "abs", "", "/tmp"},
            {AE_IFLNK, "up", "", "../out"},
            {AE_IFDIR, "d", "", ""},
            {AE_IFLNK, "d/up2", "", "../../out"},
            {AE_IFLNK, "d/self", "", "."},
            {AE_IFLNK, "d/esc", "", "self/../.."},
            {AE_IFLNK, "d/ok", "", "../f"},
            {AE_IFLNK, "rel", "", "f"},
            {AE_IFREG, "f", "data", ""}}),
       kArcErrorUnsafePath,
       {"d/", "d/ok->../f", "d/self->.", "f:data", "rel->f"}},
      {"a hard link to a refused link",
       tar({{AE_IFLNK, "ln", "", "../out/victim"}, {AE_IFREG, "h", "bad", "ln"}}), kArcErrorCannotWrite, {}},
      {"a flattened link loses its folders",
       tar({{AE_IFLNK, "a/b/ln", "", "../../x"}, {AE_IFREG, "a/b/x", "data", ""}}, "-x --use-directory=0"),
       kArcErrorUnsafePath,
       {"x:data"}},
      {"devices and pipes",
       tar({{AE_IFCHR, "mem", "", ""}, {AE_IFIFO, "fifo", "", ""}, {AE_IFREG, "f", "data", ""}}),
       kArcErrorNotSupported,
       {"f:data"}},
      {"a file in the folder's own place", tar({{AE_IFDIR, "./", "", ""}, {AE_IFREG, ".", "x", ""}}),
       kArcErrorUnsafePath, {}},
      {"the same, flattened", tar({{AE_IFREG, "a/.", "x", ""}}, "-x --use-directory=0"), kArcErrorUnsafePath, {}},
      {"a cut entry keeps the file stored before",
       [&](const std::string& arc, const std::string& dest) {
         WriteTarEntries(arc, {{AE_IFREG, "g.txt", "whole", ""}, {AE_IFREG, "f.txt", big, ""}});
         // Three 512-byte tar blocks (g.txt's header, its padded data, f.txt's header) come before
         // f.txt's data. Cutting at 1536 + 50000 keeps half of that data.
         WriteFile(arc, ReadFile(arc).substr(0, 1536 + big.size() / 2));
         WriteFile(dest + "/f.txt", "stored");
         return std::string("Tar -x");
       },
       kArcErrorNotArchive,
       {"f.txt:stored", "g.txt:whole"}},
      {"a damaged entry keeps the file stored before",
       [&](const std::string& arc, const std::string& dest) {
         std::string z = MakeZip({{"f.txt", "fresh data"}, {"n.txt", "new"}});
         // With a 30-byte header and the 5-byte name "f.txt", data starts at 35, so index 37 is
         // the data's third byte.
         z[30 + 5 + 2] ^= 0x20;  // a byte of the first entry's data: its checksum fails
         WriteFile(arc, z);
         WriteFile(dest + "/f.txt", "stored");
         return std::string("SevenZip x");
       },
       kArcErrorFileCrc,
       {"f.txt:stored", "n.txt:new"}},
      {"names that climb, Windows separators and drive letters",
       zip({{"..\\evil.txt", "bad"}, {"C:evil.txt", "bad"}, {"\\evil.txt", "bad"}, {"ok.txt", "good"}}),
       kArcErrorUnsafePath,
       {"ok.txt:good"}},
      {"CP932 names whose trail byte is a backslash",
       zip({{"\x95\x5C/\x83\x5C.txt", "so"}, {"\x83\x5C\x83\x5C", "soso"}}),
       0,
       {"ソソ:soso", "表/", "表/ソ.txt:so"}},
      {"an encrypted entry", zip({{"secret.txt", "0123456789ABdata", 1}, {"plain.txt", "plain"}}),
       kArcErrorNotSupported, {"plain.txt:plain"}},
      {"duplicate names, names apart only by case, an archive inside",
       tar({{AE_IFREG, "d", "one", ""}, {AE_IFREG, "d", "two", ""}, {AE_IFREG, "D", "three", ""},
            {AE_IFREG, "in.zip", MakeZip({{"x", "y"}}), ""}}),
       0,
       {"D:three", "d:two", "in.zip:" + MakeZip({{"x", "y"}})}},
      {"an empty tar", [](const std::string& arc, const std::string&) {
         WriteFile(arc, std::string(1024, '\0'));
         return std::string("Tar -x");
       }, 0, {}},
      {"an empty file", [](const std::string& arc, const std::string&) {
         WriteFile(arc, "");
         return std::string("Tar -x");
       }, kArcErrorNotArchive, {}},
  };
  // The two libraries are loaded once and shared by every case.
  Lib tarLib("tar32.dll", "Tar"), szLib("7-zip32.dll", "SevenZip");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh root holding the archive, dest, and out with its victim file, so any
    // write that escapes dest shows up in out or in root.
    TempDir root;
    const std::string arc = root.file("a.arc"), dest = root.file("dest"), out = root.file("out");
    fs::create_directories(dest);
    fs::create_directories(out);
    WriteFile(out + "/victim", "stored");
    const std::string command = c.make(arc, dest);
    const std::size_t blank = command.find(' ');
    Lib& lib = command.substr(0, blank) == "Tar" ? tarLib : szLib;
    EXPECT_EQ(lib.Main(command.substr(blank + 1) + " " + Q(arc) + " \"" + Utf8ToSjis(dest) + "\\\""), c.result);
    // dest must still be a real folder and not have been replaced by a link.
    ASSERT_TRUE(fs::is_directory(fs::symlink_status(dest)));
    EXPECT_EQ(Listing(dest), c.listing);
    // Root lists a.arc, dest/, out/ and out/victim beside everything under dest, hence exactly
    // four more entries.
    EXPECT_EQ(Listing(root.path()).size(), Listing(dest).size() + 4) << "something was written beside the folder";
    EXPECT_EQ(Listing(out), std::vector<std::string>{"victim:stored"});
  }
}
