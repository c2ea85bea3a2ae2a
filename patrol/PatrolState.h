// What the patrol dialog holds for a run, apart from its window: the rows of
// its two lists with the title settings the stages read, the check marks and
// switches, and the working lists of the stages. Every stage receives this
// object, so a run also works without a window.
#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "patrol/LinkExtraction.h"
#include "patrol/WebFetch.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"


// The check marks of a list's rows, in row order, with the count of those
// checked kept in step: a run shows that count in each title's status text.
class RowMarks {
 public:
  RowMarks() = default;
  RowMarks(std::vector<bool> marks) : marks_(std::move(marks)), checked_(Counted(marks_)) {}  // NOLINT: a list of marks is one
  RowMarks(std::initializer_list<bool> marks) : RowMarks(std::vector<bool>(marks)) {}

  std::size_t size() const { return marks_.size(); }
  bool empty() const { return marks_.empty(); }
  bool operator[](std::size_t row) const { return marks_[row]; }
  operator const std::vector<bool>&() const { return marks_; }  // NOLINT: read as the marks themselves
  bool operator==(const std::vector<bool>& marks) const { return marks_ == marks; }
  // The rows checked.
  int Checked() const { return checked_; }

  void clear() {
    marks_.clear();
    checked_ = 0;
  }
  void push_back(bool on) {
    marks_.push_back(on);
    checked_ += on;
  }
  void assign(std::size_t rows, bool on) {
    marks_.assign(rows, on);
    checked_ = on ? static_cast<int>(rows) : 0;
  }
  void Set(std::size_t row, bool on) {
    checked_ += static_cast<int>(on) - static_cast<int>(marks_[row]);
    marks_[row] = on;
  }

 private:
  static int Counted(const std::vector<bool>& marks);
  std::vector<bool> marks_;
  int checked_ = 0;
};

// Lines in the order added, with a look-up of whether a line is among them
// that does not read the whole list: the page files a run stored (the format
// stage asks for every page) and the titles found not updated (asked for
// every title), of which a run may have thousands.
class LookedUpList {
 public:
  void Add(std::string path) {
    ++counts_[path];
    files_.Add(std::move(path));
  }
  bool Contains(const std::string& path) const { return counts_.count(path) != 0; }
  // The place of path in the list; -1 when it is not there.
  int IndexOf(const std::string& path) const { return Contains(path) ? files_.IndexOf(path) : -1; }
  void Delete(std::size_t index) {
    if (index >= files_.Count()) return;
    const auto it = counts_.find(files_[index]);
    if (it != counts_.end() && --it->second == 0) counts_.erase(it);
    files_.Delete(index);
  }
  void Clear() {
    files_.Clear();
    counts_.clear();
  }
  std::size_t Count() const { return files_.Count(); }
  bool Empty() const { return files_.Empty(); }
  const std::string& operator[](std::size_t i) const { return files_[i]; }
  const std::vector<std::string>& Lines() const { return files_.Lines(); }

 private:
  platform::StringList files_;
  std::unordered_map<std::string, int> counts_;
};

struct PatrolState {
  // --- Per-title lists: entry i belongs to row i of the web list (web...)
  // or of the file list (file...). Each holds a title record field as text.
  platform::StringList webTitleList;           // field 1, the row caption
  platform::StringList webKindList;            // field 30
  platform::StringList webUrlList;             // field 31, board host rewritten
  platform::StringList webFollowLinksList;     // field 32
  platform::StringList webLinkScopeList;       // field 54
  platform::StringList webLinkSelectList;      // field 55
  platform::StringList webLinkNumbersList;     // field 56
  platform::StringList webLinkUrlFilterList;   // field 76, date macros expanded at load
  platform::StringList webLinkTextFilterList;  // field 80
  platform::StringList webLinkTextRegexList;   // field 81
  platform::StringList webLinkOrderList;       // field 82
  platform::StringList webEncodingList;        // field 59
  platform::StringList webLinkRangeStartList;  // field 83
  platform::StringList webLinkRangeEndList;    // field 84
  platform::StringList webLinkSpecialStartList;  // field 85
  platform::StringList webLinkSpecialEndList;    // field 86
  platform::StringList webSubLinkTextList;       // field 99
  platform::StringList webSubLinkRegexList;      // field 100
  platform::StringList webSubLinkOverwriteList;  // field 101
  platform::StringList webTitleIndexList;   // index in SeikeiList, decimal
  platform::StringList fileTitleIndexList;  // index in SeikeiList, decimal
  platform::StringList webWeekdayList;      // fields 40..46 joined by TAB
  platform::StringList fileWeekdayList;
  platform::StringList webLoginIdList;        // field 60
  platform::StringList webLoginPasswordList;  // field 61, stored (scrambled) form
  platform::StringList webOptionList;         // field 62
  // The file list's row captions (field 1 of each file title).
  platform::StringList fileTitleList;

  // Check marks of the rows, index-aligned with the lists above. The dialog
  // keeps them in step with its list views.
  RowMarks webChecked, fileChecked;

  // --- Switches of the dialog.
  bool webPatrol = false;        // CheckBox3 "Web巡回(&W)"
  bool mailReception = false;    // CheckBox4 "ﾒｰﾙ受信(&M)"
  bool filePatrol = false;       // CheckBox7 "File巡回(&F)"
  bool offline = false;          // CheckBox2 "オフラインモード(&O)"
  bool hangUp = false;           // CheckBox1, checked
  bool hangUpEnabled = true;     // CheckBox1, enabled (off on a LAN)
  bool quitAfter = false;        // CheckBox6
  bool restoreAtClose = false;   // CheckBox5
  bool fileOnlyUpdated = false;  // CheckBox10; the web one is fetcher.CheckBox9

  // --- Working lists of a run (nothing carries over to the next dialog).
  LinkLists links;  // subURLList, subURLList1, subURLtitleList, subAll...
  platform::StringList linkPageTextList;
  platform::StringList frameSrcList;
  std::string framePageText;
  // The text the last HTTP fetch of the web stage wrote to "01/temp.htm",
  // which is then read from here; empty when the file itself is to be read.
  std::string tempPageText;
  // Whether tempPageText holds a link page with its line ends as they came
  // (not yet made CR LF as the file is to hold them).
  bool tempPageAsItCame = false;
  // The address of the link page held in tempPageText while it is not yet
  // written to "01/temp.htm" (see WriteUnwrittenTempPage); empty otherwise.
  std::string unwrittenTempPageUrl;
  platform::StringList tagRuleList;
  LookedUpList notUpdatedTitleList;
  platform::StringList collectedForumList;
  // The page files ("01") the fetch stage saved in this run (offline: found
  // and loaded); the format stage and the board routes read only these.
  LookedUpList fetchedPageFiles;
  // With only-updated: the update keys stored for each page file of this
  // run (see WebFetcher::TakeConfirmedUpdates), withdrawn when the document
  // of the page's title is not made.
  std::unordered_map<std::string, std::vector<std::string>> pageUpdateKeys;
  // The link page files of this run whose fetch failed (an unchanged page
  // under only-updated is no failure): a community topic among them holds
  // its source's install date for the next patrol.
  std::set<std::string> failedLinkPages;
  // One document per topic: the text of each topic document the format stage
  // made in this run, by its file name (see RunCommunityRoute).
  std::map<std::string, std::string> topicDocuments;
  // The HTTP client, the web only-updated switch, the two status lines,
  // fetchStatusText/fetchDetailText and fetchErrorCode.
  WebFetcher fetcher;

  // The weekday of the load date, 1 Sunday .. 7 Saturday.
  int todayWeekday = 1;
  TDateTime patrolStartTime = 0;

  // True when collectedForumList holds key.
  bool IsForumCollected(std::string_view key) const {
    return collectedForumList.IndexOf(key) >= 0;
  }
  // The update checks stored in this run for the page file at path go back
  // to what they were (pageUpdateKeys), so that the next patrol takes the
  // page again.
  void WithdrawPageUpdates(const std::string& path);
  // The page file of a link address: LinkPagePath(url), unless another
  // address came to that name first (names lose the characters a file name
  // cannot hold and are cut at 255 bytes); then a name of its own, so that no
  // two addresses share a file. The same address gives the same file for as
  // long as the folder "01" keeps its pages (it is emptied at the close), in
  // this dialog and in later ones: an offline run, or a run of other titles,
  // reads and writes the files the runs before it gave each address.
  std::string LinkPageFile(const std::string& url);
  // Counts of checked rows.
  int countCheckedWeb() const;
  int countCheckedFiles() const;
};

// The address the links of a title's page file were read from when that page
// was fetched from address (where its redirects led), kept for as long as the
// folder "01" keeps the page: an offline run reads the page's links from
// there, as the run that fetched it did. StoredPageBase gives address itself
// for a page fetched without redirects, from another address, or not known.
void RememberPageBase(const std::string& pagePath, const std::string& address, const std::string& base);
std::string StoredPageBase(const std::string& pagePath, const std::string& address);

// The stages of a run, in the order the run calls them. app/Wiring.cpp fills
// them with the program's own; tests put fakes in. An empty entry is skipped
// (a missing connect counts as connected).
struct PatrolStages {
  // 0 connected (or nothing to do), else the user refused the dial-up.
  std::function<int()> ConnectIfNeeded;
  std::function<void()> HangUpRasConnection;
  // The web fetch stage: true when at least one web title was checked.
  std::function<bool(PatrolState&, bool offline)> PatrolWeb;
  // POP3 reception: true when reception ran.
  std::function<bool(PatrolState&, bool offline)> ReceivePop3Mail;
  std::function<bool(PatrolState&)> ImportReceivedMail;
  // The format stage: each fetched page becomes a document.
  std::function<void(PatrolState&)> FormatWebPages;
  // The importers the file patrol hands log files to: kinds "FN" (2) and
  // "FNC" (4) with the path and the title name; "FC".
  std::function<bool(int kind, const std::string& path, const std::string& title)>
      ImportTerminalLogs;
  std::function<bool(const std::string& path, const std::string& title)> ImportCmnLogs;
};
PatrolStages& Stages();
