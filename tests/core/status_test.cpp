#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/Globals.h"
#include "core/Status.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/support/TestSupport.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WorkDirScope;

namespace {
// Captures the log view's lines for one test.
struct TraceCapture {
  std::vector<std::string> lines;
  TraceCapture() {
    SetTraceSink([this](const std::string& l) { lines.push_back(l); });
  }
  ~TraceCapture() {
    SetTraceSink({});
    ShowStatus("");
  }
};
}  // namespace

TEST(DebugTrace, WritesStatusAndValueInDebugMode) {
  TempDir dir;
  WorkDirScope scope(dir.path(), true);
  TraceCapture trace;
  ShowStatus(J("整形開始・・・・"));
  TestLogInt("installMode", 4);
  ShowStatus("");
  TestLogStr("name", J("表示"));
  EXPECT_EQ(ReadFile(dir.file("TestLog.txt")),
            J("整形開始・・・・") + "\r\ninstallMode=4\r\n\r\nname=" + J("表示") + "\r\n");
  EXPECT_EQ(trace.lines, (std::vector<std::string>{J("整形開始・・・・"), "installMode=4", "",
                                                   "name=" + J("表示")}));
  TestLogInt("negative", -12);
  EXPECT_NE(ReadFile(dir.file("TestLog.txt")).find("negative=-12\r\n"), std::string::npos);
}

TEST(DebugTrace, WritesNothingOutsideDebugMode) {
  TempDir dir;
  WorkDirScope scope(dir.path(), false);
  TraceCapture trace;
  TestLogInt("installMode", 4);
  TestLogStr("a", "b");
  EXPECT_FALSE(platform::FileExists(dir.file("TestLog.txt")));
  EXPECT_TRUE(trace.lines.empty());
}

TEST(DebugTrace, UnwritableFolderKeepsTheViewLines) {
  TempDir dir;
  testing_support::WriteFile(dir.file("plainfile"), "x");
  // A work folder below a plain file cannot be written, not even by root.
  WorkDirScope scope(dir.file("plainfile"), true);
  TraceCapture trace;
  ShowStatus("busy");
  EXPECT_NO_THROW(TestLogStr("k", "v"));
  EXPECT_NO_THROW(WriteErrLog("a", "b", "c"));
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"busy", "k=v"}));
}

TEST(ErrLog, AppendsRecordsOfFourLines) {
  TempDir dir;
  WorkDirScope scope(dir.path(), false);
  WriteErrLog("http://a/", J("取得失敗"), "404");
  WriteErrLog("x", "", "z");
  const std::string rule(33, '-');
  EXPECT_EQ(ReadFile(dir.file("ErrLog.txt")),
            "http://a/\r\n" + J("取得失敗") + "\r\n404\r\n" + rule + "\r\nx\r\n\r\nz\r\n" + rule + "\r\n");
}

TEST(ShowStatus, KeepsTheTextForTheTrace) {
  std::string seen;
  SetStatusSink([&](const std::string& t) { seen = t; });
  ShowStatus(J("完了"));
  EXPECT_EQ(seen, J("完了"));
  EXPECT_EQ(StatusText(), J("完了"));
  SetStatusSink({});
  ShowStatus("");
}

namespace {
// The standard error through a pipe while it lives (a captured file would
// meet the file-size limit of the test itself).
class StderrPipe {
 public:
  StderrPipe() {
    EXPECT_EQ(pipe(fds_), 0);
    saved_ = dup(STDERR_FILENO);
    dup2(fds_[1], STDERR_FILENO);
    close(fds_[1]);
  }
  ~StderrPipe() { Take(); }
  std::string Take() {
    if (saved_ < 0) return {};
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds_[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds_[0]);
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};
}  // namespace

// An entry that cannot be written (a full disk) leaves no part of itself in
// the log, and is not lost without a word: it goes to the standard error,
// with the reason.
TEST(ErrLog, AnEntryThatCannotBeWrittenGoesWholeToTheStandardError) {
  TempDir dir;
  WorkDirScope scope(dir.path(), false);
  WriteErrLog("first", "a", "b");
  const std::string before = ReadFile(dir.file("ErrLog.txt"));
  std::string err;
  {
    StderrPipe stderrPipe;
    {
      testing_support::FileSizeLimit full(before.size() + 10);
      WriteErrLog("http://a/", J("取得失敗"), std::string(100, 'x'));
    }
    err = stderrPipe.Take();
  }
  EXPECT_EQ(ReadFile(dir.file("ErrLog.txt")), before);
  EXPECT_NE(err.find("ErrLog.txt に書き込めません（" + std::string(std::strerror(EFBIG)) + "）: http://a/ / 取得失敗 / xxx"),
            std::string::npos)
      << err;

  // A log that the failed write would have made is not left behind empty.
  std::filesystem::remove(dir.file("ErrLog.txt"));
  {
    StderrPipe stderrPipe;
    {
      testing_support::FileSizeLimit full(0);
      WriteErrLog("x", "y", "z");
    }
    err = stderrPipe.Take();
  }
  EXPECT_NE(err.find("x / y / z"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("ErrLog.txt")));
}
