#include "boards/NiftyForumPages.h"

#include <array>
#include <optional>

#include "boards/BoardKinds.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "core/Status.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "platform/Http.h"
#include "platform/Nkf.h"
#include "platform/Sjis.h"
#include "titles/MailAccounts.h"
#include "titles/TitleRecord.h"

namespace {

bool StartsAt(std::string_view text, std::size_t at, std::string_view what) {
  return text.substr(at, what.size()) == what;
}

bool LowerStartsWith(std::string_view line, std::string_view key) {
  return platform::SjisToLowerAscii(platform::SjisHead(line, key.size() + 1)).starts_with(key);
}

void AddRecord(platform::StringList& records, std::string_view title, std::string_view locator) {
  records.Add(DeleteTabCrLf(title));
  records.Add(DeleteTabCrLf(locator));
  records.Add(std::string());
}

// "_" for the member boards, "-" for the open and closed ones; a kind the
// lists do not name (the upper-case codes) takes "_".
std::string_view FreeBoardSeparator(std::string_view line) {
  static constexpr std::array<std::string_view, 11> kDash{
      "open:", "open1:", "open2:", "semiopen:", "semiopen1:", "semiopen2:",
      "close:", "close1:", "close2:", "semiopenf:", "closef:"};
  const std::string lower = platform::SjisToLowerAscii(platform::SjisHead(line, 12));
  for (std::string_view k : kDash)
    if (lower.starts_with(k)) return "-";
  return "_";
}

std::string PlainName(std::string_view html) {
  return DeleteTabCrLf(RemoveLineBreaks(HtmlToPlainText(html, 0, 65, "Shift-JIS")));
}

// The text without its first count bytes, the cut moved forward to the next
// character boundary.
std::string_view DropHead(std::string_view s, std::size_t count) {
  std::size_t at = 0;
  while (at < count && at < s.size()) at += platform::SjisCharLen(s, at);
  return s.substr(std::min(at, s.size()));
}

struct TopMarkers {
  std::string_view blockStart, blockEnd, nameStart, nameEnd, linkStart;
  bool fontName;
};

const TopMarkers* MarkersFor(std::string_view code) {
  static constexpr TopMarkers kUpper{"<!-- BBS BEGIN -->", "<!-- BBS END -->", "<!-- BNAME B -->",
                                     "<!-- BNAME E -->", "<td class=\"jpbasic\">&nbsp;<a href=\"", false};
  static constexpr TopMarkers kTitle{"<td rowspan=\"2\" width=\"50\"", "</table>", "class=\"title\">", "</a>",
                                     "<a href=\"", false};
  static constexpr TopMarkers kSky{"<td rowspan=\"2\" width=\"50\"", "</table>", "class=\"title\"><u>", "</u>",
                                   "<a href=\"", false};
  static constexpr TopMarkers kFont{"<td rowspan=\"2\" width=\"50\"", "</table>", "<font color=", "</font>",
                                    "<a href=\"", true};
  if (code.starts_with("F")) return &kUpper;
  if (code.starts_with("fcar") || code.starts_with("fsharp")) return &kTitle;
  if (code.starts_with("fsky")) return &kSky;
  if (code.starts_with("f")) return &kFont;
  return nullptr;
}

}  // namespace

std::string ParseFreeBoardPage(std::string_view page, std::string_view code, platform::StringList& records) {
  static constexpr std::string_view kStart = "<!--CM_FREEBOARD_START";
  static constexpr std::string_view kEnd = "CM_FREEBOARD_END-->";
  std::string_view section = page;
  const std::size_t start = platform::SjisFind(page, kStart);
  if (start != std::string_view::npos) {
    const std::size_t end = platform::SjisFind(page, kEnd);
    // The lines after the start marker's line and before the end marker's.
    std::size_t from = page.find_first_of("\r\n", start);
    if (end == std::string_view::npos || end < start + kStart.size() || from == std::string_view::npos || from > end)
      section = {};
    else {
      const std::size_t lineStart = page.find_last_of("\r\n", end);
      section = lineStart == std::string_view::npos || lineStart < from ? std::string_view()
                                                                        : page.substr(from, lineStart - from);
    }
  }
  platform::StringList lines;
  lines.SetText(section);
  const std::string forum = platform::SjisToUpperAscii(code);
  // The names are read in the code of the whole page: a short name alone (of
  // half-width kana, say) can look like EUC-JP to the converter's guess.
  const std::string nkfOption = std::string("s") + platform::NkfInputCode(page);
  std::string caption;
  for (const std::string& line : lines) {
    if (IsNiftyBoardKind(line)) {
      const std::size_t cut = line.find_first_of(" \t#");
      const std::string token = line.substr(0, cut);
      std::string name;
      if (cut != std::string::npos)
        for (char c : std::string_view(line).substr(cut))
          if (c != ' ' && c != '\t' && c != '#') name += c;
      platform::SetNkfOption(nkfOption);
      name = platform::NkfConvert(name);
      name = platform::SjisReplaceAll(name, "\x84\xC8", "");
      name = CollapseDoubleSpaces(PlainName(name));
      AddRecord(records, forum + std::string(FreeBoardSeparator(line)) + name, token);
    } else if (LowerStartsWith(line, "caption=")) {
      caption = DeleteTabCrLf(platform::SjisHead(std::string_view(line).substr(8), 500));
    }
  }
  return caption;
}

std::vector<std::pair<std::string, std::string>> ParseForumListPage(std::string_view page) {
  platform::StringList lines;
  lines.SetText(page);
  std::vector<std::pair<std::string, std::string>> forums;
  std::string code, caption;
  for (const std::string& line : lines) {
    if (line.starts_with("[")) {
      const std::size_t close = platform::SjisFind(line, "]", 1);
      code = platform::SjisToUpperAscii(std::string_view(line).substr(1, close == std::string::npos ? std::string::npos
                                                                                                     : close - 1));
    } else if (LowerStartsWith(line, "caption=")) {
      caption = platform::SjisHead(std::string_view(line).substr(8), 999);
    } else if (LowerStartsWith(line, "url=")) {
      // A section without a code names no forum and adds nothing.
      if (!code.empty() && code.find('/') == std::string::npos)
        forums.emplace_back(DeleteTabCrLf(code), DeleteTabCrLf(caption));
      code.clear();
      caption.clear();
    }
  }
  return forums;
}

void ParseForumTopPage(std::string_view page, std::string_view code, platform::StringList& records) {
  const TopMarkers* m = MarkersFor(code);
  if (!m) return;
  // Markers and names never break across lines: CR LF pairs, TABs and lone LFs
  // go (a lone CR stays until the record is built).
  std::string text;
  text.reserve(page.size());
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\r' && i + 1 < page.size() && page[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (page[i] == '\t' || page[i] == '\n') continue;
    text += page[i];
  }
  TestLogStr("len", std::to_string(text.size() + 1));

  const SiteHosts& hosts = Sites();
  const std::string oldHttp = "http://" + hosts.oldBoardHost + "/";
  const std::string boardHttp = "http://" + hosts.boardHost + "/";
  const std::string boardHttps = "https://" + hosts.boardHost + "/";
  std::vector<std::string> names, links;
  std::size_t pos = 0;
  while (true) {
    const std::size_t block = platform::SjisFind(text, m->blockStart, pos);
    if (block == std::string::npos) break;
    names.emplace_back();
    links.emplace_back();
    std::size_t i = block + m->blockStart.size();
    bool offHost = false;
    while (i < text.size() && !StartsAt(text, i, m->blockEnd)) {
      if (StartsAt(text, i, m->linkStart)) {
        const std::size_t from = i + m->linkStart.size();
        const std::size_t to = text.find('"', from);
        // A page cut off inside the link: its address may be cut short too
        // (another board's), so the block takes no link from it.
        if (to == std::string::npos) {
          i = text.size();
          break;
        }
        const std::string_view link = std::string_view(text).substr(from, to - from);
        TestLogStr("AnsiString(ref0)", std::string(link));
        if (!link.starts_with(oldHttp) && !link.starts_with(boardHttp) && !link.starts_with(boardHttps)) {
          // A link elsewhere ends the block; the next block is looked for after it.
          i = from;
          offHost = true;
          break;
        }
        links.back() = PlainName(link);
        i = std::min(to + 1, text.size());
      } else if (names.back().empty() && StartsAt(text, i, m->nameStart)) {
        const std::size_t from = i + m->nameStart.size();
        const std::size_t to = platform::SjisFind(text, m->nameEnd, from);
        // Cut off inside the name: no name, rather than the rest of the page.
        if (to == std::string::npos) {
          i = text.size();
          break;
        }
        std::string name = PlainName(std::string_view(text).substr(from, to - from));
        // The font marker leaves the rest of its tag ("#rrggbb">) before the name.
        if (m->fontName) name = std::string(platform::SjisHead(DropHead(name, 10), 300));
        names.back() = name;
        TestLogStr("tempTitleList->Strings[titleCount-1]", name);
        i = std::min(to + m->nameEnd.size(), text.size());
      } else {
        i += platform::SjisCharLen(text, i);
      }
    }
    pos = offHost ? i : std::min(i + m->blockEnd.size(), text.size());
  }

  const std::string forum = code.starts_with("F") ? std::string(code) : platform::SjisToUpperAscii(code);
  for (std::size_t b = 0; b < names.size(); ++b) {
    if (names[b].empty() || links[b].empty()) continue;
    // "_" for plain http links (and those of the former host), "-" over https.
    const std::string_view separator = links[b].starts_with(boardHttps) ? "-" : "_";
    AddRecord(records, forum + std::string(separator) + CollapseDoubleSpaces(names[b]), links[b]);
  }
}

// ---------------------------------------------------------------------------
// fetches

namespace {

// The page text as the parsers read it (the body with its line breaks made
// CR LF, in Shift_JIS when it names EUC-JP, UTF-8 or ISO-2022-JP: the
// markers are ASCII and the names go into Shift_JIS lists); nothing for a
// failed GET: no connection, a 3xx (never followed), an error status, a body
// over the client's cap.
std::optional<std::string> GetPage(platform::HttpClient& http, const std::string& url) {
  TestLogStr("url", url);
  TestLogStr("debug", "1");
  const platform::HttpResult r = http.Get(url);
  TestLogStr("debug", "2");
  TestLogInt("HTTP1->ResponseCode", r.code);
  if (!r.ok || r.code < 200 || r.code >= 300) {
    TestLogStr(url, J("接続失敗しました"));
    return std::nullopt;
  }
  platform::StringList lines;
  lines.SetText(PageInShiftJis(r.body));
  return lines.Text();
}

}  // namespace

std::string SetUpForumClient(platform::HttpClient& http, const std::string& proxySet) {
  http.SetFollowRedirects(false);
  const ProxyFields proxy = ReadProxySet(proxySet);
  if (proxy.server.empty() || proxy.port.empty()) {
    http.SetProxy({}, 0);
    return {};
  }
  const int port = PortBoxNumber(proxy.port);
  http.SetProxy(proxy.server, port);  // a port outside 1..65535 fails every GET
  return IsPortNumber(port) ? std::string() : J("ﾌﾟﾛｷｼのﾎﾟｰﾄ番号が正しくありません。");
}

std::string ForumCodeInPath(std::string_view code) { return platform::PercentEncode(code); }

std::string ForumTopPageUrl(std::string_view code) {
  if (code.starts_with("F")) return "http://" + Sites().forumTopHost + "/forum/" + ForumCodeInPath(code) + "/top.go";
  if (code.starts_with("f")) return "http://" + Sites().portalHost + "/forum/" + ForumCodeInPath(code) + "/";
  return {};
}

int FetchFreeBoardPage(platform::HttpClient& http, std::string_view code, platform::StringList& records,
                       const AddForumFn& addForum) {
  const std::string lower = ForumCodeInPath(platform::SjisToLowerAscii(code));
  const SiteHosts& hosts = Sites();
  const std::array<std::string, 3> urls{
      "http://" + hosts.forumHost + "/" + lower + "/cm_freeboard.html",
      "http://" + hosts.forumHost + "/fwebkk/cm_freeboard/" + lower + "/cm_freeboard.html",
      "http://" + hosts.portalHost + "/forum/" + lower + "/cm_freeboard.html"};
  std::string page;
  for (std::size_t attempt = 0; attempt < urls.size(); ++attempt) {
    TestLogInt("ret", static_cast<int>(attempt * 10));
    if (std::optional<std::string> text = GetPage(http, urls[attempt])) {
      page = std::move(*text);
      break;
    }
  }
  if (page.empty()) {
    TestLogInt("ret", 9999);
    return 9999;
  }
  const std::string caption = ParseFreeBoardPage(page, code, records);
  if (!caption.empty() && addForum) addForum(std::string(code), caption);
  TestLogInt("ret", 0);
  return 0;
}

int FetchForumListPage(platform::HttpClient& http, std::vector<std::pair<std::string, std::string>>& forums) {
  const std::optional<std::string> page =
      GetPage(http, "http://" + Sites().forumHost + "/fwebkk/cm_freeboard/cm_freeboard_all.html");
  if (!page || page->empty()) return 9999;
  forums = ParseForumListPage(*page);
  return 0;
}

void FetchForumTopPage(platform::HttpClient& http, const std::string& url, std::string_view code,
                       platform::StringList& records) {
  const std::optional<std::string> page = GetPage(http, url);
  if (page && !page->empty()) ParseForumTopPage(*page, code, records);
}
