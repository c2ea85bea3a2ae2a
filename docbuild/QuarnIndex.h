// The reader of the QuarnIndex block at the top of a document text: a first
// line "#!Quarn index " with the entry count, then one line per entry, the
// heading's 1-based line number, ":" and the heading. The viewer, the HTML
// pages, the iPod notes and the page writers all read it here.
#pragma once
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/StringList.h"

struct QuarnIndexEntry {
  int line = -1;         // heading line number (1-based), -1 when not a number
  std::string caption;   // the heading (cut as the reader was asked)
};

// How much of each heading the reader keeps: the viewer's tree shows at most
// 200 bytes (cut on a character boundary); the output writers want it whole.
enum class QuarnHeadings { Cut200, Whole };

// The entries announced by the header on the first line of lines; empty when
// the first line is no "#!Quarn index" header or its count is 0 or no number.
// At most 2000 entries, and no more than the text holds. Never throws.
std::vector<QuarnIndexEntry> ParseQuarnIndex(const platform::StringList& lines,
                                             QuarnHeadings headings = QuarnHeadings::Cut200);
// The line to scroll to for index entry k (1-based): the number before the
// first ":" of text line k (0-based); nullopt when the text has no more than k
// lines or that part is no whole number.
std::optional<int> IndexEntryTarget(const platform::StringList& lines, int k);

// The text lines (1-based, inclusive; from > to when none) of section k
// (1-based) of entries in a text of lineCount lines: from the entry's heading
// line to the line before the next entry's heading line that has a number, or
// to the end of the text; an entry without a number has no lines, and lines
// beyond the text are left out.
std::pair<int, int> QuarnSectionLines(const std::vector<QuarnIndexEntry>& entries, int k, int lineCount);
