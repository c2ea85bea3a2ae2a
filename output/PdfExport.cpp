#include "output/PdfExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <vector>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "docbuild/QuarnIndex.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/PdfMerge.h"
#include "platform/StringList.h"

namespace {

// Item n of the option as a whole number within lo..hi; nullopt otherwise.
std::optional<long long> NumberItem(const std::string& option, int n, long long lo, long long hi) {
  std::string item = FindAnsiStrItem(option, '\t', n);
  if (!IsNumberString(item)) return std::nullopt;
  if (item[0] == '+') item.erase(0, 1);
  long long v = 0;
  auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
  if (ec != std::errc() || end != item.data() + item.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

// A page side: the option's value times 0.3528, truncated toward zero.
std::uint16_t PageSide(const std::string& option, int n, long long fallback) {
  const long long limit = 65535 * 3;  // beyond it no value fits 16 bits in points
  long long points = static_cast<long long>(static_cast<double>(fallback) * 0.3528);
  if (auto v = NumberItem(option, n, -limit, limit)) {
    const long long p = static_cast<long long>(static_cast<double>(*v) * 0.3528);
    if (p >= 1 && p <= 65535) points = p;
  }
  return static_cast<std::uint16_t>(points);
}

// Work files of one export in "TEMP": numbered names that no document file
// can have (a document name never begins with "~").
std::string WorkName(std::size_t k, const char* ext) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "~pdf%04zu%s", k + 1, ext);
  return buf;
}

bool IsRule(const std::string& line) { return line.compare(0, 5, "=====") == 0; }

class WorkFiles {
 public:
  void Add(std::string path) { paths_.push_back(std::move(path)); }
  // Deletes the files that exist, never a folder or what a link points to.
  void Remove() {
    for (const std::string& p : paths_)
      if (platform::IsRegularFile(p)) ::unlink(p.c_str());
    paths_.clear();
  }

 private:
  std::vector<std::string> paths_;
};

// Work files are thrown away after the merge: written without a flush to disk.
void SaveWorkFile(const std::string& path, std::string_view data) {
  if (!platform::WriteFileReplacing(path, data))
    throw platform::AppError(J("ファイルの作成に失敗しました。") + "\r\n" + platform::DiskPathToSjis(path));
}

// The lines of one section: start..end (1-based, inclusive) without the
// section rules, empty lines at its end removed.
std::string SectionText(const platform::StringList& lines, int start, int end) {
  std::vector<const std::string*> kept;
  for (int i = start; i <= end; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i - 1)];
    if (!IsRule(line)) kept.push_back(&line);
  }
  while (!kept.empty() && kept.back()->empty()) kept.pop_back();
  std::string text;
  for (const std::string* line : kept) text.append(*line).append("\r\n");
  return text;
}

void Convert(const std::string& txtPath, const std::string& pdfPath, const PdfGeometry& g) {
  ConvertTextFileToPdf(txtPath, pdfPath, g.pageWidth, g.pageHeight, 0, 0, g.fontSize);
}

// Cuts the document into its sections and merges their PDFs into pdfPath.
void ExportSections(const platform::StringList& lines, const std::vector<QuarnIndexEntry>& entries,
                    const std::string& pdfPath, const PdfGeometry& g, WorkFiles& work) {
  const std::string temp = platform::JoinPath(workDir, "TEMP");
  const int n = static_cast<int>(lines.Count());
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    // A section that ends before it starts (a heading out of order, or past
    // the end of the text) is written empty.
    const auto [from, to] = QuarnSectionLines(entries, static_cast<int>(k) + 1, n);
    const std::string txt = platform::JoinPath(temp, WorkName(k, ".txt"));
    work.Add(txt);
    TestLogStr(WorkName(k, ".txt"), entries[k].caption);
    texts.push_back(SectionText(lines, from, to));
    SaveWorkFile(txt, texts.back());
  }
  // Each section text converted as its work file holds it.
  std::string list, pdf;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string path = platform::JoinPath(temp, WorkName(k, ".pdf"));
    work.Add(path);
    pdf.clear();
    WritePdf(std::move(texts[k]), g, pdf);
    SaveWorkFile(path, pdf);
    list.append(path).append("\r\n");
  }
  const std::string listPath = platform::JoinPath(temp, "pdffilelist.txt");
  work.Add(listPath);
  SaveWorkFile(listPath, list);
  platform::PdfMergeResult merged = platform::CombinePDFEx(listPath, pdfPath);
  if (!merged.ok) throw platform::AppError(merged.message);
}

void Report(const std::string& pdfPath, const std::string& message) {
  const std::string name = platform::FileNameToSjis(std::filesystem::path(pdfPath).filename().string());
  const std::string failed = name + J("を作成できませんでした。");
  ShowStatus(failed);
  // A start-up or timed patrol runs unattended: no box waits for a user there.
  if (App().automaticRun || App().patrolRunMode != 0) {
    // Named as its folder is kept: a folder a Mac named with its voiced kana
    // composed.
    WriteErrLog(failed, message, platform::DiskPathToSjis(pdfPath));
    return;
  }
  platform::MsgBox(failed + "\n" + message, J("エラー"), platform::MB_OK);
}

}  // namespace

PdfGeometry PdfGeometryFromOption(const std::string& pdfOption) {
  PdfGeometry g;
  g.pageWidth = PageSide(pdfOption, 1, 240);
  g.pageHeight = PageSide(pdfOption, 2, 320);
  g.fontSize = static_cast<std::uint8_t>(NumberItem(pdfOption, 3, 0, 255).value_or(8));
  g.leftMargin = g.topMargin = 0;
  return g;
}

void ExportPdf(const std::string& txtPath, const std::string& pdfPath, const std::string& pdfOption) {
  if (!platform::IsRegularFile(txtPath)) return;
  WorkFiles work;
  std::optional<std::string> error;
  try {
    const PdfGeometry g = PdfGeometryFromOption(pdfOption);
    const std::optional<std::string> text = platform::ReadWholeFile(txtPath);
    if (!text) throw platform::AppError(J("ファイルの読み込みに失敗しました。"));
    platform::StringList lines;
    lines.SetText(*text);
    const std::vector<QuarnIndexEntry> entries = ParseQuarnIndex(lines);

    std::error_code ec;
    std::filesystem::create_directories(platform::JoinPath(workDir, "TEMP"), ec);

    // An entry without a line number leaves the document without sections.
    const bool sections = entries.size() >= 2 && std::none_of(entries.begin(), entries.end(),
                                                               [](const QuarnIndexEntry& e) { return e.line < 1; });
    if (sections) ExportSections(lines, entries, pdfPath, g, work);
    else Convert(txtPath, pdfPath, g);
  } catch (const platform::AppError& e) {
    error = e.what();
  } catch (const std::bad_alloc&) {
    error = J("メモリを確保できませんでした。");
  } catch (const std::exception& e) {
    error = platform::Utf8ToSjis(e.what());
  }
  if (!debugMode) work.Remove();
  if (error) Report(pdfPath, *error);
}
