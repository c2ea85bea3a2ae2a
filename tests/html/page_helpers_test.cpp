#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "core/Helpers.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "platform/StringList.h"
#include "tests/support/TestSupport.h"

using namespace std::string_literals;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(ReadHtmlFileClean, MissingEmptyAndOutsideHtml) {
  TempDir dir;
  EXPECT_EQ(ReadHtmlFileClean(dir.file("missing.html"), 0), "");
  WriteFile(dir.file("empty.html"), "");
  EXPECT_EQ(ReadHtmlFileClean(dir.file("empty.html"), 2), "");
  WriteFile(dir.file("plain.txt"), "no element\r\nhere");
  EXPECT_EQ(ReadHtmlFileClean(dir.file("plain.txt"), 0), "");
  EXPECT_EQ(ReadHtmlFileClean(dir.file("plain.txt"), 2), "no element\r\nhere");
  EXPECT_EQ(ReadHtmlFileClean(dir.path(), 2), "");  // a folder cannot be read as a file
}

TEST(ReadHtmlFileClean, CleansBytesScriptsAndTags) {
  TempDir dir;
  std::string file = "before<HTML lang=ja>\r\n<A  \r\n\tHREF=\"x\">a\0b\x01\x0B\x1B$B"s +
                     "<script>x</script >" + J("表示") + "<SCRIPT>y</HTML>z";
  WriteFile(dir.file("p.html"), file);
  // Mode 0: only the inside of the HTML element; the second script runs to the end.
  EXPECT_EQ(ReadHtmlFileClean(dir.file("p.html"), 0),
            "\r\n<A HREF=\"x\">ab\x0B\x1B$B" + J("表示"));
  EXPECT_EQ(ReadHtmlFileClean(dir.file("p.html"), 2),
            "before<HTML lang=ja>\r\n<A HREF=\"x\">ab\x0B\x1B$B" + J("表示"));

  WriteFile(dir.file("two.html"), "<html>a</HTML>x<Html\r\n>b</html>y<HTML no end");
  EXPECT_EQ(ReadHtmlFileClean(dir.file("two.html"), 0), "ab");
  WriteFile(dir.file("open.html"), "<html><p\r\nclass=x>open");
  EXPECT_EQ(ReadHtmlFileClean(dir.file("open.html"), 1), "<pclass=x>open");
}

// Control bytes are looked for several bytes at a time: each one dropped at
// every offset of a block and of the tail, beside kept ones and bytes of 0x80
// and above (Shift_JIS, whose top bit must not hide or fake one).
TEST(CleanHtmlBytes, DropsControlBytesAtEveryOffset) {
  const std::string base = "ab\x81\x9F\xE0@\xFF\x80 cd\xA0\x7F\r\nef\tgh\x1B\x0B" + std::string(20, 'z') + "\x9F\x20";
  for (const char control : {'\x01', '\x1F', '\x0C', '\x1A'}) {
    for (std::size_t at = 0; at <= base.size(); ++at) {
      std::string page = base;
      page.insert(at, 1, control);
      page.insert(0, 1, control);  // and one more at the start
      EXPECT_EQ(CleanHtmlBytes(page, 2), base) << int(control) << " at " << at;
    }
  }
  // The kept ones alone: the text comes back as it was.
  EXPECT_EQ(CleanHtmlBytes("x\ty\x0Bz\x1B$B\r\n12345678", 2), "x\ty\x0Bz\x1B$B\r\n12345678");
}

// Tags, scripts and the HTML element are found many bytes at a time: each
// case at every offset, so that its bytes fall on every place of a block and
// across the border of two, and a tag that spans blocks.
TEST(CleanHtmlBytes, TagsAtEveryOffset) {
  const std::string tags = "<a\r\n  href=x\tb>text  more\r\n<b  c><i>\x81<" + std::string(20, 'y') + "\n>";
  const std::string joined = "<a href=xb>text  more\r\n<b c><i>\x81<" + std::string(20, 'y') + ">";
  for (std::size_t at = 0; at <= 40; ++at) {
    std::string pad;
    while (pad.size() < at) pad += "ab>c\x82\x60 ";  // no tag begins in it
    pad.resize(at);
    const std::string page = "<HtMl>" + pad + tags + "<ScRiPt\n>x<b\r\n></SCRIPT\t>" + pad + "</html>after";
    EXPECT_EQ(CleanHtmlBytes(page, 0), pad + joined + pad) << at;
    EXPECT_EQ(CleanHtmlBytes(page, 2), "<HtMl>" + pad + joined + pad + "</html>after") << at;
    // A tag still open at the end keeps what it has, without a '>'.
    EXPECT_EQ(CleanHtmlBytes(pad + "<p\r\nq  r", 2), pad + "<pq r") << at;
  }
}

// In ISO-2022-JP "ぜ" is ESC $ B "$<" and "ぞ" "$>", and a half-width "ｼ"
// after ESC ( I is '<'. The cleaning took them for tags and joined what
// followed: a <PRE> block lost its line breaks and its runs of blanks.
TEST(CleanHtmlBytes, Iso2022JpCharactersAreNoTags) {
  const auto jis = [](const std::string& sjis) {
    return platform::ConvertEncoding(platform::SjisToUtf8(sjis), "UTF-8", "ISO-2022-JP");
  };
  const std::string pre = "<html><body><pre>" + J("ぜひ") + "a\r\nb  c\r\n" + J("ぞう") + "\r\n</pre><p\r\nx>";
  const std::string kana = "\x1B(I<\x1B(B\r\nab\x1B(I>\x1B(B";  // "ｼ", "ab" on the next line, "ｾ"
  const std::string page = jis(pre) + kana + "</body></html>";
  const std::string cleaned = CleanHtmlBytes(page, 0);
  EXPECT_EQ(cleaned, jis("<body><pre>" + J("ぜひ") + "a\r\nb  c\r\n" + J("ぞう") + "\r\n</pre><px>") +
                         kana + "</body>");
  EXPECT_EQ(HtmlToPlainText(ConvertToShiftJis(cleaned, "iso-2022-jp"), 0, 2, "iso-2022-jp"),
            J("ぜひ") + "a\r\nb  c\r\n" + J("ぞう") + "\r\n" + J("シ") + "ab" + J("セ"));
  // Without an escape to such codes, or with one never closed, tags are
  // joined as before.
  EXPECT_EQ(CleanHtmlBytes("<p\r\n>\x1B(B<b\r\n>", 2), "<p>\x1B(B<b>");
  EXPECT_EQ(CleanHtmlBytes("\x1B$B<b\r\n>", 2), "\x1B$B<b>");
}

// Random pages of the pieces the cleaning looks for (control bytes, ESC
// runs, scripts, HTML elements, FRAME tags split by line ends, Shift_JIS
// characters with the trail bytes '\', '|' and '[', EUC-JP, UTF-8) at every
// offset within the blocks of sixteen and of thirty-two bytes the look takes
// at a time, as they are and with CR LF line ends: the one look over the
// page gives what the steps give, and a page said to hold no FRAME tag holds
// none.
TEST(CleanHtmlBytes, OneLookGivesWhatTheStepsGive) {
  static const std::string pieces[] = {
      "<", ">", "<html>", "<HTML lang=ja>", "</html>", "</HTML>", "<hTmL\n>", "</H", "<h1>", "</head>", "<script>",
      "</script>", "<SC", "<sCrIpT src=x>", "<frame src=a>", "<FRAME\n src=b>", "<\r\nframe ", "<\tFRAME ", "<f", "FRAME ",
      "\r", "\n", "\r\n", "\t", " ", "  ", "\x1B$B", "\x1B(B", "$<", "$>", "\x01", std::string(1, '\0'), "\x0B", "\x0C",
      "\x1F", "\x95\x5C", "\x83\x7C", "\x8B\x5B", "\xA4\xA2", "\xE3\x81\x82", "\xB1", "<p>", "</p>", "text", "<a\nhref=x>"};
  std::uint32_t seed = 12345;
  const auto next = [&](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  int frameless = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string page(next(70), 'a');
    for (std::uint32_t k = next(40); k > 0; --k) page += pieces[next(std::size(pieces))];
    if (round % 2) page = "<html><body>\n" + std::string(next(64), 'b') + page + "\n</body></html>\n";
    for (const std::string& in : {page, platform::StringList::WithCrLfLines(page)})
      for (int mode : {0, 2}) {
        bool mayHoldFrame = true;
        const std::string cleaned = CleanHtmlBytes(in, mode, &mayHoldFrame);
        ASSERT_EQ(cleaned, CleanHtmlBytesInSteps(in, mode)) << testing::PrintToString(in) << " mode " << mode;
        if (mayHoldFrame) continue;
        ++frameless;
        EXPECT_EQ(cleaned.find("<FRAME "), std::string::npos) << testing::PrintToString(in);
        EXPECT_EQ(cleaned.find("<frame "), std::string::npos) << testing::PrintToString(in);
      }
  }
  EXPECT_GT(frameless, 1000);
}

// The one look keeps the first places of H tags and of bytes to take out of
// tags. Pages with more of them than it keeps, before, in and after their
// HTML element, and Shift_JIS characters whose second byte is '<', '>', '\'
// or '|' beside them, are cleaned as the steps clean them.
TEST(CleanHtmlBytes, PagesWithManyPlacesToLookAtGiveWhatTheStepsGive) {
  const auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string split = "<td\r\n  class=x>\x81<\x81>", lines = "<p>\x95\x5C\x95\x7C</p>\r\n";
  const std::string heads = "<h2>t</h2><hr>\x81<h";
  const std::string pages[] = {
      // More tags to join than are kept before the element, and one in it.
      times(split, 40) + "<html>" + times(lines, 10) + "<b\r\n>" + times(lines, 3) + "</html>",
      // The same with none in it, and some after it.
      times(split, 40) + "<html>" + times(lines, 10) + "</html>" + times(split, 3),
      // Tags to join only around the element, or only at its very end.
      times(split, 3) + "<html>" + times(lines, 10) + "</html><i\n>",
      "<html>" + times(lines, 10) + "<p  </html>",
      // More H tags than are kept, before and in the element; two elements.
      "<html>" + times(heads, 50) + "<a\r\nhref=x>" + times(heads, 50) + "</html><html>x</html>",
      times(heads, 40) + "<html lang=ja>body</HTML>" + times(heads, 2),
      // Runs of blanks in every tag.
      "<html>" + times("<p  a   b>  x\r\n", 50) + "</html>",
  };
  for (const std::string& page : pages)
    for (int mode : {0, 2}) {
      bool mayHoldFrame = true;
      EXPECT_EQ(CleanHtmlBytes(page, mode, &mayHoldFrame), CleanHtmlBytesInSteps(page, mode))
          << testing::PrintToString(page) << " mode " << mode;
    }
}

TEST(GetHtmlTitle, Cases) {
  EXPECT_EQ(GetHtmlTitle("<TITLE lang=ja>X</TITLE>"), "X");
  EXPECT_EQ(GetHtmlTitle("<title>A &amp; B</title>"), "A &amp; B");
  EXPECT_EQ(GetHtmlTitle("<html><body>none</body></html>"), "");
  EXPECT_EQ(GetHtmlTitle("<title>first</title><title>second</title>"), "first");
  EXPECT_EQ(GetHtmlTitle("<TITLE> a\r\nb"), " a\r\nb");
  EXPECT_EQ(GetHtmlTitle("<TITLE"), "");
  EXPECT_EQ(GetHtmlTitle("<title>" + J("表題") + "</TITLE>"), J("表題"));
}

TEST(GetHtmlCharset, Cases) {
  auto page = [](const std::string& head) {
    return "<HTML><HEAD>" + head + "</HEAD><BODY>charset=euc-jp</BODY></HTML>";
  };
  EXPECT_EQ(GetHtmlCharset(page("<META content=\"text/html; charset=Shift_JIS\">")),
            "shift_jis");
  EXPECT_EQ(GetHtmlCharset(page("<meta charset=windows-31j>")), "unknown");
  EXPECT_EQ(GetHtmlCharset(page("<meta charset=UTF-8>")), "utf-8");
  EXPECT_EQ(GetHtmlCharset(page("<title>x</title>")), "");  // the body does not count
  EXPECT_EQ(GetHtmlCharset("<html><body>charset=utf-8</body></html>"), "");
  EXPECT_EQ(GetHtmlCharset("<Html><head><meta charset=utf-8></head></Html>"), "");
  EXPECT_EQ(GetHtmlCharset("<html><head><meta charset=EUC-JP>"), "euc-jp");
  EXPECT_EQ(GetHtmlCharset("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss>charset=utf-8</rss>"),
            "");
  EXPECT_EQ(GetHtmlCharset("<?XML charset=\"x-sjis\"?><rss/>"), "x-sjis");
  EXPECT_EQ(GetHtmlCharset(""), "");
  // The page's meta tag decides, whatever else the head names: the scripts
  // and style sheets it loads, or an old declaration left in a comment.
  struct Case {
    const char* head;
    const char* charset;
  };
  const Case declared[] = {
      {"<meta charset=\"UTF-8\"><script src=\"a.js\" charset=\"Shift_JIS\"></script>", "utf-8"},
      {"<script charset=Shift_JIS src=a.js></script><META HTTP-EQUIV=\"Content-Type\" "
       "CONTENT=\"text/html; charset=EUC-JP\">", "euc-jp"},
      {"<link rel=stylesheet charset=x-sjis href=s.css><meta charset='iso-2022-jp'/>", "iso-2022-jp"},
      {"<!-- <meta charset=Shift_JIS> --><meta charset=utf-8>", "utf-8"},
      {"<meta charset=utf8>", "utf-8"},
      {"<meta http-equiv=Content-Type content=\"text/html;charset=UTF8\"><script charset=shift_jis>", "utf-8"},
      {"<meta charset = \"windows-31j\"><script charset=utf-8>", "unknown"},
      // A meta tag that names no charset leaves the head to speak as before.
      {"<meta name=charset content=x><meta charset=\"\"><script charset=Shift_JIS></script>", "shift_jis"},
      {"<script charset=euc-jp></script>", "euc-jp"},
      // A declaration in a comment alone names nothing; UTF-16 is read as
      // UTF-8, as browsers read a meta tag naming it.
      {"<!-- <meta charset=Shift_JIS> --><title>t</title>", ""},
      {"<!-- old: charset=euc-jp --><meta charset=\"\"><link charset=x-sjis>", "x-sjis"},
      {"<meta charset=utf-16>", "utf-8"},
      {"<meta http-equiv=Content-Type content=\"text/html; charset=Unicode\">", "utf-8"},
      {"<meta charset=UTF-16LE>", "utf-8"},
      {"<meta charset=utf-32>", "unknown"},
      {"<meta charset=EUC_JP>", "euc-jp"},
      {"<meta http-equiv=Content-Type content=\"text/html; charset=csISO2022JP\">", "iso-2022-jp"},
  };
  for (const Case& c : declared) EXPECT_EQ(GetHtmlCharset(page(c.head)), c.charset) << c.head;
  // Long pages: the opening anywhere, the HTML one before the XML one
  // wherever each stands, and a page of other tags only.
  const std::string tags = [] {
    std::string t;
    while (t.size() < 200) t += "<p><b>x</b></p>";
    return t;
  }();
  for (std::size_t pad = 0; pad < 70; pad += 3) {
    const std::string lead = tags + std::string(pad, ' ');
    EXPECT_EQ(GetHtmlCharset(lead + "<?xml charset=\"utf-8\"?>" + tags + "<HTML><HEAD><meta charset=EUC-JP></HEAD>"),
              "euc-jp") << pad;
    EXPECT_EQ(GetHtmlCharset(lead + "<?XML charset=\"x-sjis\"?>" + tags), "x-sjis") << pad;
    EXPECT_EQ(GetHtmlCharset(lead + "<HEAD><meta charset=EUC-JP></HEAD>"), "") << pad;
  }
}

// Under the automatic encoding the UTF-8 mark decides before the meta tag;
// UTF-16 pages, with or without their mark, become UTF-8 behind the mark.
TEST(GetHtmlCharset, ByteOrderMarks) {
  const std::string page = "<html><head><meta charset=Shift_JIS></head><body>\xE6\x97\xA5</body></html>";
  EXPECT_EQ(AutoPageCharset(page), "shift_jis");
  EXPECT_EQ(AutoPageCharset("\xEF\xBB\xBF" + page), "utf-8");
  EXPECT_EQ(AutoPageCharset("\xEF\xBB\xBF"), "utf-8");
  EXPECT_EQ(AutoPageCharset(" \xEF\xBB\xBF" + page), "shift_jis");  // a mark only at the start
  const std::string marked = "\xEF\xBB\xBF" + page;
  const std::string le = platform::ConvertEncoding(page, "UTF-8", "UTF-16LE");
  const std::string be = platform::ConvertEncoding(page, "UTF-8", "UTF-16BE");
  EXPECT_EQ(Utf16PageAsUtf8("\xFF\xFE" + le), marked);
  EXPECT_EQ(Utf16PageAsUtf8("\xFE\xFF" + be), marked);
  EXPECT_EQ(Utf16PageAsUtf8(le), marked);
  EXPECT_EQ(Utf16PageAsUtf8(be), marked);
  EXPECT_EQ(Utf16PageAsUtf8(platform::ConvertEncoding("\r\n" + page, "UTF-8", "UTF-16LE")), "\xEF\xBB\xBF\r\n" + page);
  // Other pages stay as they are: Shift_JIS, UTF-8 with its mark, a NUL later on.
  for (const std::string& same : {std::string("<html>\x93\xFA</html>"), marked, std::string("<h\0tml>", 7),
                                  std::string("<"), std::string()})
    EXPECT_EQ(Utf16PageAsUtf8(same), same);
}

TEST(AddTableRules, FlagsChooseTheEnds) {
  const std::string rule = "<br>" + std::string(70, '-');
  EXPECT_EQ(AddTableRules("a</TR>b</table>c</tr >", "1", "0"),
            "a" + rule + "b</table>c</tr >");
  EXPECT_EQ(AddTableRules("a</tr>b</TABLE>", "0", "1"), "a</tr>b" + rule);
  EXPECT_EQ(AddTableRules("a</tr>b</TABLE>", "1", "1"), "a" + rule + "b" + rule);
  EXPECT_EQ(AddTableRules("a</tr>b", " 1", "yes"), "a</tr>b");
  // A page of many short rows grows far past twice its size; all of it comes back.
  std::string rows;
  for (int i = 0; i < 1000; ++i) rows += "</tr>";
  std::string out = AddTableRules(rows, "1", "0");
  EXPECT_EQ(out.size(), 1000u * rule.size());
}

TEST(ReplaceAllText, Cases) {
  EXPECT_EQ(ReplaceAllText("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAllText("aa", "a", "aa"), "aaaa");
  EXPECT_EQ(ReplaceAllText("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAllText("<FONT>a<font>", "<FONT>", ""), "a<font>");
  // Long search and replacement texts are taken whole.
  std::string longSearch(300, 's');
  EXPECT_EQ(ReplaceAllText("x" + longSearch + "y", longSearch, std::string(250, 'r')),
            "x" + std::string(250, 'r') + "y");
  // A match never starts on a trail byte: 表 is 0x95 0x5C, so "\" and "\x5C\x95"
  // are not found inside it.
  EXPECT_EQ(ReplaceAllText(J("表示") + "\\", "\\", "/"), J("表示") + "/");
  EXPECT_EQ(ReplaceAllText(J("表表"), "\x5C\x95", "X"), J("表表"));
  EXPECT_EQ(ReplaceAllText(J("表示と表"), J("表"), J("裏")), J("裏示と裏"));
}

TEST(RemoveWbrTags, OnlyTheBareForm) {
  EXPECT_EQ(RemoveWbrTags("a<wbr>b<WBR>c<Wbr>d<wbr/>e"), "abcd<wbr/>e");
  EXPECT_EQ(RemoveWbrTags(""), "");
}

TEST(StripAllTags, Cases) {
  EXPECT_EQ(StripAllTags("a<b>c"), "ac");
  EXPECT_EQ(StripAllTags("a<b"), "a");
  EXPECT_EQ(StripAllTags("<a title=\"x>y\">z</a>"), "y\">z");
  EXPECT_EQ(StripAllTags("1 > 0"), "1 > 0");
  EXPECT_EQ(StripAllTags(J("表示") + "<br>" + J("ソ")), J("表示ソ"));
}
