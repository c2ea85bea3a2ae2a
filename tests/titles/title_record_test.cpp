#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/Helpers.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "titles/TitleRecord.h"

using testing_support::ReadFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WorkDirScope;
using testing_support::WriteFile;

namespace {

TEST(TitleRecord, NewTitleHasTheDocumentedValues) {
  // Field by field as the title dialog leaves a new title.
  std::vector<std::string> f(102);
  auto set = [&](int from, int to, const std::string& v) {
    for (int i = from; i <= to; ++i) f[i] = v;
  };
  f[1] = J("新しいタイトル");
  set(2, 4, "1");
  f[5] = "0";
  set(6, 8, "1");
  set(11, 12, "0");
  f[14] = "20";
  set(17, 19, "0");
  f[20] = "4";
  set(22, 23, "1");
  set(24, 25, "0");
  f[26] = "2";
  set(27, 29, "0");
  set(32, 33, "0");
  f[35] = "0";
  set(40, 46, "1");
  f[47] = "0";
  set(48, 49, "1");
  set(50, 55, "0");
  f[57] = "2024/03/05 07:08:09";
  f[58] = "mmdd_hhnnss";
  f[59] = J("自動");
  set(63, 64, "0");
  f[76] = "http://";
  f[77] = "0";
  set(81, 82, "0");
  set(97, 98, "0");
  set(100, 101, "0");
  std::string expected;
  for (int i = 1; i <= 101; ++i) expected += f[i] + "\t";

  TDateTime when = platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(7, 8, 9);
  TitleRecord r = NewTitleRecord(J("新しいタイトル"), when);
  EXPECT_EQ(r.Compose(), expected);
  EXPECT_EQ(TitleRecord::Parse(expected), r);
}

TEST(TitleRecord, ShortRecordsReadMissingFieldsAsEmpty) {
  const std::string builtIn = "Document\t1\t1\t1\t0\t1\t1\t1\t\t\t0\t0\t\t15\t";
  TitleRecord r = TitleRecord::Parse(builtIn);
  EXPECT_EQ(r.titleName, "Document");
  EXPECT_EQ(r.searchLines, "15");
  for (int n = 15; n <= 101; ++n) EXPECT_EQ(r.Field(n), "") << TitleRecord::FieldName(n);
  std::string composed = r.Compose();
  EXPECT_EQ(std::count(composed.begin(), composed.end(), '\t'), 101);
  EXPECT_EQ(composed.substr(0, builtIn.size()), builtIn);

  // The last field runs to the end, or to an LF.
  EXPECT_EQ(TitleRecord::Parse("A\tB").joinLines, "B");
  EXPECT_EQ(TitleRecord::Parse("A\tB\nC").joinLines, "B");
  // More than 101 items: the rest is dropped.
  std::string longLine(150, '\t');
  longLine = "X" + longLine + "tail";
  EXPECT_EQ(TitleRecord::Parse(longLine).Compose(), "X" + std::string(101, '\t'));
}

TEST(TitleRecord, NamedFieldsFollowTheFieldNumbers) {
  std::string line;
  for (int n = 1; n <= 101; ++n) line += "v" + std::to_string(n) + "\t";
  TitleRecord r = TitleRecord::Parse(line);
  EXPECT_EQ(r.Compose(), line);
  EXPECT_EQ(r.WebKubun, "v30");
  EXPECT_EQ(r.urlOrPath, "v31");
  EXPECT_EQ(r.settingDate, "v57");
  EXPECT_EQ(r.loginPassword, "v61");
  EXPECT_EQ(r.tagRule1From, "v65");
  EXPECT_EQ(r.indexPrefix, "v75");
  EXPECT_EQ(r.patrolMinute, "v79");
  EXPECT_EQ(r.tagRule6From, "v87");
  EXPECT_EQ(r.tagRule10To, "v96");
  EXPECT_EQ(r.subLinkOverwrite, "v101");
  EXPECT_STREQ(TitleRecord::FieldName(30), "WebKubun");
  EXPECT_EQ(TitleNameOf(line), "v1");

  auto rules = RecordTagRules(r);
  EXPECT_EQ(rules[0], (TagRule{"v65", "v66"}));
  EXPECT_EQ(rules[4], (TagRule{"v73", "v74"}));
  EXPECT_EQ(rules[5], (TagRule{"v87", "v88"}));
  EXPECT_EQ(rules[9], (TagRule{"v95", "v96"}));
  rules[9] = TagRule{"<br\t>", "\r\nX"};
  SetRecordTagRules(r, rules);
  EXPECT_EQ(r.tagRule10From, "<br>");
  EXPECT_EQ(r.tagRule10To, "X");
}

TEST(TitleRecord, TextFieldsLoseTabCrLfAndKeepDoubleByteCharacters) {
  // "表" ends in 0x5C, "ソ" in 0x5C too; "@" and "|" trail bytes stay as well.
  const std::string sjis = J("表ソ\\|[@");
  EXPECT_EQ(DeleteTabCrLf(sjis + "\t\r\n" + sjis), sjis + sjis);

  TitleRecord r = NewTitleRecord("T", 0);
  r.cutStart = "a\tb";
  r.patrolHour = "1\r\n2";
  r.loginPassword = "p\tw";
  r.encoding = sjis + "\t";
  std::string line = r.Compose();
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 101);
  EXPECT_EQ(line.find('\r'), std::string::npos);
  TitleRecord back = TitleRecord::Parse(line);
  EXPECT_EQ(back.cutStart, "ab");
  EXPECT_EQ(back.patrolHour, "12");
  EXPECT_EQ(back.loginPassword, "pw");
  EXPECT_EQ(back.encoding, sjis);
}

class TagRuleFileTest : public ::testing::Test {
 protected:
  TempDir tmp;
  WorkDirScope wd{tmp.path()};
  ScriptedDialogs dialogs;
};

TEST_F(TagRuleFileTest, WritesRowsWithTextAndDeletesTheFileWhenNoneRemain) {
  const std::string title = J("ニュース/速報");
  const std::string path = TagRuleFilePath(title);
  EXPECT_EQ(std::filesystem::path(path).parent_path(), tmp.path());
  EXPECT_NE(path.find("HTML2TXT.txt"), std::string::npos);

  // Grid rows 11, 12 and 14 filled, row 13 empty.
  std::vector<TagRule> rows(40);
  rows[0] = {"<b>", ""};
  rows[1] = {"<hr>", J("――")};
  rows[2] = {"", "ignored"};
  rows[3] = {"<td\t>", "\r\n|"};
  ASSERT_TRUE(WriteTagRuleFile(title, rows));
  EXPECT_EQ(ReadFile(path), "<b>\t\r\n<hr>\t" + J("――") + "\r\n<td>\t|\r\n");
  std::vector<TagRule> back = ReadTagRuleFile(title);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1], (TagRule{"<hr>", J("――")}));
  EXPECT_EQ(back[2], (TagRule{"<td>", "|"}));

  // Renaming leaves the old file; an empty grid deletes the title's own file.
  const std::string renamed = J("ニュース");
  ASSERT_TRUE(WriteTagRuleFile(renamed, std::vector<TagRule>(40)));
  EXPECT_FALSE(std::filesystem::exists(TagRuleFilePath(renamed)));
  EXPECT_TRUE(std::filesystem::exists(path));
  ASSERT_TRUE(WriteTagRuleFile(title, {}));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(ReadTagRuleFile(title).empty());
}

TEST_F(TagRuleFileTest, AtMostFortyRows) {
  std::vector<TagRule> rows;
  for (int i = 0; i < 45; ++i) rows.push_back({"r" + std::to_string(i), "x"});
  ASSERT_TRUE(WriteTagRuleFile("T", rows));
  std::vector<TagRule> back = ReadTagRuleFile("T");
  ASSERT_EQ(back.size(), 40u);
  EXPECT_EQ(back.back().from, "r39");
}

// A rules file written with an editor here: UTF-8 with or without a
// byte-order mark, LF line ends, no end to its last line. Its rules read as
// their Shift_JIS form, as the dialog and the patrol match them in pages;
// the mark does not become part of the first rule.
TEST_F(TagRuleFileTest, AFileWrittenInUtf8ReadsAsShiftJis) {
  const std::string title = J("ニュース");
  const std::vector<TagRule> expected = {{J("<b>速報</b>"), J("【速報】")}, {"<hr>", J("――")}};
  const std::string utf8 = platform::SjisToUtf8(J("<b>速報</b>\t【速報】\n<hr>\t――"));
  for (const std::string& text : {utf8, "\xEF\xBB\xBF" + utf8, std::string("\xEF\xBB\xBF<b>\t\r\n")}) {
    WriteFile(TagRuleFilePath(title), text);
    if (text.size() < 12) {
      EXPECT_EQ(ReadTagRuleFile(title), (std::vector<TagRule>{{"<b>", ""}}));
      continue;
    }
    EXPECT_EQ(ReadTagRuleFile(title), expected);
    EXPECT_EQ(ReadTagRuleFileAt(TagRuleFilePath(title)), expected);
  }
}

// Rules the dialog wrote in Shift_JIS whose bytes happen to read as UTF-8
// as well: half-width kana of two bytes each, such as "ﾊｲ" (CA B2, read as
// U+02B2) or "ﾎｱ" (CE B1, read as "α"). They read back as written.
TEST_F(TagRuleFileTest, ShiftJisKanaThatReadAsUtf8StayAsWritten) {
  const std::string title = J("ニュース");
  for (const std::vector<TagRule>& rows : {std::vector<TagRule>{{"<b>", J("ﾊｲ")}},
                                           std::vector<TagRule>{{"<i>", J("ﾎｱ")}, {J("ﾐｰ"), "x"}}}) {
    ASSERT_TRUE(WriteTagRuleFile(title, rows));
    EXPECT_EQ(ReadTagRuleFile(title), rows);
    EXPECT_EQ(ReadTagRuleFileAt(TagRuleFilePath(title)), rows);
  }
}

}  // namespace
