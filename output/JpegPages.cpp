#include "output/JpegPages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "core/Status.h"
#include "docbuild/DocumentList.h"
#include "docbuild/QuarnIndex.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"

std::string ZeroPadNumber(long long number, int digits) {
  std::string text = std::to_string(number);
  if (digits < 1 || digits > 9 || number < 0) return text;
  if (text.size() < static_cast<std::size_t>(digits)) text.insert(0, digits - text.size(), '0');
  return text;
}

namespace {

std::string Item(std::string_view option, int n) { return FindAnsiStrItem(option, '\t', n); }

// A serial number's value before it steps on to the next; it never passes
// the largest value it can hold.
std::int64_t TakeSerial(std::int64_t& counter) {
  const std::int64_t value = counter;
  if (counter < std::numeric_limits<std::int64_t>::max()) ++counter;
  return value;
}

// A number item: its value kept within lo..hi, or fallback when it holds no
// number. Digits beyond the range saturate instead of overflowing.
int NumberItem(std::string_view option, int n, int lo, int hi, int fallback) {
  const std::string text = Item(option, n);
  if (!IsNumberString(text)) return fallback;
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') ++i;
  long long value = 0;
  for (; i < text.size(); ++i) value = std::min<long long>(value * 10 + (text[i] - '0'), 1000000000LL);
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, lo, hi));
}

}  // namespace

JpgLayout ReadJpgLayout(std::string_view o) {
  JpgLayout l;
  l.width = NumberItem(o, 1, 1, kJpgPageSideMax, 320);
  l.height = NumberItem(o, 2, 1, kJpgPageSideMax, 240);
  l.rowsPerPage = NumberItem(o, 3, 5, 100, 10);
  l.fontName = Item(o, 4);
  l.bold = Item(o, 5) == "1";
  l.folderPerDocument = Item(o, 6) == "1";
  l.serialFolder = Item(o, 7) != "0";
  l.folderPrefix = Item(o, 8);
  l.folderDigits = NumberItem(o, 9, 1, 5, 3);
  l.serialFile = Item(o, 11) != "0";
  l.filePrefix = Item(o, 12);
  l.fileDigits = NumberItem(o, 13, 1, 5, 3);
  l.pageDigits = l.serialFile ? NumberItem(o, 15, 1, 5, 4) : 4;
  l.rowSpacing = NumberItem(o, 16, 0, 10, 0);
  const int adjust = NumberItem(o, 17, -10, 10, 0);
  l.rowPitch = l.height / l.rowsPerPage;
  l.charHeight = std::max(1, l.rowPitch - l.rowSpacing);
  int bytes = (l.width / l.charHeight) * 2 + adjust;
  if (l.bold) bytes = bytes * 96 / 100;
  l.bytesPerLine = std::max(1, bytes);
  return l;
}

std::vector<std::string_view> CutJpgRows(std::string_view s, int bytesPerLine) {
  std::vector<std::string_view> rows;
  const std::size_t limit = static_cast<std::size_t>(std::max(1, bytesPerLine));
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t start = i;
    std::size_t length = 0;
    while (i < s.size() && length < limit) {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
        i += 2;
        break;
      }
      const std::size_t n = platform::SjisCharLen(s, i);
      i += n;
      length += n;
    }
    rows.push_back(s.substr(start, length));
  }
  return rows;
}

namespace {

// The sections as [from, to] line numbers (1-based, inclusive) of lines:
// one per index entry, or one for the whole text. An index without entries
// (an index keyword that met no heading in this text) is the whole text, as
// on the HTML page and in the PDF: the document never goes without pages.
std::vector<std::pair<int, int>> JpgSections(const platform::StringList& lines) {
  const int count = static_cast<int>(lines.Count());
  if (lines.Empty() || PosOf("#!Quarn index", lines[0]) != 1) return {{1, count}};
  const std::vector<QuarnIndexEntry> entries = ParseQuarnIndex(lines, QuarnHeadings::Whole);
  if (entries.empty()) return {{1, count}};
  std::vector<std::pair<int, int>> sections;
  for (int k = 1; k <= static_cast<int>(entries.size()); ++k) sections.push_back(QuarnSectionLines(entries, k, count));
  return sections;
}

}  // namespace

std::vector<JpgPage> PlanJpgPages(const platform::StringList& lines, const JpgLayout& layout) {
  std::vector<JpgPage> pages;
  const std::string rule = "=====";
  for (const auto& [from, to] : JpgSections(lines)) {
    if (from > to) continue;
    std::string text;
    for (int n = from; n <= to; ++n) {
      const std::string& line = lines[n - 1];
      if (line.compare(0, rule.size(), rule) == 0) continue;
      text += line;
      text += "\r\n";
    }
    JpgPage page;
    for (std::string_view row : CutJpgRows(text, layout.bytesPerLine)) {
      page.emplace_back(row);
      if (static_cast<int>(page.size()) == layout.rowsPerPage) {
        pages.push_back(std::move(page));
        page.clear();
      }
    }
    // A last page of a single row is written too: the closing text or a
    // one-line section is never lost.
    if (!page.empty()) pages.push_back(std::move(page));
  }
  return pages;
}

// ---- drawing ----

struct JpgPageRenderer::Impl {
  JpgLayout layout;
  QImage image;
  QFont font;
  int ascent = 0;
};

namespace {

int CellHeight(QFont font, int pixelSize) {
  font.setPixelSize(pixelSize);
  const QFontMetrics m(font);
  return m.ascent() + m.descent();
}

// The pixel size whose ascent plus descent comes nearest to height without
// passing it (1 at least).
int FitPixelSize(const QFont& font, int height) {
  int size = height;
  const int cell = CellHeight(font, size);
  if (cell > height) {
    size = std::max(1, static_cast<int>(static_cast<long long>(height) * height / std::max(cell, 1)));
    while (size > 1 && CellHeight(font, size) > height) --size;
  } else {
    while (size < 2 * height && CellHeight(font, size + 1) <= height) ++size;
  }
  return size;
}

// The family a page is drawn in. Rows are cut by bytes for a face whose
// half-width letters are half as wide as a full-width character. A font the
// system does not have (a Windows name such as "ＭＳ 明朝" brought in a
// settings file, or none at all) would leave the choice to the font
// configuration, mostly a proportional Latin face whose letters run past the
// page's right edge and are lost there: the default page font stands in.
QString PageFontFamily(const std::string& sjisName) {
  const QString name = platform::SjisToQ(sjisName);
  if (!name.isEmpty()) {
    if (QFontDatabase::hasFamily(name)) return name;
    for (const QString& substitute : QFont::substitutes(name))
      if (QFontDatabase::hasFamily(substitute)) return name;
  }
  return QStringLiteral("ＭＳ ゴシック");
}

// The text of a row as drawn: control bytes as blanks.
QString RowText(std::string_view row) {
  std::string text(row);
  platform::ForEachSjisChar(text, [&](std::size_t i, std::size_t n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (n == 1 && (c < 0x20 || c == 0x7F)) text[i] = ' ';
  });
  return platform::SjisToQ(text);
}

}  // namespace

JpgPageRenderer::JpgPageRenderer(const JpgLayout& layout) : d_(new Impl) {
  // The Japanese default font names are drawn with the installed IPA fonts,
  // also in a run without the main window.
  InstallFontSubstitutes();
  d_->layout = layout;
  d_->image = QImage(layout.width, layout.height, QImage::Format_RGB888);
  d_->image.fill(Qt::white);
  d_->font = QFont(PageFontFamily(layout.fontName));
  d_->font.setBold(layout.bold);
  d_->font.setStyleStrategy(QFont::PreferAntialias);
  pixelSize_ = FitPixelSize(d_->font, layout.charHeight);
  d_->font.setPixelSize(pixelSize_);
  d_->ascent = QFontMetrics(d_->font).ascent();
}

JpgPageRenderer::~JpgPageRenderer() { delete d_; }

const QImage& JpgPageRenderer::Render(const JpgPage& page) {
  const JpgLayout& l = d_->layout;
  QPainter p(&d_->image);
  p.setFont(d_->font);
  p.setPen(Qt::black);
  const int step = l.charHeight + l.rowSpacing;
  for (std::size_t r = 0; r < page.size(); ++r) {
    const long long y = static_cast<long long>(r) * step;
    // The row's rectangle reaches the bottom of the page, so each row also
    // blanks what lies below it; the last column and row stay white.
    if (y >= l.height - 1) break;
    const QRect rect(0, static_cast<int>(y), l.width - 1, l.height - 1 - static_cast<int>(y));
    p.setClipping(false);
    p.fillRect(rect, Qt::white);
    p.setClipRect(rect);
    p.drawText(QPoint(0, static_cast<int>(y) + d_->ascent), RowText(page[r]));
  }
  if (page.empty()) p.fillRect(QRect(0, 0, l.width, l.height), Qt::white);
  return d_->image;
}

// ---- the run ----

namespace {

void Fail(const std::string& what, const std::string& path, const std::string& reason) {
  // Named as its folder is kept: a folder a Mac named with its voiced kana
  // composed.
  const std::string where = platform::DiskPathToSjis(path);
  ShowStatus(what + "(" + where + ")");
  WriteErrLog(what, where, reason);
}

std::string Reason() { return platform::SystemErrorText(errno); }

std::string BaseFileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The target folder made ready: the .jpg pages of an earlier set in it are
// listed (they stay until the new set is whole), or the folder is created
// (created tells so). Empty when it is ready, else what went wrong (errno
// tells why): the name is taken by something else than a plain folder, it
// cannot be made, or the pages of an earlier set in it cannot be listed,
// which would leave them among the new.
std::string PrepareFolder(const std::string& folder, std::vector<std::string>& earlier, bool& created) {
  created = false;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return J("画像ﾌｫﾙﾀﾞを作成できません。");
    }
    if (!ListJpgPages(folder, earlier)) return J("画像ﾌｫﾙﾀﾞを読み込めません。");
    return {};
  }
  if (::mkdir(folder.c_str(), 0755) == 0) {
    created = true;
    return {};
  }
  return J("画像ﾌｫﾙﾀﾞを作成できません。");
}

}  // namespace

void MakeJpgPages(const std::string& txtPath, const std::string& pagesDir, const std::string& jpgOption) {
  AppState& a = App();
  ShowStatus(J("画像処理中・・・"));
  const JpgLayout l = ReadJpgLayout(jpgOption);

  // The base of the page file names, in CP932.
  const std::string txtName = BaseFileName(txtPath);
  const std::string docFolder = JpgPageFolderName(txtName);
  std::string base;
  if (!l.serialFile) {
    base = platform::Utf8ToSjis(docFolder);
  } else {
    base = l.filePrefix + ZeroPadNumber(TakeSerial(a.jpgFileRenban), l.fileDigits);
  }
  TestLogStr("fileName0", base);
  TestLogStr("MainForm->jpgFileRenban", std::to_string(a.jpgFileRenban));
  TestLogInt("fileRenbanKeta", l.fileDigits);

  std::string target = pagesDir;
  std::vector<std::string> earlier;  // the pages of the set made before
  bool created = false;
  if (l.folderPerDocument) {
    std::string name;
    if (!l.serialFolder) {
      name = l.serialFile ? platform::DiskFileName(base) : docFolder;
    } else {
      name = platform::DiskFileName(l.folderPrefix + ZeroPadNumber(TakeSerial(a.jpgFolderRenban), l.folderDigits));
    }
    target = platform::JoinPath(pagesDir, name);
    TestLogStr("folderName", platform::Utf8ToSjis(target));
    TestLogStr("MainForm->jpgFolderRenban", std::to_string(a.jpgFolderRenban));
    TestLogInt("folderRenbanKeta", l.folderDigits);
    if (const std::string failed = PrepareFolder(target, earlier, created); !failed.empty())
      return Fail(failed, target, Reason());
  }
  // A folder made for a set that could not be made goes again, once the
  // pages begun in it have gone (only when nothing else came into it).
  struct MadeFolder {
    const std::string& folder;
    bool keep;
    ~MadeFolder() {
      if (!keep) ::rmdir(folder.c_str());
    }
  } made{target, !created};

  platform::StringList lines;
  if (!lines.LoadFromFile(txtPath)) return Fail(J("画像処理できません。"), txtPath, Reason());
  lines.Add(J("＜＜＜文書終了＞＞＞"));
  const std::vector<JpgPage> pages = PlanJpgPages(lines, l);

  // Every page number of a set takes the width of its last one: pages are
  // read in name order, where "10" sorts before "2". The room it needs keeps
  // every name within 255 bytes.
  const int width = std::max<int>(l.pageDigits, static_cast<int>(std::to_string(pages.size()).size()));
  const std::string reserve = std::string(width, '0') + ".jpg";
  const std::string disk = platform::DiskFileName(base, reserve);
  const std::string fileBase = disk.substr(0, disk.size() - reserve.size());

  JpgPageRenderer renderer(l);
  // The new set is drawn beside the set made before, which stays in place
  // until every new page is written: a disk that fills meanwhile leaves the
  // earlier set whole, never a set cut short. Each page then takes its name
  // whole through a rename (one cut short never stands under a page's name);
  // the pages of a set reach the disk together.
  const platform::FlushBatch flushes;
  std::set<std::string> names;
  {
    platform::StagedDocuments pagesOfSet;
    int number = 1;
    for (const JpgPage& page : pages) {
      std::string name = fileBase + ZeroPadNumber(number, width) + ".jpg";
      const std::string path = platform::JoinPath(target, name);
      const std::optional<std::string> jpeg = EncodeJpeg(renderer.Render(page), 90);
      if (!jpeg) return Fail(J("画像を保存できません。"), path, "libjpeg");
      if (!pagesOfSet.Add(path, *jpeg)) return Fail(J("画像を保存できません。"), path, Reason());
      names.insert(std::move(name));
      ++number;
    }
    made.keep = true;
    if (!pagesOfSet.Commit()) return Fail(J("画像を保存できません。"), pagesOfSet.failedPath(), Reason());
  }
  // The document's own folder holds the new set alone: the pages of the
  // earlier set that the new one did not replace go, and so do the
  // temporary files a killed run left.
  if (l.folderPerDocument) {
    for (const std::string& name : earlier) {
      if (names.count(name)) continue;
      const std::string path = platform::JoinPath(target, name);
      if (platform::IsRegularFile(path)) ::unlink(path.c_str());
    }
    platform::RemoveStaleTempFiles(target);
  }
  ShowStatus("");
}
