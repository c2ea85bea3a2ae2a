#include "docbuild/DocumentViewer.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

#include "core/AppState.h"
#include "core/EditorView.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/DocFileLookup.h"
#include "docbuild/Hotsync.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

// ---- text rules ----

namespace {

// Bytes that end a web link.
bool WebStop(char16_t c) {
  return c >= 0x80 || c == ' ' || c == '\n' || c == '\r' || c == '<' || c == '>' || c == '(' || c == ')' ||
         c == '"';
}
// Bytes that end a mail address on either side.
bool MailStop(char16_t c) { return WebStop(c) || c == ':' || c == '\t' || c == '[' || c == ']'; }

bool StartsWithAt(const char16_t* s, std::size_t n, std::size_t p, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i)
    if (p + i >= n || s[p + i] != static_cast<char16_t>(prefix[i])) return false;
  return true;
}

// The scan on units: a unit below 0x80 is an ASCII character, anything else
// (a double-byte or non-ASCII character) stops every link. Every '@' of one
// run of address characters gives the same link, the whole run: the run is
// scanned once, at its first '@', and its link listed once.
std::vector<LinkRange> ScanUnits(const char16_t* s, std::size_t n) {
  std::vector<LinkRange> out;
  std::size_t runStart = 0;  // first unit of the current run of address characters
  std::size_t runEnd = 0;    // the stop after the run an earlier '@' scanned (0: none)
  std::size_t lastDot = 0;   // its last '.' (0: none; a '.' after an '@' is never at 0)
  std::size_t p = 0;
  while (p < n && s[p] != 0) {
    const char16_t c = s[p];
    if (StartsWithAt(s, n, p, "http://") || StartsWithAt(s, n, p, "https://") ||
        StartsWithAt(s, n, p, "file://")) {
      std::size_t q = p + 7;
      while (q < n && s[q] != 0 && !WebStop(s[q])) ++q;
      if (q > n) q = n;
      out.push_back(LinkRange{p, q - p});
      p = q;
      runStart = q;
      continue;
    }
    if (c == '@') {
      if (p >= runEnd) {
        std::size_t f = p + 1;
        lastDot = 0;
        while (f < n && s[f] != 0 && !MailStop(s[f])) {
          if (s[f] == '.') lastDot = f;
          ++f;
        }
        runEnd = f;
      }
      const LinkRange link{runStart, runEnd - runStart};
      if (lastDot > p && p >= runStart + 2 && runEnd > p + 1 && (out.empty() || !(out.back() == link)))
        out.push_back(link);
      ++p;
      continue;
    }
    if (MailStop(c)) runStart = p + 1;
    ++p;
  }
  return out;
}

}  // namespace

std::vector<LinkRange> FindLinkRanges(std::string_view sjis) {
  // One unit per character; byte offsets kept beside them.
  std::u16string units;
  std::vector<std::size_t> offsets;
  units.reserve(sjis.size());
  offsets.reserve(sjis.size() + 1);
  platform::ForEachSjisChar(sjis, [&](std::size_t pos, std::size_t len) {
    const auto b = static_cast<unsigned char>(sjis[pos]);
    units.push_back(len == 2 ? u'\u3000' : static_cast<char16_t>(b));
    offsets.push_back(pos);
  });
  offsets.push_back(sjis.size());
  std::vector<LinkRange> ranges = ScanUnits(units.data(), units.size());
  for (LinkRange& r : ranges) {
    const std::size_t start = offsets[r.start];
    r.length = offsets[r.start + r.length] - start;
    r.start = start;
  }
  return ranges;
}

std::vector<LinkRange> FindLinkRangesUtf16(const char16_t* text, std::size_t size) {
  return ScanUnits(text, size);
}

std::string LinkTarget(const std::string& linkText) {
  for (const char* scheme : {"http://", "https://", "file://"})
    if (linkText.rfind(scheme, 0) == 0) return linkText;
  return "mailto:" + linkText;
}

std::string StoredTextPath(const std::string& F, const std::string& listedFile) {
  const AppState& a = App();
  const std::string txt = DocRowFileName(F, listedFile, ".txt");
  const std::string copyDir = FindAnsiStrItem(a.fileCopyDir, '\t', 4);
  if (FindAnsiStrItem(a.fileCopyDir, '\t', 2) == "1" && !copyDir.empty() && a.NotForPalm == "1") {
    const std::string folder = platform::SjisPathToDisk(copyDir);
    const std::string in = platform::DirectoryExists(folder) ? folder : platform::JoinPath(workDir, "TEMP");
    return platform::JoinPath(in, DocFileInFolder(in, txt, ".txt"));
  }
  const std::string in = CurrentUserTextFolder();
  return platform::JoinPath(in, DocFileInFolder(in, txt, ".txt"));
}

// ---- the list on the tree widget ----

QString TreeDocList::ImageMark(int image) {
  switch (image) {
    case 0: return QStringLiteral("●");
    case 1: return QStringLiteral("◎");
    case 2: return QStringLiteral("○");
    default: return QString();
  }
}

int TreeDocList::RowCount() const { return list_->topLevelItemCount(); }

std::string TreeDocList::RowName(int row) const {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (!item) return {};
  const QVariant raw = item->data(2, Qt::UserRole);
  if (raw.isValid()) return raw.toByteArray().toStdString();
  return platform::QToSjis(item->text(2));
}

std::string TreeDocList::RowFile(int row) const {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  const QVariant v = item ? item->data(2, Qt::UserRole + 1) : QVariant();
  return v.isValid() ? v.toByteArray().toStdString() : std::string();
}

std::string TreeDocList::RowCaption(int row) const {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  const QVariant v = item ? item->data(0, Qt::UserRole + 1) : QVariant();
  return v.isValid() ? v.toByteArray().toStdString() : std::string();
}

int TreeDocList::RowImage(int row) const {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  const QVariant v = item ? item->data(0, Qt::UserRole) : QVariant();
  return v.isValid() ? v.toInt() : -1;
}

int TreeDocList::RowSubImage(int row) const {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  const QVariant v = item ? item->data(1, Qt::UserRole) : QVariant();
  return v.isValid() ? v.toInt() : -1;
}

void TreeDocList::Clear() { list_->clear(); }

int TreeDocList::AddRow(const std::string& name, const std::string& caption, const std::string& listedFile) {
  auto* item = new QTreeWidgetItem(list_);
  item->setData(0, Qt::UserRole, -1);
  item->setData(0, Qt::UserRole + 1, QByteArray::fromStdString(caption));
  item->setData(1, Qt::UserRole, -1);
  item->setText(2, platform::SjisToQ(name));
  item->setData(2, Qt::UserRole, QByteArray::fromStdString(name));
  if (!listedFile.empty()) item->setData(2, Qt::UserRole + 1, QByteArray::fromStdString(listedFile));
  // The row went to the end of the list (which is never sorted): looking the
  // item up would read every row before it, for each row of a long list.
  return list_->topLevelItemCount() - 1;
}

namespace {

// A mark set again as it stands leaves the row alone: each change makes the
// list measure the row anew.
void SetImage(QTreeWidgetItem* item, int column, int image) {
  if (!item) return;
  const QVariant now = item->data(column, Qt::UserRole);
  const QString mark = TreeDocList::ImageMark(image);
  if (now.isValid() && now.toInt() == image && item->text(column) == mark) return;
  item->setData(column, Qt::UserRole, image);
  item->setText(column, mark);
}

}  // namespace

void TreeDocList::SetRowImage(int row, int image) { SetImage(list_->topLevelItem(row), 0, image); }

void TreeDocList::SetRowSubImage(int row, int image) { SetImage(list_->topLevelItem(row), 1, image); }

std::vector<int> TreeDocList::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TreeDocList::SelectRow(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (!item) return;
  list_->setFocus();
  list_->clearSelection();
  list_->setCurrentItem(item);
  item->setSelected(true);
  list_->scrollToItem(item);
}

int TreeDocList::TopRow() const {
  QTreeWidgetItem* item = list_->itemAt(0, 0);
  return item ? list_->indexOfTopLevelItem(item) : 0;
}

void TreeDocList::ScrollToTop(int row) {
  if (QTreeWidgetItem* item = list_->topLevelItem(row))
    list_->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void TreeDocList::BeginUpdate() { list_->setUpdatesEnabled(false); }
void TreeDocList::EndUpdate() { list_->setUpdatesEnabled(true); }

// ---- the viewer ----

// Colours the links of the shown text and sets its heading lines (the blocks
// whose state is kHeading) in bold. Only the lines that are named to it are
// looked at: a long text of plain lines costs nothing beyond the scan that
// finds its link lines. A line the user edits is decorated again.
class LinkDecorator : public QObject {
 public:
  static constexpr int kHeading = 1;
  static constexpr int kMaxColouredLinksPerLine = 1000;
  explicit LinkDecorator(QObject* parent) : QObject(parent) {}
  bool links = false;

  // Follows the edits of doc from now on.
  void Attach(QTextDocument* doc) {
    if (doc_ == doc) return;
    Detach();
    doc_ = doc;
    changed_ = connect(doc, &QTextDocument::contentsChange, this, [this](int from, int, int added) {
      if (decorating_ || !doc_) return;
      QTextBlock b = doc_->findBlock(from);
      const QTextBlock last = doc_->findBlock(from + added);
      for (; b.isValid(); b = b.next()) {
        Decorate(b);
        if (b == last) break;
      }
    });
  }
  // Follows the document no more. What it set goes with the text: a new
  // text comes into an emptied editor.
  void Detach() {
    disconnect(changed_);
    doc_ = nullptr;
  }
  QTextDocument* document() const { return doc_; }

  void Decorate(const QTextBlock& b) {
    QList<QTextLayout::FormatRange> ranges;
    QTextCharFormat base;
    const bool heading = b.userState() == kHeading;
    if (heading) base.setFontWeight(QFont::Bold);
    const QString text = b.text();
    const auto size = static_cast<int>(text.size());
    int at = 0;
    const auto plainUpTo = [&](int end) {
      if (heading && end > at) ranges.append({at, end - at, base});
    };
    if (links) {
      int coloured = 0;
      for (const LinkRange& r :
           FindLinkRangesUtf16(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(size))) {
        // The editor lays a line out again in a time that grows with the
        // square of its coloured stretches: a line of tens of thousands of
        // links (a large file without line breaks) would hold the window
        // for minutes, at its showing and at every key typed into it. Only
        // its first links are coloured; the others still open on a double click.
        if (++coloured > kMaxColouredLinksPerLine) break;
        plainUpTo(static_cast<int>(r.start));
        QTextCharFormat f = base;
        f.setForeground(QColor(0, 0, 255));
        f.setFontUnderline(true);
        ranges.append({static_cast<int>(r.start), static_cast<int>(r.length), f});
        at = static_cast<int>(r.start + r.length);
      }
    }
    plainUpTo(size);
    SetFormats(b, ranges);
  }

 private:
  void SetFormats(const QTextBlock& b, const QList<QTextLayout::FormatRange>& ranges) {
    QTextLayout* layout = b.layout();
    if (!layout || layout->formats() == ranges) return;
    layout->setFormats(ranges);
    decorating_ = true;
    const_cast<QTextDocument*>(b.document())->markContentsDirty(b.position(), b.length());
    decorating_ = false;
  }

  QPointer<QTextDocument> doc_;
  QMetaObject::Connection changed_;
  bool decorating_ = false;
};

namespace {

// The lines (0-based) of a CP932 text with CR LF line ends that may hold a
// link: those with "://" or with an '@' that is no second byte of a pair.
std::vector<int> LinkLines(std::string_view text) {
  std::vector<std::size_t> marks;
  for (std::size_t p = text.find("://"); p != std::string_view::npos; p = text.find("://", p + 3)) marks.push_back(p);
  for (const char* at = static_cast<const char*>(std::memchr(text.data(), '@', text.size())); at;
       at = static_cast<const char*>(std::memchr(at + 1, '@', static_cast<std::size_t>(text.data() + text.size() - at - 1)))) {
    // A line starts with a character: an odd run of lead bytes before the
    // '@' within its line makes it the second byte of a pair.
    const std::size_t p = static_cast<std::size_t>(at - text.data());
    std::size_t q = p;
    while (q > 0 && platform::IsSjisLead(static_cast<unsigned char>(text[q - 1]))) --q;
    if ((p - q) % 2 == 0) marks.push_back(p);
  }
  std::sort(marks.begin(), marks.end());
  std::vector<int> lines;
  std::size_t from = 0;
  int line = 0;
  for (const std::size_t p : marks) {
    line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(from),
                                        text.begin() + static_cast<std::ptrdiff_t>(p), '\n'));
    from = p;
    if (lines.empty() || lines.back() != line) lines.push_back(line);
  }
  return lines;
}

std::function<void(const std::string&)>& UrlOpener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

void OpenUrl(const std::string& target) {
  if (UrlOpener()) {
    UrlOpener()(target);
    return;
  }
  // The desktop's URL opener: the address is never handed to a shell.
  QDesktopServices::openUrl(QUrl(platform::SjisToQ(target)));
}

class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Line k (0-based) of the document, whose line ends are CR LF; nullopt when
// the text holds no more than k line ends (a final line end starts one more,
// empty line, as the editor shows it).
std::optional<std::string_view> TextLine(std::string_view text, int k) {
  std::size_t from = 0;
  for (int i = 0; i < k; ++i) {
    const std::size_t eol = text.find("\r\n", from);
    if (eol == std::string_view::npos) return std::nullopt;
    from = eol + 2;
  }
  const std::size_t eol = text.find("\r\n", from);
  return text.substr(from, eol == std::string_view::npos ? std::string_view::npos : eol - from);
}

// The heading lines that are set bold: the entries' lines, in order, while
// each stands below the one before and within the text's lineCount lines.
std::vector<int> HeadingLines(const std::vector<QuarnIndexEntry>& entries, std::size_t lineCount) {
  std::vector<int> lines;
  int last = 0;
  for (const QuarnIndexEntry& e : entries) {
    if (e.line < 1) continue;
    if (e.line <= last || static_cast<std::size_t>(e.line) > lineCount) break;
    lines.push_back(e.line);
    last = e.line;
  }
  return lines;
}

}  // namespace

void DocumentViewer::SetUrlOpener(std::function<void(const std::string&)> opener) {
  UrlOpener() = std::move(opener);
}

DocumentViewer::DocumentViewer(const ViewerWidgets& w, QObject* parent)
    : QObject(parent),
      w_(w),
      view_(w.view),
      editor_(w.view ? w.view->editor() : nullptr),
      viewport_(editor_ ? editor_->viewport() : nullptr),
      tree_(w.tree),
      list_(w.list) {
  decorator_ = new LinkDecorator(this);
  viewport_->installEventFilter(this);
  viewport_->setMouseTracking(true);
  tree_->installEventFilter(this);
  list_->installEventFilter(this);
  auto guarded = [this](void (DocumentViewer::*fn)()) {
    return [this, fn] { platform::RunGuarded([this, fn] { (this->*fn)(); }); };
  };
  connect(view_, &EditorView::aboutToShow, this, guarded(&DocumentViewer::BeforeShow));
  connect(view_, &EditorView::shown, this, guarded(&DocumentViewer::AfterShow));
  // A long text is shown from its start while the rest is taken in; the
  // user may read and scroll it meanwhile (the wheel, the scroll bar).
  connect(editor_->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int) {
    if (view_ && view_->Filling()) Decor().userScrolled = true;
  });
  connect(w_.list, &QTreeWidget::itemSelectionChanged, this, guarded(&DocumentViewer::ListView1SelectItem));
  connect(w_.list, &QTreeWidget::itemClicked, this, guarded(&DocumentViewer::ListView1Click));
  connect(w_.tree, &QTreeWidget::itemClicked, this, guarded(&DocumentViewer::TreeView1Click));
  connect(w_.last, &QToolButton::clicked, this, guarded(&DocumentViewer::SpeedButton10Click));
  connect(w_.next, &QToolButton::clicked, this, guarded(&DocumentViewer::SpeedButton11Click));
  connect(w_.previous, &QToolButton::clicked, this, guarded(&DocumentViewer::SpeedButton12Click));
  connect(w_.first, &QToolButton::clicked, this, guarded(&DocumentViewer::SpeedButton13Click));
  if (w_.nextDoc) connect(w_.nextDoc, &QAction::triggered, this, guarded(&DocumentViewer::SpeedButton14Click));
  if (w_.previousDoc)
    connect(w_.previousDoc, &QAction::triggered, this, guarded(&DocumentViewer::SpeedButton15Click));
  DisableIndexButtons();
  if (w_.nextDoc) w_.nextDoc->setEnabled(false);
  if (w_.previousDoc) w_.previousDoc->setEnabled(false);
}

DocumentViewer::~DocumentViewer() {
  // The filters go with the viewer; widgets gone before it need nothing.
  for (QObject* o : {static_cast<QObject*>(viewport_.data()), static_cast<QObject*>(tree_.data()),
                     static_cast<QObject*>(list_.data())})
    if (o) o->removeEventFilter(this);
}

bool DocumentViewer::Shown() const { return view_ && editor_ && view_->ShowsDocument(); }

DocumentViewer::Decorations& DocumentViewer::Decor() {
  if (decor_.revision != EditorRevision()) {
    decor_ = Decorations{};
    decor_.revision = EditorRevision();
  }
  return decor_;
}

bool DocumentViewer::IndexPanelShown() const { return w_.panel ? !w_.panel->isHidden() : true; }

void DocumentViewer::BeforeShow() {
  // The new text comes in plain; its decorations follow once it is in.
  decorator_->Detach();
  // The hand shown over a link of the old text goes with it: the mouse over
  // plain text of the new one would otherwise keep it.
  if (!hoverLink_.isEmpty() && viewport_) viewport_->setCursor(Qt::IBeamCursor);
  hoverLink_.clear();
}

void DocumentViewer::AfterShow() {
  Highlight();
  if (!Decor().userScrolled) ScrollTo(Decor().topLine);
}

void DocumentViewer::Highlight() {
  if (!Shown()) return;  // the editor's next showing does it
  const Decorations& d = Decor();
  QTextDocument* doc = editor_->document();
  for (int line : d.headingLines) {
    QTextBlock b = doc->findBlockByNumber(line - 1);
    if (b.isValid()) b.setUserState(LinkDecorator::kHeading);
  }
  decorator_->links = d.links;
  if (!d.links && d.headingLines.empty()) {
    decorator_->Detach();
    return;
  }
  const QSignalBlocker quiet(editor_.data());
  decorator_->Attach(doc);
  std::vector<int> lines(d.headingLines.size());
  std::transform(d.headingLines.begin(), d.headingLines.end(), lines.begin(), [](int line) { return line - 1; });
  if (d.links) {
    // The editor shows the document's text line for line (taking in an edit
    // first); should it ever not, every line is looked at.
    const std::string& text = EditorText();
    if (static_cast<std::size_t>(doc->blockCount()) == static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1) {
      const std::vector<int> found = LinkLines(text);
      lines.insert(lines.end(), found.begin(), found.end());
    } else {
      lines.resize(static_cast<std::size_t>(doc->blockCount()));
      std::iota(lines.begin(), lines.end(), 0);
    }
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  for (int line : lines) {
    const QTextBlock b = doc->findBlockByNumber(line);
    if (b.isValid()) decorator_->Decorate(b);
  }
}

void DocumentViewer::ScrollTo(int line) {
  if (!Shown()) return;
  QScrollBar* bar = editor_->verticalScrollBar();
  if (line <= 2) {
    bar->setValue(0);
    return;
  }
  QTextDocument* doc = editor_->document();
  QTextBlock block = doc->findBlockByNumber(line - 1);
  if (!block.isValid()) block = doc->lastBlock();
  bar->setValue(block.firstLineNumber());
}

void DocumentViewer::OpenSelectedDoc(int row) {
  TreeDocList list(w_.list);
  // The index of the document shown before goes, and its buttons with it; a
  // text that is read builds its own.
  tree_->clear();
  DisableIndexButtons();
  shownRow_ = row;
  if (row < 0 || row >= list.RowCount()) {
    SetEditorText("");
    UpdateDocNavButtons();
    return;
  }
  // The row holds the file-name form (see DeleteDocFiles), and the file it
  // was listed from when it was.
  const std::string path = StoredTextPath(list.RowName(row), list.RowFile(row));
  // The document just made and stored is in the editor already: the file is
  // not read again while it is the one written then.
  if (SetEditorTextAgainIfStored(platform::FileIdentity(path))) {
    ShowOpenedDoc(path, nullptr);
    return;
  }
  // One look-up of the file for its check and its reading.
  errno = 0;
  auto text = platform::ReadRegularFile(path);
  if (!text) {
    const int err = errno;
    SetEditorText("");
    ShowStatus("");
    // There but not readable (no permission, no file descriptor left, a read
    // error), or not there though the row was listed from this very text
    // (removed while the program runs): said, so that the empty view is not
    // taken for an empty document. Nothing on disk is changed; the row chosen
    // again reads it again. A row of the Palm document list is listed from
    // its .pdb file, which need have no stored text (a document queued for
    // the handheld by another program or by hand): it shows the empty view
    // without a word, as always.
    const bool missing = err == ENOENT || err == 0;
    const AppState& a = App();
    const bool rowsArePdbFiles = a.NotForPalm == "0" || a.NotForPalm == "2";
    if (!missing || !rowsArePdbFiles) TellUnreadableDocument(path, missing ? ENOENT : err);
    // The row's marks follow the files that are there now.
    if (missing && !rowsArePdbFiles) RefreshDocListIcons();
    UpdateDocNavButtons();
    return;
  }
  ShowOpenedDoc(path, &*text);
}

void DocumentViewer::ShowOpenedDoc(const std::string& path, std::string* read) {
  {
    BusyCursor busy;
    const std::string& text = read ? *read : EditorBufferText();
    if (w_.selectFont) w_.selectFont(text);
    const std::string firstLine = text.substr(0, text.find_first_of("\r\n"));
    if (read) SetEditorText(std::move(*read));
    ColourLinks();
    if (IndexPanelShown()) BuildIndexTree(firstLine);
  }
  list_->setFocus();
  // Shown as the copy folder is kept: a folder a Mac named with its voiced
  // kana composed, not with a "?" for the mark.
  ShowStatus(platform::DiskPathToSjis(path));
  UpdateDocNavButtons();
}

void TellUnreadableDocument(const std::string& path, int err) {
  const AppState& a = App();
  // Shown as the copy folder is kept (see OpenSelectedDoc).
  const std::string name = platform::DiskPathToSjis(path);
  const std::string reason = platform::SystemErrorText(err);
  const std::string failed = name + J(" を読み込めません。");
  // A text that is not there is not said to be kept.
  const bool missing = err == ENOENT;
  const std::string kept = missing ? std::string() : J("文書はそのまま残っています。");
  ShowStatus(failed + "(" + reason + ")");
  // With no file descriptor left the box can come up empty: said on the
  // standard error as well, as it stands.
  if (err == EMFILE || err == ENFILE)
    platform::TellOnStandardError("文書 " + path + " を読み込めません（" + platform::SystemErrorTextUtf8(err) +
                                  "）。文書はそのまま残っています。");
  if (a.automaticRun || a.closeUnattended || a.patrolAtStartup) {
    // An automatic run (the start-up patrol that follows among them) never
    // waits on a message.
    WriteErrLog(failed, reason, kept);
    return;
  }
  platform::MsgBox(failed + "\n" + reason + J("。") + (missing ? std::string() : "\n" + kept), J("エラー"),
                   platform::MB_OK | platform::MB_ICONERROR);
}

void DocumentViewer::SelectItemHook(int row) {
  if (row != shownRow_) OpenSelectedDoc(row);
}

void DocumentViewer::ListView1SelectItem() {
  AppState& a = App();
  const std::vector<int> sel = TreeDocList(w_.list).SelectedRows();
  if (!sel.empty()) {
    if (a.pendingSelectIndex == -1) a.pendingSelectIndex = sel[0];
    QTreeWidgetItem* current = w_.list->currentItem();
    a.lastItemIndex = current ? w_.list->indexOfTopLevelItem(current) : sel.back();
    if (sel.size() == 1) {
      OpenSelectedDoc(sel[0]);
      a.openDocIndex = sel[0];
      a.pendingSelectIndex = -1;
    }
  }
  UpdateDocNavButtons();
}

void DocumentViewer::ListView1Click() {
  AppState& a = App();
  if (a.pendingSelectIndex == -1) return;
  const int row = a.lastItemIndex >= a.openDocIndex ? a.lastItemIndex : a.pendingSelectIndex;
  a.pendingSelectIndex = -1;
  OpenSelectedDoc(row);
}

void DocumentViewer::ColourLinks() {
  Decor().links = true;
  if (Shown()) {
    BusyCursor busy;
    Highlight();
    editor_->setTextCursor(QTextCursor(editor_->document()));
  }
  ShowStatus("");
}

void DocumentViewer::BuildIndexTree(const std::string& firstLine) {
  if (IndexPanelShown()) {
    BusyCursor busy;
    tree_->clear();
    // The header and at most 2000 entries below it.
    platform::StringList lines = EditorHeadLines(2001);
    if (lines.Empty()) lines.Add(firstLine);
    else lines[0] = firstLine;
    const std::vector<QuarnIndexEntry> entries = ParseQuarnIndex(lines);
    if (entries.empty()) {
      DisableIndexButtons();
    } else {
      for (const QuarnIndexEntry& e : entries) {
        auto* node = new QTreeWidgetItem(tree_);
        node->setText(0, platform::SjisToQ(e.caption));
      }
      // Headings in bold, in the order of the entries.
      const std::string& text = EditorText();
      const std::size_t lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
      Decor().headingLines = HeadingLines(entries, lineCount);
      if (Shown()) {
        Highlight();
        editor_->setTextCursor(QTextCursor(editor_->document()));
      }
      SelectNode(0);
      JumpToIndexEntry(1);
      UpdateIndexNavButtons();
    }
  }
  tree_->setFocusPolicy(tree_->topLevelItemCount() > 0 ? Qt::StrongFocus : Qt::NoFocus);
  ShowStatus("");
}

std::optional<std::string> DocumentViewer::DocumentLine(int k) const {
  // While the editor shows the document, its lines are the editor's: the
  // line is read off there. Reading the document would first take in the
  // user's edit, converting the whole text: a jump through the index of a
  // long document after each key typed would take tenths of a second.
  if (Shown()) {
    // The lines before k are only looked at for characters that read back
    // as a line break; line k alone is converted.
    QTextBlock b = editor_->document()->firstBlock();
    for (int i = 0; b.isValid(); ++i, b = b.next()) {
      const QString text = b.text();
      if (i == k) {
        std::optional<std::string> line = ViewLineToEditor(text);
        if (line) return line;
        break;
      }
      if (!OneDocumentLine(text)) break;  // one line of the editor is more than one of the document
    }
  }
  const std::optional<std::string_view> line = TextLine(EditorText(), k);
  if (!line) return std::nullopt;
  return std::string(*line);
}

void DocumentViewer::JumpToIndexEntry(int k) {
  if (tree_->topLevelItemCount() == 0 || k < 0) return;
  const std::optional<std::string> entry = DocumentLine(k);
  if (!entry) return;
  platform::StringList lines;
  for (int i = 0; i < k; ++i) lines.Add("");
  lines.Add(std::string(*entry));
  const std::optional<int> target = IndexEntryTarget(lines, k);
  if (!target) return;
  Decor().topLine = *target;
  Decor().userScrolled = false;
  ScrollTo(*target);
  UpdateIndexNavButtons();
}

int DocumentViewer::FirstVisibleLine() const {
  if (!Shown()) {
    const int top = decor_.revision == EditorRevision() ? decor_.topLine : 0;
    return top > 2 ? top - 1 : 0;
  }
  // One pixel in: the top edge belongs to the line above.
  return editor_->cursorForPosition(QPoint(0, 1)).blockNumber();
}

QString DocumentViewer::LinkAt(const QPoint& pos) const {
  if (!Shown() || decor_.revision != EditorRevision() || !decor_.links) return {};
  const QTextCursor c = editor_->cursorForPosition(pos);
  const QRect caret = editor_->cursorRect(c);
  if (pos.y() < caret.top() || pos.y() > caret.bottom()) return {};
  // The nearest caret position: the character under the point is the one
  // after it, or the one before it when the point lies left of it.
  int i = c.positionInBlock();
  if (pos.x() < caret.x()) --i;
  const QString text = c.block().text();
  if (i < 0 || i >= text.size()) return {};
  for (const LinkRange& r : FindLinkRangesUtf16(reinterpret_cast<const char16_t*>(text.utf16()),
                                                static_cast<std::size_t>(text.size())))
    if (static_cast<std::size_t>(i) >= r.start && static_cast<std::size_t>(i) < r.start + r.length)
      return text.mid(static_cast<qsizetype>(r.start), static_cast<qsizetype>(r.length));
  return {};
}

void DocumentViewer::DisableIndexButtons() {
  for (QToolButton* b : {w_.last, w_.next, w_.previous, w_.first}) b->setEnabled(false);
}

void DocumentViewer::UpdateIndexNavButtons() {
  const int count = tree_->topLevelItemCount();
  QTreeWidgetItem* current = tree_->currentItem();
  const int i = current ? tree_->indexOfTopLevelItem(current) : -1;
  if (i < 0 || count == 0) {
    DisableIndexButtons();
    return;
  }
  const bool atFirst = i == 0, atLast = i == count - 1 && !atFirst;
  w_.last->setEnabled(!atLast);
  w_.next->setEnabled(!atLast);
  w_.previous->setEnabled(!atFirst);
  w_.first->setEnabled(!atFirst);
}

void DocumentViewer::SelectNode(int index) {
  if (QTreeWidgetItem* node = tree_->topLevelItem(index)) {
    tree_->setCurrentItem(node);
    node->setSelected(true);
  }
}

namespace {
int CurrentIndex(QTreeWidget* tree) {
  QTreeWidgetItem* current = tree->currentItem();
  return current ? tree->indexOfTopLevelItem(current) : -1;
}
}  // namespace

void DocumentViewer::SpeedButton13Click() {
  if (tree_->topLevelItemCount() == 0) return;
  SelectNode(0);
  JumpToIndexEntry(1);
  tree_->setFocus();
}

void DocumentViewer::SpeedButton12Click() {
  const int i = CurrentIndex(tree_);
  if (i >= 1) {
    SelectNode(i - 1);
    JumpToIndexEntry(i);
  }
  tree_->setFocus();
}

void DocumentViewer::SpeedButton11Click() {
  const int i = CurrentIndex(tree_);
  if (i >= 0 && i < tree_->topLevelItemCount() - 1) {
    SelectNode(i + 1);
    JumpToIndexEntry(i + 2);
  }
  tree_->setFocus();
}

void DocumentViewer::SpeedButton10Click() {
  const int count = tree_->topLevelItemCount();
  if (count == 0) return;
  SelectNode(count - 1);
  JumpToIndexEntry(count);
  tree_->setFocus();
}

void DocumentViewer::TreeView1Click() {
  const int i = CurrentIndex(tree_);
  if (i >= 0) JumpToIndexEntry(i + 1);
}

void DocumentViewer::UpdateDocNavButtons() {
  if (!w_.nextDoc || !w_.previousDoc) return;
  const std::vector<int> sel = TreeDocList(w_.list).SelectedRows();
  const int count = w_.list->topLevelItemCount();
  bool next = false, previous = false;
  if (sel.size() == 1 && count != 1) {
    next = sel[0] < count - 1;
    previous = sel[0] > 0;
  }
  w_.nextDoc->setEnabled(next);
  w_.previousDoc->setEnabled(previous);
}

void DocumentViewer::SpeedButton14Click() {
  const std::vector<int> sel = TreeDocList(w_.list).SelectedRows();
  if (sel.empty() || sel[0] >= w_.list->topLevelItemCount() - 1) return;
  TreeDocList(w_.list).SelectRow(sel[0] + 1);
}

void DocumentViewer::SpeedButton15Click() {
  const std::vector<int> sel = TreeDocList(w_.list).SelectedRows();
  if (sel.empty() || sel[0] <= 0) return;
  TreeDocList(w_.list).SelectRow(sel[0] - 1);
}

void DocumentViewer::ClearView() {
  SetEditorText("");
  tree_->setUpdatesEnabled(false);
  tree_->clear();
  tree_->clearSelection();
  tree_->setUpdatesEnabled(true);
  DisableIndexButtons();
  shownRow_ = -1;
}

void DocumentViewer::ScrollEditorPage(bool down) {
  view_->ShowDocument();
  QScrollBar* bar = editor_->verticalScrollBar();
  if (down) {
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  } else {
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  }
}

bool DocumentViewer::eventFilter(QObject* watched, QEvent* event) {
  // While the window goes, its widgets may go before the viewer: then there
  // is nothing left to act on.
  if (!view_ || !editor_ || !viewport_ || !tree_ || !list_) return QObject::eventFilter(watched, event);
  bool handled = false;
  platform::RunGuarded([&] {
    if (watched == viewport_) {
      if (event->type() == QEvent::MouseMove) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->buttons() != Qt::NoButton || editor_->textCursor().hasSelection()) return;
        const QString href = LinkAt(m->position().toPoint());
        if (!href.isEmpty()) {
          if (href != hoverLink_) {
            hoverLink_ = href;
            viewport_->setCursor(Qt::PointingHandCursor);
            ShowStatus(platform::QToSjis(href.right(500)));
          }
        } else if (!hoverLink_.isEmpty()) {
          hoverLink_.clear();
          viewport_->setCursor(Qt::IBeamCursor);
          ShowStatus("");
        }
      } else if (event->type() == QEvent::MouseButtonDblClick) {
        auto* m = static_cast<QMouseEvent*>(event);
        const QString href = LinkAt(m->position().toPoint());
        if (href.isEmpty()) return;
        QTextCursor c = editor_->textCursor();
        c.clearSelection();
        editor_->setTextCursor(c);
        const std::string target = LinkTarget(platform::QToSjis(href));
        ShowStatus(target);
        OpenUrl(target);
        handled = true;
      }
      return;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return;
    auto* k = static_cast<QKeyEvent*>(event);
    // Ctrl+C on the document list or the index copies nothing: the lists'
    // own copy put the focused cell (a row's mark, or nothing) on the
    // clipboard in place of the text the user had copied, also right after
    // すべて選択 had selected the document shown.
    if (event->type() == QEvent::KeyPress && k->matches(QKeySequence::Copy)) {
      handled = true;
      return;
    }
    const bool mod = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (watched == tree_) {
      if (event->type() == QEvent::KeyRelease) {
        // A key that moved through the index shows its heading. Space (with
        // Shift or not) has paged the text, which stays where it went.
        const int key = k->key();
        const bool paging = key == Qt::Key_Space || key == Qt::Key_Shift || key == Qt::Key_Control ||
                            key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr;
        if (!k->isAutoRepeat() && !paging) TreeView1Click();
        return;
      }
      if (k->key() == Qt::Key_Up && mod) {
        SpeedButton13Click();
        handled = true;
      } else if (k->key() == Qt::Key_Down && mod) {
        SpeedButton10Click();
        handled = true;
      } else if (k->key() == Qt::Key_Space) {
        ScrollEditorPage(!mod);
        handled = true;
      }
    } else if (watched == list_ && event->type() == QEvent::KeyPress && k->key() == Qt::Key_Space) {
      ScrollEditorPage(!mod);
      handled = true;
    }
  });
  return handled || QObject::eventFilter(watched, event);
}
