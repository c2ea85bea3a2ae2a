// The formatter: shaping steps that work in place on App().editStrList, each
// called by the install pipeline when its switch is on. Settings and switches
// come from Run() (docbuild/RunSettings.h).
#pragma once
#include <string>
#include <string_view>

// Keeps the part of the text between Run().cutStart and Run().cutEnd.
void CutOutRange();
// Deletes every range from startText to the next endText, both included.
void DeleteRanges(std::string_view startText, std::string_view endText);
// Strips trailing blanks (and, with swMarkToBlank, mark characters); with
// addBlank a line of 2 bytes or more gets one trailing blank.
void TrimLineEnds(bool addBlank);
// Sets editStrList to the lines of text, a text whose line ends are all CR
// LF: the lines between them and the one after the last (an empty line
// after a text that ends in one, and for an empty text), with their
// trailing blanks gone as TrimLineEnds(false) takes them and, with collapse,
// their empty lines then as CollapseEmptyLines leaves them. One walk over the
// text instead of its copy and the two steps; not with swMarkToBlank.
void SetTrimmedLines(std::string_view text, bool collapse);
// Shortens runs of rule characters in lines longer than one rule line.
void ShortenLineRows();
// A mark character at the start of a line becomes a full-width blank.
void ReplaceLeadingMarkChar();
// Removes leading blanks, or with keepIndent turns them into two half-width blanks.
void RemoveLeadingBlanks(bool keepIndent);
// Removes line breaks inside paragraphs.
void JoinBrokenLines(bool breakAtBlank);
// At most one empty line between lines.
void CollapseEmptyLines();
// Removes empty lines and lines of one full-width blank.
void RemoveEmptyLines();

// The text without its leading blanks (half-width blank, TAB, full-width blank).
std::string TrimLeadingBlanks(std::string_view text);
// Repetitions of `pair` that make one rule line.
int LineUnitLength(std::string_view pair);
// LineUnitLength by the settings' rule length and half-width switch, outside a
// build (the values of Run() are those of the last build).
int SettingsLineUnitLength(std::string_view pair);
