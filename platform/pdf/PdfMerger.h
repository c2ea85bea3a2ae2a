// The PDF merger on libqpdf, a module of its own (folivant-pdf.so) that the
// program loads at its first merge: libqpdf and the libraries it brings with
// it are not loaded at every start.
#pragma once
#include <string>

namespace platform {

// Joins the pages of PDF documents into one document. Each call may throw a
// std::exception whose what() says what failed.
class PdfMerger {
 public:
  virtual ~PdfMerger() = default;
  // Appends every page of the PDF document in data; name is the input's
  // file name, for messages. The merger keeps the bytes.
  virtual void Add(const std::string& name, std::string data) = 0;
  // The merged document as a PDF 1.2 file, its streams as they were read
  // and without object streams.
  virtual std::string Write() = 0;
};

// The module's one entry: a new, empty merger (the caller deletes it).
using MakePdfMergerFunction = PdfMerger* (*)();
inline constexpr const char kMakePdfMergerSymbol[] = "FolivantMakePdfMerger";

}  // namespace platform
