// The forum part of one connection of a NIFTY-Serve terminal log: the typed
// commands and listings are taken out, the message headers and date lines
// become message records in BBSLogList, and the new messages are installed
// as one threaded message log (mode 2).
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Fills App().BBSLogList from the lines of a cleaned forum section whose
// first line is the board title. Records start at the message headers; the
// line after a header is its date line. Lines before the first header are not
// part of any record. Starts App().tNewestForumDateTime from the forum install
// date of the run. True when at least one record was made.
bool BuildBbsLogList(const std::vector<std::string>& lines);
bool BuildBbsLogList(std::string_view text);

// Takes the commands, listings and repeated board headings out of the lines
// of one connection (in place).
void CleanForumSection(std::vector<std::string>& lines);

// The forum section of connection k of n: lines [begin, end) of the log.
// boardTitle heads the text (when empty, the log's file name up to its first
// "."); logPath is the on-disk path. Adds one to forumLogs per thread log made.
void ImportForumSection(const std::vector<std::string>& log, std::size_t begin, std::size_t end, int k, int n,
                        const std::string& boardTitle, const std::string& logPath, int& forumLogs);
