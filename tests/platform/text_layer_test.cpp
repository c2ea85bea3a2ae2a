#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"
#include "platform/StringList.h"
#include "platform/Utf8.h"
#include "tests/support/TestSupport.h"

using namespace platform;

TEST(Codec, RoundTripsJapaneseAndCountsUnmapped) {
  std::string sj = J("①～＼テスト漢字ｶﾅ");
  EXPECT_EQ(SjisToUtf8(sj), "①～＼テスト漢字ｶﾅ");
  std::size_t bad = 99;
  EXPECT_EQ(Utf8ToSjis("a\xF0\x9F\x98\x80" "b", &bad), "a?b");  // emoji has no CP932 form
  EXPECT_EQ(bad, 1u);
  EXPECT_EQ(SjisToUtf8("\x5C"), "\\");  // CP932 keeps 0x5C a backslash
  bad = 0;
  EXPECT_EQ(SjisToUtf8(std::string("x\x81", 2), &bad), "x?");  // a lone lead byte
  EXPECT_EQ(bad, 1u);
}

// Names written on a Mac reach this system with their voiced kana taken
// apart (a kana and a combining mark, as archives and copies made there keep
// them): such a name is read with its kana whole. Other names read as before.
TEST(Codec, AFileNameWithDecomposedKanaReadsAsItsWholeCharacters) {
  const struct {
    const char* name;  // on disk
    const char* sjis;  // UTF-8 of the Shift_JIS name expected
  } cases[] = {
      {"\xE3\x82\xAB\xE3\x82\x99\xE3\x82\xA4\xE3\x83\x88\xE3\x82\x99.txt", "ガイド.txt"},  // カ゛イト゛
      {"\xE3\x83\x8F\xE3\x82\x9A\xE3\x82\xBD\xE3\x82\xB3\xE3\x83\xB3", "パソコン"},          // ハ゜ソコン
      {"表～ﾊﾟ①.log", "表～ﾊﾟ①.log"},
      {"\xE3\x82\xAB\xE3\x82\x99\xF0\x9F\x93\x9D", "ガ?"},  // and a character CP932 has not
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameToSjis(c.name), J(c.sjis)) << c.name;
  EXPECT_EQ(FileNameToSjis("\x95\x5C\x83\x5C.txt"), J("表ソ.txt"));  // Shift_JIS bytes as they stand
}

// What a reader takes for one character is one "?" when CP932 has not got it
// (an emoji with its selector, skin tone or joined people, a flag), a glyph
// selector after a character CP932 has goes, a voiced-sound mark written apart
// joins its kana, and a zero-width space leaves nothing. Text pasted into the
// editor or a dialog is converted so.
TEST(Codec, OneCharacterAsTheReaderSeesItIsOneQuestionMark) {
  const struct {
    const char* utf8;
    const char* sjis;  // UTF-8 of the Shift_JIS expected
    std::size_t lost;
  } cases[] = {
      {"a\U0001F600b", "a?b", 1},
      {"a\u2764\uFE0Fb", "a?b", 1},                              // red heart with its selector
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467x", "?x", 1},  // a family
      {"\U0001F3C3\u200D\u2640\uFE0Fx", "?x", 1},                // the joined "♀" belongs to it
      {"\U0001F468\u200D\r\n\U0001F468\u200D|\u200D", "?\r\n?|", 2},  // a joiner takes no line end or ASCII
      {"\U0001F44D\U0001F3FD!", "?!", 1},                        // skin tone
      {"\U0001F1EF\U0001F1F5\U0001F1FA\U0001F1F8", "??", 2},     // two flags
      {"\U00020B9Fる\U00029E3D", "?る?", 2},                     // JIS X 0213 only
      {"\u304B\u3099\u30CF\u309A\u30A6\u3099", "がパヴ", 0},     // marks written apart
      {"Mu\u0308ller e\u0301", "M?ller ?", 2},                   // letter and accent: one "?"
      {"あ\u0301", "あ?", 1},                                     // a mark nothing takes
      {"葛\U000E0100飾\uFE0E", "葛飾", 0},                       // glyph selectors
      {"a\u200Bb\uFEFFc", "abc", 0},                             // invisible
      {"①㈱髙﨑\\|", "①㈱髙﨑\\|", 0},
  };
  for (const auto& c : cases) {
    std::size_t lost = 99;
    EXPECT_EQ(Utf8ToSjis(c.utf8, &lost), J(c.sjis)) << c.utf8;
    EXPECT_EQ(lost, c.lost) << c.utf8;
    EXPECT_EQ(QToSjis(QString::fromUtf8(c.utf8)), J(c.sjis)) << c.utf8;
  }
  // Line ends around such a character keep their changes.
  EXPECT_EQ(ConvertEncoding("a\r\U0001F1EF\U0001F1F5\nb\re\u0301\r\nc", "UTF-8", "CP932", nullptr, LineEnds::CrLf),
            "a\r\n?\r\nb\r\n?\r\nc");
}

TEST(Codec, ChangesLineEndsInTheSamePass) {
  const std::string longRun(32767, 'a');  // its CR ends the first 32 KB of output, the LF starts the next
  const struct {
    std::string in;
    LineEnds ends;
    std::string out;
  } cases[] = {
      {"", LineEnds::Lf, ""},
      {"a\r\nb\rc\nd", LineEnds::Lf, "a\nb\nc\nd"},
      {"a\r\r\n\n\r", LineEnds::Lf, "a\n\n\n\n"},
      {"a\r\nb\rc\nd\r", LineEnds::CrLf, "a\r\nb\r\nc\r\nd\r\n"},
      {"\n\n\r\r\n", LineEnds::CrLf, "\r\n\r\n\r\n\r\n"},
      {"a\r\nb\rc\n", LineEnds::Keep, "a\r\nb\rc\n"},
      {J("表\r\n示") + "\n", LineEnds::Lf, "表\n示\n"},  // 0x5C trail byte beside the line end
      {std::string("x\x81\r\ny", 5), LineEnds::Lf, "x?\ny"},  // a lone lead byte before the line end
      {longRun + "\r\nb", LineEnds::Lf, longRun + "\nb"},
      {longRun + "\r\nb", LineEnds::CrLf, longRun + "\r\nb"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertEncoding(c.in, "CP932", "UTF-8", nullptr, c.ends), c.out) << c.in;
  EXPECT_EQ(ConvertEncoding("a\nb", "UTF-8", "CP932", nullptr, LineEnds::CrLf), "a\r\nb");
  EXPECT_EQ(ConvertEncoding("a\r\nb", "NO-SUCH-CODE", "UTF-8", nullptr, LineEnds::Lf), "a\nb");
  EXPECT_EQ(SjisToQ(J("行\r\n行"), LineEnds::Lf), QString::fromUtf8("行\n行"));
  EXPECT_EQ(QToSjis(QString::fromUtf8("行\n行"), nullptr, LineEnds::CrLf), J("行\r\n行"));
  // Long Japanese text through the growing buffer, both ways.
  std::string sjis;
  for (int i = 0; i < 20000; ++i) sjis += J("漢字ｶﾅ\\") + std::to_string(i) + "\r\n";
  EXPECT_EQ(Utf8ToSjis(SjisToUtf8(sjis)), sjis);
}

// Shift_JIS text read for the widgets goes through a table read off the
// library conversion: every byte and every pair of two bytes reads exactly as
// the library reads it, the table holding every one that the library reads
// as a character of its own; text with a byte or pair it lacks is read
// through the library whole, in every line end mode.
TEST(Codec, ShiftJisReadsThroughTheTableAsThroughTheLibrary) {
  const auto library = [](std::string_view s, LineEnds ends) {
    const std::string u = ConvertEncoding(s, "CP932", "UTF-8", nullptr, ends);
    return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
  };
  const LineEnds modes[] = {LineEnds::Keep, LineEnds::Lf, LineEnds::CrLf};
  // Every text of one and of two bytes.
  std::string everyPair;  // the pairs the table holds, one after another
  for (int a = 0; a < 256; ++a) {
    const std::string one(1, static_cast<char>(a));
    const QString oneRead = library(one, LineEnds::Keep);
    EXPECT_EQ(SjisToQ(one), oneRead) << a;
    if (!IsSjisLead(static_cast<unsigned char>(a)) && (a == '?' || oneRead != u"?")) {
      EXPECT_TRUE(SjisToQByTable(one).has_value()) << a;
    }
    for (int b = 0; b < 256; ++b) {
      const std::string two{static_cast<char>(a), static_cast<char>(b)};
      const QString read = library(two, LineEnds::Keep);
      ASSERT_EQ(SjisToQ(two), read) << a << " " << b;
      if (IsSjisPair(static_cast<unsigned char>(a), static_cast<unsigned char>(b)) && read.size() == 1 && read != u"?") {
        EXPECT_TRUE(SjisToQByTable(two).has_value()) << a << " " << b;
        everyPair += two;
      }
    }
  }
  EXPECT_GT(everyPair.size(), 2u * 7000);
  // Long texts: the pairs between ASCII, half-width kana and line ends of
  // every kind, and malformed bytes at the start, within and at the end.
  std::string text = "\r\n";
  for (std::size_t i = 0; i < everyPair.size(); i += 2) {
    text.append(everyPair, i, 2);
    const std::string between[] = {"", "a", "\r\n", "\r", "\n", "\\|", "\xB1\xDF", "\r\r\n\n", std::string("\t\x00\x7F", 3)};
    text += between[i / 2 % 9];
  }
  text += "\r";
  const std::string oddBytes[] = {
      "\x81",          // a lead byte at the end
      "\x81\n",        // before a line end
      "\x81\r\n",
      "\x82\x7F",      // second bytes no pair has
      "\x82\x30",
      "\x82\xFD",
      "\x85\x40",      // a pair no character has
      "\xEB\x40",
      "\x80", "\xA0", "\xFD", "\xFE", "\xFF",
      "\x81\x81\x81",  // a lead byte taken for the second byte of a pair
  };
  for (LineEnds ends : modes) {
    EXPECT_EQ(SjisToQ(text, ends), library(text, ends)) << static_cast<int>(ends);
    EXPECT_TRUE(SjisToQByTable(text, ends).has_value());
    for (const std::string& odd : oddBytes) {
      for (const std::string& in : {odd, odd + text, text + odd, text.substr(0, 5001) + odd + text.substr(5001)}) {
        const QString read = library(in, ends);
        EXPECT_EQ(SjisToQ(in, ends), read) << static_cast<int>(ends) << " " << odd;
        const std::optional<QString> byTable = SjisToQByTable(in, ends);
        if (byTable) {
          EXPECT_EQ(*byTable, read) << static_cast<int>(ends) << " " << odd;
        } else {
          EXPECT_TRUE(read.contains(u'?')) << static_cast<int>(ends) << " " << odd;
        }
      }
    }
  }
  // Short texts of bytes drawn at random from lead, second and line end bytes.
  std::mt19937 random(7);
  const unsigned char drawn[] = {0x81, 0x82, 0x88, 0x9F, 0xE0, 0xEA, 0xFC, 0x40, 0x5C, 0x7E, 0x7F, 0xA0,
                                 0xB1, 0xDF, 0xFD, 0x0D, 0x0A, 0x0D, 0x0A, 'a', 0x00, 0x80};
  for (int k = 0; k < 3000; ++k) {
    std::string in;
    for (std::size_t n = random() % 12; n > 0; --n) in += static_cast<char>(drawn[random() % sizeof drawn]);
    for (LineEnds ends : modes) ASSERT_EQ(SjisToQ(in, ends), library(in, ends)) << k << " " << static_cast<int>(ends);
  }
}

// The editor's text goes back to Shift_JIS through a table read off the
// library conversion too: every character of the first plane alone, long
// texts of them with line ends, and text the table does not hold (characters
// CP932 has not, marks written apart that join their kana, surrogates) give
// the library's bytes and count of lost characters, in every line end mode.
TEST(Codec, EditorTextGoesBackThroughTheTableAsThroughTheLibrary) {
  const auto library = [](const QString& text, LineEnds ends, std::size_t* lost) {
    const QByteArray u = text.toUtf8();
    return ConvertEncoding(std::string_view(u.constData(), static_cast<std::size_t>(u.size())), "UTF-8", "CP932", lost, ends);
  };
  QString held;  // the characters the table holds
  std::size_t heldCount = 0;
  for (unsigned u = 0; u < 0x10000; ++u) {
    const QString one(QChar(static_cast<char16_t>(u)));
    std::size_t lost = 99, libraryLost = 98;
    const std::string read = library(one, LineEnds::Keep, &libraryLost);
    ASSERT_EQ(QToSjis(one, &lost), read) << u;
    ASSERT_EQ(lost, libraryLost) << u;
    if (QToSjisByTable(one)) {
      EXPECT_EQ(libraryLost, 0u) << u;
      held += one;
      ++heldCount;
    }
  }
  // All that CP932 text reads as is held.
  EXPECT_TRUE(QToSjisByTable(SjisToQ(J("漢字ｶﾅ①㈱髙﨑〜～＼∥－¬"))).has_value());
  EXPECT_GT(heldCount, 7000u);
  QString text = QStringLiteral("\r\n");
  const QString between[] = {QString(), QStringLiteral("a"), QStringLiteral("\r\n"), QStringLiteral("\r"),
                             QStringLiteral("\n"), QStringLiteral("\\|"), QStringLiteral("\r\r\n\n")};
  for (qsizetype i = 0; i < held.size(); ++i) text += held[i] + between[i % 7];
  const QString odd[] = {
      QString::fromUtf8("\U0001F600"),  // an emoji: a surrogate pair
      QString::fromUtf8("\u304B\u3099"),  // a voiced mark written apart joins its kana
      QString::fromUtf8("e\u0301"),
      QString::fromUtf8("\u00A0"),
      QString::fromUtf8("\uD55C"),
      QString(QChar(u'\xD800')),  // a lone surrogate
      QString::fromUtf8("\u200D"),
  };
  for (LineEnds ends : {LineEnds::Keep, LineEnds::Lf, LineEnds::CrLf}) {
    std::size_t lost = 99, libraryLost = 98;
    EXPECT_EQ(QToSjis(text, &lost, ends), library(text, ends, &libraryLost)) << static_cast<int>(ends);
    EXPECT_EQ(lost, libraryLost);
    EXPECT_TRUE(QToSjisByTable(text, ends).has_value());
    for (const QString& o : odd)
      for (const QString& in : {o, o + text, text + o, text.left(3001) + o + text.mid(3001)}) {
        EXPECT_EQ(QToSjis(in, &lost, ends), library(in, ends, &libraryLost)) << static_cast<int>(ends) << " " << o.toStdString();
        EXPECT_EQ(lost, libraryLost);
        EXPECT_FALSE(QToSjisByTable(in, ends).has_value());
      }
  }
}

// After a character the conversion cannot take it goes on with the text in
// short pieces that grow: a piece may end within a character, which is then
// converted whole all the same. Refused characters at every offset, with
// double-byte characters and shift sequences around them, and long runs
// between that the pieces grow over.
TEST(Codec, TheTextAfterARefusedCharacterConvertsWhole) {
  const auto utf16 = [](const std::string& utf8) { return ConvertEncoding(utf8, "UTF-8", "UTF-16LE"); };
  const std::string lowSurrogate("\x00\xDC", 2);
  const struct {
    const char* from;
    const char* to;
    std::string bad, run, badOut, runOut;
  } cases[] = {
      {"UTF-8", "CP932", "\U0001F600", "漢字ｶﾅ①é表示", "?", J("漢字ｶﾅ①?表示")},
      {"UTF-8", "CP932", "\u00A0", "\U0001F1EF\U0001F1F5か\u3099", " ", J("?が")},
      {"UTF-8", "EUC-JP", "\U0001F600", "漢字ｶﾅ表示", "?", ConvertEncoding("漢字ｶﾅ表示", "UTF-8", "EUC-JP")},
      {"CP932", "UTF-8", "\xFF", J("漢字表示ｶﾅ\\"), "?", "漢字表示ｶﾅ\\"},
      {"UTF-16LE", "UTF-8", lowSurrogate, utf16("漢字\U0001F600ｶﾅ"), "?", "漢字\U0001F600ｶﾅ"},
      {"ISO-2022-JP", "UTF-8", "\x8E", "\x1B$B4A;z\x1B(B|", "?", "漢字|"},
  };
  for (const auto& c : cases) {
    std::string in, out;
    for (std::size_t k = 0; k < 80; ++k) {
      const std::string ascii = c.from == std::string("UTF-16LE") ? utf16(std::string(k, 'a')) : std::string(k, 'a');
      const std::size_t runs = k % 16 == 0 ? 100 : 1;
      in += ascii + c.bad;
      out += std::string(k, 'a') + c.badOut;
      for (std::size_t i = 0; i < runs; ++i) {
        in += c.run;
        out += c.runOut;
      }
    }
    std::size_t lost = 0;
    EXPECT_EQ(ConvertEncoding(in, c.from, c.to, &lost), out) << c.from << " " << c.runOut;
    EXPECT_EQ(lost, static_cast<std::size_t>(std::count(out.begin(), out.end(), '?'))) << c.from;  // never a trail byte
  }
}

// A mail or page in a charset of several bytes a character, or with shift
// states, whose characters CP932 has not (Hangul, letters with accents, an
// emoji): each is one "?", and the characters after it are read as they
// stand, not from its second byte on or after a shift state let go.
TEST(Codec, ACharacterCp932HasNotIsOneQuestionMarkInEveryCharset) {
  const std::string text = "가나 한국어 abc 漢字 é ü \U0001F600 end\r\nかな";
  const std::string expected = J("?? ??? abc 漢字 ? ? ? end\r\nかな");
  for (const char* code : {"EUC-KR", "CP949", "GB18030", "BIG5", "UTF-16", "UTF-16BE", "UTF-32LE", "UTF-7",
                           "ISO-2022-KR", "ISO-2022-JP-2", "ISO-2022-CN-EXT", "EUC-JP", "SHIFT_JIS"}) {
    const std::string in = ConvertEncoding(text, "UTF-8", code);
    std::size_t roundTripLost = 0;
    const std::string roundTrip = ConvertEncoding(in, code, "UTF-8", &roundTripLost);
    std::size_t lost = 0;
    const std::string out = ConvertEncoding(in, code, "CP932", &lost);
    // What the charset could not hold became "?" on the way in; all else
    // that CP932 lacks is one "?" each.
    std::string reference;
    std::size_t referenceLost = 0;
    for (std::size_t i = 0; i < roundTrip.size();) {
      std::uint32_t cp = 0;
      const std::size_t n = std::max<std::size_t>(1, Utf8CodePointAt(roundTrip, i, cp));
      std::size_t bad = 0;
      const std::string one = ConvertEncoding(std::string_view(roundTrip).substr(i, n), "UTF-8", "CP932", &bad);
      reference += bad ? "?" : one;
      referenceLost += bad ? 1 : 0;
      i += n;
    }
    EXPECT_EQ(out, reference) << code;
    EXPECT_EQ(lost, referenceLost) << code;
    EXPECT_EQ(roundTripLost, 0u) << code;
  }
  // Those that hold every character.
  for (const char* code : {"GB18030", "UTF-16", "UTF-7", "UTF-32LE"}) {
    std::size_t lost = 0;
    EXPECT_EQ(ConvertEncoding(ConvertEncoding(text, "UTF-8", code), code, "CP932", &lost), expected) << code;
    EXPECT_EQ(lost, 8u) << code;
  }
}

TEST(Codec, AConversionStartsFreshAfterOneCutShortInAShiftState) {
  // Converters are kept open between calls: a text that ends in the middle
  // of a shifted run, or with a broken character, must not colour the next.
  const std::string kanji = "\x1B$B4A;z";  // ISO-2022-JP: shifted to JIS X 0208, never shifted back
  EXPECT_EQ(ConvertEncoding(kanji, "ISO-2022-JP", "UTF-8"), "漢字");
  EXPECT_EQ(ConvertEncoding("4A;z", "ISO-2022-JP", "UTF-8"), "4A;z");
  EXPECT_EQ(ConvertEncoding(kanji + "\x1B", "ISO-2022-JP", "UTF-8"), "漢字?");
  EXPECT_EQ(ConvertEncoding("4A", "ISO-2022-JP", "UTF-8"), "4A");
  EXPECT_EQ(ConvertEncoding("漢", "UTF-8", "ISO-2022-JP"), "\x1B$B4A\x1B(B");  // shifted back at the end
  EXPECT_EQ(ConvertEncoding("a", "UTF-8", "ISO-2022-JP"), "a");
  // More pairs than are kept open, then the first again.
  for (const char* code : {"EUC-JP", "UTF-16LE", "ISO-8859-1", "KOI8-R", "UTF-16BE", "CP1252", "UTF-32LE",
                           "ISO-2022-JP", "EUC-JP"})
    EXPECT_EQ(ConvertEncoding(ConvertEncoding("abc", "UTF-8", code), code, "UTF-8"), "abc") << code;
}

TEST(Sjis, FindNeverMatchesOnATrailByte) {
  std::string s = J("表") + "\\";  // 0x95 0x5C then a backslash
  EXPECT_EQ(SjisFind(s, "\\"), 2u);
  EXPECT_EQ(SjisReplaceAll(J("表示|"), "|", "/"), J("表示/"));
}

// The replace finds its candidates by a byte search and walks characters only
// up to them; it must choose exactly the matches of a walk that compares at
// every character. Random texts of lead bytes, trail bytes that are ASCII,
// lone leads and the search texts' own bytes, with long ASCII runs between.
TEST(Sjis, ReplaceAllMatchesTheCharacterWalk) {
  auto walk = [](std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
      if (s.compare(i, from.size(), from) == 0) {
        out.append(to);
        i += from.size();
        continue;
      }
      const std::size_t n = SjisCharLen(s, i);
      out.append(s.substr(i, n));
      i += n;
    }
    return out;
  };
  const std::vector<std::string> pieces = {"\\", "|", "[", "a", "ab", "\x81", "\x95", "\x95\\", "\xE0",
                                           "\xFC", "\x7F", "\x40", " ", std::string(20, 'q'), "\r\n", "\x81\x40"};
  const std::vector<std::string> searches = {"\\", "|", "a", "ab", "\\a", "\x95\\", "\\\x95", "[|",
                                             "\x81\x40", "\x40", "qqqqqqqqqq", std::string(20, 'q') + "\x95"};
  std::mt19937 rng(7);
  for (int round = 0; round < 4000; ++round) {
    std::string s;
    const int n = static_cast<int>(rng() % 40);
    for (int k = 0; k < n; ++k) s += pieces[rng() % pieces.size()];
    const std::string& from = searches[rng() % searches.size()];
    const std::string to = rng() % 2 ? std::string() : std::string("<") + char('A' + rng() % 26) + ">";
    ASSERT_EQ(SjisReplaceAll(s, from, to), walk(s, from, to)) << round;
  }
  EXPECT_EQ(SjisReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(SjisReplaceAll("aaa", "aa", "a"), "aa");
}

TEST(StringList, LoadsAnyLineEndAndSavesCrLf) {
  testing_support::TempDir dir;
  StringList l;
  l.SetText("a\r\nb\rc\nd");
  ASSERT_EQ(l.Count(), 4u);
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
  ASSERT_TRUE(l.SaveToFile(dir.file("x.txt")));
  StringList m;
  ASSERT_TRUE(m.LoadFromFile(dir.file("x.txt")));
  EXPECT_EQ(m, l);
  EXPECT_FALSE(m.LoadFromFile(dir.file("missing.txt")));
  EXPECT_FALSE(l.SaveToFile(dir.file("nofolder/x.txt")));
  for (const char* text : {"", "a\r\nb\r\n", "a\nb", "a\r", "a\r\r\n\n", "\r\n\n\r"}) {
    StringList lines;
    lines.SetText(text);
    EXPECT_EQ(StringList::WithCrLfLines(text), lines.Text()) << text;
  }
}

// A text counts as CR LF text by its line ends alone: every LF after a CR,
// every CR before a LF, a LF last; also in texts long enough to be looked at
// in blocks of bytes.
TEST(StringList, CrLfTextIsToldAsByCountingItsLineEnds) {
  const auto counted = [](std::string_view t) {
    if (!t.empty() && t.back() != '\n') return false;
    std::size_t crs = 0, lfs = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\r') ++crs;
      if (t[i] != '\n') continue;
      ++lfs;
      if (i == 0 || t[i - 1] != '\r') return false;
    }
    return crs == lfs;
  };
  std::mt19937 rng(3);
  const std::string pool = "\r\n\r\nab\x95\x0D\x8A";
  int crLf = 0;
  for (int n = 0; n < 4000; ++n) {
    std::string s;
    const int lines = static_cast<int>(rng() % 20);
    for (int i = 0; i < lines; ++i) {
      s += std::string(rng() % 20, 'x');
      s += rng() % 12 ? "\r\n" : std::string(1, pool[rng() % pool.size()]);
    }
    EXPECT_EQ(StringList::IsCrLfText(s), counted(s)) << n;
    crLf += counted(s);
  }
  EXPECT_GT(crLf, 400);  // both answers came up often
}

// Line ends are found many bytes at a time: each kind of line end at every
// offset of a block and across the border of two, against the lines that
// ForEachLine gives; a text appended with its line ends made CR LF is the
// same but for the line end after a last line without one.
TEST(StringList, LineEndsAtEveryOffsetBecomeCrLf) {
  for (const std::string end : {"\r\n", "\n", "\r", "\r\r\n", "\n\r", "\n\n"}) {
    for (std::size_t at = 0; at <= 40; ++at) {
      for (const std::string& tail : std::vector<std::string>{"", "x", "\r\n", "\r", std::string(20, 'y') + "\r\n"}) {
        const std::string text = std::string(at, 'a') + end + "b\x81\r\n" + std::string(at % 7, 'c') + tail;
        std::string expected;
        ForEachLine(text, [&](std::string_view line) { expected.append(line).append("\r\n"); });
        EXPECT_EQ(StringList::WithCrLfLines(text), expected) << at;
        EXPECT_EQ(StringList::IsCrLfText(text), expected == text) << at;
        std::string appended = "<";
        StringList::AppendCrLfLineEnds(text, appended);
        const bool ended = text.back() == '\r' || text.back() == '\n';
        EXPECT_EQ(appended, "<" + (ended ? expected : expected.substr(0, expected.size() - 2))) << at;
      }
    }
  }
  // Lines far shorter than a block: the text nearly doubles.
  for (const std::string end : {"\n", "\r", "x\n"}) {
    std::string text, expected;
    for (int i = 0; i < 300; ++i) text += end, expected += end.substr(0, end.size() - 1) + "\r\n";
    EXPECT_EQ(StringList::WithCrLfLines("a\r\n" + text), "a\r\n" + expected);
  }
}

// A text too large for the room kept from one call to the next is written
// in room of its own, and a short text after it in the room kept, whether it
// is made anew or appended to another.
TEST(StringList, TextsLargerThanTheRoomKeptBecomeCrLf) {
  const std::string line = "<p>" + J("表") + "|</p>";
  std::string text, expected;
  while (text.size() < (5u << 20)) text += line + "\n", expected += line + "\r\n";
  EXPECT_EQ(StringList::WithCrLfLines("a\r\n" + text + "b"), "a\r\n" + expected + "b\r\n");
  EXPECT_EQ(StringList::WithCrLfLines("x\ny\rz"), "x\r\ny\r\nz\r\n");
  std::string appended = "<";
  StringList::AppendCrLfLineEnds("a\r\n" + text + "b", appended);
  EXPECT_EQ(appended, "<a\r\n" + expected + "b");
  appended.clear();
  StringList::AppendCrLfLineEnds("x\ny\rz", appended);
  EXPECT_EQ(appended, "x\r\ny\r\nz");
}

// Long pages are looked at sixty-four bytes at a time: Shift_JIS text whose
// trail bytes are '\', '|' or '[', half-width kana, TABs and control bytes,
// with CR, LF and CR LF line ends mixed at random places (across and at the
// borders of blocks), against the lines that ForEachLine gives.
TEST(StringList, LongMixedTextsBecomeCrLfAsLineByLine) {
  std::mt19937 rng(36);
  const std::vector<std::string> pieces = {J("表"), J("ソ"), J("ポ"), "\x83\x5B", "\x95\x7C", "\xB1\xB2",
                                           "\t", "\x01", "\x0B", "\x7F", "ab", "\x81\x40"};
  const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\r\r\n", "\n\r"};
  int changed = 0;
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    const int lines = static_cast<int>(rng() % 12);
    for (int l = 0; l < lines; ++l) {
      const int chars = static_cast<int>(rng() % (rng() % 4 ? 40 : 200));
      for (int c = 0; c < chars; ++c) text += pieces[rng() % pieces.size()];
      // Mostly CR LF, so that the first other line end falls anywhere.
      text += rng() % 10 ? "\r\n" : ends[rng() % ends.size()];
    }
    if (rng() % 3 == 0) text += "x";
    std::string expected;
    ForEachLine(text, [&](std::string_view line) { expected.append(line).append("\r\n"); });
    ASSERT_EQ(StringList::WithCrLfLines(text), expected) << n;
    ASSERT_EQ(StringList::IsCrLfText(text), expected == text) << n;
    changed += expected != text;
  }
  EXPECT_GT(changed, 300);
  EXPECT_LT(changed, 2700);
}

// Lines put in together stand in their order, before the line asked for,
// whether the list is held as its text or as lines.
TEST(StringList, SeveralLinesInsertedAtOnceKeepTheirOrder) {
  StringList held;
  held.SetText("c\r\nd\r\n");
  held.Insert(0, std::vector<std::string>{"a", "b"});
  EXPECT_EQ(held.Lines(), (std::vector<std::string>{"a", "b", "c", "d"}));
  StringList lines(std::vector<std::string>{"a", "d"});
  lines.Insert(1, std::vector<std::string>{"b", "c"});
  lines.Insert(9, std::vector<std::string>{"e"});
  EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  StringList withEnd;
  withEnd.SetText("z\r\n");
  withEnd.Insert(0, std::vector<std::string>{"x\r\ny"});
  EXPECT_EQ(withEnd.Lines(), (std::vector<std::string>{"x\r\ny", "z"}));
}

TEST(StringList, SetAgainGivesWhatAFreshListGives) {
  // One list set with each text in turn (longer, shorter, empty, mixed line
  // ends, a line at the very end) against a new list per text.
  const std::string longLine(100, 'x');
  StringList reused;
  const std::vector<std::string> texts = {longLine + "\r\n" + longLine + "\r\nc\r\n", "a\rb", "", "\r\n\n\r",
                                         J("表\\") + "\n" + longLine + "\r\r\nend", "only"};
  for (const std::string& text : texts) {
    reused.SetText(text);
    StringList fresh;
    fresh.SetText(text);
    EXPECT_EQ(reused, fresh) << text;
  }
}

// A list read from a file or built from whole lists answers every call as a
// list of the same lines would, also when a line added later holds a line
// end of its own.
TEST(StringList, ReadOrJoinedListsActAsLists) {
  testing_support::TempDir dir;
  const std::string path = dir.file("x.txt");
  const std::vector<std::string> texts = {"", "a\r\nb", "a\rb\n\nc\r\n", J("表\\") + "\r\n" + std::string(40, 'x')};
  for (const std::string& text : texts) {
    ASSERT_TRUE(platform::WriteFileReplacing(path, text));
    const auto loaded = [&] {
      StringList l;
      EXPECT_TRUE(l.LoadFromFile(path));
      return l;
    };
    StringList model;
    model.SetText(text);
    EXPECT_EQ(loaded().Text(), model.Text()) << text;
    EXPECT_EQ(loaded().Count(), model.Count()) << text;
    EXPECT_EQ(loaded().Empty(), model.Empty()) << text;
    EXPECT_EQ(loaded(), model) << text;
    // Adding lines, one with a line end inside, then a list in the same way.
    for (const std::string& extra : {std::string("plain"), std::string("in\r\nside")}) {
      StringList l = loaded(), m = model;
      l.Add(extra);
      m.Add(extra);
      l.AddLinesOf(m);
      m.AddLinesOf(StringList(m));
      EXPECT_EQ(l.Lines(), m.Lines()) << text << extra;
      EXPECT_EQ(l.Text(), m.Text()) << text << extra;
    }
    StringList joined;
    joined.AddLinesOf(loaded());
    joined.AddLinesOf(model);
    joined.Insert(1, "i");
    StringList expect = model;
    for (const std::string& line : model) expect.Add(line);
    expect.Insert(1, "i");
    EXPECT_EQ(joined, expect) << text;
    // Saved as read.
    StringList l = loaded();
    ASSERT_TRUE(l.SaveToFile(dir.file("y.txt")));
    EXPECT_EQ(platform::ReadWholeFile(dir.file("y.txt")).value_or("?"), model.Text()) << text;
  }
}

TEST(DiskName, LongJapaneseNameStaysWithin255BytesAndApart) {
  std::string a, b;
  for (int i = 0; i < 100; ++i) a += J("日");  // 200 CP932 bytes, 300 UTF-8 bytes
  b = a + J("本");
  std::string da = DiskFileName(a, ".txt"), db = DiskFileName(b, ".txt");
  EXPECT_LE(da.size(), 255u);
  EXPECT_NE(da, db);
  EXPECT_EQ(da.substr(da.size() - 4), ".txt");
  // Cut on a character boundary: the whole stays valid UTF-8 that converts back.
  std::size_t bad = 0;
  Utf8ToSjis(da, &bad);
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(DiskFileName(J("短い"), ".pdb"), "短い.pdb");
  EXPECT_EQ(DiskFileName(".."), "_");
  EXPECT_EQ(DiskFileName("a/b"), "a_b");
}

// No name gives a hidden file: a "." that begins it becomes "_".
TEST(DiskName, ANameNeverBeginsWithADot) {
  const std::pair<std::string, std::string> cases[] = {
      {".bashrc", "_bashrc.pdb"}, {"...", "_...pdb"},   {".", "_.pdb"},
      {"a.b", "a.b.pdb"},         {J(".日記"), "_日記.pdb"}, {"/x", "_x.pdb"},
  };
  for (const auto& [name, disk] : cases) EXPECT_EQ(DiskFileName(name, ".pdb"), disk) << name;
  std::string longName = ".";
  for (int i = 0; i < 300; ++i) longName += "x";
  EXPECT_EQ(DiskFileName(longName, ".txt")[0], '_');
}

TEST(FileIo, FindFileNoCaseMatchesNamesAsTheUsersPlatformDid) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.file("Folivant.chm"), "x");
  EXPECT_EQ(FindFileNoCase(dir.path(), "FOLIVANT.CHM"), dir.file("Folivant.chm"));
  EXPECT_EQ(FindFileNoCase(dir.path(), "Folivant.chm"), dir.file("Folivant.chm"));
  EXPECT_EQ(FindFileNoCase(dir.path(), "FOLIVANT.CH"), "");
  EXPECT_EQ(FindFileNoCase(dir.file("missing"), "x"), "");
}

// Under a Turkish session the C library takes 'I' and 'i' for letters of
// other cases ("ı", "İ"): names that differ in ASCII case alone still match,
// as a settings file copied as FOLIVANT.INI or a Datula index "Box.IDX".
TEST(FileIo, NamesDifferingInCaseMatchUnderATurkishLocale) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.file("FOLIVANT.INI"), "x");
  testing_support::WriteFile(dir.file("Box.IDX"), "x");
  testing_support::LocaleScope turkish("tr_TR.UTF-8");
  ASSERT_TRUE(turkish.ok()) << "localedef could not make tr_TR.UTF-8";
  EXPECT_EQ(FindFileNoCase(dir.path(), "Folivant.ini"), dir.file("FOLIVANT.INI"));
  EXPECT_EQ(FindFileNoCase(dir.path(), "Box.idx"), dir.file("Box.IDX"));
  EXPECT_TRUE(EndsWithNoCase("MEMO.INI", ".ini"));
}
