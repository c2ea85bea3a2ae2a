// The File and Edit commands of the main window: opening text and HTML files,
// the recent-file and recent-folder lists, the quick install of one or many
// files, saving the editor text or every listed document, the install
// triggers and the rule-line list of the formatter. The commands work on
// App(), the editor through core/ViewHooks.h and the document list through
// DocList(); what only a window can do comes through FileHooks().
//
// Paths handed in and out are on-disk (UTF-8); list entries, captions and
// status texts are CP932.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/StringList.h"

struct FileCommandHooks {
  std::function<void()> ClearView;
  std::function<void()> ColourLinks;
  std::function<void()> UpdateEditState;
  std::function<void()> UpdateDocNavButtons;
  std::function<void(const std::string& sjis)> SelectFontForText;
  std::function<bool()> ClipboardHasText;
  std::function<void()> ClearClipboard;
  std::function<void()> PasteAtCaret;
  std::function<void()> CaretToStart;  // caret to the start, no selection
  std::function<void()> ClearIndexTree;
  // Waits the given seconds without processing window messages (the pause
  // between the files of a quick install, the wait of a build for its date
  // stamp to move on). Empty: WaitProcessingEvents.
  std::function<void(double seconds)> Wait;
};
FileCommandHooks& FileHooks();

// Waits until more than one second has passed since last (platform::Now),
// through FileHooks().Wait (empty: WaitProcessingEvents), in one call: a
// clock that stands still cannot hold it. Two documents of one name made
// further apart carry different date stamps. With endAtClose a close of the
// main window ends the wait at once (WaitProcessingEvents).
void WaitPastOneSecond(TDateTime last, bool endAtClose = false);

// ---- rules ----
// Puts entry first in list; later equal entries and entries beyond the fifth go.
void InsertRecent(platform::StringList& list, const std::string& entry);
// The folder of a path, up to and including its last "/".
std::string FolderOf(const std::string& path);
// The document name a quick-installed file proposes: with installFileName 1
// the file name (CP932) up to its first "." (empty without "."), else empty.
std::string ProposedDocName(const std::string& fileName, int installFileName);
// "yyyy/mm/dd(ddd) hh:nn " with the Japanese day name.
std::string DateTimeStamp(TDateTime t);
// The open dialog's filter for the user pattern (fileExtension).
std::string OpenFileFilter(const std::string& pattern, bool halfWidth);
// Caption: programTitle, with " - " and the Palm user in Palm mode.
void CaptionReset();

// ---- operations ----
// Opens the file in the editor and puts it first in the recent files.
void LoadDocumentFile(const std::string& path);
// The same for a file the program reads for a title (the file patrol): the
// user did not open it, so the recent files stay as they are.
void LoadTitleFile(const std::string& path);
// 1 when the HTML file was cleaned into htmlTextList; 0 when it is missing,
// too short ("No Data") or nothing was left.
int HtmlToText(const std::string& path, int mode);
// The same cleaning handed back as text (its lines, each ended by CR LF) in
// place of htmlTextList, which keeps what it held; false where HtmlToText
// gives 0.
bool HtmlToText(const std::string& path, int mode, std::string& text);
// The same for the bytes of a page file already at hand, every line of them
// ended by CR LF (as a fetched page is held). When mayHoldFrame is given it
// is set false where the text surely holds no "<FRAME " or "<frame ".
bool HtmlPageToText(std::string_view page, int mode, std::string& text, bool* mayHoldFrame = nullptr);
// The same for a page with its line ends as they came (CR LF, CR or LF): the
// text HtmlPageToText gives for the page with every line end made CR LF
// (StringList::WithCrLfLines).
bool HtmlPageAsItCameToText(std::string_view page, int mode, std::string& text, bool* mayHoldFrame = nullptr);
void HtmlFileToEditor(const std::string& path);
// The cleaned text of the HTML file at path (left in htmlTextList as
// HtmlToText(path, 0) leaves it; empty when the file cannot be read or
// cleaned), the file read once, and in charset the code that text is read
// in: the one the text names itself, else the one the file's meta tag
// declares where the converter reads by it (the cleaning takes away the
// <HTML> tag that the head is looked for after).
std::string CleanedHtmlFile(const std::string& path, std::string& charset);
void QuickInstallFile(const std::string& path);
// Quick-installs each file in turn; with the date-stamp switch on, two
// documents are at least 2 seconds apart. A file that cannot be read shows
// its message and the next goes on; after (when given) runs after each file.
void QuickInstallEach(const std::vector<std::string>& files,
                      const std::function<void(const std::string&)>& after = {});
void QuickInstallFiles(const std::string& startDir);
// After work that adds documents to the list by itself (a mailer import,
// files dropped to be installed): when the list has grown past rowsBefore,
// its last row, the newest document, is selected and so shown, and the
// document buttons follow; else the selection and the view stay.
void SelectNewLastRow(int rowsBefore);
void RememberRecentFolder(const std::string& folder);
void OpenRecentFile(int k);
void OpenRecentFolder(int k);
// The text "全保存" writes: every listed document's stored text after a line
// of "$".
platform::StringList SaveAllLines();
void BuildRuleLines();

// ---- commands ----
void OpenItemClick();
void N14Click();
void SaveItemClick();
void Z1Click();
void S1Click();
void SpeedButton1Click();
void SpeedButton7Click();
void H1Click();
void L2Click();
