// The PDF merger on libqpdf (the module folivant-pdf.so).
// libqpdf without its deprecated PointerHolder.
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <vector>

#include "platform/pdf/PdfMerger.h"

namespace {

class QpdfMerger final : public platform::PdfMerger {
 public:
  QpdfMerger() {
    merged_.emptyPDF();
    merged_.setSuppressWarnings(true);
  }

  // Every input stays in memory, with its parsed document, until the output
  // has been written: the copied pages refer to them.
  void Add(const std::string& name, std::string data) override {
    inputs_.push_back(std::make_unique<std::string>(std::move(data)));
    const std::string& bytes = *inputs_.back();
    auto doc = std::make_unique<QPDF>();
    doc->setSuppressWarnings(true);
    doc->processMemoryFile(name.c_str(), bytes.data(), bytes.size());
    QPDFPageDocumentHelper target(merged_);
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*doc).getAllPages()) target.addPage(page, false);
    documents_.push_back(std::move(doc));
  }

  std::string Write() override {
    QPDFWriter writer(merged_);
    writer.setOutputMemory();
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.forcePDFVersion("1.2");
    writer.write();
    std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
  }

 private:
  std::vector<std::unique_ptr<std::string>> inputs_;
  std::vector<std::unique_ptr<QPDF>> documents_;
  QPDF merged_;  // destroyed first: its pages refer to the documents
};

}  // namespace

extern "C" __attribute__((visibility("default"))) platform::PdfMerger* FolivantMakePdfMerger() {
  return new QpdfMerger();
}
