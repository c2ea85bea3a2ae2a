#include "output/PdfWriter.h"

#include <algorithm>
#include <charconv>
#include <new>

#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

namespace {

// The font resource name, the CMap and the width array of the one font.
constexpr std::string_view kFontName = "F0";
constexpr std::string_view kEncoding = "90ms-RKSJ-H";
constexpr std::string_view kWidths = "231 389 500 631 631 500";

[[noreturn]] void Fail(const char* utf8) { throw platform::AppError(J(utf8)); }

// The file being written: bytes go to s; with a file descriptor they are
// written out whenever a page is done and s holds a megabyte, so a long text
// never needs its whole PDF in memory. Pos() is the byte offset in the file.
class PdfOut {
 public:
  PdfOut(std::string& buffer, int fd) : s(buffer), base_(buffer.size()), fd_(fd) {}
  std::uint64_t Pos() const { return flushed_ + s.size() - base_; }
  void Flush(bool all = false) {
    if (fd_ < 0 || (!all && s.size() < (1u << 20))) return;
    if (!platform::WriteAll(fd_, s)) Fail("ファイルの作成に失敗しました。");
    flushed_ += s.size();
    s.clear();
  }
  std::string& s;

 private:
  std::size_t base_;
  int fd_;
  std::uint64_t flushed_ = 0;
};

// Numbers are written in the C locale whatever the user's locale is.
void AppendInt(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// "%f": six decimals, a point as the separator.
void AppendFixed6(std::string& out, double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  out.append(buf, r.ptr);
}

// "%0.10d": at least ten digits with leading zeros.
void AppendOffset10(std::string& out, std::uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  const std::size_t n = static_cast<std::size_t>(r.ptr - buf);
  if (n < 10) out.append(10 - n, '0');
  out.append(buf, n);
}

void Line(std::string& out, std::string_view text) {
  out.append(text);
  out.push_back('\n');
}

// One text line as "<" two lower-case hex digits per byte ">".
void WriteHexString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  char buf[512];
  out.push_back('<');
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), sizeof buf / 2);
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      buf[2 * i] = kHex[c >> 4];
      buf[2 * i + 1] = kHex[c & 15];
    }
    out.append(buf, 2 * n);
    text.remove_prefix(n);
  }
  out.push_back('>');
}

// Calls f(chunk) for every line of the wrapped form of lines, in order; the
// chunks are views of the lines' bytes. Widths are counted in half points, so
// that a byte of an odd font size is not counted narrower than it is drawn.
template <class F>
void ForEachWrappedLine(const CPStringList& lines, const PdfGeometry& g, F&& f) {
  const std::int64_t width = 2 * (static_cast<std::int64_t>(g.pageWidth) - 2 * g.leftMargin);
  const std::int64_t byte = g.fontSize;  // a byte's width in half points
  for (int i = 0; i < lines.GetCount(); ++i) {
    const std::string_view line = lines.Get(i);
    if (TextHalfPoints(line, g.fontSize) <= width) {
      f(line);
      continue;
    }
    std::size_t start = 0, at = 0;
    while (at < line.size()) {
      // The PDF's CMap reads a lead byte and whatever follows it as one code.
      if (platform::IsSjisLead(static_cast<unsigned char>(line[at]))) {
        at = std::min(at + 2, line.size());
        if (static_cast<std::int64_t>(at - start) * byte > width - 2 * byte) {
          f(line.substr(start, at - start));
          start = at;
        }
      } else {
        ++at;
        if (static_cast<std::int64_t>(at - start) * byte > width - byte) {
          f(line.substr(start, at - start));
          start = at;
        }
      }
    }
    if (start < line.size()) f(line.substr(start));
  }
}

// Stores the offset of the next object and writes its first line.
std::uint64_t BeginObject(PdfOut& o, CPDFObjMemManager& offsets) {
  const std::uint64_t number = offsets.count + 1;
  offsets.table[offsets.count] = o.Pos();
  AppendInt(o.s, static_cast<std::int64_t>(number));
  o.s.append(" 0 obj\n");
  return number;
}
void EndObject(CPDFObjMemManager& offsets) {
  ++offsets.count;
  offsets.Grow();
}

void WriteFontObject(PdfOut& o, CPDFObjMemManager& offsets) {
  std::string& out = o.s;
  BeginObject(o, offsets);
  Line(out, "<<");
  Line(out, "/Type /Font");
  out.append("/Name /").append(kFontName).push_back('\n');
  Line(out, "/BaseFont /MS-Gothic");
  Line(out, "/Subtype /Type0");
  out.append("/Encoding /").append(kEncoding).push_back('\n');
  Line(out, "/DescendantFonts [ << /Type /Font /Subtype /CIDFontType0 /BaseFont /MS-Gothic");
  Line(out, "/FontDescriptor << /Type /FontDescriptor /FontName /MS-Gothic /ItalicAngle 0 /FontBBox [ -92 -250 1010 922 ]");
  Line(out, "/Style << /Panose <0801020B0600000000000000>>> /Ascent 752 /CapHeight 737 /Descent -221");
  Line(out, "/Flags 4 /StemV 114 /XHeight 553 >>");
  Line(out, "/CIDSystemInfo << /Registry (Adobe)/Ordering (Japan1)/Supplement 2 >>");
  out.append("/DW 1000 /W [ ").append(kWidths).append(" ] >>\n");
  Line(out, "]");
  Line(out, ">>");
  Line(out, "endobj");
  EndObject(offsets);
}

// Writes the page object and the first lines of its content stream's object;
// returns the stream's number.
std::uint64_t BeginPage(PdfOut& o, CPDFObjMemManager& offsets, CPStringList& kids, const PdfGeometry& g) {
  std::string& out = o.s;
  const std::uint64_t page = BeginObject(o, offsets);
  std::string number;
  AppendInt(number, static_cast<std::int64_t>(page));
  kids.Add(number);
  Line(out, "<<");
  Line(out, "/Type /Page");
  Line(out, "/Parent 2 0 R");
  Line(out, "/Resources");
  Line(out, "<<");
  out.append("/Font << /").append(kFontName).append(" 3 0 R >>\n");
  Line(out, "/ProcSet [ /PDF /Text ]");
  Line(out, ">>");
  out.append("/MediaBox [ 0 0 ");
  AppendInt(out, g.pageWidth);
  out.push_back(' ');
  AppendInt(out, g.pageHeight);
  out.append(" ]\n/Contents ");
  AppendInt(out, static_cast<std::int64_t>(page + 1));
  out.append(" 0 R\n");
  Line(out, ">>");
  Line(out, "endobj");
  EndObject(offsets);

  const std::uint64_t stream = BeginObject(o, offsets);
  out.append("<< /Length ");
  AppendInt(out, static_cast<std::int64_t>(stream + 1));
  out.append(" 0 R >>\nstream\n");
  return stream;
}

// Ends the content stream and writes its length object.
void EndPage(PdfOut& o, CPDFObjMemManager& offsets, std::uint64_t length) {
  Line(o.s, "endstream");
  Line(o.s, "endobj");
  EndObject(offsets);
  BeginObject(o, offsets);
  AppendInt(o.s, static_cast<std::int64_t>(length));
  o.s.append("\nendobj\n");
  EndObject(offsets);
  o.Flush();
}

// The content stream's lines: the first with the text state and the
// baseline, each further one moved down by the leading; nothing on a page
// without lines.
void WriteTextStreamLine(std::string& out, const PdfGeometry& g, std::string_view line, bool first) {
  if (first) {
    Line(out, "BT");
    out.push_back('/');
    out.append(kFontName);
    out.push_back(' ');
    AppendInt(out, g.fontSize);
    out.append(" Tf\n0 0 0 rg ");
    AppendInt(out, g.fontSize);
    out.append(" TL ");
    AppendInt(out, g.leftMargin);
    out.push_back(' ');
    AppendFixed6(out, static_cast<double>(g.pageHeight - g.topMargin) - g.fontSize * 0.87);
    out.append(" Td ");
  } else {
    out.append("T* ");
  }
  WriteHexString(out, line);
  out.append(" Tj\n");
}

// Wraps and pages the lines and writes every page's three objects: the page,
// its content stream and the stream's length.
void WritePageObject(PdfOut& o, CPDFObjMemManager& offsets, const CPStringList& text, CPStringList& kids,
                     const PdfGeometry& g) {
  int n = 0;
  ForEachWrappedLine(text, g, [&n](std::string_view) { ++n; });
  const int perPage = LinesPerPage(n, g);
  int onPage = 0;
  std::uint64_t start = 0;
  ForEachWrappedLine(text, g, [&](std::string_view line) {
    if (onPage == perPage) {
      Line(o.s, "ET");
      EndPage(o, offsets, o.Pos() - start);
      onPage = 0;
    }
    if (onPage == 0) {
      BeginPage(o, offsets, kids, g);
      start = o.Pos();
    }
    WriteTextStreamLine(o.s, g, line, onPage == 0);
    ++onPage;
  });
  if (n == 0) {
    BeginPage(o, offsets, kids, g);
    EndPage(o, offsets, 0);
    return;
  }
  Line(o.s, "ET");
  EndPage(o, offsets, o.Pos() - start);
}

void WriteXref(std::string& out, const std::vector<std::uint64_t>& table, std::uint32_t count) {
  out.append("xref\n0 ");
  AppendInt(out, count + 1);
  out.append("\n0000000000 65535 f \n");
  for (std::uint32_t i = 0; i < count; ++i) {
    AppendOffset10(out, table[i]);
    out.append(" 00000 n \n");
  }
}

// The whole file into o.
void WritePdfTo(std::string text, const PdfGeometry& g, PdfOut& o) {
  CPStringList lines;
  lines.LoadFromFile(std::move(text));
  CPDFObjMemManager offsets(1000, 1000);
  offsets.count = 2;  // 1 the catalog and 2 the page tree, written last
  CPStringList kids;
  std::string& out = o.s;
  Line(out, "%PDF-1.2");
  WriteFontObject(o, offsets);
  WritePageObject(o, offsets, lines, kids, g);

  offsets.table[0] = o.Pos();
  Line(out, "1 0 obj");
  Line(out, "<<");
  Line(out, "/Type /Catalog");
  Line(out, "/Pages 2 0 R");
  Line(out, ">>");
  Line(out, "endobj");

  offsets.table[1] = o.Pos();
  Line(out, "2 0 obj");
  Line(out, "<<");
  Line(out, "/Type /Pages");
  Line(out, "/Kids [");
  for (int i = 0; i < kids.GetCount(); ++i) {
    out.push_back(' ');
    out.append(kids.Get(i));
    out.append(" 0 R\n");
  }
  Line(out, " ]");
  out.append("/Count ");
  AppendInt(out, kids.GetCount());
  out.push_back('\n');
  Line(out, ">>");
  Line(out, "endobj");

  const std::uint64_t xref = o.Pos();
  offsets.table[offsets.count] = xref;
  WriteXref(out, offsets.table, offsets.count);
  out.append("trailer\n<<\n/Size ");
  AppendInt(out, offsets.count + 1);
  out.append("\n/Root 1 0 R\n>>\nstartxref\n");
  AppendInt(out, static_cast<std::int64_t>(xref));
  out.append("\n%%EOF\n");
  o.Flush(true);
}

}  // namespace

void ThrowPdfIndexError() { Fail("インデックスの指定が不正です。"); }

void CPStringList::LoadFromFile(std::string bytes) {
  Clear();
  bytes_ = std::move(bytes);
  const char* const begin = bytes_.data();
  const char* p = begin;
  const char* end = p + bytes_.size();
  while (p < end) {
    const char* q = p;
    while (q < end && *q != '\r' && *q != '\n') ++q;
    spans_.Add({static_cast<std::size_t>(p - begin), static_cast<std::size_t>(q - p)});
    if (q == end) break;
    q += (*q == '\r' && q + 1 < end && q[1] == '\n') ? 2 : 1;
    p = q;
  }
}

CPDFObjMemManager::CPDFObjMemManager(std::uint32_t initial, std::uint32_t growth) {
  if (initial == 0 || growth == 0) Fail("初期サイズは0にはできません。");
  table.assign(initial, 0);
  capacity = initial;
  growBy = growth;
}

void CPDFObjMemManager::Grow() {
  if (count < capacity) return;
  capacity += growBy;
  table.resize(capacity, 0);
}

std::int64_t TextHalfPoints(std::string_view text, int fontSize) {
  return static_cast<std::int64_t>(text.size()) * fontSize;
}

CPStringList WrapLines(const CPStringList& lines, const PdfGeometry& g) {
  CPStringList out;
  out.Reserve(static_cast<std::size_t>(lines.GetCount()), lines.ByteCount());
  ForEachWrappedLine(lines, g, [&out](std::string_view chunk) { out.Add(chunk); });
  return out;
}

int LinesPerPage(int n, const PdfGeometry& g) {
  const std::int64_t height = static_cast<std::int64_t>(g.pageHeight) - 2 * g.topMargin;
  const std::int64_t size = g.fontSize;
  std::int64_t perPage = n;
  // The smallest count of lines whose height reaches the page, less one.
  if (height <= 0) {
    if (n >= 1) perPage = 0;
  } else if (size > 0) {
    const std::int64_t reach = (height + size - 1) / size;
    if (reach <= n) perPage = reach - 1;
  }
  return static_cast<int>(std::max<std::int64_t>(perPage, 1));
}

void WritePdf(std::string text, const PdfGeometry& g, std::string& out) {
  PdfOut o(out, -1);
  WritePdfTo(std::move(text), g, o);
}

void ConvertTextFileToPdf(const std::string& textPath, const std::string& pdfPath, std::uint16_t pageWidth,
                          std::uint16_t pageHeight, std::uint8_t leftMargin, std::uint8_t topMargin,
                          std::uint8_t fontSize) {
  std::optional<std::string> text = platform::ReadWholeFile(textPath);
  if (!text) Fail("ファイルの読み込みに失敗しました。");
  const PdfGeometry g{pageWidth, pageHeight, leftMargin, topMargin, fontSize};
  try {
    std::string buffer;
    buffer.reserve(1u << 21);
    const bool written = platform::WriteFileAtomicWith(pdfPath, [&](int fd) {
      PdfOut o(buffer, fd);
      WritePdfTo(std::move(*text), g, o);
      return true;
    });
    if (!written) Fail("ファイルの作成に失敗しました。");
  } catch (const std::bad_alloc&) {
    Fail("メモリを確保できませんでした。");
  }
}
