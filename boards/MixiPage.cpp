/*
 * Turns a saved mixi or BusinessSpace page into message records in App().BBSLogList. ParsePages
 * loads the page as lines and picks the page kind by matching the address against the site roots.
 * It then walks the lines, collecting number, title, name, date and address in one Fields set from
 * the marker lines it meets. When a body line comes, it writes a record from that set and clears
 * it. The Get* helpers each cut one field out of a single marker line.
 */
#include "boards/MixiPage.h"

#include "boards/Messages.h"
#include "boards/PageText.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "core/Status.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

using boards_page::CutUpTo;
using boards_page::OneLine;
using boards_page::StartsWith;
using boards_page::ToPlain;

namespace {

// The largest number of bytes after a marker that is searched for the closing text.
constexpr std::size_t kWindow = 9999;

// The text after marker up to close, searched within the window after it.
std::string_view After(std::string_view line, std::string_view marker, std::string_view close) {
  // The marker is looked for on character boundaries; when it is absent, the field comes out
  // empty.
  const std::size_t at = platform::SjisFind(line, marker);
  if (at == std::string_view::npos) return {};
  return CutUpTo(line, at + marker.size(), close, kWindow);
}

}  // namespace

std::string GetMixiTitle(std::string_view line) { return OneLine(ToPlain(After(line, "<SPAN class=title>", "</SPAN>"))); }

std::string GetMixiDate(std::string_view line) {
  // When both date classes are on the line, the plain date class wins.
  const std::string_view marker = platform::SjisFind(line, "<SPAN class=date>") != std::string_view::npos
                                      ? "<SPAN class=date>"
                                      : "<SPAN class=commentTitleDate>";
  return OneLine(ToPlain(After(line, marker, "</SPAN>")));
}

std::string GetMixiCommentNo(std::string_view line) {
  const std::string_view marker = "<SPAN class=senderId>";
  const std::size_t at = platform::SjisFind(line, marker);
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + marker.size();
  // Whether the field ends at the delete area or at the next "</SPAN>" is decided only within this
  // same kWindow stretch after the sender marker.
  const std::string_view tail = line.substr(from, kWindow);
  const std::string_view cut = platform::SjisFind(tail, "<SPAN class=deleteTextArea>") != std::string_view::npos
                                   ? CutUpTo(line, from, "<SPAN class=deleteTextArea>", kWindow)
                                   : CutUpTo(line, from, "</SPAN>", kWindow);
  return OneLine(ToPlain(cut));
}

std::string GetMixiCommentName(std::string_view line) {
  const std::string text = ToPlain(line);
  // Example: a plain text of 25 bytes keeps its first 5 bytes, cut back to a character boundary. A
  // plain text of 20 bytes or fewer gives an empty name.
  return OneLine(text.size() <= 20 ? std::string_view() : platform::SjisHead(text, text.size() - 20));
}

namespace {

struct Fields {
  std::string no, title, name, date, url;
};

enum class Site { Mixi, BusinessSpace };

// Returns false only when there is no file. An address that matches no kind leaves the list
// holding just what StartBbsLog wrote.
bool ParsePages(Site site, const std::string& path, const std::string& webTitle, const std::string& url) {
  if (!platform::IsRegularFile(path)) return false;
  boards_page::ClearMainView();
  TestLogStr("ReadFileName", platform::Utf8ToSjis(path));
  TestLogStr("webTitle", webTitle);
  TestLogStr("URL20070715", url);
  platform::StringList lines;
  lines.LoadFromFile(path);
  // The pages come through the hidden browser, which writes its tags in
  // small letters with every value quoted.
  for (std::string& line : lines) line = boards_page::InSiteSpelling(line);
  platform::StringList& list = App().BBSLogList;
  StartBbsLog(list, webTitle);

  const bool mixi = site == Site::Mixi;
  // A BusinessSpace address counts when it starts with either of its two roots.
  const std::vector<std::string> roots =
      mixi ? std::vector<std::string>{mixiRootUrl()}
           : std::vector<std::string>{businessSpaceRootUrl(), businessSpaceSecureRootUrl()};
  auto isKind = [&](const char* page) {
    for (const std::string& root : roots)
      if (StartsWith(url, root + page)) return true;
    return false;
  };
  enum { kNone, kTopic, kDiary } kind = kNone;
  if (isKind("view_bbs") || isKind("view_event"))
    kind = kTopic;
  else if (isKind("view_diary.pl"))
    kind = kDiary;

  Fields f;
  int count = 0;
  // Only mixi records carry the page address in Url=; BusinessSpace records get an empty one.
  const std::string postUrl = mixi ? url : std::string();
  const std::string& top = J("【TOP】");
  // A body that holds nothing but line breaks is empty: nothing is written
  // and the fields stay.
  auto write = [&](const std::string& bodyText) {
    if (OneLine(bodyText).empty()) return;
    AppendBbsRecord(list,
                    {{"No=", f.no}, {"PNo=", ""}, {"Title=", f.title}, {"Ref=", ""}, {"Name=", f.name},
                     {"Date=", f.date}, {"Url=", f.url}},
                    std::string_view(bodyText));
    // Clearing the set after each record keeps one message's fields from carrying into the next.
    f = Fields();
    ++count;
  };
  // Comment records have no title line, so the poster's name moves into Title= and Name= is left
  // empty.
  auto nameAsTitle = [&] {
    if (f.title.empty()) {
      f.title = f.name;
      f.name.clear();
    }
  };
  // Reads past the last line give "", so a marker on one of the last lines yields empty fields
  // instead of failing.
  auto lineAt = [&](std::size_t i) -> std::string_view { return i < lines.Count() ? std::string_view(lines[i]) : ""; };
  auto stripped = [](std::string_view s) { return RemoveSpacesIfPadded(StripAllTags(s)); };

  if (kind == kTopic) {
    // The index is advanced by hand because the body branch moves it to the body line.
    for (std::size_t i = 0; i < lines.Count();) {
      const std::string_view line(lines[i]);
      if (StartsWith(line, "<DT class=\"bbsTitle clearfix\">")) {
        f.date = GetMixiDate(line);
        f.title = top + GetMixiTitle(line);
        f.no = "0";
        f.url = postUrl;
      } else if (StartsWith(line, "<DT class=\"commentDate clearfix\">")) {
        f.date = GetMixiDate(line);
        f.no = RemoveSpacesIfPadded(GetMixiCommentNo(line));
      } else if (StartsWith(line, "<DT><A href=\"show_friend.pl")) {
        f.name = OneLine(StripAllTags(line));
        nameAsTitle();
        // The body: mixi passes over lines shorter than 5 bytes; BusinessSpace
        // takes the next line whatever it holds.
        std::size_t b = i + 1;
        if (mixi)
          while (b < lines.Count() && lines[b].size() < 5) ++b;
        // When no body line is left, the scan ends and the fields gathered for that message are
        // never written.
        if (b >= lines.Count()) break;
        write(ToPlain(RemoveWbrTags(lines[b])));
        // The body line is itself checked against the markers on the next pass. Only after that
        // does ++i move past it.
        i = b;  // the scan goes on with the body line itself
        continue;
      }
      ++i;
    }
  } else if (kind == kDiary) {
    // Comments are numbered 1, 2, 3… in page order, while the diary entry itself is number 0.
    int comment = 1;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
      const std::string_view line(lines[i]);
      if (StartsWith(line, "<DL class=clearfix>") ||
          (mixi && StartsWith(line, "<DIV class=listDiaryTitle>"))) {
        const std::size_t first = StartsWith(line, "<DL class=clearfix>") ? i + 1 : i + 2;
        f.title = top + OneLine(stripped(lineAt(first)));
        f.date = OneLine(stripped(lineAt(first + 1)));
        f.no = "0";
        f.url = postUrl;
      } else if (StartsWith(line, "<DT class=\"commentTitle clearfix\">")) {
        f.date = GetMixiDate(line);
        f.no = std::to_string(comment++);
        f.name = GetMixiCommentName(line);
        nameAsTitle();
        // A comment's body is the line right after its title line.
        write(ToPlain(lineAt(i + 1)));
      } else if (StartsWith(line, "<DIV id=diary_body")) {
        nameAsTitle();
        write(ToPlain(line));
      }
    }
  }
  boards_page::SaveDebugList(webTitle);
  TestLogInt("mesCount1", count);
  return true;
}

}  // namespace

bool ParseMixiPages(const std::string& path, const std::string& webTitle, const std::string& url) {
  return ParsePages(Site::Mixi, path, webTitle, url);
}

bool ParseBusinessSpacePages(const std::string& path, const std::string& webTitle, const std::string& url) {
  return ParsePages(Site::BusinessSpace, path, webTitle, url);
}
