// The document viewer: the editor RichEdit1 shows the stored text of the
// chosen list row with its links coloured, the index panel shows the tree of
// the QuarnIndex header, and buttons move through the index entries and the
// documents of the list. The text rules are plain functions; DocumentViewer
// maps them onto the main window's widgets. The text itself is the document
// of core/ViewHooks.h; the viewer sets it and decorates the editor's view of
// it (link colours and bold headings by a highlighter, the scroll position)
// when the editor shows it.
#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docbuild/DocumentList.h"
#include "docbuild/QuarnIndex.h"
#include "platform/StringList.h"

class EditorView;
class LinkDecorator;
class QAction;
class QPlainTextEdit;
class QPoint;
class QToolButton;
class QTreeWidget;
class QWidget;

// ---- text rules ----

// A link found in a text: start and length in the text's units (bytes of a
// CP932 text, or characters of an editor text).
struct LinkRange {
  std::size_t start = 0, length = 0;
  bool operator==(const LinkRange&) const = default;
};

// The web, file and mail links of a CP932 text (line breaks CR LF), as byte
// ranges. Double-byte characters are never part of a link and their trail
// bytes are never read as '@' or as the start of a scheme.
std::vector<LinkRange> FindLinkRanges(std::string_view sjis);
// The same on editor text (UTF-16 units, "\n" line breaks); ranges in units.
std::vector<LinkRange> FindLinkRangesUtf16(const char16_t* text, std::size_t size);

// What a double click on a link opens: the text itself when it starts with
// "http://", "https://" or "file://", else "mailto:" followed by it.
std::string LinkTarget(const std::string& linkText);

// The stored text of document row name F (on-disk path); listedFile, the
// file the row was listed from, as DocRowFileName takes it.
std::string StoredTextPath(const std::string& F, const std::string& listedFile = {});
// Tells that the stored text at path (on disk) could not be read (err from
// the read; ENOENT when it is not there): the status bar, and a box, or the
// error log during an automatic run.
void TellUnreadableDocument(const std::string& path, int err);

// ---- the list on the main window's tree widget ----

class TreeDocList : public DocListUi {
 public:
  explicit TreeDocList(QTreeWidget* list) : list_(list) {}
  int RowCount() const override;
  std::string RowName(int row) const override;
  std::string RowCaption(int row) const override;
  std::string RowFile(int row) const override;
  int RowImage(int row) const override;
  int RowSubImage(int row) const override;
  void Clear() override;
  using DocListUi::AddRow;
  int AddRow(const std::string& name, const std::string& caption, const std::string& listedFile) override;
  void SetRowImage(int row, int image) override;
  void SetRowSubImage(int row, int image) override;
  std::vector<int> SelectedRows() const override;
  void SelectRow(int row) override;
  int TopRow() const override;
  void ScrollToTop(int row) override;
  void BeginUpdate() override;
  void EndUpdate() override;

  // The mark a row shows for an image number (empty for none).
  static QString ImageMark(int image);

 private:
  QTreeWidget* list_;
};

// ---- the viewer ----

struct ViewerWidgets {
  EditorView* view = nullptr;      // RichEdit1, the view of the document
  QTreeWidget* tree = nullptr;     // TreeView1
  QWidget* panel = nullptr;        // Panel1
  QTreeWidget* list = nullptr;     // ListView1
  QToolButton* last = nullptr;     // SpeedButton10
  QToolButton* next = nullptr;     // SpeedButton11
  QToolButton* previous = nullptr; // SpeedButton12
  QToolButton* first = nullptr;    // SpeedButton13
  QAction* nextDoc = nullptr;      // SpeedButton14
  QAction* previousDoc = nullptr;  // SpeedButton15
  // Chooses the editor font for a text (CP932); may be empty.
  std::function<void(const std::string&)> selectFont;
};

class DocumentViewer : public QObject {
  Q_OBJECT
 public:
  DocumentViewer(const ViewerWidgets& w, QObject* parent = nullptr);
  ~DocumentViewer() override;

  // Opens the stored text of list row i.
  void OpenSelectedDoc(int row);
  // Shows the stored text at path as opened: the text read (set into the
  // editor here), or, with none, the one the editor holds already.
  void ShowOpenedDoc(const std::string& path, std::string* read);
  void ListView1SelectItem();  // the list's selection changed
  void ListView1Click();
  void ColourLinks();
  void BuildIndexTree(const std::string& firstLine);
  void JumpToIndexEntry(int k);
  void DisableIndexButtons();
  void UpdateIndexNavButtons();
  void SpeedButton10Click();
  void SpeedButton11Click();
  void SpeedButton12Click();
  void SpeedButton13Click();
  void TreeView1Click();
  void SpeedButton14Click();
  void SpeedButton15Click();
  void UpdateDocNavButtons();
  void ClearView();
  // The start-up's call for a selected row: opens it unless it is open.
  void SelectItemHook(int row);

  // The editor's first visible line (0-based); before the editor shows the
  // document, the line it will show first.
  int FirstVisibleLine() const;
  // The link under a point of the editor's viewport; empty when there is
  // none or the links are not coloured.
  QString LinkAt(const QPoint& viewportPos) const;
  // Opens a link target; the desktop's URL opener unless replaced (tests).
  static void SetUrlOpener(std::function<void(const std::string& target)> opener);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the editor shows of the present text beside the text itself; set
  // anew for every text the document takes.
  struct Decorations {
    std::uint64_t revision = 0;
    bool links = false;
    std::vector<int> headingLines;  // 1-based, shown bold
    int topLine = 0;                // 1-based line scrolled to the top; 0 the start
    // The user scrolled the start of a long text while the rest was taken
    // in: the showing leaves the text where the user took it.
    bool userScrolled = false;
  };
  Decorations& Decor();
  bool Shown() const;
  // Line k (0-based) of the document, without its line end.
  std::optional<std::string> DocumentLine(int k) const;
  void BeforeShow();
  void AfterShow();
  void Highlight();
  void ScrollTo(int line);
  void SelectNode(int index);
  void ScrollEditorPage(bool down);
  bool IndexPanelShown() const;

  ViewerWidgets w_;
  // The widgets go with the window, possibly before the viewer: their filters
  // and handlers look at them through these.
  QPointer<EditorView> view_;
  QPointer<QPlainTextEdit> editor_;
  QPointer<QWidget> viewport_;
  QPointer<QTreeWidget> tree_, list_;
  LinkDecorator* decorator_ = nullptr;
  Decorations decor_;
  int shownRow_ = -1;
  QString hoverLink_;
};
