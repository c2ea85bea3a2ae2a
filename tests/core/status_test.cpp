#include <gtest/gtest.h>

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
