#include "boards/RssFeed.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "boards/InstallDateRun.h"
#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "platform/Nkf.h"
#include "platform/Sjis.h"
#include "platform/TextPositions.h"

namespace {

// s at pos begins with word, ASCII letters in either case.
bool StartsNoCase(std::string_view s, std::size_t pos, std::string_view word) {
  return pos <= s.size() && platform::BeginsNoCase(s.substr(pos), word);
}

// The first "</" name ">" at or after from, letters in either case; npos when none.
std::size_t FindClosing(std::string_view s, std::size_t from, std::string_view closing) {
  for (std::size_t at = s.find("</", from); at != std::string_view::npos; at = s.find("</", at + 1))
    if (StartsNoCase(s, at, closing)) return at;
  return std::string_view::npos;
}

// The length of the end tag "</" name ">" at at, letters in either case and
// blanks allowed before its ">" as XML allows them ("</link >"); 0 when
// there is none.
std::size_t EndTagLength(std::string_view s, std::size_t at, std::string_view name) {
  if (s.compare(at, 2, "</") != 0 || !StartsNoCase(s, at + 2, name)) return 0;
  std::size_t i = at + 2 + name.size();
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i < s.size() && s[i] == '>' ? i + 1 - at : 0;
}

// The first end tag of name at or after from; npos when none. length gets
// the tag's length.
std::size_t FindEndTag(std::string_view s, std::size_t from, std::string_view name, std::size_t& length) {
  for (std::size_t at = s.find("</", from); at != std::string_view::npos; at = s.find("</", at + 1))
    if ((length = EndTagLength(s, at, name)) != 0) return at;
  return std::string_view::npos;
}

// The first opener "<" name at or after from followed by a blank, "/" or
// ">", letters in either case; npos when none.
std::size_t FindOpener(std::string_view s, std::string_view name, std::size_t from = 0) {
  for (std::size_t at = s.find('<', from); at != std::string_view::npos; at = s.find('<', at + 1)) {
    const std::size_t after = at + 1 + name.size();
    if (after < s.size() && StartsNoCase(s, at + 1, name) &&
        (s[after] == ' ' || s[after] == '\t' || s[after] == '/' || s[after] == '>'))
      return at;
  }
  return std::string_view::npos;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// The XML declaration the feed opens with (after a byte-order mark and
// blanks), up to its "?>"; empty when it opens with none.
std::string_view XmlDeclaration(std::string_view feed) {
  std::size_t at = 0;
  if (feed.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  while (at < feed.size() && (feed[at] == ' ' || feed[at] == '\t' || feed[at] == '\r' || feed[at] == '\n')) ++at;
  if (!StartsNoCase(feed, at, "<?xml")) return {};
  return feed.substr(at, feed.find("?>", at) - at);
}

// The charset name the feed gives. A feed that opens with its XML
// declaration is named by that alone: a whole HTML page that an item
// carries (in a CDATA section) names the code it was first written in, not
// the feed's, and read by it the whole feed came out garbled.
std::string FeedCharset(std::string_view feed) {
  const std::string_view decl = XmlDeclaration(feed);
  return GetHtmlCharset(decl.empty() ? feed : std::string(decl) + "?>");
}

// The code the feed's XML declaration names by its encoding: 'S' Shift_JIS,
// 'E' EUC-JP and 'W' UTF-8 (the converter's letters), 'L' a Western one
// (Latin-1 and the Windows code that extends it); '\0' for any other code or
// none.
char DeclaredFeedCode(std::string_view feed) {
  const std::string_view decl = XmlDeclaration(feed);
  if (decl.empty()) return '\0';
  std::size_t e = 0;
  while ((e = decl.find("encoding", e)) != std::string_view::npos) {
    e += 8;
    std::size_t i = e;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t')) ++i;
    if (i == decl.size() || decl[i] != '=') continue;
    ++i;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t')) ++i;
    if (i == decl.size() || (decl[i] != '"' && decl[i] != '\'')) continue;
    const std::size_t end = decl.find(decl[i], i + 1);
    std::string name(decl.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
    for (char& c : name) c = platform::AsciiToLower(c);
    for (const char* n : {"shift_jis", "shift-jis", "x-sjis", "sjis", "windows-31j", "cp932", "ms_kanji", "csshiftjis"})
      if (name == n) return 'S';
    for (const char* n : {"euc-jp", "x-euc-jp", "euc_jp", "eucjp", "cseucpkdfmtjapanese"})
      if (name == n) return 'E';
    for (const char* n : {"iso-8859-1", "iso_8859-1", "latin1", "l1", "windows-1252", "cp1252", "iso-8859-15"})
      if (name == n) return 'L';
    for (const char* n : {"utf-8", "utf8"})
      if (name == n) return 'W';
    return '\0';
  }
  return '\0';
}

// The feed in Shift_JIS. A feed whose declaration names Shift_JIS, EUC-JP or
// UTF-8 and that reads whole in that code is read in it where the converter's
// own recognition takes it for another: a short feed of half-width kana looks
// like either 8-bit code, and a UTF-8 feed whose only letters past ASCII are
// accented ones ("Café") like EUC-JP, which gave a kanji for each. A feed
// that names a Western code and reads as no Japanese one is read in that
// code: the Japanese converter would take its accented letters for halves of
// double-byte characters and lose the letters after them; those with no
// Shift_JIS form become "?". Every other feed is converted by its charset,
// or recognised, as before.
std::string FeedInShiftJis(const std::string& text, const std::string& charset) {
  if (charset.empty()) {
    const char declared = DeclaredFeedCode(text);
    if (declared == 'L') {
      const bool high = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
      if (high && !ReadsWholeIn(text, 'S') && !ReadsWholeIn(text, 'E') && !ReadsWholeIn(text, 'W') &&
          platform::NkfInputCode(text) != 'W')
        return platform::ConvertEncoding(text, "WINDOWS-1252", "CP932");
    } else if (declared != '\0') {
      const char recognised = platform::NkfInputCode(text);
      if ((recognised == 'S' || recognised == 'E') && recognised != declared && ReadsWholeIn(text, declared))
        return ConvertToShiftJis(text, charset, declared);
    }
  }
  return ConvertToShiftJis(text, charset);
}

// Where the feed's XML declaration begins; 0 when there is none before its
// channel or no channel. A script's warning or notice that the server wrote
// before the feed ("<br />\n<b>Warning</b>: ...") comes before the
// declaration; one that an item shows (escaped) comes after the channel's
// opener and is not the feed's.
std::size_t FeedStart(std::string_view s) {
  const std::size_t channel = FindOpener(s, "channel");
  if (channel == std::string_view::npos) return 0;
  for (std::size_t at = s.find("<?"); at < channel; at = s.find("<?", at + 2)) {
    if (!StartsNoCase(s, at + 2, "xml")) continue;
    const std::size_t after = at + 5;
    if (after < s.size() &&
        (s[after] == ' ' || s[after] == '\t' || s[after] == '?' || StartsNoCase(s, after, "version")))
      return at;
  }
  return 0;
}

// Whether the feed's root element ("rss", "rdf:RDF") is closed: a feed cut
// off on its way (a generator that stopped, a connection that closed early)
// ends without it. A text with no element at all counts as whole. The root
// is the first element after the XML declaration.
bool RootClosed(std::string_view s) {
  std::size_t at = FeedStart(s);
  while ((at = s.find('<', at)) != std::string_view::npos) {
    if (s.compare(at, 4, "<!--") == 0) {
      at = s.find("-->", at + 4);
      if (at == std::string_view::npos) return false;
      continue;
    }
    if (at + 1 < s.size() && platform::IsAsciiLetter(s[at + 1])) break;
    ++at;
  }
  if (at == std::string_view::npos) return true;
  const std::size_t end = std::min(s.find_first_of(" \t\r\n/>", at + 1), s.size());
  const std::string closing = "</" + std::string(s.substr(at + 1, end - at - 1));
  for (std::size_t c = FindClosing(s, end, closing); c != std::string_view::npos;
       c = FindClosing(s, c + 1, closing)) {
    std::size_t i = c + closing.size();
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i < s.size() && s[i] == '>') return true;
  }
  return false;
}

// XML's own "&apos;" is no HTML 4 reference: it goes in as the apostrophe's
// number. '&' is never part of a double-byte character. The text is copied
// once: replacing in place moved the rest of a feed of several MB at each
// apostrophe.
std::string AposAsNumber(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find("&apos;"); at != std::string::npos; at = text.find("&apos;", from)) {
    out.append(text, from, at - from);
    out += "&#39;";
    from = at + 6;
  }
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace

std::string NormalizeFeedDate(std::string_view text) {
  const std::string_view t = Trim(text);
  // W3C and ISO 8601 form: yyyy-mm-dd(T| )h[h]:nn[:ss[.fff]][zone], the zone
  // written as Z, +hh:mm, +hhmm or not at all; it is ignored.
  if (t.size() >= 15 && AllDigits(t.substr(0, 4)) && t[4] == '-' && AllDigits(t.substr(5, 2)) && t[7] == '-' &&
      AllDigits(t.substr(8, 2)) && (t[10] == 'T' || t[10] == 't' || t[10] == ' ')) {
    std::size_t i = 11;
    const auto digits = [&](std::size_t most) {
      const std::size_t from = i;
      while (i < t.size() && i - from < most && t[i] >= '0' && t[i] <= '9') ++i;
      return t.substr(from, i - from);
    };
    const std::string_view hour = digits(2);
    std::string_view minute, second = "00";
    if (!hour.empty() && i < t.size() && t[i] == ':') {
      ++i;
      minute = digits(2);
      if (minute.size() == 2 && i < t.size() && t[i] == ':') {
        ++i;
        second = digits(2);
      }
    }
    if (minute.size() == 2 && second.size() == 2) {
      if (i < t.size() && t[i] == '.') {  // fractional seconds
        ++i;
        digits(t.size());
      }
      const bool zoneOrEnd = i == t.size() || t[i] == 'Z' || t[i] == 'z' || t[i] == '+' || t[i] == '-' || t[i] == ' ';
      if (zoneOrEnd)
        return std::string(t.substr(0, 4)) + "/" + std::string(t.substr(5, 2)) + "/" + std::string(t.substr(8, 2)) +
               " " + (hour.size() == 1 ? "0" : "") + std::string(hour) + ":" + std::string(minute) + ":" +
               std::string(second);
    }
  }
  if (t.size() >= 10 && AllDigits(t.substr(0, 4)) && t[4] == '-') {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '.' && i > 10) {  // fractional seconds
        while (i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '9') ++i;
        continue;
      }
      out += t[i];
    }
    if (!out.empty() && (out.back() == 'Z' || out.back() == 'z')) {
      out.pop_back();
      out += "+00:00";
    }
    return out;
  }
  // Mail form: [Www,] d Mon yy[yy] hh:nn[:ss] [zone]; the month name in any
  // case, a two-digit year as mail reads it (00-49 this century, 50-99 the last).
  std::string spaced(t);
  if (const std::size_t comma = spaced.find(','); comma != std::string::npos && comma + 1 < spaced.size() &&
                                                   spaced[comma + 1] != ' ')
    spaced.insert(comma + 1, " ");
  std::vector<std::string_view> w = Words(spaced);
  if (!w.empty() && w[0].size() >= 3 && platform::IsAsciiLetter(w[0][0]) && w[0].back() == ',')
    w.erase(w.begin());
  // The older forms HTTP also writes: d-Mon-yy (after "Weekday,") and
  // "Www Mon d hh:nn:ss yyyy", read as the mail form.
  if (!w.empty()) {
    const std::size_t dash1 = w[0].find('-');
    const std::size_t dash2 = dash1 == std::string_view::npos ? dash1 : w[0].find('-', dash1 + 1);
    if (dash2 != std::string_view::npos && dash2 == dash1 + 4 && AllDigits(w[0].substr(0, dash1))) {
      const std::string_view all = w[0];
      w.erase(w.begin());
      w.insert(w.begin(), {all.substr(0, dash1), all.substr(dash1 + 1, 3), all.substr(dash2 + 1)});
    }
  }
  if (w.size() >= 5 && w[0].size() == 3 && !AllDigits(w[0]) && w[1].size() == 3 && AllDigits(w[2]) &&
      w[2].size() <= 2 && w[3].find(':') != std::string_view::npos && AllDigits(w[4]) && w[4].size() == 4) {
    std::vector<std::string_view> reordered = {w[2], w[1], w[4], w[3]};
    reordered.insert(reordered.end(), w.begin() + 5, w.end());
    w = std::move(reordered);
  }
  if (w.size() >= 4 && AllDigits(w[0]) && w[0].size() <= 2 && w[1].size() == 3 && AllDigits(w[2]) &&
      (w[2].size() == 4 || w[2].size() == 2)) {
    std::string time(w[3]);
    if (time.size() == 4 || time.size() == 7) time = "0" + time;  // h:nn, h:nn:ss
    if (time.size() == 5) time += ":00";
    std::string zone = w.size() >= 5 ? std::string(w[4]) : std::string("GMT");
    if (zone.size() != 3 && zone.size() != 5) zone = "GMT";
    std::string month(w[1]);
    for (std::size_t i = 0; i < month.size(); ++i)
      month[i] = i == 0 ? platform::AsciiToUpper(month[i]) : platform::AsciiToLower(month[i]);
    std::string year(w[2]);
    if (year.size() == 2) year = (year < "50" ? "20" : "19") + year;
    return "Xxx, " + std::string(w[0].size() == 1 ? "0" : "") + std::string(w[0]) + " " + month + " " + year + " " +
           time + " " + zone;
  }
  return std::string(t);
}

std::string UnwrapCdata(std::string_view text) {
  // '<' and '>' are never part of a double-byte character: the text between
  // them goes over in runs.
  std::string copy;
  copy.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t lt = std::min(text.find('<', i), text.size());
    copy.append(text.substr(i, lt - i));
    i = lt;
    if (i == text.size()) break;
    if (text.compare(i, 3, "<![") == 0 && StartsNoCase(text, i + 3, "CDATA[")) {
      const std::size_t from = i + 9;
      const std::size_t end = platform::SjisFind(text.substr(from), "]]>");
      if (end == std::string_view::npos) {  // unclosed: the rest is its content
        copy.append(text.substr(from));
        break;
      }
      copy.append(text.substr(from, end));
      i = from + end + 3;
      continue;
    }
    copy.push_back('<');
    ++i;
  }
  // Tags out.
  std::string out;
  out.reserve(copy.size());
  for (std::size_t i = 0; i < copy.size();) {
    const std::size_t lt = std::min(copy.find('<', i), copy.size());
    out.append(copy, i, lt - i);
    if (lt == copy.size()) break;
    const std::size_t gt = copy.find('>', lt);
    if (gt == std::string::npos) {
      out.append(copy, lt, std::string::npos);
      break;
    }
    i = gt + 1;
  }
  return out;
}

bool MakeRssText() {
  AppState& a = App();
  const std::string item1 = FindAnsiStrItem(a.rssOption, '\t', 1);
  const std::string item2 = FindAnsiStrItem(a.rssOption, '\t', 2);
  const std::string item3 = FindAnsiStrItem(a.rssOption, '\t', 3);
  const TDateTime now = platform::Now();
  const TDateTime since = ParseDateText(RunInstallDate(a.rssInstallDate));
  TDateTime newest = since;
  TDateTime cutoff = 0;
  if (!item3.empty()) {
    cutoff = now - HoursToDays(LogOptionHours(item3));
  }

  std::string text = a.editStrList.Text();
  const std::string charset = FeedCharset(text);
  ShowStatus(J("漢字変換中1・・・・"));
  text = DecodeCharRefs(AposAsNumber(FeedInShiftJis(text, charset)), charset);
  // One long line: every line break out (a lone CR too, so no field breaks).
  std::string feed;
  feed.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t eol = std::min(text.find_first_of("\r\n", i), text.size());
    feed.append(text, i, eol - i);
    i = eol + 1;
  }
  if (const std::size_t nul = feed.find('\0'); nul != std::string::npos) feed.resize(nul);

  enum Field { kTitle, kLink, kDescription, kCreator, kSubject, kDate, kFields };
  struct Element {
    const char* name;
    Field field;
  };
  static const Element kElements[] = {{"title", kTitle},     {"link", kLink},       {"description", kDescription},
                                      {"dc:creator", kCreator}, {"dc:subject", kSubject}, {"dc:date", kDate},
                                      {"pubDate", kDate}};
  std::string fields[kFields];
  TDateTime dateValue = 0;
  bool dateReadable = false;
  std::vector<std::string> blocks;
  platform::TextPositions emitted;  // the titles given so far, by their place in blocks
  const std::string rule = [] {
    std::string r;
    for (int i = 0; i < 21; ++i) r += J("━");
    return r;
  }();
  const std::string& mark = J("■");

  const std::string_view s(feed);
  std::size_t pos = 0;
  while ((pos = s.find('<', pos)) != std::string_view::npos) {
    // Comments and CDATA sections between the elements read are passed
    // over: an item commented out is no item, and the markup of an article
    // held in an element not read ("<link rel=...>" in content:encoded) is
    // not the feed's. One left open is read on as before.
    if (s.compare(pos, 4, "<!--") == 0) {
      const std::size_t end = s.find("-->", pos + 4);
      pos = end == std::string_view::npos ? pos + 1 : end + 3;
      continue;
    }
    if (s.compare(pos, 3, "<![") == 0 && StartsNoCase(s, pos + 3, "CDATA[")) {
      const std::size_t end = platform::SjisFind(s.substr(pos + 9), "]]>");
      pos = end == std::string_view::npos ? pos + 1 : pos + 9 + end + 3;
      continue;
    }
    // An item opener empties the fields.
    if (StartsNoCase(s, pos + 1, "item") && pos + 5 < s.size() &&
        (s[pos + 5] == '>' || s[pos + 5] == ' ' || s[pos + 5] == '\t' || s[pos + 5] == '/')) {
      for (std::string& f : fields) f.clear();
      dateReadable = false;
      pos += 5;
      continue;
    }
    if (const std::size_t endTag = EndTagLength(s, pos, "item"); endTag != 0) {
      pos += endTag;
      bool isNew = true;
      if (dateReadable) {
        if (item1 == "1")
          isNew = WholeSeconds(dateValue) >= WholeSeconds(since);
        else if (item2 == "1")
          isNew = WholeSeconds(dateValue) >= WholeSeconds(cutoff);
      }
      TestLogStr("tempStr1", fields[kTitle]);
      TestLogStr("tempStr2", fields[kLink]);
      TestLogStr("tempStr3", fields[kDescription]);
      TestLogStr("tempStr4", fields[kCreator]);
      TestLogStr("tempStr41", fields[kSubject]);
      TestLogStr("tempStr5", fields[kDate]);
      if (!isNew) continue;
      if (const std::string& title = fields[kTitle]; !title.empty()) {
        if (emitted.Find(title, [&](std::size_t i) { return blocks[i] == title; })) continue;
        emitted.Add(title, blocks.size() + 1);  // behind its rule
      }
      blocks.push_back(rule);
      for (const std::string& f : fields)
        if (!f.empty()) blocks.push_back(f);
      continue;
    }
    const Element* element = nullptr;
    for (const Element& e : kElements)
      if (StartsNoCase(s, pos + 1, e.name)) {
        element = &e;
        break;
      }
    if (!element) {
      ++pos;
      continue;
    }
    const std::size_t gt = s.find('>', pos + 1 + std::strlen(element->name));
    if (gt == std::string_view::npos) break;  // an opener without ">" ends the scan
    std::string& field = fields[element->field];
    if (s[gt - 1] == '/') {
      field.clear();
      if (element->field == kDate) dateReadable = false;
      pos = gt + 1;
      continue;
    }
    const std::size_t closingSize = std::strlen(element->name) + 3;  // "</" name ">"
    const std::size_t contentBegin = gt + 1;
    std::size_t endTag = 0;
    std::size_t contentEnd = FindEndTag(s, contentBegin, element->name, endTag);
    if (contentEnd == std::string_view::npos) {
      contentEnd = s.size() >= closingSize && s.size() - closingSize > contentBegin ? s.size() - closingSize
                                                                                    : contentBegin;
      pos = s.size();
    } else {
      pos = contentEnd + endTag;
    }
    const std::string_view content = s.substr(contentBegin, contentEnd - contentBegin);
    if (element->field == kTitle) {
      field = mark + UnwrapCdata(content);
    } else if (element->field == kDate) {
      dateReadable = false;
      field.clear();
      const std::string_view raw = Trim(content);
      if (raw.empty()) continue;
      TDateTime value = ParseDateText(NormalizeFeedDate(raw));
      if (value == 0) value = ParseDateText(raw);
      if (value == 0) {
        field = std::string(raw);  // unreadable: shown as the feed writes it, counts as no date
        continue;
      }
      dateReadable = true;
      dateValue = value;
      if (WholeSeconds(value) > WholeSeconds(newest) && MayRaiseInstallDate(value, now)) newest = value;
      field = platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", value);
    } else {
      field = UnwrapCdata(content);
    }
  }
  a.editStrList = platform::StringList(std::move(blocks));
  // Of a feed cut off, the items after the cut are not known: moving the
  // install date past the items shown would pass them by for good once the
  // feed comes whole. It stays where the run began, as for a feed whose
  // document is not made.
  const bool whole = RootClosed(s);
  if (whole)
    StoreInstallDate(a.rssInstallDate, newest);
  else
    KeepInstallDateForRetry(a.rssInstallDate, RunInstallDate(a.rssInstallDate));
  return whole;
}
