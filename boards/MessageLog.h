// The message-log builder: the filtered App().BBSLogList becomes the text of
// one document (newest first, by thread or in posting order), kept in
// bbsLogTextList and appended to editStrList; on request the same messages
// are written as a TTY-style ".LOG" file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boards/Messages.h"

// Builds the text of the records by item 4 of the option ("1" by thread, "2"
// in posting order, any other value newest first), adds one to counter and,
// when NifWebOption item 5 is "1" and item 6 names a folder, writes the
// records as "<name>.LOG" there. importTitle becomes the board title. False,
// with nothing built, when the list holds no record.
bool MakeBbsLog(LogOption option, int& counter, const std::string& name);

// The thread order. The records stand in descending order of their numbers
// (records numbered 0 last); parents[i] is the number record i answers, or
// none. Threads come oldest first, each message followed by its replies and
// theirs (depth first), replies oldest first; a reply hangs under the oldest-
// placed record of its parent's number that stands before it. Each record
// appears once. Returns the positions in display order (a list of records
// holds fewer than 2^32).
std::vector<std::uint32_t> ThreadOrder(const std::vector<std::int64_t>& numbers,
                                       const std::vector<std::optional<std::int64_t>>& parents);

// A record's number as the builder orders it: the text as a whole number, 0
// when it is none; numbers beyond the range are held at its ends.
std::int64_t BbsNumberValue(std::string_view text);
