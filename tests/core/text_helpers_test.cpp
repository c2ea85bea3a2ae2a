#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/Helpers.h"
#include "platform/Codec.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "tests/support/TestSupport.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
}  // namespace

TEST(DeleteFileNameString, DeletesForbiddenBytesButKeepsTrailBytes) {
  EXPECT_EQ(deleteFileNameString(" /\t\r\n\a\b\f\v" + J("　") + "\\:*?~\"<>|"), "");
  EXPECT_EQ(deleteFileNameString("a b/c:d"), "abcd");
  // 表 is 0x95 0x5C, ソ 0x83 0x5C, 怖 0x95 0x7C: their trail bytes stay.
  EXPECT_EQ(deleteFileNameString(J("表示 ソフト|怖い\\")), J("表示ソフト怖い"));
  EXPECT_EQ(deleteFileNameString(J("全角　空白")), J("全角空白"));
}

TEST(DeleteFileNameString, CutsTo255BytesOnACharacterBoundary) {
  EXPECT_EQ(deleteFileNameString(std::string(300, 'x')).size(), 255u);
  // 'a' then 150 double-byte characters: byte 255 would split one.
  const std::string cut = deleteFileNameString("a" + Repeat(J("漢"), 150));
  EXPECT_EQ(cut, "a" + Repeat(J("漢"), 127));
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_EQ(deleteFileNameString(Repeat(J("漢"), 150)).size(), 254u);
}

TEST(CutShiftJisString, CutsTo31BytesOnCharacterBoundaries) {
  const std::string a28(28, 'a'), a29(29, 'a');
  const std::string kan = J("漢");  // 0x8A 0xBF
  struct Case {
    std::string in;
    std::size_t keep;
  } cases[] = {
      {a28 + kan + "bcd", 30},       // pair at 28-29: 30 bytes
      {a29 + kan + "bc", 31},        // pair at 29-30: 31 bytes
      {a29 + "b" + kan, 30},         // ASCII at 29, lead byte at 30: 30 bytes
      {std::string(30, 'a'), 30},    // 30 bytes: not cut
      {std::string(40, 'a'), 31},
      {a29 + "b" + "\xB1" "c", 30},  // a half-width kana last is dropped too
  };
  for (const auto& c : cases) EXPECT_EQ(CutShiftJisString(c.in, 31), c.in.substr(0, c.keep)) << c.in;
  EXPECT_EQ(CutShiftJisString("abcdef", 1), "abcdef");
  EXPECT_EQ(CutShiftJisString("abc", 2), "ab");
  EXPECT_EQ(CutShiftJisString(kan + "c", 2), kan);
  EXPECT_EQ(CutShiftJisString("", 31), "");
}

TEST(CutShiftJisString, ReplacesTheTwoPairsOnlyWhereACharacterStarts) {
  const std::string p1("\x9F\x95", 2), p2("\xE9\x4C", 2);
  EXPECT_EQ(CutShiftJisString("a" + p1 + p2 + "z", 31), "a\x14\x14\x14\x14z");
  // 0x81 0x9F is one character and 0x95 0x5C the next: no 0x9F 0x95 there.
  const std::string straddle("\x81\x9F\x95\x5C", 4);
  EXPECT_EQ(CutShiftJisString(straddle, 31), straddle);
  // Only positions 0 to n - 3 are looked at.
  EXPECT_EQ(CutShiftJisString("abcd" + p1, 6), "abcd" + p1);
}

TEST(TrimHelpers, Table) {
  EXPECT_EQ(RemoveLineBreaks("a\r\nb\nc\rd"), "abc\rd");
  EXPECT_EQ(RemoveSpacesIfPadded(" a b c"), "abc");
  EXPECT_EQ(RemoveSpacesIfPadded("a b c  "), "abc");
  EXPECT_EQ(RemoveSpacesIfPadded("a b c"), "a b c");
  EXPECT_EQ(RemoveSpacesIfPadded(J("　a b")), J("　a b"));
  EXPECT_EQ(RemoveSpacesIfPadded(""), "");
  EXPECT_EQ(CollapseDoubleSpaces("a   b  c d"), "a b c d");
  EXPECT_EQ(CollapseDoubleSpaces(J("あ　　　い　 　う")), J("あ　い　 　う"));
  // 0x81 0x40 0x40: a full-width space and a '@', not two spaces.
  EXPECT_EQ(CollapseDoubleSpaces(J("　") + "@@"), J("　") + "@@");
  EXPECT_EQ(ReplaceSpaceBackspace("a \bb \b\b c"), "a  b  \b c");
}

TEST(FileHelpers, SizeAndCopy) {
  TempDir dir;
  WriteFile(dir.file("a.txt"), "12345");
  EXPECT_EQ(GetFileSizeByName(dir.file("a.txt")), 5);
  EXPECT_EQ(GetFileSizeByName(dir.file("missing.txt")), 0);
  EXPECT_EQ(GetFileSizeByName(dir.path()), 0);  // a folder is no file

  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  WriteFile(dir.file("out/a.txt"), "old contents");
  EXPECT_TRUE(CopyFileToFolder(dir.file("a.txt"), dir.file("out")));
  EXPECT_EQ(ReadFile(dir.file("out/a.txt")), "12345");
  // Failures are reported and leave nothing behind.
  EXPECT_FALSE(CopyFileToFolder(dir.file("missing.txt"), dir.file("out")));
  EXPECT_FALSE(CopyFileToFolder(dir.file("a.txt"), dir.file("nofolder")));
  EXPECT_FALSE(platform::FileExists(dir.file("out/missing.txt")));
  // A folder in the way of the name stays a folder.
  ASSERT_EQ(mkdir(dir.file("out/b.txt").c_str(), 0755), 0);
  WriteFile(dir.file("b.txt"), "x");
  EXPECT_FALSE(CopyFileToFolder(dir.file("b.txt"), dir.file("out")));
  EXPECT_TRUE(platform::IsRealFolder(dir.file("out/b.txt")));
}

TEST(ScramblePassword, EveryOneByteValueSurvivesARecordLine) {
  for (int v = 0; v < 256; ++v) {
    const std::string pw(1, static_cast<char>(v));
    const std::string stored = ScramblePassword(false, pw);
    ASSERT_FALSE(stored.empty()) << v;
    for (char c : stored)
      EXPECT_TRUE(c != '\0' && c != '\t' && c != '\r' && c != '\n') << "byte " << v;
    // Stored inside a TAB record, read back by item.
    const std::string record = "user\t" + stored + "\t1\t";
    EXPECT_EQ(ScramblePassword(true, FindAnsiStrItem(record, '\t', 2)), pw) << v;
  }
}

TEST(ScramblePassword, RoundTripsAtEveryPosition) {
  std::string pw;
  for (int i = 0; i < 600; ++i) pw += static_cast<char>((i * 37 + 11) & 0xFF);
  EXPECT_EQ(ScramblePassword(true, ScramblePassword(false, pw)), pw);
  EXPECT_EQ(ScramblePassword(false, ""), "");
  EXPECT_EQ(ScramblePassword(true, ""), "");
  EXPECT_NE(ScramblePassword(false, "secret"), "secret");
}

TEST(HoursToDays, TruncatesTowardZero) {
  EXPECT_EQ(HoursToDays(23), 0);
  EXPECT_EQ(HoursToDays(47), 1);
  EXPECT_EQ(HoursToDays(-25), -1);
}

TEST(ItemStrings, ReadAndReplaceItems) {
  EXPECT_EQ(FindAnsiStrItem("a\tb\t", '\t', 1), "a");
  EXPECT_EQ(FindAnsiStrItem("a\tb\t", '\t', 2), "b");
  EXPECT_EQ(FindAnsiStrItem("a\tb\t", '\t', 3), "");
  EXPECT_EQ(FindAnsiStrItem("a\tb\t", '\t', 4), "");
  EXPECT_EQ(FindAnsiStrItem("a\tb", '\t', 2), "b");
  EXPECT_EQ(FindAnsiStrItem("a\tx\ny", '\t', 2), "x");
  EXPECT_EQ(FindAnsiStrItem(J("表\t示"), '\t', 2), J("示"));
  char buf[9999];
  EXPECT_EQ(FindStrItem("a\tb\t", buf, '\t', 3), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(FindStrItem("a\tb\t", buf, '\t', 4), -4);
  EXPECT_EQ(FindStrItem("a\tb", buf, '\t', 2), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(FindStrItem("a\tb\t", buf, '\t', 2), 0);
  EXPECT_STREQ(buf, "b");

  EXPECT_EQ(SetAnsiStrItem("a\tb\t", "X", '\t', 2), "a\tX\t");
  EXPECT_EQ(SetAnsiStrItem("a\tb\t", "X", '\t', 4), "a\tb\t\tX");
  EXPECT_EQ(SetAnsiStrItem("", "X", '\t', 1), "X");
  EXPECT_EQ(SetAnsiStrItem("", "X", '\t', 3), "\t\tX");
}

TEST(ItemStrings, NumberAndLetterTests) {
  for (const char* yes : {"0", "123", "-5", "+5", "-", "+"}) EXPECT_TRUE(IsNumberString(yes)) << yes;
  for (const char* no : {"", "1-2", "1 ", "a", "--1"}) EXPECT_FALSE(IsNumberString(no)) << no;
  // A value only where there is a digit and the number fits.
  for (const auto& [text, value] : std::vector<std::pair<const char*, std::optional<int>>>{
           {"0", 0}, {"+5", 5}, {"-5", -5}, {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX},
           {"2147483648", std::nullopt}, {"-", std::nullopt}, {"+", std::nullopt}, {"", std::nullopt},
           {"1a", std::nullopt}, {"+-1", std::nullopt}})
    EXPECT_EQ(NumberStringValue(text), value) << text;
  EXPECT_TRUE(IsUpperAlphaString("ABC"));
  EXPECT_FALSE(IsUpperAlphaString("AbC"));
  EXPECT_FALSE(IsUpperAlphaString(""));
  EXPECT_EQ(PosOf("key=", "key=value"), 1);
  EXPECT_EQ(PosOf("\\", J("表") + "\\"), 3);  // never the trail byte of 表
  EXPECT_EQ(PosOf("", "abc"), 0);
}

TEST(PieceSet, AnswersAsPosOfForEveryPieceOfOneAndTwoBytes) {
  // Trail bytes that are '\\', '|' and letters, a lone lead byte at the end,
  // a character after single-byte ones.
  for (const std::string& set : {J("●○表ソ") + "|__~~", "a" + J("表") + "\\", std::string("xy\x81", 3), std::string()}) {
    const PieceSet pieces(set);
    for (unsigned a = 0; a < 256; ++a) {
      const std::string one(1, static_cast<char>(a));
      ASSERT_EQ(pieces.Contains(one), PosOf(one, set) > 0) << a;
      for (unsigned b = 0; b < 256; ++b) {
        const std::string two{static_cast<char>(a), static_cast<char>(b)};
        ASSERT_EQ(pieces.Contains(two), PosOf(two, set) > 0) << a << " " << b;
      }
    }
    EXPECT_FALSE(pieces.Contains(""));
  }
  EXPECT_TRUE(PieceSet("abcd").Contains("bcd"));
  EXPECT_FALSE(PieceSet(J("表") + "x").Contains("\\x"));  // would start on the trail byte of 表
}

TEST(DeleteFileNameString, LongJapaneseTitleMakesADiskNameWithin255Bytes) {
  const std::string a = Repeat(J("日本"), 75);  // 300 bytes of CP932
  // (Titles alike in their first 254 bytes share a name: the cut comes first.)
  const std::string b = J("語") + Repeat(J("日本"), 74);
  const std::string da = platform::DiskFileName(deleteFileNameString(a), ".txt");
  const std::string db = platform::DiskFileName(deleteFileNameString(b), ".txt");
  EXPECT_LE(da.size(), 255u);
  EXPECT_LE(db.size(), 255u);
  EXPECT_NE(da, db);
  std::size_t bad = 0;
  platform::Utf8ToSjis(da, &bad);
  EXPECT_EQ(bad, 0u);
}
