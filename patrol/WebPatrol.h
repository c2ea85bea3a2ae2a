// The web step of a patrol run: every checked title's page with its frames
// into the work folder "01", its links collected, and the chosen link pages
// (with their frames and second-level pages) fetched beside it. Nothing is
// formatted here; the format stage reads the files recorded in
// PatrolState::fetchedPageFiles.
#pragma once
#include <string>
#include <string_view>

#include "platform/StringList.h"

struct PatrolState;

// Runs the stage over the dialog's web list. True when at least one row was
// checked (also after a cancel); false when none was, or when the proxy
// setting is unusable (nothing is fetched then).
bool PatrolWeb(PatrolState& dialog, bool offline);

// Appends to dialog.frameSrcList the resolved addresses of the FRAME tags in
// dialog.framePageText; urlSite is that page's address. An address already
// listed is not added again; a "file" frame of a page that is not itself a
// "file" address is left out. With mayHoldFrame false the text is known to
// hold no FRAME tag and is not looked at.
void getFrameSrc(PatrolState& dialog, const std::string& urlSite, bool mayHoldFrame = true);

// ---- shared by the title pages and the link pages ----

// Entry row of one of the dialog's per-row lists ("" when the list is short).
const std::string& RowItem(const platform::StringList& list, std::size_t row);

// Bounds of the loops of the stage.
inline constexpr int kMaxListPagePasses = 100;
inline constexpr std::size_t kMaxFramesPerPage = 200;
inline constexpr int kMaxChainPages = 100;

// The login and kind of the title whose pages are fetched.
struct TitleFetch {
  std::string kind, loginPassword, loginId, webOption;
};

// Fetches address into temp.htm (deleted first) by its scheme: "http..."
// through the HTTP fetch, "file..." as a local file; any other scheme fails.
// fetchErrorCode is -9999 before the fetch. The fetch's result code. With
// writeLater, a page the HTTP fetch brings is kept in tempPageText only,
// until WriteUnwrittenTempPage writes it or the next fetch replaces it.
int FetchIntoTempPage(PatrolState& dialog, const TitleFetch& title, const std::string& address,
                      const std::string& webOption, bool writeLater = false);
// Writes the page a fetch with writeLater left in tempPageText to temp.htm.
// False (the file removed, the failure shown and logged) when it cannot be
// written; true when it is written or nothing was left unwritten.
bool WriteUnwrittenTempPage(PatrolState& dialog);
// The text of temp.htm after a fetch, cleaned by HtmlToText in htmlMode (its
// lines, each ended by CR LF); the page the HTTP fetch wrote is taken from
// memory. False where HtmlToText gives 0. When mayHoldFrame is given it is
// set false where the text surely holds no FRAME tag.
bool TempPageToText(PatrolState& dialog, int htmlMode, std::string& text, bool* mayHoldFrame = nullptr);
// True when the fetch counts as failed (result or fetchErrorCode above 0).
bool FetchFailed(const PatrolState& dialog, int result);
// The lower status line's "接続失敗 - " + address (user name and password of
// the address masked).
void ShowFetchFailure(PatrolState& dialog, const std::string& address);
// Fetches the frames listed in frameSrcList (those found in them too, at most
// kMaxFramesPerPage) and appends each to App().editStrList; withRule adds
// the dotted line and "<P><P>" after each. htmlMode is HtmlToText's mode.
void AppendFramePages(PatrolState& dialog, const TitleFetch& title, int htmlMode, bool withRule);
// Writes App().editStrList as the page file path of the page at address and
// records it among the run's fetched pages; false (nothing recorded, the
// failure shown and logged) when it cannot be written.
bool SavePageFile(PatrolState& dialog, const std::string& path, const std::string& address);
// The same with the text of App().editStrList already at hand (its lines,
// each ended by CR LF).
bool SavePageFile(PatrolState& dialog, const std::string& path, const std::string& address, std::string_view text);
// Records a page file found offline.
void RecordPageFile(PatrolState& dialog, const std::string& path);

// The link step of one title (row): selects the collected links and, when
// the title follows links, fetches each chosen link page. n is the title
// counter, charset the page's charset.
void FetchLinkPages(PatrolState& dialog, std::size_t row, int n, bool offline, const std::string& charset);
