// The PDF file writer: one Shift_JIS text file becomes one PDF 1.2 file. Every
// line is set in one Japanese Gothic font (named, not embedded, CMap
// 90ms-RKSJ-H), lines wider than the page are broken between characters and
// the lines are cut into pages of equal height. Failures are thrown as
// platform::AppError carrying the writer's Japanese message (CP932).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- containers ----

// A list whose entries are read by index: an empty list reads as a null entry
// for any index, an index outside a non-empty list is an error.
template <class T>
class CPList {
 public:
  void Add(T item) { items_.push_back(std::move(item)); }
  // nullptr for an empty list; throws "インデックスの指定が不正です。" for an index
  // outside 0 .. count - 1 of a non-empty list.
  const T* Get(int index) const;
  int GetCount() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }
  void Reserve(std::size_t n) { items_.reserve(n); }

 private:
  std::vector<T> items_;
};

[[noreturn]] void ThrowPdfIndexError();

template <class T>
const T* CPList<T>::Get(int index) const {
  if (items_.empty()) return nullptr;
  if (index < 0 || index >= GetCount()) ThrowPdfIndexError();
  return &items_[static_cast<std::size_t>(index)];
}

// Text lines (CP932 bytes). An empty line is a null entry and reads as "".
// The lines' bytes are kept one after another in one buffer.
class CPStringList {
 public:
  void Add(std::string_view text) {
    spans_.Add({bytes_.size(), text.size()});
    bytes_.append(text);
  }
  std::string_view Get(int index) const {
    const Span* s = spans_.Get(index);
    return s ? std::string_view(bytes_).substr(s->at, s->size) : std::string_view();
  }
  int GetCount() const { return spans_.GetCount(); }
  std::size_t ByteCount() const { return bytes_.size(); }
  void Clear() {
    spans_.Clear();
    bytes_.clear();
  }
  void Assign(const CPStringList& other) {
    if (&other != this) *this = other;
  }
  // Room for about n lines of bytes bytes in all.
  void Reserve(std::size_t n, std::size_t bytes) {
    spans_.Reserve(n);
    bytes_.reserve(bytes);
  }
  // Replaces the contents with the lines of a whole file's bytes, which the
  // list takes over without a copy: CR LF, a lone CR or a lone LF ends a line;
  // the bytes after the last line end form a last line; an empty text gives
  // no lines.
  void LoadFromFile(std::string bytes);

 private:
  struct Span {
    std::size_t at, size;
  };
  CPList<Span> spans_;
  std::string bytes_;
};

// The byte offsets of the objects written so far, by object number less one.
// The next object gets number count + 1; the entry at index count always
// exists (the cross-reference table stores its own offset there).
class CPDFObjMemManager {
 public:
  // Throws "初期サイズは0にはできません。" for a zero capacity or growth step.
  CPDFObjMemManager(std::uint32_t initial, std::uint32_t growth);
  // Adds growBy entries when count has reached the capacity.
  void Grow();

  std::vector<std::uint64_t> table;  // capacity entries
  std::uint32_t capacity = 0;
  std::uint32_t growBy = 0;
  std::uint32_t count = 0;
};

// ---- the writer ----

struct PdfGeometry {
  std::uint16_t pageWidth = 84;   // points, the MediaBox width
  std::uint16_t pageHeight = 112; // points, the MediaBox height
  std::uint8_t leftMargin = 0;    // x of every line; twice off the width for wrapping
  std::uint8_t topMargin = 0;     // once off the height for the first baseline, twice for paging
  std::uint8_t fontSize = 8;      // points, also the leading
};

// Reads the text file and writes the PDF file (through a temporary file
// renamed over it, so a failed conversion leaves an earlier file as it was).
// Throws "ファイルの読み込みに失敗しました。" when the text cannot be read and
// "ファイルの作成に失敗しました。" when the PDF cannot be written. Paths on disk.
void ConvertTextFileToPdf(const std::string& textPath, const std::string& pdfPath, std::uint16_t pageWidth,
                          std::uint16_t pageHeight, std::uint8_t leftMargin, std::uint8_t topMargin,
                          std::uint8_t fontSize);

// The whole PDF file for a text (its raw bytes), appended to out.
void WritePdf(std::string text, const PdfGeometry& g, std::string& out);

// Width in half points: each byte is half the font size wide (a double-byte
// character a whole font size), so the byte count times the font size.
std::int64_t TextHalfPoints(std::string_view text, int fontSize);
// The lines broken to the usable width pageWidth - 2 * leftMargin; a
// double-byte pair is never split.
CPStringList WrapLines(const CPStringList& lines, const PdfGeometry& g);
// Lines on one page for n wrapped lines (at least 1).
int LinesPerPage(int n, const PdfGeometry& g);
