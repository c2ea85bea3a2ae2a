// Conversion of one fetched web page into plain text by the rules of its
// title (charset, table rules, replacement rules, tags removed), and the
// pre-format copies the title dialog's viewer reads.
#pragma once
#include <string>
#include <unordered_set>

#include "platform/StringList.h"

struct PatrolState;

// Converts the HTML page held in editStrList by the title at titleIndex of
// SeikeiList. linkIndex -1 converts the title's own page; link page k
// (linkIndex k) reads the rules file of the title name followed by k and
// writes its own "02" copy, as the pre-format viewer expects. The main text
// view shows the result. workFolderNames, when given, holds the names in the
// work folder (listed once for many pages): a rules file not among them is
// not looked for. With shownLater, a text the view would show only to have it
// replaced before anything reads it (a link page of a document that goes into
// the view once its pages are gathered) is not put into the view: the display
// font is still chosen for it, as the view would.
void ConvertWebPageToText(PatrolState& state, int titleIndex, const std::string& title, int linkIndex = -1,
                          const std::unordered_set<std::string>* workFolderNames = nullptr,
                          bool shownLater = false);

// The names in the work folder; false when it cannot be listed.
bool ListWorkFolderNames(std::unordered_set<std::string>& names);

// Saves editStrList as the "02" copy of title.
void SaveConvertedText(const std::string& title);

// The main text view's lines become text (CP932, CR LF), with the display
// font chosen for it. The text moves into the document; the view shows it
// once control returns.
void ShowTextInView(std::string text);

// Writes lines to a work file (replaced, not flushed to disk), making its
// folder when it is missing (a run goes on when the folder was removed under
// it). False when it cannot.
bool SaveWorkLines(const platform::StringList& lines, const std::string& path);
