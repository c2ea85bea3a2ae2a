/*
 * Pins the exact bytes HtmlToPlainText returns for small pages under chosen link modes, rule
 * widths and charset names. Most tests are rows of Case run through RunCases, which labels each
 * row by name. The others build their input in code: a whole page, long anchors sized against the
 * collection limit, half-width kana under several charset names, and Shift_JIS trail bytes. A last
 * test checks the two debug dump files written into the work folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Globals.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "tests/support/TestSupport.h"

namespace {

// One expectation: the page bytes, the converter's three parameters and the exact output, with a
// name shown when the row fails.
struct Case {
  const char* name;
  std::string html;
  int linkMode;
  int hrWidth;
  const char* charset;
  std::string expected;
};

// Expected rule text of n copies of J("━"). A count of zero or less gives an empty string, which
// matches the widths 0 and -5 below.
std::string Bars(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += J("━");
  return s;
}

// EXPECT rather than ASSERT lets every row run after a failure. SCOPED_TRACE tags each failure
// with the row's name.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HtmlToPlainText(c.html, c.linkMode, c.hrWidth, c.charset), c.expected);
  }
}

}  // namespace

TEST(HtmlToPlainText, WholePage) {
  std::string page =
      "<HTML><HEAD><TITLE>News</TITLE></HEAD>\r\n<BODY>\r\n<H1>Top</H1>\r\n"
      "<P>First &amp; second</P>\r\n<HR>\r\n</BODY></HTML>";
  // Traced: the title gives "News" and a blank line, and the source CR LF pairs vanish. H1 adds no
  // break, while <P> and </P> each end a line. <HR> comes right after a line end, so it adds only
  // the two bars and one break.
  EXPECT_EQ(HtmlToPlainText(page, 0, 2, ""),
            "News\r\n\r\nTop\r\nFirst & second\r\n" + Bars(2) + "\r\n");
}

// The rows show that matching is narrow and unclosed forms swallow the rest. Only exact bare tags
// such as <BR> and <P> break lines. A NUL ends the text. Quotes do not shield a '>'. An unclosed
// tag, comment or script drops everything after it.
TEST(HtmlToPlainText, LineBreaksBlocksAndTags) {
  RunCases({
      {"empty", "", 0, 15, "", ""},
      {"source breaks vanish", "a\r\nb\nc", 0, 15, "", "abc"},
      {"lone CR stays", "a\rb", 0, 15, "", "a\rb"},
      {"line-start blanks", "  a\r\n\t b\n c", 0, 15, "", "ab c"},
      {"NUL ends the text", std::string("a\0<P>b", 6), 0, 15, "", "a"},
      {"table row", "<TR><TD>a</TD><TD>b</TD></TR>", 0, 15, "", "\r\na b \r\n"},
      {"cell pairs", "a</td><td>b</TD><TD class=x>c</th>", 0, 15, "", "a b c "},
      {"table at line start", "<TABLE border=1><TR><TD>a</TD></TR></TABLE>x", 0, 15, "",
       "\r\na \r\nx"},
      {"table end mid-line", "a</TABLE>b<CENTER>c<TR class=r>d<TD w=1>e", 0, 15, "",
       "a\r\nb\r\nc\r\nd\r\ne"},
      {"headings make no break", "<H1>Title</H1><P>Text</P>", 0, 15, "", "Title\r\nText\r\n"},
      {"only exact BR", "line1<br />line2|line1<BR/>line2|line1<br clear=all>line2", 0, 15, "",
       "line1line2|line1line2|line1line2"},
      {"P with attribute, DIV", "<P class=x>a<DIV>b</DIV>c", 0, 15, "", "ab\r\nc"},
      {"option end", "a</OPTION>b</option>", 0, 15, "", "a\r\nb\r\n"},
      {"other breaks", "a<BR>b</H>c<WBR>d<BLOCKQUOTE>e</BLOCKQUOTE>f</CAPTION>g", 0, 15, "",
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng"},
      {"list items", "<UL><LI>a<li>b</UL><DL><DT>c<dd>d</DL>", 0, 15, "",
       "\r\na\r\nb\r\nc\r\nd"},
      {"blanks after tags", "<B>  \tbold</B> x", 0, 15, "", "boldx"},
      {"tag without >", "a<b class=", 0, 15, "", "a"},
      {"quote does not protect >", "a<img alt=\"x>y\">b", 0, 15, "", "ay\">b"},
      {"doctype is a tag", "<!DOCTYPE html>a", 0, 15, "", "a"},
      {"comments", "a<!-- x > y -->b<!.. z ..>c<COMMENT>d</comment x>e", 0, 15, "", "abce"},
      {"open comment", "a<!-- x", 0, 15, "", "a"},
      {"comment end sought after opener", "a<!-->b-->c", 0, 15, "", "ac"},
      {"script", "<SCRIPT>x</SCRIPT>y", 0, 15, "", "y"},
      {"script without end", "a<SCRIPT>x", 0, 15, "", "a"},
      {"invisible elements",
       "a<script type=\"t\">if(a<b)x;</script >b<STYLE>p{}</style>c<XML>d</XML>e"
       "<NOFRAMES>f</NOFRAMES>g<SERVER>h</server>i",
       0, 15, "", "abcegi"},
      {"title", "<TITLE>News</TITLE>body", 0, 15, "", "News\r\n\r\nbody"},
      {"title with attribute", "<title lang=ja>News</title>body", 0, 15, "", "News\r\nbody"},
      {"title without end", "<TITLE>News", 0, 15, "", "News\r\n\r\n"},
      {"pre keeps breaks", "<PRE>a\r\n  b</PRE>", 0, 15, "", "a\r\nb"},
      {"pre with attribute", "x\r\ny<pre class=x>a\nb</pre>c\r\nd", 0, 15, "", "xya\nbcd"},
      {"pre without end", "x<PRE>a\r\nb", 0, 15, "", "xa\r\nb"},
      {"pre without >", "x<PRE a\r\nb", 0, 15, "", "x"},
  });
}

// Only mode 1 appends the address, and only for a double-quoted HREF after a single blank. A label
// left empty, as with an image, gives no address at all.
TEST(HtmlToPlainText, RulesAndLinks) {
  RunCases({
      {"rule mid-line", "abc<HR>", 0, 3, "", "abc\r\n" + Bars(3) + "\r\n"},
      {"rule at start", "<HR>", 0, 3, "", "\r\n" + Bars(3) + "\r\n"},
      {"rule with attributes", "a<hr size=1>b", 0, 1, "", "a\r\n" + Bars(1) + "\r\nb"},
      {"rule width 0", "a<HR>b", 0, 0, "", "a\r\n\r\nb"},
      {"negative rule width", "a<HR>b", 0, -5, "", "a\r\n\r\nb"},
      {"anchor, mode 1", "<A HREF=\"next.html\">Next</A>", 1, 15, "", "Next<next.html>"},
      {"anchor, mode 0", "<A HREF=\"next.html\">Next</A>", 0, 15, "", "Next"},
      {"anchor, mode 2", "<a href=\"next.html\">Next</a>", 2, 15, "", "Next"},
      {"image-only anchor", "<a href=\"x.html\"><img src=\"a.gif\"></a>|", 1, 15, "", "|"},
      {"single quotes", "<a href='a.html'>A</a>", 1, 15, "", "A"},
      {"two blanks", "<A  HREF=\"a.html\">A</A>", 1, 15, "", "A"},
      {"anchor with attributes", "<A HREF=\"u.html\" target=\"_top\"><B>Go</B></A>!", 1, 15, "",
       "Go<u.html>!"},
      {"anchor without end", "<A HREF=\"u\">x<BR>y", 1, 15, "", "xy<u>"},
      {"quoted text after >", "<A HREF=\"a.html\">\"q\"</A>", 1, 15, "", "\"q\"<a.html><q>"},
      {"anchor end tag of any form", "<A HREF=\"a\">x</abbr>y", 1, 15, "", "x<a>y"},
  });
}

TEST(HtmlToPlainText, AnchorCollectionStopsAt4500BytesOnACharacterBoundary) {
  const std::string head = "<A HREF=\"u\">";  // 12 bytes
  // Plain bytes: the first 4500 bytes are the anchor, the rest is text.
  std::string plain = head + std::string(5000, 'x') + "</A>";
  // 12 header bytes plus 4488 'x' reach 4500, so 4488 bytes form the label. The other 512 follow
  // the "<u>".
  EXPECT_EQ(HtmlToPlainText(plain, 1, 15, ""),
            std::string(4488, 'x') + "<u>" + std::string(512, 'x'));
  // One byte more before the double-byte run puts a character across the limit;
  // it goes whole to the text after the anchor.
  std::string kana;
  for (int i = 0; i < 2400; ++i) kana += J("あ");
  std::string out = HtmlToPlainText(head + "x" + kana + "</A>", 1, 15, "");
  // 12 + 1 = 13 bytes come before the kana, leaving 4487 to the limit. 2243 characters fill 4486
  // bytes; the next would span bytes 4500 and 4501, so it moves whole to the text after.
  std::string label = "x" + kana.substr(0, 4486);
  EXPECT_EQ(out, label + "<u>" + kana.substr(4486));
  // A '<' from a reference across the limit also goes whole to the text after.
  EXPECT_EQ(HtmlToPlainText(head + std::string(4487, 'x') + "&lt;y</A>", 1, 15, ""),
            std::string(4487, 'x') + "<u><y");
}

TEST(HtmlToPlainText, CharacterReferences) {
  RunCases({
      {"numeric, any ending byte", "&#65;&#66x;", 0, 15, "", "AB;"},
      {"hex not recognised", "&#x41;", 0, 15, "", "??41;"},
      {"names without semicolon", "AT&T", 0, 15, "", "AT??"},
      {"no second decoding", "&amp;lt;", 0, 15, "", "&lt;"},
      {"references in attributes", "<A HREF=\"a?b=1&amp;c=2\">L&eacute;</A>", 1, 15, "",
       "Le<a?b=1&c=2>"},
      {"ellipsis and copyright", "&hellip;&copy;&#233;", 0, 15, "", J("…") + "Ce"},
      {"Japanese code point", "&#12354;", 0, 15, "", "??"},
      {"ampersand alone", "a & b &", 0, 15, "", "a & b &"},
      {"numeric LF", "a&#10;b", 0, 15, "", "a\nb"},
  });
}

// A '<' or '>' from a reference is text: it neither opens nor closes a tag.
TEST(HtmlToPlainText, ReferencedAnglesStayText) {
  // The "inside a tag" row gives just "x": a "&gt;" within an attribute neither ends the tag nor
  // shows as text.
  RunCases({
      {"less-than", "x &lt; y", 0, 15, "", "x < y"},
      {"encoded tag", "&lt;b&gt;bold&lt;/b&gt;", 0, 15, "", "<b>bold</b>"},
      {"greater-than keeps its blank", "a &gt; b", 0, 15, "", "a > b"},
      {"numeric forms", "&#60;p&#62;", 0, 15, "", "<p>"},
      {"inside a tag", "<b title=\"&gt;\">x</b>", 0, 15, "", "x"},
      {"in a label and an address", "<A HREF=\"a?x=&lt;\">1 &lt; 2</A>", 1, 15, "",
       "1 < 2<a?x=<>"},
  });
}

// Numeric references that have no character give "??" and take nothing more.
TEST(HtmlToPlainText, UnknownCodesNeverSplitACharacter) {
  RunCases({
      {"C1 code", "&#150;" + J("あ"), 0, 15, "", "??" + J("あ")},
      {"more than 32 bits", "&#4294967361;x", 0, 15, "", "??x"},
      {"many digits", "&#" + std::string(30, '9') + ";x", 0, 15, "", "??x"},
      {"double-byte after the digits", "&#65" + J("表示"), 0, 15, "", "A" + J("表示")},
  });
}

TEST(HtmlToPlainText, HalfWidthKanaOnlyForTwoCharsetNames) {
  const std::string half = J("ｶﾞｷﾞｸﾊﾟ");
  // The voiced marks ﾞ and ﾟ join the kana before them, so ｶﾞ becomes ガ. This happens only for the
  // exact names "shift_jis" and "x-sjis": the same page under "Shift_JIS", "Shift-JIS" or "euc-jp"
  // comes back unchanged.
  EXPECT_EQ(HtmlToPlainText(half, 0, 15, "shift_jis"), J("ガギクパ"));
  EXPECT_EQ(HtmlToPlainText(half, 0, 15, "x-sjis"), J("ガギクパ"));
  EXPECT_EQ(HtmlToPlainText(half, 0, 15, "Shift_JIS"), half);
  EXPECT_EQ(HtmlToPlainText(half, 0, 15, "euc-jp"), half);
  EXPECT_EQ(HtmlToPlainText(half, 0, 15, "Shift-JIS"), half);
}

TEST(HtmlToPlainText, JapaneseTextKeepsItsTrailBytes) {
  // 0x955C (表) and 0x8E7C (竹) end in '\' and '|'; 0x8340 (ァ) in '@'.
  std::string page = "<P>" + J("表示｜竹ァ") + "</P><TD x>" + J("ソ") + "</TD>";
  // <P> and </P> each give a break, <TD x> gives nothing and </TD> gives one blank. The trail
  // bytes '\', '|' and '@' must pass as parts of their characters.
  EXPECT_EQ(HtmlToPlainText(page, 0, 15, "shift_jis"),
            "\r\n" + J("表示｜竹ァ") + "\r\n" + J("ソ") + " ");
}

TEST(HtmlToPlainText, DebugModeDumpsTwoStages) {
  testing_support::TempDir dir;
  {
    testing_support::WorkDirScope scope(dir.path(), true);
    // The first dump holds the input with its line-start blanks gone but CR LF, script and
    // references kept. The second holds the text after the script is dropped and "&lt;" decoded.
    HtmlToPlainText("  a\r\n<SCRIPT>x</SCRIPT>&lt;b", 0, 15, "");
  }
  EXPECT_EQ(testing_support::ReadFile(dir.file("debugIn0.txt")),
            "Debug0\r\na\r\n<SCRIPT>x</SCRIPT>&lt;b\r\n");
  EXPECT_EQ(testing_support::ReadFile(dir.file("debug1.txt")), "Debug1\r\na<b\r\n");

  testing_support::TempDir quiet;
  {
    testing_support::WorkDirScope scope(quiet.path(), false);
    HtmlToPlainText("a", 0, 15, "");
  }
  // With the second argument false, no dump text is written and the file reads back empty.
  EXPECT_EQ(testing_support::ReadFile(quiet.file("debugIn0.txt")), "");
  // A work folder that cannot be written loses the dumps, not the result.
  testing_support::WorkDirScope scope(dir.file("missing/folder"), true);
  EXPECT_EQ(HtmlToPlainText("<P>a", 0, 15, ""), "\r\na");
}
