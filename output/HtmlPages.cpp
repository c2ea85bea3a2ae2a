/*
 * Builds the Shift_JIS HTML copies of the documents and the list page that links them. Every text
 * line passes through AppendLinkified. It finds the http and https addresses and hands the text
 * between them to AppendMailLinks, so all escaping goes through AppendEscaped. HtmlDocumentPage
 * splits the text into sections with ParseQuarnIndex and joins them by numbered anchors from "0"
 * to n. HtmlDocListPage puts the list in blocks of ten with their own numbered anchors. The two
 * Write functions build a whole page first and then write it in one call.
 */
#include "output/HtmlPages.h"

#include <algorithm>
#include <cerrno>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "docbuild/DocumentList.h"
#include "docbuild/Hotsync.h"
#include "docbuild/InstallPipeline.h"
#include "docbuild/QuarnIndex.h"
#include "platform/Codec.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/Http.h"
#include "platform/Sjis.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t npos = std::string_view::npos;

// A byte walk is safe here: trail bytes of double-byte characters are 0x40 or
// above and never one of the escaped characters.
void AppendEscaped(std::string& out, std::string_view s, bool attribute) {
  const char* special = attribute ? "&<>\"" : "&<>";
  for (;;) {
    const std::size_t p = s.find_first_of(special);
    // When p is npos, the substring is the whole remainder, so the last piece is appended before
    // the return.
    out.append(s.substr(0, p));
    if (p == std::string_view::npos) return;
    switch (s[p]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += "&quot;";
    }
    // Skips the escaped byte. For example, "a<b" appends "a" and "&lt;" on this round and "b" on
    // the next.
    s.remove_prefix(p + 1);
  }
}

// Bytes that end a web address: any byte of a double-byte or non-ASCII
// character, blanks, line ends, markup and brackets. TAB is none.
bool WebStop(unsigned char c) {
  return c >= 0x80 || c == ' ' || c == '\n' || c == '\r' || c == '<' || c == '>' || c == '(' || c == ')' ||
         c == '"';
}
bool MailStop(unsigned char c) { return WebStop(c) || c == ':' || c == '\t' || c == '[' || c == ']'; }

// Web links pass an empty scheme, so their href is the address itself. Both copies of the address
// are escaped, the href also for the double quote.
void AppendLink(std::string& out, std::string_view scheme, std::string_view address) {
  out += "<A href=\"";
  out += scheme;
  AppendEscaped(out, address, true);
  out += "\">";
  AppendEscaped(out, address, false);
  out += "</A>";
}

// The text between web links with its mail addresses linked. Once a "@"
// without a "." behind it is met, no further address of the line is linked.
void AppendMailLinks(std::string& out, std::string_view text, bool& mailOff) {
  while (!mailOff) {
    // A character search is used because the byte of "@" can also be a trail byte.
    const std::size_t at = platform::SjisFind(text, "@");
    if (at == npos) break;
    std::size_t end = at + 1;
    bool dot = false;
    while (end < text.size() && !MailStop(static_cast<unsigned char>(text[end]))) dot |= text[end++] == '.';
    if (!dot) {
      // mailOff belongs to the caller's line, so the text after later web links is not searched
      // for mail either.
      mailOff = true;
      break;
    }
    // The address begins after the last stop character before the "@",
    // found walking forward so that no double-byte character is cut.
    std::size_t start = 0;
    platform::ForEachSjisChar(text.substr(0, at), [&](std::size_t pos, std::size_t len) {
      if (len == 2 || MailStop(static_cast<unsigned char>(text[pos]))) start = pos + len;
    });
    AppendEscaped(out, text.substr(0, start), false);
    AppendLink(out, "mailto:", text.substr(start, end - start));
    // The loop goes on after the address and looks for the next "@".
    text = text.substr(end);
  }
  AppendEscaped(out, text, false);
}

void Line(std::string& out, std::string_view a) {
  out += a;
  out += kCrLf;
}

void AppendHead(std::string& out, std::string_view title) {
  Line(out, "<HTML><HEAD>");
  Line(out, "<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">");
  Line(out, "<META name=\"GENERATOR\" content=\"Folivant\">");
  Line(out, "<META http-equiv=\"Content-Style-Type\" content=\"text/css\">");
  out += "<TITLE>";
  AppendEscaped(out, title, false);
  Line(out, "</TITLE></HEAD>");
  Line(out, "<BODY>");
}

std::string Num(int n) { return std::to_string(n); }

// Markup with Japanese link texts, as the page's CP932 bytes.
const std::string& S(const char* utf8) { return J(utf8); }

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DropHtmlExtension(const std::string& name) {
  return platform::EndsWithNoCase(name, ".html") ? name.substr(0, name.size() - 5) : name;
}

}  // namespace

std::string HtmlText(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size());
  AppendEscaped(out, sjis, false);
  return out;
}

std::string HtmlAttribute(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size());
  AppendEscaped(out, sjis, true);
  return out;
}

std::string HrefFromName(std::string_view name) { return platform::PercentEncode(name, "/"); }

std::string NameText(std::string_view diskName) {
  std::string s = platform::Utf8ToSjis(diskName);
  // Bytes below 0x20 and 0x7F are never trail bytes.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return s;
}

static void AppendLinkified(std::string& out, std::string_view line) {
  bool mailOff = false;
  // Most lines hold no address at all.
  if (line.find("://") == npos && line.find('@') == npos) {
    AppendEscaped(out, line, false);
    out += "<BR>";
    return;
  }
  // Positions of the next "http://" and "https://" at or after cur; each is
  // searched again only once the scan has passed it.
  std::size_t cur = 0, http = 0, https = 0;
  bool httpValid = false, httpsValid = false;
  // A position is searched again only when it was never found or the scan has passed it. Once a
  // search gives npos, it stays npos for the rest of the line.
  auto next = [&](std::size_t& pos, bool& valid, std::string_view scheme) {
    if (valid && (pos == npos || pos >= cur)) return;
    const std::size_t f = platform::SjisFind(line.substr(cur), scheme);
    pos = f == npos ? npos : cur + f;
    valid = true;
  };
  for (;;) {
    next(http, httpValid, "http://");
    next(https, httpsValid, "https://");
    const std::size_t h = std::min(http, https);
    if (h == npos) break;
    std::size_t end = h;
    while (end < line.size() && !WebStop(static_cast<unsigned char>(line[end]))) ++end;
    AppendMailLinks(out, line.substr(cur, h - cur), mailOff);
    AppendLink(out, "", line.substr(h, end - h));
    // The web address is consumed, and mail addresses are linked only in the text between web
    // links.
    cur = end;
  }
  AppendMailLinks(out, line.substr(cur), mailOff);
  out += "<BR>";
}

std::string LinkifyHtml(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 32);
  AppendLinkified(out, line);
  return out;
}

std::string HtmlDocumentPage(const platform::StringList& text, std::string_view title, std::string_view listAnchor) {
  std::size_t size = 0;
  // Eight bytes per line leave room for "<BR>" and CR LF.
  for (const std::string& l : text) size += l.size() + 8;
  std::string out;
  // Links repeat their address; room for that spares a copy of the whole page.
  out.reserve(size * 2 + 4096);
  AppendHead(out, title);
  Line(out, "<A name=\"0\"></A>");
  // Points at the anchor that the list page gives this document.
  const std::string listHref = "./" + std::string(kHtmlDocListName) + "#" + HrefFromName(listAnchor);
  const std::string listLink = "<A href=\"" + listHref + "\">" + S("●文書一覧</A><BR>");
  const std::string docLink = "<A href=\"" + listHref + "\">" + S("文書</A>");

  const std::vector<QuarnIndexEntry> entries = ParseQuarnIndex(text, QuarnHeadings::Whole);
  const int lineCount = static_cast<int>(text.Count());
  auto body = [&](int from, int to) {  // text lines from..to, 1-based, inclusive
    for (int i = from; i <= to; ++i) {
      AppendLinkified(out, text[i - 1]);
      out += kCrLf;
    }
  };

  // A text with no headings gets no contents and goes out as one run between two list links.
  if (entries.empty()) {
    Line(out, listLink);
    body(1, lineCount);
    Line(out, listLink);
    Line(out, "</BODY></HTML>");
    return out;
  }

  const int n = static_cast<int>(entries.size());
  TestLogInt("QuarnIndexCount", n);
  Line(out, listLink);
  for (int i = 1; i <= n; ++i) {
    out += "<A href=\"#" + Num(i) + "\">" + S("■");
    AppendEscaped(out, entries[i - 1].caption, false);
    Line(out, "</A><BR>");
  }
  Line(out, "<BR>");
  const std::string toc = S("<A href=\"#0\">目次</A>");
  for (int k = 1; k <= n; ++k) {
    Line(out, "<A name=\"" + Num(k) + "\"></A>");
    const std::string before = k > 1 ? Num(k - 1) : "0";
    const std::string back = " | <A href=\"#" + before + "\">" + S("前</A><BR>");
    // With a single section, both branches before the last are skipped. It gets the last form: no
    // "次" link, and "前" goes to "#0", the top of the page.
    if (k == 1 && n >= 2)
      Line(out, "<A href=\"#2\">" + S("次</A> | <A href=\"#1\">↓</A> | ") + toc + " | " + docLink + "<BR>");
    else if (k < n)
      Line(out, "<A href=\"#" + Num(k + 1) + "\">" + S("次</A> | <A href=\"#") + Num(k) + "\">" + S("↓</A> | ") +
                    toc + " | " + docLink + back);
    else
      Line(out, "<A href=\"#" + Num(n) + "\">" + S("↓</A> | ") + toc + " | " + docLink + back);
    // The lines of section k, 1-based and inclusive.
    const auto [from, to] = QuarnSectionLines(entries, k, lineCount);
    body(from, to);
    // Only the last section repeats its navigation after its text, with "↑" back to its own
    // anchor.
    if (k == n) Line(out, "<A href=\"#" + Num(n) + "\">" + S("↑</A> | ") + toc + " | " + docLink + back);
    Line(out, "<HR>");
  }
  Line(out, "</BODY></HTML>");
  return out;
}

void WriteHtmlDocument(const std::string& txtPath, const std::string& htmlPath, const std::string& title) {
  TestLogStr("WriteHtmlDocument", platform::Utf8ToSjis(htmlPath));
  platform::StringList text;
  // Cleared so that the errno read on failure comes from the load or the write, not from an
  // earlier call.
  errno = 0;
  bool ok = text.LoadFromFile(txtPath);
  if (ok) {
    // For example, "/out/Doc.html" gives the anchor "Doc". The case of the extension does not
    // matter.
    const std::string anchor = DropHtmlExtension(FileNameOf(htmlPath));
    ok = platform::WriteFileAtomic(htmlPath, HtmlDocumentPage(text, title, anchor));
  }
  if (!ok) {
    const int err = errno;
    // Named as its folder is kept: a folder a Mac named with its voiced kana
    // composed.
    const std::string failed = platform::DiskPathToSjis(htmlPath) + J("を書き込めませんでした。");
    ShowStatus(failed);
    WriteErrLog(failed, ErrnoReason(err), platform::DiskPathToSjis(htmlPath));
  }
}

std::string HtmlDocListPage(const std::vector<std::string>& htmlFiles, TDateTime now) {
  // B is the count of whole blocks of ten, taken over all the names given. For example, 25 names
  // give B = 2, and "最後" links "#2".
  const int B = static_cast<int>(htmlFiles.size()) / 10;
  std::string out;
  out.reserve(htmlFiles.size() * 160 + 1024);
  AppendHead(out, "Folivant-index");
  Line(out, "<P align=\"center\"><B>");
  Line(out, S("文書一覧</B>("));
  Line(out, platform::FormatDateTime("yyyy/mm/dd hh:nn", now));
  Line(out, ")</P>");
  Line(out, "<A name=\"0\"></A>");
  Line(out, "<A href=\"#1\">" + S("次</A> | <A href=\"#") + Num(B) + "\">" + S("最後</A><BR>"));
  int left = 10, block = 0;
  for (const std::string& e : htmlFiles) {
    // The list page never lists itself.
    if (e == kHtmlDocListName) continue;
    // Names of five bytes or more lose their last five bytes, taken to be ".html".
    const std::string base = NameText(e.size() >= 5 ? std::string_view(e).substr(0, e.size() - 5) : e);
    Line(out, "<A name=\"" + HtmlAttribute(base) + "\"></A>");
    out += "<A href=\"./" + HrefFromName(e) + "\">" + S("●");
    AppendEscaped(out, base, false);
    Line(out, "</A><BR>");
    // After every tenth entry listed comes an anchor numbered by its block. It is followed by
    // links to the next block, the one before, the top and "#B".
    if (--left == 0) {
      ++block;
      left = 10;
      Line(out, "<A name=\"" + Num(block) + "\"></A>");
      Line(out, "<BR><A href=\"#" + Num(block + 1) + "\">" + S("次</A> | <A href=\"#") + Num(block - 1) + "\">" +
                    S("前</A> | <A href=\"#0\">最初</A> | <A href=\"#") + Num(B) + "\">" + S("最後</A><BR>"));
    }
  }
  // The closing link goes back to block B - 1.
  Line(out, "<BR><A href=\"#" + Num(B - 1) + "\">" + S("前</A> | <A href=\"#0\">最初</A><BR>"));
  Line(out, "</BODY></HTML>");
  return out;
}

void WriteHtmlDocList() {
  // HTML pages are switched on only when item 5 is exactly "1".
  if (FileCopyItem(5) != "1") return;
  std::string folder = FileCopyFolder(6);
  // The work folder's "TEMP" is used only when item 6 is empty or does not exist. If TEMP is
  // missing too, nothing is written or rescanned.
  if (folder.empty() || !platform::DirectoryExists(folder)) {
    folder = platform::JoinPath(workDir, "TEMP");
    if (!platform::DirectoryExists(folder)) return;
  }
  const std::string path = platform::JoinPath(folder, kHtmlDocListName);
  if (!platform::WriteFileAtomic(path, HtmlDocListPage(App().htmlFileList.Lines(), platform::Now())))
    TestLogStr("WriteHtmlDocList", platform::Utf8ToSjis(path) + J("を書き込めませんでした。"));
  // The rescan runs whether or not the write succeeded.
  ScanHtmlOutputs();
}
