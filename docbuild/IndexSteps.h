// Steps that follow the formatter: special-character conversion, the comment
// tree of NIFTY-Serve forum logs, and the builders of the QuarnIndex block
// ("#!Quarn index " with the entry count, then one "line:heading" entry per
// heading) put in front of the document. All work on App().editStrList and
// read their switches from Run().
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

// Most headings one index collects.
inline constexpr int kMaxIndexHeadings = 1000;

// Half-width conversion (swZenToHan) and TAB expansion (swTabToSpaces, tabWidth).
void ConvertSpecialChars();
// Drops messages not later than `since` (0: no filter), raises
// App().tNewestForumDateTime, and puts replies after the message they answer,
// board by board. Never fails: a message whose date line is missing or
// unreadable is kept, a reference that is no number counts as 0.
void NiftyCommentTree(TDateTime since);
// Index from lines holding Run().indexKeyword (or matching it as a regular
// expression), with the first-N / last-N section limit.
void BuildKeywordIndex(const std::string& title);
// Index from the "■Qu■" marker lines of a combined document.
void BuildMarkerIndex(const std::string& title);
// Whether BuildMarkerIndexWithHead can take these head lines with a list held
// as its text (not empty): no head line has a line end or begins with the
// marker, and the index reads each heading from its own line.
bool MarkerIndexTakesHead(const std::vector<std::string>& head, const std::string& title);
// BuildMarkerIndex on the list with the head lines in front of it, as if they
// had been put there first: the document is written once, block, head and
// text. Only where MarkerIndexTakesHead says so.
// lineCheck, when given, is asked about each line the index puts in or
// changes (block, head and marker lines, each with its CR LF): false when it
// said no to one.
bool BuildMarkerIndexWithHead(const std::string& title, const std::vector<std::string>& head,
                              const std::function<bool(std::string_view)>& lineCheck = {});
// Index from the command and message lines of a forum log.
void BuildForumLogIndex();

// The entry with a new line number: the number, ":", and the text after the
// entry's first ":" (up to 999 bytes).
std::string RenumberIndexEntry(std::string_view entry, long long newLine);
// The number before the entry's first ":" (0 when it is none).
long long IndexEntryLine(std::string_view entry);
