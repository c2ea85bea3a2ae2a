// The converter against its reference copy (ReferenceConverter.h): the same
// bytes for random and mutated pages under every parameter the converter
// reads. FOLIVANT_CONVERTER_PAGES sets how many pages (a few thousand by
// default; millions when run by hand after a change to the converter).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "tests/support/SmallRng.h"
#include "tests/html/ReferenceConverter.h"

namespace {

using Rng = testing_support::SmallRng;

// Letters in either case, at random.
std::string AnyCase(Rng& r, std::string_view s) {
  // Toggles bit 0x20 on ASCII letters only, each with a one-in-two draw, so bytes of 0x80 and
  // above (lead and trail bytes) never change. For example, "<BR>" can come back as "<bR>" or
  // "<Br>", but a '<' is never touched.
  std::string out(s);
  for (char& c : out)
    if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && r.OneIn(2)) c ^= 0x20;
  return out;
}

// Besides whole tags, this holds tags in bare and attributed forms, and tags cut short ("<", "<T",
// "</TD", "<A HREF=\""). Pages therefore end or break inside a tag as often as they close one.
const char* const kTags[] = {
    "<P>", "</P>", "<BR>", "<BR >", "<HR>", "<HR size=2>", "<LI>", "<DT>", "<DD>", "<TITLE>", "</TITLE>",
    "</TITLE >", "<TABLE>", "<TABLE border=1>", "</TABLE>", "<TR>", "<TR class=a>", "</TR>", "<TD>",
    "<TD align=right>", "</TD>", "</TD><TD>", "</TD><TD width=3>", "</TH>", "</H>", "</CAPTION>", "<WBR>",
    "<BLOCKQUOTE>", "</BLOCKQUOTE>", "</DIV>", "<DIV>", "<CENTER>", "<PRE>", "<PRE class=x>", "</PRE>",
    "</OPTION>", "<A HREF=\"", "<A HREF=\"/a/b.html\">", "<A HREF=\"http://x/?a=1&amp;b=2\">", "</A>",
    "</a >", "<A NAME=\"x\">", "<!--", "-->", "<!-- c -->", "<!..", "..>", "<COMMENT>", "</COMMENT>",
    "<SCRIPT>", "<SCRIPT type=\"text/javascript\">", "</SCRIPT>", "<STYLE>", "</STYLE>", "<SERVER>",
    "</SERVER>", "<XML>", "</XML>", "<NOFRAMES>", "</NOFRAMES>", "<IMG SRC=\"a.gif\">", "<FONT color=red>",
    "</FONT>", "<B>", "</B>", "<H1>", "</H1>", "<UL>", "</UL>", "<BODY>", "<HTML>", "</HTML>", "<",
    ">", "</", "<T", "<TD", "</TD", "<L", "<PR", "</PR", "\"", "\">", "<A HREF=\"x\"><B>b</B>\"q\"",
};

// Complete references are mixed with ones missing ';', upper-case names, a hex form, an over-long
// number, an empty "&#;" and names longer than any entity.
const char* const kRefs[] = {
    "&amp;", "&lt;", "&gt;", "&quot;", "&nbsp;", "&copy;", "&hellip;", "&reg;", "&yen;", "&Alpha;",
    "&alpha", "&AMP;", "&amp", "&lt", "&#60;", "&#62;", "&#62", "&#233;", "&#12354;", "&#x3042;",
    "&#0;", "&#128;", "&#99999999999999999;", "&#", "&#;", "&", "&;", "& ", "&zzzzzzzzzzzzzz;",
    "&thetasym;", "&#8230;", "&#511;", "&#256;", "&#65", "&#10;",
};

// Japanese text in Shift_JIS (trail bytes '\', '|', '[', '@', '`' and
// others), half-width kana, EUC-JP and UTF-8 bytes, and lone lead bytes.
const char* const kTexts[] = {
    "\x95\x5C\x8E\xA6", "\x83\x5C\x83\x74\x83\x67", "\x94\x5C\x97\xCD", "\x8F\x5C", "\x83\x7C",
    "\x89\x5B", "\x82\xA0\x82\xA2", "\x93\x8C\x8B\x9E", "\x81\x40", "\xB6\xC0\xB6\xC5\xDE\xDF",
    "\xCA\xDF", "\xB3\xDE", "\xA1\xA2\xA3\xDF", "\xA4\xA2\xA4\xA4", "\xC5\xEC\xB5\xFE",
    "\xE6\x9D\xB1\xE4\xBA\xAC", "\xE3\x81\x82", "\x81", "\xE0", "\xFC\xFC", "\x81\x3C", "\x81\x3E",
    "\x88\x9F\xEA\xA4", "\x81\x60", "abc", "Hello World", "x", "0123456789", "a < b", "c > d",
    "\xED\x40\xEE\xEC", "\xFA\x40", "\x87\x40",
};

// The "\x00" entry reads as an empty C string through a const char*. Token turns it back into one
// real NUL byte.
const char* const kBlanks[] = {" ", "  ", "\t", "\r\n", "\n", "\r", "\r\n  ", "\r\n\t", "\n ", " \t ",
                               "\r\r\n", "\r\n\r\n", "\x00", "\x0b", "\x1b"};

// Of the ten outcomes of Below(10), three pick a tag, and one each picks a reference, a blank, a
// raw byte or an entity name. The remaining three (7 to 9) give one to six text pieces.
std::string Token(Rng& r) {
  switch (r.Below(10)) {
    case 0:
    case 1:
    case 2: return AnyCase(r, kTags[r.Below(std::size(kTags))]);
    case 3: return AnyCase(r, kRefs[r.Below(std::size(kRefs))]);
    case 4: {
      // std::string(b) on the NUL entry would give an empty string. The check instead makes a
      // one-byte string holding '\0', so pages really carry a NUL.
      const char* b = kBlanks[r.Below(std::size(kBlanks))];
      return b[0] == '\0' ? std::string(1, '\0') : std::string(b);
    }
    // The cast keeps only the low eight bits of Next(), so any byte value can appear, including
    // NUL, control bytes and lone lead bytes.
    case 5: return std::string(1, static_cast<char>(r.Next()));
    case 6: {
      // These names come from the converter's own entity table, so every one is known when its
      // case is unchanged. AnyCase may change that case.
      const auto entities = HtmlEntities();
      return AnyCase(r, entities[r.Below(entities.size())].reference);
    }
    default: {
      std::string t;
      for (std::size_t k = 1 + r.Below(6); k > 0; --k) t += kTexts[r.Below(std::size(kTexts))];
      return t;
    }
  }
}

std::string MakePage(Rng& r) {
  std::string p;
  // One page in fifty gets 2000 to 5999 tokens; the rest get 0 to 119.
  const std::size_t tokens = r.OneIn(50) ? 2000 + r.Below(4000) : r.Below(120);
  for (std::size_t k = 0; k < tokens; ++k) p += Token(r);
  // Below(p.size() + 1) allows the position just past the end, so the 5000 to 9999 byte run can
  // also end the page.
  if (r.OneIn(20)) p.insert(r.Below(p.size() + 1), std::string(5000 + r.Below(5000), r.OneIn(2) ? 'x' : ' '));
  // 1200 text pieces of two to six bytes each take the label well past the 4500-byte anchor limit
  // that converter_test checks.
  if (r.OneIn(30)) {  // a long anchor, past the collection limit
    std::string a = AnyCase(r, "<A HREF=\"/long\">");
    for (std::size_t k = 0; k < 1200; ++k) a += kTexts[r.Below(std::size(kTexts))];
    p.insert(r.Below(p.size() + 1), a + "</A>");
  }
  // Mutations: bytes changed, cut, a stretch doubled or dropped.
  for (std::size_t m = r.Below(4); m > 0 && !p.empty(); --m) {
    // Below(p.size()) needs a non-empty page, which the loop condition ensures. The resize in case
    // 1 can empty p, and that ends the loop early.
    const std::size_t at = r.Below(p.size());
    switch (r.Below(4)) {
      case 0: p[at] = static_cast<char>(r.Next()); break;
      case 1: p.resize(at); break;
      // substr clamps at the end of p, so near the end fewer than the drawn length of bytes are
      // doubled.
      case 2: p.insert(at, p.substr(at, r.Below(40))); break;
      default: p.erase(at, r.Below(40)); break;
    }
  }
  return p;
}

// A page as sites write them: indented lines, a head with style and script,
// tables, lists, links, references and Japanese text with half-width kana.
std::string MakeSitePage(Rng& r) {
  const auto text = [&r](std::size_t words) {
    std::string t;
    for (std::size_t k = 0; k < words; ++k) t += kTexts[r.Below(std::size(kTexts))];
    return t;
  };
  // Each page uses one line end and one indent throughout. LF-only pages come one time in three;
  // the others use CR LF.
  const char* const eol = r.OneIn(3) ? "\n" : "\r\n";
  const std::string indent = r.OneIn(2) ? "  " : "\t";
  // The head puts '<', '>' and "&&" inside script and style bodies wrapped in comment markers. The
  // converter has to drop these without taking them for tags.
  std::string p = std::string("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">") + eol + "<HTML lang=\"ja\">" + eol +
                  "<HEAD>" + eol + indent + "<TITLE>" + text(3) + "</TITLE>" + eol + indent +
                  "<STYLE type=\"text/css\">" + eol + "<!--" + eol + indent + "td { color: #333; }" + eol + "-->" +
                  eol + "</STYLE>" + eol + "<SCRIPT>" + eol + "<!--" + eol + "if (a < b && c > d) go();" + eol +
                  "//-->" + eol + "</SCRIPT>" + eol + "</HEAD>" + eol + "<BODY>" + eol;
  // Each page has 20 to 219 body blocks, each chosen from six layouts.
  for (std::size_t k = 20 + r.Below(200); k > 0; --k) {
    switch (r.Below(6)) {
      case 0:
        p += indent + "<TABLE border=\"1\">" + eol + indent + indent + "<TR>" + eol + indent + indent + indent +
             "<TD>" + text(2) + "</TD><TD align=right>" + text(1) + "&nbsp;</TD>" + eol + indent + indent +
             "</TR>" + eol + indent + "</TABLE>" + eol;
        break;
      case 1:
        p += indent + "<UL>" + eol + indent + indent + "<LI><A HREF=\"/n/" + std::to_string(r.Below(1000)) +
             ".html\">" + text(3) + "</A>" + eol + indent + indent + "<LI>" + text(2) + eol + indent + "</UL>" + eol;
        break;
      case 2: p += indent + "<P>" + text(4) + "&lt;" + text(1) + "&gt; &amp; &copy;&#169;" + text(2) + "<BR>" + eol; break;
      case 3: p += indent + "<!-- " + text(2) + " -->" + eol + indent + "<HR size=1>" + eol; break;
      // Inside PRE the line ends and the literal '<' of "x < y" are kept in the source.
      case 4: p += std::string("<PRE>") + eol + indent + text(3) + eol + "  x < y" + eol + "</PRE>" + eol; break;
      default: p += indent + "<DIV class=\"c\"><B>" + text(5) + "</B></DIV>" + eol; break;
    }
  }
  return p + "</BODY>" + eol + "</HTML>" + eol;
}

// The names differ only in case or spelling ("shift_jis" against "Shift_JIS"), so charset matching
// on the exact name is checked. A rule width of 0 draws no bars.
const char* const kCharsets[] = {"", "shift_jis", "x-sjis", "Shift_JIS", "euc-jp", "utf-8"};
const int kLinkModes[] = {0, 1, 2};
const int kHrWidths[] = {0, 1, 15, 40};

TEST(HtmlToPlainText, GivesTheReferenceBytesForRandomAndMutatedPages) {
  std::size_t pages = 4000;
  // strtoull returns 0 for a value that is not a number, so such a setting runs no pages.
  if (const char* n = std::getenv("FOLIVANT_CONVERTER_PAGES")) pages = std::strtoull(n, nullptr, 10);
  std::uint64_t seed = 20261216;
  if (const char* n = std::getenv("FOLIVANT_CONVERTER_SEED")) seed = std::strtoull(n, nullptr, 10);
  // Each page draws its bytes first, then its link mode, rule width and charset, all from this one
  // generator. Any change in the number of draws shifts every later page of the same seed.
  Rng r{seed};
  for (std::size_t k = 0; k < pages; ++k) {
    const std::string page = MakePage(r);
    const int linkMode = kLinkModes[r.Below(std::size(kLinkModes))];
    const int hrWidth = kHrWidths[r.Below(std::size(kHrWidths))];
    const char* charset = kCharsets[r.Below(std::size(kCharsets))];
    // ASSERT stops at the first page that differs. The message gives the page number and the seed,
    // so FOLIVANT_CONVERTER_SEED can replay that run.
    ASSERT_EQ(HtmlToPlainText(page, linkMode, hrWidth, charset),
              reference_converter::HtmlToPlainText(page, linkMode, hrWidth, charset))
        << "page " << k << " of seed " << seed << ", link mode " << linkMode << ", rule " << hrWidth
        << ", charset \"" << charset << "\"";
  }
}

TEST(HtmlToPlainText, GivesTheReferenceBytesForSitePages) {
  // The fixed seed gives the same 300 pages each run. Each page is converted under three link
  // modes and two charsets, which makes 1800 comparisons.
  Rng r{7};
  for (int k = 0; k < 300; ++k) {
    const std::string page = MakeSitePage(r);
    for (const int linkMode : kLinkModes)
      for (const char* charset : {"shift_jis", "euc-jp"})
        ASSERT_EQ(HtmlToPlainText(page, linkMode, 15, charset),
                  reference_converter::HtmlToPlainText(page, linkMode, 15, charset))
            << "page " << k << ", link mode " << linkMode << ", charset " << charset;
  }
}

}  // namespace
