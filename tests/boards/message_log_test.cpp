#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>

#include "boards/MessageLog.h"
#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/Status.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "tests/boards/BoardsTestUtil.h"
#include "tests/support/TestSupport.h"

using boards_test::At;
using boards_test::ClockScope;
using boards_test::FillList;
using boards_test::Msg;

namespace {
const std::string kRule(44, '=');

// The heading numbers of the built text, in order.
std::vector<std::string> Shown() {
  std::vector<std::string> out;
  const auto& t = App().bbsLogTextList.Lines();
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == kRule) out.push_back(t[i + 1].substr(0, t[i + 1].find(". ")));
  return out;
}

std::vector<std::string> Build(const std::vector<Msg>& msgs, const std::string& order) {
  FillList(msgs);
  int counter = 0;
  EXPECT_TRUE(MakeBbsLog(LogOption("0\t0\t0\t" + order + "\t"), counter, "n"));
  EXPECT_EQ(counter, 1);
  return Shown();
}

// ThreadOrder's positions, as the reference orders below give them.
std::vector<std::size_t> ThreadOrderOf(const std::vector<std::int64_t>& nums,
                                       const std::vector<std::optional<std::int64_t>>& parents) {
  const std::vector<std::uint32_t> order = ThreadOrder(nums, parents);
  return {order.begin(), order.end()};
}

// The thread order as a plain loop: from the oldest position down, each
// position not yet placed starts a thread, and every earlier position whose
// parent is its number is put directly after it.
std::vector<std::size_t> PlainThreadOrder(const std::vector<std::int64_t>& nums,
                                          const std::vector<std::optional<std::int64_t>>& parents) {
  const std::size_t n = nums.size();
  std::vector<std::size_t> out;
  std::vector<int> placed(n, 0);
  for (std::size_t k = n; k-- > 0;) {
    if (!placed[k]) {
      out.push_back(k);
      placed[k] = 1;
    }
    for (std::size_t m = 0; m < k; ++m)
      if (parents[m] && *parents[m] == nums[k]) {
        out.insert(std::find(out.begin(), out.end(), k) + 1, m);
        placed[m] = 2;
      }
  }
  return out;
}

// The thread order as its definition reads, recursively: a record answers
// the highest position holding its parent's number when that stands above
// it; the records answering no one start threads, highest first, each
// followed by its replies' threads, highest first. Any table of numbers will
// do, sorted or not.
void PutThread(std::size_t k, const std::vector<std::size_t>& answers, std::vector<std::size_t>& out) {
  out.push_back(k);
  for (std::size_t m = k; m-- > 0;)
    if (answers[m] == k) PutThread(m, answers, out);
}

std::vector<std::size_t> RecursiveThreadOrder(const std::vector<std::int64_t>& nums,
                                              const std::vector<std::optional<std::int64_t>>& parents) {
  const std::size_t n = nums.size();
  std::vector<std::size_t> answers(n, SIZE_MAX);
  for (std::size_t m = 0; m < n; ++m)
    for (std::size_t k = n; parents[m] && k-- > m + 1;)
      if (nums[k] == *parents[m]) {
        answers[m] = k;
        break;
      }
  std::vector<std::size_t> out;
  for (std::size_t k = n; k-- > 0;)
    if (answers[k] == SIZE_MAX) PutThread(k, answers, out);
  return out;
}
}  // namespace

TEST(MakeBbsLog, Orders) {
  ClockScope clock(At(2024, 3, 12));
  const std::string d = "2024/03/11 00:00:00";
  using V = std::vector<std::string>;
  // Newest first: records numbered 0 keep their places.
  EXPECT_EQ(Build({{"0", d}, {"3", d}, {"5", d}, {"4", d}}, "0"), (V{"0", "5", "4", "3"}));
  EXPECT_EQ(Build({{"3", d}, {"0", d}, {"5", d}, {"4", d}}, "0"), (V{"5", "0", "4", "3"}));
  // An order that is none of the three reads as newest first.
  EXPECT_EQ(Build({{"3", d}, {"0", d}, {"5", d}}, "7"), (V{"5", "0", "3"}));
  EXPECT_EQ(Build({{"3", d}, {"0", d}, {"5", d}}, ""), (V{"5", "0", "3"}));
  // Posting order: 0 first, then rising numbers.
  EXPECT_EQ(Build({{"5", d}, {"3", d}, {"0", d}, {"4", d}}, "2"), (V{"0", "3", "4", "5"}));
  // Threads: 10, 11 (10), 12 (10), 13 (11), 14 (99 not in the list).
  EXPECT_EQ(Build({{"12", d, "10"}, {"14", d, "99"}, {"10", d}, {"13", d, "11"}, {"11", d, "10"}}, "1"),
            (V{"10", "11", "13", "12", "14"}));
  // Replies to 0 hang under the top post, oldest first, with their own replies.
  EXPECT_EQ(Build({{"0", d}, {"3", d, "0"}, {"1", d, "0"}, {"2", d, "1"}, {"4", d, "x"}}, "1"),
            (V{"0", "1", "2", "3", "4"}));
  // Several records numbered 0: each record shown once.
  EXPECT_EQ(Build({{"0", d}, {"0", d}, {"1", d, "0"}}, "1").size(), 3u);
}

TEST(MakeBbsLog, FastThreadOrderEqualsThePlainLoop) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = rng() % 40;
    std::vector<std::int64_t> pool;
    for (std::int64_t v = 1; v <= static_cast<std::int64_t>(3 * n + 3); ++v) pool.push_back(v);
    std::shuffle(pool.begin(), pool.end(), rng);
    std::vector<std::int64_t> nums(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::int64_t& v : nums)
      if (rng() % 8 == 0) v = -v;  // numbers below zero stand after the others
    std::sort(nums.begin(), nums.end(), std::greater<>());
    if (n > 0 && rng() % 2) nums.back() = 0;  // a top post
    std::vector<std::optional<std::int64_t>> parents;
    for (std::size_t i = 0; i < n; ++i) {
      switch (rng() % 4) {
        case 0: parents.push_back(std::nullopt); break;
        case 1: parents.push_back(static_cast<std::int64_t>(rng() % (3 * n + 5))); break;
        default: parents.push_back(nums[rng() % n]); break;
      }
    }
    ASSERT_EQ(ThreadOrderOf(nums, parents), PlainThreadOrder(nums, parents)) << "round " << round;
  }
}

TEST(MakeBbsLog, ThreadOrderEqualsTheRecursiveDefinition) {
  // Tables the builder never makes as well as those it does: numbers
  // repeated, unsorted, at the ends of the range, spread too far for the
  // table by value; parents naming no record, the record itself, a record
  // below, or each other in a ring.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::mt19937 rng(17);
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = rng() % 60;
    const std::int64_t span = 1 + static_cast<std::int64_t>(rng() % (round % 3 == 0 ? 4 : 2 * n + 2));
    const bool far = round % 5 == 0;
    std::vector<std::int64_t> nums(n);
    for (std::int64_t& v : nums) {
      v = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(span)) - 1;
      if (far && rng() % 4 == 0) v = rng() % 2 ? kMax - std::max<std::int64_t>(v, 0) : -kMax + v;
    }
    if (round % 2) std::sort(nums.begin(), nums.end(), std::greater<>());
    std::vector<std::optional<std::int64_t>> parents(n);
    for (std::size_t i = 0; i < n; ++i) {
      switch (rng() % 6) {
        case 0: break;
        case 1: parents[i] = nums[i]; break;
        case 2: parents[i] = i > 0 ? nums[rng() % i] : kMax; break;  // a record below
        case 3: parents[i] = rng() % 2 ? kMax : -kMax; break;
        case 4: parents[i] = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(span + 2)) - 2; break;
        default: parents[i] = nums[rng() % n]; break;
      }
    }
    // A ring: each of a few records answers the next, the last the first.
    if (n >= 3 && round % 4 == 1) {
      const std::size_t a = rng() % n, b = rng() % n, c = rng() % n;
      parents[a] = nums[b];
      parents[b] = nums[c];
      parents[c] = nums[a];
    }
    const std::vector<std::size_t> got = ThreadOrderOf(nums, parents);
    ASSERT_EQ(got, RecursiveThreadOrder(nums, parents)) << "round " << round;
  }
  // Long chains and wide fans, deeper than a call stack of the recursion
  // would like, against the plain loop.
  for (const bool chain : {true, false}) {
    const std::size_t n = 3000;
    std::vector<std::int64_t> nums(n);
    std::vector<std::optional<std::int64_t>> parents(n);
    for (std::size_t i = 0; i < n; ++i) {
      nums[i] = static_cast<std::int64_t>(n - i);
      if (i + 1 < n) parents[i] = chain ? nums[i + 1] : nums[n - 1];
    }
    EXPECT_EQ(ThreadOrderOf(nums, parents), PlainThreadOrder(nums, parents)) << chain;
  }
}

TEST(MakeBbsLog, ThreadOrderAtTheNumbersEnds) {
  // Numbers close together are looked up by their value, others by hash:
  // parents beyond the lowest and highest number, and numbers at the ends of
  // the range, where the distance between them does not fit.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  using Nums = std::vector<std::int64_t>;
  using Parents = std::vector<std::optional<std::int64_t>>;
  const std::pair<Nums, Parents> cases[] = {
      {{7, 6, 5, 4}, {5, 9, 3, 7}},
      {{7, 6, 5, 4}, {-kMax, kMax, 4, 6}},
      {{kMax, 3, 2, -kMax}, {2, kMax, -kMax, std::nullopt}},
      {{kMax, 5, 1, 0}, {kMax, 0, 5, kMax}},
      {{0}, {0}},
  };
  for (const auto& [nums, parents] : cases)
    EXPECT_EQ(ThreadOrderOf(nums, parents), PlainThreadOrder(nums, parents)) << nums.front() << " " << nums.size();
}

TEST(MakeBbsLog, Blocks) {
  ClockScope clock(At(2024, 3, 12));
  FillList({{"7", "", "", "", "Taro", {"b1", "b2"}},
            {"8", "", "", "", "", {"x"}},
            {"9", "2024/03/11 00:00:00", "", "Ti", "Hanako", {"y"}, "http://h/p"}});
  App().editStrList = platform::StringList({"before"});
  // The last build's longer text is written over and cut, never left behind.
  App().bbsLogTextList = platform::StringList(std::vector<std::string>(40, "a line of the last build's text"));
  int counter = 5;
  ASSERT_TRUE(MakeBbsLog(LogOption("0\t0\t0\t2\t"), counter, "n"));
  const std::vector<std::string> want = {
      kRule, "7. Taro", "", "b1", "b2", "",                                    // no title: name in the heading
      kRule, "8. ", "", "x", "",                                               // no date, name, address
      kRule, "9. Ti", " 2024/03/11 00:00:00", " Hanako", "http://h/p", "", "y", "",
      ""};
  EXPECT_EQ(App().bbsLogTextList.Lines(), want);
  std::vector<std::string> edit = {"before"};
  edit.insert(edit.end(), want.begin(), want.end());
  EXPECT_EQ(App().editStrList.Lines(), edit);
  EXPECT_EQ(counter, 6);
  EXPECT_EQ(App().importTitle, "Board");
  // No record: false, title set, text emptied, counter and editor lines untouched.
  App().BBSLogList = platform::StringList({"#Title=Empty", "stray"});
  EXPECT_FALSE(MakeBbsLog(LogOption("0\t0\t0\t2\t"), counter, "n"));
  EXPECT_EQ(counter, 6);
  EXPECT_TRUE(App().bbsLogTextList.Empty());
  EXPECT_EQ(App().importTitle, "Empty");
  EXPECT_EQ(App().editStrList.Count(), edit.size());
}

TEST(MakeBbsLog, LinesHoldingLineBreaksStayWhole) {
  // A list of lines may hold lines with a CR or LF of their own: each comes
  // out as the one line it is, wherever in its block the break falls.
  ClockScope clock(At(2024, 3, 12));
  const std::string d = "2024/03/11 00:00:00";
  for (const std::string brk : {"\r", "\n", "\r\n"}) {
    for (std::size_t len = 0; len < 18; ++len) {
      const std::string odd = std::string(len, 'b') + brk + (len % 2 ? "c" : "");
      const bool inTitle = len % 3 == 0;
      FillList({{"2", d, "1", "T2", "", {"x"}}, {"1", d, "", "T", "", {"y", "MARK"}}});
      for (std::string& line : App().BBSLogList.Lines()) {
        if (line == "MARK" && !inTitle) line = odd;
        if (line == "Title=T" && inTitle) line += odd;
      }
      App().editStrList.Clear();
      int counter = 0;
      ASSERT_TRUE(MakeBbsLog(LogOption("0\t0\t0\t1\t"), counter, "n"));
      const std::vector<std::string> want = {
          kRule, inTitle ? "1. T" + odd : "1. T", " " + d, "", "y", inTitle ? "MARK" : odd, "",
          kRule, "2. T2", " " + d, "", "x", "",
          ""};
      EXPECT_EQ(App().bbsLogTextList.Lines(), want) << len << " " << brk.size();
      EXPECT_EQ(App().editStrList.Lines(), want) << len << " " << brk.size();
    }
  }
}

TEST(MakeBbsLog, MessageLogFile) {
  ClockScope clock(At(2024, 3, 12));
  testing_support::TempDir dir;
  const std::string folder = dir.path() + "/logs";
  std::filesystem::create_directory(folder);
  // The board date: year 1-4, month 7-8, day 11-12, hour 23-24, minute 27-28.
  const std::string date = J("2024年03月10日(日)    12時34分");
  ASSERT_EQ(date.size(), 30u);
  AppState& a = App();
  a.NifWebOption = "0\t0\t0\t2\t1\t" + folder + "\t";
  const std::string name17 = "abcdefghijklmno" + J("あ");  // 17 bytes, ends in a double-byte character
  FillList({{"1", date, "", "T1", "abcdefghijklmnop", {"hello", ".x"}},
            {"2", date, "1", "T2", "abcdefghijklmnopq", {"b"}},
            {"3", date, "0", "T3", name17, {}},
            {"123456", "short", "", "T4", "", {}}});
  int counter = 0;
  ASSERT_TRUE(MakeBbsLog(LogOption("0\t0\t0\t2\t"), counter, "Boardlog"));
  const std::string blanks11(11, ' ');
  const std::string want = "00001/99999" + blanks11 + "abcdefghijklmnop T1\r\n"
                           "(99)   24/03/10 12:34\r\n"
                           "\r\n"
                           "hello\r\n"
                           ".x\r\n"
                           " \x08\r\n"
                           "00002/99999" + blanks11 + "abcdefghijklmnop T2\r\n"
                           "(99)   24/03/10 12:34  00001" + J("へのコメント") + "\r\n"
                           "\r\n"
                           "b\r\n"
                           " \x08\r\n"
                           "00003/99999" + blanks11 + "abcdefghijklmno  T3\r\n"
                           "(99)   24/03/10 12:34\r\n"
                           "\r\n"
                           " \x08\r\n"
                           "123456/99999" + blanks11 + std::string(17, ' ') + "T4\r\n"
                           "(99)   or// :\r\n"
                           "\r\n"
                           " \x08\r\n";
  const std::string got = testing_support::ReadFile(folder + "/Boardlog.LOG");
  EXPECT_EQ(got, want);
  EXPECT_EQ(got.find("T1"), 39u);  // the title at byte 40

  // A name that tries to leave the folder stays in it, and is not hidden.
  ASSERT_TRUE(MakeBbsLog(LogOption("0\t0\t0\t2\t"), counter, "../x"));
  EXPECT_TRUE(platform::FileExists(folder + "/_.x.LOG"));
  EXPECT_FALSE(platform::FileExists(dir.file("x.LOG")));

  // Item 6 empty: no file; a missing folder: a status text, the text still built.
  a.NifWebOption = "0\t0\t0\t2\t1\t\t";
  ASSERT_TRUE(MakeBbsLog(LogOption("0\t0\t0\t2\t"), counter, "none"));
  EXPECT_FALSE(platform::FileExists(folder + "/none.LOG"));
  a.NifWebOption = "0\t0\t0\t2\t1\t" + dir.path() + "/missing\t";
  ShowStatus("");
  ASSERT_TRUE(MakeBbsLog(LogOption("0\t0\t0\t2\t"), counter, "none"));
  EXPECT_NE(StatusText().find(J("ＴＴＹ形式ﾛｸﾞ")), std::string::npos);
  EXPECT_FALSE(App().bbsLogTextList.Empty());

  // A folder that is a link to a folder elsewhere takes the file.
  ASSERT_EQ(symlink(folder.c_str(), dir.file("linked").c_str()), 0);
  a.NifWebOption = "0\t0\t0\t2\t1\t" + dir.file("linked") + "\t";
  ShowStatus("");
  ASSERT_TRUE(MakeBbsLog(LogOption("0\t0\t0\t2\t"), counter, "linked"));
  EXPECT_TRUE(platform::FileExists(folder + "/linked.LOG"));
  EXPECT_EQ(StatusText(), "");

  // A folder a Mac named (ダウン as タ, a combining mark, ウン) is kept with
  // its kana composed and takes the file as it is named on disk.
  const std::string mac = dir.file("\xE3\x82\xBF\xE3\x82\x99\xE3\x82\xA6\xE3\x83\xB3");
  std::filesystem::create_directory(mac);
  a.NifWebOption = "0\t0\t0\t2\t1\t" + platform::Utf8ToSjis(dir.file("ダウン")) + "\t";
  ASSERT_TRUE(MakeBbsLog(LogOption("0\t0\t0\t2\t"), counter, "mac"));
  EXPECT_TRUE(platform::FileExists(mac + "/mac.LOG"));
  EXPECT_EQ(StatusText(), "");
}

TEST(MakeBbsLog, DebugCopiesAndTrace) {
  ClockScope clock(At(2024, 3, 12));
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope(dir.path(), true);
  FillList({{"2", "d", "1"}, {"1", "d"}});
  int counter = 0;
  ASSERT_TRUE(MakeBbsLog(LogOption("0\t0\t0\t1\t"), counter, "n"));
  platform::StringList buf;
  ASSERT_TRUE(buf.LoadFromFile(dir.file("BufList1.txt")));
  EXPECT_EQ(buf[0], "#Title=Board");
  EXPECT_EQ(buf[1], "No=2");
  const std::string log = testing_support::ReadFile(dir.file("TestLog.txt"));
  for (const char* label : {"logInCount=2", "BufList->Count=", "BBSNo=1", "BBSNo=2"})
    EXPECT_NE(log.find(label), std::string::npos) << label;
}
