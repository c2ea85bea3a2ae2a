// Date and line readers for the program's stored date texts and for
// NIFTY-Serve terminal logs. Shared by the log importers and by the forum-log
// steps of the document builder.
#pragma once
#include <optional>
#include <string_view>

#include "platform/DateTime.h"

// Reads the stored form "yyyy/mm/dd hh:nn:ss" at its fixed byte positions
// (year 1-4, month 6-7, day 9-10, hour 12-13, minute 15-16, second 18-19);
// the separators are not checked and a part that is not all digits counts as
// 0. A date that does not exist gives 0 (no date); a time that does not exist
// counts as midnight.
TDateTime StoredDateToDateTime(std::string_view text);

// Reads the date line that follows a message header of a NIFTY-Serve log:
// year 8-9, month 11-12, day 14-15, hour 17-18, minute 20-21, seconds 0.
// A two-digit year of 50 or below means 20yy, 51 and above 19yy.
// Empty when a part is not a number or the date or time does not exist.
std::optional<TDateTime> ParseNiftyMessageDate(std::string_view line);

// Reads the date of a mail in a NIFTY-Serve terminal log at its fixed columns:
// year 59-62, month 64-65, day 67-68, hour 70-71, minute 73-74, seconds 0.
// Empty when a part is not a number or the date or time does not exist.
std::optional<TDateTime> ParseNiftyDate(std::string_view line);

// Kind of a NIFTY-Serve terminal log line:
// 1 message header with five-digit numbers, 2 with three-digit numbers,
// 3 "GO ", 4 "＞GO ", 5 board heading ("- " ... "MES("), 6 "DO ", 7 "＞DO ",
// 0 any other line.
int ClassifyNiftyLogLine(std::string_view line);
