/*
 * Tests the PalmDoc converter end to end: the command-line entry ConvertTextToPalmDoc, record
 * compression with CompressDocRecord, control-byte removal with StripControlChars, and the
 * in-memory BuildPalmDocImage and WritePalmDocImage. Files go through a fresh TempDir and come
 * back through ParsePdb, and records are decoded with DecodeRecord or DecodeText. Encoded bytes
 * are compared with the reference encoders RefCompress and palmdoc_chain::Compress, and stripped
 * bytes with RefStrip, so the tests pin exact output and not just round trips. Random inputs come
 * from fixed seeds, so every run sees the same records.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <random>

#include "docbuild/PalmDoc.h"
#include "platform/Codec.h"
#include "tests/docbuild/PalmDocChainReference.h"
#include "tests/docbuild/PalmDocReference.h"
#include "tests/support/TestSupport.h"

using namespace palmdoc_ref;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Runs the converter like the pipeline does (optionally with options).
int Convert(const std::string& in, const std::string& out, const std::string& name, std::string& msg,
            std::vector<std::string> options = {}, std::vector<std::string>* progress = nullptr) {
  // The program name comes first, then any options, and the three operands last: input file,
  // output file, database name.
  std::vector<std::string> args{"makedoc"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {in, out, name});
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  // The terminating null follows the C main convention, while the count passed on excludes it.
  argv.push_back(nullptr);
  // The progress callback is always given, but it records messages only when the caller passed a
  // vector.
  return ConvertTextToPalmDoc(int(args.size()), argv.data(), msg, [&](const std::string& m) {
    if (progress) progress->push_back(m);
  });
}

// Compresses one record in place through a tBuf. A failure is reported as a non-fatal test failure
// carrying the converter's message, and whatever the buffer then holds is returned.
std::string Compressed(const std::string& rec) {
  tBuf b;
  b.data = rec;
  std::string msg;
  EXPECT_TRUE(CompressDocRecord(b, msg)) << msg;
  return b.data;
}

// Writes the text to in.txt, converts it into out.pdb and parses the result. The parsed database
// is built from the file's bytes before the temporary directory goes away.
Pdb ConvertText(const std::string& text, std::vector<std::string> options = {}, const std::string& name = "doc") {
  TempDir dir;
  WriteFile(dir.file("in.txt"), text);
  std::string msg;
  EXPECT_EQ(Convert(dir.file("in.txt"), dir.file("out.pdb"), name, msg, options), 0) << msg;
  return ParsePdb(ReadFile(dir.file("out.pdb")));
}

// Sorted, so the comparisons with literal name lists do not depend on the order the directory
// iterator yields.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(PalmDocFile, EmptyInputIsHeaderListAndRecordZero) {
  TempDir dir;
  WriteFile(dir.file("in.txt"), "");
  std::string msg;
  ASSERT_EQ(Convert(dir.file("in.txt"), dir.file("out.pdb"), "Empty", msg), 0);
  const std::string f = ReadFile(dir.file("out.pdb"));
  // 104 bytes is the 78-byte database header, one 8-byte record-list entry, 2 zero bytes of
  // padding and the 16-byte record zero: 78 + 8 + 2 + 16. That is why record zero sits at offset
  // 88.
  ASSERT_EQ(f.size(), 104u);
  Pdb p = ParsePdb(f);
  EXPECT_EQ(p.name, "Empty");
  EXPECT_EQ(p.offsets, (std::vector<std::uint32_t>{88}));
  EXPECT_EQ(p.recordAttrs, (std::vector<std::uint32_t>{0x406F8000u}));
  EXPECT_EQ(f.substr(86, 2), std::string(2, '\0'));
  EXPECT_EQ(p.compression, 2u);
  EXPECT_EQ(p.textLength, 0u);
  EXPECT_EQ(p.recordCount, 0u);
  EXPECT_EQ(p.recordSize, 4096u);
}

// 5000 bytes need two text records, so the list has three entries. Record zero begins at 80 + 8 *
// 3 = 104 (78 header bytes, 2 padding bytes, 24 list bytes), and the first text record follows 16
// bytes later.
TEST(PalmDocFile, HeaderFieldsAndRecordListFollowTheFormat) {
  std::string text(5000, 'a');
  Pdb p = ConvertText(text, {}, "A name that is much longer than thirty-one bytes");
  // The name field is 32 bytes with a terminating zero, so at most 31 bytes of the name are kept.
  EXPECT_EQ(p.name, "A name that is much longer than");  // 31 bytes
  EXPECT_EQ(p.name.size(), 31u);
  EXPECT_EQ(p.attributes, 0u);
  EXPECT_EQ(p.version, 0u);
  EXPECT_EQ(p.created, 0x06D144AEu);
  EXPECT_EQ(p.modified, 0x06D144AEu);
  EXPECT_EQ(p.backup + p.modNumber + p.appInfo + p.sortInfo + p.seed + p.nextList, 0u);
  EXPECT_EQ(p.type, "TEXt");
  EXPECT_EQ(p.creator, "REAd");
  ASSERT_EQ(p.offsets.size(), 3u);
  EXPECT_EQ(p.offsets[0], 80u + 8 * 3);
  EXPECT_EQ(p.offsets[1], p.offsets[0] + 16);
  for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(p.recordAttrs[k], 0x406F8000u + k);
  EXPECT_EQ(p.textLength, 5000u);
  EXPECT_EQ(p.recordCount, 2u);
  EXPECT_EQ(p.position, 0u);
  EXPECT_EQ(DecodeText(p), text);
}

// Each case gives the input size, the expected record count and the decoded length of the last
// record. For example, 4097 bytes give 4096 + 1, so the last record holds 1 byte.
TEST(PalmDocFile, RecordsAreCutAtExact4096ByteBoundaries) {
  struct Case {
    std::size_t size;
    std::size_t records;
    std::size_t lastRecordText;
  } cases[] = {{1, 1, 1}, {4096, 1, 4096}, {4097, 2, 1}, {8192, 2, 4096}, {8193, 3, 1}};
  for (const Case& c : cases) {
    std::string text = MixedText(c.size, unsigned(c.size));
    // With -b nothing is removed, so the decoded text must equal the input byte for byte.
    Pdb p = ConvertText(text, {"-b"});
    ASSERT_EQ(p.records.size(), c.records) << c.size;
    EXPECT_EQ(p.recordCount, c.records);
    EXPECT_EQ(DecodeRecord(p.records.back()).size(), c.lastRecordText) << c.size;
    EXPECT_EQ(DecodeText(p), text) << c.size;
  }
}

TEST(PalmDocFile, ControlBytesAndLineEndsPerRecord) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> options;
    std::string stored;
  } cases[] = {
      {"CR LF becomes LF", "ab\r\ncd\r\n", {}, "ab\ncd\n"},
      {"CR kept, stray LF dropped", "ab\rcd\ne\r", {}, "ab\rcde\r"},
      {"LF kept", "ab\ncd\n", {}, "ab\ncd\n"},
      {"CR at the record end chooses CR", "abc\r", {}, "abc\r"},
      {"control bytes dropped, TAB kept", std::string("a\x01\tb\x1F\x7F\x80", 7) + "\r\n", {}, "a\tb\x7F\x80\n"},
      {"byte 0 survives without line breaks", std::string("a\0b", 3), {}, std::string("a\0b", 3)},
      {"byte 0 dropped with line breaks", std::string("a\0b\n", 4), {}, "ab\n"},
      {"option b keeps everything", std::string("a\r\n\x01\0", 5), {"-b"}, std::string("a\r\n\x01\0", 5)},
      {"backslash option", "a\r\n", {"\\b"}, "a\r\n"},
      {"option letters beyond the second are ignored", "a\r\n", {"-xb"}, "a\n"},
  };
  for (const Case& c : cases) {
    Pdb p = ConvertText(c.text, c.options);
    // The header's text length counts the input bytes before control bytes and line ends are
    // removed, so it can exceed the decoded length.
    EXPECT_EQ(p.textLength, c.text.size()) << c.name;  // length before removal
    EXPECT_EQ(DecodeText(p), c.stored) << c.name;
  }
  // Each record chooses by its own first line break.
  std::string two = std::string(4094, 'x') + "\r\n" + "y\rz\n";
  Pdb p = ConvertText(two);
  ASSERT_EQ(p.records.size(), 2u);
  EXPECT_EQ(DecodeRecord(p.records[0]), std::string(4094, 'x') + "\n");
  EXPECT_EQ(DecodeRecord(p.records[1]), "y\rz");
}

TEST(PalmDocFile, UncompressedOptionStoresStrippedBytes) {
  std::string text = "hello hello hello\r\n" + platform::Utf8ToSjis("日本語");
  Pdb p = ConvertText(text, {"-n"});
  // Compression value 1 marks uncompressed records, and the record holds the stripped bytes
  // unchanged.
  EXPECT_EQ(p.compression, 1u);
  ASSERT_EQ(p.records.size(), 1u);
  EXPECT_EQ(p.records[0], RefStrip(text));
}

TEST(PalmDocCompress, TokensOfTheFormat) {
  const std::string nihon = platform::Utf8ToSjis("あいうえおか");  // 12 bytes, all >= 0x80
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"space and letter fold into one byte", " A", "\xC1"},
      {"space and digit", " 1", " 1"},
      {"two spaces", "  x", "  x"},
      {"trailing space", "a ", "a "},
      // The last byte of a record is never part of a copy.
      {"space before a copy is written alone", "abcd abcd", "abcd \x80\x28" "d"},
      {"space before a high byte", " \x90", std::string(" \x01\x90", 3)},
      {"escape of a low control byte", "\x03", std::string("\x01\x03", 2)},
      {"byte 0 stands as it is", std::string(1, '\0'), std::string(1, '\0')},
      {"escapes merge up to 8 bytes", nihon, "\x08" + nihon.substr(0, 8) + "\x04" + nihon.substr(8)},
      {"a trail byte below 0x80 ends an escape run", platform::Utf8ToSjis("日本"),
       "\x03\x93\xFA\x96{"},
      {"a run copies itself, 10 bytes at most", std::string(14, 'z'),
       "z\x80\x0Fzzz"},  // distance 1, length 10, then the last bytes as literals
  };
  // Each case is checked three ways: against the literal bytes, against the reference encoder, and
  // by decoding back to the input. Worked examples: " A" becomes 0x80 ^ 0x41 = 0xC1. Fourteen 'z'
  // become one literal 'z', then copy 0x80 0x0F (value 15: distance 1, length 7 + 3 = 10), then
  // three literals, giving 1 + 10 + 3 = 14. "abcd abcd" copies 0x0028 (distance 5, length 3), and
  // the last 'd' stays a literal.
  for (const Case& c : cases) {
    EXPECT_EQ(Compressed(c.in), c.out) << c.name;
    EXPECT_EQ(Compressed(c.in), RefCompress(c.in)) << c.name;
    EXPECT_EQ(DecodeRecord(Compressed(c.in)), c.in) << c.name;
  }
}

TEST(PalmDocCompress, WindowReachesBack2047BytesAndNoFurther) {
  std::mt19937 rng(7);
  auto noise = [&](std::size_t n) {
    std::string s;
    while (s.size() < n) s.push_back(char('a' + rng() % 26));
    return s;
  };
  // "QRS" occurs once earlier, at the given distance, and nowhere else.
  for (std::size_t dist : {2047u, 2048u}) {
    std::string pre = "QRS";
    // Taking 3 bytes off the noise puts the second "QRS" exactly dist bytes after the first.
    std::string mid = noise(dist - 3);
    // The noise is lowercase letters only, and this confirms the only earlier match is the planted
    // one.
    ASSERT_EQ(mid.find("QRS"), std::string::npos);
    // The trailing '!' keeps "QRS" off the record's last byte, which may never be copied, so all
    // three bytes can be copied.
    std::string rec = pre + mid + "QRS!";
    std::string enc = Compressed(rec);
    EXPECT_EQ(enc, RefCompress(rec));
    EXPECT_EQ(DecodeRecord(enc), rec);
    // A copy token keeps the distance in bits 3 to 13 and the length minus 3 in bits 0 to 2.
    // Length 3 thus gives code 0, and distance 2047 gives value 16376 = 0x3FF8, bytes 0xBF 0xF8.
    // At 2048 the distance no longer fits in 11 bits, so no such copy may appear.
    const unsigned v = dist * 8 + 0;
    const std::string copy{char(0x80 + (v >> 8)), char(v & 0xFF)};
    EXPECT_EQ(enc.find(copy) != std::string::npos, dist == 2047) << dist;
  }
}

// The samples are all 256 byte values repeated to 4096 bytes; 20 random lengths from 0 to 4096,
// with odd k using any byte and even k using a small alphabet of space, CR, LF, 0x01, 0x80 and
// 0xFF; and full records of spaces and of 0x81. ASSERT stops at the first sample that differs.
TEST(PalmDocCompress, RoundTripsAndMatchesTheReference) {
  std::mt19937 rng(42);
  std::vector<std::string> samples;
  std::string allBytes;
  for (int i = 0; i < 4096; ++i) allBytes.push_back(char(i % 256));
  samples.push_back(allBytes);
  for (int k = 0; k < 20; ++k) {
    std::string s(rng() % 4097, '\0');
    for (char& c : s) c = char(k % 2 ? rng() % 256 : "ab \r\n\x01\x80\xFF"[rng() % 8]);
    samples.push_back(s);
  }
  samples.push_back(std::string(4096, ' '));
  samples.push_back(std::string(4096, '\x81'));
  for (const std::string& s : samples) {
    const std::string enc = Compressed(s);
    ASSERT_EQ(enc, RefCompress(s));
    ASSERT_EQ(DecodeRecord(enc), s);
  }
}

// The 1100 KiB text is cut into 4096-byte records, and each is encoded once stripped and once as
// read.
TEST(PalmDocCompress, SameBytesAsTheReferenceOnAMegabyteOfMixedText) {
  const std::string text = MixedText(1100 * 1024, 3);
  for (const bool strip : {true, false}) {
    for (std::size_t at = 0; at < text.size(); at += kPalmDocRecordSize) {
      tBuf b;
      b.data = text.substr(at, kPalmDocRecordSize);
      if (strip) StripControlChars(b);
      // The plain bytes are saved first because CompressDocRecord replaces the buffer's data with
      // the encoded bytes.
      const std::string plain = b.data;
      std::string msg;
      ASSERT_TRUE(CompressDocRecord(b, msg));
      ASSERT_EQ(b.data, RefCompress(plain)) << "record at " << at;
      ASSERT_EQ(DecodeRecord(b.data), plain);
    }
  }
}

namespace {

// Tokens of a compressed record with the offset in the decoded text where each
// begins (copies with their distance and length).
struct Token {
  // at is the offset in the decoded text where the token starts, and len is the number of decoded
  // bytes the token yields.
  std::size_t at;
  bool copy;
  std::size_t dist, len;
};
// Walks a compressed record token by token. 0x80 to 0xBF starts a two-byte copy, 0x01 to 0x08 is a
// count of escaped bytes that follow, 0xC0 and above is a space plus a character (2 decoded
// bytes), and any other byte stands for itself.
std::vector<Token> Tokens(const std::string& rec) {
  std::vector<Token> tokens;
  std::size_t at = 0;
  for (std::size_t i = 0; i < rec.size();) {
    const unsigned c = std::uint8_t(rec[i]);
    if (c >= 0x80 && c <= 0xBF) {
      // at() throws if a copy's second byte is missing, so a cut-off record fails the test instead
      // of reading past the end.
      const unsigned v = ((c << 8) | std::uint8_t(rec.at(i + 1))) & 0x3FFF;
      tokens.push_back({at, true, v >> 3, (v & 7) + 3});
      at += (v & 7) + 3;
      i += 2;
    } else if (c >= 0x01 && c <= 0x08) {
      tokens.push_back({at, false, 0, c});
      at += c;
      // Skips the count byte and the escaped bytes it covers.
      i += 1 + c;
    } else {
      tokens.push_back({at, false, 0, c >= 0xC0 ? 2u : 1u});
      at += c >= 0xC0 ? 2 : 1;
      ++i;
    }
  }
  return tokens;
}

}  // namespace

// Records of every size, one after another and again in the opposite order,
// so that nothing of one record (its chains, an open escape run) reaches into
// the next.
TEST(PalmDocCompress, TrickyRecordsGiveTheReferenceBytes) {
  std::mt19937 rng(5);
  auto noise = [&](std::size_t n) {
    std::string s;
    while (s.size() < n) s.push_back(char('a' + rng() % 16));
    return s;
  };
  auto highRun = [](std::size_t n, unsigned first) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(char(first + i));
    return s;
  };
  // The string at 4000 occurs whole 2070 and 2050 bytes back (beyond the
  // window), and 7 bytes of it 2040 and 30 bytes back: the copy takes 7 bytes
  // from 2040 bytes back.
  std::string edge = noise(4096);
  auto plant = [&](std::size_t at, const std::string& s) { edge.replace(at, s.size(), s); };
  plant(4000 - 2070, "QRSTUVWXYZ");
  plant(4000 - 2050, "QRSTUVWXYZ");
  plant(4000 - 2040, "QRSTUVWa");
  plant(4000 - 30, "QRSTUVWb");
  // The planted "%QRSTUVWXYZ!" puts "QRSTUVWXYZ" at offset 4000. Full 10-byte matches sit 2070 and
  // 2050 bytes back, outside the 2047-byte window. Seven-byte matches sit 2040 and 30 bytes back,
  // and the test expects the one 2040 back.
  plant(4000 - 1, "%QRSTUVWXYZ!");
  const std::string sjis = platform::Utf8ToSjis("日本語の文書を表示する");
  std::string allBytes;
  // Since 7 and 256 have no common factor, each run of 256 bytes holds every byte value once, in a
  // scrambled order.
  for (int i = 0; i < 4096; ++i) allBytes.push_back(char((i * 7) % 256));

  struct Case {
    const char* name;
    std::string rec;
  } cases[] = {
      {"empty", ""},
      {"one byte", "a"},
      {"two bytes", "aa"},
      {"three equal bytes", "aaa"},
      {"four equal bytes", "aaaa"},
      {"five equal bytes", "aaaaa"},
      {"two high bytes", "\x81\x82"},
      {"window edge", edge},
      {"run of one byte", std::string(4096, 'a')},
      {"runs of one byte among others", "abc" + std::string(700, 'z') + "abcz" + std::string(11, 'z') + "q"},
      {"escape runs of 7, 8, 9, 16 and 17 bytes",
       highRun(7, 0x80) + "." + highRun(8, 0x90) + "." + highRun(9, 0xA0) + "." + highRun(16, 0xB0) + "." +
           highRun(17, 0xD0)},
      {"escaped low bytes", highRun(8, 0x01) + "x" + highRun(8, 0x01) + "\x05\x06"},
      {"spaces before high bytes and letters", " \x90 A  B \x01  \x81\x82 z \x99"},
      {"escape run broken by a copy", sjis + "abcd" + sjis + sjis.substr(0, 5) + "\xFE\xFD"},
      {"all byte values", allBytes},
      {"Japanese text", MixedText(4096, 21)},
      {"record beyond 16-bit positions", MixedText(70000, 8)},
  };
  std::vector<const Case*> order;
  for (const Case& c : cases) order.push_back(&c);
  // The cases run forward and then backward, so each record follows a different predecessor. Any
  // state carried over from one record, such as chains or an open escape run, would change the
  // bytes.
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) order.push_back(&*it);
  for (const Case* c : order) {
    const std::string enc = Compressed(c->rec);
    ASSERT_EQ(enc, RefCompress(c->rec)) << c->name;
    ASSERT_EQ(DecodeRecord(enc), c->rec) << c->name;
  }
  // found confirms that a token boundary falls exactly at decoded offset 4000, so the checks below
  // actually ran.
  bool found = false;
  for (const Token& t : Tokens(Compressed(edge)))
    if (t.at == 4000) {
      found = true;
      EXPECT_TRUE(t.copy);
      EXPECT_EQ(t.dist, 2040u);
      EXPECT_EQ(t.len, 7u);
    }
  EXPECT_TRUE(found);
}

namespace {

// Records of the kinds a document holds and of the kinds that stress the
// encoder: Shift_JIS text whose second bytes are '\', '|' and '[', half-width
// kana, ASCII words, runs of one byte, spaces before bytes of every kind,
// control bytes, 0x80-0xFF runs, stretches repeated with a byte changed, and
// text repeating with a short period.
class RecordMaker {
 public:
  // Every draw comes from one seeded generator, so a given seed always yields the same sequence of
  // records.
  explicit RecordMaker(unsigned seed) : rng_(seed) {}
  // Returns a value in [0, n) by modulo; n must be non-zero.
  unsigned R(unsigned n) { return static_cast<unsigned>(rng_() % n); }

  // Picks one kind for the whole record: cases 0 to 9 or default random bytes. It appends pieces
  // until n bytes are reached, then truncates to exactly n, which can split a two-byte character
  // at the end.
  std::string Make(std::size_t n) {
    std::string s;
    const unsigned kind = R(11);
    // Between 1 and 30 words, each built from 1 to 6 pieces, with two pieces in three being kanji.
    std::vector<std::string> words(1 + R(30));
    for (std::string& w : words)
      for (unsigned k = 0, len = 1 + R(6); k < len; ++k) {
        if (R(3))
          Kanji(w);
        else
          Ascii(w);
      }
    // Case 0 draws bytes from an alphabet of 1 to 4 or 1 to 256 values starting at base, wrapping
    // past 0xFF. Case 7 repeats with a period of 1 to 60.
    const unsigned base = R(256), alphabet = 1 + R(R(2) ? 4 : 256), period = 1 + R(60);
    while (s.size() < n) {
      const unsigned r = R(100);
      switch (kind) {
        case 0:
          s += char((base + R(alphabet)) & 0xFF);
          break;
        case 1:
          if (r < 85)
            Kanji(s);
          else
            s += r < 95 ? "\r\n" : " ";
          break;
        case 2:
          s += words[R(static_cast<unsigned>(words.size()))];
          if (r < 10) s += "\r\n";
          break;
        case 3:
          // Runs are of spaces when r < 30, high bytes when r < 50, escape-range bytes 1 to 8 when
          // r < 60, and any byte otherwise. They are up to 40 long for the first two kinds and up
          // to 12 for the rest.
          s.append(1 + R(r < 50 ? 40 : 12),
                   char(r < 30 ? ' ' : r < 50 ? 0x80 + R(128) : r < 60 ? 1 + R(8) : R(256)));
          break;
        case 4:
          s += ' ';
          // A space is followed by a byte from 0x40 to 0x7F half the time, the range that can fold
          // with the space into one byte, and otherwise by any byte.
          s += char(R(2) ? 0x40 + R(0x40) : R(256));
          if (R(3) == 0) s += ' ';
          break;
        case 5:
          s += char(r < 40 ? 1 + R(8) : r < 80 ? 0x80 + R(128) : R(0x20));
          break;
        case 6:
          // Re-appends a slice of up to 20 earlier bytes, half the time with one byte changed,
          // which makes near-matches for the encoder. substr clamps the length at the end of s.
          if (s.size() > 8 && r < 70) {
            std::string piece = s.substr(R(static_cast<unsigned>(s.size())), 1 + R(20));
            if (R(2)) piece[R(static_cast<unsigned>(piece.size()))] = char(R(256));
            s += piece;
          } else if (r < 85) {
            Kanji(s);
          } else {
            Ascii(s);
          }
          break;
        case 7:
          // Once period bytes exist, each new byte copies the one period bytes back, making
          // matches at that exact distance.
          s += s.size() >= period ? s[s.size() - period] : char(R(3) ? 'a' + R(26) : R(256));
          break;
        case 8:
          if (r < 40)
            Kanji(s);
          else if (r < 70)
            Ascii(s);
          else if (r < 80)
            s += words[R(static_cast<unsigned>(words.size()))];
          else
            s.append(1 + R(20), char(R(256)));
          break;
        case 9:
          // Half the time only 0x80 to 0x83 are used, which gives long runs of a few high bytes.
          s += char(0x80 + R(r < 50 ? 4 : 128));
          break;
        default:
          s += char(R(256));
          break;
      }
    }
    s.resize(n);
    return s;
  }

 private:
  // Appends one Shift_JIS-style character: a two-byte pair in 85% of draws, or a single half-width
  // kana byte from 0xA1 to 0xDF. The second bytes are chosen to include '\', '|', '[' and the
  // edges of the second-byte range.
  void Kanji(std::string& s) {
    static const unsigned char trails[] = {0x5C, 0x7C, 0x5B, 0x40, 0x7E, 0x80, 0xFC, 0x9F, 0xA0};
    const unsigned r = R(100);
    if (r < 30) {
      s += char(0x82), s += char(0x9F + R(83));  // hiragana
    } else if (r < 45) {
      s += char(0x83), s += char(0x40 + R(0x57));  // katakana, '[', '\' and '|' among the second bytes
    } else if (r < 60) {
      // Second bytes come from the fixed list of edge values: 0x5C, 0x7C, 0x5B, 0x40, 0x7E, 0x80,
      // 0xFC, 0x9F and 0xA0.
      s += char(0x88 + R(0x18)), s += char(trails[R(sizeof trails)]);
    } else if (r < 75) {
      s += char(0x88 + R(0x18)), s += char(0x40 + R(0xBD));
    } else if (r < 90) {
      s += char(0xA1 + R(0x3F));  // half-width kana
    } else {
      s += char(0x81), s += char(0x40 + R(0x3F));
    }
  }
  // Appends one of the fixed ASCII tokens, followed by a space half the time, which creates
  // space-plus-character pairs.
  void Ascii(std::string& s) {
    static const char* words[] = {"the", "news", "a", "of", "http://www.example.com/", "\\", "|", "[", "@", "  ", "\t"};
    s += words[R(sizeof words / sizeof *words)];
    if (R(2)) s += ' ';
  }

  // All draws share this generator, so adding or removing one draw changes every record made after
  // it.
  std::mt19937_64 rng_;
};

}  // namespace

// The encoder gives the bytes of the chain encoder it replaced on records of
// every kind and size, one after another: short ones, whole ones of 4096
// bytes, longer ones and ones beyond 16-bit positions. Millions of records
// were held so when the encoder changed; this keeps a sample of them.
TEST(PalmDocCompress, SameBytesAsTheChainEncoderOnRecordsOfEveryKind) {
  RecordMaker maker(2026);
  for (int i = 0; i < 6000; ++i) {
    const unsigned pick = maker.R(100);
    // 55% of records are exactly 4096 bytes, 20% are 0 to 4096, 13% are 0 to 7, 11% are 4096 to
    // 12287, and 1% are 65000 to 144999.
    const std::size_t n = pick < 55   ? 4096
                          : pick < 75 ? maker.R(4097)
                          : pick < 88 ? maker.R(8)
                          : pick < 99 ? 4096 + maker.R(8192)
                                      : 65000 + maker.R(80000);
    const std::string rec = maker.Make(n);
    const std::string enc = Compressed(rec);
    ASSERT_EQ(enc, palmdoc_chain::Compress(rec)) << "record " << i << " of " << n << " bytes";
    // Decoding is checked only on every 16th record, while the byte comparison above runs on all
    // of them.
    if (i % 16 == 0) {
      ASSERT_EQ(DecodeRecord(enc), rec) << "record " << i;
    }
  }
}

// Whole databases of such texts, with and without control bytes, their last
// record short.
TEST(PalmDocFile, RecordsAreTheChainEncodingOfTheirBlocks) {
  RecordMaker maker(77);
  for (int i = 0; i < 60; ++i) {
    // Each text holds 0 to 3 whole records plus 0 to 4999 more bytes. Odd i keep control bytes.
    const std::string text = maker.Make(maker.R(4) * kPalmDocRecordSize + maker.R(5000));
    const bool keep = i % 2;
    const Pdb p = ParsePdb(BuildPalmDocImage(text, "doc", keep, false));
    // Rounds up, so a partial last block gets its own record and empty text gives no records.
    ASSERT_EQ(p.records.size(), (text.size() + kPalmDocRecordSize - 1) / kPalmDocRecordSize);
    for (std::size_t k = 0; k < p.records.size(); ++k) {
      const std::string block = text.substr(k * kPalmDocRecordSize, kPalmDocRecordSize);
      // Stripping and encoding both apply to each 4096-byte block of the input separately, not to
      // the text as a whole.
      ASSERT_EQ(p.records[k], palmdoc_chain::Compress(keep ? block : RefStrip(block))) << i << " record " << k;
    }
  }
}

// Every record of the file is the reference encoding of its block, with each
// combination of options.
TEST(PalmDocFile, RecordsAreTheReferenceEncodingOfTheirBlocks) {
  // 3 * 4096 + 1000 bytes make four records, the last holding 1000.
  std::string text = MixedText(4096 * 3 + 1000, 17);
  text.replace(4096 + 10, 5, "a\rb\rc");  // the second record keeps CR
  const std::vector<std::vector<std::string>> optionSets = {{}, {"-b"}, {"-n"}, {"-b", "-n"}};
  for (const auto& options : optionSets) {
    const bool keep = std::find(options.begin(), options.end(), "-b") != options.end();
    const bool plain = std::find(options.begin(), options.end(), "-n") != options.end();
    Pdb p = ConvertText(text, options);
    ASSERT_EQ(p.records.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      std::string expected = text.substr(k * 4096, 4096);
      if (!keep) expected = RefStrip(expected);
      // Control bytes are removed before encoding, never after.
      if (!plain) expected = RefCompress(expected);
      EXPECT_EQ(p.records[k], expected) << "record " << k + 1 << " options " << options.size();
    }
  }
}

TEST(PalmDocFile, LargeJapaneseTextRoundTrips) {
  const std::string text = MixedText(300 * 1024, 9);
  Pdb p = ConvertText(text, {"-b"});
  EXPECT_EQ(DecodeText(p), text);
  Pdb q = ConvertText(text);
  std::string expected;
  // The expected text is stripped one input block at a time, because each record chooses its line
  // ending from its own first break.
  for (std::size_t at = 0; at < text.size(); at += 4096) expected += RefStrip(text.substr(at, 4096));
  EXPECT_EQ(DecodeText(q), expected);
}

TEST(PalmDocFile, ProgressIsReportedPerRecord) {
  TempDir dir;
  WriteFile(dir.file("in.txt"), std::string(4097, 'q'));
  std::string msg;
  std::vector<std::string> progress;
  ASSERT_EQ(Convert(dir.file("in.txt"), dir.file("out.pdb"), "p", msg, {}, &progress), 0);
  // Two records give two messages, numbered from 1.
  EXPECT_EQ(progress, (std::vector<std::string>{"converting record 1 of 2", "converting record 2 of 2"}));
}

TEST(PalmDocFile, FailuresLeaveNoPartialFile) {
  TempDir dir;
  std::string msg;
  // Missing input: the older .pdb of that name stays as it was.
  WriteFile(dir.file("old.pdb"), "old contents");
  // The message reports whether each file could be opened, 0 or 1; here the input could not be.
  EXPECT_EQ(Convert(dir.file("missing.txt"), dir.file("old.pdb"), "x", msg), 1);
  EXPECT_EQ(msg, "problem opening files in:0 out:1");
  EXPECT_EQ(ReadFile(dir.file("old.pdb")), "old contents");
  // Output folder missing.
  WriteFile(dir.file("in.txt"), "text");
  EXPECT_EQ(Convert(dir.file("in.txt"), dir.file("nofolder/out.pdb"), "x", msg), 1);
  EXPECT_EQ(msg, "problem opening files in:1 out:0");
  // Too few operands.
  const char* argv[] = {"makedoc", "-b", "in.txt", nullptr};
  // One option and only two operands fail with exit code 1.
  EXPECT_EQ(ConvertTextToPalmDoc(3, argv, msg), 1);
  // Only the files this test created remain, so no output or temporary file was left behind.
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"in.txt", "old.pdb"}));
}

TEST(PalmDocFile, WriteErrorIsReportedAndRemovesTheTemporaryFile) {
  TempDir dir;
  WriteFile(dir.file("in.txt"), MixedText(200 * 1024, 5));
  WriteFile(dir.file("out.pdb"), "previous");
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  // With SIGXFSZ ignored, a write past the size limit fails with EFBIG instead of ending the
  // process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // 4096 bytes is far below the image built from 200 KiB of text, so the write must fail partway
  // through.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string msg;
  const int rc = Convert(dir.file("in.txt"), dir.file("out.pdb"), "big", msg);
  // The limit and the handler are restored before the assertions, so later tests run with the
  // usual limits.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(msg, "file write error " + std::to_string(EFBIG));
  EXPECT_EQ(ReadFile(dir.file("out.pdb")), "previous");
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"in.txt", "out.pdb"}));
}

// Control bytes removed from records of every mix of them (CR, LF, TAB,
// NUL, the escape range and plain bytes in runs that end anywhere in a
// block), in place and while a record is encoded, as the plain reading does.
TEST(PalmDocFile, ControlBytesGoAsThePlainReadingSaysInEveryMix) {
  std::mt19937 rng(11);
  const char bytes[] = {'\r', '\n', '\t', '\0', '\x01', '\x08', '\x1B', '\x1F', ' ', 'a', '\x7F', '\x80', '\x9F', '\xFF'};
  for (int t = 0; t < 3000; ++t) {
    std::string block(rng() % 200, 'a');
    const unsigned controls = rng() % 100;
    for (char& c : block) c = rng() % 100 < controls ? bytes[rng() % sizeof bytes] : static_cast<char>(0x20 + rng() % 0x5F);
    tBuf buf;
    buf.data = block;
    StripControlChars(buf);
    ASSERT_EQ(buf.data, RefStrip(block)) << t;
    // With the last argument true, the record holds the stripped bytes without compression, as the
    // assertion shows.
    Pdb p = ParsePdb(BuildPalmDocImage(block, "doc", false, true));
    // An empty block gives no text records.
    ASSERT_EQ(p.records.size(), block.empty() ? 0u : 1u) << t;
    if (!block.empty()) {
      ASSERT_EQ(p.records[0], RefStrip(block)) << t;
    }
  }
}

// A database built in memory and written with WritePalmDocImage is the file
// that the converter writes from the same text; failures give its messages
// and leave no file.
TEST(PalmDocFile, ImageBuiltInMemoryIsWrittenAsTheConverterWritesIt) {
  TempDir dir;
  const std::string text = MixedText(3 * 4096 + 77, 3) + "\r\nlast";
  WriteFile(dir.file("in.txt"), text);
  std::string msg;
  ASSERT_EQ(Convert(dir.file("in.txt"), dir.file("file.pdb"), "name", msg), 0) << msg;
  // The second argument is the input length, the same value the converter uses for the text it
  // read.
  ASSERT_EQ(WritePalmDocImage(BuildPalmDocImage(text, "name", false, false), text.size(), dir.file("memory.pdb"), msg),
            0)
      << msg;
  EXPECT_EQ(ReadFile(dir.file("memory.pdb")), ReadFile(dir.file("file.pdb")));
  EXPECT_EQ(WritePalmDocImage("x", 1, dir.file("nofolder/out.pdb"), msg), 1);
  EXPECT_EQ(msg, "problem opening files in:1 out:0");
  // The size check runs before anything is written, so the tiny image is rejected here on length
  // alone.
  EXPECT_EQ(WritePalmDocImage("x", std::size_t(0xFFFF) * 4096, dir.file("big.pdb"), msg), 1);
  EXPECT_EQ(msg, "input too large for one document: " + std::to_string(std::size_t(0xFFFF) * 4096) + " bytes");
  // The limit is 0xFFFE full records, 268,427,264 bytes. With record zero that makes 0xFFFF
  // records, the most a 16-bit record count can hold.
  EXPECT_TRUE(PalmDocHolds(std::size_t(0xFFFE) * 4096));
  EXPECT_FALSE(PalmDocHolds(std::size_t(0xFFFE) * 4096 + 1));
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"file.pdb", "in.txt", "memory.pdb"}));
}
