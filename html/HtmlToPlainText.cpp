// The HTML-to-text converter: nine passes over the whole text, each one a
// single left-to-right scan that writes a new text for the next, or hands
// its text on when it changes nothing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// Keeps the parts of a text that a pass does not drop: Keep(to) keeps the
// bytes from the last kept end up to `to`, Skip(to) drops them, Add adds a
// text of its own. The text itself is handed back when nothing was dropped or
// added.
class Rebuild {
 public:
  explicit Rebuild(std::string_view s, std::size_t extra = 0) : s_(s), extra_(extra) {}
  void Keep(std::size_t to) {
    Start();
    Put(s_.data() + from_, to - from_);
    from_ = to;
  }
  void Add(std::string_view t) {
    Start();
    Put(t.data(), t.size());
  }
  void Skip(std::size_t to) {
    if (to != from_) Start();
    from_ = to;
  }
  std::string Finish(std::string&& whole) { return Finish(&whole); }
  // The same where the text may not be held as a string (whole is null):
  // then a copy of it.
  std::string Finish(std::string* whole) {
    if (!started_) return whole ? std::move(*whole) : std::string(s_);
    Keep(s_.size());
    return std::move(out_);
  }
  bool Changed() const { return started_; }

 private:
  void Start() {
    if (started_) return;
    out_.reserve(s_.size() + extra_);
    started_ = true;
  }
  void Put(const char* p, std::size_t n) { out_.append(p, n); }

  std::string_view s_;
  std::size_t extra_;
  std::string out_;
  std::size_t from_ = 0;
  bool started_ = false;
};

// Pass 1: blanks and TABs at the start of the text and after every CR LF go.
// False, with out untouched, when there are none: the next pass then reads
// the page itself.
bool StripLineStarts(std::string_view s, std::string& result) {
  const std::size_t n = s.size();
  Rebuild out(s);
  auto blanksEnd = [&](std::size_t i) {
    while (i < n && IsBlank(s[i])) ++i;
    return i;
  };
  std::size_t i = blanksEnd(0);
  out.Skip(i);
  // Only an LF with a blank after it can change anything.
  for (std::size_t lf; (lf = FindPair<'\n', ' ', '\t'>(s, i)) != npos;) {
    i = lf + 1;
    if (lf > 0 && s[lf - 1] == '\r') {
      out.Keep(i);
      i = blanksEnd(i);
      out.Skip(i);
    }
  }
  if (!out.Changed()) return false;
  result = out.Finish(nullptr);
  return true;
}

// Pass 2: outside <PRE> blocks CR LF and LF vanish (a lone CR stays); a
// block's tags go and its content stays as it is. The text is s, held by
// whole when that is given.
std::string JoinLines(std::string_view s, std::string* whole) {
  const std::size_t n = s.size();
  Rebuild out(s);
  std::size_t i = 0;
  std::size_t pre = FindForm(s, 0, "<PRE");  // the next <PRE at or after i
  while (i < n) {
    const std::size_t lf = FindByte(s, i, '\n');
    if (pre != npos && pre < i) pre = FindForm(s, i, "<PRE");
    if (pre != npos && (lf == npos || pre < lf)) {
      out.Keep(pre);
      std::size_t g = FindByte(s, pre + 4, '>');
      if (g == npos) {  // an unfinished <PRE ends the text
        out.Skip(n);
        break;
      }
      i = g + 1;
      out.Skip(i);
      std::size_t e = FindForm(s, i, "</PRE>");
      if (e == npos) break;
      out.Keep(e);
      i = e + 6;
      out.Skip(i);
      continue;
    }
    if (lf == npos) break;
    // The LF goes, and the CR before it (a lone CR stays).
    out.Keep(lf > i && s[lf - 1] == '\r' ? lf - 1 : lf);
    i = lf + 1;
    out.Skip(i);
  }
  return out.Finish(whole);
}

// Pass 3: character references. A '<' or '>' they give is marked so that it
// stays text in the tag passes.
std::string DecodeRefsMarked(std::string s) {
  if (s.find('&') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  AppendDecodedRefs(s, out, true);
  return out;
}

// Pass 4: blanks and TABs directly after a '>' go.
std::string StripBlanksAfterTags(std::string t) {
  const std::string_view s = t;
  const std::size_t n = s.size();
  Rebuild out(s);
  for (std::size_t i = 0, g; (g = FindPair<'>', ' ', '\t'>(s, i)) != npos;) {
    out.Keep(g + 1);
    i = g + 1;
    while (i < n && IsBlank(s[i])) ++i;
    out.Skip(i);
  }
  return out.Finish(std::move(t));
}

// Calls end(i) at each '<' followed by one of Seconds (see FindPair); end
// gives where the element removed there ends, or npos to keep the '<'.
template <char... Seconds, class End>
std::string RemoveElements(std::string t, End&& end) {
  const std::string_view s = t;
  Rebuild out(s);
  for (std::size_t i = 0, lt; (lt = FindPair<'<', Seconds...>(s, i)) != npos;) {
    const std::size_t e = end(s, lt);
    if (e == npos) {
      i = lt + 1;
      continue;
    }
    out.Keep(lt);
    i = std::min(e, s.size());
    out.Skip(i);
  }
  return out.Finish(std::move(t));
}

// Pass 5: comments with their content.
std::string RemoveComments(std::string t) {
  return RemoveElements<'!', 'C'>(std::move(t), [](std::string_view s, std::size_t i) -> std::size_t {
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

std::string RemoveInvisible(std::string t) {
  return RemoveElements<'S', 'X', 'N'>(std::move(t), [](std::string_view s, std::size_t i) -> std::size_t {
    for (const Invisible& v : kInvisible)
      if (FormAt(s, i, v.start)) return PastEndTag(s, i + v.searchFrom, v.end);
    return npos;
  });
}

// Pass 7: list items become line breaks; the title becomes a line and an
// empty line.
std::string ListItemsAndTitle(std::string t) {
  const std::string_view s = t;
  Rebuild out(s, 64);
  for (std::size_t i = 0, lt; (lt = FindPair<'<', 'L', 'D', 'T'>(s, i)) != npos;) {
    if (FormAt(s, lt, "<LI>") || FormAt(s, lt, "<DT>") || FormAt(s, lt, "<DD>")) {
      out.Keep(lt);
      out.Add(kCrLf);
      i = lt + 4;
    } else if (FormAt(s, lt, "<TITLE>")) {
      std::size_t from = lt + 7;
      std::size_t e = FindForm(s, from, "</TITLE");
      std::size_t contentEnd = e == npos ? s.size() : e;
      out.Keep(lt);
      out.Add(s.substr(from, contentEnd - from));
      out.Add("\r\n\r\n");
      i = e == npos ? s.size() : PastNextGt(s, e);
    } else {
      i = lt + 1;
      continue;
    }
    out.Skip(i);
  }
  return out.Finish(std::move(t));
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

// For each byte, the rules (a bit each, in the order of the table) whose
// second byte it matches, and those whose third byte it matches: a tag is
// compared only with the rules whose first three bytes it has.
// Each form is also held as sixteen byte masks and values, so that where
// sixteen bytes follow the '<' it is compared as two words.
static_assert(std::size(kTagRules) <= 32);
static_assert([] {
  for (const TagRule& r : kTagRules)
    if (r.form.size() < 3 || r.form.size() > 16) return false;
  return true;
}());
struct RulesByByte {
  std::array<std::uint32_t, 256> second{};
  std::array<std::uint32_t, 256> third{};
  struct Words {
    std::uint64_t mask[2]{};
    std::uint64_t value[2]{};
  };
  std::array<Words, std::size(kTagRules)> words{};
  RulesByByte() {
    for (int c = 0; c < 256; ++c)
      for (std::size_t r = 0; r < std::size(kTagRules); ++r) {
        const std::string_view form = kTagRules[r].form;
        const auto matches = [&](char f) {
          const bool letter = f >= 'A' && f <= 'Z';
          return letter ? (c & 0xDF) == f : c == static_cast<unsigned char>(f);
        };
        if (matches(form[1])) second[c] |= 1u << r;
        if (matches(form[2])) third[c] |= 1u << r;
      }
    for (std::size_t r = 0; r < std::size(kTagRules); ++r) {
      const std::string_view form = kTagRules[r].form;
      unsigned char mask[16] = {}, value[16] = {};
      for (std::size_t k = 0; k < form.size(); ++k) {
        mask[k] = form[k] >= 'A' && form[k] <= 'Z' ? 0xDF : 0xFF;
        value[k] = static_cast<unsigned char>(form[k]);
      }
      std::memcpy(words[r].mask, mask, 16);
      std::memcpy(words[r].value, value, 16);
    }
  }
  bool At(std::string_view s, std::size_t i, std::size_t r) const {
    if (s.size() - i < 16) return FormAt(s, i, kTagRules[r].form);
    std::uint64_t w[2];
    std::memcpy(w, s.data() + i, 16);
    return ((w[0] & words[r].mask[0]) == words[r].value[0]) & ((w[1] & words[r].mask[1]) == words[r].value[1]);
  }
};

std::string ConvertTags(std::string_view s, std::int32_t linkMode, std::int32_t hrWidth) {
  static const RulesByByte byByte;
  const std::string& bar = J("━");
  std::string out;
  out.reserve(s.size() + 64);
  return ScanTags(s, out, [&](std::size_t i) -> std::size_t {
    // Every form has at least three bytes.
    std::uint32_t candidates =
        i + 2 < s.size() ? byByte.second[static_cast<unsigned char>(s[i + 1])] &
                               byByte.third[static_cast<unsigned char>(s[i + 2])]
                         : 0;
    for (; candidates != 0; candidates &= candidates - 1) {
      const int k = __builtin_ctz(candidates);
      if (!byByte.At(s, i, k)) continue;
      const TagRule& r = kTagRules[k];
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
  std::string t;
  const bool stripped = StripLineStarts(html, t);
  if (debugMode) DumpForDebug("debugIn0.txt", "Debug0", stripped ? std::string_view(t) : html);
  t = stripped ? JoinLines(t, &t) : JoinLines(html, nullptr);
  t = DecodeRefsMarked(std::move(t));
  t = StripBlanksAfterTags(std::move(t));
  t = RemoveComments(std::move(t));
  t = RemoveInvisible(std::move(t));
  if (debugMode) DumpForDebug("debug1.txt", "Debug1", t);
  t = ListItemsAndTitle(std::move(t));
  t = ConvertTags(t, linkMode, hrWidth);
  if (FindByte(t, 0, kMark) != npos) t = UnmarkAngles(t);
  if (!t.empty() && (charset == "x-sjis" || charset == "shift_jis")) HankakuKanaToZenkakuInPlace(t);
  return t;
}
