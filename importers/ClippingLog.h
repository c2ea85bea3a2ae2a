// NIFTY-Serve clipping logs: the articles of one log, each starting at a date
// line, become one document headed "NIFTY CLIPPING" (quick install).
#pragma once
#include <string>
#include <string_view>

// A line with a date mm/dd hh:nn at columns 7 to 17.
bool IsClippingDateLine(std::string_view line);

// Imports the clipping log at path (on-disk). A title that is the one at
// Run().patrolTitleIdx (the file patrol's) makes the document by its own
// rules and under its name; else it is a quick install. The counters match
// ImportNiftyLog and are not used. True when a document was handed to the
// build; false when the file is missing, cannot be read or holds no article.
bool ImportNiftyClipping(int kind, const std::string& path, const std::string& title, int& mails, int& forumLogs);

// What became of a clipping log: a document, or none because the log holds no
// article, is missing (or no file), or is there but cannot be read (no
// permission, a read error). The caller tells the last two.
enum class ClippingOutcome { Made, NoArticle, Missing, Unreadable };
ClippingOutcome ImportClippingLog(const std::string& path, const std::string& title);
