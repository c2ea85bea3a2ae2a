// Page-specific rework of two web title kinds: the TV table page ("TV...")
// and the pinpoint weather forecast page ("W...").
#pragma once
#include <string>
#include <string_view>

// The page's HTML with three fixed pieces of the TV table layout turned into
// markers ("■" before a programme, "【" and "】" around a time); the first
// byte is never replaced. Any other page comes back unchanged. pageCode is
// the code the page is read in when it is converted after the rewrite: 'S'
// Shift_JIS (and a page that is not converted), 'E' EUC-JP, 'W' UTF-8; the
// full-width blank looked for and the markers put in are in that code.
std::string RewriteTvTable(std::string_view html, std::string_view kind, char pageCode = 'S');

// Rebuilds the converted weather page in editStrList as labelled lines: the
// pinpoint heading, today's and tomorrow's eight time slots, the week's six
// days (146 lines). A page out of that layout (a row short of values) leaves
// editStrList as it is, is traced, and gives false.
bool FormatWeatherPage();
