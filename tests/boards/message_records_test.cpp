/*
 * Tests the board log record format. StartBbsLog writes a #Title= header, and AppendBbsRecord
 * writes key lines, an empty line, then body lines with a leading dot doubled, ending the record
 * with a lone dot. ReadBbsLog locates the records, BbsKeyValue reads keys only from a record's
 * head, and BbsBodyText undoes the doubling. The later tests send records through
 * CollectNewMessages and MakeBbsLog to check that body lines come out unchanged, that malformed
 * lists throw nothing, that non-numbers order as 0, that long titles are cut on whole characters,
 * and that 100,000 records are all shown.
 */
#include <gtest/gtest.h>

#include <random>

#include "boards/MessageLog.h"
#include "boards/Messages.h"
#include "core/AppState.h"
#include "platform/Codec.h"
#include "tests/boards/BoardsTestUtil.h"

using boards_test::At;
using boards_test::ClockScope;
using boards_test::FillList;
using boards_test::Msg;
using boards_test::Numbers;

TEST(BbsRecords, WriterLayoutAndReader) {
  platform::StringList list;
  // CR and LF are dropped from the title and from key values, so the header reads #Title=Board and
  // the title value is T.
  StartBbsLog(list, "Bo\r\nard");
  // The body string splits at CRLF. A body line starting with a dot gets one more dot, and a lone
  // dot ends the record, so . becomes .. and ..x becomes ...x.
  AppendBbsRecord(list, {{"No=", "3"}, {"PNo=", "1"}, {"Title=", "T\r\n"}, {"Date=", "2024/01/02 03:04:05"}},
                  std::string_view("line1\r\n.\r\n..x\r\nline4\r\n"));
  const std::vector<std::string> want = {"#Title=Board", "No=3",  "PNo=1",   "Title=T",
                                         "Date=2024/01/02 03:04:05", "", "line1", "..", "...x", "line4", "."};
  EXPECT_EQ(list.Lines(), want);
  const BbsLog log = ReadBbsLog(list);
  ASSERT_EQ(log.records.size(), 1u);
  // headerEnd is 1 because only the #Title= line comes before the first record; a key the record
  // lacks, such as Url=, reads as empty.
  EXPECT_EQ(log.headerEnd, 1u);
  EXPECT_EQ(BbsKeyValue(list, log.records[0], "PNo="), "1");
  EXPECT_EQ(BbsKeyValue(list, log.records[0], "Url="), "");
  // BbsBodyText strips the added dot again: list[7] holds .. and list[8] holds ...x.
  EXPECT_EQ(BbsBodyText(list[7]), ".");
  EXPECT_EQ(BbsBodyText(list[8]), "..x");
}

// Key lines after the empty line are body: No=7 starts no record, Date=x replaces no value and
// PNo=3 is not read as the parent.
TEST(BbsRecords, BodyKeyLinesNeverStartARecordOrReplaceAValue) {
  platform::StringList list;
  StartBbsLog(list, "B");
  AppendBbsRecord(list, {{"No=", "1"}, {"Date=", "2024/01/02 03:04:05"}},
                  std::vector<std::string>{"No=7", "Date=x", "", "PNo=3"});
  const BbsLog log = ReadBbsLog(list);
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_EQ(BbsKeyValue(list, log.records[0], "No="), "1");
  EXPECT_EQ(BbsKeyValue(list, log.records[0], "Date="), "2024/01/02 03:04:05");
  EXPECT_EQ(BbsKeyValue(list, log.records[0], "PNo="), "");
}

// Body lines that look like the format's own lines come out of writer, filter
// and builder as they went in.
TEST(BbsRecords, SpecialBodyLinesSurviveTheWholeRoad) {
  ClockScope clock(At(2024, 3, 12));
  const std::vector<std::string> body = {".", "..", "No=7", "Date=x", "#Title=y", ""};
  FillList({{"1", "2024/03/11 00:00:00", "", "A", "", body}, {"2", "2024/03/11 01:00:00"}});
  const std::string option = "0\t0\t240\t2\t";
  // The newest date given lies before both records, so both are collected.
  ASSERT_TRUE(CollectNewMessages(LogOption(option), NewestMesDate("2000/01/01 00:00:00")));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"1", "2"}));
  int counter = 0;
  ASSERT_TRUE(MakeBbsLog(LogOption(option), counter, "x"));
  const auto& text = App().bbsLogTextList.Lines();
  // rule, heading, date, empty, then the body as written
  ASSERT_GE(text.size(), 4 + body.size());
  EXPECT_EQ(std::vector<std::string>(text.begin() + 4, text.begin() + 4 + body.size()), body);
}

TEST(BbsRecords, BadListsLoseNothingAndThrowNothing) {
  ClockScope clock(At(2024, 3, 12));
  AppState& a = App();
  const std::string all = "0\t0\t0\t1\t";
  // Lists without ".", without key lines, with odd numbers and dates.
  std::vector<std::vector<std::string>> lists = {
      {},
      {"#Title=only"},
      {"No=1", "Date=2024/01/01 00:00:00", "", "no end"},
      {"garbage", "No=x", "PNo=y", "Date=???", "", "b", "."},
      {"#Title=t", ".", ".", "No=", "", "."},
      {"No=99999999999999999999999", "PNo=-99999999999999999999", "Date=2024/01/01 00:00:00", "", "."},
      {"#Title=" + std::string(10000, '\x82'), "No=1", "Date=d", "", "."},
  };
  for (const auto& lines : lists) {
    a.BBSLogList = platform::StringList(lines);
    int counter = 0;
    // Each list goes through collecting, all three build orders and title reading; only the
    // absence of an exception is checked.
    EXPECT_NO_THROW({
      CollectNewMessages(LogOption(all), NewestMesDate("x"));
      MakeBbsLog(LogOption(all), counter, "n");
      MakeBbsLog(LogOption("0\t0\t0\t0\t"), counter, "n");
      MakeBbsLog(LogOption("0\t0\t0\t2\t"), counter, "n");
      GetBbsTitle();
    });
  }
  // The first line kept as the title is no record: a list that starts with a record keeps it.
  a.BBSLogList = platform::StringList({"No=4", "Date=2024/01/01 00:00:00", "", "b", "."});
  CollectNewMessages(LogOption(all), NewestMesDate("x"));
  EXPECT_EQ(Numbers(), std::vector<std::string>{"4"});
  // A non-number orders as 0 (keeps its place in newest-first order).
  FillList({{"5", "d"}, {"x1", "d"}, {"9", "d"}});
  int counter = 0;
  MakeBbsLog(LogOption("0\t0\t0\t0\t"), counter, "n");
  std::vector<std::string> headings;
  for (const std::string& l : a.bbsLogTextList.Lines())
    if (l.find(". ") != std::string::npos) headings.push_back(l);
  // Newest-first order is 9, x1, 5, because x1 reads as 0 and keeps its second place; with no
  // titles each heading is the number, a dot and a space.
  EXPECT_EQ(headings, (std::vector<std::string>{"9. ", "x1. ", "5. "}));
  // A 10,000-byte title is read back as its first 500 bytes, whole characters.
  a.BBSLogList = platform::StringList({"#Title=A" + std::string(9999, '\x82')});
  // A is byte 1 and the 0x82 pairs fill bytes 2 to 499; a 500th byte would be a lone lead byte, so
  // the title ends at 499 bytes.
  EXPECT_EQ(GetBbsTitle().size(), 499u);
}

TEST(BbsRecords, HundredThousandRecordsAllKept) {
  ClockScope clock(At(2024, 3, 12));
  std::vector<Msg> msgs;
  // Record i+1 answers number i/2, so records 1 and 2 answer 0 and each number from 1 to 49,999
  // gets two replies.
  for (int i = 0; i < 100000; ++i) msgs.push_back({std::to_string(i + 1), "2024/03/11 00:00:00", std::to_string(i / 2)});
  FillList(msgs);
  ASSERT_TRUE(CollectNewMessages(LogOption("0\t0\t0\t1\t"), NewestMesDate("")));
  int counter = 0;
  ASSERT_TRUE(MakeBbsLog(LogOption("0\t0\t0\t1\t"), counter, "n"));
  std::size_t rules = 0;
  for (const std::string& l : App().bbsLogTextList.Lines()) rules += l == std::string(44, '=');
  // Every record's block starts with one rule of 44 = signs, so the number of rules is the number
  // of records shown.
  EXPECT_EQ(rules, 100000u);
}
