#include <gtest/gtest.h>

#include "core/Helpers.h"
#include "docbuild/InstallPipeline.h"
#include "tests/importers/MailParserFixture.h"
#include "tests/importers/MailTestUtil.h"
#include "tests/support/TestSupport.h"

using mailtest::Lines;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

std::string Mail(int day, const std::string& subject, const std::string& body = "body") {
  return "Date: Mon, " + std::to_string(day) + " Dec 2026 10:00:00 +0900\r\nFrom: a@example.jp\r\nSubject: " +
         subject + "\r\n\r\n" + body + "\r\n";
}

int Parse(int kind, const std::string& text) {
  platform::StringList lines = Lines(text);
  return ParseMailFile(kind, lines);
}

TEST(MailParser, NetscapeMailboxSplitsAtStartLines) {
  MailParserFixture fx;
  mailStartMarker = "From - ";
  const std::string box = "junk before\r\nFrom - Mon Dec 14\r\n" + Mail(1, "one") + "From - Tue\r\n" +
                          Mail(2, "two", "line1\r\n\r\nline2");
  EXPECT_EQ(Parse(0, box), 2);
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_EQ(fx.installs[0].mode, 3);
  EXPECT_EQ(fx.installs[0].text,
            "Date: Mon, 1 Dec 2026 10:00:00 +0900\r\nFrom: a@example.jp\r\nSubject: one\r\n\r\nbody\r\n");
  EXPECT_EQ(fx.installs[1].text,
            "Date: Mon, 2 Dec 2026 10:00:00 +0900\r\nFrom: a@example.jp\r\nSubject: two\r\n\r\nline1\r\n\r\nline2\r\n");
  EXPECT_EQ(App().MailInstallDate, "2026/12/02 10:00:00");
}

TEST(MailParser, EndMarkerRules) {
  {  // Becky!: ". " does not end a mail; "." never reaches a document.
    MailParserFixture fx;
    mailEndMarker = ".";
    EXPECT_EQ(Parse(0, Mail(1, "a", "x\r\n. y") + ".\r\n" + Mail(2, "b") + ".\r\ntrailing\r\n"), 2);
    ASSERT_EQ(fx.installs.size(), 2u);
    EXPECT_NE(fx.installs[0].text.find("x\r\n. y\r\n"), std::string::npos);
    EXPECT_EQ(fx.installs[1].text.find("\r\n.\r\n"), std::string::npos);
  }
  {  // Notes: "." after a text line is body; after an empty line it ends the mail.
    MailParserFixture fx;
    mailEndMarker = ".";
    const std::string notes = "PostedDate:  2026/12/03 04:05:06\r\nSubject: n1\r\n\r\ntext\r\n.\r\nmore\r\n\r\n.\r\n"
                              "PostedDate:  2026/12/04 04:05:06\r\nSubject: n2\r\n\r\nt2\r\n\r\n.\r\n";
    EXPECT_EQ(Parse(2, notes), 2);
    ASSERT_EQ(fx.installs.size(), 2u);
    EXPECT_NE(fx.installs[0].text.find("text\r\n.\r\nmore"), std::string::npos);
    EXPECT_EQ(fx.installs[0].text.substr(0, 32), "PostedDate:  2026/12/03 04:05:06");
    EXPECT_EQ(App().MailInstallDate, "2026/12/04 04:05:06");
  }
  {  // Received mail: a stuffed "." body line neither ends the mail nor keeps its extra dot.
    MailParserFixture fx;
    mailEndMarker = ".";
    platform::StringList file;
    AppendReceivedMail(file, Lines(Mail(1, "r1", "a\r\n.\r\n..b")));
    AppendReceivedMail(file, Lines(Mail(2, "r2")));
    EXPECT_EQ(file[5], "..");
    EXPECT_EQ(file[6], "...b");
    EXPECT_EQ(ParseMailFile(20, file), 2);
    ASSERT_EQ(fx.installs.size(), 2u);
    EXPECT_NE(fx.installs[0].text.find("\r\na\r\n.\r\n..b\r\n"), std::string::npos) << fx.installs[0].text;
  }
}

TEST(MailParser, SinceDateRules) {
  MailParserFixture fx;
  mailEndMarker = ".";
  App().MailInstallDate = "2026/12/02 10:00:00";
  // A date-less first mail has the date 0; a date-less later one takes the date before it.
  const std::string box = "Subject: none\r\n\r\nx\r\n.\r\n" + Mail(1, "old") + ".\r\n" + Mail(2, "equal") +
                          ".\r\nSubject: inherits\r\n\r\ny\r\n.\r\n" + Mail(3, "new") + ".\r\n";
  EXPECT_EQ(Parse(0, box), 3);
  ASSERT_EQ(fx.installs.size(), 3u);
  EXPECT_NE(fx.installs[0].text.find("Subject: equal"), std::string::npos);
  EXPECT_NE(fx.installs[1].text.find("Subject: inherits"), std::string::npos);
  EXPECT_EQ(fx.installs[1].text.substr(0, 2), "\r\n");  // no Date line of its own: an empty line
  EXPECT_EQ(App().MailInstallDate, "2026/12/03 10:00:00");
  // No mail at all leaves the since-date.
  fx.installs.clear();
  EXPECT_EQ(Parse(0, "no end line\r\n"), 0);
  EXPECT_EQ(App().MailInstallDate, "2026/12/03 10:00:00");
}

// A mail dated far ahead of the clock (the fixture's clock is 14 Dec 2026) is
// taken but does not become the since-date, which would hide every mail until
// that day. A mail whose document is not made leaves the since-date as it
// was, and no later mail raises it past that mail's date, so the next import
// offers it again.
TEST(MailParser, SinceDateMovesOnlyWithDocumentsMadeAndNearTheClock) {
  MailParserFixture fx;
  mailEndMarker = ".";
  App().MailInstallDate = "2026/11/15 00:00:00";
  auto dated = [](const std::string& date, const std::string& subject) {
    return "Date: Mon, " + date + " +0900\r\nSubject: " + subject + "\r\n\r\nbody\r\n.\r\n";
  };
  const std::string box = dated("1 Jan 2099 10:00:00", "future") + dated("2 Dec 2026 10:00:00", "unwritten") +
                          dated("1 Dec 2026 10:00:00", "older") + dated("16 Dec 2026 08:00:00", "two days on");
  std::vector<std::string> dates;  // the since-date at each install
  MailParserHooks().Install = [&](int) {
    dates.push_back(App().MailInstallDate);
    if (dates.size() != 2) return 1;
    CountFailedInstall();  // the second text cannot be stored
    return 0;
  };
  EXPECT_EQ(Parse(0, box), 3);
  EXPECT_EQ(dates, (std::vector<std::string>{"2026/11/15 00:00:00", "2026/12/02 10:00:00", "2026/12/01 10:00:00",
                                             "2026/12/02 10:00:00"}));
  EXPECT_EQ(App().MailInstallDate, "2026/12/02 10:00:00");

  // The next import offers the mail not made again, with what came after it.
  MailParserHooks().Install = [](int) { return 1; };
  EXPECT_EQ(Parse(0, box), 3);
  EXPECT_EQ(App().MailInstallDate, "2026/12/16 08:00:00");
}

TEST(MailParser, LastHoursAndNonNumberHours) {
  // Item 7 not a number (a lone sign too): 24 hours.
  for (const char* hours : {"abc", "-", "+"}) {
    MailParserFixture fx;
    mailEndMarker = ".";
    App().MailOption = std::string("1\t1\t1\t0\t1\t0\t") + hours + "\t0\t0\t0\t1\t";
    fx.now = platform::EncodeDate(2026, 12, 3) + platform::EncodeTime(9, 0, 0);
    EXPECT_EQ(Parse(0, Mail(1, "old") + ".\r\n" + Mail(2, "recent") + ".\r\n"), 1) << hours;
    ASSERT_EQ(fx.installs.size(), 1u) << hours;
    EXPECT_NE(fx.installs[0].text.find("recent"), std::string::npos);
  }
}

TEST(MailParser, LimitCountsHandedOverMailsAndTheNextImportContinues) {
  MailParserFixture fx;
  mailStartMarker = "From - ";
  auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::string box;
  for (int i = 0; i < 2001; ++i)  // one mail a minute from 1 Dec 00:00
    box += "From - x\r\nDate: Mon, " + std::to_string(1 + i / 1440) + " Dec 2026 " + two(i / 60 % 24) + ":" +
           two(i % 60) + ":00\r\n\r\nm" + std::to_string(i) + "\r\n";
  EXPECT_EQ(Parse(0, box), 2000);
  EXPECT_EQ(App().MailInstallDate, "2026/12/02 09:19:00");  // the 2000th mail
  fx.installs.clear();
  // The next import takes the one left over; the 2000th, of the since-date
  // itself, was made already.
  EXPECT_EQ(Parse(0, box), 1);
  ASSERT_EQ(fx.installs.size(), 1u);
  EXPECT_NE(fx.installs[0].text.find("m2000"), std::string::npos);
}

// The clock set back an hour between two mails (by hand, by a time server or
// at the end of summer time) leaves the gap at two seconds: it was an hour
// with the window deaf to the user.
TEST(MailParser, AClockSetBackBetweenMailsStillGivesAGapOfTwoSecondsAtMost) {
  MailParserFixture fx;
  mailEndMarker = ".";
  App().MailOption = "0\t0\t1\t1\t0\t0\t24\t1\t0\t0\t0\t0\t";
  testing_support::ClockSetBackOnce clock(fx.now);
  MailParserHooks().Install = [&](int mode) {
    fx.installs.push_back({EditorText(), ::Run().nextDocTitle, mode});
    clock.Arm();
    return 1;
  };
  EXPECT_EQ(Parse(0, Mail(1, "one") + ".\r\n" + Mail(2, "two") + ".\r\n" + Mail(3, "three") + ".\r\n"), 3);
  ASSERT_EQ(fx.waits.size(), 3u);  // one before each mail
  for (double w : fx.waits) EXPECT_LE(w, 2.0);
}

TEST(MailParser, NameGapLogAndSearchKind) {
  MailParserFixture fx;
  mailEndMarker = ".";
  App().MailOption = "0\t0\t1\t1\t0\t0\t24\t1\t0\t0\t0\t1\t";
  const std::string longSubject = "Subject: " + J("件名") + " a/b:c " + std::string(200, 'x');
  const std::string box = Mail(1, "x") + ".\r\n" + "Date: Mon, 2 Dec 2026 10:00:00\r\nFrom: Hana <h@x>\r\n" +
                          longSubject + "\r\n\r\nbody\r\n.\r\n";
  EXPECT_EQ(Parse(0, box), 2);
  ASSERT_EQ(fx.installs.size(), 2u);
  EXPECT_EQ(fx.installs[0].title, "x");
  EXPECT_EQ(fx.installs[1].title, (J("件名") + "abc" + std::string(200, 'x')).substr(0, 130));
  EXPECT_EQ(fx.installs[1].text.substr(0, 8), "Subject:");  // only the Subject line on top
  EXPECT_EQ(fx.waits, (std::vector<double>{2.0, 2.0}));   // the clock stands still: a full gap each
  const auto& log = App().mailLogList;
  ASSERT_EQ(log.Count(), 8u);
  EXPECT_EQ(log[5].substr(0, 2), " 2");
  EXPECT_EQ(log[5].substr(23, 6), " Hana ");

  // Kind 30 collects into FindUrl.txt and installs nothing; no mail leaves the file as it was.
  fx.installs.clear();
  EXPECT_EQ(Parse(30, Mail(5, "found", "http://example.jp/") + ".\r\n"), 0);
  EXPECT_TRUE(fx.installs.empty());
  EXPECT_NE(ReadFile(fx.Path("FindUrl.txt")).find("http://example.jp/"), std::string::npos);
  WriteFile(fx.Path("FindUrl.txt"), "earlier");
  EXPECT_EQ(Parse(30, "nothing\r\n"), 0);
  EXPECT_EQ(ReadFile(fx.Path("FindUrl.txt")), "earlier");
}

TEST(MailParser, CharsetsAndHtmlBodies) {
  MailParserFixture fx;
  mailEndMarker = ".";
  const std::string utf8 = "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF";  // こんにちは
  const std::string box =
      "Date: Mon, 1 Dec 2026 10:00:00\r\nSubject: =?UTF-8?B?" + mailtest::Base64(utf8) +
      "?=\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      mailtest::Base64(utf8 + "\r\n") + "\r\n.\r\n" +
      "Date: Mon, 2 Dec 2026 10:00:00\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n\r\n" +
      mailtest::Jis("漢字") + "\r\n.\r\n" +
      "Date: Mon, 3 Dec 2026 10:00:00\r\nContent-Type: text/html; charset=shift_jis\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
      mailtest::QuotedPrintable("<html><body><p>" + J("ＨＴＭＬ本文") + "</p></body></html>") + "\r\n.\r\n";
  EXPECT_EQ(Parse(0, box), 3);
  ASSERT_EQ(fx.installs.size(), 3u);
  EXPECT_NE(fx.installs[0].text.find("Subject: " + J("こんにちは")), std::string::npos) << fx.installs[0].text;
  EXPECT_NE(fx.installs[0].text.find("\r\n" + J("こんにちは") + "\r\n"), std::string::npos);
  EXPECT_NE(fx.installs[1].text.find(J("漢字")), std::string::npos);
  EXPECT_NE(fx.installs[2].text.find(J("ＨＴＭＬ本文")), std::string::npos);
  EXPECT_EQ(fx.installs[2].text.find("<p>"), std::string::npos);
}

TEST(MailParser, DeclaredCharsetsAreConvertedFromThatCharset) {
  using platform::ConvertEncoding;
  struct Case {
    const char* name;
    std::string headers;  // Content-Type and transfer encoding lines
    std::string body;     // as it stands in the mailbox
    std::string want;     // CP932 text the document holds
  };
  const std::string utf8 = "\xC2\xA1Ol\xC3\xA9! \xE6\xBC\xA2\xE5\xAD\x97 \xE2\x91\xA0";  // ¡Olé! 漢字 ①
  const Case cases[] = {
      {"iso-8859-1 quoted-printable",
       "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n",
       "=A1Hola! =A7 2=D73", "?Hola! " + J("§") + " 2" + J("×") + "3"},
      {"utf-8 base64", "Content-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: base64\r\n",
       mailtest::Base64(utf8), "?Ol?! " + J("漢字 ①")},
      {"utf-8 with a byte-order mark", "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n",
       mailtest::Base64("\xEF\xBB\xBF" + utf8), "\r\n?Ol?! " + J("漢字 ①")},
      {"windows-1252 8bit", "Content-Type: text/plain; charset=windows-1252\r\n", "\x80 \x93q\x94 \xA7",
       "? " + J("“q” §")},
      {"unknown charset read like undeclared text", "Content-Type: text/plain; charset=x-no-such-set\r\n",
       ConvertEncoding(J("漢字"), "CP932", "EUC-JP"), J("漢字")},
      {"empty charset read like undeclared text", "Content-Type: text/plain; charset=\r\n", mailtest::Jis("漢字"),
       J("漢字")},
      {"empty quoted charset", "Content-Type: text/plain; charset=\"\"\r\n", "\xE6\xBC\xA2\xE5\xAD\x97", J("漢字")},
      {"empty charset of a part", "Content-Type: multipart/mixed; boundary=\"b\"\r\n",
       "--b\r\nContent-Type: text/plain; charset=\r\n\r\n" + mailtest::Jis("漢字") + "\r\n--b--", J("漢字")},
      {"us-ascii holding JIS", "Content-Type: text/plain; charset=us-ascii\r\n", mailtest::Jis("漢字"), J("漢字")},
      {"shift_jis", "Content-Type: text/plain; charset=Shift_JIS\r\n", J("漢字"), J("漢字")},
      {"windows-31j with a CP932 character", "Content-Type: text/plain; charset=\"windows-31j\"\r\n", J("①～"),
       J("①～")},
      {"shift-jis", "Content-Type: text/plain; charset=shift-jis\r\n", J("①"), J("①")},
      {"euc-jp", "Content-Type: text/plain; charset=euc-jp\r\n", ConvertEncoding(J("漢字"), "CP932", "EUC-JP"),
       J("漢字")},
      {"iso-8859-1 part of a multipart mail",
       "Content-Type: multipart/mixed; boundary=\"b\"\r\n",
       "--b\r\nContent-Type: text/plain; charset=ISO-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
       "=A1part=A7\r\n--b--",
       "?part" + J("§")},
  };
  for (const Case& k : cases) {
    MailParserFixture fx;
    mailEndMarker = ".";
    const std::string box = "Date: Mon, 1 Dec 2026 10:00:00\r\nSubject: s\r\n" + k.headers + "\r\n" + k.body + "\r\n.\r\n";
    EXPECT_EQ(Parse(0, box), 1) << k.name;
    ASSERT_EQ(fx.installs.size(), 1u) << k.name;
    EXPECT_NE(fx.installs[0].text.find(k.want), std::string::npos)
        << k.name << ": " << platform::SjisToUtf8(fx.installs[0].text);
    EXPECT_EQ(fx.installs[0].text.find(J("。")), std::string::npos) << k.name;
  }
}

TEST(MailParser, WithoutMarkers) {
  MailParserFixture fx;
  App().MailOption = "0\t0\t0\t0\t0\t0\t24\t0\t0\t0\t1\t";
  // An empty file is one mail without lines; a single-line file is dropped.
  EXPECT_EQ(Parse(0, ""), 1);
  EXPECT_EQ(Parse(0, "one line\r\n"), 0);
  App().MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t0\t0\t1\t";
  EXPECT_EQ(Parse(0, ""), 0);  // date 0 is older than any since-date
}

}  // namespace

namespace {

// A mail of one Subject line and its header and body, and the text that
// follows "Subject: s\r\n" in its document.
struct MailCase {
  const char* name;
  std::string headerAndBody;
  std::string text;
};

template <std::size_t N>
void ExpectMailTexts(const MailCase (&cases)[N]) {
  for (const MailCase& k : cases) {
    MailParserFixture fx;
    mailEndMarker = ".";
    EXPECT_EQ(Parse(0, "Date: Mon, 1 Dec 2026 10:00:00\r\nSubject: s\r\n" + k.headerAndBody + ".\r\n"), 1) << k.name;
    ASSERT_EQ(fx.installs.size(), 1u) << k.name;
    EXPECT_EQ(fx.installs[0].text, "Date: Mon, 1 Dec 2026 10:00:00\r\n\r\nSubject: s\r\n" + k.text)
        << k.name << ": " << platform::SjisToUtf8(fx.installs[0].text);
  }
}

// The chosen header lines stand apart from the text by one empty line, as in
// a single-part plain mail, whatever shape the body has: a formatter that
// joins broken lines would otherwise glue the first text line onto the subject.
TEST(MailParser, HeaderLinesAndTextStandApartInEveryShape) {
  const std::string html = "Content-Type: text/html; charset=shift_jis\r\n";
  const MailCase cases[] = {
      {"plain", "Content-Type: text/plain; charset=shift_jis\r\n\r\n" + J("本文") + "\r\n", "\r\n" + J("本文") + "\r\n"},
      {"multipart", "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n" +
                        J("本文") + "\r\n--b\r\n" + html + "\r\n<p>x</p>\r\n--b--\r\n",
       "\r\n" + J("本文") + "\r\n\r\nx\r\n"},
      {"multipart starting with an empty line",
       "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n\r\nx\r\n--b--\r\n",
       "\r\nx\r\n"},
      {"html", html + "\r\n<html><body>" + J("本文") + "</body></html>\r\n", "\r\n" + J("本文") + "\r\n"},
  };
  ExpectMailTexts(cases);
}

}  // namespace

namespace {

// Whether a text is read as HTML follows the type the mail names; only a mail
// that names none is looked at for the tags. A mail that is a file alone has
// no text.
TEST(MailParser, HtmlIsReadByTheNamedType) {
  const std::string quoting = J("一行目") + "\r\n<body> " + J("タグ") + "\r\n" + J("三行目") + "\r\n";
  const MailCase cases[] = {
      {"plain text quoting a tag", "Content-Type: text/plain; charset=shift_jis\r\n\r\n" + quoting,
       "\r\n" + quoting},
      {"plain part quoting a tag",
       "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: Text/Plain\r\n\r\n" + quoting +
           "--b--\r\n",
       "\r\n" + quoting},
      {"html without html or body tags", "Content-Type: TEXT/HTML;charset=shift_jis\r\n\r\n<div>" + J("本文") +
                                             "</div>\r\n",
       "\r\n" + J("本文") + "\r\n"},
      {"no type, with tags", "\r\n<html><body>" + J("本文") + "</body></html>\r\n", "\r\n" + J("本文") + "\r\n"},
      {"no type, no tags", "\r\n<div>x</div>\r\n", "\r\n<div>x</div>\r\n"},
      {"a file alone", "Content-Type: application/pdf; name=\"a.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                           mailtest::Base64(std::string("%PDF-1.4\n\0\x01\xFF", 12)) + "\r\n",
       "\r\n"},
      {"a picture alone", "Content-Type: IMAGE/JPEG\r\nContent-Transfer-Encoding: base64\r\n\r\n/9j/4AAQSkZJRgABAQ\r\n",
       "\r\n"},
  };
  ExpectMailTexts(cases);
}

}  // namespace

namespace {

// With "日付を付加しない" there is no gap between mails, while the formatting
// title still dates the document name to the second: two mails of one name
// made in one second took one file, the second replacing the first.
TEST(MailParser, WithoutTheGapMailsOfOneNameAreMadeInSecondsApart) {
  MailParserFixture fx;
  mailEndMarker = ".";
  bool dated = true;      // the date switch of the title the install formats with
  bool combined = false;  // the mail goes into the combined document
  MailParserHooks().Install = [&](int mode) {
    fx.installs.push_back({EditorText(), ::Run().nextDocTitle, mode});
    ::Run().swAddDate = dated;
    if (combined) App().combinedMailList.Add("combined");
    return 1;
  };
  const std::string box = Mail(1, "same") + ".\r\n" + Mail(2, "same") + ".\r\n" + Mail(3, "other") + ".\r\n" +
                          Mail(4, "last") + ".\r\n" + Mail(5, "other") + ".\r\n";
  const struct {
    const char* name;
    std::string option;
    bool dated, combined;
    std::vector<double> waits;
  } cases[] = {
      {"named by subject", "1\t1\t1\t0\t0\t0\t24\t1\t0\t0\t1\t0\t", true, false, {1.01, 1.01}},
      {"no name from the subject", "1\t1\t1\t0\t0\t0\t24\t0\t0\t0\t1\t0\t", true, false, {1.01, 1.01, 1.01, 1.01}},
      {"names without a date", "1\t1\t1\t0\t0\t0\t24\t0\t0\t0\t1\t0\t", false, false, {}},
      {"one combined document", "1\t1\t1\t0\t0\t0\t24\t0\t1\t0\t1\t0\t", true, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fx.installs.clear();
    fx.waits.clear();
    App().MailOption = c.option;
    App().MailInstallDate = "2000/01/01/00:00:00";
    App().combinedMailList.Clear();
    ::Run().swAddDate = false;
    dated = c.dated;
    combined = c.combined;
    EXPECT_EQ(Parse(0, box), 5);
    EXPECT_EQ(fx.installs.size(), 5u);
    EXPECT_EQ(fx.waits, c.waits);  // the clock stands still: each wait is a full second
  }
}

}  // namespace
