// The HTML-to-text converter: nine passes over the whole text, each one a
// single left-to-right scan that writes a new text for the next.
#include <algorithm>
#include <array>

#include "core/Helpers.h"
#include "core/Globals.h"
#include "html/HtmlScan.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"
#include "platform/StringList.h"

using namespace html_scan;

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kMaxAnchor = 4500;

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline bool EndsInCrLf(const std::string& out) {
  return out.size() >= 2 && out[out.size() - 2] == '\r' && out.back() == '\n';
}

// Pass 1: blanks and TABs at the start of the text and after every CR LF go.
std::string StripLineStarts(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const std::size_t n = s.size();
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < n && IsBlank(s[i])) ++i;
  };
  skipBlanks();
  while (i < n) {
    std::size_t lf = FindByte(s, i, '\n');
    if (lf == npos) {
      out.append(s.data() + i, n - i);
      break;
    }
    out.append(s.data() + i, lf + 1 - i);
    i = lf + 1;
    if (lf > 0 && s[lf - 1] == '\r') skipBlanks();
  }
  return out;
}

// Pass 2: outside <PRE> blocks CR LF and LF vanish (a lone CR stays); a
// block's tags go and its content stays as it is.
std::string JoinLines(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const std::size_t n = s.size();
  std::size_t i = 0;
  std::size_t pre = FindForm(s, 0, "<PRE");  // the next <PRE at or after i
  while (i < n) {
    const std::size_t lf = FindByte(s, i, '\n');
    if (pre != npos && pre < i) pre = FindForm(s, i, "<PRE");
    if (pre != npos && (lf == npos || pre < lf)) {
      out.append(s.data() + i, pre - i);
      std::size_t g = FindByte(s, pre + 4, '>');
      if (g == npos) return out;  // an unfinished <PRE ends the text
      i = g + 1;
      std::size_t e = FindForm(s, i, "</PRE>");
      if (e == npos) {
        out.append(s.data() + i, n - i);
        return out;
      }
      out.append(s.data() + i, e - i);
      i = e + 6;
      continue;
    }
    if (lf == npos) {
      out.append(s.data() + i, n - i);
      break;
    }
    // The LF goes, and the CR before it (a lone CR stays).
    out.append(s.data() + i, (lf > i && s[lf - 1] == '\r' ? lf - 1 : lf) - i);
    i = lf + 1;
  }
  return out;
}

// Pass 3: character references. A '<' or '>' they give is marked so that it
// stays text in the tag passes.
std::string DecodeRefsMarked(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  AppendDecodedRefs(s, out, true);
  return out;
}

// Pass 4: blanks and TABs directly after a '>' go.
std::string StripBlanksAfterTags(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t g = FindByte(s, i, '>');
    if (g == npos) {
      out.append(s.data() + i, n - i);
      break;
    }
    out.append(s.data() + i, g + 1 - i);
    i = g + 1;
    while (i < n && IsBlank(s[i])) ++i;
  }
  return out;
}

// Pass 5: comments with their content.
std::string RemoveComments(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  return ScanTags(s, out, [&](std::size_t i) -> std::size_t {
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (next != '!' && (next & 0xDF) != 'C') return npos;
    if (FormAt(s, i, "<!..")) {
      std::size_t e = FindForm(s, i + 4, "..>");
      return e == npos ? s.size() : e + 3;
    }
    if (FormAt(s, i, "<!--")) {
      std::size_t e = FindForm(s, i + 4, "-->");
      return e == npos ? s.size() : e + 3;
    }
    if (FormAt(s, i, "<COMMENT>")) return PastEndTag(s, i + 9, "</COMMENT");
    return npos;
  });
}

// Pass 6: elements that show nothing, with their content.
struct Invisible {
  std::string_view start;
  std::string_view end;
  std::size_t searchFrom;  // where the end search starts, counted from the '<'
};
constexpr Invisible kInvisible[] = {
    {"<SCRIPT", "</SCRIPT", 7},   {"<STYLE", "</STYLE", 7}, {"<SERVER>", "</SERVER", 8},
    {"<XML>", "</XML", 5},        {"<NOFRAMES>", "</NOFRAMES", 10},
};

std::string RemoveInvisible(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  return ScanTags(s, out, [&](std::size_t i) -> std::size_t {
    const char next = i + 1 < s.size() ? static_cast<char>(s[i + 1] & 0xDF) : '\0';
    if (next != 'S' && next != 'X' && next != 'N') return npos;
    for (const Invisible& v : kInvisible)
      if (FormAt(s, i, v.start)) return PastEndTag(s, i + v.searchFrom, v.end);
    return npos;
  });
}

// Pass 7: list items become line breaks; the title becomes a line and an
// empty line.
std::string ListItemsAndTitle(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 64);
  return ScanTags(s, out, [&](std::size_t i) -> std::size_t {
    const char next = i + 1 < s.size() ? static_cast<char>(s[i + 1] & 0xDF) : '\0';
    if (next != 'L' && next != 'D' && next != 'T') return npos;
    if (FormAt(s, i, "<LI>") || FormAt(s, i, "<DT>") || FormAt(s, i, "<DD>")) {
      out += kCrLf;
      return i + 4;
    }
    if (FormAt(s, i, "<TITLE>")) {
      std::size_t from = i + 7;
      std::size_t e = FindForm(s, from, "</TITLE");
      std::size_t contentEnd = e == npos ? s.size() : e;
      out.append(s.data() + from, contentEnd - from);
      out += "\r\n\r\n";
      return e == npos ? s.size() : PastNextGt(s, e);
    }
    return npos;
  });
}

// Pass 8: block tags, rules, anchors; every other tag is removed.
enum class Put { Blank, Break, BreakUnlessLineStart, Rule };
struct TagRule {
  std::string_view form;
  Put put;
  bool toGt;  // consumes on up to and including the next '>'
};
constexpr TagRule kTagRules[] = {
    {"</TD><TD>", Put::Blank, false},
    {"</TD><TD ", Put::Blank, true},
    {"</TD>", Put::Blank, false},
    {"</TH>", Put::Blank, false},
    {"<BR>", Put::Break, false},
    {"</H>", Put::Break, false},
    {"<P>", Put::Break, false},
    {"</P>", Put::Break, false},
    {"</TR>", Put::Break, false},
    {"</CAPTION>", Put::Break, false},
    {"<WBR>", Put::Break, false},
    {"</TITLE>", Put::Break, false},
    {"<BLOCKQUOTE>", Put::Break, false},
    {"</BLOCKQUOTE>", Put::Break, false},
    {"</DIV>", Put::Break, false},
    {"</TABLE>", Put::BreakUnlessLineStart, false},
    {"<TABLE ", Put::BreakUnlessLineStart, true},
    {"<TD ", Put::BreakUnlessLineStart, true},
    {"<TR>", Put::BreakUnlessLineStart, false},
    {"<TR ", Put::BreakUnlessLineStart, true},
    {"<CENTER>", Put::BreakUnlessLineStart, false},
    {"</PRE>", Put::Break, false},
    {"</OPTION>", Put::Break, false},
    {"<HR>", Put::Rule, false},
    {"<HR ", Put::Rule, true},
};

// Where the collection of an anchor that starts at i stops: at the next
// "</a", at the end of the text, or after at most 4500 bytes, never inside a
// double-byte character or a marked angle bracket.
std::size_t AnchorEnd(std::string_view s, std::size_t i) {
  const std::size_t limit = std::min(s.size(), i + kMaxAnchor);
  std::size_t p = i;
  while (p < limit) {
    char c = s[p];
    if (c == '<' && FormAt(s, p, "</A")) break;
    std::size_t len = c == kMark ? 2 : platform::SjisCharLen(s, p);
    if (p + len > limit) break;
    p += len;
  }
  return p;
}

// For each byte that can follow a '<', the rules whose second byte it
// matches, in the order of the table.
struct RulesByByte {
  std::array<std::array<unsigned char, std::size(kTagRules) + 1>, 256> rules{};  // ended by 255
  RulesByByte() {
    for (int c = 0; c < 256; ++c) {
      std::size_t k = 0;
      for (std::size_t r = 0; r < std::size(kTagRules); ++r) {
        const char f = kTagRules[r].form[1];
        const bool letter = f >= 'A' && f <= 'Z';
        if (letter ? (c & 0xDF) == f : c == static_cast<unsigned char>(f)) rules[c][k++] = static_cast<unsigned char>(r);
      }
      rules[c][k] = 255;
    }
  }
};

std::string ConvertTags(std::string_view s, std::int32_t linkMode, std::int32_t hrWidth) {
  static const RulesByByte byByte;
  const std::string& bar = J("━");
  std::string out;
  out.reserve(s.size() + 64);
  return ScanTags(s, out, [&](std::size_t i) -> std::size_t {
    const unsigned char next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
    for (const unsigned char* k = byByte.rules[next].data(); *k != 255; ++k) {
      const TagRule& r = kTagRules[*k];
      if (!FormAt(s, i, r.form)) continue;
      const bool lineStart = EndsInCrLf(out);
      if (r.put == Put::BreakUnlessLineStart && lineStart) break;  // removed as a tag
      switch (r.put) {
        case Put::Blank: out += ' '; break;
        case Put::Break:
        case Put::BreakUnlessLineStart: out += kCrLf; break;
        case Put::Rule:
          if (!lineStart) out += kCrLf;
          for (std::int32_t k = 0; k < hrWidth; ++k) out += bar;
          out += kCrLf;
          break;
      }
      return r.toGt ? PastNextGt(s, i + r.form.size()) : i + r.form.size();
    }
    if (linkMode == 1 && FormAt(s, i, "<A HREF=\"")) {
      std::size_t end = AnchorEnd(s, i);
      AnchorParts parts = SplitAnchor(s.substr(i, end - i));
      if (!parts.label.empty()) {
        out += parts.label;
        out += parts.url;
      }
      return end;
    }
    return PastNextGt(s, i + 1);
  });
}

void DumpForDebug(const char* fileName, const char* firstLine, std::string_view text) {
  platform::StringList lines;
  lines.SetText(UnmarkAngles(text));
  lines.Insert(0, firstLine);
  // A dump that cannot be written is skipped; the conversion does not need it.
  lines.SaveToFile(platform::JoinPath(workDir, fileName));
}

}  // namespace

AnchorParts SplitAnchor(std::string_view a) {
  AnchorParts parts;
  const std::size_t n = a.size();
  // The address: after the double quote that follows HREF=.
  std::size_t h = 0;
  while (h < n && !FormAt(a, h, "HREF=\"")) ++h;
  if (h < n) {
    std::size_t start = h + 6;
    std::size_t q = FindByte(a, start, '"');
    std::size_t stop = q == npos ? n : q;
    parts.url += '<';
    parts.url.append(a.data() + start, stop - start);
    parts.url += '>';
    // Further quoted texts that directly follow a '>' are added the same way.
    std::size_t g = q == npos ? npos : FindByte(a, q + 1, '>');
    while (g != npos) {
      if (g + 1 < n && a[g + 1] == '"') {
        std::size_t from = g + 2;
        std::size_t q2 = FindByte(a, from, '"');
        std::size_t to = q2 == npos ? n : q2;
        parts.url += '<';
        parts.url.append(a.data() + from, to - from);
        parts.url += '>';
        if (q2 == npos) break;
        g = FindByte(a, q2 + 1, '>');
      } else {
        g = FindByte(a, g + 1, '>');
      }
    }
  }
  AppendWithoutTags(a, parts.label);
  return parts;
}

std::string HtmlToPlainText(std::string_view html, std::int32_t linkMode, std::int32_t hrWidth,
                            std::string_view charset) {
  html = UpToNul(html);
  std::string t = StripLineStarts(html);
  if (debugMode) DumpForDebug("debugIn0.txt", "Debug0", t);
  t = JoinLines(t);
  t = DecodeRefsMarked(t);
  t = StripBlanksAfterTags(t);
  t = RemoveComments(t);
  t = RemoveInvisible(t);
  if (debugMode) DumpForDebug("debug1.txt", "Debug1", t);
  t = ListItemsAndTitle(t);
  t = ConvertTags(t, linkMode, hrWidth);
  t = UnmarkAngles(t);
  if (!t.empty() && (charset == "x-sjis" || charset == "shift_jis")) t = HankakuKanaToZenkaku(t);
  return t;
}
