/*
 * Reads @nifty forum pages. ParseNiftyBoardPage scans a saved board page for comment-marker pairs.
 * Each field value found is held until its marker comes again, and each body marker writes one
 * record from the held values. NiftyForumKey and NiftyForumTopUrl build a forum's address from a
 * title name. CollectBoardLinks pairs each link on a top page with the next date after it and
 * keeps the pair in niftyDateList, keyed by link.
 */
#include "boards/NiftyBoardPage.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "boards/Messages.h"
#include "boards/PageText.h"
#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "core/Status.h"
#include "html/HtmlToText.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

using boards_page::ToPlain;

namespace {

// Every marker begins with '<' or ' ', bytes that are never part of a
// double-byte character, so a plain search finds only whole markers.
std::size_t FindFrom(std::string_view text, std::string_view marker, std::size_t from) {
  return text.find(marker, from);
}

}  // namespace

bool ParseNiftyBoardPage(const std::string& path, bool* cutOff) {
  if (!platform::IsRegularFile(path)) return false;
  // *cutOff is reset only after the file is found, so a missing file leaves it as the caller set
  // it.
  if (cutOff) *cutOff = false;
  boards_page::ClearMainView();
  // A page that names EUC-JP, UTF-8 or ISO-2022-JP as its charset is read in
  // Shift_JIS, as web pages and feeds are; any other page is read as it is.
  const std::string page = PageInShiftJis(platform::ReadWholeFile(path).value_or(""));
  AppState& a = App();
  platform::StringList& list = a.BBSLogList;
  StartBbsLog(list, platform::Utf8ToSjis(std::filesystem::path(path).stem().string()));

  // The order here must match the rows of kMarkers. kBody comes last, so held has room for every
  // field except the body.
  enum Field { kNo, kPNo, kTitle, kRef, kName, kDate, kBody, kCount };
  static const std::array<std::pair<const char*, const char*>, kCount> kMarkers = {{
      {"<!-- NO B -->", "<!-- NO E -->"},
      {"<!-- PNO=", " -->"},
      {"<!-- TI B -->", "<!-- TI E -->"},
      {"<!-- REF B -->", "<!-- REF E -->"},
      {"<!-- NN B -->", "<!-- NN E -->"},
      {"<!-- DAT B -->", "<!-- DAT E -->"},
      {"<!-- CON B -->", "<!-- CON E -->"},
  }};
  // Values stay until their marker comes again.
  std::array<std::string, kBody> held;
  const std::string_view text(page);
  std::size_t pos = 0;
  // Every opening marker starts with '<', so only those positions are compared against the table.
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    int field = -1;
    for (int f = 0; f < kCount; ++f)
      if (text.compare(pos, std::strlen(kMarkers[f].first), kMarkers[f].first) == 0) {
        field = f;
        break;
      }
    // Not a marker: move on by one byte and look for the next '<'.
    if (field < 0) {
      ++pos;
      continue;
    }
    const std::size_t begin = pos + std::strlen(kMarkers[field].first);
    const std::size_t end = FindFrom(text, kMarkers[field].second, begin);
    // Example: at "<!-- PNO=12 -->", begin points after "PNO=" and end points at " -->", so the
    // value is "12". Without a closing marker, the value runs to the end of the page and pos jumps
    // to the end, which stops the loop.
    const std::string_view value = text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    pos = end == std::string_view::npos ? text.size() : end + std::strlen(kMarkers[field].second);
    if (end == std::string_view::npos && cutOff) *cutOff = true;
    if (field != kBody) {
      // The date is logged both raw and trimmed.
      held[field] = RemoveSpacesIfPadded(value);
      if (field == kDate) {
        TestLogStr("strDate01", std::string(value));
        TestLogStr("strDate02", held[kDate]);
      }
      continue;
    }
    // The title is held as the page gives it and converted for each record.
    TestLogStr("strDate", held[kDate]);
    // held is not cleared after a record. A message that lacks one of the markers therefore
    // repeats the previous message's value for it.
    AppendBbsRecord(list,
                    {{"No=", held[kNo]}, {"PNo=", held[kPNo]}, {"Title=", ToPlain(held[kTitle])},
                     {"Ref=", held[kRef]}, {"Name=", held[kName]}, {"Date=", held[kDate]}},
                    std::string_view(ToPlain(value)));
  }
  if (debugMode) list.SaveToFile(platform::JoinPath(workDir, "BBSLogList.txt"));
  return true;
}

std::string NiftyForumKey(std::string_view titleName) {
  // When there is no "_", the search gives npos and substr keeps the whole name. For example,
  // "abc_1" gives "abc".
  return std::string(titleName.substr(0, platform::SjisFind(titleName, "_")));
}

std::string NiftyForumTopUrl(std::string_view titleName) {
  return "http://" + Sites().forumTopHost + "/forum/" + NiftyForumKey(titleName) + "/top.go";
}

void CollectBoardLinks(std::string_view, std::string_view, std::string_view page) {
  platform::StringList& dates = App().niftyDateList;
  const std::string linkMarker = J("<!-- ↓リンクタグ↓ --><a href=") + "\"";
  const std::string dateBegin = "<!-- DAT B -->", dateEnd = "<!-- DAT E -->";
  std::unordered_map<std::string, std::size_t> entryOf;
  // Existing entries are indexed by their link, the part before the TAB. When a link appears
  // twice, the first entry's index is kept.
  for (std::size_t i = 0; i < dates.Count(); ++i)
    entryOf.try_emplace(FindAnsiStrItem(dates[i], '\t', 1), i);
  std::string link;
  std::size_t pos = 0;
  while ((pos = page.find('<', pos)) != std::string_view::npos) {
    // The link runs up to the next double quote. If there is none, it runs to the end of the page
    // and the scan stops.
    if (page.compare(pos, linkMarker.size(), linkMarker) == 0) {
      const std::size_t begin = pos + linkMarker.size();
      const std::size_t quote = page.find('"', begin);
      link = std::string(page.substr(begin, quote == std::string_view::npos ? std::string_view::npos : quote - begin));
      pos = quote == std::string_view::npos ? page.size() : quote + 2;
    } else if (page.compare(pos, dateBegin.size(), dateBegin) == 0) {
      const std::size_t begin = pos + dateBegin.size();
      const std::size_t end = page.find(dateEnd, begin);
      const std::string date(page.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
      pos = end == std::string_view::npos ? page.size() : end + dateEnd.size();
      // A date is filed under the most recent link before it, or under "" when no link has come
      // yet. A new link is indexed at the position it is appended to, so a later date for the same
      // link on this page replaces that entry.
      const auto [it, added] = entryOf.try_emplace(link, dates.Count());
      if (added)
        dates.Add(link + "\t" + date);
      else
        dates[it->second] = link + "\t" + date;
    } else {
      ++pos;
    }
  }
}
