// Text views without line wrap that stay quick on very long lines.
//
// A QPlainTextEdit lays every line out again whenever its view changes width,
// also when it does not wrap, where the width changes nothing in a line. A
// line of megabytes (a minified page kept on one line) takes seconds to lay
// out, so every step of a window's resize, and the resizes of its showing,
// cost that much again.
#pragma once

class QPlainTextEdit;

namespace platform {

// While `edit` does not wrap, a width change of its view that leaves the
// widest line laid out wider than the view before and after keeps the lines
// as they are laid out; other resizes (and every one while it wraps) go
// through the editor as usual. The scroll bars follow the new size either way.
void KeepLinesOnResize(QPlainTextEdit* edit);

}  // namespace platform
