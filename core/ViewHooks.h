// What the document builder needs of the main window's controls: the editor
// RichEdit1's text, the caption, the rows of the document list ListView1 and
// the hourglass cursor. The main window connects its controls here; until it
// does (and in headless runs) a plain in-memory stand-in keeps the values so
// that the logic runs and can be inspected without a window.
#pragma once
#include <functional>
#include <string>
#include <vector>

// ---- editor (CP932 text, lines separated by CR LF) ----
std::string EditorText();
void SetEditorText(const std::string& sjis);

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

// The main window's side. Any empty function keeps the stand-in for that part.
struct ViewSinks {
  std::function<std::string()> getEditorText;
  std::function<void(const std::string&)> setEditorText;
  std::function<void(const std::string&)> setCaption;
  std::function<int(const std::string& name, int image)> addDocListRow;
  std::function<void(int row, int image)> setDocListRowSubImage;
  std::function<void(bool busy)> setBusyCursor;
};
void SetViewSinks(ViewSinks sinks);
// Drops the sinks and empties the stand-in (tests).
void ResetViewHooks();
