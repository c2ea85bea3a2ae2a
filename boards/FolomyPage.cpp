/*
 * Reads a saved folomy topic page line by line into message records in App().BBSLogList. Each line
 * is recognised by its leading tag. Heading lines set the pending record's number, title and url;
 * member and date lines set its name and date; a lead paragraph waits for the body. A body line
 * appends the record and resets the fields, so the fields gathered before a body belong to it.
 * GetFoloParentNo takes the parent number from a "[folo:...]" reference in the body.
 */
#include "boards/FolomyPage.h"

#include <vector>

#include "boards/Messages.h"
#include "boards/PageText.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

using boards_page::BetweenGtAnd;
using boards_page::CutUpTo;
using boards_page::StartsWith;
using boards_page::ToPlain;

std::string GetFoloParentNo(std::string_view text) {
  const std::size_t at = platform::SjisFind(text, "[folo:");
  // With no reference the parent is "0", as for a top-level post.
  if (at == std::string_view::npos) return "0";
  std::string_view ref = text.substr(at);
  const std::size_t close = platform::SjisFind(ref, "]");
  // Only the text up to "]" is searched, so slashes after the reference do not count. For example,
  // "[folo:a/b/c/d/12] x/y" is cut to "[folo:a/b/c/d/12" and yields "12".
  if (close != std::string_view::npos) ref = ref.substr(0, close);
  // Four times the text after the first "/" ('/' is never part of a
  // double-byte character); with fewer than four the answer is "0".
  for (int i = 0; i < 4; ++i) {
    const std::size_t slash = ref.find('/');
    if (slash == std::string_view::npos) return "0";
    // Each pass keeps at most 1000 bytes after the slash.
    ref = platform::SjisHead(ref.substr(slash + 1), 1000);
  }
  return std::string(ref);
}

namespace {

struct Fields {
  std::string no, pno, title, ref, name, date, url, lead;
};

// The line less its last n bytes, cut on a character boundary.
std::string_view WithoutTail(std::string_view line, std::size_t n) {
  // For example, a url ending in "&all=1" loses those 6 bytes, which gives topicUrl.
  return line.size() <= n ? std::string_view() : platform::SjisHead(line, line.size() - n);
}

}  // namespace

bool ParseFolomyPage(const std::string& path, const std::string& webTitle, const std::string& url) {
  // Returning before ClearMainView leaves the view and the list as they were when the file is
  // missing.
  if (!platform::IsRegularFile(path)) return false;
  boards_page::ClearMainView();
  TestLogStr("ReadFileName", platform::Utf8ToSjis(path));
  TestLogStr("webTitle", webTitle);
  TestLogStr("URL", url);
  platform::StringList lines;
  lines.LoadFromFile(path);
  // The pages come through the hidden browser, which writes its tags in
  // small letters with every value quoted.
  for (std::string& line : lines) line = boards_page::InSiteSpelling(line);
  platform::StringList& list = App().BBSLogList;
  StartBbsLog(list, webTitle);

  static const std::string kHead1 = "<DIV class=padding_s><SPAN class=b_b>";
  static const std::string kHead2 = "<DIV class=padding_s><SPAN class=\"c_08 b_b\">";
  static const std::string kPadding = "<DIV class=padding_s>";
  static const std::string kMember =
      "<DIV class=padding_s>&nbsp;<A href=\"./?m=pc&amp;a=page_f_home&amp;target_c_member_id=";
  static const std::string kLead = "<P style=\"PADDING-RIGHT";
  static const std::string kBody1 = "<DIV class=\"padding_s lh_120\">";
  static const std::string kBody2 = "<DIV class=\"padding_s lh_150\">";
  const std::string& kYear = J("年");
  const std::string topicUrl(WithoutTail(url, 6));

  Fields f;
  int count = 0;
  auto topicHeading = [&](std::string_view line) {
    // The last 11 bytes of the heading are dropped before the tags are stripped. Number "0" marks
    // the topic's opening post, linked by topicUrl.
    f.title = boards_page::OneLine(ToPlain(WithoutTail(line, 11)));
    f.no = "0";
    f.url = topicUrl;
  };
  // A comment heading: the number from byte `numberAt` (0-based) up to
  // `numberEnd`, the title in the rest of the line from `skip` bytes after it.
  auto commentHeading = [&](std::string_view line, std::size_t numberAt, std::string_view numberEnd, std::size_t skip) {
    const std::size_t p = line.find(numberEnd);
    // A missing end marker, or one found before numberAt, leaves the number empty; the body is
    // then skipped unless a date rescues it.
    f.no = p == std::string_view::npos || p < numberAt ? "" : std::string(line.substr(numberAt, p - numberAt));
    f.url.clear();
    // When the end marker is missing, the title is searched from skip bytes into the line.
    const std::size_t restAt = (p == std::string_view::npos ? 0 : p) + skip;
    // A start past the end gives an empty rest, which keeps substr from throwing out_of_range.
    const std::string_view rest = restAt > line.size() ? std::string_view() : line.substr(restAt, 9999);
    f.title = std::string(BetweenGtAnd(rest, "</A>"));
  };
  for (const std::string& s : lines) {
    const std::string_view line(s);
    const bool hasLink = line.find("<A href=") != std::string_view::npos;
    // A kHead1 heading with a link is a comment. Its number ends at "</SPAN>", and its title is
    // looked for 8 bytes past that point, 7 bytes for the tag plus one.
    if (StartsWith(line, kHead1)) {
      if (hasLink)
        commentHeading(line, kHead1.size(), "</SPAN>", 7 + 1);
      else
        topicHeading(line);
    } else if (StartsWith(line, kHead2)) {
      // A kHead2 comment numbers up to ":" and takes its title 15 bytes past it.
      if (hasLink)
        commentHeading(line, kHead2.size(), ":", 15);
      else
        topicHeading(line);
    } else if (StartsWith(line, kMember)) {
      const std::string_view upTo = CutUpTo(line, kMember.size(), "</A>");
      const std::size_t gt = upTo.find('>');
      // The name is the link text, found after the first '>' following the member id.
      f.name = std::string(gt == std::string_view::npos ? upTo : upTo.substr(gt + 1));
    } else if (StartsWith(line, kPadding) && platform::SjisFind(line, kYear) == 25 && line.find(':') == 41) {
      f.date = std::string(line.substr(21, 14)) + std::string(line.substr(39, 5));
    } else if (StartsWith(line, kLead)) {
      // The lead paragraph is held and only written as the start of the next body.
      f.lead = ToPlain(line);
    } else if (StartsWith(line, kBody1) || StartsWith(line, kBody2)) {
      platform::StringList body;
      // The lead and the body are joined by CR LF unless the lead is empty or already ends with a
      // line break.
      body.SetText(f.lead + (f.lead.empty() || f.lead.ends_with("\n") ? "" : "\r\n") + ToPlain(line));
      const std::string bodyText = body.Text();
      const std::size_t ref = platform::SjisFind(bodyText, "[folo:");
      // A reference at the very start of the body is not taken as a parent.
      if (ref != std::string::npos && ref > 0) {
        f.pno = GetFoloParentNo(bodyText);
        TestLogStr("bufStrPNo", f.pno);
      }
      // A body with a date but no heading number is the opening post: number 0, the page's title
      // and its full url.
      if (f.no.empty() && !f.date.empty()) {
        f.no = "0";
        f.title = webTitle;
        f.url = url;
      }
      // A body without a number is dropped, and the fields gathered so far carry over to the next
      // body.
      if (f.no.empty()) continue;
      AppendBbsRecord(list,
                      {{"No=", f.no}, {"PNo=", f.pno}, {"Title=", f.title}, {"Ref=", f.ref}, {"Name=", f.name},
                       {"Date=", f.date}, {"Url=", f.url}},
                      body.Lines());
      // Resetting keeps one record's PNo, name or date from leaking into the next.
      f = Fields();
      ++count;
    }
  }
  boards_page::SaveDebugList(webTitle);
  TestLogInt("mesCount1", count);
  return true;
}
