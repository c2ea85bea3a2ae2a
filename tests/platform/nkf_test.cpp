// The code converter against the output of the Debian `nkf` filter, stored in
// tests/fixtures/nkf (make_fixtures.py writes the inputs and runs nkf -s and
// nkf -sm on them).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/Codec.h"
#include "platform/Nkf.h"
#include "tests/support/TestSupport.h"

using namespace platform;
using testing_support::Fixture;
using testing_support::ReadFile;

namespace {

std::string Hex(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02x ", c);
    out += buf;
  }
  return out;
}

std::string Convert(const std::string& in, const char* option) {
  SetNkfOption(option);
  return NkfConvert(in);
}

// The reference leaves out a character CP932 has not; here it is a "?" (a
// "?" is never a Shift_JIS trail byte). The text with those marks taken out.
std::string WithoutMarksTheReferenceLeavesOut(const std::string& got, const std::string& ref) {
  std::string out;
  std::size_t j = 0;
  for (char c : got) {
    if (c == '?' && (j >= ref.size() || ref[j] != '?')) continue;
    out += c;
    ++j;
  }
  return out;
}

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Fixture("nkf")))
    if (e.path().extension() == ".in") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(NkfConvert, EqualsReferenceOnEveryFixture) {
  auto names = FixtureNames();
  ASSERT_GE(names.size(), 15u);
  for (const auto& name : names) {
    const std::string in = ReadFile(Fixture("nkf/" + name + ".in"));
    for (const char* opt : {"s", "sm"}) {
      const std::string want = ReadFile(Fixture("nkf/" + name + "." + opt));
      const std::string got = Convert(in, (std::string("-") + opt).c_str());
      EXPECT_EQ(Hex(WithoutMarksTheReferenceLeavesOut(got, want)), Hex(want)) << name << " -" << opt;
    }
  }
}

// The stored expectations are still what the installed nkf says (skipped
// where nkf is not installed).
TEST(NkfConvert, FixturesMatchInstalledNkf) {
  if (!std::filesystem::exists("/usr/bin/nkf")) GTEST_SKIP() << "nkf not installed";
  testing_support::TempDir dir;
  for (const auto& name : FixtureNames()) {
    const std::string in = Fixture("nkf/" + name + ".in");
    for (const char* opt : {"s", "sm"}) {
      const std::string out = dir.file(name + "." + opt);
      std::string cmd = "/usr/bin/nkf -" + std::string(opt) + " '" + in + "' > '" + out + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      EXPECT_EQ(ReadFile(out), ReadFile(Fixture("nkf/" + name + "." + opt))) << name;
    }
  }
}

TEST(NkfConvert, OptionIsKept) {
  SetNkfOption("-sm");
  EXPECT_EQ(NkfOption(), "-sm");
  SetNkfOption("s");
  EXPECT_EQ(NkfOption(), "s");
}

TEST(NkfConvert, KanaAndNamedCharacters) {
  SetNkfOption("-s");
  EXPECT_EQ(NkfConvert(J("ｶﾞﾊﾟｳﾞｱﾞﾟ")), J("ガパヴア゛゜"));
  EXPECT_EQ(NkfConvert("\xE2\x91\xA0\xEF\xBD\x9E\\"), J("①～") + "\\");  // UTF-8 ①～ and a backslash
  EXPECT_EQ(NkfConvert(""), "");
}

// Differences from the reference that are known and accepted:
// - The reference decides between ambiguous 8-bit codes on its first 1024
//   bytes and may switch code later in the stream; this converter looks at
//   the whole text before it decides, so a long text whose code only shows
//   after 1 KB is converted as one code throughout.
// - The reference keeps the code set by one MIME encoded-word for the next
//   ones (an EUC-JP word after a Shift_JIS word comes out garbled); here each
//   word is read in its own charset.
// - Bytes that fit no character in the chosen code are dropped one at a time;
//   the reference sometimes drops or passes its neighbours too.
// - A character that CP932 has not is a "?" here; the reference leaves it out.
// - Half-width kana in a Shift_JIS encoded-word are lost by the reference;
//   here they come out full-width like everywhere else.
// - JIS X 0212 characters (EUC-JP's SS3) count as doubtful for the guess but
//   never rule EUC-JP out; the reference sometimes takes such a text for
//   Shift_JIS and garbles it whole.
// - Encoded-words in a row of one 8-bit charset (UTF-8, EUC-JP, Shift_JIS)
//   are read as one text, so a character that a mailer split between two
//   words comes out whole; the reference drops it and leaves the second
//   word undecoded.
TEST(NkfConvert, EachEncodedWordInItsOwnCharset) {
  std::string in = "=?Shift_JIS?B?g2U=?= =?EUC-JP?B?pcY=?=";  // テ in each
  EXPECT_EQ(Convert(in, "-sm"), J("テテ"));
  EXPECT_EQ(Convert("=?Shift_JIS?B?tt6VXA==?=", "-sm"), J("ガ表"));  // ｶﾞ表
}

TEST(NkfConvert, CharacterSplitBetweenEncodedWordsComesOutWhole) {
  const struct {
    const char* in;
    const char* want;  // UTF-8
  } cases[] = {
      {"Subject: =?UTF-8?B?44GC4w==?= =?UTF-8?B?gYQ=?=", "Subject: あい"},       // あ E3 | 81 84
      {"Subject: =?UTF-8?Q?=E3=81=82=E3=81?=\r\n\t=?utf-8?Q?=84?=", "Subject: あい"},  // folded, Q
      {"=?EUC-JP?B?pKKk?= =?EUC-JP?B?pA==?=", "あい"},                              // A4A2 A4 | A4
      {"=?Shift_JIS?B?gqCC?= =?Shift_JIS?B?og==?=x", "あいx"},                      // 82A0 82 | A2
      // Another charset, or text between the words, still ends the first word.
      {"=?UTF-8?B?44GC4w==?= =?EUC-JP?B?pKI=?=", "ああ"},
      {"=?UTF-8?B?44GC4w==?= x =?UTF-8?B?44GC?=", "あ x あ"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hex(Convert(c.in, "-sm")), Hex(platform::Utf8ToSjis(c.want))) << c.in;
}

TEST(NkfConvert, BadBytesAreDroppedAndConversionGoesOn) {
  // Truncated UTF-8 sequence, stray continuation byte, then more text.
  // (The reference gives "これは日本語です。c" here.)
  std::string in = "\xE3\x81\x93\xE3\x82\x8C\xE3\x81\xAF\xE6\x97\xA5\xE6\x9C\xAC"
                   "\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82"  // これは日本語です。
                   "\xE3\x83" "x\x80\xE3\x83\x86";
  EXPECT_EQ(Convert(in, "-s"), J("これは日本語です。") + "x" + J("テ"));
  // A lone Shift_JIS lead byte at the end.
  EXPECT_EQ(Convert(J("表示") + "\x81", "-s"), J("表示"));
  // An escape sequence cut short.
  EXPECT_EQ(Convert("\x1B$", "-s"), "\x1B$");
}

// A character CP932 has not (an emoji in a UTF-8 page, feed or subject, an
// accented letter, a character of a set the converter does not read) comes
// out as one "?", never left out without a trace; what the reader takes for
// one character is one "?".
TEST(NkfConvert, ACharacterCp932HasNotIsOneQuestionMark) {
  const struct {
    std::string in;
    const char* option;
    const char* want;  // UTF-8 of the Shift_JIS expected
  } cases[] = {
      {"今日は\U0001F600晴れ", "-s", "今日は?晴れ"},
      {"今日は\u2764\uFE0F晴れ", "-s", "今日は?晴れ"},
      {"家族\U0001F468\u200D\U0001F469\u200D\U0001F467です", "-s", "家族?です"},
      {"走る\U0001F3C3\u200D\u2640\uFE0Fです", "-s", "走る?です"},
      {"走る\U0001F3C3\u200D\r\n\U0001F3C3\u200D|です", "-s", "走る?\r\n?|です"},
      {"いいね\U0001F44D\U0001F3FDです", "-s", "いいね?です"},
      {"日本\U0001F1EF\U0001F1F5\U0001F1FA\U0001F1F8です", "-s", "日本??です"},
      {"\U00020B9Fる\U00029E3Dです", "-s", "?る?です"},
      {"\u304B\u3099\u30CF\u309A\uFF8A\u309Aです", "-s", "がパパです"},
      {"Mu\u0308ller Caf\u00E9 e\u0301です", "-s", "M?ller Caf? ?です"},
      {"葛\U000E0100飾\uFE0Eです", "-s", "葛飾です"},
      {"\uFEFFゼロ\u200B幅\u00A0です", "-s", "ゼロ幅 です"},
      {"①㈱髙﨑\\|です", "-s", "①㈱髙﨑\\|です"},
      // Encoded words in a subject: UTF-8 with an emoji, ISO-8859-1.
      {"Subject: =?UTF-8?B?5Lu25ZCN8J+YgOOBp+OBmQ==?=", "-sm", "Subject: 件名?です"},
      {"From: =?ISO-8859-1?Q?M=FCller?=", "-sm", "From: M?ller"},
      // ISO-2022-JP with sets the converter does not read (JIS X 0213
      // plane 2, GB 2312): one "?" a character.
      {"\x1B$B$\"\x1B$(P!!!\"\x1B$A09\x1B(Bx", "-s", "あ???x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(Convert(c.in, c.option)), Hex(J(c.want))) << c.in;
}

TEST(NkfConvert, RandomBytesNeverBreakIt) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string in(rng() % 64, '\0');
    for (char& c : in) c = static_cast<char>(rng() % 256);
    if (round % 3 == 0) in = "=?UTF-8?B?" + in + "?=";
    std::string out = Convert(in, round % 2 ? "-s" : "-sm");
    EXPECT_LE(out.size(), in.size() * 3 + 100);
  }
}

// Every BMP code point, UTF-8 in, against `nkf -W -s` (skipped without nkf).
TEST(NkfConvert, UnicodeTableMatchesInstalledNkf) {
  if (!std::filesystem::exists("/usr/bin/nkf")) GTEST_SKIP() << "nkf not installed";
  testing_support::TempDir dir;
  std::string in;
  std::vector<std::uint32_t> cps;
  for (std::uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp >= 0xFF61 && cp <= 0xFF9F) continue;  // kana merge across lines; covered above
    cps.push_back(cp);
    if (cp < 0x800) {
      in += static_cast<char>(0xC0 | (cp >> 6));
    } else {
      in += static_cast<char>(0xE0 | (cp >> 12));
      in += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    in += static_cast<char>(0x80 | (cp & 0x3F));
    in += '\n';
  }
  testing_support::WriteFile(dir.file("all.txt"), in);
  std::string cmd = "/usr/bin/nkf -W -s '" + dir.file("all.txt") + "' > '" + dir.file("ref.txt") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string ref = ReadFile(dir.file("ref.txt"));
  SetNkfOption("-sW");
  const std::string got = NkfConvert(in);
  // Report the first few code points that differ.
  std::size_t a = 0, b = 0;
  int shown = 0;
  for (std::uint32_t cp : cps) {
    std::size_t ea = got.find('\n', a), eb = ref.find('\n', b);
    ASSERT_NE(ea, std::string::npos);
    ASSERT_NE(eb, std::string::npos);
    std::string x = got.substr(a, ea - a), y = ref.substr(b, eb - b);
    // Where the reference leaves a character out, it is a "?" here; a
    // no-break space is a space.
    const bool known = y.empty() && (x == "?" || (cp == 0xA0 && x == " "));
    if (x != y && !known && shown++ < 20) ADD_FAILURE() << std::hex << "U+" << cp << ": " << Hex(x) << "vs " << Hex(y);
    a = ea + 1;
    b = eb + 1;
  }
}

// Every JIS X 0212 code in EUC-JP, against `nkf -E -s` (skipped without
// nkf). The reference writes ◆ for the unassigned 0x2221 and drops the
// numero sign 0x2271; here the first is a "?" and the second kept.
TEST(NkfConvert, JisX0212TableMatchesInstalledNkf) {
  if (!std::filesystem::exists("/usr/bin/nkf")) GTEST_SKIP() << "nkf not installed";
  testing_support::TempDir dir;
  std::string in;
  for (unsigned row = 0xA1; row <= 0xFE; ++row)
    for (unsigned col = 0xA1; col <= 0xFE; ++col)
      in += std::string("\x8F") + static_cast<char>(row) + static_cast<char>(col) + '\n';
  testing_support::WriteFile(dir.file("x0212.txt"), in);
  const std::string cmd = "/usr/bin/nkf -E -s '" + dir.file("x0212.txt") + "' > '" + dir.file("ref.txt") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string ref = ReadFile(dir.file("ref.txt"));
  const std::string got = Convert(in, "-sE");
  std::size_t a = 0, b = 0, mapped = 0;
  for (unsigned row = 0xA1; row <= 0xFE; ++row) {
    for (unsigned col = 0xA1; col <= 0xFE; ++col) {
      const std::size_t ea = got.find('\n', a), eb = ref.find('\n', b);
      ASSERT_NE(ea, std::string::npos);
      ASSERT_NE(eb, std::string::npos);
      const std::string x = got.substr(a, ea - a), y = ref.substr(b, eb - b);
      a = ea + 1;
      b = eb + 1;
      if (x != "?") ++mapped;
      const unsigned code = row << 8 | col;
      if (code == 0xA2A1) EXPECT_EQ(x, "?") << std::hex << code;
      else if (code == 0xA2F1) EXPECT_EQ(Hex(x), Hex("\xFA\x59")) << std::hex << code;
      else if (y.empty()) EXPECT_EQ(x, "?") << std::hex << code;  // the reference leaves it out
      else EXPECT_EQ(Hex(x), Hex(y)) << std::hex << code;
    }
  }
  EXPECT_GT(mapped, 100u);
}

// Word openers that lead to no word are passed over as text, whatever follows
// them; a word after them is still read. A text full of such openers (a page
// or mail of hostile bytes) is read in one pass: were each opener to search
// the rest of the text again, the large cases would not end in reasonable time.
TEST(NkfConvert, FailedWordOpenersStayTextAndCostOnePass) {
  const std::string te = "=?UTF-8?B?44OG?=";  // テ
  const struct {
    std::string in, want;
  } cases[] = {
      {"=?utf-8?B?x" + te, "=?utf-8?B?x" + J("テ")},
      {"=?utf-8?Q?a=?utf-8?Q?b\x80?=" + te, "=?utf-8?Q?a=?utf-8?Q?b?=" + J("テ")},
      {"=?utf-8?Q?a =?utf-8?Q?=E3=83=86?=", "=?utf-8?Q?a " + J("テ")},
      {"=?utf-8?Q?a=?utf-8?Q?=E3=83=86?=", "a=?utf-8?QE3=83=86?="},
      {"=?x?B?AA=?=" + te + "?=", "=?x?B?AA=?=" + J("テ") + "?="},
      {te + "=?utf-8?B?" + te, J("テ") + "=?utf-8?B?" + J("テ")},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.in, "-sm"), c.want) << c.in;

  std::string openers, qOpeners;
  for (int i = 0; i < 200000; ++i) openers += "=?utf-8?B?x";
  for (int i = 0; i < 200000; ++i) qOpeners += "=?utf-8?Q?a";
  EXPECT_EQ(Convert(openers + te, "-sm"), openers + J("テ"));
  EXPECT_EQ(Convert(qOpeners + "\x80?=", "-sm"), qOpeners + "?=");
}
