#include "platform/PdfMerge.h"
// libqpdf without its deprecated PointerHolder.
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"

namespace platform {

namespace {

PdfMergeResult Failed(const std::string& detailUtf8) {
  PdfMergeResult r;
  r.message = J("PDFファイルを結合できませんでした。");
  if (!detailUtf8.empty()) r.message += "\r\n" + Utf8ToSjis(detailUtf8);
  return r;
}

}  // namespace

PdfMergeResult CombinePDFEx(const std::string& listPath, const std::string& outPath) {
  std::optional<std::string> listText = ReadWholeFile(listPath);
  if (!listText) return Failed(listPath);
  StringList list;
  list.SetText(*listText);

  // Every input stays in memory, with its parsed document, until the output
  // has been written: the copied pages refer to them.
  std::vector<std::string> inputs;
  std::vector<std::unique_ptr<QPDF>> documents;
  inputs.reserve(list.Count());
  documents.reserve(list.Count());
  try {
    QPDF merged;
    merged.emptyPDF();
    merged.setSuppressWarnings(true);
    QPDFPageDocumentHelper target(merged);
    for (const std::string& path : list) {
      if (path.empty()) continue;
      std::optional<std::string> data = ReadWholeFile(path);
      if (!data) return Failed(path);
      inputs.push_back(std::move(*data));
      auto doc = std::make_unique<QPDF>();
      doc->setSuppressWarnings(true);
      doc->processMemoryFile(path.c_str(), inputs.back().data(), inputs.back().size());
      for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*doc).getAllPages()) target.addPage(page, false);
      documents.push_back(std::move(doc));
    }
    if (documents.empty()) return Failed(listPath);

    QPDFWriter writer(merged);
    writer.setOutputMemory();
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.forcePDFVersion("1.2");
    writer.write();
    std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    const std::string_view bytes(reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
    if (!WriteFileAtomic(outPath, bytes)) return Failed(outPath);
  } catch (const std::exception& e) {
    return Failed(e.what());
  }
  return {true, {}};
}

}  // namespace platform
