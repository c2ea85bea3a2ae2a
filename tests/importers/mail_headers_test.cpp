#include <gtest/gtest.h>

#include <random>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/LogDates.h"
#include "importers/MailHeaders.h"
#include "platform/Codec.h"
#include "tests/importers/MailTestUtil.h"

using mailtest::Base64;
using mailtest::Lines;

namespace {

std::string Fmt(TDateTime t) { return platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", t); }

struct DateCase {
  const char* line;
  const char* expected;
};

TEST(MailDates, Rfc822Table) {
  const DateCase cases[] = {
      {"Date: Mon, 14 Dec 2026 08:10:21 +0900", "2026/12/14 08:10:21"},
      {"Date: Tue, 3 Feb 2004 4:05:06 +0900", "2004/02/03 00:00:00"},  // one-digit hour: midnight
      {"Date: 14 Dec 2026 08:10:21 +0900", "2026/12/14 08:10:21"},     // no weekday, no comma
      {"Date: 14 Dec 2026 08:10:21 +0900 (JST, Tokyo)", "1900/01/01 00:00:00"},  // after the comma
      {"Date: Mon, 14 dec 2026 08:10:21", "2026/01/14 08:10:21"},       // lower-case month: 1
      {"Date: Mon, 1 Jan 49 10:00:00", "2049/01/01 10:00:00"},
      {"Date: Mon, 1 Jan 50 10:00:00", "1950/01/01 10:00:00"},
      {"Date: Mon, xx Mar 2001 10:00:00", "2001/03/01 00:00:00"},       // day not a number
      {"Date: Mon, 31 Feb 2001 10:00:00", "1900/01/01 00:00:00"},       // impossible date: default
      {"Date: Mon, 1 Feb 2001 25:00:00", "2001/02/01 00:00:00"},        // impossible time: midnight
      {"Date: Mon, 1 Feb 2001 10:7x:00", "2001/02/01 10:00:00"},        // reading stops at the minute
      {"Date:", "1900/01/01 00:00:00"},
      {"Date: Mon, 1 Feb 99999999999999 10:00:00", "1900/01/01 00:00:00"},
      {"Date:     Mon, 1 Feb 2001 10:00:00", "2001/02/01 10:00:00"},
  };
  for (const DateCase& c : cases) EXPECT_EQ(Fmt(ParseRfc822Date(c.line)), c.expected) << c.line;
  // A field longer than any buffer is read as it stands: a day too big to be a number.
  EXPECT_EQ(Fmt(ParseRfc822Date("Date: Mon, " + std::string(5000, '1') + " Jan 2001")), "2001/01/01 00:00:00");
}

TEST(MailDates, NotesAndStoredTable) {
  const DateCase notes[] = {
      {"PostedDate:  2001/02/03 04:05:06", "2001/02/03 04:05:06"},
      {"PostedDate:  01/02/03 04:05:06", "2001/02/03 04:05:06"},
      {"PostedDate:  99/02/03 04:05:06", "1999/02/03 04:05:06"},
      {"PostedDate:  2001/13/03 04:05:06", "1900/01/01 00:00:00"},
      {"PostedDate:  2001/02/03 xx:05:06", "2001/02/03 00:05:06"},
      {"PostedDate: Mon 3 Feb", "1900/01/01 00:00:00"},
  };
  for (const DateCase& c : notes) EXPECT_EQ(Fmt(ParseNotesPostedDate(c.line)), c.expected) << c.line;
  EXPECT_EQ(Fmt(StoredDateToDateTime("2000/01/01/00:00:00")), "2000/01/01 00:00:00");
  EXPECT_EQ(Fmt(StoredDateToDateTime("2001/02/03 04:05:06")), "2001/02/03 04:05:06");
}

TEST(MailDates, NiftySummaryLines) {
  ResetApp();
  ParseNiftyMailHeader(3, "Date: Mon, 14 Dec 2026 08:10:21 +0900", "From: Taro <taro@example.jp>",
                       "Subject: Hello");
  ParseNiftyMailHeader(12, "PostedDate:  2001/02/03 04:05:06", "From: " + J("山田太郎") + std::string(30, 'x'),
                       "Subject: " + J("件名"));
  const auto& log = App().mailLogList;
  ASSERT_EQ(log.Count(), 8u);
  EXPECT_EQ(log[1], " 3    INET GATE         Taro " + std::string(29, ' ') + "2026/12/14 08:10");
  EXPECT_EQ(log[2], J("      題名：") + "Hello");
  // 35 bytes cut on a character boundary and padded; a Notes date is read as such.
  const std::string sender = " " + J("山田太郎") + std::string(26, 'x');
  EXPECT_EQ(log[5], "12    INET GATE        " + sender + "2001/02/03 04:05");
  EXPECT_EQ(log[6], J("      題名：") + J("件名"));
  EXPECT_EQ(log[4], "");
  EXPECT_EQ(log[7], "");
  // Without the blank after "Subject:" the first character stays whole.
  ParseNiftyMailHeader(1, "Date: Mon, 14 Dec 2026 08:10:21 +0900", "From: a", "Subject:" + J("日本"));
  EXPECT_EQ(log[10], J("      題名：") + J("日本"));
  // A cut that would split a double-byte character stops before it.
  EXPECT_EQ(CutOnCharBoundary(" " + J("山田"), 4), " " + J("山"));
}

TEST(TransferEncoding, DecodesBase64AndQuotedPrintable) {
  EXPECT_EQ(DecodeBase64(Base64("hello world!") + "\r\n"), "hello world!");
  EXPECT_EQ(DecodeBase64("aGVsbG8=\r\nignored"), "hello");
  EXPECT_EQ(DecodeBase64("a$G%V"), "he");  // junk bytes are passed over
  EXPECT_EQ(DecodeQuotedPrintable("a=3Db=\r\nc=E3=81=82 =ZZ="), "a=bc\xE3\x81\x82 =ZZ");
  EXPECT_EQ(DecodeTransferEncoding("x=41", " Quoted-Printable"), "xA");
  EXPECT_EQ(DecodeTransferEncoding("x=41", "7bit"), "x=41");
}

// The decoders read a byte at a time, as below, whatever runs they take at once.
std::string Base64ByteByByte(std::string_view text) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const std::size_t v = digits.find(c);
    if (v == std::string::npos) continue;
    bits = bits << 6 | static_cast<unsigned>(v);
    if (++count == 4) {
      out += {static_cast<char>(bits >> 16), static_cast<char>(bits >> 8), static_cast<char>(bits)};
      bits = 0;
      count = 0;
    }
  }
  if (count == 2) out += static_cast<char>(bits >> 4);
  if (count == 3) out += {static_cast<char>(bits >> 10), static_cast<char>(bits >> 2)};
  return out;
}

std::string QuotedPrintableByteByByte(std::string_view text) {
  const auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    std::size_t j = i + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j == text.size() || text[j] == '\r' || text[j] == '\n') {
      if (j < text.size() && text[j] == '\r') ++j;
      if (j < text.size() && text[j] == '\n') ++j;
      i = j - 1;
    } else if (i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += '=';
    }
  }
  return out;
}

TEST(TransferEncoding, DecodersMatchAByteByByteReadingOnBrokenInput) {
  std::mt19937 rng(5);
  // Digits, '=', line ends, blanks, hex digits and Shift_JIS bytes whose second byte is ASCII.
  const std::string pool = Base64("\x95\x5C\x83\x5C\x81\x62 =\r\n\t") + "=\r\n\t =aF09Zz+/\x95\x5C\x81\x7C$";
  for (int n = 0; n < 3000; ++n) {
    std::string s;
    const int length = static_cast<int>(rng() % 120);
    for (int i = 0; i < length; ++i) s += rng() % 3 ? pool[rng() % pool.size()] : static_cast<char>(rng() % 256);
    if (n % 4 == 0) s = Base64(s) + (n % 8 ? "\r\n" : "") + s;  // long digit runs, then anything
    EXPECT_EQ(DecodeBase64(s), Base64ByteByByte(s)) << n;
    EXPECT_EQ(DecodeQuotedPrintable(s), QuotedPrintableByteByByte(s)) << n;
  }
}

// ---- multipart ----

std::vector<std::string> Reduce(const std::string& mail, bool* rebuilt = nullptr) {
  ResetApp();
  App().editStrList = Lines(mail);
  UnfoldHeaderLines(App().editStrList);
  const bool r = ExtractMultipartText();
  if (rebuilt) *rebuilt = r;
  return App().editStrList.Lines();
}

TEST(Multipart, BoundaryForms) {
  const std::string body = "\r\n--b1\r\nContent-Type: text/plain\r\n\r\none\r\n--b1--\r\n";
  bool rebuilt = false;
  EXPECT_EQ(Reduce("Content-Type: multipart/mixed; boundary=\"b1\"\r\n" + body, &rebuilt),
            (std::vector<std::string>{"one"}));
  EXPECT_TRUE(rebuilt);
  // Unquoted: up to ";", a blank or the line end.
  EXPECT_EQ(Reduce("Content-Type: multipart/mixed; boundary=b1; x=y\r\n" + body), (std::vector<std::string>{"one"}));
  EXPECT_EQ(Reduce("Content-Type: multipart/mixed; boundary=b1\r\n" + body), (std::vector<std::string>{"one"}));
  // A quote that is never closed, or no boundary: unchanged.
  const std::string open = "Content-Type: multipart/mixed; boundary=\"b1\r\n" + body;
  EXPECT_EQ(Reduce(open, &rebuilt), Lines(open).Lines());
  EXPECT_FALSE(rebuilt);
  // A single boundary line before a part without a type: the mail becomes empty.
  EXPECT_TRUE(Reduce("Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\ntext\r\n--b1\r\nmore\r\n").empty());
  // A last part that no closing line ends (a mail cut short) is kept; the
  // text after a closing line is not.
  EXPECT_EQ(Reduce("Content-Type: multipart/mixed; boundary=b1\r\n\r\n--b1\r\nContent-Type: text/plain\r\n\r\n"
                   "one\r\n--b1\r\nContent-Type: text/plain\r\n\r\ntwo\r\n"),
            (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Reduce("Content-Type: multipart/mixed; boundary=b1\r\n\r\n--b1\r\nContent-Type: text/plain\r\n\r\n"
                   "one\r\n--b1--\r\nContent-Type: text/plain\r\n\r\nepilogue\r\n"),
            (std::vector<std::string>{"one"}));
}

TEST(Multipart, PartsKeptInOrderAndDecoded) {
  const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
  const std::string mail =
      "Content-Type: multipart/mixed;\r\n boundary=\"outer\"\r\n\r\npreamble\r\n"
      "--outer\r\nContent-Type: multipart/alternative; boundary=\"inner\"\r\n\r\n"
      "--inner\r\nContent-Type: text/plain; charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      Base64(utf8 + "\r\nplain\r\n") +
      "\r\n--inner\r\nContent-Type: text/html;\r\n\tcharset=\"ISO-2022-JP\"\r\n\r\n<html><body>" +
      mailtest::Jis("本文") +
      "</body></html>\r\n--inner--\r\n"
      "--outer\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n"
      "--outer\r\nContent-Type: text/plain; charset=shift_jis\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
      mailtest::QuotedPrintable(J("終わり")) + "\r\n--outer--\r\nepilogue\r\n";
  const std::vector<std::string> out = Reduce(mail);
  std::string joined;
  for (const auto& l : out) joined += l + "|";
  const auto at = [&](const std::string& s) { return joined.find(s); };
  ASSERT_NE(at(J("日本語")), std::string::npos) << joined;
  ASSERT_NE(at(J("本文")), std::string::npos) << joined;
  ASSERT_NE(at(J("終わり")), std::string::npos) << joined;
  EXPECT_LT(at(J("日本語")), at(J("本文")));
  EXPECT_LT(at(J("本文")), at(J("終わり")));
  EXPECT_EQ(at("iVBOR"), std::string::npos);
  EXPECT_EQ(at("preamble"), std::string::npos);
  EXPECT_EQ(at("epilogue"), std::string::npos);
  EXPECT_EQ(at("Content-Type"), std::string::npos);
}

TEST(Multipart, DeepNestingStopsAndNeverRecursesWithoutBound) {
  // No boundary begins with another ("b1x" and "b10x"): each level has one
  // part, which no closing line ends.
  std::string mail = "Content-Type: multipart/mixed; boundary=\"b0x\"\r\n\r\n";
  for (int i = 0; i < 2000; ++i)
    mail += "--b" + std::to_string(i) + "x\r\nContent-Type: multipart/mixed; boundary=\"b" + std::to_string(i + 1) +
            "x\"\r\n\r\n";
  mail += "--b2000x\r\nContent-Type: text/plain\r\n\r\ndeep\r\n--b2000x--\r\n";
  bool rebuilt = false;
  EXPECT_TRUE(Reduce(mail, &rebuilt).empty());
  EXPECT_TRUE(rebuilt);
}

}  // namespace

namespace {

// A part that declares no type is plain text, as MIME has it: its text stays,
// decoded by its own transfer encoding; a part that declares another type
// still adds nothing.
TEST(Multipart, PartWithoutContentTypeIsPlainText) {
  const struct {
    const char* name;
    std::string part;  // between the boundary lines
    std::vector<std::string> want;
  } cases[] = {
      {"no header at all", "\r\none\r\n", {"one"}},
      {"only a transfer encoding", "Content-Transfer-Encoding: base64\r\n\r\n" + Base64("two\r\n") + "\r\n", {"two"}},
      {"a disposition", "Content-Disposition: inline\r\n\r\nthree\r\n", {"three"}},
      {"another type", "Content-Type: image/png\r\n\r\nfour\r\n", {}},
  };
  for (const auto& c : cases) {
    bool rebuilt = false;
    EXPECT_EQ(Reduce("Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n" + c.part + "--b--\r\n", &rebuilt),
              c.want)
        << c.name;
    EXPECT_TRUE(rebuilt) << c.name;
  }
}

}  // namespace
