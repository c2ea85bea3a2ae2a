// Whole-file rewrites of files whose names use the whole name limit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "tests/support/TestSupport.h"

TEST(FileIo, AtomicRewriteOfANameAtTheLimit) {
  testing_support::TempDir dir;
  std::string longName;
  for (int i = 0; i < 150; ++i) longName += "\x92\xb7";  // "長" in CP932
  const std::string name = platform::DiskFileName(longName, ".txt");
  ASSERT_GE(name.size(), 250u);
  const std::string path = dir.file(name);
  ASSERT_TRUE(platform::WriteFileAtomic(path, "first"));
  ASSERT_TRUE(platform::WriteFileAtomic(path, "second"));
  EXPECT_EQ(testing_support::ReadFile(path), "second");
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
  EXPECT_EQ(entries, 1u) << "a temporary file was left";
}

// A plain file is rewritten whole; a file reached through another name or a
// symbolic link is replaced, never written through; a folder is left alone.
TEST(FileIo, StraightWriteReplacesWithoutWritingThrough) {
  testing_support::TempDir dir;
  const std::string plain = dir.file("plain.htm");
  ASSERT_TRUE(platform::WriteFileReplacing(plain, "a longer first text"));
  ASSERT_TRUE(platform::WriteFileReplacing(plain, "short"));
  EXPECT_EQ(testing_support::ReadFile(plain), "short");
  // Longer, as long, and empty: the file holds the last text only.
  for (const std::string text : {"a text longer than both", "the same length, bytes!", ""}) {
    ASSERT_TRUE(platform::WriteFileReplacing(plain, text));
    EXPECT_EQ(testing_support::ReadFile(plain), text);
  }

  const std::string other = dir.file("other.htm"), hard = dir.file("hard.htm"), soft = dir.file("soft.htm");
  ASSERT_TRUE(platform::WriteFileReplacing(other, "kept"));
  std::filesystem::create_hard_link(other, hard);
  std::filesystem::create_symlink(other, soft);
  ASSERT_TRUE(platform::WriteFileReplacing(hard, "hard"));
  ASSERT_TRUE(platform::WriteFileReplacing(soft, "soft"));
  EXPECT_EQ(testing_support::ReadFile(other), "kept");
  EXPECT_EQ(testing_support::ReadFile(hard), "hard");
  EXPECT_FALSE(std::filesystem::is_symlink(soft));
  EXPECT_EQ(testing_support::ReadFile(soft), "soft");

  std::filesystem::create_directory(dir.file("folder"));
  EXPECT_FALSE(platform::WriteFileReplacing(dir.file("folder"), "x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
}

// Whatever else stands under the name is replaced by a plain file without
// being waited on or written through: a pipe (with or without a reader), a
// link that leads nowhere, a file the user may not write. A new file gets the
// usual permission.
TEST(FileIo, StraightWriteReplacesPipesLinksAndReadOnlyFiles) {
  testing_support::TempDir dir;
  const std::string pipe = dir.file("pipe.htm"), heard = dir.file("heard.htm"), dangling = dir.file("dangling.htm"),
                    locked = dir.file("locked.htm"), fresh = dir.file("fresh.htm");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(heard.c_str(), 0644), 0);
  const int reader = open(heard.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::filesystem::create_symlink(dir.file("nowhere.htm"), dangling);
  testing_support::WriteFile(locked, "an old and longer text");
  chmod(locked.c_str(), 0444);
  for (const std::string& path : {pipe, heard, dangling, locked, fresh}) {
    ASSERT_TRUE(platform::WriteFileReplacing(path, "text")) << path;
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
    EXPECT_EQ(testing_support::ReadFile(path), "text") << path;
  }
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0) << "the pipe was written to";
  close(reader);
  EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere.htm")));
  const mode_t mask = umask(0);
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);
}

// A link gives the file or folder it leads to, through a chain of links;
// anything else (a plain file, a missing name, a link to nothing) is given
// back as it is.
TEST(FileIo, FollowedLinkLeadsToTheFileOnly) {
  namespace fs = std::filesystem;
  testing_support::TempDir dir;
  fs::create_directory(dir.file("real"));
  const std::string file = dir.file("real/memo.txt");
  testing_support::WriteFile(file, "x");
  fs::create_symlink(file, dir.file("link"));
  fs::create_symlink("link", dir.file("chain"));
  fs::create_symlink("real/../real/memo.txt", dir.file("relative"));
  fs::create_symlink(dir.file("real/gone.txt"), dir.file("dangling"));
  fs::create_symlink(dir.file("real"), dir.file("folder"));
  const std::string real = fs::canonical(file).string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"link", real}, {"chain", real}, {"relative", real},
      {"real/memo.txt", dir.file("real/memo.txt")}, {"missing.txt", dir.file("missing.txt")},
      {"dangling", dir.file("dangling")}, {"folder", fs::canonical(dir.file("real")).string()},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(platform::FollowedLink(dir.file(name)), expected) << name;
  // Of these, only a link to nothing leads nowhere; so does a loop of links.
  fs::create_symlink("loop2", dir.file("loop1"));
  fs::create_symlink("loop1", dir.file("loop2"));
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(platform::LinkLeadsNowhere(dir.file(name)), name == "dangling") << name;
  EXPECT_TRUE(platform::LinkLeadsNowhere(dir.file("loop1")));
}

namespace {
// The id of a process that has ended and been reaped.
pid_t GonePid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}
}  // namespace

// A killed run leaves ".fv<pid>-<salt>-<n>.tmp" behind: only such names whose
// process is gone (or that are older than the system's start) are removed,
// and only plain files.
TEST(FileIo, StaleTemporaryFilesOfGoneProcessesAreRemoved) {
  testing_support::TempDir dir;
  namespace fs = std::filesystem;
  // This process's own salt, from a temporary file it makes.
  std::string own;
  const int fd = platform::CreateTempBeside(dir.file("x"), own, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  long pid = 0;
  unsigned salt = 0;
  ASSERT_TRUE(platform::ParseTempBesideName(fs::path(own).filename().string(), pid, salt));
  EXPECT_EQ(pid, static_cast<long>(getpid()));

  const std::string gone = std::to_string(GonePid()), me = std::to_string(getpid());
  const std::string otherSalt = std::to_string((salt + 1) % 100000);
  const std::vector<std::string> stale = {".fv" + gone + "-7-0.tmp", ".fv" + gone + "-123-45.tmp",
                                          ".fv" + me + "-" + otherSalt + "-3.tmp"};
  const std::vector<std::string> kept = {
      ".fv1-7-0.tmp",                       // a process that lives
      ".fv" + gone + "-7.tmp",              // not the pattern
      ".fv" + gone + "-7-0.tmp.pdb",        // a document's name
      "fv" + gone + "-7-0.tmp",             // no dot
      ".fv" + gone + "-x-0.tmp",            // not a number
      ".fv0-7-0.tmp",                       // no process has id 0
      ".fv" + gone + "-7-0.TMP",            // another ending
      ".fv12345678901-7-0.tmp",             // no such id
  };
  for (const std::string& name : stale) testing_support::WriteFile(dir.file(name), "part");
  for (const std::string& name : kept) testing_support::WriteFile(dir.file(name), "keep");
  const std::string folder = ".fv" + gone + "-7-1.tmp", link = ".fv" + gone + "-7-2.tmp";
  fs::create_directory(dir.file(folder));
  fs::create_symlink(dir.file(kept[0]), dir.file(link));

  // After a stop of the machine, a file of a run it cut short is older than
  // the system's start, and its process id may have gone to another program
  // (here the first process). A living process of this program (a child of
  // this test) keeps even an old file.
  const pid_t sibling = fork();
  if (sibling == 0) {
    pause();
    _exit(0);
  }
  const std::string beforeBoot = ".fv1-7-5.tmp", sameProgram = ".fv" + std::to_string(sibling) + "-7-0.tmp";
  for (const std::string& name : {beforeBoot, sameProgram}) {
    testing_support::WriteFile(dir.file(name), "part");
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};  // 2001
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file(name).c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
  }

  const int removed = platform::RemoveStaleTempFiles(dir.path());
  kill(sibling, SIGKILL);
  int siblingStatus = 0;
  waitpid(sibling, &siblingStatus, 0);
  EXPECT_EQ(removed, static_cast<int>(stale.size()) + 1);
  EXPECT_FALSE(fs::exists(dir.file(beforeBoot)));
  EXPECT_TRUE(fs::exists(dir.file(sameProgram)));
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(dir.file(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir.file(name))) << name;
  EXPECT_TRUE(fs::exists(own)) << "a file of this process is in use";
  EXPECT_TRUE(fs::is_directory(dir.file(folder)));
  EXPECT_TRUE(fs::is_symlink(dir.file(link)));
  EXPECT_EQ(platform::RemoveStaleTempFiles(dir.file("missing")), 0);
}

// Under a file-size limit (ulimit -f), a rewrite that would pass it fails as on
// a full disk: the old file stays whole, no temporary file is left, and the
// program goes on to tell it rather than being ended by SIGXFSZ mid-write.
TEST(FileIo, WritePastTheFileSizeLimitFailsAndKeepsTheOldFile) {
  testing_support::TempDir dir;
  const std::string settings = dir.file("Folivant.ini"), document = dir.file("Memo.pdb");
  testing_support::WriteFile(settings, "old settings");
  testing_support::WriteFile(document, "old document");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::FailWritesPastFileSizeLimit();
    const rlimit small{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(10);
    const std::string big(100000, 'x');
    const bool small1 = platform::WriteFileAtomic(dir.file("small.txt"), "fits");
    const bool wrote1 = platform::WriteFileAtomic(settings, big);
    const int error1 = errno;
    const bool wrote2 = platform::WriteDocumentAtomic(document, big);
    _exit(!small1 ? 11 : wrote1 ? 12 : error1 != EFBIG ? 13 : wrote2 ? 14 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(testing_support::ReadFile(settings), "old settings");
  EXPECT_EQ(testing_support::ReadFile(document), "old document");
  EXPECT_EQ(testing_support::ReadFile(dir.file("small.txt")), "fits");
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
  EXPECT_EQ(entries, 3u) << "a temporary file was left";
}

// Whole reads give every byte, whatever the size against the read's sizes
// (one byte more than the file asked for, the buffer doubled when it grew),
// and files that tell no size (those under /proc) are read to their end.
TEST(FileIo, WholeReadsGiveEveryByte) {
  testing_support::TempDir dir;
  std::string data;
  for (std::size_t i = 0; i < 300000; ++i) data += static_cast<char>((i * 131 + i / 7) & 0xFF);
  for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 65536u, 65537u, 300000u}) {
    const std::string path = dir.file("f" + std::to_string(size));
    ASSERT_TRUE(platform::WriteFileReplacing(path, std::string_view(data).substr(0, size)));
    EXPECT_EQ(platform::ReadRegularFile(path), data.substr(0, size)) << size;
    EXPECT_EQ(platform::ReadWholeFile(path), data.substr(0, size)) << size;
    // Read into storage given back, shorter, as long as or longer than the
    // file, full of other bytes: the file's bytes alone come back.
    for (std::size_t kept : {std::size_t{1}, size / 2, size, size + 1, size + 100, 2 * size + 4097}) {
      std::string old(kept, 'x');
      old.reserve(kept + kept / 3);
      platform::KeepForNextRead(std::move(old));
      EXPECT_EQ(platform::ReadRegularFile(path), data.substr(0, size)) << size << " " << kept;
    }
  }
  const auto status = platform::ReadWholeFile("/proc/self/status");
  ASSERT_TRUE(status);
  EXPECT_NE(status->find("Name:"), std::string::npos);
  EXPECT_NE(status->find("VmPeak:"), std::string::npos);
}

// A second name beside a file, for the same file, on a name of its own each
// time; none for a file that is not there.
TEST(FileIo, SecondNameBesideAFile) {
  testing_support::TempDir dir;
  const std::string path = dir.file("big.txt");
  ASSERT_TRUE(platform::WriteFileReplacing(path, "text"));
  std::string second;
  ASSERT_TRUE(platform::LinkTempBeside(path, second));
  EXPECT_EQ(std::filesystem::path(second).parent_path(), std::filesystem::path(path).parent_path());
  long pid = 0;
  unsigned salt = 0;
  EXPECT_TRUE(platform::ParseTempBesideName(std::filesystem::path(second).filename().string(), pid, salt));
  EXPECT_TRUE(std::filesystem::equivalent(path, second));
  std::string third;
  ASSERT_TRUE(platform::LinkTempBeside(path, third));
  EXPECT_NE(second, third);
  EXPECT_FALSE(platform::LinkTempBeside(dir.file("missing.txt"), third));
}

// A file held while it is written over comes back whole, and leaves no second
// name beside it in any case: also where its rewrite failed and the name
// still is the held file (a full disk), which a rename onto itself left.
TEST(FileIo, AKeptFileComesBackAndLeavesNoSecondName) {
  enum class Rewrite { Written, Failed, Removed };
  for (const Rewrite rewrite : {Rewrite::Written, Rewrite::Failed, Rewrite::Removed}) {
    for (const bool restore : {true, false}) {
      SCOPED_TRACE(static_cast<int>(rewrite) * 2 + restore);
      testing_support::TempDir dir;
      const std::string path = dir.file("Memo.txt");
      testing_support::WriteFile(path, "old\r\n");
      {
        platform::KeptFile kept(path);
        if (rewrite == Rewrite::Written) {
          ASSERT_TRUE(platform::WriteFileAtomic(path, "new\r\n"));
        } else if (rewrite == Rewrite::Removed) {
          ASSERT_EQ(::unlink(path.c_str()), 0);
        }
        if (restore) kept.Restore();
      }
      const bool isNew = rewrite == Rewrite::Written && !restore;
      const bool isGone = rewrite == Rewrite::Removed && !restore;
      EXPECT_EQ(testing_support::ReadFile(path), isNew ? "new\r\n" : isGone ? "" : "old\r\n");
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
      EXPECT_EQ(names, isGone ? std::vector<std::string>{} : std::vector<std::string>{"Memo.txt"});
    }
  }
  // Nothing to hold: a missing file stays missing.
  testing_support::TempDir dir;
  platform::KeptFile none(dir.file("missing.txt"));
  none.Restore();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A file's identity tells it apart from itself after a write of the same
// size or another file renamed into its place, and follows a link; a file
// whose times hold whole seconds alone (a file system that keeps no finer
// ones, where a write within the second of the same size would pass as no
// change) has none, nor has what is no regular file.
TEST(FileIo, AFileIdentityChangesWithEveryWriteAndIsNoneWithoutFinerTimes) {
  testing_support::TempDir dir;
  const std::string path = dir.file("Memo.txt");
  const auto setModified = [](const std::string& file, long nanoseconds) {
    const timespec times[2] = {{1700000000, nanoseconds}, {1700000000, nanoseconds}};
    return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
  };
  testing_support::WriteFile(path, "old\r\n");
  ASSERT_TRUE(setModified(path, 123456789));
  const std::string first = platform::FileIdentity(path);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(platform::FileIdentity(path), first);
  ASSERT_EQ(::symlink(path.c_str(), dir.file("link.txt").c_str()), 0);
  EXPECT_EQ(platform::FileIdentity(dir.file("link.txt")), first);

  // Written over in place, the same size.
  {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
  }
  const std::string inPlace = platform::FileIdentity(path);
  EXPECT_FALSE(inPlace.empty());
  EXPECT_NE(inPlace, first);
  // Another file of the same size and times renamed into its place.
  testing_support::WriteFile(dir.file("other.txt"), "new\r\n");
  ASSERT_TRUE(setModified(dir.file("other.txt"), 123456789));
  ASSERT_TRUE(setModified(path, 123456789));
  const std::string before = platform::FileIdentity(path);
  ASSERT_EQ(::rename(dir.file("other.txt").c_str(), path.c_str()), 0);
  EXPECT_NE(platform::FileIdentity(path), before);

  ASSERT_TRUE(setModified(path, 0));
  EXPECT_EQ(platform::FileIdentity(path), "");
  std::filesystem::create_directory(dir.file("folder.txt"));
  for (const char* name : {"missing.txt", "folder.txt"}) EXPECT_EQ(platform::FileIdentity(dir.file(name)), "") << name;
}

// A file read with one look-up of its name: a regular file or a link to one
// is read; a missing name, a folder and a pipe are no such file (the pipe is
// not waited on); a file without read permission is there but unreadable.
TEST(FileIo, RegularFileReadRefusesWhatIsNoFile) {
  testing_support::TempDir dir;
  const std::string page = dir.file("page.htm");
  ASSERT_TRUE(platform::WriteFileReplacing(page, "<P>a\r\nb"));
  EXPECT_EQ(platform::ReadRegularFile(page).value_or("?"), "<P>a\r\nb");
  ASSERT_EQ(::symlink(page.c_str(), dir.file("link.htm").c_str()), 0);
  EXPECT_EQ(platform::ReadRegularFile(dir.file("link.htm")).value_or("?"), "<P>a\r\nb");
  ASSERT_TRUE(platform::WriteFileReplacing(dir.file("empty.htm"), ""));
  EXPECT_EQ(platform::ReadRegularFile(dir.file("empty.htm")).value_or("?"), "");

  std::filesystem::create_directory(dir.file("folder.htm"));
  ASSERT_EQ(::mkfifo(dir.file("pipe.htm").c_str(), 0644), 0);
  for (const char* name : {"missing.htm", "folder.htm", "pipe.htm", "page.htm/x"}) {
    errno = 0;
    EXPECT_FALSE(platform::ReadRegularFile(dir.file(name))) << name;
    EXPECT_EQ(errno, ENOENT) << name;
  }
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(page.c_str(), 0), 0);
    errno = 0;
    EXPECT_FALSE(platform::ReadRegularFile(page));
    EXPECT_EQ(errno, EACCES);
  }
}

// Names made elsewhere: "ダ" as a Mac writes it ("タ" and a combining mark),
// and a folder "表示" and a file "ソフト" in Shift_JIS bytes, as unpacked
// from an archive made on Windows (both first bytes are followed by '\').
TEST(FileIo, KeptPathsFindNamesMadeOnOtherSystems) {
  testing_support::TempDir dir;
  const std::string macName = "\xE3\x82\xBF\xE3\x82\x99\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAA\xE3\x83\xBC.txt";  // ダイアリー
  const std::string winFolder = "\x95\x5C\x8E\xA6", winName = "\x83\x5C\x83\x74\x83\x67.log";
  std::filesystem::create_directories(dir.file("日本/" + winFolder));
  testing_support::WriteFile(dir.file("日本/" + macName), "mac");
  testing_support::WriteFile(dir.file("日本/" + winFolder + "/" + winName), "win");

  const struct {
    std::string disk, kept;
  } cases[] = {
      {dir.file("日本/" + macName), platform::Utf8ToSjis(dir.file("日本/ダイアリー.txt"))},
      {dir.file("日本/" + winFolder + "/" + winName), platform::Utf8ToSjis(dir.file("日本/")) + winFolder + "/" + winName},
      {dir.file("日本/" + winFolder), platform::Utf8ToSjis(dir.file("日本/")) + winFolder},
  };
  for (const auto& c : cases) {
    std::size_t unmapped = 9;
    EXPECT_EQ(platform::DiskPathToSjis(c.disk, &unmapped), c.kept) << c.disk;
    EXPECT_EQ(unmapped, 0u);
    EXPECT_EQ(platform::SjisPathToDisk(c.kept), c.disk) << c.disk;
  }
  // A path that names nothing, or a character Shift_JIS has not, stays as it reads.
  EXPECT_EQ(platform::SjisPathToDisk(platform::Utf8ToSjis(dir.file("日本/無い/x"))), dir.file("日本/無い/x"));
  EXPECT_EQ(platform::SjisPathToDisk("C:\\Program Files\\\x95\x5C\x8E\xA6\\a.txt"), "C:\\Program Files\\表示\\a.txt");
  std::size_t unmapped = 0;
  EXPECT_EQ(platform::DiskPathToSjis(dir.file("x\xF0\x9F\x93\x9D"), &unmapped), platform::Utf8ToSjis(dir.file("x?")));
  EXPECT_EQ(unmapped, 1u);
}

// A name with a character Shift_JIS has not reads with "?" in its place: a
// kept "?" (typed, or left where such a character was) is no such name, and
// a kept path that names nothing is not taken for another file.
TEST(FileIo, KeptPathWithQuestionMarkFindsNoOtherFile) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.file("f\xF0\x9F\x98\x80"));
  testing_support::WriteFile(dir.file("a\xF0\x9F\x93\x9D.txt"), "other");
  testing_support::WriteFile(dir.file("f\xF0\x9F\x98\x80/x.txt"), "other");
  for (const std::string kept : {"a?.txt", "f?/x.txt"})
    EXPECT_EQ(platform::SjisPathToDisk(platform::Utf8ToSjis(dir.file(kept))), dir.file(kept)) << kept;
}

// One walk of a folder serves every listing: the whole listing gives every
// entry ("." and "..", hidden names, folders, links, pipes) and tells a
// folder it cannot list; the regular files' listing leaves out what is no
// regular file or begins with "."; the search by name stops at its match.
TEST(FileIo, FolderListingsTellEntriesApartFromOneWalk) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.file("b.txt"), "b");
  testing_support::WriteFile(dir.file("A.TXT"), "a");
  testing_support::WriteFile(dir.file(".hidden"), "h");
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("b.txt", dir.file("link").c_str()), 0);
  ASSERT_EQ(::symlink("gone", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);

  std::vector<std::string> all;
  ASSERT_TRUE(platform::ListFolder(dir.path(), [&all](const char* name) {
    all.emplace_back(name);
    return true;
  }));
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{".", "..", ".hidden", "A.TXT", "b.txt", "dangling", "link", "pipe", "sub"}));
  std::size_t asked = 0;
  EXPECT_TRUE(platform::ListFolder(dir.path(), [&asked](const char*) { return ++asked < 2; }));
  EXPECT_EQ(asked, 2u);

  EXPECT_EQ(platform::ListRegularFiles(dir.path()), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(platform::ListRegularFiles(dir.path(), true), (std::vector<std::string>{"A.TXT", "b.txt", "link"}));
  EXPECT_EQ(platform::FindFileNoCase(dir.path(), "a.txt"), dir.file("A.TXT"));
  EXPECT_EQ(platform::FindFileNoCase(dir.path(), "SUB"), "");
  EXPECT_EQ(platform::FindFileNoCase(dir.path(), "Pipe"), "");

  for (const std::string& unreadable : {dir.file("missing"), dir.file("b.txt"), std::string()}) {
    bool called = false;
    EXPECT_FALSE(platform::ListFolder(unreadable, [&called](const char*) { return called = true; })) << unreadable;
    EXPECT_FALSE(called);
    EXPECT_TRUE(platform::ListRegularFiles(unreadable).empty());
    EXPECT_EQ(platform::FindFileNoCase(unreadable, "b.txt"), "");
  }
}
