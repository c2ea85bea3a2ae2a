/*
 * Reads a title's cut and delete markers and applies them to App().editStrList.
 * ReadWebRangeMarkers takes them from the title's tab-separated record in App().SeikeiList, with
 * one set of fields for which 1 and another for which 2. CutOutWebText keeps the framed piece of
 * each "$$END$$" block through CutOutText, and DeleteWebRanges drops each start-to-end range
 * through DeleteRanges. Both show their passing status before looking at the markers.
 */
#include "patrol/WebRanges.h"

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "platform/Codec.h"
#include "platform/Sjis.h"

namespace {

constexpr std::string_view kBlockMark = "$$END$$";
constexpr std::size_t npos = std::string_view::npos;

// The piece of one block that the cut markers frame.
std::string_view CutOutBlock(std::string_view block, const WebRangeMarkers& m) {
  // With no cut start found, the piece begins at the block's start. For example, "abXcdYef" with
  // markers "X" and "Y", neither included, gives s=3 and an end of 5, so the piece is "cd".
  std::size_t s = 0;
  const std::size_t q = platform::SjisFind(block, m.cutStart);
  if (q != npos) s = m.includeStart ? q : q + m.cutStart.size();
  if (!m.cutEnd.empty() && m.cutEnd == m.cutStart && m.includeStart && m.includeEnd) {
    // The rest of the line at s, its line break included.
    const std::size_t br = block.find("\r\n", s);
    return block.substr(s, br == npos ? npos : br + 2 - s);
  }
  const std::size_t q2 = platform::SjisFind(block, m.cutEnd);
  if (q2 == npos) return block.substr(s);
  const std::size_t end = m.includeEnd ? q2 + m.cutEnd.size() : q2;  // one past the piece
  // An end marker found at or before s gives an empty piece.
  return end <= s ? std::string_view() : block.substr(s, end - s);
}

}  // namespace

WebRangeMarkers ReadWebRangeMarkers(int which, int titleIndex) {
  WebRangeMarkers m;
  const platform::StringList& titles = App().SeikeiList;
  // Any other which, or a row outside the list, returns empty markers, so both steps only show
  // their status.
  if ((which != 1 && which != 2) || titleIndex < 0 || static_cast<std::size_t>(titleIndex) >= titles.Count())
    return m;
  const std::string& record = titles[static_cast<std::size_t>(titleIndex)];
  auto field = [&](int n) { return FindAnsiStrItem(record, '\t', n); };
  const bool main = which == 1;
  m.cutStart = field(main ? 9 : 34);
  m.cutEnd = field(main ? 10 : 36);
  m.includeStart = field(main ? 11 : 33) == "1";
  m.includeEnd = field(main ? 12 : 35) == "1";
  m.deleteStart = field(main ? 15 : 37);
  m.deleteEnd = field(main ? 16 : 38);
  return m;
}

std::string CutOutText(std::string_view text, const WebRangeMarkers& m) {
  if (m.cutStart.empty() && m.cutEnd.empty()) return std::string(text);
  std::string out;
  // The extra 2 is room for the CR LF that follows the one block of a text without marks.
  out.reserve(text.size() + 2);
  auto add = [&](std::string_view block) {
    out.append(CutOutBlock(block, m));
    out.append("\r\n");
  };
  std::size_t mark = platform::SjisFind(text, kBlockMark);
  if (mark == npos) {
    add(text);
    return out;
  }
  // The search restarts at the front of what is left, so each block is the text up to the next
  // mark.
  for (; mark != npos; mark = platform::SjisFind(text, kBlockMark)) {
    add(text.substr(0, mark));
    text.remove_prefix(mark + kBlockMark.size());
  }
  return out;  // the text after the last mark is dropped
}

std::string DeleteRanges(std::string_view text, std::string_view start, std::string_view end) {
  if (start.empty() || end.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::string_view rest = text;
  for (;;) {
    const std::size_t p = platform::SjisFind(rest, start);
    if (p == npos) break;
    out.append(rest.substr(0, p));
    rest.remove_prefix(p + start.size());
    const std::size_t q = platform::SjisFind(rest, end);
    // A start marker with no end marker after it loses only itself. For example, "a[b]c[d" with
    // "[" and "]" gives "acd".
    if (q == npos) break;
    rest.remove_prefix(q + end.size());
  }
  out.append(rest);
  return out;
}

void CutOutWebText(int which, int titleIndex) { CutOutWebText(ReadWebRangeMarkers(which, titleIndex)); }

void DeleteWebRanges(int which, int titleIndex) { DeleteWebRanges(ReadWebRangeMarkers(which, titleIndex)); }

// Both steps come for every link page of a title, their texts soon
// replaced by the next ones: each is looked up once, and the status bar
// shows what is current when it is painted.
void CutOutWebText(const WebRangeMarkers& m) {
  static const std::string& kCutting = J("WEB切り出し中・・・・");
  ShowPassingStatus(kCutting);
  if (m.cutStart.empty() && m.cutEnd.empty()) return;
  platform::StringList& list = App().editStrList;
  std::string joined;
  list.TakeText(CutOutText(list.TextIn(joined), m));
}

void DeleteWebRanges(const WebRangeMarkers& m) {
  static const std::string& kDeleting = J("WEB削除中・・・・");
  ShowPassingStatus(kDeleting);
  if (m.deleteStart.empty() || m.deleteEnd.empty()) return;
  platform::StringList& list = App().editStrList;
  std::string joined;
  list.TakeText(DeleteRanges(list.TextIn(joined), m.deleteStart, m.deleteEnd));
}
