// What the document builder needs of the main window: the document being
// built (the text the editor RichEdit1 shows), the caption, the rows of the
// document list ListView1 and the hourglass cursor. The document lives here,
// in one buffer; the main window's editor is a view of it. The main window
// connects its controls here; until it does (and in headless runs) a plain
// in-memory stand-in keeps the caption and the rows, so that the logic runs
// and can be inspected without a window.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StringList.h"

class QString;

// ---- the document (CP932 text, lines separated by CR LF) ----
// A text set here is kept as the editor holds it: every line end CR LF and
// each character as it reads back from the editor (a byte that makes no
// CP932 character reads "?"). Reading takes back an edit the user made in
// the editor first.
const std::string& EditorText();
void SetEditorText(std::string sjis);
// Sets the document and gives back the one it replaces (with the user's
// edit taken in), without a copy of either.
std::string ExchangeEditorText(std::string sjis);
// True when the document as EditorText() or EditorBufferText() last gave it
// is known to hold no half-width kana character (its form was read whole
// and met none); false when that is not known.
bool EditorTextWithoutHalfKana();
// True when the document as EditorText() or EditorBufferText() last gave it
// is known to be its own editor form (the editor reads it back as it is).
bool EditorTextIsOwnForm();
// Whether a text is its own editor form: every character reads back from the
// editor as it is and every line end is CR LF.
bool IsOwnEditorForm(std::string_view sjis);
// ExchangeEditorText for a text the caller knows to be its own editor form
// (made from such a text by taking out whole characters, line ends and
// lines, and by putting in lines that IsOwnEditorForm passes): it is not
// looked through again.
std::string ExchangeEditorTextInOwnForm(std::string sjis);
// Grows with every text set; the view compares it with the text it shows.
std::uint64_t EditorRevision();
// The document as it stands, without asking the view for an edit.
const std::string& EditorBufferText();
// The document as it stands is the text just written to the file that
// identity names (platform::FileIdentity).
void NoteEditorTextStored(std::string identity);
// When the document is still that text, unchanged, in its own form, and the
// file still the one written: sets it again (as SetEditorText with the same
// text does, without reading the file) and returns true.
bool SetEditorTextAgainIfStored(const std::string& identity);
// The first n lines of the document (fewer when it has fewer), as a list of
// its lines holds them; only that much of the text is split.
platform::StringList EditorHeadLines(std::size_t n);

// The editor's border: the document's text for the view ("\n" line ends),
// and a text of the view or the clipboard as the document keeps it.
QString EditorTextToView(std::string_view sjis);
std::string ViewTextToEditor(const QString& text);
// One line of the view (a block of the editor) as the document keeps it,
// without its line end; nullopt when a character of it reads back from the
// editor as a line break, so that the line is more than one of the document.
std::optional<std::string> ViewLineToEditor(const QString& line);
// Whether a line of the view reads back as one line of the document.
bool OneDocumentLine(const QString& line);
// The form in which SetEditorText keeps sjis.
std::string EditorFormOf(std::string sjis);

// While a hold lives (a patrol run) the view is not refreshed; when the last
// one goes, the view shows the document as it then is.
class EditorViewHold {
 public:
  EditorViewHold();
  ~EditorViewHold();
  EditorViewHold(const EditorViewHold&) = delete;
  EditorViewHold& operator=(const EditorViewHold&) = delete;
};
bool EditorViewHeld();

// ---- caption (CP932) ----
void SetMainWindowCaption(const std::string& sjis);
std::string MainWindowCaptionText();

// ---- document list ----
// Image numbers of a row: -1 none, 0 reserved for Palm, 1 .pdb copied, 2 text copy.
struct DocListRow {
  std::string name;       // second sub-item: the document's file-name form (CP932)
  int image = -1;         // state image of the row
  int subImage = -1;      // image of the first sub-item
};
// Adds a row with an empty first sub-item; returns its index.
int AddDocListRow(const std::string& name, int image);
void SetDocListRowSubImage(int row, int image);
// The rows the stand-in holds (the main window keeps its own).
const std::vector<DocListRow>& StandInDocListRows();

// ---- cursor ----
void SetBusyCursor(bool busy);

// The editor's side (core/EditorView.h).
struct EditorSinks {
  // The document changed, or the last hold went: the view shows it once
  // control returns.
  std::function<void()> changed;
  // Asked before the document is read: true, with the text (CP932), when the
  // user has edited the text the view shows.
  std::function<bool(std::string& sjis)> takeEdit;
};
void SetEditorSinks(EditorSinks sinks);

// The main window's side. Any empty function keeps the stand-in for that part.
struct ViewSinks {
  std::function<void(const std::string&)> setCaption;
  std::function<int(const std::string& name, int image)> addDocListRow;
  std::function<void(int row, int image)> setDocListRowSubImage;
  std::function<void(bool busy)> setBusyCursor;
};
void SetViewSinks(ViewSinks sinks);
// Drops the view sinks and empties the document and the stand-in (tests).
void ResetViewHooks();
