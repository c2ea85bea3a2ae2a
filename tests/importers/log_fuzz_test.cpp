// Truncated, mutated, binary, NUL-filled and CR-only input through the
// terminal, clipping and CMN log readers: nothing may crash, throw or read
// outside its input, and dates already stored never go back.
#include <gtest/gtest.h>

#include <random>

#include "core/Helpers.h"
#include "importers/ClippingLog.h"
#include "importers/CmnLog.h"
#include "importers/ForumLogSections.h"
#include "importers/TerminalLog.h"
#include "tests/importers/LogImportFixture.h"

using logtest::ForumDateLine;
using logtest::Header5;
using logtest::MailDateLine;
using logtest::S;
using testing_support::WriteFile;

namespace {

// Returns a copy with 1 to 6 random edits: overwrite one byte, insert one byte (a quarter of
// insertions are CR, so CR-only line ends turn up), or erase 1 to 8 bytes. An empty input comes
// back unchanged.
std::string Mutate(std::string s, std::mt19937& rng) {
  if (s.empty()) return s;
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < edits && !s.empty(); ++i) {
    // The position is always inside the string. The loop's non-empty check keeps this modulo from
    // dividing by zero once an erase has removed the last byte; erase clamps a count that runs
    // past the end.
    const std::size_t at = rng() % s.size();
    switch (rng() % 3) {
      case 0: s[at] = static_cast<char>(rng()); break;
      case 1: s.insert(at, 1, static_cast<char>(rng() % 4 == 0 ? '\r' : rng())); break;
      default: s.erase(at, 1 + rng() % 8); break;
    }
  }
  return s;
}

// One CRLF log that passes through a mail read, a forum board with one message, and a clipping
// listing line, so a single seed reaches every terminal section reader.
std::string TerminalSeed() {
  std::string t = "screen\r\nLogin: NIFTY\r\nMAIL>READ 1\r\n\r\n" + MailDateLine("2026/12/01 10:00") + "\r\n" +
                  S("      題名：件名") + "\r\n--\r\nDate: x\r\nFrom: y\r\n\r\nbody\r\nMAIL>DOW\r\nMAIL>\r\n" +
                  "GO FTEST\r\n" + S("＞REA") + "\r\n- FTEST MES(1) b -\r\n" +
                  Header5("00010", "ABC12345", "A", S("題")) + "\r\n" + ForumDateLine("26/12/05 10:00", "00009") +
                  "\r\nb1\r\n" + S("      題名：") + "\r\n" + "  1.  12/01 10:00 clip\r\nnext>\r\n";
  return t;
}

const char kCmt[] = "#T:B\r\nS:1,*,2026/12/01,10:00:00\r\nT:t\r\nN:n\r\nM:m<br>x\r\n.\r\nS:0,1\r\nM:y\r\n.\r\n";
const char kCdt[] =
    "X-BBS-Read-Title: T\r\nDate: 2026/12/01 10:00:00\r\nFrom: a\r\nSubject: s\r\nX-Number: 1\r\n"
    "X-Reply-Number: 0\r\n\r\nb\r\n.\r\nDate: 2026/12/02 10:00:00\r\nX-Number: 2\r\n\r\nc\r\n.\r\n";

// Sixteen filler bytes, then a NUL-ended title and two NUL-ended MES records, the second with a
// reply number pointing at the first.
std::string CdbSeed() {
  std::string b(16, 'h');
  b += std::string("title") + '\0' + "MESDate: 2026/12/01 10:00:00\r\nX-Number: 1\r\n\r\nb\r\n.\r\n" + '\0' +
       "MESDate: 2026/12/02 10:00:00\r\nX-Number: 2\r\nX-Reply-Number: 1\r\n\r\nc\r\n.\r\n" + '\0';
  return b;
}

TEST(LogFuzz, EveryCutOfTheCmnFormats) {
  LogImportFixture fx;
  const std::string cmt = kCmt, cdt = kCdt, cdb = CdbSeed();
  // n runs from 0 through the full size, so the empty input, every cut mid-line or mid-record, and
  // the whole file are all read.
  for (std::size_t n = 0; n <= cdb.size(); ++n) ReadCdbBytes(std::string_view(cdb).substr(0, n), "");
  for (std::size_t n = 0; n <= cdt.size(); ++n) ReadCdtBytes(std::string_view(cdt).substr(0, n), "");
  for (std::size_t n = 0; n <= cmt.size(); ++n) ReadCmtText(std::string_view(cmt).substr(0, n));
  // A fixed seed makes every round repeat exactly, so a failure can be reproduced.
  std::mt19937 rng(24);
  for (int round = 0; round < 400; ++round) {
    ReadCdbBytes(Mutate(cdb, rng), "");
    ReadCdtBytes(Mutate(cdt, rng), "");
    ReadCmtText(Mutate(cmt, rng));
  }
  ReadCdbBytes(std::string(4096, '\0'), "");
  ReadCdtBytes(std::string(4096, '\r'), "");
  SUCCEED();
}

TEST(LogFuzz, HostileLogsThroughEveryImportKeepWhatWasStored) {
  LogImportFixture fx;
  AppState& a = App();
  App().ForumOption = "0\t0\t240\t1\t0\t";
  WriteFile(fx.Path("good.log"), TerminalSeed());
  SetupAirCraftLog();
  // The good log and CDT file are imported first to set the stored mail and CMN dates and the
  // install count that the hostile inputs must not undo.
  ASSERT_TRUE(ImportTerminalLogs(3, fx.Path("good.log"), ""));
  WriteFile(fx.Path("good.cdt"), kCdt);
  ASSERT_TRUE(ImportCmnLogs(fx.Path("good.cdt"), ""));
  const std::string mailDate = a.MailInstallDate, cmnDate = a.INCMInstallDate;
  const std::size_t installed = fx.installs.size();
  ASSERT_EQ(mailDate, "2026/12/01 10:00:00");

  std::mt19937 rng(6);
  std::vector<std::string> inputs = {"", std::string(5000, '\0'), std::string(5000, '\r'), "\x81", "Login: NIFTY"};
  std::string binary(8192, '\0');
  for (char& c : binary) c = static_cast<char>(rng());
  inputs.push_back(binary);
  const std::string seed = TerminalSeed();
  // Prefixes at every 7th byte cut the seed inside headers, date lines and multibyte text.
  for (std::size_t n = 0; n < seed.size(); n += 7) inputs.push_back(seed.substr(0, n));
  for (int i = 0; i < 60; ++i) inputs.push_back(Mutate(seed, rng));
  for (const std::string& input : inputs) {
    WriteFile(fx.Path("bad.log"), input);
    WriteFile(fx.Path("bad.cdb"), input);
    for (int kind = 1; kind <= 4; ++kind) {
      // Reset before each kind so one failed import's leftover state cannot reach the next.
      SetupAirCraftLog();
      EXPECT_NO_THROW(ImportTerminalLogs(kind, fx.Path("bad.log"), ""));
    }
    SetupMopTermLog();
    EXPECT_NO_THROW(ImportTerminalLogs(3, fx.Path("bad.log"), "t"));
    EXPECT_NO_THROW(ImportCmnLogs(fx.Path("bad.cdb"), ""));
    EXPECT_NO_THROW(BuildBbsLogList(std::string_view(input)));
  }
  // The dates are fixed-width "YYYY/MM/DD hh:mm:ss" strings, so string order is time order. A
  // hostile log may move them forward but never back.
  EXPECT_GE(a.MailInstallDate, mailDate);
  EXPECT_GE(a.INCMInstallDate, cmnDate);
  // At least one of the inputs must still produce an install.
  EXPECT_GT(fx.installs.size(), installed);
}

}  // namespace
