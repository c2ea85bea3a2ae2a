#include <gtest/gtest.h>
#include <iconv.h>

#include <random>

#include "core/Helpers.h"
#include "platform/Codec.h"
#include "platform/Kana.h"
#include "platform/Sjis.h"
#include "platform/Nkf.h"

TEST(DetectCharsetName, FirstListedNameWins) {
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {
      {"text/html; charset=SHIFT_JIS", "shift_jis"},
      {"charset=shift_jis; x-sjis", "x-sjis"},
      {"<meta charset=\"x-euc-jp\">", "euc-jp"},
      {"Content-Type: text/plain; charset=ISO-2022-JP", "iso-2022-jp"},
      {"charset=UTF-8", "utf-8"},
      {"charset=koi8-r", "unknown"},
      {"<meta charset=\"UTF8\">", "utf-8"},
      {"text/html; charset=utf8", "utf-8"},
      {"charset=windows-31j <link href=utf8.css>", "unknown"},
      {"text/plain", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectCharsetName(c.text), c.name) << c.text;
}

// Plain 7-bit text comes back as the converter would give it, also where it
// holds what the converter acts on (shift and escape codes, encoded words).
TEST(ConvertToShiftJis, SevenBitTextComesOutAsTheConverterGivesIt) {
  const std::string cases[] = {
      "",
      "<p>plain text</p>\r\n\ttab ~ \\ | [ ]\r\n",
      "a=b?c ?= =\r\n",
      "subject =?ISO-2022-JP?B?GyRCNEE7ehsoQg==?= end",
      "=?broken",
      "\x1B$B4A;z\x1B(B after",
      "\x0E" "123" "\x0F" " shifted",
      std::string("nul\0inside", 11),
  };
  for (const char* charset : {"", "utf-8", "euc-jp", "iso-2022-jp"}) {
    for (const std::string& text : cases) {
      ConvertToShiftJis("", charset);  // sets the converter's option for the charset
      const std::string expected = platform::NkfConvert(text);
      EXPECT_EQ(ConvertToShiftJis(text, charset), expected) << charset << ": " << text;
    }
  }
}

TEST(ConvertToShiftJis, ChoosesTheConversionByExactName) {
  const std::string euc = "\xB4\xC1\xBB\xFA";  // 漢字 in EUC-JP
  EXPECT_EQ(ConvertToShiftJis(euc, "euc-jp"), J("漢字"));
  EXPECT_EQ(ConvertToShiftJis(euc, ""), J("漢字"));
  EXPECT_EQ(ConvertToShiftJis("\xE6\xBC\xA2\xE5\xAD\x97", "utf-8"), J("漢字"));
  EXPECT_EQ(ConvertToShiftJis("\x1B$B4A;z\x1B(B", "iso-2022-jp"), J("漢字"));
  EXPECT_EQ(ConvertToShiftJis("=?ISO-2022-JP?B?GyRCNEE7ehsoQg==?=", "mime"), J("漢字"));
  for (const char* name : {"Shift_JIS", "x-sjis", "shift_jis", "iso-8859-1", "unknown", "EUC-JP", "koi8-r"})
    EXPECT_EQ(ConvertToShiftJis(euc, name), euc) << name;
  // The option is set right before each conversion.
  ConvertToShiftJis(euc, "mime");
  EXPECT_EQ(platform::NkfOption(), "-sm");
}

TEST(LooksLikeShiftJis, CountsFivePairsBeforeTheLastTwoBytes) {
  const std::string four = J("漢字漢字"), five = J("漢字漢字字");
  EXPECT_FALSE(LooksLikeShiftJis(four + " "));
  EXPECT_FALSE(LooksLikeShiftJis(five));
  EXPECT_TRUE(LooksLikeShiftJis(five + " "));
  EXPECT_FALSE(LooksLikeShiftJis(""));
  EXPECT_FALSE(LooksLikeShiftJis("a"));
}

TEST(HankakuKanaToZenkaku, MergesMarksOnlyWithKanaThatTakeThem) {
  struct Case {
    const char* half;
    const char* full;
  } cases[] = {
      {"ｶﾞ", "ガ"}, {"ﾊﾟ", "パ"}, {"ｳﾞ", "ヴ"}, {"ｱﾞ", "ア゛"}, {"ﾟ", "゜"},
      {"ﾎﾟﾎﾞﾎ", "ポボホ"}, {"ｶﾟ", "カ゜"}, {"｡｢｣､･ｦｰ", "。「」、・ヲー"},
      {"漢字ｶﾅabc", "漢字カナabc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HankakuKanaToZenkaku(J(c.half)), J(c.full)) << c.half;
    EXPECT_EQ(ToZenkakuKana(J(c.half)), J(c.full)) << c.half;
  }
  // A double-byte character whose trail byte lies in the kana range stays.
  EXPECT_EQ(HankakuKanaToZenkaku(J("ア")), J("ア"));
  EXPECT_EQ(HankakuKanaToZenkaku("\x81\xB6"), "\x81\xB6");
}

// Long texts are scanned by blocks of bytes: a kana byte counts only where a
// character starts, however long the run of lead bytes before it, and across
// block ends.
TEST(HasHalfWidthKana, CountsAKanaByteOnlyWhereACharacterStarts) {
  const auto walk = [](const std::string& s) {
    for (std::size_t i = 0; i < s.size(); i += platform::SjisCharLen(s, i))
      if (platform::IsHalfKana(static_cast<unsigned char>(s[i]))) return true;
    return false;
  };
  // The widening read one character at a time: the text between kana, read
  // as runs, must come out the same.
  const auto widenByCharacters = [](const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
      const auto c = static_cast<unsigned char>(s[i]);
      const std::size_t len = platform::SjisCharLen(s, i);
      std::uint16_t code = 0;
      if (len == 1 && platform::IsHalfKana(c)) {
        code = i + 1 < s.size() ? platform::MergedKanaCode(c, static_cast<unsigned char>(s[i + 1])) : 0;
        i += code ? 2 : 1;
        if (!code) code = platform::FullKanaCode(c);
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
        continue;
      }
      out.append(s, i, len);
      i += len;
    }
    return out;
  };
  std::mt19937 rng(7);
  const unsigned char bytes[] = {0x41, 0x0D, 0x5C, 0x7F, 0x40, 0x80, 0xA0, 0xA1, 0xB6,
                                 0xDE, 0xDF, 0x81, 0x9F, 0xE0, 0xFC, 0xFD, 0x88, 0xE5};
  for (int t = 0; t < 20000; ++t) {
    // Mostly lead bytes in some texts, so that runs cross the block ends.
    std::string s(rng() % 300, 'a');
    const unsigned leads = rng() % 100;
    for (char& ch : s)
      ch = static_cast<char>(rng() % 100 < leads ? (rng() % 2 ? 0x88 : 0xE5) : bytes[rng() % sizeof bytes]);
    // Runs of ASCII long enough to fill whole blocks, between the pairs.
    for (int runs = t % 2 ? 1 + static_cast<int>(rng() % 3) : 0; runs > 0; --runs)
      s.insert(rng() % (s.size() + 1), std::string(64 + rng() % 130, static_cast<char>(0x20 + rng() % 0x60)));
    ASSERT_EQ(HasHalfWidthKana(s), walk(s)) << t;
    ASSERT_FALSE(HasHalfWidthKana(HankakuKanaToZenkaku(s))) << t;
    ASSERT_EQ(HankakuKanaToZenkaku(s), widenByCharacters(s)) << t;
  }
  // Every byte before a kana byte: only a byte that leads a pair takes it.
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    const std::string pair = {static_cast<char>(c), '\xB6'};
    EXPECT_EQ(HasHalfWidthKana(pair), platform::IsHalfKana(c) || !platform::IsSjisLead(c)) << b;
    EXPECT_EQ(HasHalfWidthKana(std::string(62, 'a') + pair), platform::IsHalfKana(c) || !platform::IsSjisLead(c))
        << b;
  }
  for (std::size_t run = 60; run < 70; ++run) {
    const std::string leads(run, '\x88');
    EXPECT_EQ(HasHalfWidthKana(leads + "\xB6"), run % 2 == 0) << run;
    EXPECT_EQ(HasHalfWidthKana("a" + leads + "\xB6" + std::string(70, 'a')), run % 2 == 0) << run;
  }
}

TEST(ToHalfWidth, LettersDigitsSymbolsAndKatakana) {
  struct Case {
    const char* full;
    const char* half;
  } cases[] = {
      {"ＡＢＣ１２３", "ABC123"}, {"ガ", "ｶﾞ"}, {"パピプ", "ﾊﾟﾋﾟﾌﾟ"}, {"ヴ", "ｳﾞ"},
      {"ａｚ　！＃［］～", "az !#[]~"}, {"ひらがな漢字", "ひらがな漢字"},
      {"ー。「」、・ァッ", "ｰ｡｢｣､･ｧｯ"}, {"ヰヱヵ", "ヰヱヵ"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHalfWidth(J(c.full)), J(c.half)) << c.full;
  EXPECT_EQ(ToHalfWidth(J("＼")), "\\");
  EXPECT_EQ(ToHalfWidth(""), "");
}

namespace {
std::string Iconv(const std::string& utf8, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  std::string in = utf8, out(utf8.size() * 4 + 16, '\0');
  char* ip = in.data();
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  iconv(cd, &ip, &il, &op, &ol);
  iconv(cd, nullptr, nullptr, &op, &ol);
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}
}  // namespace

// Plain text files: Shift_JIS stays byte for byte, other Japanese codes are
// converted, whatever bytes the Shift_JIS trail bytes happen to be.
TEST(PlainTextToShiftJis, KeepsShiftJisAndConvertsTheOtherCodes) {
  const std::string text = "Debian リファレンス　表示ソ\\ﾃｽﾄ\r\n";
  const std::string sjis = platform::Utf8ToSjis(text);
  EXPECT_EQ(PlainTextToShiftJis(sjis), sjis);
  EXPECT_EQ(PlainTextToShiftJis("plain ASCII\r\n"), "plain ASCII\r\n");
  EXPECT_EQ(PlainTextToShiftJis(""), "");
  const std::string noHalfKana = platform::Utf8ToSjis("Debian リファレンス　表示ソ\\テスト\r\n");
  EXPECT_EQ(PlainTextToShiftJis(text), noHalfKana) << "UTF-8";
  EXPECT_EQ(PlainTextToShiftJis(Iconv(text, "EUC-JP")), noHalfKana) << "EUC-JP";
  // EUC-JP with JIS X 0212 (SS3) characters is still EUC-JP: the ones CP932
  // holds (髙) come over, the others (ü) read "?".
  EXPECT_EQ(PlainTextToShiftJis(Iconv("髙橋さんとMüllerさんの" + text, "EUC-JP-MS")),
            platform::Utf8ToSjis("髙橋さんとM?llerさんの") + noHalfKana) << "EUC-JP with JIS X 0212";
  const std::string jis = Iconv("日本語のテキスト\r\n", "ISO-2022-JP");
  EXPECT_EQ(PlainTextToShiftJis(jis), platform::Utf8ToSjis("日本語のテキスト\r\n")) << "ISO-2022-JP";
  EXPECT_EQ(PlainTextToShiftJis("\xEF\xBB\xBF" + text), noHalfKana) << "UTF-8 with its mark";
  // A short line in UTF-8 with a kanji of the IBM extension.
  EXPECT_EQ(PlainTextToShiftJis("德川家康の話\r\n"), platform::Utf8ToSjis("德川家康の話\r\n")) << "UTF-8, 德";
  // UTF-16 is read by its byte order mark, in either order; the mark goes.
  EXPECT_EQ(PlainTextToShiftJis("\xFF\xFE" + Iconv(text, "UTF-16LE")), noHalfKana) << "UTF-16LE";
  EXPECT_EQ(PlainTextToShiftJis("\xFE\xFF" + Iconv(text, "UTF-16BE")), noHalfKana) << "UTF-16BE";
  EXPECT_EQ(PlainTextToShiftJis(std::string("\xFF\xFE", 2)), "");
  // A surrogate pair reads as the same character in UTF-8 would; a lone
  // surrogate and a cut last unit each read "?", and the text around them stays.
  const std::string odd = "\xFF\xFE" + Iconv("a\U0001F600b", "UTF-16LE") + std::string("\x00\xDC" "c\x00" "d", 5);
  EXPECT_EQ(PlainTextToShiftJis(odd), PlainTextToShiftJis("a\U0001F600b") + "?c?");
}

// A UTF-8 text that ends inside its last character (a log read while a
// program writing it in blocks is half-way through a character) is read as
// UTF-8, the cut character left out. Before, the whole text was taken for
// another code and came out garbled. Short texts, and texts with a stray
// byte elsewhere, are recognised as before.
TEST(PlainTextToShiftJis, ReadsUtf8ThatEndsInsideItsLastCharacter) {
  for (const std::string line : {"エラー: 接続できません\n", "ファイルを保存しました\n",
                                 "2026-12-16 03:00:01 サーバーを起動しました\n", "INFO ユーザーがログインしました\n"}) {
    const std::string whole = line + line + "完了";
    for (std::size_t cut : {1, 2})
      EXPECT_EQ(PlainTextToShiftJis(whole.substr(0, whole.size() - cut)), platform::Utf8ToSjis(line + line + "完"))
          << line << cut << " bytes cut";
  }
  const std::string log = "エラー: 接続できません\n再試行します\n";
  const std::string whole = log + "完了";
  const std::string emoji = log + "\U0001F600";  // a four-byte character cut after its third byte
  EXPECT_EQ(PlainTextToShiftJis(emoji.substr(0, emoji.size() - 1)), platform::Utf8ToSjis(log));
  // Shift_JIS and EUC-JP ending inside a character are read in their own code.
  const std::string sjis = platform::Utf8ToSjis(whole);
  EXPECT_EQ(PlainTextToShiftJis(sjis.substr(0, sjis.size() - 1)), sjis.substr(0, sjis.size() - 1));
  const std::string euc = Iconv(whole, "EUC-JP");
  EXPECT_EQ(PlainTextToShiftJis(euc.substr(0, euc.size() - 1)), platform::Utf8ToSjis(log + "完"));
  // Half-width kana in Shift_JIS whose bytes also form a few UTF-8 pairs.
  EXPECT_EQ(PlainTextToShiftJis("\xC3\xBD\xC4"), "\xC3\xBD\xC4");  // ﾃｽﾄ
}

// A page or file in the code its charset names, with a character cut in two
// (a heading cut by bytes, a text that ends inside a character), is read in
// that code with only the cut character lost. Text that reads whole in its
// named code, and text of another code under that name, read as before.
TEST(ConvertToShiftJis, ReadsANamedCodeDespiteACharacterCutInTwo) {
  const std::string body = "これは日本語の文章です。ホームページの本文が続きます。";
  const std::string head = "<li>新着記事のタイトル", tail = "…</li>\r\n" + body + "\r\n";
  const std::string sjisHead = platform::Utf8ToSjis(head), sjisTail = platform::Utf8ToSjis(tail);
  // UTF-8: a heading cut after the first or second byte of a character, at
  // its end and near the text's start.
  EXPECT_EQ(ConvertToShiftJis(head + "\xE3" + tail, "utf-8"), sjisHead + sjisTail);
  EXPECT_EQ(ConvertToShiftJis(head + "\xE3\x83" + tail, "utf-8"), sjisHead + sjisTail);
  EXPECT_EQ(ConvertToShiftJis("<li>新\xE3" + tail, "utf-8"), platform::Utf8ToSjis("<li>新") + sjisTail);
  // EUC-JP with a heading cut by bytes, and ending inside its last character.
  const std::string listEnd = "</li>\r\n" + body;
  EXPECT_EQ(ConvertToShiftJis(Iconv(head, "EUC-JP") + "\xA5" + Iconv(listEnd, "EUC-JP"), "euc-jp"),
            sjisHead + platform::Utf8ToSjis(listEnd));
  const std::string euc = Iconv(body, "EUC-JP");
  const std::string sjisBody = platform::Utf8ToSjis(body);
  EXPECT_EQ(ConvertToShiftJis(euc.substr(0, euc.size() - 1), "euc-jp"), sjisBody.substr(0, sjisBody.size() - 2));
  EXPECT_EQ(ConvertToShiftJis(euc + "\x80 end", "euc-jp"), sjisBody + " end");
  // As before: whole texts of the named code, Shift_JIS or UTF-8 text under
  // another name, and texts too short to tell go by the recognition.
  const auto recognised = [](const std::string& text) {
    platform::SetNkfOption("-s");
    return platform::NkfConvert(text);
  };
  EXPECT_EQ(ConvertToShiftJis(euc, "euc-jp"), sjisBody);
  EXPECT_EQ(ConvertToShiftJis(body, "utf-8"), sjisBody);
  const std::string shortCut = std::string("\xE6\x97\xA5") + "\xE6" + "\xE6\x9C\xAC";
  for (const auto& [text, name] : {std::pair<std::string, const char*>{sjisBody + "\x81", "utf-8"},
                                   {sjisBody + "\x81", "euc-jp"},
                                   {body + "\xE3", "euc-jp"},
                                   {shortCut, "utf-8"}})
    EXPECT_EQ(ConvertToShiftJis(text, name), recognised(text)) << name;
}

// The converter is skipped only for text it gives back as it is: wherever
// a JIS escape, a byte past ASCII or an encoded word stands in a long text
// (each block boundary of a scan included), the text is converted; text of
// printable ASCII and line ends alone of any length comes back as it is.
TEST(ConvertToShiftJis, ConvertsWhereverACodeOrEncodedWordStands) {
  const std::string a = platform::Utf8ToSjis("あ");
  const std::pair<std::string, std::string> cases[] = {
      {"\x1B$B$\"\x1B(B", ""},                     // JIS
      {"\xE3\x81\x82", "utf-8"},                   // UTF-8
      {"=?ISO-2022-JP?B?GyRCJCIbKEI=?=", "mime"}};  // an encoded word
  for (const auto& [piece, charset] : cases)
    for (std::size_t before = 0; before < 40; ++before) {
      const std::string head(before, 'x'), tail(37 - before % 37, 'y');
      EXPECT_EQ(ConvertToShiftJis(head + piece + tail, charset), head + a + tail) << before << " " << charset;
    }
  for (std::size_t n = 0; n < 100; ++n) {
    std::string text(n, 'q');
    // "?=" and lone '=' and '?' open no encoded word.
    for (std::size_t i = 0; i + 1 < n; i += 7) {
      text[i] = i % 2 ? '?' : '\n';
      text[i + 1] = '=';
    }
    EXPECT_EQ(ConvertToShiftJis(text, ""), text) << n;
  }
}

// The form that takes its text gives what the form that copies it gives,
// with the converter's option left the same, for every charset name on
// random texts: 7-bit text (with "=?" and JIS escapes now and then),
// Shift_JIS with '\', '|' and '[' trail bytes, half-width kana, lone lead
// bytes, EUC-JP and UTF-8, NUL bytes and texts without a final line end.
TEST(ConvertTakenToShiftJis, GivesWhatTheCopyingFormGives) {
  std::mt19937 rng(41);
  const std::vector<std::string> pieces = {
      "a",    "Z",         " ",         "\r\n",      "\n",        "\r",        "<p>",       "=",
      "?",    "=?",        "\x1B$B",    "\x1B(B",    "\x95\\",    "\x83|",     "\x8E[",     "\x82\xA0",
      "\xB1", "\xDF",      "\x81",      "\xE0",      "\xA4\xA2",  "\xE3\x81\x82", "\xEF\xBD\xB1", std::string(1, '\0'),
      "\x0E", "\x0F",      "\x7F",      "\t"};
  const char* const names[] = {"", "utf-8", "euc-jp", "iso-2022-jp", "mime", "shift_jis", "x-sjis", "big5"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int kind = round % 3;
    const std::size_t n = rng() % 80;
    for (std::size_t i = 0; i < n; ++i) {
      // One in three texts stays printable ASCII, as most pages are.
      const std::size_t pick = kind == 0 ? rng() % 3 : rng() % pieces.size();
      text += pieces[pick];
    }
    if (kind == 0 && n > 0 && rng() % 2) text += std::string(rng() % 40, 'x');
    for (const char* name : names) {
      platform::SetNkfOption("-sW");
      const std::string copied = ConvertToShiftJis(text, name);
      const std::string copiedOption = platform::NkfOption();
      platform::SetNkfOption("-sW");
      const std::string taken = ConvertTakenToShiftJis(text, name);
      EXPECT_EQ(taken, copied) << round << " " << name;
      EXPECT_EQ(platform::NkfOption(), copiedOption) << round << " " << name;
    }
  }
}
