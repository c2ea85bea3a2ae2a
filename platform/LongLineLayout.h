// Text views that stay quick on very long lines.
//
// A line of megabytes (a minified page kept on one line) takes a QPlainTextEdit
// seconds to lay out, and by default it keeps only the line breaks of that
// layout: every paint (a scroll step, a selection made with the mouse, a menu
// closed over the view) shapes the whole line again. Without line wrap it also
// lays every line out again whenever its view changes width, where the width
// changes nothing in a line: every step of a window's resize, and the resizes
// of its showing, cost that much again. A line of tens of megabytes goes
// further than the editor can place at all, and is shown cut.
#pragma once

class QPlainTextEdit;
class QString;

namespace platform {

// The long lines of the editor's document (now and as it changes) keep their
// shaped glyphs from one layout to the next paint; what is drawn is the same.
// While `edit` does not wrap, a width change of its view that leaves the
// widest line laid out wider than the view before and after keeps the lines
// as they are laid out; other resizes (and every one while it wraps) go
// through the editor as usual. The scroll bars follow the new size either
// way. Calling it again for the same editor does nothing.
void KeepLongLinesLaidOut(QPlainTextEdit* edit);

// Makes view (a text in the editor's form, lines ended by LF) what `edit` can
// show. The editor places the characters of a row at positions it keeps in 32
// bits: past 2^25 pixels they run over and are drawn over the row's start, and
// laying such a row out holds the window for minutes. While `edit` does not
// wrap, each line whose row could grow wider than that in the editor's font
// is cut there and ends with "…（長すぎる行のため、ここから先のN文字は表示して
// いません）" (N the characters left out); the other lines stay as they are,
// each in its own row. True when a line was cut: what is shown is then not the
// whole text, and must not be taken back as it.
bool CutTooWideRows(QString& view, const QPlainTextEdit& edit);

// The same for a view that wraps its lines: no row grows too wide there, but
// a line is laid out whole, in all its rows, before any of it is drawn, a
// second for every few hundred thousand characters. Each line longer than
// 200000 characters is cut there and ends with the same note; the other lines
// stay as they are. True when a line was cut.
bool CutTooLongWrappedLines(QString& view);

}  // namespace platform
