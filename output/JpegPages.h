// JPEG page images: the formatted text of a built document drawn a fixed
// number of rows per page onto pictures of a fixed size, each page saved as a
// numbered JPEG file, for a device's picture viewer. The layout rules are
// plain functions; drawing uses QPainter on a QImage (a QGuiApplication must
// exist), encoding libjpeg.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StringList.h"

class QImage;

// The decimal text of number with "0" in front up to digits characters, for
// digits 1 to 9; a longer or negative number, or other digits, as it stands.
std::string ZeroPadNumber(long long number, int digits);

// The values of jpgOption for one document. A number item that holds no
// number takes its default; every number is kept within the settings
// dialog's range; character height and bytes per line are at least 1.
struct JpgLayout {
  int width = 320, height = 240, rowsPerPage = 10;
  int rowSpacing = 0;     // item 16
  int rowPitch = 24;      // height / rows per page
  int charHeight = 24;    // row pitch - row spacing
  int bytesPerLine = 26;  // (width / char height) x 2 + item 17, x 0.96 when bold
  std::string fontName;   // CP932
  bool bold = false;
  bool folderPerDocument = true;  // item 6
  bool serialFolder = false;      // item 7 other than "0"
  std::string folderPrefix;       // item 8, CP932
  int folderDigits = 3;           // item 9
  bool serialFile = false;        // item 11 other than "0"
  std::string filePrefix;         // item 12, CP932
  int fileDigits = 3;             // item 13
  int pageDigits = 4;             // item 15 with serial files, else 4
};
JpgLayout ReadJpgLayout(std::string_view jpgOption);
// The largest page width or height (pixels) a page is made with.
constexpr int kJpgPageSideMax = 10000;

// Cuts CR LF text into rows of bytesPerLine bytes (one more when a
// double-byte character straddles the limit). A CR LF ends a row and is not
// part of it; a row that reaches the limit leaves a following line break for
// the next row, which is then empty.
std::vector<std::string_view> CutJpgRows(std::string_view text, int bytesPerLine);

// The pages of a document text (its lines with the closing text already
// added): one section, or one per QuarnIndex entry (an index without entries
// is one section); lines beginning with "=====" are left out; every section
// starts a page. Each page is its rows.
using JpgPage = std::vector<std::string>;
std::vector<JpgPage> PlanJpgPages(const platform::StringList& lines, const JpgLayout& layout);

// Draws pages at the layout's size and font: a white 24-bit picture, each row
// drawn from the left edge at its row's top.
class JpgPageRenderer {
 public:
  explicit JpgPageRenderer(const JpgLayout& layout);
  ~JpgPageRenderer();
  JpgPageRenderer(const JpgPageRenderer&) = delete;
  JpgPageRenderer& operator=(const JpgPageRenderer&) = delete;
  const QImage& Render(const JpgPage& page);
  int fontPixelSize() const { return pixelSize_; }

 private:
  struct Impl;
  Impl* d_;
  int pixelSize_ = 0;
};

// A 24-bit picture as a baseline JPEG file of three components with libjpeg's
// defaults at quality; nullopt when libjpeg reports an error.
std::optional<std::string> EncodeJpeg(const QImage& image, int quality = 90);

// Makes the page images of one document: txtPath its stored text, pagesDir
// the pages folder (on-disk paths), jpgOption the options (CP932). Advances
// the serial counters of App(). A failure ends the pages with a status text
// and an ErrLog entry; nothing is thrown. Page numbers take the page-number
// digits, or the width of the set's last page number when it is wider.
void MakeJpgPages(const std::string& txtPath, const std::string& pagesDir, const std::string& jpgOption);
