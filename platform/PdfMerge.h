// The PDF merger: joins the PDF files named in a list file into one file.
#pragma once
#include <string>

namespace platform {

struct PdfMergeResult {
  bool ok = false;
  std::string message;  // CP932; why the merge failed
};

// Reads the list file (one on-disk path per line; CR LF, CR or LF; empty
// lines are skipped) and merges the pages of every listed PDF, in list order,
// into one PDF 1.2 file at outPath. The inputs are read into memory; the
// result is written to a temporary file renamed over outPath, so a failed
// merge leaves an earlier file as it was.
PdfMergeResult CombinePDFEx(const std::string& listPath, const std::string& outPath);

}  // namespace platform
