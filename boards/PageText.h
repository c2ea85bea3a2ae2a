// Small helpers shared by the board page readers: the page converter with the
// readers' settings, the byte cuts they make, and their debug copies.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace boards_page {

// HtmlToPlainText with link mode 0, the rule width lineStrLength and "shift_jis".
std::string ToPlain(std::string_view html);
// The text without CR and LF.
std::string OneLine(std::string_view text);
// Empties the main text view and the index tree when a window is there.
void ClearMainView();
// True when the line begins with marker (byte for byte).
inline bool StartsWith(std::string_view line, std::string_view marker) {
  return line.substr(0, marker.size()) == marker;
}
// The text of s from byte `from` (0-based, a character boundary) up to the
// first `close` after it that begins on a character boundary; empty when close
// is missing or from lies beyond the end. Only the `window` bytes after from
// are searched.
std::string_view CutUpTo(std::string_view s, std::size_t from, std::string_view close,
                         std::size_t window = std::string_view::npos);
// The text after the first ">" (from the first byte when there is none) up to
// the first `close` after that; empty when close is missing.
std::string_view BetweenGtAnd(std::string_view s, std::string_view close);
// The line with its tags in the spelling the sites write and the readers'
// markers are written in: a tag whose name is in small letters (as the hidden
// browser writes out every page it saves) gets its name in capitals, a
// class, id or other value of one word without its quotes, and the property
// names of its style in capitals. Tags in capitals, comments and the text
// between tags stay as they are.
std::string InSiteSpelling(std::string_view line);
// In debug mode saves App().BBSLogList in the work folder as "BBSLogList",
// deleteFileNameString(title) and ".txt".
void SaveDebugList(const std::string& title);

}  // namespace boards_page
