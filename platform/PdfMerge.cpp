#include "platform/PdfMerge.h"


#include <exception>
#include <memory>
#include <optional>

#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/OnDemand.h"
#include "platform/StringList.h"
#include "platform/pdf/PdfMerger.h"

namespace platform {

namespace {

const char kModuleName[] = "folivant-pdf.so";

// The merger module, looked for beside the program, then where the build put
// it; loaded at the first merge and kept. Empty, with why in errors, when it
// cannot be loaded.
MakePdfMergerFunction LoadMerger(std::string& errors) {
  static std::string loadErrors;
  static const MakePdfMergerFunction make = []() -> MakePdfMergerFunction {
    if (void* found = ModuleFunction(kModuleName, FOLIVANT_PDF_MODULE, kMakePdfMergerSymbol, loadErrors))
      return reinterpret_cast<MakePdfMergerFunction>(found);
    return nullptr;
  }();
  errors = loadErrors;
  return make;
}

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

  std::string loadErrors;
  const MakePdfMergerFunction make = LoadMerger(loadErrors);
  if (!make) return Failed(std::string(kModuleName) + loadErrors);
  try {
    const std::unique_ptr<PdfMerger> merged(make());
    std::size_t added = 0;
    for (const std::string& path : list) {
      if (path.empty()) continue;
      std::optional<std::string> data = ReadWholeFile(path);
      if (!data) return Failed(path);
      merged->Add(path, std::move(*data));
      ++added;
    }
    if (added == 0) return Failed(listPath);
    if (!WriteFileAtomic(outPath, merged->Write())) return Failed(outPath);
  } catch (const std::exception& e) {
    return Failed(e.what());
  }
  return {true, {}};
}

}  // namespace platform
