// Independent checks of written PDF files: qpdf and pdftotext (poppler).
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace pdf_check {

struct ToolResult {
  int exitCode = -1;
  std::string output;
};

// Runs a shell command; its standard output and exit code.
inline ToolResult Run(const std::string& command) {
  ToolResult r;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Exit code of "qpdf --check" (0: no errors, 3: warnings only).
inline int QpdfCheck(const std::string& path) {
  return Run("qpdf --check " + Quote(path) + " >/dev/null 2>&1").exitCode;
}

inline int PageCount(const std::string& path) {
  const ToolResult r = Run("qpdf --show-npages " + Quote(path) + " 2>/dev/null");
  return r.exitCode == 0 ? std::stoi(r.output) : -1;
}

// The text pdftotext reads (UTF-8), without blanks, line ends and form feeds.
inline std::string PdfText(const std::string& path) {
  const ToolResult r = Run("pdftotext -q -enc UTF-8 " + Quote(path) + " - 2>/dev/null");
  std::string text;
  for (char c : r.output)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\f' && c != '\t') text.push_back(c);
  return text;
}

}  // namespace pdf_check
