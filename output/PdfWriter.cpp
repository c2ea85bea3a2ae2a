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

void ObjLine(std::string& out, std::uint64_t number) {
  AppendInt(out, static_cast<std::int64_t>(number));
  out.append(" 0 obj\n");
}

// One text line as "<" two lower-case hex digits per byte ">".
void WriteHexString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::size_t at = out.size();
  out.resize(at + 2 * text.size() + 2);
  char* p = out.data() + at;
  *p++ = '<';
  for (unsigned char c : text) {
    *p++ = kHex[c >> 4];
    *p++ = kHex[c & 15];
  }
  *p = '>';
}

// The content stream of one page; nothing for a page without lines.
void WriteTextStream(std::string& out, const PdfGeometry& g, const CPStringList& lines, int first, int last) {
  if (first >= last) return;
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
  WriteHexString(out, lines.Get(first));
  out.append(" Tj\n");
  for (int i = first + 1; i < last; ++i) {
    out.append("T* ");
    WriteHexString(out, lines.Get(i));
    out.append(" Tj\n");
  }
  Line(out, "ET");
}

// Stores the offset of the next object and writes its first line.
std::uint64_t BeginObject(std::string& out, std::size_t base, CPDFObjMemManager& offsets) {
  const std::uint64_t number = offsets.count + 1;
  offsets.table[offsets.count] = out.size() - base;
  ObjLine(out, number);
  return number;
}
void EndObject(CPDFObjMemManager& offsets) {
  ++offsets.count;
  offsets.Grow();
}

void WriteFontObject(std::string& out, std::size_t base, CPDFObjMemManager& offsets) {
  BeginObject(out, base, offsets);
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

// Wraps and pages the lines and writes every page's three objects: the page,
// its content stream and the stream's length.
void WritePageObject(std::string& out, std::size_t base, CPDFObjMemManager& offsets, const CPStringList& text,
                     CPStringList& kids, const PdfGeometry& g) {
  const CPStringList lines = WrapLines(text, g);
  const int n = lines.GetCount();
  const int perPage = LinesPerPage(n, g);
  const int pages = n == 0 ? 1 : (n + perPage - 1) / perPage;
  for (int k = 0; k < pages; ++k) {
    const std::uint64_t page = BeginObject(out, base, offsets);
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

    const std::uint64_t stream = BeginObject(out, base, offsets);
    out.append("<< /Length ");
    AppendInt(out, static_cast<std::int64_t>(stream + 1));
    out.append(" 0 R >>\nstream\n");
    const std::size_t start = out.size();
    const int first = k * perPage;
    WriteTextStream(out, g, lines, first, std::min(n, first + perPage));
    const std::size_t length = out.size() - start;
    Line(out, "endstream");
    Line(out, "endobj");
    EndObject(offsets);

    BeginObject(out, base, offsets);
    AppendInt(out, static_cast<std::int64_t>(length));
    out.append("\nendobj\n");
    EndObject(offsets);
  }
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

}  // namespace

void ThrowPdfIndexError() { Fail("インデックスの指定が不正です。"); }

void CPStringList::LoadFromFile(std::string_view bytes) {
  Clear();
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    const char* q = p;
    while (q < end && *q != '\r' && *q != '\n') ++q;
    Add(std::string_view(p, static_cast<std::size_t>(q - p)));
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

std::int64_t TextWidth(std::string_view text, int fontSize) {
  return static_cast<std::int64_t>(text.size()) * (fontSize / 2);
}

CPStringList WrapLines(const CPStringList& lines, const PdfGeometry& g) {
  const std::int64_t width = static_cast<std::int64_t>(g.pageWidth) - 2 * g.leftMargin;
  const std::int64_t size = g.fontSize;
  const std::int64_t half = size / 2;
  CPStringList out;
  for (int i = 0; i < lines.GetCount(); ++i) {
    const std::string_view line = lines.Get(i);
    if (TextWidth(line, g.fontSize) <= width) {
      out.Add(line);
      continue;
    }
    std::size_t start = 0, at = 0;
    while (at < line.size()) {
      // The PDF's CMap reads a lead byte and whatever follows it as one code.
      if (platform::IsSjisLead(static_cast<unsigned char>(line[at]))) {
        at = std::min(at + 2, line.size());
        if (static_cast<std::int64_t>(at - start) * half > width - size) {
          out.Add(line.substr(start, at - start));
          start = at;
        }
      } else {
        ++at;
        if (static_cast<std::int64_t>(at - start) * half > width - half) {
          out.Add(line.substr(start, at - start));
          start = at;
        }
      }
    }
    if (start < line.size()) out.Add(line.substr(start));
  }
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

void WritePdf(std::string_view text, const PdfGeometry& g, std::string& out) {
  const std::size_t base = out.size();
  CPStringList lines;
  lines.LoadFromFile(text);
  CPDFObjMemManager offsets(1000, 1000);
  offsets.count = 2;  // 1 the catalog and 2 the page tree, written last
  CPStringList kids;
  out.reserve(base + text.size() * 2 + text.size() / 8 + 4096);
  Line(out, "%PDF-1.2");
  WriteFontObject(out, base, offsets);
  WritePageObject(out, base, offsets, lines, kids, g);

  offsets.table[0] = out.size() - base;
  Line(out, "1 0 obj");
  Line(out, "<<");
  Line(out, "/Type /Catalog");
  Line(out, "/Pages 2 0 R");
  Line(out, ">>");
  Line(out, "endobj");

  offsets.table[1] = out.size() - base;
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

  const std::uint64_t xref = out.size() - base;
  offsets.table[offsets.count] = xref;
  WriteXref(out, offsets.table, offsets.count);
  out.append("trailer\n<<\n/Size ");
  AppendInt(out, offsets.count + 1);
  out.append("\n/Root 1 0 R\n>>\nstartxref\n");
  AppendInt(out, static_cast<std::int64_t>(xref));
  out.append("\n%%EOF\n");
}

void ConvertTextFileToPdf(const std::string& textPath, const std::string& pdfPath, std::uint16_t pageWidth,
                          std::uint16_t pageHeight, std::uint8_t leftMargin, std::uint8_t topMargin,
                          std::uint8_t fontSize) {
  std::string pdf;
  try {
    const std::optional<std::string> text = platform::ReadWholeFile(textPath);
    if (!text) Fail("ファイルの読み込みに失敗しました。");
    WritePdf(*text, PdfGeometry{pageWidth, pageHeight, leftMargin, topMargin, fontSize}, pdf);
  } catch (const std::bad_alloc&) {
    Fail("メモリを確保できませんでした。");
  }
  if (!platform::WriteFileAtomic(pdfPath, pdf)) Fail("ファイルの作成に失敗しました。");
}
