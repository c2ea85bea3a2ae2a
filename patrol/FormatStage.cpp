#include "patrol/FormatStage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_set>
#include <vector>

#include "boards/BoardKinds.h"
#include "boards/InstallDateRun.h"
#include "boards/RssFeed.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "docbuild/FileCommands.h"
#include "docbuild/InstallPipeline.h"
#include "docbuild/RunSettings.h"
#include "docbuild/TextFormatter.h"
#include "html/HtmlToText.h"
#include "patrol/BoardRoutes.h"
#include "patrol/PatrolState.h"
#include "patrol/SitePages.h"
#include "patrol/WebConversion.h"
#include "patrol/WebRanges.h"
#include "patrol/WorkFiles.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Heap.h"
#include "platform/Http.h"
#include "platform/Nkf.h"
#include "platform/DiskName.h"

namespace {

enum class Route { Nifty, Folomy, Mixi, BusinessSpace, Html, Weather, Tv, Rss, AsLoaded };

bool Begins(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The first matching row of the route table.
Route ChooseRoute(std::string_view kind, std::string_view title) {
  const bool folomyRoom = title == J("folomy_会議室");
  const bool mixiFootprints = title == J("mixi足あと");
  if (IsNiftyBoardKind(kind)) return Route::Nifty;
  if (Begins(kind, "folomy") && !folomyRoom) return Route::Folomy;
  if (Begins(kind, "mixi") && !mixiFootprints) return Route::Mixi;
  if (Begins(kind, "BusinessSpace")) return Route::BusinessSpace;
  if (Begins(kind, "folomy") || Begins(kind, "mixi") || Begins(kind, "1") || Begins(kind, "B")) return Route::Html;
  if (Begins(kind, "W")) return Route::Weather;
  if (Begins(kind, "TV")) return Route::Tv;
  if (Begins(kind, "RSS")) return Route::Rss;
  return Route::AsLoaded;
}

std::string Field(const std::string& record, int n) { return FindAnsiStrItem(record, '\t', n); }

std::string RecordLine(int titleIndex) {
  const platform::StringList& titles = App().SeikeiList;
  if (titleIndex < 0 || static_cast<std::size_t>(titleIndex) >= titles.Count()) return {};
  return titles[static_cast<std::size_t>(titleIndex)];
}

const std::string& At(const platform::StringList& list, std::size_t i) {
  static const std::string empty;
  return i < list.Count() ? list[i] : empty;
}

int ToInt(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (...) {
    return 0;
  }
}

// The code the conversion after the TV rewrite reads the page in (as
// ConvertWebPageToText chooses it): the converter's guess over the whole page
// for the charsets it reads that way; Shift_JIS for a page of ASCII alone and
// for one it leaves as it is or reads with escapes.
char TvPageCode(const std::string& page, const std::string& record) {
  const std::string field59 = Field(record, 59);
  const std::string charset = (field59.empty() || field59 == J("自動")) ? AutoPageCharset(page) : field59;
  if (charset != "euc-jp" && charset != "utf-8" && !charset.empty()) return 'S';
  if (std::none_of(page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return 'S';
  return platform::NkfInputCode(page);
}

// Loads a page fetched in this run into editStrList; false (and nothing to
// format) for a binary address, a page of an earlier run, a missing file or
// one without lines. changed, when given, is set when editStrList was changed.
bool LoadFetchedPage(const PatrolState& state, const std::string& path, bool* changed = nullptr) {
  if (IsBinaryPageFile(path) || !state.fetchedPageFiles.Contains(path)) return false;
  // One look-up of the file for its check and its reading.
  std::optional<std::string> page = platform::ReadRegularFile(path);
  if (!page) {
    // A page that is there but cannot be read leaves an empty list.
    if (errno != ENOENT) {
      App().editStrList.Clear();
      if (changed) *changed = true;
    }
    return false;
  }
  App().editStrList.TakeText(std::move(*page));
  if (changed) *changed = true;
  return !App().editStrList.Empty();
}

// A page recorded as fetched in this run whose file has gone (its folder was
// removed meanwhile): the status line and the error log say so, and its
// update checks go back, so that the next patrol takes it again. True when so.
bool PageWentAway(PatrolState& state, const std::string& title, const std::string& path) {
  if (!state.fetchedPageFiles.Contains(path) || platform::FileExists(path)) return false;
  const std::string text = platform::DiskPathToSjis(path) + J("を読み込めません。");
  ShowStatus(text);
  WriteErrLog(title, text, platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", platform::Now()));
  state.WithdrawPageUpdates(path);
  return true;
}

// Step 7: the title's links and their selection flags.
void PrepareLinks(PatrolState& state, std::size_t row) {
  LinkLists& links = state.links;
  if (At(state.webFollowLinksList, row) == "1") RestoreTitleLinks(links, state.webTitleList[row]);
  else links.ClearLinks();
  const std::string& select = At(state.webLinkSelectList, row);
  const std::string& numbers = At(state.webLinkNumbersList, row);
  const bool all = select.empty() || select == "0";
  links.subURLList1 = platform::StringList(std::vector<std::string>(links.subURLList().Count(), all ? "1" : "0"));
  if (select == "1" && !numbers.empty()) SelectLinksByNumbers(links, numbers);
}

// The section title of a link page under linkSaveMode "2": the raw page's
// TITLE in Shift_JIS, by the title's charset or the page's own, read by the
// code of the whole page (a short title alone can look like another code).
// Its references are decoded and its line breaks and TABs left out, as for a
// link text (its text is kept as it stands otherwise: a title has no tags):
// a title written over several lines would otherwise break the section's
// heading line and leave its index entry empty.
std::string PageTitleOf(const std::string& rawPage, const std::string& record) {
  const std::string field59 = Field(record, 59);
  const std::string charset = (field59.empty() || field59 == J("自動")) ? AutoPageCharset(rawPage) : field59;
  std::string title = GetHtmlTitle(rawPage);
  if (title.empty()) return title;
  if (ConvertsToShiftJis(charset)) title = ConvertToShiftJis(title, charset, platform::NkfInputCode(rawPage));
  // CR, LF and TAB are never bytes of a double-byte character.
  std::erase_if(title, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
  title = DecodeCharRefs(title);
  std::erase_if(title, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
  return title;
}

std::string Progress(int n, int checked, const std::string& title, const std::string& what, std::size_t k,
                     std::size_t count) {
  return "(" + std::to_string(n) + "/" + std::to_string(checked) + ")" + title + what + std::to_string(k + 1) +
         "/" + std::to_string(count) + ")";
}

// The number of link pages from which their rules files are found by one
// listing of the work folder rather than looked for one by one.
constexpr std::size_t kListWorkFolderFrom = 16;

// Step 12: one section per selected link page, in link order. installed: the
// gathered document goes into the view for its install, so that the view
// need not take each page on its way.
void AppendLinkSections(PatrolState& state, std::size_t row, int titleIndex, const std::string& record, int n,
                        bool installed) {
  AppState& a = App();
  const std::string& title = state.webTitleList[row];
  const std::string saveMode = Field(record, 53);
  const bool marker = saveMode == "1" || saveMode == "2";
  const platform::StringList& urls = state.links.subURLList();
  const std::size_t count = urls.Count();
  const bool backwards = At(state.webLinkOrderList, row) == "1";
  const std::string rule(static_cast<std::size_t>(std::max(0, 2 * SettingsLineUnitLength("=="))), '=');
  const WebRangeMarkers ranges = ReadWebRangeMarkers(2, titleIndex);
  // The texts come again for every page: each is looked up once.
  const std::string& formatting = J("  ﾘﾝｸ先を整形中(");
  const std::string& formatting1 = J("  ﾘﾝｸ先を整形中1(");
  const std::string& headingMark = J("■Qu■");
  // Each link page may have a rules file of its own: for many pages the work
  // folder is listed once, and only the files listed are read.
  std::unordered_set<std::string> names;
  const bool listed = count >= kListWorkFolderFrom && ListWorkFolderNames(names);
  // The head lines of the page that editStrList holds, when they went into
  // the gathered text without being put before the page itself: they are put
  // there once editStrList is left as it is, as for every page before.
  std::vector<std::string> headPending;
  for (std::size_t step = 0; step < count; ++step) {
    const std::size_t k = backwards ? count - 1 - step : step;
    if (At(state.links.subURLList1, k) != "1") continue;
    const int checked = state.countCheckedWeb();
    // Each page's texts soon give way to the next page's (see ConvertWebPageToText).
    ShowPassingStatus(Progress(n, checked, title, formatting, k, count));
    const std::string pageFile = state.LinkPageFile(urls[k]);
    bool replaced = false;
    const bool loaded = LoadFetchedPage(state, pageFile, &replaced);
    if (replaced) headPending.clear();
    if (!loaded) {
      PageWentAway(state, title, pageFile);
      continue;
    }
    std::string sectionTitle;
    if (saveMode == "1") sectionTitle = At(state.links.subURLtitleList(), k);
    else if (saveMode == "2") sectionTitle = PageTitleOf(a.editStrList.Text(), record);
    ConvertWebPageToText(state, titleIndex, title, static_cast<int>(k), listed ? &names : nullptr, installed);
    ShowPassingStatus(Progress(n, checked, title, formatting1, k, count));
    CutOutWebText(ranges);
    DeleteWebRanges(ranges);
    platform::StringList& lines = a.editStrList;
    std::vector<std::string> head{rule};
    if (marker) head.push_back(headingMark + RemoveSpacesIfPadded(sectionTitle));
    head.push_back(urls[k]);
    head.emplace_back();
    Run().hasLinkPageSections = marker;
    // Both held as their texts (as they mostly are), the head lines go
    // straight into the gathered text: the page is not moved to make room
    // for them before it is copied.
    if (state.linkPageTextList.HeldText() && lines.HeldText() && std::none_of(head.begin(), head.end(), platform::HasLineEnd)) {
      for (const std::string& line : head) state.linkPageTextList.Add(line);
      state.linkPageTextList.AddLinesOf(lines);
      headPending = std::move(head);
      continue;
    }
    lines.Insert(0, std::move(head));
    state.linkPageTextList.AddLinesOf(lines);
  }
  if (!headPending.empty()) a.editStrList.Insert(0, std::move(headPending));
}

// The bytes of a title's page and of its link pages on disk.
std::size_t RowPageBytes(PatrolState& state, const std::string& title) {
  const auto size = [](const std::string& path) -> std::size_t {
    struct stat st {};
    return platform::FileExists(path, &st) ? static_cast<std::size_t>(st.st_size) : 0;
  };
  std::size_t bytes = size(TitlePagePath(title));
  const platform::StringList& urls = state.links.subURLList();
  for (std::size_t k = 0; k < urls.Count(); ++k)
    if (At(state.links.subURLList1, k) == "1") bytes += size(state.LinkPageFile(urls[k]));
  return bytes;
}

// The update checks stored in this run for the row's page and its chosen
// link pages go back to what they were.
void WithdrawPageUpdates(PatrolState& state, std::size_t row) {
  state.WithdrawPageUpdates(TitlePagePath(state.webTitleList[row]));
  const platform::StringList& urls = state.links.subURLList();
  for (std::size_t k = 0; k < urls.Count(); ++k)
    if (At(state.links.subURLList1, k) == "1") state.WithdrawPageUpdates(state.LinkPageFile(urls[k]));
}

// The install date a board or feed route raises as it builds the text.
std::string* InstallDateOf(Route route) {
  AppState& a = App();
  switch (route) {
    case Route::Nifty: return &a.NifWebInstallDate;
    case Route::Folomy: return &a.folomyInstallDate;
    case Route::Mixi: return &a.mixiInstallDate;
    case Route::BusinessSpace: return &a.BusinessSpaceInstallDate;
    case Route::Rss: return &a.rssInstallDate;
    default: return nullptr;
  }
}

// One checked row; a title with nothing to format makes no document.
void FormatRow(PatrolState& state, std::size_t row, int titleIndex, int& n) {
  AppState& a = App();
  const std::string& title = state.webTitleList[row];
  if (state.notUpdatedTitleList.Contains(title)) return;
  Run().hasLinkPageSections = false;
  state.linkPageTextList.Clear();
  ++n;
  // A title whose name leaves no file name has no page of its own.
  if (deleteFileNameString(title).empty()) return;
  if (!LoadFetchedPage(state, TitlePagePath(title))) {
    if (PageWentAway(state, title, TitlePagePath(title))) {
      PrepareLinks(state, row);
      WithdrawPageUpdates(state, row);
    }
    return;
  }
  ShowStatus(J("整形開始・・・・"));
  PrepareLinks(state, row);
  // At its height a title's build holds about eight times its pages' bytes;
  // their text, a little less than their bytes, is gathered in one place.
  const std::size_t pageBytes = RowPageBytes(state, title);
  platform::PrepareHeap(8 * pageBytes);
  state.linkPageTextList.ReserveText(pageBytes);
  ShowStatus(J("整形開始1・・・・"));
  const std::string record = RecordLine(titleIndex);
  const std::string kind = Field(record, 30);

  BoardRouteOutcome board;
  const Route route = ChooseRoute(kind, title);
  // A document that is not made (its text or .pdb not written) leaves the
  // source's install date as it was: the next patrol offers the messages again.
  std::string* const installDate = InstallDateOf(route);
  const std::string dateBefore = installDate ? *installDate : std::string();
  bool cutOff = false;  // a feed or board page that ended halfway
  switch (route) {
    case Route::Nifty:
      board = RunNiftyBoardRoute(title, TitlePagePath(title));
      cutOff = board.cutOff;
      break;
    case Route::Folomy:
      board = RunCommunityRoute(BoardRoute::Folomy, state, title);
      break;
    case Route::Mixi:
      board = RunCommunityRoute(BoardRoute::Mixi, state, title);
      break;
    case Route::BusinessSpace:
      board = RunCommunityRoute(BoardRoute::BusinessSpace, state, title);
      break;
    case Route::Tv: {
      const std::string page = a.editStrList.Text();
      a.editStrList.SetText(RewriteTvTable(page, kind, TvPageCode(page, record)));
      ConvertWebPageToText(state, titleIndex, title);
      break;
    }
    case Route::Html:
    case Route::Weather:
      ConvertWebPageToText(state, titleIndex, title);
      if (route == Route::Weather) FormatWeatherPage();
      break;
    case Route::Rss:
      cutOff = !MakeRssText();
      break;
    case Route::AsLoaded:
      break;
  }
  if (!board.makeDocument) {
    // Nothing new up to the cut: the page still comes again.
    if (cutOff) {
      WithdrawPageUpdates(state, row);
      WriteErrLog(title, J("受信が途中で切れました"), platform::MaskUrlUserInfo(At(state.webUrlList, row)));
    }
    return;
  }

  // The main page: shown, kept in "02F", cut and cleaned, under its address.
  ShowStatus(J("整形設定中・・・・"));
  ShowTextInView(a.editStrList.Text());
  ShowStatus(J("整形設定中1・・・・"));
  SaveWorkLines(a.editStrList, ConvertedPagePath(title));
  ShowStatus(J("切り出し処理中・・・・"));
  CutOutWebText(1, titleIndex);
  ShowStatus(J("削除処理中・・・・"));
  DeleteWebRanges(1, titleIndex);
  a.editStrList.Insert(0, "");
  a.editStrList.Insert(0, At(state.webUrlList, row));
  state.linkPageTextList.AddLinesOf(a.editStrList);

  const bool community = Begins(kind, "folomy") || Begins(kind, "mixi") || Begins(kind, "BusinessSpace");
  if (At(state.webFollowLinksList, row) == "1" && (!community || title == J("folomy_会議室")))
    AppendLinkSections(state, row, titleIndex, record, n, !board.perTopic);

  // The install takes the document from the view (and editStrList with it).
  // A document that is not made leaves its pages unseen for the next patrol.
  // The gathered text goes to the view as it is, not copied: nothing reads
  // the gathered list after the install (the next row empties it).
  if (!board.perTopic) {
    if (!InstallWebPage(state.linkPageTextList.ReleaseText(), title)) {
      if (installDate) KeepInstallDateForRetry(*installDate, dateBefore);
      WithdrawPageUpdates(state, row);
    } else if (cutOff) {
      // The whole page is fetched again next time, also when its date has
      // not moved, and its messages after the cut, older than those before
      // it on a board, are still new then; the error log says why its items
      // come again.
      if (route == Route::Nifty) KeepInstallDateForRetry(*installDate, dateBefore);
      WithdrawPageUpdates(state, row);
      WriteErrLog(title, J("受信が途中で切れました"), platform::MaskUrlUserInfo(At(state.webUrlList, row)));
    }
  } else {
    a.editStrList = state.linkPageTextList;
  }
}

}  // namespace

bool IsFetchedPage(const PatrolState& state, const std::string& path) {
  if (IsBinaryPageFile(path)) return false;
  return state.fetchedPageFiles.Contains(path) && platform::FileExists(path);
}

bool InstallWebPage(std::string text, const std::string& title) {
  ShowTextInView(std::move(text));
  ShowStatus(J("インストール中・・・・"));
  Run().patrolTitleName = title;
  const int failedBefore = FailedInstallCount();
  InstallDocument(4);
  return FailedInstallCount() == failedBefore;
}

void FormatWebPages(PatrolState& state) {
  if (state.webTitleList.Empty()) return;
  // Every board page and feed of the run is filtered against the install
  // date its source had when the run began.
  InstallDateRun dates;
  state.linkPageTextList.Clear();
  state.topicDocuments.clear();
  if (FileHooks().ClearIndexTree) FileHooks().ClearIndexTree();
  int n = 0;
  for (std::size_t row = 0; row < state.webTitleList.Count(); ++row) {
    const int titleIndex = ToInt(At(state.webTitleIndexList, row));
    Run().patrolTitleIdx = titleIndex;
    if (row >= state.webChecked.size() || !state.webChecked[row]) continue;
    FormatRow(state, row, titleIndex, n);
    state.fetcher.SetStatusBar1("");
    ShowStatus("");
  }
  state.fetcher.SetStatusBar1(J("接続終了"));
}
